// The stop-order builders of the pane "预埋单".
#include "views/logic/StopOrderBuilder.h"

#include <algorithm>
#include <cmath>

#include "settings/Config.h"

using namespace VxDataType;

namespace {

constexpr double kZero = 1e-10;

bool IsPositive(const CVxTypeVolume& volume) { return volume.IsValid() && volume.value > kZero; }

// tick × int(p / tick + 0.5 + ticks), int() truncating toward zero.
double TickPrice(double basis, double tick, int ticks) { return tick * std::trunc(basis / tick + 0.5 + ticks); }

double SumVolumes(const std::vector<CVxStructOrder>& orders, int offset) {
    double sum = 0;
    for (const CVxStructOrder& order : orders) {
        if ((order.Offset.code == CVxEnumOffsetFlag::Close) == (offset == CVxEnumOffsetFlag::Close) &&
            order.Volume.volume.IsValid()) {
            sum += order.Volume.volume.value;
        }
    }
    return sum;
}

void SortByTrigger(std::vector<CVxStructOrder>& orders) {
    std::stable_sort(orders.begin(), orders.end(), [](const CVxStructOrder& a, const CVxStructOrder& b) {
        return a.ConditionPrice.value < b.ConditionPrice.value;
    });
}

// One reconciliation pass over the stop losses (or take profits) of a position: orders
// whose lot is among the new lots, or that protect more than is left, are removed and
// their volume goes back into the groups to be protected anew.
struct CPass {
    double& sumClose;
    double& sumToday;
    double old;
    double close;
    double today;
    CStopLotGroups& groups;
    std::vector<CVxStructOrder>& removed;

    void Visit(const CVxStructOrder& order, double openPrice) {
        const bool over = sumClose + sumToday > old;
        const bool found = groups.count(openPrice) != 0;
        const bool closeOrder = order.Offset == CVxEnumOffsetFlag::Close;
        if (!over && !found) {
            const bool tooMuch = closeOrder ? close < sumClose : order.Offset == CVxEnumOffsetFlag::CloseToday && today < sumToday;
            if (!tooMuch) return;
        }
        const double volume = order.Volume.volume.IsValid() ? order.Volume.volume.value : 0;
        (closeOrder ? sumClose : sumToday) -= volume;
        removed.push_back(order);
        const double again = over ? old - sumClose - sumToday : volume;
        if (again > 0 && again < 1e20) {
            auto it = groups.find(openPrice);
            if (it == groups.end()) it = groups.emplace(openPrice, CVxTypeVolume(0)).first;
            it->second.value += again;
        }
    }
};

}  // namespace

void CStopOrderBuilder::SetServerPriceType(CVxStructOrder& order) const {
    static const char kLast[] = {'4', '5', '6', '7'};
    static const char kBuy[] = {'8', '9', 'A', 'B'};
    static const char kSell[] = {'C', 'D', 'E', 'F'};
    if (order.Price.kind == CVxDescriptorPrice::DescType::Market) {
        m_Book.Host().PrepareMarketPrice(order);
        return;
    }
    const int adjustment = order.Price.adjustment.value;
    const int step = adjustment >= 0 && adjustment <= 2 ? adjustment : 3;
    const char* table = order.Price.kind == CVxDescriptorPrice::DescType::Last ? kLast
                        : order.Direction == CVxEnumDirection::Buy             ? kBuy
                                                                               : kSell;
    order.PriceType = table[step];
}

