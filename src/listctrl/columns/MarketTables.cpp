// The trade, trade-statistics, quote and instrument tables.
#include "datatype/VxMarket.h"
#include "datatype/VxPosition.h"
#include "listctrl/columns/CoreColumns.h"
#include "listctrl/columns/InstrumentRates.h"
#include "listctrl/columns/ItemPtr.h"
#include "listctrl/columns/TableBuilders.h"

namespace VxDataType::Column {

// The row type is fixed by the table, while the accessor class of each column is deduced from the
// binding passed to emplace_back. The entries here are direct members of the trade, so sorting
// compares the stored values and not their cell texts.
void BuildTradeTable(CVxListColumnTables::Table<CVxStructTrade>& t) {
    using T = CVxStructTrade;
    t.clear();
    // The position of an entry is its default place in the list, because RegisterDefaultColumns
    // walks the table from front to back.
    t.emplace_back("合约", &T::InstrumentID);
    t.emplace_back("交易所", &T::ExchangeID);
    t.emplace_back("成交编号", &T::TradeID);
    t.emplace_back("报单编号", &T::OrderID);
    t.emplace_back("买卖", &T::Direction);
    t.emplace_back("开平", &T::Offset);
    t.emplace_back("成交价格", &T::Price);
    t.emplace_back("成交手数", &T::Volume);
    t.emplace_back("手续费", &T::Commission);
    t.emplace_back("成交时间", &T::TradeDateTime);
    t.emplace_back("成交类型", &T::TradeType);
    t.emplace_back("投保", &T::HedgeFlag);
}

// Uses the same record as the trade table but leaves out the trade and order numbers, the time and
// the trade type.
void BuildTradeStatTable(CVxListColumnTables::Table<CVxStructTrade>& t) {
    using T = CVxStructTrade;
    t.clear();
    t.emplace_back("合约", &T::InstrumentID);
    t.emplace_back("交易所", &T::ExchangeID);
    t.emplace_back("买卖", &T::Direction);
    t.emplace_back("开平", &T::Offset);
    // The same Price member that the trade table shows as a single trade's price. No averaging
    // happens here; the row must already carry the average.
    t.emplace_back("成交均价", &T::Price);
    t.emplace_back("成交手数", &T::Volume);
    t.emplace_back("手续费", &T::Commission);
    t.emplace_back("投保", &T::HedgeFlag);
}

void BuildQuoteTable(CVxListColumnTables::Table<CVxStructQuote>& t) {
    using Q = CVxStructQuote;
    t.clear();
    t.emplace_back("合约", &Q::InstrumentID);
    // A getter binding: the value is computed again for each text or comparison, and an edit is
    // refused.
    t.emplace_back("合约名", &Q::GetInstrumentName);
    t.emplace_back("交易所", &Q::ExchangeID);
    t.emplace_back("最新价", &Q::LastPrice);
    // Change and change ratio are computed from the row on demand, so they follow the quote
    // without a stored copy to keep in step.
    t.emplace_back("涨跌", &Q::GetChange);
    t.emplace_back("涨跌幅", &Q::GetChangeRatio);
    t.emplace_back("买价", &Q::BidPrice1);
    t.emplace_back("买量", &Q::BidVolume1);
    t.emplace_back("卖价", &Q::AskPrice1);
    t.emplace_back("卖量", &Q::AskVolume1);
    t.emplace_back("现量", &Q::LastVolume);
    t.emplace_back("涨停价", &Q::UpperLimitPrice);
    t.emplace_back("跌停价", &Q::LowerLimitPrice);
    t.emplace_back("昨结算", &Q::PreSettlementPrice);
    t.emplace_back("昨收盘", &Q::PreClosePrice);
    t.emplace_back("昨持仓量", &Q::PreOpenInterest);
    t.emplace_back("今开盘", &Q::OpenPrice);
    t.emplace_back("最高价", &Q::HighestPrice);
    t.emplace_back("最低价", &Q::LowestPrice);
    t.emplace_back("今收盘", &Q::ClosePrice);
    t.emplace_back("结算价", &Q::SettlementPrice);
    t.emplace_back("当日均价", &Q::GetAveragePrice);
    t.emplace_back("成交量", &Q::Volume);
    t.emplace_back("成交额", &Q::Turnover);
    t.emplace_back("持仓量", &Q::OpenInterest);
    t.emplace_back("持仓增减", &Q::GetOpenInterestChange);
    t.emplace_back("行情更新时间", &Q::UpdateTime);
    t.emplace_back("组合买价", &Q::CombBidPrice);
    t.emplace_back("组合买量", &Q::CombBidVolume);
    t.emplace_back("组合卖价", &Q::CombAskPrice);
    t.emplace_back("组合卖量", &Q::CombAskVolume);
    // The explicit boost::function type selects the accessor for ints computed outside the row. A
    // bare function pointer would also compile, but would pick the free-getter accessor, whose
    // text and alignment come from the Column rules for int. The count is 0 while no core link is
    // installed.
    t.emplace_back("撤单次数", boost::function<int(const Q&)>(&GetQuoteCancelCount));
}

void BuildInstrumentTable(CVxListColumnTables::Table<CVxStructInstrument>& t) {
    using I = CVxStructInstrument;
    t.clear();
    t.emplace_back("合约", &I::InstrumentID);
    t.emplace_back("合约名", &I::InstrumentName);
    t.emplace_back("交易所", &I::ExchangeID);
    t.emplace_back("合约乘数", &I::VolumeMultiple);
    t.emplace_back("最小价格变动单位", &I::PriceTick);
    t.emplace_back("市价单最大下单量", &I::MaxMarketOrderVolume);
    t.emplace_back("限价单最大下单量", &I::MaxLimitOrderVolume);
    t.emplace_back("品种类型", &I::ProductClass);
    t.emplace_back("最后日期", &I::ExpireDate);
    t.emplace_back("品种代码", &I::ProductID);
    // From here on the bindings are free functions, so their accessors report ReadsOutsideRow:
    // comparing an old and a new copy of the instrument cannot show that a rate has changed.
    t.emplace_back("多头保证金率", &GetLongMarginRatioByMoney);
    t.emplace_back("空头保证金率", &GetShortMarginRatioByMoney);
    t.emplace_back("多头保证金费", &GetLongMarginRatioByVolume);
    t.emplace_back("空头保证金费", &GetShortMarginRatioByVolume);
    // The three captions ending in 费 take the by-volume amounts and the three ending in 费率 below
    // take the by-money ratios. Both kinds of getter are accepted by emplace_back, so a mix-up
    // would not be caught by the compiler.
    t.emplace_back("开仓手续费", &GetOpenCommissionByVolume);
    t.emplace_back("平仓手续费", &GetCloseCommissionByVolume);
    t.emplace_back("平今手续费", &GetCloseTodayCommissionByVolume);
    t.emplace_back("开仓手续费率", &GetOpenCommissionRatioByMoney);
    t.emplace_back("平仓手续费率", &GetCloseCommissionRatioByMoney);
    t.emplace_back("平今手续费率", &GetCloseTodayCommissionRatioByMoney);
}

}  // namespace VxDataType::Column
