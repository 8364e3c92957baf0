// The quote table and the current instrument.
#include "views/ViewQuoteList.h"

#include <algorithm>
#include <chrono>

#include <boost/function.hpp>
#include <boost/tuple/tuple.hpp>

#include "core/VxCore.h"
#include "settings/Config.h"
#include "views/PaneSupport.h"

using namespace Platform;
using namespace VxDataType;
using Dispatcher::CTopic;
using Dispatcher::Item;

namespace {

bool IsKnownInstrument(const CVxTypeInstrumentID& id) {
    if (id.IsEmpty() || !CVxCore::HasInstance()) return false;
    const auto& instruments = CVxCore::GetInstance().Instruments();
    return instruments.find(id) != instruments.end();
}

}  // namespace

CViewQuoteList::CViewQuoteList(const std::string& paneName)
    : CSkinDialog(paneName), m_List("ListCtrl" + paneName, &CConfig::GetInstance().m_QuoteColumnInfo) {}

LRESULT CViewQuoteList::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    m_Layout.Init(m_hWnd, {{3101, CDialogResize::GrowXY}});
    m_List.AttachToControl(GetDlgItem(3101));
    m_List.m_bSortOnHeaderClick = 0;
    m_List.Invalidate(FALSE);
    m_List.m_bSingleSelect = 1;
    m_List.Invalidate(FALSE);
    Platform::NotifyVisibility(m_hWnd, TRUE);
    Subscribe(Views::RefreshTopic("Quote"), boost::function<void(const std::vector<const CVxStructQuote*>&)>(
                                                [this](const std::vector<const CVxStructQuote*>& q) { OnRefreshQuote(q); }));
    Subscribe(CTopic(Item("GUI_CurrentInstrument", "SetCurInst")),
              boost::function<void(const CVxTypeInstrumentID&)>([this](const CVxTypeInstrumentID& id) { OnSetCurInst(id); }));
    Subscribe(CTopic(Item("GUI_CurrentInstrument", "ChangeToPrevious")), boost::function<void()>([this] { MoveCurInst(-1); }));
    Subscribe(CTopic(Item("GUI_CurrentInstrument", "ChangeToNext")), boost::function<void()>([this] { MoveCurInst(1); }));
    return TRUE;
}

LRESULT CViewQuoteList::OnSize(UINT, WPARAM, LPARAM, BOOL& handled) {
    m_Layout.Apply(m_hWnd);
    handled = FALSE;
    return 0;
}

const CVxStructCustomInstrument* CViewQuoteList::CurrentGroup() const {
    const CConfig& config = CConfig::GetInstance();
    auto it = config.m_CustomInstruments.find(config.m_CurrentCustomGroup);
    return it == config.m_CustomInstruments.end() ? nullptr : &it->second;
}

void CViewQuoteList::AddQuoteRow(const CVxTypeInstrumentID& id) {
    const CVxStructQuote* quote = Views::LookupQuote(*this, id);
    if (quote) {
        m_List.UpdateItem(*quote, -1);
        return;
    }
    CVxStructQuote empty;
    empty.InstrumentID = id;
    m_List.UpdateItem(empty, -1);
}

void CViewQuoteList::BroadcastApplySettings(CSettingsChangeFlags* flags) {
    if (!flags || flags->bCustomInstruments) {
        m_List.DeleteAllItems();
        m_TempInstrument = CVxTypeInstrumentID();
        if (const CVxStructCustomInstrument* group = CurrentGroup()) {
            const std::vector<CVxTypeInstrumentID> instruments = group->Instruments;  // the group may change meanwhile
            Send(Views::ServiceTopic("CORE_MARKETDATA", "SubscribeQuoteVector"),
                 CVxParam(boost::tuple<const std::string&, const std::vector<CVxTypeInstrumentID>&>(
                     "CurrentVectorInstrumet", instruments)));
            for (const CVxTypeInstrumentID& id : instruments) AddQuoteRow(id);
            CVxTypeInstrumentID current = CConfig::GetInstance().m_InstrumentID;
            if (m_List.GetCount() > 0 && m_List.GetItems().Find(current) < 0) current = m_List.GetRowAt(0)->InstrumentID;
            OnSetCurInst(current);
        }
        m_bBehind = false;
    }
    if (flags) CSkinDialogBase::BroadcastApplySettings(flags);
}