void CStopOrderBuilder::AddStopOrders(double basis, const CVxTypeInstrumentID& id, const CVxTypeVolume& volume,
                                      const CVxStructAutoStopLoss& setting, const CVxStructInstrument& instrument,
                                      CVxEnumDirection closingDirection, CVxEnumOffsetFlag offset, CVxEnumHedgeFlag hedge) {
    const int n = setting.StopLoss, m = setting.StopProfit;
    const double tick = instrument.PriceTick.value;
    if ((n == 0 && m == 0) || !IsPositive(volume) || !IsValidNumber(basis) || !(tick > kZero) || !IsValidNumber(tick))
        return;
    const CConfig& config = m_Book.Config();
    IParkedOrderHost& host = m_Book.Host();
    const bool server = config.m_bStopLossToServer;
    const bool buy = closingDirection == CVxEnumDirection::Buy;

    CVxStructOrder order;
    order.InstrumentID = id;
    order.Direction = closingDirection;
    order.Offset = offset;
    order.HedgeFlag = hedge;
    order.ExchangeID = instrument.ExchangeID;
    order.Volume = CVxDescriptorVolume(volume);
    order.Price = config.m_StopLossOrderPrice;
    order.ConditionPrice = CVxTypePrice(kNoValue, instrument.PriceDecimals, false);
    if (server) {
        order.OrderKind = CVxEnumOrderKind::ServerCondition;
        order.ParkedStatus = CVxEnumParkedStatus::UnknownState;
        order.TimeCondition = CVxEnumOrderTimeConditionType::Today;
        order.Price.price.value = 0;
        order.Price.fixed = true;
        SetServerPriceType(order);
    } else {
        order.OrderKind = CVxEnumOrderKind::LocalCondition;
        order.ParkedStatus = CVxEnumParkedStatus::NotSent;
        order.Quote = host.FindQuote(id);
        order.InsertTime = host.Now();
        if (order.Price.kind == CVxDescriptorPrice::DescType::Opposite) {
            order.Price.price.value = 0;
            order.Price.kind = buy ? CVxDescriptorPrice::DescType::Ask1 : CVxDescriptorPrice::DescType::Bid1;
            order.Price.fixed = false;
        }
    }
    if (n != 0) {
        order.ConditionPriceSource = COptionEnumPriceSelector::Last;
        order.ConditionCompare = buy ? CVxEnumCompareType::GreaterEqual : CVxEnumCompareType::LessEqual;
        order.ConditionPrice.value = TickPrice(basis, tick, buy ? n : -n);
        if (!server) order.UniqueID = host.NewGroupOrderID();
        m_Book.AddOrder(order);
    }
    if (m != 0) {
        order.ConditionPriceSource = buy ? COptionEnumPriceSelector::Ask : COptionEnumPriceSelector::Bid;
        order.ConditionCompare = buy ? CVxEnumCompareType::LessEqual : CVxEnumCompareType::GreaterEqual;
        order.ConditionPrice.value = TickPrice(basis, tick, buy ? -m : m);
        if (!server) order.UniqueID = host.NewGroupOrderID();
        m_Book.AddOrder(order);
    }
}

void CStopOrderBuilder::CollectStopOrders(const CVxTypeInstrumentID& id, std::vector<CVxStructOrder>& stopLoss,
                                          std::vector<CVxStructOrder>& takeProfit, CVxEnumDirection closingDirection,
                                          CVxEnumHedgeFlag hedge) const {
    const IParkedOrderHost& host = m_Book.Host();
    const bool sell = closingDirection == CVxEnumDirection::Sell;
    for (int i = 0; i < host.GetRowCount(); ++i) {
        const CVxStructOrder& row = host.GetRow(i);
        if (!row.IsConditionWaiting() || row.Direction != closingDirection || row.InstrumentID != id ||
            row.Offset == CVxEnumOffsetFlag::Open || row.HedgeFlag != hedge)
            continue;
        if (row.ConditionCompare == CVxEnumCompareType::GreaterEqual) {
            (sell ? takeProfit : stopLoss).push_back(row);
        } else if (row.ConditionCompare == CVxEnumCompareType::LessEqual) {
            (sell ? stopLoss : takeProfit).push_back(row);
        }
    }
}

bool CStopOrderBuilder::GetStopSettings(const CVxTypeInstrumentID& id, const CVxStructInstrument*& instrument,
                                        CVxStructAutoStopLoss& setting) const {
    instrument = m_Book.Host().FindInstrument(id);
    if (!instrument) return false;
    setting = CVxStructAutoStopLoss();
    FindStopSetting(m_Book.Config().m_StopLossConfig, id, instrument->ProductID, setting);
    const bool trailing = !m_Book.Config().m_bStopLossToServer && setting.TraceStopLoss != 0;
    if (trailing) {
        if (setting.StopLoss == 0 || setting.StopLoss > setting.TraceStopLoss) setting.StopLoss = setting.TraceStopLoss;
        return true;
    }
    if (setting.StopLoss == 0 && setting.StopProfit == 0) return false;
    if (setting.StopLoss == 0) setting.StopLoss = setting.TraceStopLoss;
    return true;
}

bool CStopOrderBuilder::HasRefusedServerStops(const CVxTypeInstrumentID& id, CVxEnumDirection closingDirection,
                                              CVxEnumHedgeFlag hedge) const {
    if (!m_Book.Config().m_bStopLossToServer) return false;
    const IParkedOrderHost& host = m_Book.Host();
    for (int i = 0; i < host.GetRowCount(); ++i) {
        const CVxStructOrder& row = host.GetRow(i);
        if (CParkedOrderBook::IsRefusedServerOrder(row) && row.Direction == closingDirection && row.InstrumentID == id &&
            row.Offset != CVxEnumOffsetFlag::Open && row.HedgeFlag == hedge)
            return true;
    }
    return false;
}

