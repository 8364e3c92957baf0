// Query answers, built from the broker's state at the moment of the query.
#include "sim/Queries.h"

#include <cstdio>
#include <cstring>
#include <set>

#include "platform/TextCodec.h"
#include "sim/BrokerCore.h"
#include "sim/Delivery.h"
#include "sim/FeeTable.h"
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

// The records of the day (orders or trades) that the query's filter keeps, each as it
// stands when its piece is made: records that come while the answer is sent are left
// for the flow, which tells them.
template <class Field, class Records, class Keep>
void ReplyRecordsOfTheDay(Peer& peer, Msg msg, int id, Records records, Keep keep) {
    ReplyWalk<Field>(peer, msg, id,
                     [records, keep, i = std::size_t{0}, n = records().size()](Field& field) mutable {
                         for (n = std::min(n, records().size()); i < n;) {
                             const Field record = records()[i++].field;
                             if (keep(record)) {
                                 field = record;
                                 return true;
                             }
                         }
                         return false;
                     });
}

// The orders of the day when asked.
void Orders(BrokerCore&, Account& account, Peer& peer, const DecodedFrame& f) {
    CThostFtdcQryOrderField q{};
    f.Field(q);
    ReplyRecordsOfTheDay<CThostFtdcOrderField>(
        peer, Msg::RspQryOrder, f.requestId, [&account]() -> const auto& { return account.Orders(); },
        [q](const CThostFtdcOrderField& o) {
            return Matches(q.InstrumentID, o.InstrumentID) && Matches(q.ExchangeID, o.ExchangeID) &&
                   Matches(q.OrderSysID, o.OrderSysID);
        });
}

// The trades of the day.
void Trades(BrokerCore&, Account& account, Peer& peer, const DecodedFrame& f) {
    CThostFtdcQryTradeField q{};
    f.Field(q);
    ReplyRecordsOfTheDay<CThostFtdcTradeField>(
        peer, Msg::RspQryTrade, f.requestId, [&account]() -> const auto& { return account.Trades(); },
        [q](const CThostFtdcTradeField& t) {
            return Matches(q.InstrumentID, t.InstrumentID) && Matches(q.ExchangeID, t.ExchangeID) &&
                   Matches(q.TradeID, t.TradeID);
        });
}

// The positions, valued at the market.
void Positions(BrokerCore& core, Account& account, Peer& peer, const DecodedFrame& f) {
    const Universe& universe = core.GetUniverse();
    Market& market = core.GetMarket();
    const int id = f.requestId;
    CThostFtdcQryInvestorPositionField q{};
    f.Field(q);
    core.CatchUpAccount(account);
    std::vector<CThostFtdcInvestorPositionField> out;
    for (const auto& p : account.PositionFields(universe, market))
        if (Matches(q.InstrumentID, p.InstrumentID)) out.push_back(p);
    ReplyList(peer, Msg::RspQryInvestorPosition, id, std::move(out));
}

// The funds, valued at the market.
void Funds(BrokerCore& core, Account& account, Peer& peer, const DecodedFrame& f) {
    const Universe& universe = core.GetUniverse();
    Market& market = core.GetMarket();
    const int id = f.requestId;
    core.CatchUpAccount(account);
    ReplyList(peer, Msg::RspQryTradingAccount, id,
              std::vector<CThostFtdcTradingAccountField>{account.AccountField(universe, market)});
}

// The investor.
void Investor(BrokerCore&, Account& account, Peer& peer, const DecodedFrame& f) {
    const int id = f.requestId;
    ReplyList(peer, Msg::RspQryInvestor, id, std::vector<CThostFtdcInvestorField>{account.InvestorField()});
}