void CViewQuoteList::OnSetCurInst(const CVxTypeInstrumentID& id) {
    if (!IsKnownInstrument(id)) return;
    CConfig::GetInstance().m_InstrumentID = id;
    int index = m_List.GetItems().Find(id);
    if (index < 0) {
        const int count = m_List.GetCount();
        if (count > 0 && !m_TempInstrument.IsEmpty() && m_List.GetRowAt(count - 1)->InstrumentID == m_TempInstrument) {
            m_List.DeleteItem(m_TempInstrument);
        }
        AddQuoteRow(id);
        m_TempInstrument = id;
        Send(Views::ServiceTopic("CORE_MARKETDATA", "SubscribeQuoteSingle"),
             CVxParam(boost::tuple<const std::string&, const CVxTypeInstrumentID&>("QuoteTempInst", m_TempInstrument)));
        index = m_List.GetCount() - 1;
    } else if (id != m_TempInstrument && !m_TempInstrument.IsEmpty()) {
        const CVxTypeInstrumentID temporary = m_TempInstrument;
        m_TempInstrument = CVxTypeInstrumentID();
        m_List.DeleteItem(temporary);
        index = m_List.GetItems().Find(id);
    }
    if (index != m_nChangingRow && index >= 0 && index < m_List.GetCount()) m_List.SelectItem(index, 0, 0);
}

LRESULT CViewQuoteList::OnRowChanged(int, NMHDR* header, BOOL&) {
    const int row = reinterpret_cast<const ListCtrl::CListNotify*>(header)->item;
    if (row < 0 || row >= m_List.GetCount()) return 0;
    const CVxTypeInstrumentID id = m_List.GetRowAt(row)->InstrumentID;
    m_nChangingRow = row;
    Send(CTopic(Item("GUI_CurrentInstrument", "ChangeTo")), CVxParam(id));
    CConfig::GetInstance().m_InstrumentID = id;
    m_nChangingRow = -1;
    return 0;
}

void CViewQuoteList::MoveCurInst(int step) {
    std::vector<int> selected;
    const int start = m_List.GetSelectedIndexes(selected) ? selected.front() : 0;
    const CVxStructCustomInstrument* group = CurrentGroup();
    if (!group) return;
    for (int index = start + step; index >= 0 && index < m_List.GetCount(); index += step) {
        const CVxTypeInstrumentID id = m_List.GetRowAt(index)->InstrumentID;
        if (IsKnownInstrument(id) && group->Exceptions.count(id) == 0) {
            OnSetCurInst(id);
            return;
        }
    }
}

LRESULT CViewQuoteList::OnVisibilityChanged(UINT, WPARAM shown, LPARAM, BOOL&) {
    if (shown && m_bBehind) CatchUp();
    return 0;
}

// Shown again, the rows take the core's quotes at once, without the marks of a change:
// what changed while the table was not seen did not change just now.
void CViewQuoteList::CatchUp() {
    m_bBehind = false;
    for (int row = 0; row < m_List.GetCount(); ++row) {
        if (const CVxStructQuote* quote = Views::LookupQuote(*this, m_List.GetRowAt(row)->InstrumentID))
            m_List.UpdateItem(*quote);
    }
    m_List.ClearDueHighlights(std::chrono::steady_clock::time_point::max());
}

// The changed cells are painted with the next paint pass, once for every refresh that
// came meanwhile. While the table is not on the screen refreshes only note that it is
// behind.
void CViewQuoteList::OnRefreshQuote(const std::vector<const CVxStructQuote*>& quotes) {
    if (!CurrentGroup()) return;
    if (!IsWindowVisible()) {
        m_bBehind = m_bBehind || m_List.GetCount() > 0;
        return;
    }
    const int rows = m_List.GetCount();
    if (quotes.size() <= static_cast<std::size_t>(rows) || !CVxCore::HasInstance()) {
        for (const CVxStructQuote* quote : quotes) {
            if (quote && m_List.GetItems().Find(quote->InstrumentID) >= 0) m_List.UpdateItem(*quote);
        }
        return;
    }
    // More quotes than rows (the whole market ticked): each row looks for its own.
    CVxCore& core = CVxCore::GetInstance();
    for (int row = 0; row < rows; ++row) {
        const CVxStructQuote* quote = core.GetQuote(m_List.GetRowAt(row)->InstrumentID);
        if (quote && std::binary_search(quotes.begin(), quotes.end(), quote)) m_List.UpdateItem(*quote);
    }
}
