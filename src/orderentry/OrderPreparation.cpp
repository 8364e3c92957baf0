// Order preparation: one described order checked against the market data, the account
// and the risk settings, and turned into the cancels and inserts that carry it out.
#include <cmath>
#include <limits>
#include <vector>

#include "core/VxCore.h"
#include "orderentry/ServiceUserOrderAction.h"
#include "settings/Config.h"

using namespace VxDataType;

namespace {

const char* const kBadInstrument = "您输入的合约代码有误!";
const char* const kBadPrice = "下单价格错误!";
const char* const kBadVolume = "下单手数错误!";
const char* const kZeroVolume = "下单手数不能为0!";
const char* const kOpenVolumeLimit = "当日开仓手数将超过您设定的限制!";
const char* const kOpenCountLimit = "当日开仓次数已超过您设定的限制!";
const char* const kLossLimit = "当日权益亏损幅度已超过您设定的限制!";
const char* const kMarginLimit = "保证金占用率超过您设定的限制!";
const char* const kNothingToClose = "没有可平的持仓!";

bool IsZero(double value) { return value > -1e-10 && value < 1e-10; }

void Refuse(CVxOrderActionPack& pack, const std::string& text) {
    pack.m_Actions.clear();
    pack.m_ErrorText = text;
}

bool HasInsert(const CVxOrderActionPack& pack) {
    for (const CVxOrderAction& action : pack.m_Actions)
        if (action.Action == CVxEnumOrderAction::Insert) return true;
    return false;
}

}  // namespace

bool ServiceUserOrderAction::PrepareMakeOrder(CVxOrderActionPack& pack, const CVxTypeInstrumentID& id,
                                              CVxEnumDirection direction, CVxEnumOffsetFlag offset,
                                              const CVxDescriptorPrice& price, CVxDescriptorVolume volume,
                                              CVxEnumHedgeFlag hedge) {
    return Prepare(pack, id, direction, offset, price, std::move(volume), hedge, false);
}

bool ServiceUserOrderAction::PrepareCloseOnly(CVxOrderActionPack& pack, const CVxTypeInstrumentID& id,
                                              CVxEnumDirection direction, const CVxDescriptorPrice& price,
                                              const CVxDescriptorVolume& volume, CVxEnumHedgeFlag hedge) {
    return Prepare(pack, id, direction, CVxEnumOffsetFlag::Auto, price, volume, hedge, true);
}

