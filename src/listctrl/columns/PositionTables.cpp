// The position, position-detail and combined-position tables.
#include "datatype/VxPosition.h"
#include "listctrl/columns/ItemPtr.h"
#include "listctrl/columns/TableBuilders.h"

namespace VxDataType::Column {

// Fills the column tables of three position record types, each row pairing a Chinese column title
// with a pointer to a member of that record. Each builder binds a short alias to its record type
// and empties the table it is given before appending, so a second call rebuilds the rows instead
// of doubling them. The margin rows are the exception to plain pairing: they pass two members
// through Provisional. The builders share no state and can run in any order.
void BuildPositionTable(CVxListColumnTables::Table<CVxStructPosition>& t) {
    using P = CVxStructPosition;
    t.clear();
    t.emplace_back("合约", &P::InstrumentID);
    t.emplace_back("买卖", &P::Direction);
    t.emplace_back("投保", &P::HedgeFlag);
    t.emplace_back("交易所", &P::ExchangeID);
    t.emplace_back("总持仓", &P::Position);
    t.emplace_back("昨仓", &P::YdVolume);
    t.emplace_back("今仓", &P::TodayVolume);
    t.emplace_back("总多仓", &P::GetLongVolume);
    t.emplace_back("总空仓", &P::GetShortVolume);
    t.emplace_back("今多仓", &P::GetTodayLongVolume);
    t.emplace_back("今空仓", &P::GetTodayShortVolume);
    // This title and 可平今量 below differ by one character but bind different members, ClosableToday
    // and GetCloseTodayAvailable; take care not to swap them.
    t.emplace_back("总可平今量", &P::ClosableToday);
    t.emplace_back("总可平仓量", &P::ClosableOlder);
    t.emplace_back("平今挂单量", &P::PendingCloseToday);
    t.emplace_back("平仓挂单量", &P::PendingClose);
    t.emplace_back("组合冻结量", &P::CombineFrozen);
    t.emplace_back("可平今量", &P::GetCloseTodayAvailable);
    t.emplace_back("可平仓量", &P::GetCloseAvailable);
    t.emplace_back("可平量", &P::GetTotalCloseAvailable);
    t.emplace_back("开仓均价", &P::OpenPrice);
    t.emplace_back("多头开仓价", &P::GetLongOpenPrice);
    t.emplace_back("空头开仓价", &P::GetShortOpenPrice);
    t.emplace_back("持仓均价", &P::PositionPrice);
    t.emplace_back("浮动盈亏", &P::FloatProfit);
    t.emplace_back("持仓盈亏", &P::PositionProfit);
    t.emplace_back("总盈亏", &P::GetTotalProfit);
    // The margin goes in together with AwaitsMarginRate, so the column has both members to work
    // from, not the bare figure.
    t.emplace_back("占用保证金", Provisional(&P::Margin, &P::AwaitsMarginRate));
    t.emplace_back("今开仓量", &P::TodayOpenVolume);
    t.emplace_back("今平仓量", &P::TodayCloseVolume);
    t.emplace_back("现价", &P::LastPrice);
    t.emplace_back("最新差价", &P::GetLastPriceSpread);
}

void BuildPositionDetailTable(CVxListColumnTables::Table<CVxStructPositionDetail>& t) {
    using D = CVxStructPositionDetail;
    t.clear();
    t.emplace_back("合约", &D::InstrumentID);
    t.emplace_back("交易所", &D::ExchangeID);
    t.emplace_back("买卖", &D::Direction);
    t.emplace_back("手数", &D::Volume);
    t.emplace_back("投保", &D::HedgeFlag);
    t.emplace_back("持仓类型", &D::PositionDate);
    t.emplace_back("成交编号", &D::TradeID);
    t.emplace_back("开仓时间", &D::GetOpenTime);
    t.emplace_back("开仓价", &D::OpenPrice);
    t.emplace_back("昨结算", &D::PreSettlementPrice);
    t.emplace_back("平仓量", &D::CloseVolume);
    t.emplace_back("平仓盈亏", &D::CloseProfit);
    t.emplace_back("持仓盈亏", &D::PositionProfit);
    t.emplace_back("浮动盈亏", &D::FloatProfit);
    // The same member name, LastPrice, is titled 现价 in the position table, so a search by title
    // finds only one of the two.
    t.emplace_back("最新价", &D::LastPrice);
    t.emplace_back("占用保证金", Provisional(&D::Margin, &D::AwaitsMarginRate));
    t.emplace_back("组合状态", &D::CombineType);
    t.emplace_back("组合合约代码", &D::CombInstrumentID);
}

// These rows bind plain members only; the record's margin and profit get no column here.
void BuildPositionCombineTable(CVxListColumnTables::Table<CVxStructPositionCombine>& t) {
    using C = CVxStructPositionCombine;
    t.clear();
    t.emplace_back("合约", &C::InstrumentID);
    t.emplace_back("开仓均价", &C::OpenPrice);
    t.emplace_back("买卖", &C::Direction);
    t.emplace_back("手数", &C::Volume);
    t.emplace_back("投保", &C::HedgeFlag);
}

}  // namespace VxDataType::Column