// The margin rates of the instruments.
void MarginRates(BrokerCore& core, Account& account, Peer& peer, const DecodedFrame& f) {
    const int id = f.requestId;
    CThostFtdcQryInstrumentMarginRateField q{};
    f.Field(q);
    ReplyWalk<CThostFtdcInstrumentMarginRateField>(
        peer, Msg::RspQryInstrumentMarginRate, id,
        [&core, &account, q, i = std::size_t{0}](CThostFtdcInstrumentMarginRateField& r) mutable {
            const Universe& instruments = core.GetUniverse();
            while (i < instruments.Size()) {
                const Instrument& in = instruments.At(static_cast<int>(i++));
                if (!Matches(q.InstrumentID, in.id)) continue;
                SetText(r.InstrumentID, in.id);
                r.InvestorRange = InvestorRange::All;
                SetText(r.BrokerID, core.Config().brokerId);
                SetText(r.InvestorID, account.Id());
                r.HedgeFlag = q.HedgeFlag ? q.HedgeFlag : HedgeFlag::Speculation;
                r.LongMarginRatioByMoney = r.ShortMarginRatioByMoney = in.marginRatio;
                return true;
            }
            return false;
        });
}

// The fee rates, by product (or contract).
void CommissionRates(BrokerCore& core, Account& account, Peer& peer, const DecodedFrame& f) {
    const Universe& universe = core.GetUniverse();
    const std::string& broker = core.Config().brokerId;
    const int id = f.requestId;
    // Commission is set per product, and the answer names the product, as a counter's
    // does; for a product whose months are charged differently, per contract, and the
    // answer names the contract.
    CThostFtdcQryInstrumentCommissionRateField q{};
    f.Field(q);
    std::vector<CThostFtdcInstrumentCommissionRateField> out;
    std::set<std::string> answered;
    for (const Instrument& in : universe.All()) {
        const std::string& key = FeesVaryByMonth(in.productId) ? in.id : in.productId;
        if (!Matches(q.InstrumentID, in.id) || !answered.insert(key).second) continue;
        CThostFtdcInstrumentCommissionRateField r{};
        SetText(r.InstrumentID, key);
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
    ReplyList(peer, Msg::RspQryInstrumentCommissionRate, id, std::move(out));
}

// The instruments.
void Instruments(BrokerCore& core, Account&, Peer& peer, const DecodedFrame& f) {
    const int id = f.requestId;
    CThostFtdcQryInstrumentField q{};
    f.Field(q);
    ReplyWalk<CThostFtdcInstrumentField>(
        peer, Msg::RspQryInstrument, id,
        [&core, q, i = std::size_t{0}](CThostFtdcInstrumentField& field) mutable {
            const Universe& instruments = core.GetUniverse();
            while (i < instruments.Size()) {
                const Instrument& in = instruments.At(static_cast<int>(i++));
                if (Matches(q.InstrumentID, in.id) && Matches(q.ExchangeID, in.exchange) &&
                    Matches(q.ProductID, in.productId)) {
                    field = InstrumentField(in);
                    return true;
                }
            }
            return false;
        });
}

// The instruments' quotes as they stand now.
void Quotes(BrokerCore& core, Account&, Peer& peer, const DecodedFrame& f) {
    const int id = f.requestId;
    CThostFtdcQryDepthMarketDataField q{};
    f.Field(q);
    ReplyWalk<CThostFtdcDepthMarketDataField>(
        peer, Msg::RspQryDepthMarketData, id,
        [&core, q, i = std::size_t{0}](CThostFtdcDepthMarketDataField& field) mutable {
            const Universe& instruments = core.GetUniverse();
            while (i < instruments.Size()) {
                const Instrument& in = instruments.At(static_cast<int>(i++));
                if (!Matches(q.InstrumentID, in.id)) continue;
                core.CatchUp(in.index);
                core.FillQuote(in.index, field);
                return true;
            }
            return false;
        });
}

// A day's settlement statement, in pieces.
void Statement(BrokerCore& core, Account& account, Peer& peer, const DecodedFrame& f) {
    const std::string& broker = core.Config().brokerId;
    const int id = f.requestId;
    CThostFtdcQrySettlementInfoField q{};
    f.Field(q);
    if (Text(q.TradingDay).size() == 6) {
        ReplyError(peer, Msg::RspQrySettlementInfo, id, Error::NoMonthStatement);
        return;
    }
    std::string day, text, problem;
    const bool found = core.Statement(account, q.TradingDay, day, text, problem);
    if (!problem.empty()) {
        ReplyError(peer, Msg::RspQrySettlementInfo, id, Error::StatementUnreadable);
        return;
    }
    if (!found) text.clear();
    CThostFtdcSettlementInfoField piece{};
    SetText(piece.TradingDay, day);
    piece.SettlementID = 1;
    SetText(piece.BrokerID, broker);
    SetText(piece.InvestorID, account.Id());
    // A counter cuts the statement into pieces of the field's size wherever that
    // falls, so a character may be split between two pieces: readers join them
    // before converting.
    constexpr std::size_t kPiece = sizeof piece.Content - 1;
    const std::size_t pieces = (text.size() + kPiece - 1) / kPiece;  // before the text moves into the answer
    ReplyEach<CThostFtdcSettlementInfoField>(
        peer, Msg::RspQrySettlementInfo, id, pieces,
        [text = std::move(text), piece](std::size_t i, CThostFtdcSettlementInfoField& field) {
            field = piece;
            field.SequenceNo = static_cast<int>(i + 1);
            text.copy(field.Content, kPiece, i * kPiece);
        });
}

// The broker's notices.
void Notices(BrokerCore& core, Account&, Peer& peer, const DecodedFrame& f) {
    const std::string& broker = core.Config().brokerId;
    const int id = f.requestId;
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
    ReplyList(peer, Msg::RspQryNotice, id, std::move(out));
}

// The day's settlement confirmation.
void Confirmation(BrokerCore&, Account& account, Peer& peer, const DecodedFrame& f) {
    const int id = f.requestId;
    std::vector<CThostFtdcSettlementInfoConfirmField> out;
    if (const auto* c = account.Confirmation()) out.push_back(*c);
    ReplyList(peer, Msg::RspQrySettlementInfoConfirm, id, std::move(out));
}

// The key of the margin-monitoring centre.
void MonitoringKey(BrokerCore& core, Account& account, Peer& peer, const DecodedFrame& f) {
    const std::string& broker = core.Config().brokerId;
    const int id = f.requestId;
    std::vector<CThostFtdcCFMMCTradingAccountKeyField> out;
    if (!core.Config().marginMonitoringKeys) {
        ReplyList(peer, Msg::RspQryCFMMCTradingAccountKey, id, std::move(out));
        return;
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
    ReplyList(peer, Msg::RspQryCFMMCTradingAccountKey, id, std::move(out));
}

// The day's transfers.
void Transfers(BrokerCore&, Account& account, Peer& peer, const DecodedFrame& f) {
    const int id = f.requestId;
    CThostFtdcQryTransferSerialField q{};
    f.Field(q);
    std::vector<CThostFtdcTransferSerialField> out;
    for (const auto& t : account.Transfers())
        if (Matches(q.BankID, t.BankID)) out.push_back(t);
    ReplyList(peer, Msg::RspQryTransferSerial, id, std::move(out));
}

// The investor's bank accounts.
void BankAccounts(BrokerCore& core, Account& account, Peer& peer, const DecodedFrame& f) {
    const std::string& broker = core.Config().brokerId;
    const int id = f.requestId;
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
    ReplyList(peer, Msg::RspQryAccountregister, id, std::move(out));
}

// The banks the broker works with.
void Banks(BrokerCore& core, Account&, Peer& peer, const DecodedFrame& f) {
    const std::string& broker = core.Config().brokerId;
    const int id = f.requestId;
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
    ReplyList(peer, Msg::RspQryContractBank, id, std::move(out));
}

// The trading notices.
void TradingNotices(BrokerCore& core, Account& account, Peer& peer, const DecodedFrame& f) {
    const std::string& broker = core.Config().brokerId;
    const int id = f.requestId;
    // Each notice in pieces with one sequence number, ended by an empty piece: the
    // broker's, then the investor's own (the delivered lots no session of the investor was
    // told of yet, this day's change's and earlier ones'). Each carries the time it is
    // sent, on the broker's clock.
    std::vector<CThostFtdcTradingNoticeField> out;
    int sequence = 0;
    const std::string sent = TimeText(core.Now());
    std::vector<std::string> notices = core.Config().tradingNotices;
    const std::size_t everyones = notices.size();
    const std::vector<Delivery> untold = account.Untold();
    if (const std::string delivered = DeliveryNotice(untold); !delivered.empty()) notices.push_back(delivered);
    for (const std::string& notice : notices) {
        CThostFtdcTradingNoticeField piece{};
        SetText(piece.BrokerID, broker);
        piece.InvestorRange = sequence < static_cast<int>(everyones) ? InvestorRange::All : InvestorRange::Single;
        SetText(piece.InvestorID, account.Id());
        piece.SequenceSeries = 1;
        SetText(piece.SendTime, sent);
        piece.SequenceNo = ++sequence;
        for (const std::string& chunk : GbkChunks(Platform::Utf8ToGbk(notice), sizeof piece.FieldContent - 1)) {
            SetText(piece.FieldContent, chunk);
            out.push_back(piece);
        }
        piece.FieldContent[0] = 0;
        out.push_back(piece);
    }
    ReplyList(peer, Msg::RspQryTradingNotice, id, std::move(out));
    // Told once the session has the answer: those lots are not told again.
    if (!untold.empty())
        peer.WhenWritten([&core, &account, untold] { core.DeliveriesTold(account, untold); });
}

// The broker's trading parameters.
void BrokerParams(BrokerCore& core, Account& account, Peer& peer, const DecodedFrame& f) {
    const std::string& broker = core.Config().brokerId;
    const int id = f.requestId;
    CThostFtdcBrokerTradingParamsField p{};
    SetText(p.BrokerID, broker);
    SetText(p.InvestorID, account.Id());
    p.MarginPriceType = MarginPriceType::OpenPrice;
    p.Algorithm = Algorithm::All;
    p.AvailIncludeCloseProfit = IncludeCloseProfit::Include;
    SetText(p.CurrencyID, "CNY");
    ReplyList(peer, Msg::RspQryBrokerTradingParams, id, std::vector<CThostFtdcBrokerTradingParamsField>{p});
}

// The lots held now, or at the start of the day.
void PositionDetails(BrokerCore& core, Account& account, Peer& peer, const DecodedFrame& f) {
    const int id = f.requestId;
    // The current lots, or (the start-of-day query) the lots as the day began. Those
    // stand still all day, and the lots closed today only grow; the open lots change
    // in place as trades close them, so they are taken as they stand now.
    CThostFtdcQryInvestorPositionDetailField q{};
    CThostFtdcQryInvestorOpenPositionField open{};
    const bool startOfDay = f.msg == Msg::ReqQueryInvestorOpenPosition;
    std::string filter = startOfDay ? (f.Field(open), open.InstrumentID) : (f.Field(q), q.InstrumentID);
    std::vector<Detail> lots;
    if (!startOfDay) lots.assign(account.Details().begin(), account.Details().end());
    ReplyWalk<CThostFtdcInvestorPositionDetailField>(
        peer, startOfDay ? Msg::RspQueryInvestorOpenPosition : Msg::RspQryInvestorPositionDetail, id,
        [&core, &account, startOfDay, filter = std::move(filter), lots = std::move(lots), i = std::size_t{0},
         closed = startOfDay ? 0 : account.ClosedDetails().size()](
            CThostFtdcInvestorPositionDetailField& field) mutable {
            const std::vector<Detail>& first = startOfDay ? account.StartDetails() : lots;
            for (closed = std::min(closed, account.ClosedDetails().size()); i < first.size() + closed; ++i) {
                const Detail& d = i < first.size() ? first[i] : account.ClosedDetails()[i - first.size()];
                if (!Matches(filter.c_str(), d.instrument)) continue;
                const Instrument* in = core.GetUniverse().Find(d.instrument);
                if (in) core.CatchUp(in->index);
                if (account.DetailField(d, core.GetUniverse(), core.GetMarket(), field)) {
                    ++i;
                    return true;
                }
            }
            return false;
        });
}

// Combination positions.
void CombinationDetails(BrokerCore&, Account&, Peer& peer, const DecodedFrame& f) {
    const int id = f.requestId;
    // Combination positions are not formed by this broker: the answer is empty.
    ReplyList(peer,
              f.msg == Msg::ReqQueryInvestorOpenCombinePosition ? Msg::RspQueryInvestorOpenCombinePosition
                                                                : Msg::RspQryInvestorPositionCombineDetail,
              id, std::vector<CThostFtdcInvestorPositionCombineDetailField>{});
}

// The largest volume an order could have now.
void MaxOrderVolume(BrokerCore& core, Account& account, Peer& peer, const DecodedFrame& f) {
    const int id = f.requestId;
    CThostFtdcQueryMaxOrderVolumeField q{};
    f.Field(q);
    q.MaxVolume = core.Engine().MaxOrderVolume(account, q);
    ReplyList(peer, Msg::RspQueryMaxOrderVolume, id, std::vector<CThostFtdcQueryMaxOrderVolumeField>{q});
}

}  // namespace

bool AnswerQuery(BrokerCore& core, Account& account, Peer& peer, const DecodedFrame& f) {
    switch (f.msg) {
    case Msg::ReqQryOrder: Orders(core, account, peer, f); return true;
    case Msg::ReqQryTrade: Trades(core, account, peer, f); return true;
    case Msg::ReqQryInvestorPosition: Positions(core, account, peer, f); return true;
    case Msg::ReqQryTradingAccount: Funds(core, account, peer, f); return true;
    case Msg::ReqQryInvestor: Investor(core, account, peer, f); return true;
    case Msg::ReqQryInstrumentMarginRate: MarginRates(core, account, peer, f); return true;
    case Msg::ReqQryInstrumentCommissionRate: CommissionRates(core, account, peer, f); return true;
    case Msg::ReqQryInstrument: Instruments(core, account, peer, f); return true;
    case Msg::ReqQryDepthMarketData: Quotes(core, account, peer, f); return true;
    case Msg::ReqQrySettlementInfo: Statement(core, account, peer, f); return true;
    case Msg::ReqQryNotice: Notices(core, account, peer, f); return true;
    case Msg::ReqQrySettlementInfoConfirm: Confirmation(core, account, peer, f); return true;
    case Msg::ReqQryCFMMCTradingAccountKey: MonitoringKey(core, account, peer, f); return true;
    case Msg::ReqQryTransferSerial: Transfers(core, account, peer, f); return true;
    case Msg::ReqQryAccountregister: BankAccounts(core, account, peer, f); return true;
    case Msg::ReqQryContractBank: Banks(core, account, peer, f); return true;
    case Msg::ReqQryTradingNotice: TradingNotices(core, account, peer, f); return true;
    case Msg::ReqQryBrokerTradingParams: BrokerParams(core, account, peer, f); return true;
    case Msg::ReqQryInvestorPositionDetail:
    case Msg::ReqQueryInvestorOpenPosition: PositionDetails(core, account, peer, f); return true;
    case Msg::ReqQryInvestorPositionCombineDetail:
    case Msg::ReqQueryInvestorOpenCombinePosition: CombinationDetails(core, account, peer, f); return true;
    case Msg::ReqQueryMaxOrderVolume: MaxOrderVolume(core, account, peer, f); return true;
    default: return false;
    }
}

}  // namespace Sim
