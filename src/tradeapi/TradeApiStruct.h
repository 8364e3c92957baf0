// Field structures of the CTP-style trading API: the requests a client sends and the
// answers and returns it receives. Plain fixed-size records; every text field is a
// zero-terminated char array (GBK where it can hold Chinese). A client zeroes a
// structure before filling it; a field of n bytes holds at most n - 1 characters.
#pragma once

namespace TradeApi {

// ---------------------------------------------------------------- common answers

struct CThostFtdcRspInfoField {
    int ErrorID;
    char ErrorMsg[81];
};

// ---------------------------------------------------------------- sessions

struct CThostFtdcReqAuthenticateField {
    char BrokerID[11];
    char UserID[16];
    char UserProductInfo[11];
    char AuthCode[17];
    char AppID[33];
};

struct CThostFtdcRspAuthenticateField {
    char BrokerID[11];
    char UserID[16];
    char UserProductInfo[11];
    char AppID[33];
    char AppType;
};

struct CThostFtdcReqUserLoginField {
    char TradingDay[9];
    char BrokerID[11];
    char UserID[16];
    char Password[41];
    char UserProductInfo[11];
    char InterfaceProductInfo[11];
    char ProtocolInfo[11];
    char MacAddress[21];
    char OneTimePassword[41];
    char ClientIPAddress[16];
};

struct CThostFtdcRspUserLoginField {
    char TradingDay[9];
    char LoginTime[9];
    char BrokerID[11];
    char UserID[16];
    char SystemName[41];
    int FrontID;
    int SessionID;
    char MaxOrderRef[13];
    char SHFETime[9];
    char DCETime[9];
    char CZCETime[9];
    char FFEXTime[9];
};

struct CThostFtdcUserLogoutField {
    char BrokerID[11];
    char UserID[16];
};

struct CThostFtdcUserPasswordUpdateField {
    char BrokerID[11];
    char UserID[16];
    char OldPassword[41];
    char NewPassword[41];
};

struct CThostFtdcTradingAccountPasswordUpdateField {
    char BrokerID[11];
    char AccountID[13];
    char OldPassword[41];
    char NewPassword[41];
    char CurrencyID[4];
};

// ---------------------------------------------------------------- orders

struct CThostFtdcInputOrderField {
    char BrokerID[11];
    char InvestorID[13];
    char InstrumentID[31];
    char OrderRef[13];
    char UserID[16];
    char OrderPriceType;
    char Direction;
    char CombOffsetFlag[5];
    char CombHedgeFlag[5];
    double LimitPrice;
    int VolumeTotalOriginal;
    char TimeCondition;
    char GTDDate[9];
    char VolumeCondition;
    int MinVolume;
    char ContingentCondition;
    double StopPrice;
    char ForceCloseReason;
    int IsAutoSuspend;
    char BusinessUnit[21];
    int RequestID;
    int UserForceClose;
    int IsSwapOrder;
    char ExchangeID[9];
};

struct CThostFtdcInputOrderActionField {
    char BrokerID[11];
    char InvestorID[13];
    int OrderActionRef;
    char OrderRef[13];
    int RequestID;
    int FrontID;
    int SessionID;
    char ExchangeID[9];
    char OrderSysID[21];
    char ActionFlag;
    double LimitPrice;
    int VolumeChange;
    char UserID[16];
    char InstrumentID[31];
};

struct CThostFtdcOrderField {
    char BrokerID[11];
    char InvestorID[13];
    char InstrumentID[31];
    char OrderRef[13];
    char UserID[16];
    char OrderPriceType;
    char Direction;
    char CombOffsetFlag[5];
    char CombHedgeFlag[5];
    double LimitPrice;
    int VolumeTotalOriginal;
    char TimeCondition;
    char GTDDate[9];
    char VolumeCondition;
    int MinVolume;
    char ContingentCondition;
    double StopPrice;
    char ForceCloseReason;
    int IsAutoSuspend;
    char BusinessUnit[21];
    int RequestID;
    char OrderLocalID[13];
    char ExchangeID[9];
    char ParticipantID[11];
    char ClientID[11];
    char ExchangeInstID[31];
    char TraderID[21];
    int InstallID;
    char OrderSubmitStatus;
    int NotifySequence;
    char TradingDay[9];
    int SettlementID;
    char OrderSysID[21];
    char OrderSource;
    char OrderStatus;
    char OrderType;
    int VolumeTraded;
    int VolumeTotal;
    char InsertDate[9];
    char InsertTime[9];
    char ActiveTime[9];
    char SuspendTime[9];
    char UpdateTime[9];
    char CancelTime[9];
    char ActiveTraderID[21];
    char ClearingPartID[11];
    int SequenceNo;
    int FrontID;
    int SessionID;
    char UserProductInfo[11];
    char StatusMsg[81];
    int UserForceClose;
    char ActiveUserID[16];
    int BrokerOrderSeq;
    char RelativeOrderSysID[21];
    int ZCETotalTradedVolume;
    int IsSwapOrder;
};

struct CThostFtdcOrderActionField {
    char BrokerID[11];
    char InvestorID[13];
    int OrderActionRef;
    char OrderRef[13];
    int RequestID;
    int FrontID;
    int SessionID;
    char ExchangeID[9];
    char OrderSysID[21];
    char ActionFlag;
    double LimitPrice;
    int VolumeChange;
    char ActionDate[9];
    char ActionTime[9];
    char TraderID[21];
    int InstallID;
    char OrderLocalID[13];
    char ActionLocalID[13];
    char ParticipantID[11];
    char ClientID[11];
    char BusinessUnit[21];
    char OrderActionStatus;
    char UserID[16];
    char StatusMsg[81];
    char InstrumentID[31];
};

struct CThostFtdcTradeField {
    char BrokerID[11];
    char InvestorID[13];
    char InstrumentID[31];
    char OrderRef[13];
    char UserID[16];
    char ExchangeID[9];
    char TradeID[21];
    char Direction;
    char OrderSysID[21];
    char ParticipantID[11];
    char ClientID[11];
    char TradingRole;
    char ExchangeInstID[31];
    char OffsetFlag;
    char HedgeFlag;
    double Price;
    int Volume;
    char TradeDate[9];
    char TradeTime[9];
    char TradeType;
    char PriceSource;
    char TraderID[21];
    char OrderLocalID[13];
    char ClearingPartID[11];
    char BusinessUnit[21];
    int SequenceNo;
    char TradingDay[9];
    int SettlementID;
    int BrokerOrderSeq;
    char TradeSource;
};

struct CThostFtdcQueryMaxOrderVolumeField {
    char BrokerID[11];
    char InvestorID[13];
    char InstrumentID[31];
    char Direction;
    char OffsetFlag;
    char HedgeFlag;
    int MaxVolume;
};

struct CThostFtdcErrorConditionalOrderField {
    char BrokerID[11];
    char InvestorID[13];
    char InstrumentID[31];
    char OrderRef[13];
    char UserID[16];
    char OrderPriceType;
    char Direction;
    char CombOffsetFlag[5];
    char CombHedgeFlag[5];
    double LimitPrice;
    int VolumeTotalOriginal;
    char TimeCondition;
    char GTDDate[9];
    char VolumeCondition;
    int MinVolume;
    char ContingentCondition;
    double StopPrice;
    char ForceCloseReason;
    int IsAutoSuspend;
    char BusinessUnit[21];
    int RequestID;
    char OrderLocalID[13];
    char ExchangeID[9];
    char ParticipantID[11];
    char ClientID[11];
    char ExchangeInstID[31];
    char TraderID[21];
    int InstallID;
    char OrderSubmitStatus;
    int NotifySequence;
    char TradingDay[9];
    int SettlementID;
    char OrderSysID[21];
    char OrderSource;
    char OrderStatus;
    char OrderType;
    int VolumeTraded;
    int VolumeTotal;
    char InsertDate[9];
    char InsertTime[9];
    char ActiveTime[9];
    char SuspendTime[9];
    char UpdateTime[9];
    char CancelTime[9];
    char ActiveTraderID[21];
    char ClearingPartID[11];
    int SequenceNo;
    int FrontID;
    int SessionID;
    char UserProductInfo[11];
    char StatusMsg[81];
    int UserForceClose;
    char ActiveUserID[16];
    int BrokerOrderSeq;
    char RelativeOrderSysID[21];
    int ZCETotalTradedVolume;
    int ErrorID;
    char ErrorMsg[81];
    int IsSwapOrder;
};

// Parked orders: the callback interface declares their answers; this API sends no
// parked-order requests.
struct CThostFtdcParkedOrderField {
    char BrokerID[11];
    char InvestorID[13];
    char InstrumentID[31];
    char OrderRef[13];
    char UserID[16];
    char OrderPriceType;
    char Direction;
    char CombOffsetFlag[5];
    char CombHedgeFlag[5];
    double LimitPrice;
    int VolumeTotalOriginal;
    char TimeCondition;
    char GTDDate[9];
    char VolumeCondition;
    int MinVolume;
    char ContingentCondition;
    double StopPrice;
    char ForceCloseReason;
    int IsAutoSuspend;
    char BusinessUnit[21];
    int RequestID;
    int UserForceClose;
    char ExchangeID[9];
    char ParkedOrderID[13];
    char UserType;
    char Status;
    int ErrorID;
    char ErrorMsg[81];
    int IsSwapOrder;
};

struct CThostFtdcParkedOrderActionField {
    char BrokerID[11];
    char InvestorID[13];
    int OrderActionRef;
    char OrderRef[13];
    int RequestID;
    int FrontID;
    int SessionID;
    char ExchangeID[9];
    char OrderSysID[21];
    char ActionFlag;
    double LimitPrice;
    int VolumeChange;
    char UserID[16];
    char InstrumentID[31];
    char ParkedOrderActionID[13];
    char UserType;
    char Status;
    int ErrorID;
    char ErrorMsg[81];
};

struct CThostFtdcRemoveParkedOrderField {
    char BrokerID[11];
    char InvestorID[13];
    char ParkedOrderID[13];
};

struct CThostFtdcRemoveParkedOrderActionField {
    char BrokerID[11];
    char InvestorID[13];
    char ParkedOrderActionID[13];
};

// ---------------------------------------------------------------- query requests

struct CThostFtdcQryOrderField {
    char BrokerID[11];
    char InvestorID[13];
    char InstrumentID[31];
    char ExchangeID[9];
    char OrderSysID[21];
    char InsertTimeStart[9];
    char InsertTimeEnd[9];
};

struct CThostFtdcQryTradeField {
    char BrokerID[11];
    char InvestorID[13];
    char InstrumentID[31];
    char ExchangeID[9];
    char TradeID[21];
    char TradeTimeStart[9];
    char TradeTimeEnd[9];
};

struct CThostFtdcQryInvestorPositionField {
    char BrokerID[11];
    char InvestorID[13];
    char InstrumentID[31];
};

struct CThostFtdcQryTradingAccountField {
    char BrokerID[11];
    char InvestorID[13];
    char CurrencyID[4];
};

struct CThostFtdcQryInvestorField {
    char BrokerID[11];
    char InvestorID[13];
};

struct CThostFtdcQryInstrumentMarginRateField {
    char BrokerID[11];
    char InvestorID[13];
    char InstrumentID[31];
    char HedgeFlag;
};

struct CThostFtdcQryInstrumentCommissionRateField {
    char BrokerID[11];
    char InvestorID[13];
    char InstrumentID[31];
};

struct CThostFtdcQryInstrumentField {
    char InstrumentID[31];
    char ExchangeID[9];
    char ExchangeInstID[31];
    char ProductID[31];
};

struct CThostFtdcQryDepthMarketDataField {
    char InstrumentID[31];
};

struct CThostFtdcQrySettlementInfoField {
    char BrokerID[11];
    char InvestorID[13];
    char TradingDay[9];
};

struct CThostFtdcQryNoticeField {
    char BrokerID[11];
};

struct CThostFtdcQrySettlementInfoConfirmField {
    char BrokerID[11];
    char InvestorID[13];
};

struct CThostFtdcQryCFMMCTradingAccountKeyField {
    char BrokerID[11];
    char InvestorID[13];
};

struct CThostFtdcQryTransferSerialField {
    char BrokerID[11];
    char AccountID[13];
    char BankID[4];
    char CurrencyID[4];
};

struct CThostFtdcQryAccountregisterField {
    char BrokerID[11];
    char AccountID[13];
    char BankID[4];
    char BankBranchID[5];
    char CurrencyID[4];
};

struct CThostFtdcQryContractBankField {
    char BrokerID[11];
    char BankID[4];
    char BankBrchID[5];
};

struct CThostFtdcQryTradingNoticeField {
    char BrokerID[11];
    char InvestorID[13];
};

struct CThostFtdcQryBrokerTradingParamsField {
    char BrokerID[11];
    char InvestorID[13];
    char CurrencyID[4];
};

struct CThostFtdcQryInvestorPositionDetailField {
    char BrokerID[11];
    char InvestorID[13];
    char InstrumentID[31];
};

struct CThostFtdcQryInvestorPositionCombineDetailField {
    char BrokerID[11];
    char InvestorID[13];
    char CombInstrumentID[31];
};

// The two start-of-day position queries: the details as they stood when the trading
// day began, before any of the day's trades.
struct CThostFtdcQryInvestorOpenPositionField {
    char BrokerID[11];
    char InvestorID[13];
    char InstrumentID[31];
};

struct CThostFtdcQryInvestorOpenCombinePositionField {
    char BrokerID[11];
    char InvestorID[13];
    char InstrumentID[31];
};

// ---------------------------------------------------------------- query answers

struct CThostFtdcInvestorPositionField {
    char InstrumentID[31];
    char BrokerID[11];
    char InvestorID[13];
    char PosiDirection;
    char HedgeFlag;
    char PositionDate;
    int YdPosition;
    int Position;
    int LongFrozen;
    int ShortFrozen;
    double LongFrozenAmount;
    double ShortFrozenAmount;
    int OpenVolume;
    int CloseVolume;
    double OpenAmount;
    double CloseAmount;
    double PositionCost;
    double PreMargin;
    double UseMargin;
    double FrozenMargin;
    double FrozenCash;
    double FrozenCommission;
    double CashIn;
    double Commission;
    double CloseProfit;
    double PositionProfit;
    double PreSettlementPrice;
    double SettlementPrice;
    char TradingDay[9];
    int SettlementID;
    double OpenCost;
    double ExchangeMargin;
    int CombPosition;
    int CombLongFrozen;
    int CombShortFrozen;
    double CloseProfitByDate;
    double CloseProfitByTrade;
    int TodayPosition;
    double MarginRateByMoney;
    double MarginRateByVolume;
    char ExchangeID[9];
};

struct CThostFtdcTradingAccountField {
    char BrokerID[11];
    char AccountID[13];
    double PreMortgage;
    double PreCredit;
    double PreDeposit;
    double PreBalance;
    double PreMargin;
    double InterestBase;
    double Interest;
    double Deposit;
    double Withdraw;
    double FrozenMargin;
    double FrozenCash;
    double FrozenCommission;
    double CurrMargin;
    double CashIn;
    double Commission;
    double CloseProfit;
    double PositionProfit;
    double Balance;
    double Available;
    double WithdrawQuota;
    double Reserve;
    char TradingDay[9];
    int SettlementID;
    double Credit;
    double Mortgage;
    double ExchangeMargin;
    double DeliveryMargin;
    double ExchangeDeliveryMargin;
    char CurrencyID[4];
};

struct CThostFtdcInvestorField {
    char InvestorID[13];
    char BrokerID[11];
    char InvestorGroupID[13];
    char InvestorName[81];
    char IdentifiedCardType;
    char IdentifiedCardNo[51];
    int IsActive;
    char Telephone[41];
    char Address[101];
    char OpenDate[9];
    char Mobile[41];
    char CommModelID[13];
    char MarginModelID[13];
};

struct CThostFtdcTradingCodeField {
    char InvestorID[13];
    char BrokerID[11];
    char ExchangeID[9];
    char ClientID[11];
    int IsActive;
    char ClientIDType;
};

struct CThostFtdcInstrumentMarginRateField {
    char InstrumentID[31];
    char InvestorRange;
    char BrokerID[11];
    char InvestorID[13];
    char HedgeFlag;
    double LongMarginRatioByMoney;
    double LongMarginRatioByVolume;
    double ShortMarginRatioByMoney;
    double ShortMarginRatioByVolume;
    int IsRelative;
};

struct CThostFtdcInstrumentCommissionRateField {
    char InstrumentID[31];
    char InvestorRange;
    char BrokerID[11];
    char InvestorID[13];
    double OpenRatioByMoney;
    double OpenRatioByVolume;
    double CloseRatioByMoney;
    double CloseRatioByVolume;
    double CloseTodayRatioByMoney;
    double CloseTodayRatioByVolume;
};

struct CThostFtdcExchangeField {
    char ExchangeID[9];
    char ExchangeName[61];
    char ExchangeProperty;
};

struct CThostFtdcInstrumentField {
    char InstrumentID[31];
    char ExchangeID[9];
    char InstrumentName[21];
    char ExchangeInstID[31];
    char ProductID[31];
    char ProductClass;
    int DeliveryYear;
    int DeliveryMonth;
    int MaxMarketOrderVolume;
    int MinMarketOrderVolume;
    int MaxLimitOrderVolume;
    int MinLimitOrderVolume;
    int VolumeMultiple;
    double PriceTick;
    char CreateDate[9];
    char OpenDate[9];
    char ExpireDate[9];
    char StartDelivDate[9];
    char EndDelivDate[9];
    char InstLifePhase;
    int IsTrading;
    char PositionType;
    char PositionDateType;
    double LongMarginRatio;
    double ShortMarginRatio;
    char UnderlyingInstrID[31];
    double StrikePrice;
    char OptionsType;
    double UnderlyingMultiple;
    char CombinationType;
};

struct CThostFtdcDepthMarketDataField {
    char TradingDay[9];
    char InstrumentID[31];
    char ExchangeID[9];
    char ExchangeInstID[31];
    double LastPrice;
    double PreSettlementPrice;
    double PreClosePrice;
    double PreOpenInterest;
    double OpenPrice;
    double HighestPrice;
    double LowestPrice;
    int Volume;
    double Turnover;
    double OpenInterest;
    double ClosePrice;
    double SettlementPrice;
    double UpperLimitPrice;
    double LowerLimitPrice;
    double PreDelta;
    double CurrDelta;
    char UpdateTime[9];
    int UpdateMillisec;
    double BidPrice1;
    int BidVolume1;
    double AskPrice1;
    int AskVolume1;
    double BidPrice2;
    int BidVolume2;
    double AskPrice2;
    int AskVolume2;
    double BidPrice3;
    int BidVolume3;
    double AskPrice3;
    int AskVolume3;
    double BidPrice4;
    int BidVolume4;
    double AskPrice4;
    int AskVolume4;
    double BidPrice5;
    int BidVolume5;
    double AskPrice5;
    int AskVolume5;
    double AveragePrice;
    char ActionDay[9];
};

struct CThostFtdcSettlementInfoField {
    char TradingDay[9];
    int SettlementID;
    char BrokerID[11];
    char InvestorID[13];
    int SequenceNo;
    char Content[501];
};

struct CThostFtdcSettlementInfoConfirmField {
    char BrokerID[11];
    char InvestorID[13];
    char ConfirmDate[9];
    char ConfirmTime[9];
};

struct CThostFtdcTransferBankField {
    char BankID[4];
    char BankBrchID[5];
    char BankName[101];
    int IsActive;
};

struct CThostFtdcInvestorPositionDetailField {
    char InstrumentID[31];
    char BrokerID[11];
    char InvestorID[13];
    char HedgeFlag;
    char Direction;
    char OpenDate[9];
    char TradeID[21];
    int Volume;
    double OpenPrice;
    char TradingDay[9];
    int SettlementID;
    char TradeType;
    char CombInstrumentID[31];
    char ExchangeID[9];
    double CloseProfitByDate;
    double CloseProfitByTrade;
    double PositionProfitByDate;
    double PositionProfitByTrade;
    double Margin;
    double ExchMargin;
    double MarginRateByMoney;
    double MarginRateByVolume;
    double LastSettlementPrice;
    double SettlementPrice;
    int CloseVolume;
    double CloseAmount;
};

struct CThostFtdcInvestorPositionCombineDetailField {
    char TradingDay[9];
    char OpenDate[9];
    char ExchangeID[9];
    int SettlementID;
    char BrokerID[11];
    char InvestorID[13];
    char ComTradeID[21];
    char TradeID[21];
    char InstrumentID[31];
    char HedgeFlag;
    char Direction;
    int TotalAmt;
    double Margin;
    double ExchMargin;
    double MarginRateByMoney;
    double MarginRateByVolume;
    int LegID;
    int LegMultiple;
    char CombInstrumentID[31];
};

struct CThostFtdcNoticeField {
    char BrokerID[11];
    char Content[501];
    char SequenceLabel[3];
};

struct CThostFtdcCFMMCTradingAccountKeyField {
    char BrokerID[11];
    char ParticipantID[11];
    char AccountID[13];
    int KeyID;
    char CurrentKey[21];
};

struct CThostFtdcEWarrantOffsetField {
    char TradingDay[9];
    char BrokerID[11];
    char InvestorID[13];
    char ExchangeID[9];
    char InstrumentID[31];
    char Direction;
    char HedgeFlag;
    int Volume;
};

struct CThostFtdcInstrumentStatusField {
    char ExchangeID[9];
    char ExchangeInstID[31];
    char SettlementGroupID[9];
    char InstrumentID[31];
    char InstrumentStatus;
    int TradingSegmentSN;
    char EnterTime[9];
    char EnterReason;
};

struct CThostFtdcTradingNoticeInfoField {
    char BrokerID[11];
    char InvestorID[13];
    char SendTime[9];
    char FieldContent[501];
    int SequenceSeries;
    int SequenceNo;
};

struct CThostFtdcTradingNoticeField {
    char BrokerID[11];
    char InvestorRange;
    char InvestorID[13];
    int SequenceSeries;
    char UserID[16];
    char SendTime[9];
    int SequenceNo;
    char FieldContent[501];
};

struct CThostFtdcBrokerTradingParamsField {
    char BrokerID[11];
    char InvestorID[13];
    char MarginPriceType;
    char Algorithm;
    char AvailIncludeCloseProfit;
    char CurrencyID[4];
};

struct CThostFtdcBrokerTradingAlgosField {
    char BrokerID[11];
    char ExchangeID[9];
    char InstrumentID[31];
    char HandlePositionAlgoID;
    char FindMarginRateAlgoID;
    char HandleTradingAccountAlgoID;
};

// ---------------------------------------------------------------- bank and futures

struct CThostFtdcContractBankField {
    char BrokerID[11];
    char BankID[4];
    char BankBrchID[5];
    char BankName[101];
};

struct CThostFtdcAccountregisterField {
    char TradeDay[9];
    char BankID[4];
    char BankBranchID[5];
    char BankAccount[41];
    char BrokerID[11];
    char BrokerBranchID[31];
    char AccountID[13];
    char IdCardType;
    char IdentifiedCardNo[51];
    char CustomerName[51];
    char CurrencyID[4];
    char OpenOrDestroy;
    char RegDate[9];
    char OutDate[9];
    int TID;
    char CustType;
    char BankAccType;
};

struct CThostFtdcReqTransferField {
    char TradeCode[7];
    char BankID[4];
    char BankBranchID[5];
    char BrokerID[11];
    char BrokerBranchID[31];
    char TradeDate[9];
    char TradeTime[9];
    char BankSerial[13];
    char TradingDay[9];
    int PlateSerial;
    char LastFragment;
    int SessionID;
    char CustomerName[51];
    char IdCardType;
    char IdentifiedCardNo[51];
    char CustType;
    char BankAccount[41];
    char BankPassWord[41];
    char AccountID[13];
    char Password[41];
    int InstallID;
    int FutureSerial;
    char UserID[16];
    char VerifyCertNoFlag;
    char CurrencyID[4];
    double TradeAmount;
    double FutureFetchAmount;
    char FeePayFlag;
    double CustFee;
    double BrokerFee;
    char Message[129];
    char Digest[36];
    char BankAccType;
    char DeviceID[3];
    char BankSecuAccType;
    char BrokerIDByBank[33];
    char BankSecuAcc[41];
    char BankPwdFlag;
    char SecuPwdFlag;
    char OperNo[17];
    int RequestID;
    int TID;
    char TransferStatus;
};

struct CThostFtdcRspTransferField {
    char TradeCode[7];
    char BankID[4];
    char BankBranchID[5];
    char BrokerID[11];
    char BrokerBranchID[31];
    char TradeDate[9];
    char TradeTime[9];
    char BankSerial[13];
    char TradingDay[9];
    int PlateSerial;
    char LastFragment;
    int SessionID;
    char CustomerName[51];
    char IdCardType;
    char IdentifiedCardNo[51];
    char CustType;
    char BankAccount[41];
    char BankPassWord[41];
    char AccountID[13];
    char Password[41];
    int InstallID;
    int FutureSerial;
    char UserID[16];
    char VerifyCertNoFlag;
    char CurrencyID[4];
    double TradeAmount;
    double FutureFetchAmount;
    char FeePayFlag;
    double CustFee;
    double BrokerFee;
    char Message[129];
    char Digest[36];
    char BankAccType;
    char DeviceID[3];
    char BankSecuAccType;
    char BrokerIDByBank[33];
    char BankSecuAcc[41];
    char BankPwdFlag;
    char SecuPwdFlag;
    char OperNo[17];
    int RequestID;
    int TID;
    char TransferStatus;
    int ErrorID;
    char ErrorMsg[81];
};

struct CThostFtdcReqRepealField {
    int RepealTimeInterval;
    int RepealedTimes;
    char BankRepealFlag;
    char BrokerRepealFlag;
    int PlateRepealSerial;
    char BankRepealSerial[13];
    int FutureRepealSerial;
    char TradeCode[7];
    char BankID[4];
    char BankBranchID[5];
    char BrokerID[11];
    char BrokerBranchID[31];
    char TradeDate[9];
    char TradeTime[9];
    char BankSerial[13];
    char TradingDay[9];
    int PlateSerial;
    char LastFragment;
    int SessionID;
    char CustomerName[51];
    char IdCardType;
    char IdentifiedCardNo[51];
    char CustType;
    char BankAccount[41];
    char BankPassWord[41];
    char AccountID[13];
    char Password[41];
    int InstallID;
    int FutureSerial;
    char UserID[16];
    char VerifyCertNoFlag;
    char CurrencyID[4];
    double TradeAmount;
    double FutureFetchAmount;
    char FeePayFlag;
    double CustFee;
    double BrokerFee;
    char Message[129];
    char Digest[36];
    char BankAccType;
    char DeviceID[3];
    char BankSecuAccType;
    char BrokerIDByBank[33];
    char BankSecuAcc[41];
    char BankPwdFlag;
    char SecuPwdFlag;
    char OperNo[17];
    int RequestID;
    int TID;
    char TransferStatus;
};

struct CThostFtdcRspRepealField {
    int RepealTimeInterval;
    int RepealedTimes;
    char BankRepealFlag;
    char BrokerRepealFlag;
    int PlateRepealSerial;
    char BankRepealSerial[13];
    int FutureRepealSerial;
    char TradeCode[7];
    char BankID[4];
    char BankBranchID[5];
    char BrokerID[11];
    char BrokerBranchID[31];
    char TradeDate[9];
    char TradeTime[9];
    char BankSerial[13];
    char TradingDay[9];
    int PlateSerial;
    char LastFragment;
    int SessionID;
    char CustomerName[51];
    char IdCardType;
    char IdentifiedCardNo[51];
    char CustType;
    char BankAccount[41];
    char BankPassWord[41];
    char AccountID[13];
    char Password[41];
    int InstallID;
    int FutureSerial;
    char UserID[16];
    char VerifyCertNoFlag;
    char CurrencyID[4];
    double TradeAmount;
    double FutureFetchAmount;
    char FeePayFlag;
    double CustFee;
    double BrokerFee;
    char Message[129];
    char Digest[36];
    char BankAccType;
    char DeviceID[3];
    char BankSecuAccType;
    char BrokerIDByBank[33];
    char BankSecuAcc[41];
    char BankPwdFlag;
    char SecuPwdFlag;
    char OperNo[17];
    int RequestID;
    int TID;
    char TransferStatus;
    int ErrorID;
    char ErrorMsg[81];
};

struct CThostFtdcReqQueryAccountField {
    char TradeCode[7];
    char BankID[4];
    char BankBranchID[5];
    char BrokerID[11];
    char BrokerBranchID[31];
    char TradeDate[9];
    char TradeTime[9];
    char BankSerial[13];
    char TradingDay[9];
    int PlateSerial;
    char LastFragment;
    int SessionID;
    char CustomerName[51];
    char IdCardType;
    char IdentifiedCardNo[51];
    char CustType;
    char BankAccount[41];
    char BankPassWord[41];
    char AccountID[13];
    char Password[41];
    int FutureSerial;
    int InstallID;
    char UserID[16];
    char VerifyCertNoFlag;
    char CurrencyID[4];
    char Digest[36];
    char BankAccType;
    char DeviceID[3];
    char BankSecuAccType;
    char BrokerIDByBank[33];
    char BankSecuAcc[41];
    char BankPwdFlag;
    char SecuPwdFlag;
    char OperNo[17];
    int RequestID;
    int TID;
};

struct CThostFtdcNotifyQueryAccountField {
    char TradeCode[7];
    char BankID[4];
    char BankBranchID[5];
    char BrokerID[11];
    char BrokerBranchID[31];
    char TradeDate[9];
    char TradeTime[9];
    char BankSerial[13];
    char TradingDay[9];
    int PlateSerial;
    char LastFragment;
    int SessionID;
    char CustomerName[51];
    char IdCardType;
    char IdentifiedCardNo[51];
    char CustType;
    char BankAccount[41];
    char BankPassWord[41];
    char AccountID[13];
    char Password[41];
    int FutureSerial;
    int InstallID;
    char UserID[16];
    char VerifyCertNoFlag;
    char CurrencyID[4];
    char Digest[36];
    char BankAccType;
    char DeviceID[3];
    char BankSecuAccType;
    char BrokerIDByBank[33];
    char BankSecuAcc[41];
    char BankPwdFlag;
    char SecuPwdFlag;
    char OperNo[17];
    int RequestID;
    int TID;
    double BankUseAmount;
    double BankFetchAmount;
    int ErrorID;
    char ErrorMsg[81];
};

struct CThostFtdcTransferSerialField {
    int PlateSerial;
    char TradeDate[9];
    char TradingDay[9];
    char TradeTime[9];
    char TradeCode[7];
    int SessionID;
    char BankID[4];
    char BankBranchID[5];
    char BankAccType;
    char BankAccount[41];
    char BankSerial[13];
    char BrokerID[11];
    char BrokerBranchID[31];
    char FutureAccType;
    char AccountID[13];
    char InvestorID[13];
    int FutureSerial;
    char IdCardType;
    char IdentifiedCardNo[51];
    char CurrencyID[4];
    double TradeAmount;
    double CustFee;
    double BrokerFee;
    char AvailabilityFlag;
    char OperatorCode[17];
    char BankNewAccount[41];
    int ErrorID;
    char ErrorMsg[81];
};

// Account changes a bank reports on its own initiative (opening, closing, changing the
// registered account).
struct CThostFtdcOpenAccountField {
    char TradeCode[7];
    char BankID[4];
    char BankBranchID[5];
    char BrokerID[11];
    char BrokerBranchID[31];
    char TradeDate[9];
    char TradeTime[9];
    char BankSerial[13];
    char TradingDay[9];
    int PlateSerial;
    char LastFragment;
    int SessionID;
    char CustomerName[51];
    char IdCardType;
    char IdentifiedCardNo[51];
    char Gender;
    char CountryCode[21];
    char CustType;
    char Address[101];
    char ZipCode[7];
    char Telephone[41];
    char MobilePhone[21];
    char Fax[41];
    char EMail[41];
    char MoneyAccountStatus;
    char BankAccount[41];
    char BankPassWord[41];
    char AccountID[13];
    char Password[41];
    int InstallID;
    char VerifyCertNoFlag;
    char CurrencyID[4];
    char CashExchangeCode;
    char Digest[36];
    char BankAccType;
    char DeviceID[3];
    char BankSecuAccType;
    char BrokerIDByBank[33];
    char BankSecuAcc[41];
    char BankPwdFlag;
    char SecuPwdFlag;
    char OperNo[17];
    int TID;
    char UserID[16];
    int ErrorID;
    char ErrorMsg[81];
};

struct CThostFtdcCancelAccountField {
    char TradeCode[7];
    char BankID[4];
    char BankBranchID[5];
    char BrokerID[11];
    char BrokerBranchID[31];
    char TradeDate[9];
    char TradeTime[9];
    char BankSerial[13];
    char TradingDay[9];
    int PlateSerial;
    char LastFragment;
    int SessionID;
    char CustomerName[51];
    char IdCardType;
    char IdentifiedCardNo[51];
    char Gender;
    char CountryCode[21];
    char CustType;
    char Address[101];
    char ZipCode[7];
    char Telephone[41];
    char MobilePhone[21];
    char Fax[41];
    char EMail[41];
    char MoneyAccountStatus;
    char BankAccount[41];
    char BankPassWord[41];
    char AccountID[13];
    char Password[41];
    int InstallID;
    char VerifyCertNoFlag;
    char CurrencyID[4];
    char CashExchangeCode;
    char Digest[36];
    char BankAccType;
    char DeviceID[3];
    char BankSecuAccType;
    char BrokerIDByBank[33];
    char BankSecuAcc[41];
    char BankPwdFlag;
    char SecuPwdFlag;
    char OperNo[17];
    int TID;
    char UserID[16];
    int ErrorID;
    char ErrorMsg[81];
};

struct CThostFtdcChangeAccountField {
    char TradeCode[7];
    char BankID[4];
    char BankBranchID[5];
    char BrokerID[11];
    char BrokerBranchID[31];
    char TradeDate[9];
    char TradeTime[9];
    char BankSerial[13];
    char TradingDay[9];
    int PlateSerial;
    char LastFragment;
    int SessionID;
    char CustomerName[51];
    char IdCardType;
    char IdentifiedCardNo[51];
    char Gender;
    char CountryCode[21];
    char CustType;
    char Address[101];
    char ZipCode[7];
    char Telephone[41];
    char MobilePhone[21];
    char Fax[41];
    char EMail[41];
    char MoneyAccountStatus;
    char BankAccount[41];
    char BankPassWord[41];
    char NewBankAccount[41];
    char NewBankPassWord[41];
    char AccountID[13];
    char Password[41];
    char BankAccType;
    int InstallID;
    char VerifyCertNoFlag;
    char CurrencyID[4];
    char BrokerIDByBank[33];
    char BankPwdFlag;
    char SecuPwdFlag;
    int TID;
    char Digest[36];
    int ErrorID;
    char ErrorMsg[81];
};

// ---------------------------------------------------------------- market data

struct CThostFtdcSpecificInstrumentField {
    char InstrumentID[31];
};

}  // namespace TradeApi
