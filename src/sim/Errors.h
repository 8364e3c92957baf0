// The error ids and texts the broker answers with, as a CTP counter words them.
#pragma once

#include "tradeapi/TradeApiStruct.h"

namespace Sim {

struct ErrorCode {
    int id;
    const char* text;  // UTF-8; sent in GBK
};

namespace Error {
constexpr ErrorCode None{0, "CTP:正确"};
constexpr ErrorCode InvalidLogin{3, "CTP:不合法的登录"};
constexpr ErrorCode DuplicateLogin{5, "CTP:重复的登录"};
constexpr ErrorCode NotLoggedIn{6, "CTP:还没有登录"};
constexpr ErrorCode NoPrivilege{9, "CTP:无此权限"};
constexpr ErrorCode OldPasswordMismatch{14, "CTP:原口令不匹配"};
constexpr ErrorCode BadField{15, "CTP:报单字段有误"};
constexpr ErrorCode InstrumentNotFound{16, "CTP:找不到合约"};
constexpr ErrorCode InstrumentNotTrading{17, "CTP:合约不能交易"};
constexpr ErrorCode DuplicateOrderRef{22, "CTP:报单错误：不允许重复报单"};
constexpr ErrorCode BadOrderAction{23, "CTP:错误的报单操作字段"};
constexpr ErrorCode OrderNotFound{25, "CTP:撤单找不到相应报单"};
constexpr ErrorCode UnsuitableOrderStatus{26, "CTP:报单已全成交或已撤销，不能再撤"};
constexpr ErrorCode Unsupported{27, "CTP:不支持的功能"};
constexpr ErrorCode OverClosePosition{30, "CTP:平仓量超过持仓量"};
constexpr ErrorCode InsufficientMoney{31, "CTP:资金不足"};
// Orders wait until the account confirmed the previous day's settlement statement.
constexpr ErrorCode SettlementNotConfirmed{42, "CTP:结算结果未确认"};
constexpr ErrorCode OverCloseToday{50, "CTP:平今仓位不足"};
constexpr ErrorCode OverCloseYesterday{51, "CTP:平昨仓位不足"};
// The pauses LoginThrottle makes (a static_assert there holds the two together).
constexpr ErrorCode LoginLocked{75, "CTP:连续登录失败次数超限，暂停登录：失败3次后停1秒，每再失败一次加倍，最长5分钟"};
constexpr ErrorCode QueryNotReady{90, "CTP:查询未就绪，请稍后重试"};
constexpr ErrorCode AuthFailed{63, "CTP:客户端认证失败"};
constexpr ErrorCode NotAuthenticated{64, "CTP:客户端未认证"};
constexpr ErrorCode EmptyPassword{131, "CTP:新口令不能为空"};
constexpr ErrorCode FundPasswordWrong{132, "CTP:资金密码错误"};
constexpr ErrorCode BankPasswordWrong{133, "CTP:银行密码错误"};
constexpr ErrorCode BankAccountUnknown{134, "CTP:未签约的银行账户"};
constexpr ErrorCode BadAmount{135, "CTP:转账金额错误"};
constexpr ErrorCode BankBalanceShort{136, "CTP:银行账户余额不足"};
constexpr ErrorCode WithdrawQuotaShort{137, "CTP:可取资金不足"};
// The investor's wrong fund or bank passwords pause their checks (PasswordChecks, with the
// pauses of LoginThrottle: a static_assert there holds them and this text together).
constexpr ErrorCode PasswordsPaused{138, "CTP:资金或银行密码连续错误，暂停校验：错3次后停1秒，每再错一次加倍，最长5分钟"};
// A session asks for another password check while one of its own is being made.
constexpr ErrorCode PasswordCheckPending{139, "CTP:本会话上一笔请求的密码尚在校验，请收到它的回应后再试"};
// A month's statement (a six-digit date) was asked for: the broker keeps each trading day's
// statement and makes no statement of a month.
constexpr ErrorCode NoMonthStatement{1097, "CTP:柜台只保存每个交易日的结算单，不提供月结算单，请按交易日查询"};
// The investor has as many sessions logged in as one investor may have.
constexpr ErrorCode TooManySessions{1096, "CTP:该投资者登录的会话数已达上限，请先退出其他会话"};
// The statement asked for should be kept but is missing or damaged (the log says which file).
constexpr ErrorCode StatementUnreadable{1098, "CTP:结算单文件缺失或已损坏，无法提供"};
// The broker could not write the request down: nothing of it happened.
constexpr ErrorCode NotStored{1099, "CTP:柜台无法保存此请求，请求未被受理"};
}  // namespace Error

// The error block of an answer, its text in GBK.
TradeApi::CThostFtdcRspInfoField RspInfo(const ErrorCode& error);

}  // namespace Sim