bool ServiceUserOrderAction::Prepare(CVxOrderActionPack& pack, const CVxTypeInstrumentID& id,
                                     CVxEnumDirection direction, CVxEnumOffsetFlag offset,
                                     const CVxDescriptorPrice& priceDescriptor, CVxDescriptorVolume volume,
                                     CVxEnumHedgeFlag hedge, bool closeOnly) {
    pack.m_Actions.clear();
    pack.m_ErrorText.clear();
    CVxCore& core = *m_pCore;
    auto listed = core.Instruments().find(id);
    if (listed == core.Instruments().end()) {
        // A contract delivered since the broker listed it is still known (its quote stays
        // on the boards, marked): the trader hears that it expired, not that he mistyped.
        const CVxStructInstrument* gone = core.FindInstrument(id);
        Refuse(pack, gone && gone->IsExpired() ? "合约" + id.ToString() + "已到期, 不能下单!" : std::string(kBadInstrument));
        return false;
    }
    const CVxStructInstrument& instrument = listed->second;

    // The price: a limit order needs a real price (combinations may trade at or below 0).
    CVxDescriptorPrice price = priceDescriptor;
    CVxEnumOrderPriceType priceType;
    CVxEnumOrderTimeConditionType timeCondition;
    const bool combination = instrument.ProductClass == CVxEnumProductClass::Combination;
    if (!core.PrepareOrderPrice(priceType, timeCondition, id, direction, price) ||
        (priceType == CVxEnumOrderPriceType::LimitPrice &&
         (!price.price.IsValid() || (!combination && !(price.price.value > 1e-10))))) {
        Refuse(pack, kBadPrice);
        return false;
    }
    // A limit price off the instrument's tick would only be refused by the exchange.
    if (priceType == CVxEnumOrderPriceType::LimitPrice) {
        const std::string offTick = PriceTickRefusal(instrument, price.price.value);
        if (!offTick.empty()) {
            Refuse(pack, offTick);
            return false;
        }
    }

    // The volume: a positive whole number of lots.
    if (!core.ResolveVolumeDescriptor(volume, id) || !volume.volume.IsValid()) {
        Refuse(pack, kBadVolume);
        return false;
    }
    const double lots = volume.volume.value;
    if (IsZero(lots)) {
        Refuse(pack, kZeroVolume);
        return false;
    }
    if (lots < 0 || std::fabs(lots - std::round(lots)) > 1e-6) {
        Refuse(pack, kBadVolume);
        return false;
    }
    volume.volume = CVxTypeVolume(std::round(lots));

    double opened = 0;
    if (offset == CVxEnumOffsetFlag::Auto) {
        CVxTypeVolume closeToday(0.0), close(0.0), open(0.0);
        bool cancelFirst = false;
        if (!core.SplitAutoOffset(instrument, direction, hedge, price.price, volume, closeToday, close, open,
                                  cancelFirst)) {
            Refuse(pack, kBadVolume);
            return false;
        }
        if (cancelFirst) {
            // The same side's working orders: closing ones hold closable volume; opening
            // ones go too when the settings ask for it.
            for (CVxStructOrder* order : core.InstrumentOrders(id)) {
                if (order->IsCancelable() && order->OrderKind == CVxEnumOrderKind::Ordinary &&
                    order->Direction == direction && order->HedgeFlag == hedge &&
                    (m_pConfig->m_bCancelBeforeInsert || order->Offset != CVxEnumOffsetFlag::Open)) {
                    pack.m_Actions.emplace_back(order);
                }
            }
        }
        const struct {
            const CVxTypeVolume& volume;
            int offset;
        } legs[] = {{closeToday, CVxEnumOffsetFlag::CloseToday},
                    {close, CVxEnumOffsetFlag::Close},
                    {open, CVxEnumOffsetFlag::Open}};
        for (const auto& leg : legs) {
            // An unset or empty leg sends nothing; never a 0-lot insert.
            if (!leg.volume.IsValid() || !(leg.volume.value > 1e-10)) continue;
            if (closeOnly && leg.offset == CVxEnumOffsetFlag::Open) continue;
            SplitInsertVolume(pack, id, direction, leg.offset, price.price, leg.volume, m_pConfig->m_VolumeSplit,
                              priceType, hedge);
            if (!pack.m_ErrorText.empty()) {
                Refuse(pack, pack.m_ErrorText);
                return false;
            }
        }
        if (!HasInsert(pack)) {
            Refuse(pack, closeOnly ? kNothingToClose : kZeroVolume);
            return false;
        }
        opened = !closeOnly && open.IsValid() && open.value > 1e-10 ? open.value : 0.0;
    } else {
        // A 平今 or 平昨 where the exchange takes every close as 平仓 goes out as one.
        offset = core.ExchangeOffset(instrument, offset);
        pack.m_Actions.emplace_back(id, direction, offset, price.price, volume.volume, priceType, hedge);
        if (offset == CVxEnumOffsetFlag::Open) opened = volume.volume.value;
    }

    if (!KeepToExchangeLimits(pack)) return false;

    if (!IsZero(opened)) {
        const std::string refusal = CheckLimits(instrument, direction, opened, price.price, priceType);
        if (!refusal.empty()) {
            Refuse(pack, refusal);
            return false;
        }
    }
    // A price taken from the quote is taken again when each insert goes out.
    for (CVxOrderAction& action : pack.m_Actions)
        if (action.Action == CVxEnumOrderAction::Insert) action.PriceRule = price;
    return !pack.m_Actions.empty();
}

