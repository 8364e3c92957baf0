// The automatic stop loss's queues: the positions pane queues the position changes that
// matter (whole positions, or new lots by open price) from its refresh handlers, and
// 0.2 seconds after the first change queued the scan hands what was queued to the
// stop-order builders, so that a burst of fills costs one rebuild per position and
// period. Nothing is queued before the core's start-up snapshot is complete or while no
// instrument has a stop setting.
#pragma once

#include <functional>
#include <map>

#include "datatype/VxPosition.h"
#include "views/logic/StopOrderBuilder.h"

class CConfig;

class CStopLossQueue {
public:
    using Key = VxDataType::CVxStructPosition::Key;

    explicit CStopLossQueue(const CConfig& config) : m_Config(config) {}

    // The core published "ALL_INITED": queuing may start.
    void SetAllInited() { m_bAllInited = true; }
    // Another trading day is being loaded: nothing is queued until it is, as before the
    // first log-in (the stop orders made so far stay).
    void NewTradingDay() {
        m_bAllInited = false;
        m_Positions.clear();
        m_Lots.clear();
    }
    bool IsAllInited() const { return m_bAllInited; }

    // A refreshed position, given its list row before the refresh (null when it has
    // none): queued when flat, new, or its volume moved by 0.001 or more.
    void QueuePosition(const VxDataType::CVxStructPosition& record, const VxDataType::CVxStructPosition* row);
    // A refreshed detail, given its list row before the refresh (null when it has none):
    // a grown lot adds to its open price's group; a shrunk one queues its position.
    void QueueDetail(const VxDataType::CVxStructPositionDetail& detail, const VxDataType::CVxStructPositionDetail* row);

    // Hands everything queued to the builders (none: dropped) and empties the queues.
    // `findRow` copies the positions list's row of a key into its second argument, false
    // when it has none.
    void Scan(IStopOrderBuilder* builder,
              const std::function<bool(const Key&, VxDataType::CVxStructPosition&)>& findRow);

    bool HasQueued() const { return !m_Positions.empty() || !m_Lots.empty(); }
    const std::map<Key, VxDataType::CVxStructPosition>& PendingPositions() const { return m_Positions; }
    const std::map<Key, CStopLotGroups>& PendingLots() const { return m_Lots; }

private:
    bool IsOn(bool lots) const;

    const CConfig& m_Config;
    bool m_bAllInited = false;
    std::map<Key, VxDataType::CVxStructPosition> m_Positions;
    std::map<Key, CStopLotGroups> m_Lots;
};
