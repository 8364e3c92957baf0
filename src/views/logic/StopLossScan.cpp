// The automatic stop loss's queues and scan.
#include "views/logic/StopLossScan.h"

#include "settings/Config.h"

using namespace VxDataType;

bool CStopLossQueue::IsOn(bool lots) const {
    if (!m_bAllInited || m_Config.m_StopLossConfig.empty()) return false;
    const int selector = m_Config.m_StopLossPriceSelector.code;
    return lots ? selector == COptionEnumPositionPriceSelector::EachOpen
                : selector == COptionEnumPositionPriceSelector::PositionAverage ||
                      selector == COptionEnumPositionPriceSelector::OpenAverage;
}

void CStopLossQueue::QueuePosition(const CVxStructPosition& record, const CVxStructPosition* row) {
    if (!IsOn(false)) return;
    if (record.Position.IsZero() || !row || record.Position != row->Position) m_Positions[record.GetKey()] = record;
}

void CStopLossQueue::QueueDetail(const CVxStructPositionDetail& detail, const CVxStructPositionDetail* row) {
    if (!IsOn(true)) return;
    const double before = row ? row->Volume.value : 0;
    const double now = detail.Volume.value;
    const Key key(detail.InstrumentID, detail.Direction, detail.HedgeFlag, detail.ExchangeID);
    if (before < now) {
        CStopLotGroups& groups = m_Lots[key];
        auto it = groups.find(detail.OpenPrice.value);
        if (it == groups.end()) groups.emplace(detail.OpenPrice.value, detail.Volume);
        else it->second.value += now;
    } else if (before > now) {
        m_Lots[key];  // the position's stop orders are reconciled with what is left
    }
}

void CStopLossQueue::Scan(IStopOrderBuilder* builder,
                          const std::function<bool(const Key&, CVxStructPosition&)>& findRow) {
    // Taken first: a builder's work may lead to refreshes that queue again.
    std::map<Key, CVxStructPosition> positions;
    positions.swap(m_Positions);
    std::map<Key, CStopLotGroups> lots;
    lots.swap(m_Lots);
    if (!builder) return;
    const bool positionAverage =
        m_Config.m_StopLossPriceSelector.code == COptionEnumPositionPriceSelector::PositionAverage;
    for (const auto& [key, record] : positions) {
        CStopPositionSummary summary;
        summary.Direction = record.Direction;
        summary.HedgeFlag = record.HedgeFlag;
        summary.CloseVolume = record.GetCloseAvailable();
        summary.CloseTodayVolume = record.GetCloseTodayAvailable();
        summary.BasisPrice = positionAverage ? record.PositionPrice : record.OpenPrice;
        builder->UpdateStopOrders(summary, record.InstrumentID);
    }
    for (const auto& [key, groups] : lots) {
        CVxTypeVolume first(0), second(0);
        CVxStructPosition row;
        if (findRow && findRow(key, row)) {
            if (std::get<3>(key) == CVxEnumExchangeType::SHFE) {
                first = row.Position;
                first.value = row.Position.value - row.TodayVolume.value;
                second = row.TodayVolume;
            } else {
                first = row.Position;
            }
        }
        builder->UpdateStopOrdersByOpenPrice(groups, std::get<0>(key), std::get<1>(key), std::get<2>(key), first, second);
    }
}