void CStopOrderBuilder::UpdateStopOrders(const CStopPositionSummary& position, const CVxTypeInstrumentID& id) {
    const CVxStructInstrument* instrument = nullptr;
    CVxStructAutoStopLoss setting;
    if (!GetStopSettings(id, instrument, setting)) return;
    const CVxEnumDirection closing = position.Direction == CVxEnumDirection::Buy ? CVxEnumDirection::Sell
                                                                                 : CVxEnumDirection::Buy;
    if (HasRefusedServerStops(id, closing, position.HedgeFlag)) return;
    std::vector<CVxStructOrder> stopLoss, takeProfit;
    CollectStopOrders(id, stopLoss, takeProfit, closing, position.HedgeFlag);
    stopLoss.insert(stopLoss.end(), takeProfit.begin(), takeProfit.end());
    m_Book.RemoveOrders(stopLoss);
    const double basis = position.BasisPrice.value;
    AddStopOrders(basis, id, position.CloseVolume, setting, *instrument, closing, CVxEnumOffsetFlag::Close,
                  position.HedgeFlag);
    AddStopOrders(basis, id, position.CloseTodayVolume, setting, *instrument, closing, CVxEnumOffsetFlag::CloseToday,
                  position.HedgeFlag);
}

void CStopOrderBuilder::UpdateStopOrdersByOpenPrice(const CStopLotGroups& lots, const CVxTypeInstrumentID& id,
                                                    CVxEnumDirection direction, CVxEnumHedgeFlag hedge,
                                                    const CVxTypeVolume& closeVolume,
                                                    const CVxTypeVolume& closeTodayVolume) {
    const CVxStructInstrument* instrument = nullptr;
    CVxStructAutoStopLoss setting;
    if (!GetStopSettings(id, instrument, setting)) return;
    const bool isLong = direction == CVxEnumDirection::Buy;
    const CVxEnumDirection closing = isLong ? CVxEnumDirection::Sell : CVxEnumDirection::Buy;
    if (HasRefusedServerStops(id, closing, hedge)) return;
    std::vector<CVxStructOrder> stopLoss, takeProfit;
    CollectStopOrders(id, stopLoss, takeProfit, closing, hedge);

    double slClose = SumVolumes(stopLoss, CVxEnumOffsetFlag::Close), slToday = SumVolumes(stopLoss, CVxEnumOffsetFlag::CloseToday);
    double tpClose = SumVolumes(takeProfit, CVxEnumOffsetFlag::Close), tpToday = SumVolumes(takeProfit, CVxEnumOffsetFlag::CloseToday);
    const double c = closeVolume.IsValid() ? closeVolume.value : 0;
    const double t = closeTodayVolume.IsValid() ? closeTodayVolume.value : 0;
    double added = 0;
    for (const auto& lot : lots) {
        if (lot.second.IsValid()) added += lot.second.value;
    }
    const double old = std::max(c + t - added, 0.0);
    if (old < slClose + slToday || old < tpClose + tpToday || c < slClose || t < slToday || c < tpClose || t < tpToday) {
        SortByTrigger(stopLoss);
        SortByTrigger(takeProfit);
    }

    CStopLotGroups stopGroups = lots, profitGroups = lots;
    std::vector<CVxStructOrder> removed;
    const double tick = instrument->PriceTick.value;
    CPass stopPass{slClose, slToday, old, c, t, stopGroups, removed};
    const double s = isLong ? 1 : -1;
    auto visitStop = [&](const CVxStructOrder& order) {
        stopPass.Visit(order, order.ConditionPrice.value + s * tick * setting.StopLoss);
    };
    if (isLong) std::for_each(stopLoss.rbegin(), stopLoss.rend(), visitStop);
    else std::for_each(stopLoss.begin(), stopLoss.end(), visitStop);
    CPass profitPass{tpClose, tpToday, old, c, t, profitGroups, removed};
    auto visitProfit = [&](const CVxStructOrder& order) {
        profitPass.Visit(order, order.ConditionPrice.value - s * tick * setting.StopProfit);
    };
    if (isLong) std::for_each(takeProfit.begin(), takeProfit.end(), visitProfit);
    else std::for_each(takeProfit.rbegin(), takeProfit.rend(), visitProfit);
    m_Book.RemoveOrders(removed);

    // The groups left to protect: close-today first, as far as it reaches, then close.
    auto protect = [&](const CStopLotGroups& groups, CVxStructAutoStopLoss only, double left) {
        for (const auto& group : groups) {
            double volume = group.second.IsValid() ? group.second.value : 0;
            if (left > 0) {
                const double today = std::min(left, volume);
                AddStopOrders(group.first, id, CVxTypeVolume(today), only, *instrument, closing,
                              CVxEnumOffsetFlag::CloseToday, hedge);
                left -= today;
                volume -= today;
            }
            if (volume > kZero) {
                AddStopOrders(group.first, id, CVxTypeVolume(volume), only, *instrument, closing, CVxEnumOffsetFlag::Close,
                              hedge);
            }
        }
    };
    if (setting.StopLoss != 0) {
        CVxStructAutoStopLoss only = setting;
        only.StopProfit = 0;
        protect(stopGroups, only, t - slToday);
    }
    if (setting.StopProfit != 0) {
        CVxStructAutoStopLoss only = setting;
        only.StopLoss = 0;
        protect(profitGroups, only, t - tpToday);
    }
}
