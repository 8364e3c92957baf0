// The pending-update queue of the core.
#include "core/PendingUpdateQueue.h"

#include <utility>

#include "core/DataCenter.h"

using namespace VxDataType;

void CPendingUpdateQueue::Append(const CVxStructTrade& trade) { Hold(CVxParam(trade)); }
void CPendingUpdateQueue::Append(const CVxStructOrder& order) { Hold(CVxParam(order)); }
void CPendingUpdateQueue::Append(const CVxStructQuote& quote) { Hold(CVxParam(quote)); }

void CPendingUpdateQueue::Hold(CVxParam update) {
    m_Items.push_back(std::move(update));
    ++m_Count;
    Drain();
}

void CPendingUpdateQueue::Enable() {
    m_Enabled = true;
    Drain();
}

void CPendingUpdateQueue::Disable() {
    m_Enabled = false;
    m_Items.clear();
    m_Count = 0;
}

void CPendingUpdateQueue::Drain() {
    while (m_Enabled && m_Count != 0) {
        // Taken off first: applying it may publish, and a receiver may append.
        const CVxParam update = std::move(m_Items.front());
        m_Items.pop_front();
        --m_Count;
        if (const auto* trade = param_cast<CVxStructTrade>(&update)) {
            m_pTarget->OnTrade(*trade);
        } else if (const auto* order = param_cast<CVxStructOrder>(&update)) {
            m_pTarget->OnOrder(*order);
        } else if (const auto* quote = param_cast<CVxStructQuote>(&update)) {
            m_pTarget->OnQuote(*quote);
        }
    }
}
