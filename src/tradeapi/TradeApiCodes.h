// One-character codes of the trading API's fields, the results of its request calls
// and the reasons it gives for a lost front connection.
#pragma once

namespace TradeApi {

// Results of every request call: 0 when the request went out.
enum RequestResult : int {
    kRequestSent = 0,
    kNotConnected = -1,        // no front connection
    kTooManyPending = -2,      // as many queries, or orders, wait for their answers as allowed
    kTooManyPerSecond = -3,    // as many orders and cancels went out in the last second as allowed
};

// Reasons passed to OnFrontDisconnected.
enum DisconnectReason : int {
    kReadFailed = 0x1001,       // the front closed the connection or reading failed
    kWriteFailed = 0x1002,      // writing to the front failed
    kHeartbeatTimeout = 0x2001, // nothing heard from the front for too long
    kBadFrame = 0x2003,         // the front sent bytes that are not a valid frame
};

namespace Direction {
constexpr char Buy = '0';
constexpr char Sell = '1';
}  // namespace Direction

namespace PosiDirection {
constexpr char Net = '1';
constexpr char Long = '2';
constexpr char Short = '3';
}  // namespace PosiDirection

namespace PositionDate {
constexpr char Today = '1';
constexpr char History = '2';
}  // namespace PositionDate

namespace OffsetFlag {
constexpr char Open = '0';
constexpr char Close = '1';
constexpr char ForceClose = '2';
constexpr char CloseToday = '3';
constexpr char CloseYesterday = '4';
}  // namespace OffsetFlag

namespace HedgeFlag {
constexpr char Speculation = '1';
constexpr char Arbitrage = '2';
constexpr char Hedge = '3';
}  // namespace HedgeFlag

namespace OrderPriceType {
constexpr char AnyPrice = '1';
constexpr char LimitPrice = '2';
constexpr char BestPrice = '3';
// The first of the prices a conditional order takes when it is triggered: the last price
// ('4'), ask 1 ('8') and bid 1 ('C'), each followed by its variants raised by 1 to 3
// ticks ("4567", "89AB", "CDEF").
constexpr char LastPrice = '4';
}  // namespace OrderPriceType

namespace TimeCondition {
constexpr char IOC = '1';  // immediate or cancel
constexpr char GFS = '2';
constexpr char GFD = '3';  // good for the day
}  // namespace TimeCondition

namespace VolumeCondition {
constexpr char Any = '1';
constexpr char Min = '2';
constexpr char Complete = '3';
}  // namespace VolumeCondition

namespace ContingentCondition {
constexpr char Immediately = '1';
}  // namespace ContingentCondition

namespace ForceCloseReason {
constexpr char NotForceClose = '0';
}  // namespace ForceCloseReason

namespace OrderStatus {
constexpr char AllTraded = '0';
constexpr char PartTradedQueueing = '1';
constexpr char PartTradedNotQueueing = '2';
constexpr char NoTradeQueueing = '3';
constexpr char NoTradeNotQueueing = '4';
constexpr char Canceled = '5';
constexpr char Unknown = 'a';
constexpr char NotTouched = 'b';
constexpr char Touched = 'c';
}  // namespace OrderStatus

namespace OrderSubmitStatus {
constexpr char InsertSubmitted = '0';
constexpr char CancelSubmitted = '1';
constexpr char ModifySubmitted = '2';
constexpr char Accepted = '3';
constexpr char InsertRejected = '4';
constexpr char CancelRejected = '5';
constexpr char ModifyRejected = '6';
}  // namespace OrderSubmitStatus

namespace OrderType {
constexpr char Normal = '0';
}  // namespace OrderType

namespace OrderSource {
constexpr char Participant = '0';
}  // namespace OrderSource

namespace ActionFlag {
constexpr char Delete = '0';
constexpr char Modify = '3';
}  // namespace ActionFlag

namespace OrderActionStatus {
constexpr char Submitted = 'a';
constexpr char Accepted = 'b';
constexpr char Rejected = 'c';
}  // namespace OrderActionStatus

namespace TradeType {
constexpr char Common = '0';
constexpr char CombinationDerived = '4';
}  // namespace TradeType

namespace TradingRole {
constexpr char Broker = '1';
}  // namespace TradingRole

namespace ProductClass {
constexpr char Futures = '1';
constexpr char Options = '2';
constexpr char Combination = '3';
}  // namespace ProductClass

namespace OptionsType {
constexpr char Call = '1';
constexpr char Put = '2';
}  // namespace OptionsType

namespace InstLifePhase {
constexpr char Started = '1';
}  // namespace InstLifePhase

namespace PositionType {
constexpr char Net = '1';
constexpr char Gross = '2';
}  // namespace PositionType

namespace PositionDateType {
constexpr char UseHistory = '1';
constexpr char NoUseHistory = '2';
}  // namespace PositionDateType

namespace InstrumentStatus {
constexpr char BeforeTrading = '0';
constexpr char NoTrading = '1';
constexpr char Continous = '2';
constexpr char AuctionOrdering = '3';
constexpr char Closed = '6';
}  // namespace InstrumentStatus

namespace MarginPriceType {
constexpr char PreSettlementPrice = '1';
constexpr char SettlementPrice = '2';
constexpr char AveragePrice = '3';
constexpr char OpenPrice = '4';
}  // namespace MarginPriceType

namespace Algorithm {
constexpr char All = '1';
constexpr char OnlyLost = '2';
constexpr char OnlyGain = '3';
constexpr char None = '4';
}  // namespace Algorithm

namespace IncludeCloseProfit {
constexpr char Include = '0';
constexpr char NotInclude = '2';
}  // namespace IncludeCloseProfit

namespace InvestorRange {
constexpr char All = '1';
constexpr char Single = '3';
}  // namespace InvestorRange

}  // namespace TradeApi
