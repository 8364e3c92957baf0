// The enumerations of the trading world (CVxEnum…) and of the user's options
// (COptionEnum…): codes with their Chinese display texts. A code is either the system's
// own number or the trading API's one-character code held as its character value.
#pragma once

#include <string>

#include "datatype/VxEnumBase.h"

namespace VxDataType {

class CVxEnumDirection : public CVxEnumBase<CVxEnumDirection> {
public:
    using CVxEnumBase::CVxEnumBase;
    enum : int { Buy = 1, Sell = 2 };  // the API's '0' and '1'
    static const CVxTextMap& GetTextMap();
    // 2 for a buy, 1 for anything else.
    CVxEnumDirection Opposite() const { return code == Buy ? Sell : Buy; }
    // The text without the blank that pads it to a column's width ("买", "卖"), for
    // running text such as a confirmation's title.
    std::string ToWord() const;
};

class CVxEnumOffsetFlag : public CVxEnumBase<CVxEnumOffsetFlag> {
public:
    using CVxEnumBase::CVxEnumBase;
    // 0 to 4 are the API's '0' to '4'; Auto is split by the system into close and open.
    enum : int { Open = 0, Close = 1, ForceClose = 2, CloseToday = 3, CloseYesterday = 4, Auto = 5 };
    static const CVxTextMap& GetTextMap();
};

class CVxEnumHedgeFlag : public CVxEnumBase<CVxEnumHedgeFlag> {
public:
    using CVxEnumBase::CVxEnumBase;
    enum : int { Speculation = '1', Hedge = '3' };
    static const CVxTextMap& GetTextMap();
};

class CVxEnumExchangeType : public CVxEnumBase<CVxEnumExchangeType> {
public:
    using CVxEnumBase::CVxEnumBase;
    enum : int { SHFE = 1, DCE = 2, CZCE = 3, CFFEX = 4 };
    static const CVxTextMap& GetTextMap();
    // "SHFE", "DCE", "CZCE", "CFFEX"; empty for any other code.
    std::string ToExchangeID() const;
};

class CVxEnumOrderPriceType : public CVxEnumBase<CVxEnumOrderPriceType> {
public:
    using CVxEnumBase::CVxEnumBase;
    enum : int { AnyPrice = '1', LimitPrice = '2', BestPrice = '3', LastPrice = '4' };
    static const CVxTextMap& GetTextMap();
};

class CVxEnumOrderTimeConditionType : public CVxEnumBase<CVxEnumOrderTimeConditionType> {
public:
    using CVxEnumBase::CVxEnumBase;
    enum : int { Immediate = 1, ThisSection = 2, Today = 3, UntilDate = 4, UntilCanceled = 5, CallAuction = 6 };
    static const CVxTextMap& GetTextMap();
};

class CVxEnumOrderType : public CVxEnumBase<CVxEnumOrderType> {
public:
    using CVxEnumBase::CVxEnumBase;
    enum : int { Normal = 1, DeriveFromQuote = 2, DeriveFromOtcCombination = 3, Combination = 4 };
    static const CVxTextMap& GetTextMap();
};

class CVxEnumForceCloseReason : public CVxEnumBase<CVxEnumForceCloseReason> {
public:
    using CVxEnumBase::CVxEnumBase;
    enum : int { NotForceClose = 0 };
    static const CVxTextMap& GetTextMap();
};

class CVxEnumPositionDate : public CVxEnumBase<CVxEnumPositionDate> {
public:
    using CVxEnumBase::CVxEnumBase;
    enum : int { History = 0, Today = 1 };
    static const CVxTextMap& GetTextMap();
};

class CVxEnumTradeCode : public CVxEnumBase<CVxEnumTradeCode> {
public:
    using CVxEnumBase::CVxEnumBase;
    enum : int { UnknownCode = 0, QueryBankBalance = 1, QueryBankDetail = 2, BankToFuture = 3, FutureToBank = 4 };
    static const CVxTextMap& GetTextMap();
};

// A broker's rule for floating profit and loss in the available funds.
class CVxEnumFloatProfitAlgorithm : public CVxEnumBase<CVxEnumFloatProfitAlgorithm> {
public:
    using CVxEnumBase::CVxEnumBase;
    enum : int { ProfitAndLoss = '1', LossOnly = '2', ProfitOnly = '3', Neither = '4' };
    static const CVxTextMap& GetTextMap();
};

// A broker's rule for the price margin is computed on; the number 3 (not '3') is the
// system's own: the last price while trading, the settlement price once there is one.
class CVxEnumMarginAlgorithm : public CVxEnumBase<CVxEnumMarginAlgorithm> {
public:
    using CVxEnumBase::CVxEnumBase;
    enum : int { PreSettlement = '1', LastPrice = '2', LastThenSettlement = 3, AverageLast = '3', OpenPrice = '4' };
    static const CVxTextMap& GetTextMap();
};

// An exchange's trading phase (the API's status characters; 0 unknown).
class CVxEnumInstrumentStatus : public CVxEnumBase<CVxEnumInstrumentStatus> {
public:
    using CVxEnumBase::CVxEnumBase;
    enum : int { UnknownStatus = 0, BeforeTrading = '0', NoTrading = '1', Continuous = '2', AuctionOrdering = '3',
                 AuctionBalance = '4', AuctionMatch = '5', Closed = '6' };
    static const CVxTextMap& GetTextMap();
};

// Sending state of a parked or local conditional order (2 and 3 show the same text).
// Armed: its condition was met while the trading front was down; it goes out once
// trading is back.
class CVxEnumParkedStatus : public CVxEnumBase<CVxEnumParkedStatus> {
public:
    using CVxEnumBase::CVxEnumBase;
    enum : int { UnknownState = 0, NotSent = 1, Sent = 2, SentFromPane = 3, Discarded = 4, Armed = 5 };
    static const CVxTextMap& GetTextMap();
};

// The comparison of a conditional order.
class CVxEnumCompareType : public CVxEnumBase<CVxEnumCompareType> {
public:
    using CVxEnumBase::CVxEnumBase;
    enum : int { Greater = 0, GreaterEqual = 1, Less = 2, LessEqual = 3 };
    static const CVxTextMap& GetTextMap();
};

// What a mouse click or a fast key does to the order panel (codes 8 and 10 unused).
class CVxEnumUserAction : public CVxEnumBase<CVxEnumUserAction> {
public:
    using CVxEnumBase::CVxEnumBase;
    enum : int { NoAction = 0, SendWithConfirm = 1, SendWithoutConfirm = 2, FillStay = 3, FillToInstrument = 4,
                 FillToDirection = 5, FillToOffset = 6, FillToVolume = 7, FillToPrice = 9, FillToOrderButton = 11 };
    static const CVxTextMap& GetTextMap();
};

// What an order-action fast key does.
class CVxEnumUserOrderAction : public CVxEnumBase<CVxEnumUserOrderAction> {
public:
    using CVxEnumBase::CVxEnumBase;
    enum : int { NoAction = 0, CancelSelected = 1, CancelLast = 2, CancelFirst = 3, CancelByInstrument = 4,
                 CancelByDirection = 5, CancelByInstrumentAndDirection = 6, CancelAll = 7,
                 ModifyToOpposite = 10, ModifyPrice = 20, ModifyVolume = 21 };
    static const CVxTextMap& GetTextMap();
};

// Price basis of an order fast key or of a conditional order.
class COptionEnumPriceSelector : public CVxEnumBase<COptionEnumPriceSelector> {
public:
    using CVxEnumBase::CVxEnumBase;
    enum : int { Last = 0, Ask = 1, Bid = 2 };
    static const CVxTextMap& GetTextMap();
};

// Open-price basis of the automatic stop loss.
class COptionEnumPositionPriceSelector : public CVxEnumBase<COptionEnumPositionPriceSelector> {
public:
    using CVxEnumBase::CVxEnumBase;
    enum : int { PositionAverage = 0, OpenAverage = 1, EachOpen = 2 };
    static const CVxTextMap& GetTextMap();
};

// Where an order fast key works.
class COptionEnumOrderFastKeyArea : public CVxEnumBase<COptionEnumOrderFastKeyArea> {
public:
    using CVxEnumBase::CVxEnumBase;
    enum : int { Global = 0, QuoteList = 1 };
    static const CVxTextMap& GetTextMap();
};

class CVxEnumTradeType : public CVxEnumBase<CVxEnumTradeType> {
public:
    using CVxEnumBase::CVxEnumBase;
    enum : int { Common = 1, OptionsExecution = 2, Otc = 3, EfpDerived = 4, CombinationDerived = 5 };
    static const CVxTextMap& GetTextMap();
};

class CVxEnumProductClass : public CVxEnumBase<CVxEnumProductClass> {
public:
    using CVxEnumBase::CVxEnumBase;
    enum : int { Futures = 1, Options = 2, Combination = 3, Spot = 4, Efp = 5, CustomCombination = 9 };
    static const CVxTextMap& GetTextMap();
};

class CVxEnumPositionDetailCombineType : public CVxEnumBase<CVxEnumPositionDetailCombineType> {
public:
    using CVxEnumBase::CVxEnumBase;
    enum : int { Plain = 1, CombinationLeg = 4 };
    static const CVxTextMap& GetTextMap();
};

// Origin of an order record.
class CVxEnumOrderKind : public CVxEnumBase<CVxEnumOrderKind> {
public:
    using CVxEnumBase::CVxEnumBase;
    enum : int { Ordinary = 0, Parked = 1, ParkedOther = 2, ParkedCancel = 3, LocalCondition = 4, ServerCondition = 5 };
    static const CVxTextMap& GetTextMap();
};

// The three codes of an order's state have no texts of their own (their tables are
// empty, so they show as numbers); the order's texts are built from them together.
class CVxEnumOrderStatus : public CVxEnumBase<CVxEnumOrderStatus> {
public:
    using CVxEnumBase::CVxEnumBase;
    enum : int { NoStatus = 0, AllTraded = 1, PartTraded = 2, NoTrade = 3, Canceled = 4, NotTouched = 5, Touched = 6 };
    static const CVxTextMap& GetTextMap();
};

class CVxEnumOrderSubmitStatus : public CVxEnumBase<CVxEnumOrderSubmitStatus> {
public:
    using CVxEnumBase::CVxEnumBase;
    enum : int { NotSubmitted = 0, Accepted = 1, InsertSubmitted = 2, CancelSubmitted = 3, ModifySubmitted = 4,
                 InsertRejected = 5, CancelRejected = 6, ModifyRejected = 7 };
    static const CVxTextMap& GetTextMap();
    // Accepted or submitted (1 to 4); rejected (5 to 7).
    bool IsSubmitted() const { return code >= Accepted && code <= ModifySubmitted; }
    bool IsRejected() const { return code >= InsertRejected && code <= ModifyRejected; }
};

// What this client last asked for an order.
class CVxEnumOrderAction : public CVxEnumBase<CVxEnumOrderAction> {
public:
    using CVxEnumBase::CVxEnumBase;
    enum : int { NoAction = 0, Insert = 1, Cancel = 2 };
    static const CVxTextMap& GetTextMap();
};

}  // namespace VxDataType
