// The account, order and parked-order tables.
#include <utility>

#include "datatype/VxAccount.h"
#include "datatype/VxOrder.h"
#include "listctrl/columns/ColumnValue.h"
#include "listctrl/columns/CoreColumns.h"
#include "listctrl/columns/ItemPtr.h"
#include "listctrl/columns/TableBuilders.h"

namespace VxDataType::Column {

namespace {

// The trigger price of a parked or conditional order, from an edited number; any other
// text leaves the order as it is.
bool SetTriggerPriceText(CVxStructOrder& order, const std::string& text) {
    // The parse writes straight into the number inside the price, and its result becomes the
    // answer of the column's SetText, which tells the caller whether the edit was taken.
    return ParseNumber(text, order.ConditionPrice.value);
}

}  // namespace

// Provisional pairs a value with the row predicate that says its rates are still missing. The mark
// is added only to the cell text; sorting and editing go to the wrapped binding, so a marked
// figure still sorts by its value.
void BuildAccountTable(CVxListColumnTables::Table<CVxStructAccount>& t) {
    using A = CVxStructAccount;
    t.clear();
    // The figures worked out from margins or commissions read as provisional while some
    // of their rates are not in.
    t.emplace_back("可用资金", Provisional(&A::GetAvailable, &A::AwaitsRates));
    // The predicate is chosen by what the figure depends on: equity waits for commission rates
    // only, the margin figures for margin rates only, while available funds, order-frozen funds
    // and the risk degree use the general AwaitsRates.
    t.emplace_back("动态权益", Provisional(&A::GetDynamicEquity, &A::AwaitsCommissionRates));
    t.emplace_back("下单冻结", Provisional(&A::GetOrderFrozen, &A::AwaitsRates));
    t.emplace_back("冻结保证金", Provisional(&A::FrozenMargin, &A::AwaitsMarginRates));
    t.emplace_back("冻结手续费", Provisional(&A::FrozenCommission, &A::AwaitsCommissionRates));
    t.emplace_back("占用保证金", Provisional(&A::GetMargin, &A::AwaitsMarginRates));
    // Bound without a predicate, so this figure never carries the mark.
    t.emplace_back("平仓盈亏", &A::CloseProfit);
    t.emplace_back("持仓盈亏", &A::PositionProfit);
    t.emplace_back("手续费", Provisional(&A::GetCommission, &A::AwaitsCommissionRates));
    t.emplace_back("静态权益", &A::GetStaticEquity);
    t.emplace_back("风险度", Provisional(&A::GetRisk, &A::AwaitsRates));
    t.emplace_back("上次结算准备金", &A::PreBalance);
    t.emplace_back("上次信用额度", &A::PreCredit);
    t.emplace_back("上次质押金额", &A::PreMortgage);
    t.emplace_back("质押金额", &A::Mortgage);
    t.emplace_back("今日出金", &A::Withdraw);
    t.emplace_back("今日入金", &A::Deposit);
    t.emplace_back("信用金额", &A::Credit);
    t.emplace_back("保底资金", &A::Reserve);
    t.emplace_back("可取资金", &A::WithdrawQuota);
}

// Mostly plain members of the order; the result, state and detail texts are getters, which cannot
// be edited.
void BuildOrderTable(CVxListColumnTables::Table<CVxStructOrder>& t) {
    using O = CVxStructOrder;
    t.clear();
    t.emplace_back("序列号", &O::OrderSeqID);
    t.emplace_back("报单编号", &O::OrderID);
    t.emplace_back("合约", &O::InstrumentID);
    t.emplace_back("交易所", &O::ExchangeID);
    t.emplace_back("买卖", &O::Direction);
    t.emplace_back("开平", &O::Offset);
    t.emplace_back("投保", &O::HedgeFlag);
    t.emplace_back("报单价格", &O::Price);
    t.emplace_back("报单手数", &O::Volume);
    t.emplace_back("未成交手数", &O::VolumeTotal);
    t.emplace_back("成交手数", &O::VolumeTraded);
    t.emplace_back("报单价格条件", &O::PriceType);
    t.emplace_back("有效期类型", &O::TimeCondition);
    t.emplace_back("报单类型", &O::OrderType);
    t.emplace_back("报单时间", &O::InsertTime);
    t.emplace_back("冻结手续费", &O::FrozenCommission);
    t.emplace_back("冻结保证金", &O::FrozenMargin);
    t.emplace_back("最后成交时间", &O::LastTradeTime);
    t.emplace_back("成交均价", &O::AveragePrice);
    t.emplace_back("是否强平", &O::IsForceClose);
    t.emplace_back("强平原因", &O::ForceCloseReason);
    t.emplace_back("指令结果", &O::GetResultText);
    t.emplace_back("挂单状态", &O::GetStateText);
    t.emplace_back("详细状态", &O::GetDetailText);
    t.emplace_back("客户端信息", &O::UserProductInfo);
    // Both boost::function types are spelled out because the callback-pair accessor matches
    // exactly these; a pair of bare function pointers would match no accessor. An edit goes to the
    // core's stored order, not to the row: "1" sets its lock and "0" clears it. SetText returns
    // true even if the core holds no such order.
    t.emplace_back("撤单锁定", std::make_pair(boost::function<std::string(const O&)>(&GetOrderCancelLockText),
                                              boost::function<void(const O&, const std::string&)>(&SetOrderCancelLockText)));
}

// Shares the record type with the order table but reads it through other getters, such as
// GetParkedStateText for the state.
void BuildParkedOrderTable(CVxListColumnTables::Table<CVxStructOrder>& t) {
    using O = CVxStructOrder;
    t.clear();
    t.emplace_back("类型", &O::GetKindText);
    t.emplace_back("状态", &O::GetParkedStateText);
    // The cell shows the whole condition text, but an edit is parsed as the trigger price alone.
    // Rows sort by that text byte by byte, so of two texts equal up to the number, one with 10
    // comes before one with 9.
    t.emplace_back("触发条件", std::make_pair(&O::GetConditionText, &SetTriggerPriceText));
    t.emplace_back("合约", &O::InstrumentID);
    t.emplace_back("买卖", &O::Direction);
    t.emplace_back("开平", &O::Offset);
    // Read for the order's direction: a sell's stop at the bid less two ticks is "买一价-2T".
    t.emplace_back("报单价格", ShownAs(&O::Price, &O::GetPriceText));
    t.emplace_back("报单手数", &O::Volume);
    t.emplace_back("投保", &O::HedgeFlag);
    t.emplace_back("交易所", &O::ExchangeID);
    t.emplace_back("预埋时间", &O::InsertTime);
}

}  // namespace VxDataType::Column
