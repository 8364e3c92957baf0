// Member tables of the API's field structures and the encoder and decoder of their
// wire form (see FieldSchema.h).
#include "tradeapi/FieldSchema.h"

#include "tradeapi/PasswordFields.h"

#include <cstring>
#include <iterator>
#include <type_traits>
#include <vector>

namespace TradeApi::Wire {
namespace {

// Chooses how a member is treated on the wire from its declared type alone. An array of whatever
// element type counts as text, so structures listed here may hold char arrays only: an array of
// int would compile, and then be cut at its first zero byte when it is encoded.
template <class M>
constexpr MemberKind KindOf() {
    if constexpr (std::is_array_v<M>) return MemberKind::Text;
    else if constexpr (std::is_same_v<M, char>) return MemberKind::Char;
    else if constexpr (std::is_same_v<M, int>) return MemberKind::Int;
    else {
        // The condition depends on M, so it is checked only when no earlier branch matched: a
        // short, bool or 64-bit member stops the build here instead of going out in a form the
        // decoder has no kind for.
        static_assert(std::is_same_v<M, double>, "field members are text, char, int or double");
        return MemberKind::Double;
    }
}

// Makes one table entry for a member of T, the alias each namespace below sets to its own
// structure. Offset and size are taken from the structure as compiled, so padding or a changed
// array length needs no edit here, though a changed length does change the wire form. Both are
// kept in 16 bits, so offsets and sizes must stay below 65536.
#define M(name)                                                                    \
    FieldMember {                                                                  \
        static_cast<std::uint16_t>(offsetof(T, name)),                             \
            static_cast<std::uint16_t>(sizeof(T::name)), KindOf<decltype(T::name)>() \
    }

namespace CThostFtdcRspInfoField_ {
using T = CThostFtdcRspInfoField;
// The order of the entries in such a table is the order on the wire, whatever the order in the
// structure. Both ends must use the same table: swapping two entries of equal size on one end
// keeps the total size, so DecodeField would accept the data and put each value in the other's
// place. A member without an entry is not sent, and is zero after decoding because DecodeField
// clears the structure first.
const FieldMember members[] = {
    M(ErrorID), M(ErrorMsg),
};
}  // namespace CThostFtdcRspInfoField_

namespace CThostFtdcReqAuthenticateField_ {
using T = CThostFtdcReqAuthenticateField;
const FieldMember members[] = {
    M(BrokerID), M(UserID), M(UserProductInfo), M(AuthCode), M(AppID),
};
}  // namespace CThostFtdcReqAuthenticateField_

namespace CThostFtdcRspAuthenticateField_ {
using T = CThostFtdcRspAuthenticateField;
// Has AppType where the request has AuthCode, so the code is not sent back in the answer and the
// two wire forms differ, although the other names match.
const FieldMember members[] = {
    M(BrokerID), M(UserID), M(UserProductInfo), M(AppID), M(AppType),
};
}  // namespace CThostFtdcRspAuthenticateField_

namespace CThostFtdcReqUserLoginField_ {
using T = CThostFtdcReqUserLoginField;
// Password and OneTimePassword travel as plain texts like the rest; nothing in the encoding hides
// them. Code that logs or dumps fields has to ask CarriesPassword first.
const FieldMember members[] = {
    M(TradingDay), M(BrokerID), M(UserID), M(Password), M(UserProductInfo),
    M(InterfaceProductInfo), M(ProtocolInfo), M(MacAddress), M(OneTimePassword),
    M(ClientIPAddress),
};
}  // namespace CThostFtdcReqUserLoginField_

namespace CThostFtdcRspUserLoginField_ {
using T = CThostFtdcRspUserLoginField;
// FrontID and SessionID are numbers between texts. If they lie side by side in the structure, the
// encoder copies both as one piece, while the texts around them go one by one.
const FieldMember members[] = {
    M(TradingDay), M(LoginTime), M(BrokerID), M(UserID), M(SystemName), M(FrontID), M(SessionID),
    M(MaxOrderRef), M(SHFETime), M(DCETime), M(CZCETime), M(FFEXTime),
};
}  // namespace CThostFtdcRspUserLoginField_

namespace CThostFtdcUserLogoutField_ {
using T = CThostFtdcUserLogoutField;
const FieldMember members[] = {
    M(BrokerID), M(UserID),
};
}  // namespace CThostFtdcUserLogoutField_

namespace CThostFtdcUserPasswordUpdateField_ {
using T = CThostFtdcUserPasswordUpdateField;
const FieldMember members[] = {
    M(BrokerID), M(UserID), M(OldPassword), M(NewPassword),
};
}  // namespace CThostFtdcUserPasswordUpdateField_

namespace CThostFtdcTradingAccountPasswordUpdateField_ {
using T = CThostFtdcTradingAccountPasswordUpdateField;
const FieldMember members[] = {
    M(BrokerID), M(AccountID), M(OldPassword), M(NewPassword), M(CurrencyID),
};
}  // namespace CThostFtdcTradingAccountPasswordUpdateField_

namespace CThostFtdcInputOrderField_ {
using T = CThostFtdcInputOrderField;
// LimitPrice and StopPrice are copied as the bits of a double, without scaling or rounding, so the
// receiver gets exactly the value the caller set.
const FieldMember members[] = {
    M(BrokerID), M(InvestorID), M(InstrumentID), M(OrderRef), M(UserID), M(OrderPriceType),
    M(Direction), M(CombOffsetFlag), M(CombHedgeFlag), M(LimitPrice), M(VolumeTotalOriginal),
    M(TimeCondition), M(GTDDate), M(VolumeCondition), M(MinVolume), M(ContingentCondition),
    M(StopPrice), M(ForceCloseReason), M(IsAutoSuspend), M(BusinessUnit), M(RequestID),
    M(UserForceClose), M(IsSwapOrder), M(ExchangeID),
};
}  // namespace CThostFtdcInputOrderField_

namespace CThostFtdcInputOrderActionField_ {
using T = CThostFtdcInputOrderActionField;
// The parked cancel further down starts with these same fourteen entries and adds its own after
// them; an entry added here does not appear there by itself.
const FieldMember members[] = {
    M(BrokerID), M(InvestorID), M(OrderActionRef), M(OrderRef), M(RequestID), M(FrontID),
    M(SessionID), M(ExchangeID), M(OrderSysID), M(ActionFlag), M(LimitPrice), M(VolumeChange),
    M(UserID), M(InstrumentID),
};
}  // namespace CThostFtdcInputOrderActionField_

namespace CThostFtdcOrderField_ {
using T = CThostFtdcOrderField;
// The first twenty-one entries, up to RequestID, are those of the input order. Then the two part:
// OrderLocalID follows here, UserForceClose there. Equal names at the start therefore don't make
// one payload readable as the other, and each must be decoded under the id it was encoded with.
const FieldMember members[] = {
    M(BrokerID), M(InvestorID), M(InstrumentID), M(OrderRef), M(UserID), M(OrderPriceType),
    M(Direction), M(CombOffsetFlag), M(CombHedgeFlag), M(LimitPrice), M(VolumeTotalOriginal),
    M(TimeCondition), M(GTDDate), M(VolumeCondition), M(MinVolume), M(ContingentCondition),
    M(StopPrice), M(ForceCloseReason), M(IsAutoSuspend), M(BusinessUnit), M(RequestID),
    M(OrderLocalID), M(ExchangeID), M(ParticipantID), M(ClientID), M(ExchangeInstID), M(TraderID),
    M(InstallID), M(OrderSubmitStatus), M(NotifySequence), M(TradingDay), M(SettlementID),
    M(OrderSysID), M(OrderSource), M(OrderStatus), M(OrderType), M(VolumeTraded), M(VolumeTotal),
    M(InsertDate), M(InsertTime), M(ActiveTime), M(SuspendTime), M(UpdateTime), M(CancelTime),
    M(ActiveTraderID), M(ClearingPartID), M(SequenceNo), M(FrontID), M(SessionID),
    M(UserProductInfo), M(StatusMsg), M(UserForceClose), M(ActiveUserID), M(BrokerOrderSeq),
    M(RelativeOrderSysID), M(ZCETotalTradedVolume), M(IsSwapOrder),
};
}  // namespace CThostFtdcOrderField_

namespace CThostFtdcOrderActionField_ {
using T = CThostFtdcOrderActionField;
// Agrees with the input action up to VolumeChange, after which ActionDate follows here and UserID
// there.
const FieldMember members[] = {
    M(BrokerID), M(InvestorID), M(OrderActionRef), M(OrderRef), M(RequestID), M(FrontID),
    M(SessionID), M(ExchangeID), M(OrderSysID), M(ActionFlag), M(LimitPrice), M(VolumeChange),
    M(ActionDate), M(ActionTime), M(TraderID), M(InstallID), M(OrderLocalID), M(ActionLocalID),
    M(ParticipantID), M(ClientID), M(BusinessUnit), M(OrderActionStatus), M(UserID), M(StatusMsg),
    M(InstrumentID),
};
}  // namespace CThostFtdcOrderActionField_

namespace CThostFtdcTradeField_ {
using T = CThostFtdcTradeField;
// OffsetFlag and HedgeFlag are single characters, whereas an order's CombOffsetFlag and
// CombHedgeFlag are texts. The difference matters in encoding: a character is copied whatever it
// holds, a text only up to its first zero byte.
const FieldMember members[] = {
    M(BrokerID), M(InvestorID), M(InstrumentID), M(OrderRef), M(UserID), M(ExchangeID),
    M(TradeID), M(Direction), M(OrderSysID), M(ParticipantID), M(ClientID), M(TradingRole),
    M(ExchangeInstID), M(OffsetFlag), M(HedgeFlag), M(Price), M(Volume), M(TradeDate),
    M(TradeTime), M(TradeType), M(PriceSource), M(TraderID), M(OrderLocalID), M(ClearingPartID),
    M(BusinessUnit), M(SequenceNo), M(TradingDay), M(SettlementID), M(BrokerOrderSeq),
    M(TradeSource),
};
}  // namespace CThostFtdcTradeField_

namespace CThostFtdcQueryMaxOrderVolumeField_ {
using T = CThostFtdcQueryMaxOrderVolumeField;
const FieldMember members[] = {
    M(BrokerID), M(InvestorID), M(InstrumentID), M(Direction), M(OffsetFlag), M(HedgeFlag),
    M(MaxVolume),
};
}  // namespace CThostFtdcQueryMaxOrderVolumeField_

namespace CThostFtdcErrorConditionalOrderField_ {
using T = CThostFtdcErrorConditionalOrderField;
// The entries of the order table with ErrorID and ErrorMsg put in before the last one, not after
// it. IsSwapOrder thus lies further along on the wire than in an order, by the sizes of those two
// members.
const FieldMember members[] = {
    M(BrokerID), M(InvestorID), M(InstrumentID), M(OrderRef), M(UserID), M(OrderPriceType),
    M(Direction), M(CombOffsetFlag), M(CombHedgeFlag), M(LimitPrice), M(VolumeTotalOriginal),
    M(TimeCondition), M(GTDDate), M(VolumeCondition), M(MinVolume), M(ContingentCondition),
    M(StopPrice), M(ForceCloseReason), M(IsAutoSuspend), M(BusinessUnit), M(RequestID),
    M(OrderLocalID), M(ExchangeID), M(ParticipantID), M(ClientID), M(ExchangeInstID), M(TraderID),
    M(InstallID), M(OrderSubmitStatus), M(NotifySequence), M(TradingDay), M(SettlementID),
    M(OrderSysID), M(OrderSource), M(OrderStatus), M(OrderType), M(VolumeTraded), M(VolumeTotal),
    M(InsertDate), M(InsertTime), M(ActiveTime), M(SuspendTime), M(UpdateTime), M(CancelTime),
    M(ActiveTraderID), M(ClearingPartID), M(SequenceNo), M(FrontID), M(SessionID),
    M(UserProductInfo), M(StatusMsg), M(UserForceClose), M(ActiveUserID), M(BrokerOrderSeq),
    M(RelativeOrderSysID), M(ZCETotalTradedVolume), M(ErrorID), M(ErrorMsg), M(IsSwapOrder),
};
}  // namespace CThostFtdcErrorConditionalOrderField_

namespace CThostFtdcParkedOrderField_ {
using T = CThostFtdcParkedOrderField;
// Follows the input order through UserForceClose, but then has ExchangeID next and IsSwapOrder at
// the very end, so the tails can't be shared.
const FieldMember members[] = {
    M(BrokerID), M(InvestorID), M(InstrumentID), M(OrderRef), M(UserID), M(OrderPriceType),
    M(Direction), M(CombOffsetFlag), M(CombHedgeFlag), M(LimitPrice), M(VolumeTotalOriginal),
    M(TimeCondition), M(GTDDate), M(VolumeCondition), M(MinVolume), M(ContingentCondition),
    M(StopPrice), M(ForceCloseReason), M(IsAutoSuspend), M(BusinessUnit), M(RequestID),
    M(UserForceClose), M(ExchangeID), M(ParkedOrderID), M(UserType), M(Status), M(ErrorID),
    M(ErrorMsg), M(IsSwapOrder),
};
}  // namespace CThostFtdcParkedOrderField_

namespace CThostFtdcParkedOrderActionField_ {
using T = CThostFtdcParkedOrderActionField;
const FieldMember members[] = {
    M(BrokerID), M(InvestorID), M(OrderActionRef), M(OrderRef), M(RequestID), M(FrontID),
    M(SessionID), M(ExchangeID), M(OrderSysID), M(ActionFlag), M(LimitPrice), M(VolumeChange),
    M(UserID), M(InstrumentID), M(ParkedOrderActionID), M(UserType), M(Status), M(ErrorID),
    M(ErrorMsg),
};
}  // namespace CThostFtdcParkedOrderActionField_

namespace CThostFtdcRemoveParkedOrderField_ {
using T = CThostFtdcRemoveParkedOrderField;
const FieldMember members[] = {
    M(BrokerID), M(InvestorID), M(ParkedOrderID),
};
}  // namespace CThostFtdcRemoveParkedOrderField_

namespace CThostFtdcRemoveParkedOrderActionField_ {
using T = CThostFtdcRemoveParkedOrderActionField;
const FieldMember members[] = {
    M(BrokerID), M(InvestorID), M(ParkedOrderActionID),
};
}  // namespace CThostFtdcRemoveParkedOrderActionField_

namespace CThostFtdcQryOrderField_ {
using T = CThostFtdcQryOrderField;
// A criterion left empty still takes its full width on the wire, as zeros, and arrives as an empty
// text. There is no mark for "not given" apart from that.
const FieldMember members[] = {
    M(BrokerID), M(InvestorID), M(InstrumentID), M(ExchangeID), M(OrderSysID), M(InsertTimeStart),
    M(InsertTimeEnd),
};
}  // namespace CThostFtdcQryOrderField_

namespace CThostFtdcQryTradeField_ {
using T = CThostFtdcQryTradeField;
const FieldMember members[] = {
    M(BrokerID), M(InvestorID), M(InstrumentID), M(ExchangeID), M(TradeID), M(TradeTimeStart),
    M(TradeTimeEnd),
};
}  // namespace CThostFtdcQryTradeField_

namespace CThostFtdcQryInvestorPositionField_ {
using T = CThostFtdcQryInvestorPositionField;
const FieldMember members[] = {
    M(BrokerID), M(InvestorID), M(InstrumentID),
};
}  // namespace CThostFtdcQryInvestorPositionField_

namespace CThostFtdcQryTradingAccountField_ {
using T = CThostFtdcQryTradingAccountField;
const FieldMember members[] = {
    M(BrokerID), M(InvestorID), M(CurrencyID),
};
}  // namespace CThostFtdcQryTradingAccountField_

namespace CThostFtdcQryInvestorField_ {
using T = CThostFtdcQryInvestorField;
// Several queries below list the same two names. Each still has its own table, because the offsets
// belong to the structure: in another one the same members may lie elsewhere. A table borrowed
// from another structure would copy from the wrong place without a compile error.
const FieldMember members[] = {
    M(BrokerID), M(InvestorID),
};
}  // namespace CThostFtdcQryInvestorField_

namespace CThostFtdcQryInstrumentMarginRateField_ {
using T = CThostFtdcQryInstrumentMarginRateField;
const FieldMember members[] = {
    M(BrokerID), M(InvestorID), M(InstrumentID), M(HedgeFlag),
};
}  // namespace CThostFtdcQryInstrumentMarginRateField_

namespace CThostFtdcQryInstrumentCommissionRateField_ {
using T = CThostFtdcQryInstrumentCommissionRateField;
const FieldMember members[] = {
    M(BrokerID), M(InvestorID), M(InstrumentID),
};
}  // namespace CThostFtdcQryInstrumentCommissionRateField_

namespace CThostFtdcQryInstrumentField_ {
using T = CThostFtdcQryInstrumentField;
const FieldMember members[] = {
    M(InstrumentID), M(ExchangeID), M(ExchangeInstID), M(ProductID),
};
}  // namespace CThostFtdcQryInstrumentField_

namespace CThostFtdcQryDepthMarketDataField_ {
using T = CThostFtdcQryDepthMarketDataField;
// One entry makes one run, one text and one encoded piece: the smallest layout there is for a
// field that holds a text.
const FieldMember members[] = {
    M(InstrumentID),
};
}  // namespace CThostFtdcQryDepthMarketDataField_

namespace CThostFtdcQrySettlementInfoField_ {
using T = CThostFtdcQrySettlementInfoField;
const FieldMember members[] = {
    M(BrokerID), M(InvestorID), M(TradingDay),
};
}  // namespace CThostFtdcQrySettlementInfoField_

namespace CThostFtdcQryNoticeField_ {
using T = CThostFtdcQryNoticeField;
const FieldMember members[] = {
    M(BrokerID),
};
}  // namespace CThostFtdcQryNoticeField_

namespace CThostFtdcQrySettlementInfoConfirmField_ {
using T = CThostFtdcQrySettlementInfoConfirmField;
const FieldMember members[] = {
    M(BrokerID), M(InvestorID),
};
}  // namespace CThostFtdcQrySettlementInfoConfirmField_

namespace CThostFtdcQryCFMMCTradingAccountKeyField_ {
using T = CThostFtdcQryCFMMCTradingAccountKeyField;
const FieldMember members[] = {
    M(BrokerID), M(InvestorID),
};
}  // namespace CThostFtdcQryCFMMCTradingAccountKeyField_

namespace CThostFtdcQryTransferSerialField_ {
using T = CThostFtdcQryTransferSerialField;
const FieldMember members[] = {
    M(BrokerID), M(AccountID), M(BankID), M(CurrencyID),
};
}  // namespace CThostFtdcQryTransferSerialField_

namespace CThostFtdcQryAccountregisterField_ {
using T = CThostFtdcQryAccountregisterField;
const FieldMember members[] = {
    M(BrokerID), M(AccountID), M(BankID), M(BankBranchID), M(CurrencyID),
};
}  // namespace CThostFtdcQryAccountregisterField_

namespace CThostFtdcQryContractBankField_ {
using T = CThostFtdcQryContractBankField;
const FieldMember members[] = {
    M(BrokerID), M(BankID), M(BankBrchID),
};
}  // namespace CThostFtdcQryContractBankField_

namespace CThostFtdcQryTradingNoticeField_ {
using T = CThostFtdcQryTradingNoticeField;
const FieldMember members[] = {
    M(BrokerID), M(InvestorID),
};
}  // namespace CThostFtdcQryTradingNoticeField_

namespace CThostFtdcQryBrokerTradingParamsField_ {
using T = CThostFtdcQryBrokerTradingParamsField;
const FieldMember members[] = {
    M(BrokerID), M(InvestorID), M(CurrencyID),
};
}  // namespace CThostFtdcQryBrokerTradingParamsField_

namespace CThostFtdcQryInvestorPositionDetailField_ {
using T = CThostFtdcQryInvestorPositionDetailField;
const FieldMember members[] = {
    M(BrokerID), M(InvestorID), M(InstrumentID),
};
}  // namespace CThostFtdcQryInvestorPositionDetailField_

namespace CThostFtdcQryInvestorPositionCombineDetailField_ {
using T = CThostFtdcQryInvestorPositionCombineDetailField;
// Filters by CombInstrumentID, where the plain detail query above has InstrumentID.
const FieldMember members[] = {
    M(BrokerID), M(InvestorID), M(CombInstrumentID),
};
}  // namespace CThostFtdcQryInvestorPositionCombineDetailField_

namespace CThostFtdcQryInvestorOpenPositionField_ {
using T = CThostFtdcQryInvestorOpenPositionField;
const FieldMember members[] = {
    M(BrokerID), M(InvestorID), M(InstrumentID),
};
}  // namespace CThostFtdcQryInvestorOpenPositionField_

namespace CThostFtdcQryInvestorOpenCombinePositionField_ {
using T = CThostFtdcQryInvestorOpenCombinePositionField;
const FieldMember members[] = {
    M(BrokerID), M(InvestorID), M(InstrumentID),
};
}  // namespace CThostFtdcQryInvestorOpenCombinePositionField_

namespace CThostFtdcInvestorPositionField_ {
using T = CThostFtdcInvestorPositionField;
// Counts are ints and amounts are doubles, and they alternate in places. Where the structure has
// alignment padding between an int and the double after it, the padding is not sent: the copy
// stops before it and a new piece starts after it.
const FieldMember members[] = {
    M(InstrumentID), M(BrokerID), M(InvestorID), M(PosiDirection), M(HedgeFlag), M(PositionDate),
    M(YdPosition), M(Position), M(LongFrozen), M(ShortFrozen), M(LongFrozenAmount),
    M(ShortFrozenAmount), M(OpenVolume), M(CloseVolume), M(OpenAmount), M(CloseAmount),
    M(PositionCost), M(PreMargin), M(UseMargin), M(FrozenMargin), M(FrozenCash),
    M(FrozenCommission), M(CashIn), M(Commission), M(CloseProfit), M(PositionProfit),
    M(PreSettlementPrice), M(SettlementPrice), M(TradingDay), M(SettlementID), M(OpenCost),
    M(ExchangeMargin), M(CombPosition), M(CombLongFrozen), M(CombShortFrozen),
    M(CloseProfitByDate), M(CloseProfitByTrade), M(TodayPosition), M(MarginRateByMoney),
    M(MarginRateByVolume), M(ExchangeID),
};
}  // namespace CThostFtdcInvestorPositionField_

namespace CThostFtdcTradingAccountField_ {
using T = CThostFtdcTradingAccountField;
// From PreMortgage to Reserve stand twenty-one amounts in a row, each a double. If they lie in the
// same order and without gaps in the structure, they become one encoded piece of 21 * 8 = 168
// bytes, copied by a single memcpy. Listing them in another order would still work but break that
// piece up.
const FieldMember members[] = {
    M(BrokerID), M(AccountID), M(PreMortgage), M(PreCredit), M(PreDeposit), M(PreBalance),
    M(PreMargin), M(InterestBase), M(Interest), M(Deposit), M(Withdraw), M(FrozenMargin),
    M(FrozenCash), M(FrozenCommission), M(CurrMargin), M(CashIn), M(Commission), M(CloseProfit),
    M(PositionProfit), M(Balance), M(Available), M(WithdrawQuota), M(Reserve), M(TradingDay),
    M(SettlementID), M(Credit), M(Mortgage), M(ExchangeMargin), M(DeliveryMargin),
    M(ExchangeDeliveryMargin), M(CurrencyID),
};
}  // namespace CThostFtdcTradingAccountField_

namespace CThostFtdcInvestorField_ {
using T = CThostFtdcInvestorField;
const FieldMember members[] = {
    M(InvestorID), M(BrokerID), M(InvestorGroupID), M(InvestorName), M(IdentifiedCardType),
    M(IdentifiedCardNo), M(IsActive), M(Telephone), M(Address), M(OpenDate), M(Mobile),
    M(CommModelID), M(MarginModelID),
};
}  // namespace CThostFtdcInvestorField_

namespace CThostFtdcTradingCodeField_ {
using T = CThostFtdcTradingCodeField;
const FieldMember members[] = {
    M(InvestorID), M(BrokerID), M(ExchangeID), M(ClientID), M(IsActive), M(ClientIDType),
};
}  // namespace CThostFtdcTradingCodeField_

namespace CThostFtdcInstrumentMarginRateField_ {
using T = CThostFtdcInstrumentMarginRateField;
const FieldMember members[] = {
    M(InstrumentID), M(InvestorRange), M(BrokerID), M(InvestorID), M(HedgeFlag),
    M(LongMarginRatioByMoney), M(LongMarginRatioByVolume), M(ShortMarginRatioByMoney),
    M(ShortMarginRatioByVolume), M(IsRelative),
};
}  // namespace CThostFtdcInstrumentMarginRateField_

namespace CThostFtdcInstrumentCommissionRateField_ {
using T = CThostFtdcInstrumentCommissionRateField;
const FieldMember members[] = {
    M(InstrumentID), M(InvestorRange), M(BrokerID), M(InvestorID), M(OpenRatioByMoney),
    M(OpenRatioByVolume), M(CloseRatioByMoney), M(CloseRatioByVolume), M(CloseTodayRatioByMoney),
    M(CloseTodayRatioByVolume),
};
}  // namespace CThostFtdcInstrumentCommissionRateField_

namespace CThostFtdcExchangeField_ {
using T = CThostFtdcExchangeField;
const FieldMember members[] = {
    M(ExchangeID), M(ExchangeName), M(ExchangeProperty),
};
}  // namespace CThostFtdcExchangeField_

namespace CThostFtdcInstrumentField_ {
using T = CThostFtdcInstrumentField;
// The seven ints from DeliveryYear to VolumeMultiple, 28 bytes, can be copied together when the
// structure holds them in this order. PriceTick joins them only if it starts right where they end;
// with padding in between it starts a piece of its own.
const FieldMember members[] = {
    M(InstrumentID), M(ExchangeID), M(InstrumentName), M(ExchangeInstID), M(ProductID),
    M(ProductClass), M(DeliveryYear), M(DeliveryMonth), M(MaxMarketOrderVolume),
    M(MinMarketOrderVolume), M(MaxLimitOrderVolume), M(MinLimitOrderVolume), M(VolumeMultiple),
    M(PriceTick), M(CreateDate), M(OpenDate), M(ExpireDate), M(StartDelivDate), M(EndDelivDate),
    M(InstLifePhase), M(IsTrading), M(PositionType), M(PositionDateType), M(LongMarginRatio),
    M(ShortMarginRatio), M(UnderlyingInstrID), M(StrikePrice), M(OptionsType),
    M(UnderlyingMultiple), M(CombinationType),
};
}  // namespace CThostFtdcInstrumentField_

namespace CThostFtdcDepthMarketDataField_ {
using T = CThostFtdcDepthMarketDataField;
// Prices travel as raw doubles, so the DBL_MAX that this API uses for "no price" arrives unchanged
// and must still be tested for by the receiver. In the five levels a double price alternates with
// an int volume: where doubles are aligned to 8 bytes, the 4 bytes of padding after a volume end
// the piece, so a price and its volume are copied as 12 bytes and the padding stays off the wire.
const FieldMember members[] = {
    M(TradingDay), M(InstrumentID), M(ExchangeID), M(ExchangeInstID), M(LastPrice),
    M(PreSettlementPrice), M(PreClosePrice), M(PreOpenInterest), M(OpenPrice), M(HighestPrice),
    M(LowestPrice), M(Volume), M(Turnover), M(OpenInterest), M(ClosePrice), M(SettlementPrice),
    M(UpperLimitPrice), M(LowerLimitPrice), M(PreDelta), M(CurrDelta), M(UpdateTime),
    M(UpdateMillisec), M(BidPrice1), M(BidVolume1), M(AskPrice1), M(AskVolume1), M(BidPrice2),
    M(BidVolume2), M(AskPrice2), M(AskVolume2), M(BidPrice3), M(BidVolume3), M(AskPrice3),
    M(AskVolume3), M(BidPrice4), M(BidVolume4), M(AskPrice4), M(AskVolume4), M(BidPrice5),
    M(BidVolume5), M(AskPrice5), M(AskVolume5), M(AveragePrice), M(ActionDay),
};
}  // namespace CThostFtdcDepthMarketDataField_

namespace CThostFtdcSettlementInfoField_ {
using T = CThostFtdcSettlementInfoField;
// Content is a text like any other and gives up its last byte to the closing zero. Whoever splits
// a long statement over several of these must put at most sizeof(Content) - 1 bytes in each, or
// the last byte of each part is lost in CopyText.
const FieldMember members[] = {
    M(TradingDay), M(SettlementID), M(BrokerID), M(InvestorID), M(SequenceNo), M(Content),
};
}  // namespace CThostFtdcSettlementInfoField_

namespace CThostFtdcSettlementInfoConfirmField_ {
using T = CThostFtdcSettlementInfoConfirmField;
const FieldMember members[] = {
    M(BrokerID), M(InvestorID), M(ConfirmDate), M(ConfirmTime),
};
}  // namespace CThostFtdcSettlementInfoConfirmField_

namespace CThostFtdcTransferBankField_ {
using T = CThostFtdcTransferBankField;
const FieldMember members[] = {
    M(BankID), M(BankBrchID), M(BankName), M(IsActive),
};
}  // namespace CThostFtdcTransferBankField_

namespace CThostFtdcInvestorPositionDetailField_ {
using T = CThostFtdcInvestorPositionDetailField;
// Identifies a lot by OpenDate and TradeID and carries profit both by date and by trade. Each pair
// is two separate doubles with nothing here that ties them together, so a sender has to fill both.
const FieldMember members[] = {
    M(InstrumentID), M(BrokerID), M(InvestorID), M(HedgeFlag), M(Direction), M(OpenDate),
    M(TradeID), M(Volume), M(OpenPrice), M(TradingDay), M(SettlementID), M(TradeType),
    M(CombInstrumentID), M(ExchangeID), M(CloseProfitByDate), M(CloseProfitByTrade),
    M(PositionProfitByDate), M(PositionProfitByTrade), M(Margin), M(ExchMargin),
    M(MarginRateByMoney), M(MarginRateByVolume), M(LastSettlementPrice), M(SettlementPrice),
    M(CloseVolume), M(CloseAmount),
};
}  // namespace CThostFtdcInvestorPositionDetailField_

namespace CThostFtdcInvestorPositionCombineDetailField_ {
using T = CThostFtdcInvestorPositionCombineDetailField;
const FieldMember members[] = {
    M(TradingDay), M(OpenDate), M(ExchangeID), M(SettlementID), M(BrokerID), M(InvestorID),
    M(ComTradeID), M(TradeID), M(InstrumentID), M(HedgeFlag), M(Direction), M(TotalAmt),
    M(Margin), M(ExchMargin), M(MarginRateByMoney), M(MarginRateByVolume), M(LegID),
    M(LegMultiple), M(CombInstrumentID),
};
}  // namespace CThostFtdcInvestorPositionCombineDetailField_

namespace CThostFtdcNoticeField_ {
using T = CThostFtdcNoticeField;
const FieldMember members[] = {
    M(BrokerID), M(Content), M(SequenceLabel),
};
}  // namespace CThostFtdcNoticeField_

namespace CThostFtdcCFMMCTradingAccountKeyField_ {
using T = CThostFtdcCFMMCTradingAccountKeyField;
const FieldMember members[] = {
    M(BrokerID), M(ParticipantID), M(AccountID), M(KeyID), M(CurrentKey),
};
}  // namespace CThostFtdcCFMMCTradingAccountKeyField_

namespace CThostFtdcEWarrantOffsetField_ {
using T = CThostFtdcEWarrantOffsetField;
const FieldMember members[] = {
    M(TradingDay), M(BrokerID), M(InvestorID), M(ExchangeID), M(InstrumentID), M(Direction),
    M(HedgeFlag), M(Volume),
};
}  // namespace CThostFtdcEWarrantOffsetField_

namespace CThostFtdcInstrumentStatusField_ {
using T = CThostFtdcInstrumentStatusField;
// ExchangeInstID and InstrumentID are separate texts here; neither is derived from the other in
// encoding or decoding, so one left empty arrives empty.
const FieldMember members[] = {
    M(ExchangeID), M(ExchangeInstID), M(SettlementGroupID), M(InstrumentID), M(InstrumentStatus),
    M(TradingSegmentSN), M(EnterTime), M(EnterReason),
};
}  // namespace CThostFtdcInstrumentStatusField_

namespace CThostFtdcTradingNoticeInfoField_ {
using T = CThostFtdcTradingNoticeInfoField;
const FieldMember members[] = {
    M(BrokerID), M(InvestorID), M(SendTime), M(FieldContent), M(SequenceSeries), M(SequenceNo),
};
}  // namespace CThostFtdcTradingNoticeInfoField_

namespace CThostFtdcTradingNoticeField_ {
using T = CThostFtdcTradingNoticeField;
// Holds the members of the notice info above plus InvestorRange and UserID, but in another order
// (SequenceSeries comes before SendTime here), so the two are not interchangeable on the wire.
const FieldMember members[] = {
    M(BrokerID), M(InvestorRange), M(InvestorID), M(SequenceSeries), M(UserID), M(SendTime),
    M(SequenceNo), M(FieldContent),
};
}  // namespace CThostFtdcTradingNoticeField_

namespace CThostFtdcBrokerTradingParamsField_ {
using T = CThostFtdcBrokerTradingParamsField;
const FieldMember members[] = {
    M(BrokerID), M(InvestorID), M(MarginPriceType), M(Algorithm), M(AvailIncludeCloseProfit),
    M(CurrencyID),
};
}  // namespace CThostFtdcBrokerTradingParamsField_

namespace CThostFtdcBrokerTradingAlgosField_ {
using T = CThostFtdcBrokerTradingAlgosField;
const FieldMember members[] = {
    M(BrokerID), M(ExchangeID), M(InstrumentID), M(HandlePositionAlgoID), M(FindMarginRateAlgoID),
    M(HandleTradingAccountAlgoID),
};
}  // namespace CThostFtdcBrokerTradingAlgosField_

namespace CThostFtdcContractBankField_ {
using T = CThostFtdcContractBankField;
const FieldMember members[] = {
    M(BrokerID), M(BankID), M(BankBrchID), M(BankName),
};
}  // namespace CThostFtdcContractBankField_

namespace CThostFtdcAccountregisterField_ {
using T = CThostFtdcAccountregisterField;
const FieldMember members[] = {
    M(TradeDay), M(BankID), M(BankBranchID), M(BankAccount), M(BrokerID), M(BrokerBranchID),
    M(AccountID), M(IdCardType), M(IdentifiedCardNo), M(CustomerName), M(CurrencyID),
    M(OpenOrDestroy), M(RegDate), M(OutDate), M(TID), M(CustType), M(BankAccType),
};
}  // namespace CThostFtdcAccountregisterField_

namespace CThostFtdcReqTransferField_ {
using T = CThostFtdcReqTransferField;
// Carries two passwords, BankPassWord and Password, amid some forty other members. The response,
// repeal and account query tables below list both as well, so the answers need the same care in
// logs as the requests.
const FieldMember members[] = {
    M(TradeCode), M(BankID), M(BankBranchID), M(BrokerID), M(BrokerBranchID), M(TradeDate),
    M(TradeTime), M(BankSerial), M(TradingDay), M(PlateSerial), M(LastFragment), M(SessionID),
    M(CustomerName), M(IdCardType), M(IdentifiedCardNo), M(CustType), M(BankAccount),
    M(BankPassWord), M(AccountID), M(Password), M(InstallID), M(FutureSerial), M(UserID),
    M(VerifyCertNoFlag), M(CurrencyID), M(TradeAmount), M(FutureFetchAmount), M(FeePayFlag),
    M(CustFee), M(BrokerFee), M(Message), M(Digest), M(BankAccType), M(DeviceID),
    M(BankSecuAccType), M(BrokerIDByBank), M(BankSecuAcc), M(BankPwdFlag), M(SecuPwdFlag),
    M(OperNo), M(RequestID), M(TID), M(TransferStatus),
};
}  // namespace CThostFtdcReqTransferField_

namespace CThostFtdcRspTransferField_ {
using T = CThostFtdcRspTransferField;
// The request's entries unchanged, then ErrorID and ErrorMsg at the end. Keep the common part in
// step with the request when either changes.
const FieldMember members[] = {
    M(TradeCode), M(BankID), M(BankBranchID), M(BrokerID), M(BrokerBranchID), M(TradeDate),
    M(TradeTime), M(BankSerial), M(TradingDay), M(PlateSerial), M(LastFragment), M(SessionID),
    M(CustomerName), M(IdCardType), M(IdentifiedCardNo), M(CustType), M(BankAccount),
    M(BankPassWord), M(AccountID), M(Password), M(InstallID), M(FutureSerial), M(UserID),
    M(VerifyCertNoFlag), M(CurrencyID), M(TradeAmount), M(FutureFetchAmount), M(FeePayFlag),
    M(CustFee), M(BrokerFee), M(Message), M(Digest), M(BankAccType), M(DeviceID),
    M(BankSecuAccType), M(BrokerIDByBank), M(BankSecuAcc), M(BankPwdFlag), M(SecuPwdFlag),
    M(OperNo), M(RequestID), M(TID), M(TransferStatus), M(ErrorID), M(ErrorMsg),
};
}  // namespace CThostFtdcRspTransferField_

namespace CThostFtdcReqRepealField_ {
using T = CThostFtdcReqRepealField;
// Seven repeal members come first, then the transfer request's entries in the same order. The
// transfer part therefore starts on the wire only after the sizes of those seven.
const FieldMember members[] = {
    M(RepealTimeInterval), M(RepealedTimes), M(BankRepealFlag), M(BrokerRepealFlag),
    M(PlateRepealSerial), M(BankRepealSerial), M(FutureRepealSerial), M(TradeCode), M(BankID),
    M(BankBranchID), M(BrokerID), M(BrokerBranchID), M(TradeDate), M(TradeTime), M(BankSerial),
    M(TradingDay), M(PlateSerial), M(LastFragment), M(SessionID), M(CustomerName), M(IdCardType),
    M(IdentifiedCardNo), M(CustType), M(BankAccount), M(BankPassWord), M(AccountID), M(Password),
    M(InstallID), M(FutureSerial), M(UserID), M(VerifyCertNoFlag), M(CurrencyID), M(TradeAmount),
    M(FutureFetchAmount), M(FeePayFlag), M(CustFee), M(BrokerFee), M(Message), M(Digest),
    M(BankAccType), M(DeviceID), M(BankSecuAccType), M(BrokerIDByBank), M(BankSecuAcc),
    M(BankPwdFlag), M(SecuPwdFlag), M(OperNo), M(RequestID), M(TID), M(TransferStatus),
};
}  // namespace CThostFtdcReqRepealField_

namespace CThostFtdcRspRepealField_ {
using T = CThostFtdcRspRepealField;
const FieldMember members[] = {
    M(RepealTimeInterval), M(RepealedTimes), M(BankRepealFlag), M(BrokerRepealFlag),
    M(PlateRepealSerial), M(BankRepealSerial), M(FutureRepealSerial), M(TradeCode), M(BankID),
    M(BankBranchID), M(BrokerID), M(BrokerBranchID), M(TradeDate), M(TradeTime), M(BankSerial),
    M(TradingDay), M(PlateSerial), M(LastFragment), M(SessionID), M(CustomerName), M(IdCardType),
    M(IdentifiedCardNo), M(CustType), M(BankAccount), M(BankPassWord), M(AccountID), M(Password),
    M(InstallID), M(FutureSerial), M(UserID), M(VerifyCertNoFlag), M(CurrencyID), M(TradeAmount),
    M(FutureFetchAmount), M(FeePayFlag), M(CustFee), M(BrokerFee), M(Message), M(Digest),
    M(BankAccType), M(DeviceID), M(BankSecuAccType), M(BrokerIDByBank), M(BankSecuAcc),
    M(BankPwdFlag), M(SecuPwdFlag), M(OperNo), M(RequestID), M(TID), M(TransferStatus),
    M(ErrorID), M(ErrorMsg),
};
}  // namespace CThostFtdcRspRepealField_

namespace CThostFtdcReqQueryAccountField_ {
using T = CThostFtdcReqQueryAccountField;
// FutureSerial stands before InstallID here, the other way round than in the transfer tables. Both
// are ints, so "correcting" the order on one end only would pass the size check in DecodeField and
// silently exchange the two values.
const FieldMember members[] = {
    M(TradeCode), M(BankID), M(BankBranchID), M(BrokerID), M(BrokerBranchID), M(TradeDate),
    M(TradeTime), M(BankSerial), M(TradingDay), M(PlateSerial), M(LastFragment), M(SessionID),
    M(CustomerName), M(IdCardType), M(IdentifiedCardNo), M(CustType), M(BankAccount),
    M(BankPassWord), M(AccountID), M(Password), M(FutureSerial), M(InstallID), M(UserID),
    M(VerifyCertNoFlag), M(CurrencyID), M(Digest), M(BankAccType), M(DeviceID),
    M(BankSecuAccType), M(BrokerIDByBank), M(BankSecuAcc), M(BankPwdFlag), M(SecuPwdFlag),
    M(OperNo), M(RequestID), M(TID),
};
}  // namespace CThostFtdcReqQueryAccountField_

namespace CThostFtdcNotifyQueryAccountField_ {
using T = CThostFtdcNotifyQueryAccountField;
// The account query's entries, with the same order of FutureSerial and InstallID, followed by the
// two amounts and the error.
const FieldMember members[] = {
    M(TradeCode), M(BankID), M(BankBranchID), M(BrokerID), M(BrokerBranchID), M(TradeDate),
    M(TradeTime), M(BankSerial), M(TradingDay), M(PlateSerial), M(LastFragment), M(SessionID),
    M(CustomerName), M(IdCardType), M(IdentifiedCardNo), M(CustType), M(BankAccount),
    M(BankPassWord), M(AccountID), M(Password), M(FutureSerial), M(InstallID), M(UserID),
    M(VerifyCertNoFlag), M(CurrencyID), M(Digest), M(BankAccType), M(DeviceID),
    M(BankSecuAccType), M(BrokerIDByBank), M(BankSecuAcc), M(BankPwdFlag), M(SecuPwdFlag),
    M(OperNo), M(RequestID), M(TID), M(BankUseAmount), M(BankFetchAmount), M(ErrorID),
    M(ErrorMsg),
};
}  // namespace CThostFtdcNotifyQueryAccountField_

namespace CThostFtdcTransferSerialField_ {
using T = CThostFtdcTransferSerialField;
const FieldMember members[] = {
    M(PlateSerial), M(TradeDate), M(TradingDay), M(TradeTime), M(TradeCode), M(SessionID),
    M(BankID), M(BankBranchID), M(BankAccType), M(BankAccount), M(BankSerial), M(BrokerID),
    M(BrokerBranchID), M(FutureAccType), M(AccountID), M(InvestorID), M(FutureSerial),
    M(IdCardType), M(IdentifiedCardNo), M(CurrencyID), M(TradeAmount), M(CustFee), M(BrokerFee),
    M(AvailabilityFlag), M(OperatorCode), M(BankNewAccount), M(ErrorID), M(ErrorMsg),
};
}  // namespace CThostFtdcTransferSerialField_

namespace CThostFtdcOpenAccountField_ {
using T = CThostFtdcOpenAccountField;
// The cancel-account table below lists the same names in the same order. With equal member types
// both payloads have one size, so the size check can't tell an opening from a cancellation: only
// the field id that travels with the data does.
const FieldMember members[] = {
    M(TradeCode), M(BankID), M(BankBranchID), M(BrokerID), M(BrokerBranchID), M(TradeDate),
    M(TradeTime), M(BankSerial), M(TradingDay), M(PlateSerial), M(LastFragment), M(SessionID),
    M(CustomerName), M(IdCardType), M(IdentifiedCardNo), M(Gender), M(CountryCode), M(CustType),
    M(Address), M(ZipCode), M(Telephone), M(MobilePhone), M(Fax), M(EMail), M(MoneyAccountStatus),
    M(BankAccount), M(BankPassWord), M(AccountID), M(Password), M(InstallID), M(VerifyCertNoFlag),
    M(CurrencyID), M(CashExchangeCode), M(Digest), M(BankAccType), M(DeviceID),
    M(BankSecuAccType), M(BrokerIDByBank), M(BankSecuAcc), M(BankPwdFlag), M(SecuPwdFlag),
    M(OperNo), M(TID), M(UserID), M(ErrorID), M(ErrorMsg),
};
}  // namespace CThostFtdcOpenAccountField_

namespace CThostFtdcCancelAccountField_ {
using T = CThostFtdcCancelAccountField;
const FieldMember members[] = {
    M(TradeCode), M(BankID), M(BankBranchID), M(BrokerID), M(BrokerBranchID), M(TradeDate),
    M(TradeTime), M(BankSerial), M(TradingDay), M(PlateSerial), M(LastFragment), M(SessionID),
    M(CustomerName), M(IdCardType), M(IdentifiedCardNo), M(Gender), M(CountryCode), M(CustType),
    M(Address), M(ZipCode), M(Telephone), M(MobilePhone), M(Fax), M(EMail), M(MoneyAccountStatus),
    M(BankAccount), M(BankPassWord), M(AccountID), M(Password), M(InstallID), M(VerifyCertNoFlag),
    M(CurrencyID), M(CashExchangeCode), M(Digest), M(BankAccType), M(DeviceID),
    M(BankSecuAccType), M(BrokerIDByBank), M(BankSecuAcc), M(BankPwdFlag), M(SecuPwdFlag),
    M(OperNo), M(TID), M(UserID), M(ErrorID), M(ErrorMsg),
};
}  // namespace CThostFtdcCancelAccountField_

namespace CThostFtdcChangeAccountField_ {
using T = CThostFtdcChangeAccountField;
// Close to the two tables above but not the same: it adds NewBankAccount and NewBankPassWord,
// leaves out DeviceID and OperNo among others, and has Digest after TID. It holds three passwords,
// not two.
const FieldMember members[] = {
    M(TradeCode), M(BankID), M(BankBranchID), M(BrokerID), M(BrokerBranchID), M(TradeDate),
    M(TradeTime), M(BankSerial), M(TradingDay), M(PlateSerial), M(LastFragment), M(SessionID),
    M(CustomerName), M(IdCardType), M(IdentifiedCardNo), M(Gender), M(CountryCode), M(CustType),
    M(Address), M(ZipCode), M(Telephone), M(MobilePhone), M(Fax), M(EMail), M(MoneyAccountStatus),
    M(BankAccount), M(BankPassWord), M(NewBankAccount), M(NewBankPassWord), M(AccountID),
    M(Password), M(BankAccType), M(InstallID), M(VerifyCertNoFlag), M(CurrencyID),
    M(BrokerIDByBank), M(BankPwdFlag), M(SecuPwdFlag), M(TID), M(Digest), M(ErrorID), M(ErrorMsg),
};
}  // namespace CThostFtdcChangeAccountField_

namespace CThostFtdcSpecificInstrumentField_ {
using T = CThostFtdcSpecificInstrumentField;
// The same single entry as the market data query, so again only the field id tells the two apart.
const FieldMember members[] = {
    M(InstrumentID),
};
}  // namespace CThostFtdcSpecificInstrumentField_

namespace ClientHelloField_ {
using T = ClientHelloField;
// The hellos go through the same tables as the business fields and so have a fixed size too.
// Adding a member here changes that size, and a peer with the older table then gets false from
// DecodeField before it can look at Version.
const FieldMember members[] = {
    M(Version), M(PrivateResume), M(PublicResume), M(FlowTradingDay), M(FlowBrokerID),
    M(FlowUserID), M(FlowPrivateSeq),
};
}  // namespace ClientHelloField_

namespace ServerHelloField_ {
using T = ServerHelloField;
const FieldMember members[] = {
    M(Version), M(FrontID), M(MaxQueriesInFlight), M(HeartbeatSeconds), M(TradingDay),
};
}  // namespace ServerHelloField_

#undef M

// Adds up the member sizes without the structure's padding, so the wire size can be below sizeof.
// For char[11], char[16] and an int it gives 11 + 16 + 4 = 31, while the structure takes 32: the
// int is aligned to offset 28, after 27 bytes of text.
template <std::size_t N>
constexpr std::uint16_t WireSize(const FieldMember (&members)[N]) {
    std::size_t total = 0;
    for (const FieldMember& m : members) total += m.size;
    // The sum must stay below 65536. It is added up in a wider type, but this cast would drop the
    // higher bits without a warning.
    return static_cast<std::uint16_t>(total);
}

// Forms one row for structure T from the namespace T_ above, which is why every namespace carries
// the structure's name with an underscore and calls its array `members`. A type in the list
// without such a namespace stops the build here.
#define TRADEAPI_SCHEMA(T) \
    FieldSchema{#T, sizeof(T), WireSize(T##_::members), T##_::members, std::size(T##_::members)},

// SchemaOf uses the numeric value of a FieldId as the index, so the rows have to stand in the
// order of the enumerators. The empty first row takes index 0, so that the first real structure
// has index 1.
const FieldSchema kSchemas[] = {
    FieldSchema{"None", 0, 0, nullptr, 0},
    TRADEAPI_FIELD_TYPES(TRADEAPI_SCHEMA)
};
#undef TRADEAPI_SCHEMA

// Catches a type that has a row but no id, or the other way round. It compares only the counts;
// two rows in exchanged places would pass.
static_assert(std::size(kSchemas) == static_cast<std::size_t>(FieldId::Count));

// Numbers travel little-endian, as the hosts this builds for hold them: members are
// copied between the structure and the wire as they lie in memory.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the wire form is copied from memory as it lies");

// Where a structure's members lie, worked out once from its table, as pieces copied
// whole: members that follow one another in the structure without padding. Decoding
// copies such runs of any members and then ends each text; encoding copies runs of
// numbers and characters whole and each text up to its end.
struct Layout {
    // A stretch of bytes that lies together both in the structure and on the wire, so one copy
    // moves it. `text` marks a piece that has to be cut at its first zero byte, and also keeps
    // later members from being joined to it.
    struct Piece {
        std::uint16_t offset, wire, size;  // in the structure, on the wire, bytes
        bool text;
    };
    // Texts are in here too, joined like any other member and with `text` false: decoding needs no
    // search for their ends.
    std::vector<Piece> runs;     // of any members
    // The same texts once more, one by one, so that decoding can set the last byte of each to
    // zero.
    std::vector<Piece> texts;
    std::vector<Piece> encoded;  // runs of numbers and characters, and texts one by one
};

// Adds a member at `wire` to `pieces`, joining the last piece when it follows that one in
// the structure and `join` allows.
void AddPiece(std::vector<Layout::Piece>& pieces, const FieldMember& m, std::uint16_t wire, bool text, bool join) {
    // Only the offset in the structure has to be compared: members are added in wire order and
    // without gaps, so on the wire each one follows the last by itself. With two characters at 40
    // and 41 and an int at 44, the characters join into a piece that ends at 42; 42 is not 44, so
    // the int starts a new one.
    if (join && !pieces.empty() && !pieces.back().text && pieces.back().offset + pieces.back().size == m.offset)
        pieces.back().size = static_cast<std::uint16_t>(pieces.back().size + m.size);
    else
        pieces.push_back({m.offset, wire, m.size, text});
}

// Walks the table once, with `wire` as the running sum of the sizes so far. For char[11] at offset
// 0, a char at 11 and an int at 12, `runs` gets one piece of 16 bytes, `texts` the 11 bytes at 0,
// and `encoded` two pieces: the text of 11 bytes, and 5 bytes from offset 11 for the char and the
// int.
Layout LayoutOf(const FieldSchema& s) {
    Layout l;
    std::uint16_t wire = 0;
    for (std::uint16_t i = 0; i < s.count; ++i) {
        const FieldMember& m = s.members[i];
        const bool text = m.kind == MemberKind::Text;
        // Passed as not a text, whatever it is, so that texts join their neighbours in this list.
        AddPiece(l.runs, m, wire, false, true);
        if (text) l.texts.push_back({m.offset, wire, m.size, true});
        // A text neither joins the piece before it nor lets the next member join it, because
        // CopyText must see exactly one field to find its end.
        AddPiece(l.encoded, m, wire, text, !text);
        wire = static_cast<std::uint16_t>(wire + m.size);
    }
    return l;
}

// The layouts of all fields are built together at the first call. Initialising a local static is
// thread-safe in C++, so the I/O and writer threads may arrive here at once. There is no range
// check: callers pass the id through SchemaOf first, and an id beyond the table would read past
// the vector.
const Layout& LayoutOf(FieldId id) {
    // Never destroyed: a thread of the library may still encode while the process ends.
    static const std::vector<Layout>& layouts = *[] {
        auto* all = new std::vector<Layout>;
        // The empty first row is included and gives an empty layout, since its count of 0 ends the
        // loop before its null member pointer is touched. That keeps the index equal to the id.
        for (const FieldSchema& s : kSchemas) all->push_back(LayoutOf(s));
        return all;
    }();
    return layouts[static_cast<std::size_t>(id)];
}

// Copies n bytes; inline for the few bytes of a character or a number.
void CopyBytes(unsigned char* to, const unsigned char* from, std::size_t n) {
    // A char is 1 byte, an int 4 and a double 8, so a single member takes the loop below, and only
    // joined runs longer than 8 bytes go to memcpy.
    if (n > 8) {
        std::memcpy(to, from, n);
        return;
    }
    for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
}

// Copies a text of a `size`-byte field into zeros on the wire: what comes before its
// first zero, at most size - 1 bytes, so that nothing after the end of the text leaks
// out and the wire's text always ends within its field. Eight bytes at a time: most
// texts are short and end in their first eight bytes.
void CopyText(unsigned char* to, const unsigned char* from, std::size_t size) {
    // Subtracting 1 from each byte sets the top bit of a byte that was zero; `& ~w` drops bytes
    // whose top bit was set before, such as those of Chinese characters. A borrow can mark a byte
    // wrongly only above a real zero, so the lowest mark is right, and it is the only one used.
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    // Needs a size of at least 1, which every array member has; with 0 this would wrap round to a
    // huge limit.
    const std::size_t limit = size - 1;
    std::size_t n = 0;
    // Goes on only while eight whole bytes fit below the limit, so neither the read nor the write
    // leaves the field. For an 11-byte field the limit is 10: one round takes bytes 0 to 7, and
    // the loop at the end takes bytes 8 and 9.
    for (std::uint64_t w; n + 8 <= limit; n += 8) {
        std::memcpy(&w, from + n, 8);
        // The lowest bit set marks the first zero byte (little-endian: the first in memory).
        if (const std::uint64_t zeros = (w - kOnes) & ~w & kHighs) {
            // The mark is the top bit of the zero byte, and clearing the low three bits gives
            // where that byte starts, which is also the number of text bits before it. For
            // "IF2406" the zero is byte 6, its mark bit 55, and 55 & ~7 = 48, so 48 bits or 6
            // bytes are kept.
            const auto bits = static_cast<unsigned>(__builtin_ctzll(zeros)) & ~7u;
            // An empty text: the destination is zero already, and the shift below would be by 64,
            // which is undefined for a 64-bit value.
            if (bits == 0) return;
            // Clears the zero byte and whatever stands after it in these eight bytes, so that
            // leftovers of an earlier, longer text in the same array don't go out.
            w &= ~0ull >> (64 - bits);
            std::memcpy(to + n, &w, 8);
            return;
        }
        std::memcpy(to + n, &w, 8);
    }
    // The last bytes, fewer than eight, up to the first zero or the limit. The byte at `limit` is
    // left as the zero the destination already holds.
    for (; n < limit && from[n] != 0; ++n) to[n] = from[n];
}

}  // namespace

// The one place where an id is checked: it gives null for id 0 and for values beyond the table,
// and both the encoder and the decoder ask it before they touch a layout.
const FieldSchema* SchemaOf(FieldId id) {
    auto i = static_cast<std::size_t>(id);
    if (i == 0 || i >= std::size(kSchemas)) return nullptr;
    return &kSchemas[i];
}

// Answers from kCarriesPassword<T>, not from the member tables above, so a password member added
// to a table has no effect here by itself. The cases are made from the same list as the schema
// rows; id 0 and unknown values give false.
bool CarriesPassword(FieldId id) {
    switch (id) {
#define TRADEAPI_FIELD_CARRIES(T) \
    case FieldId::T: return kCarriesPassword<T>;
        TRADEAPI_FIELD_TYPES(TRADEAPI_FIELD_CARRIES)
#undef TRADEAPI_FIELD_CARRIES
    default: return false;
    }
}

// Appends the wire form behind what `out` already holds, so several fields can be put into one
// string. `field` must point to the structure that `id` names, as a void pointer leaves nothing to
// check it by. An unknown id appends nothing and is not reported.
void EncodeField(FieldId id, const void* field, std::string& out) {
    const FieldSchema* s = SchemaOf(id);
    if (!s) return;
    const Layout& l = LayoutOf(id);
    std::size_t at = out.size();
    // CopyText relies on these zeros: it writes only the text itself and leaves the rest of the
    // field as it finds it. The pointer below is taken after this line because growing the string
    // can move its buffer.
    out.resize(at + s->wireSize);  // zeros
    auto* dst = reinterpret_cast<unsigned char*>(&out[at]);
    const auto* src = static_cast<const unsigned char*>(field);
    for (const Layout::Piece& p : l.encoded) {
        if (p.text)
            CopyText(dst + p.wire, src + p.offset, p.size);
        else
            CopyBytes(dst + p.wire, src + p.offset, p.size);
    }
}

// Accepts only data of exactly the wire size, neither a shorter nor a longer one, so a field from
// a peer with a table of another total size is refused. On false the caller's structure is left as
// it was. The data may start at any address, as it is read through memcpy only.
bool DecodeField(FieldId id, const unsigned char* data, std::size_t size, void* field) {
    const FieldSchema* s = SchemaOf(id);
    if (!s || size != s->wireSize) return false;
    const Layout& l = LayoutOf(id);
    auto* dst = static_cast<unsigned char*>(field);
    // Clears the full structure size, not the wire size, so padding and members without an entry
    // don't keep old contents when a caller reuses the structure.
    std::memset(dst, 0, s->size);
    for (const Layout::Piece& r : l.runs) std::memcpy(dst + r.offset, data + r.wire, r.size);
    // Done after the copies, which may have filled a text up to its last byte. From here on each
    // text ends within its array even if the sender left no zero, at the cost of that last byte:
    // in an 11-byte field at most 10 bytes of text remain.
    for (const Layout::Piece& t : l.texts) dst[t.offset + t.size - 1] = 0;
    return true;
}

}  // namespace TradeApi::Wire