bool ServiceUserOrderAction::KeepToExchangeLimits(CVxOrderActionPack& pack) {
    std::vector<CVxOrderAction> cut;
    cut.reserve(pack.m_Actions.size());
    for (const CVxOrderAction& action : pack.m_Actions) {
        const CVxStructInstrument* instrument = m_pCore->FindInstrument(action.InstrumentID);
        const bool market = action.PriceType != CVxEnumOrderPriceType::LimitPrice;
        const double most = instrument ? m_pCore->MostLotsInOneOrder(*instrument, market)
                                       : std::numeric_limits<double>::infinity();
        if (action.Action != CVxEnumOrderAction::Insert || !(action.Volume.value - most > 1e-10)) {
            cut.push_back(action);
            continue;
        }
        if (pack.m_bTyped) {
            Refuse(pack, std::string("下单手数超过交易所") + (market ? "市价单" : "限价单") + "最大下单量" +
                             CVxTypeVolume(most).ToString() + "手!");
            return false;
        }
        CVxOrderActionPack pieces;
        SplitInsertVolume(pieces, action.InstrumentID, action.Direction, action.Offset, action.Price, action.Volume,
                          CVxTypeVolume(most), action.PriceType, action.HedgeFlag);
        if (!pieces.m_ErrorText.empty()) {
            Refuse(pack, pieces.m_ErrorText);
            return false;
        }
        for (CVxOrderAction& piece : pieces.m_Actions) {
            piece.PriceRule = action.PriceRule;
            cut.push_back(std::move(piece));
        }
    }
    pack.m_Actions = std::move(cut);
    return true;
}

std::string ServiceUserOrderAction::CheckLimits(const CVxStructInstrument& instrument, CVxEnumDirection direction,
                                                double opened, const CVxTypePrice& price,
                                                CVxEnumOrderPriceType priceType) {
    const CConfig& config = *m_pConfig;
    CVxCore& core = *m_pCore;
    if (!config.m_OpenLimitCFFEXOnly || instrument.ExchangeID == CVxEnumExchangeType::CFFEX) {
        const CTradingDayStat& stat = config.m_OpenLimitCFFEXOnly ? core.StatCFFEX() : core.StatAll();
        if (config.m_MaxOpenVolume != 0 && stat.m_OpenVolume.value + opened > config.m_MaxOpenVolume)
            return kOpenVolumeLimit;
        if (config.m_MaxOpenCount != 0 && stat.m_OpenCount >= config.m_MaxOpenCount) return kOpenCountLimit;
    }
    const CVxStructAccount& account = core.GetAccount();
    // An equity that is unknown, zero or negative is the worst case, never a pass.
    const double dynamicEquity = account.GetDynamicEquity().value;
    const bool dynamicUsable = IsValidNumber(dynamicEquity) && dynamicEquity > 1e-10;
    if (!IsZero(config.m_LossPercentLimit.value)) {
        const double staticEquity = account.GetStaticEquity().value;
        if (!dynamicUsable || !IsValidNumber(staticEquity) || !(staticEquity > 1e-10)) return kLossLimit;
        if (100.0 - dynamicEquity / staticEquity * 100.0 > config.m_LossPercentLimit.value) return kLossLimit;
    }
    if (!IsZero(config.m_RiskLimit.value)) {
        if (!dynamicUsable) return kMarginLimit;
        double used = account.GetMargin().value + account.DeliveryMargin.value;
        CVxStructMarginRate rate;
        const CVxStructQuote* quote = core.GetQuote(instrument.InstrumentID);
        if (quote && core.FindMarginRate(rate, instrument.InstrumentID, CVxEnumHedgeFlag::Speculation)) {
            const double at = priceType == CVxEnumOrderPriceType::LimitPrice ? price.value : quote->LastPrice.value;
            const double ratio = direction == CVxEnumDirection::Buy ? rate.LongMarginRatioByMoney.value
                                                                    : rate.ShortMarginRatioByMoney.value;
            const double margin = opened * instrument.VolumeMultiple.value * at * ratio;
            // Without a known price or ratio the order's own margin is left out.
            if (IsValidNumber(at) && IsValidNumber(ratio) && IsValidNumber(margin)) used += margin;
        }
        if (used / dynamicEquity * 100.0 > config.m_RiskLimit.value) return kMarginLimit;
    }
    return std::string();
}
