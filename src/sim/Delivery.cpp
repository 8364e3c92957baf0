// Delivered lots and the notice that tells of them.
#include "sim/Delivery.h"

#include "sim/Account.h"
#include "sim/ExchangeRules.h"
#include "sim/FieldText.h"
#include "sim/LotFields.h"
#include "tradeapi/TradeApiCodes.h"

namespace Sim {

namespace {

// A price without the zeros a fixed number of decimals would add (3997, 2204.5).
std::string PriceText(double price) {
    std::string text = Fixed(price, 4);
    while (text.back() == '0') text.pop_back();
    // The point ends the loop above, so zeros of the whole part survive: 3990.0000 becomes "3990."
    // and then "3990".
    if (text.back() == '.') text.pop_back();
    return text;
}

}  // namespace

Delivery DeliveryOf(const Detail& lot, const std::string& lastDay, double price, int multiple) {
    Delivery d;
    d.lastDay = lastDay;
    d.instrument = lot.instrument;
    d.exchange = lot.exchange;
    d.direction = lot.direction;
    d.hedge = lot.hedge;
    d.openDate = lot.openDate;
    d.tradeId = lot.tradeId;
    d.volume = lot.volume;
    d.openPrice = lot.openPrice;
    d.price = price;
    // A long gains when the price is above the opening price, a short when it is below. Two short
    // lots opened at 4000 and delivered at 3997 with a multiple of 10 give -3 * 2 * 10 * -1 = 60.
    const double sign = lot.direction == TradeApi::Direction::Buy ? 1.0 : -1.0;
    d.profitByTrade = Fen((price - lot.openPrice) * lot.volume * multiple * sign);
    return d;
}

// The delivery price and the profit are left out, so two records of one lot match even where these
// differ. The opening price must be exactly equal.
bool SameDelivery(const Delivery& a, const Delivery& b) {
    return a.lastDay == b.lastDay && a.instrument == b.instrument && a.exchange == b.exchange &&
           a.direction == b.direction && a.hedge == b.hedge && a.openDate == b.openDate && a.tradeId == b.tradeId &&
           a.volume == b.volume && a.openPrice == b.openPrice;
}

// The inverse of DeliveryOfField, which also reads such fields back from a day's journal: change
// both together, or lots already written there would be misread.
TradeApi::CThostFtdcInvestorPositionDetailField DeliveryField(const Delivery& lot) {
    TradeApi::CThostFtdcInvestorPositionDetailField f{};
    PutLotOf(lot, f);
    SetText(f.TradingDay, lot.lastDay);
    f.CloseVolume = lot.volume;
    f.SettlementPrice = lot.price;
    f.CloseProfitByTrade = lot.profitByTrade;
    return f;
}

Delivery DeliveryOfField(const TradeApi::CThostFtdcInvestorPositionDetailField& f) {
    Delivery d;
    TakeLotOf(f, d);
    // TradingDay carries the lot's last day here, as DeliveryField put it.
    d.lastDay = f.TradingDay;
    d.volume = f.CloseVolume;
    d.price = f.SettlementPrice;
    d.profitByTrade = f.CloseProfitByTrade;
    return d;
}

std::string DeliveryNotice(const std::vector<Delivery>& lots) {
    if (lots.empty()) return "";
    std::string text = "到期交割：以下持仓的合约已到期，已按结算价交割了结，保证金已释放"
                       "（交割日结算单的“交割明细”列出）：";
    for (std::size_t i = 0; i < lots.size(); ++i) {
        const Delivery& d = lots[i];
        // The separator precedes each lot but the first, and the full stop follows the loop. Any
        // direction other than Buy is told as short, matching the sign in DeliveryOf.
        text += (i ? "；" : "") + d.instrument + (d.direction == TradeApi::Direction::Buy ? " 多头 " : " 空头 ") +
                std::to_string(d.volume) + "手，" + d.openDate + " 开仓，开仓价 " + PriceText(d.openPrice) + "，按 " +
                d.lastDay + " 结算价 " +
                PriceText(d.price) + " 交割，盈亏 " + Fixed(d.profitByTrade, 2) + "（自开仓价逐笔计）";
    }
    return text + "。";
}

}  // namespace Sim
