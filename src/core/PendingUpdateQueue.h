// Order, trade and quote returns held back while the core loads its start-up picture,
// in arrival order, and replayed into the data centre once the queue is enabled.
#pragma once

#include <list>

#include "datatype/VxParam.h"
#include "datatype/VxOrder.h"
#include "datatype/VxPosition.h"

class CVxDataCenter;

class CPendingUpdateQueue {
public:
    explicit CPendingUpdateQueue(CVxDataCenter& target) : m_pTarget(&target) {}

    // Holds a copy at the back, then drains.
    void Append(const VxDataType::CVxStructTrade& trade);
    void Append(const VxDataType::CVxStructOrder& order);
    void Append(const VxDataType::CVxStructQuote& quote);
    // Switches the queue on and replays what it holds.
    void Enable();
    // Holds updates again, dropping those held (another day is being loaded: what is held
    // belongs to the day let go).
    void Disable();
    // While enabled: applies the held updates oldest first, each removed as it is taken.
    void Drain();

    bool IsEnabled() const { return m_Enabled; }
    std::size_t Count() const { return m_Count; }

private:
    void Hold(VxDataType::CVxParam update);

    std::list<VxDataType::CVxParam> m_Items;
    std::size_t m_Count = 0;
    CVxDataCenter* m_pTarget;
    bool m_Enabled = false;
};
