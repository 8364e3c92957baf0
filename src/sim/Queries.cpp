// Query answers, built from the broker's state at the moment of the query.
#include "sim/Queries.h"

#include <cstdio>
#include <cstring>
#include <set>

#include "platform/TextCodec.h"
#include "sim/BrokerCore.h"
#include "sim/FieldText.h"
#include "sim/Replies.h"
#include "sim/TradingEngine.h"
#include "tradeapi/TradeApiCodes.h"

namespace Sim {

using namespace TradeApi;
using Wire::DecodedFrame;
using Wire::Msg;

namespace {

bool Matches(const char* filter, const std::string& value) { return filter[0] == 0 || value == filter; }

CThostFtdcInstrumentField InstrumentField(const Instrument& in) {
    CThostFtdcInstrumentField f{};
    SetText(f.InstrumentID, in.id);
    SetText(f.ExchangeID, in.exchange);
    SetText(f.InstrumentName, in.nameGbk);
    SetText(f.ExchangeInstID, in.id);
    SetText(f.ProductID, in.productId);
    f.ProductClass = in.productClass;
    f.DeliveryYear = in.deliveryYear;
    f.DeliveryMonth = in.deliveryMonth;
    f.MaxMarketOrderVolume = in.maxMarketVolume;
    f.MinMarketOrderVolume = 1;
    f.MaxLimitOrderVolume = in.maxLimitVolume;
    f.MinLimitOrderVolume = 1;
    f.VolumeMultiple = in.multiple;
    f.PriceTick = in.tick;
    SetText(f.CreateDate, in.openDate);
    SetText(f.OpenDate, in.openDate);
    SetText(f.ExpireDate, in.expireDate);
    SetText(f.StartDelivDate, in.startDelivDate);
    SetText(f.EndDelivDate, in.endDelivDate);
    f.InstLifePhase = InstLifePhase::Started;
    f.IsTrading = 1;
    f.PositionType = PositionType::Gross;
    f.PositionDateType = in.IsShfe() ? PositionDateType::UseHistory : PositionDateType::NoUseHistory;
    f.LongMarginRatio = f.ShortMarginRatio = in.marginRatio;
    if (in.IsOption()) {
        f.StrikePrice = in.strike;
        f.OptionsType = in.optionsType;
        f.UnderlyingMultiple = 1;
    }
    return f;
}

}  // namespace

bool AnswerQuery(BrokerCore& core, Account& account, Peer& peer, const DecodedFrame& f) {
    const Universe& universe = core.GetUniverse();
    Market& market = core.GetMarket();
    const std::string& broker = core.Config().brokerId;
    int id = f.requestId;
    switch (f.msg) {
    case Msg::ReqQryOrder: {
        CThostFtdcQryOrderField q{};
        f.Field(q);
        std::vector<CThostFtdcOrderField> out;
        for (const OrderEntry& o : account.Orders())
            if (Matches(q.InstrumentID, o.field.InstrumentID) && Matches(q.ExchangeID, o.field.ExchangeID) &&
                Matches(q.OrderSysID, o.field.OrderSysID))
                out.push_back(o.field);
        ReplyList(peer, Msg::RspQryOrder, id, out);
        return true;
    }
    case Msg::ReqQryTrade: {
        CThostFtdcQryTradeField q{};
        f.Field(q);
        std::vector<CThostFtdcTradeField> out;
        for (const TradeInfo& t : account.Trades())
            if (Matches(q.InstrumentID, t.field.InstrumentID) && Matches(q.ExchangeID, t.field.ExchangeID) &&
                Matches(q.TradeID, t.field.TradeID))
                out.push_back(t.field);
        ReplyList(peer, Msg::RspQryTrade, id, out);
        return true;
    }
    case Msg::ReqQryInvestorPosition: {
        CThostFtdcQryInvestorPositionField q{};
        f.Field(q);
        core.CatchUpAccount(account);
        std::vector<CThostFtdcInvestorPositionField> out;
        for (const auto& p : account.PositionFields(universe, market))
            if (Matches(q.InstrumentID, p.InstrumentID)) out.push_back(p);
        ReplyList(peer, Msg::RspQryInvestorPosition, id, out);
        return true;
    }
    case Msg::ReqQryTradingAccount: {
        core.CatchUpAccount(account);
        std::vector<CThostFtdcTradingAccountField> out{account.AccountField(universe, market)};
        ReplyList(peer, Msg::RspQryTradingAccount, id, out);
        return true;
    }
    case Msg::ReqQryInvestor: {
        std::vector<CThostFtdcInvestorField> out{account.InvestorField()};
        ReplyList(peer, Msg::RspQryInvestor, id, out);
        return true;
    }
    case Msg::ReqQryInstrumentMarginRate: {
        CThostFtdcQryInstrumentMarginRateField q{};
        f.Field(q);
        std::vector<CThostFtdcInstrumentMarginRateField> out;
        for (const Instrument& in : universe.All()) {
            if (!Matches(q.InstrumentID, in.id)) continue;
            CThostFtdcInstrumentMarginRateField r{};
            SetText(r.InstrumentID, in.id);
            r.InvestorRange = InvestorRange::All;
            SetText(r.BrokerID, broker);
            SetText(r.InvestorID, account.Id());
            r.HedgeFlag = q.HedgeFlag ? q.HedgeFlag : HedgeFlag::Speculation;
            r.LongMarginRatioByMoney = r.ShortMarginRatioByMoney = in.marginRatio;
            out.push_back(r);
        }
        ReplyList(peer, Msg::RspQryInstrumentMarginRate, id, out);
        return true;
    }
    case Msg::ReqQryInstrumentCommissionRate: {
        // Commission is set per product, and the answer names the product, as a counter's does.
        CThostFtdcQryInstrumentCommissionRateField q{};
        f.Field(q);
        std::vector<CThostFtdcInstrumentCommissionRateField> out;
        std::set<std::string> products;
        for (const Instrument& in : universe.All()) {
            if (!Matches(q.InstrumentID, in.id) || !products.insert(in.productId).second) continue;
            CThostFtdcInstrumentCommissionRateField r{};
            SetText(r.InstrumentID, in.productId);
            r.InvestorRange = InvestorRange::All;
            SetText(r.BrokerID, broker);
            SetText(r.InvestorID, account.Id());
            r.OpenRatioByMoney = in.openByMoney;
            r.OpenRatioByVolume = in.openByVolume;
            r.CloseRatioByMoney = in.closeByMoney;
            r.CloseRatioByVolume = in.closeByVolume;
            r.CloseTodayRatioByMoney = in.closeTodayByMoney;
            r.CloseTodayRatioByVolume = in.closeTodayByVolume;
            out.push_back(r);
        }
        ReplyList(peer, Msg::RspQryInstrumentCommissionRate, id, out);
        return true;
    }
    case Msg::ReqQryInstrument: {
        CThostFtdcQryInstrumentField q{};
        f.Field(q);
        std::vector<const Instrument*> listed;
        listed.reserve(universe.Size());
        for (const Instrument& in : universe.All())
            if (Matches(q.InstrumentID, in.id) && Matches(q.ExchangeID, in.exchange) && Matches(q.ProductID, in.productId))
                listed.push_back(&in);
        ReplyEach<CThostFtdcInstrumentField>(
            peer, Msg::RspQryInstrument, id, listed.size(),
            [&listed](std::size_t i, CThostFtdcInstrumentField& field) { field = InstrumentField(*listed[i]); });
        return true;
    }
    case Msg::ReqQryDepthMarketData: {
        CThostFtdcQryDepthMarketDataField q{};
        f.Field(q);
        std::vector<int> listed;
        for (const Instrument& in : universe.All())
            if (Matches(q.InstrumentID, in.id)) listed.push_back(in.index);
        ReplyEach<CThostFtdcDepthMarketDataField>(peer, Msg::RspQryDepthMarketData, id, listed.size(),
                                                  [&](std::size_t i, CThostFtdcDepthMarketDataField& field) {
                                                      core.CatchUp(listed[i]);
                                                      market.Fill(listed[i], field);
                                                  });
        return true;
    }
    case Msg::ReqQrySettlementInfo: {
        CThostFtdcQrySettlementInfoField q{};
        f.Field(q);
        std::string day, text, problem;
        std::vector<CThostFtdcSettlementInfoField> out;
        const bool found = core.Statement(account, q.TradingDay, day, text, problem);
        if (!problem.empty()) {
            ReplyError(peer, Msg::RspQrySettlementInfo, id, Error::StatementUnreadable);
            return true;
        }
        if (found) {
            CThostFtdcSettlementInfoField piece{};
            SetText(piece.TradingDay, day);
            piece.SettlementID = 1;
            SetText(piece.BrokerID, broker);
            SetText(piece.InvestorID, account.Id());
            // A counter cuts the statement into pieces of the field's size wherever that
            // falls, so a character may be split between two pieces: readers join them
            // before converting.
            for (std::size_t at = 0; at < text.size(); at += sizeof piece.Content - 1) {
                ++piece.SequenceNo;
                std::memset(piece.Content, 0, sizeof piece.Content);
                text.copy(piece.Content, sizeof piece.Content - 1, at);
                out.push_back(piece);
            }
        }
        ReplyList(peer, Msg::RspQrySettlementInfo, id, out);
        return true;
    }
    case Msg::ReqQryNotice: {
        // Line breaks of a notice travel as ESC, as a counter sends them.
        std::string text;
        for (const std::string& n : core.Config().notices) {
            if (!text.empty()) text += '\x1B';
            text += n;
        }
        for (char& c : text)
            if (c == '\n') c = '\x1B';
        std::vector<CThostFtdcNoticeField> out;
        CThostFtdcNoticeField piece{};
        SetText(piece.BrokerID, broker);
        int label = 0;
        for (const std::string& chunk : GbkChunks(Platform::Utf8ToGbk(text), sizeof piece.Content - 1)) {
            SetText(piece.Content, chunk);
            char seq[8];
            std::snprintf(seq, sizeof seq, "%02d", ++label % 100);
            SetText(piece.SequenceLabel, seq);
            out.push_back(piece);
        }
        ReplyList(peer, Msg::RspQryNotice, id, out);
        return true;
    }
    case Msg::ReqQrySettlementInfoConfirm: {
        std::vector<CThostFtdcSettlementInfoConfirmField> out;
        if (const auto* c = account.Confirmation()) out.push_back(*c);
        ReplyList(peer, Msg::RspQrySettlementInfoConfirm, id, out);
        return true;
    }
    case Msg::ReqQryCFMMCTradingAccountKey: {
        std::vector<CThostFtdcCFMMCTradingAccountKeyField> out;
        if (!core.Config().marginMonitoringKeys) {
            ReplyList(peer, Msg::RspQryCFMMCTradingAccountKey, id, out);
            return true;
        }
        CThostFtdcCFMMCTradingAccountKeyField k{};
        SetText(k.BrokerID, broker);
        SetText(k.ParticipantID, core.Config().participantId);
        SetText(k.AccountID, account.Id());
        std::string seed = account.Id() + core.TradingDay();
        std::uint32_t h = 2166136261u;
        for (char c : seed) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
        k.KeyID = static_cast<int>(h % 1000) + 1;
        char key[24];
        std::snprintf(key, sizeof key, "%08X%08X", h, h * 2654435761u);
        SetText(k.CurrentKey, key);
        out.push_back(k);
        ReplyList(peer, Msg::RspQryCFMMCTradingAccountKey, id, out);
        return true;
    }
    case Msg::ReqQryTransferSerial: {
        CThostFtdcQryTransferSerialField q{};
        f.Field(q);
        std::vector<CThostFtdcTransferSerialField> out;
        for (const auto& t : account.Transfers())
            if (Matches(q.BankID, t.BankID)) out.push_back(t);
        ReplyList(peer, Msg::RspQryTransferSerial, id, out);
        return true;
    }
    case Msg::ReqQryAccountregister: {
        CThostFtdcQryAccountregisterField q{};
        f.Field(q);
        std::vector<CThostFtdcAccountregisterField> out;
        for (const BankAccountConfig& b : account.Config().bankAccounts) {
            if (!Matches(q.BankID, b.bankId)) continue;
            CThostFtdcAccountregisterField r{};
            SetText(r.TradeDay, core.TradingDay());
            SetText(r.BankID, b.bankId);
            SetText(r.BankBranchID, b.branchId);
            SetText(r.BankAccount, b.account);
            SetText(r.BrokerID, broker);
            SetText(r.AccountID, account.Id());
            r.IdCardType = '1';
            SetText(r.IdentifiedCardNo, account.Config().identifiedCardNo);
            SetUtf8(r.CustomerName, account.Config().name);
            SetText(r.CurrencyID, "CNY");
            r.OpenOrDestroy = '1';
            SetText(r.RegDate, core.TradingDay());
            r.CustType = '0';
            r.BankAccType = '1';
            out.push_back(r);
        }
        ReplyList(peer, Msg::RspQryAccountregister, id, out);
        return true;
    }
    case Msg::ReqQryContractBank: {
        CThostFtdcQryContractBankField q{};
        f.Field(q);
        std::vector<CThostFtdcContractBankField> out;
        for (const ContractBankConfig& b : core.Config().banks) {
            if (!Matches(q.BankID, b.id)) continue;
            CThostFtdcContractBankField r{};
            SetText(r.BrokerID, broker);
            SetText(r.BankID, b.id);
            SetText(r.BankBrchID, b.branchId);
            SetUtf8(r.BankName, b.name);
            out.push_back(r);
        }
        ReplyList(peer, Msg::RspQryContractBank, id, out);
        return true;
    }
    case Msg::ReqQryTradingNotice: {
        // Each notice in pieces with one sequence number, ended by an empty piece.
        std::vector<CThostFtdcTradingNoticeField> out;
        int sequence = 0;
        for (const std::string& notice : core.Config().tradingNotices) {
            CThostFtdcTradingNoticeField piece{};
            SetText(piece.BrokerID, broker);
            piece.InvestorRange = InvestorRange::All;
            SetText(piece.InvestorID, account.Id());
            piece.SequenceSeries = 1;
            SetText(piece.SendTime, "08:30:00");
            piece.SequenceNo = ++sequence;
            for (const std::string& chunk : GbkChunks(Platform::Utf8ToGbk(notice), sizeof piece.FieldContent - 1)) {
                SetText(piece.FieldContent, chunk);
                out.push_back(piece);
            }
            piece.FieldContent[0] = 0;
            out.push_back(piece);
        }
        ReplyList(peer, Msg::RspQryTradingNotice, id, out);
        return true;
    }
    case Msg::ReqQryBrokerTradingParams: {
        CThostFtdcBrokerTradingParamsField p{};
        SetText(p.BrokerID, broker);
        SetText(p.InvestorID, account.Id());
        p.MarginPriceType = MarginPriceType::OpenPrice;
        p.Algorithm = Algorithm::All;
        p.AvailIncludeCloseProfit = IncludeCloseProfit::Include;
        SetText(p.CurrencyID, "CNY");
        std::vector<CThostFtdcBrokerTradingParamsField> out{p};
        ReplyList(peer, Msg::RspQryBrokerTradingParams, id, out);
        return true;
    }
    case Msg::ReqQryInvestorPositionDetail:
    case Msg::ReqQueryInvestorOpenPosition: {
        // The current lots, or (the start-of-day query) the lots as the day began.
        CThostFtdcQryInvestorPositionDetailField q{};
        CThostFtdcQryInvestorOpenPositionField open{};
        bool startOfDay = f.msg == Msg::ReqQueryInvestorOpenPosition;
        const char* filter = startOfDay ? (f.Field(open), open.InstrumentID) : (f.Field(q), q.InstrumentID);
        core.CatchUpAccount(account);
        std::vector<Detail> lots;
        if (startOfDay) {
            lots = account.StartDetails();
        } else {
            lots.assign(account.Details().begin(), account.Details().end());
            lots.insert(lots.end(), account.ClosedDetails().begin(), account.ClosedDetails().end());
        }
        std::vector<CThostFtdcInvestorPositionDetailField> out;
        for (const auto& d : account.DetailFields(lots, universe, market))
            if (Matches(filter, d.InstrumentID)) out.push_back(d);
        ReplyList(peer, startOfDay ? Msg::RspQueryInvestorOpenPosition : Msg::RspQryInvestorPositionDetail, id, out);
        return true;
    }
    case Msg::ReqQryInvestorPositionCombineDetail:
    case Msg::ReqQueryInvestorOpenCombinePosition: {
        // Combination positions are not formed by this broker: the answer is empty.
        std::vector<CThostFtdcInvestorPositionCombineDetailField> out;
        ReplyList(peer,
                  f.msg == Msg::ReqQueryInvestorOpenCombinePosition ? Msg::RspQueryInvestorOpenCombinePosition
                                                                    : Msg::RspQryInvestorPositionCombineDetail,
                  id, out);
        return true;
    }
    case Msg::ReqQueryMaxOrderVolume: {
        CThostFtdcQueryMaxOrderVolumeField q{};
        f.Field(q);
        q.MaxVolume = core.Engine().MaxOrderVolume(account, q);
        std::vector<CThostFtdcQueryMaxOrderVolumeField> out{q};
        ReplyList(peer, Msg::RspQueryMaxOrderVolume, id, out);
        return true;
    }
    default:
        return false;
    }
}

}  // namespace Sim
