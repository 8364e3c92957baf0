// Order handling and matching.
#include "sim/TradingEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/TextCodec.h"
#include "sim/BrokerCore.h"
#include "sim/Errors.h"
#include "sim/ExchangeRules.h"
#include "sim/FieldText.h"
#include "sim/Replies.h"
#include "sim/SimLog.h"
#include "tradeapi/TradeApiCodes.h"

namespace Sim {

using namespace TradeApi;
using Wire::Msg;

namespace {

// The test for 0 comes first because strchr also finds the string's own terminator: without it a
// field the client left unset would pass as a member of each set.
bool OneOf(char c, const char* set) { return c != 0 && std::strchr(set, c) != nullptr; }

// The side of the position an order closes, which is the opposite of its own: a buy closes a short
// position, a sell a long one. It means something only for closing offsets; CounterCheck asks for
// it after opening orders have returned.
char HeldDirection(const CThostFtdcInputOrderField& o) {
    return o.Direction == Direction::Buy ? PosiDirection::Short : PosiDirection::Long;
}

// An order that must not rest: market orders and immediate-or-cancel ones.
bool Immediate(const CThostFtdcOrderField& o) {
    return o.OrderPriceType == OrderPriceType::AnyPrice || o.TimeCondition == TimeCondition::IOC;
}

// Why an order of a product that does not trade now is refused, and when the product
// opens ("21:00", or "1月4日 9:00" on another day; 0: not known), in the 80 bytes the
// order's status text has.
std::string NotTradingText(const std::string& product, TimeMs now, TimeMs opens) {
    std::string text = product + " 当前不在交易时段";
    if (opens == 0) return text;
    const ChinaClockTime at = ToChina(opens);
    // The longest text, such as "12月31日 21:00", takes 16 bytes in UTF-8 (three for each Chinese
    // character) and the terminator, so 32 are enough.
    char when[32];
    if (DateText(opens) == DateText(now))
        std::snprintf(when, sizeof when, "%d:%02d", at.hour, at.minute);
    else
        std::snprintf(when, sizeof when, "%d月%d日 %d:%02d", at.month, at.day, at.hour, at.minute);
    return text + "，" + when + " 开始交易";
}

// The status texts of an order's usual returns, converted to GBK once rather than
// looked up for each return.
struct StatusTexts {
    std::string submitted = Platform::Utf8ToGbk("报单已提交");
    std::string queueing = Platform::Utf8ToGbk("未成交");
    std::string allTraded = Platform::Utf8ToGbk("全部成交");
    std::string partTraded = Platform::Utf8ToGbk("部分成交");
    std::string canceled = Platform::Utf8ToGbk("已撤单");
    std::string partTradedCanceled = Platform::Utf8ToGbk("部分成交已撤单");
};

const StatusTexts& Statuses() {
    // Built at the first call rather than at program start, and once only even if several threads
    // get here together. Callers may keep the reference.
    static const StatusTexts texts;
    return texts;
}

}  // namespace

// ---------------------------------------------------------------- insertion

void TradingEngine::RejectInsert(Account& account, Peer& peer, const CThostFtdcInputOrderField& input, int requestId,
                                 const ErrorCode& error) {
    // A refusal goes out twice: as the answer to the request, to the peer that sent it, and as an
    // error return emitted for the account. Both carry the input as Insert completed it, with the
    // order reference it may have filled in. No order is recorded.
    ReplyError(peer, Msg::RspOrderInsert, requestId, error, &input);
    CThostFtdcRspInfoField info = RspInfo(error);
    core_.Emit(account, Msg::ErrRtnOrderInsert, &input, &info);
}

// Checks the request in a fixed order and refuses at the first failure, before any change to the
// account is begun. What passes becomes an order inside one BeginChange/EndChange pair, through
// Accept for an immediate order or HoldConditional for a conditional one.
void TradingEngine::Insert(Account& account, Peer& peer, const SessionRef& session,
                           const CThostFtdcInputOrderField& input, int requestId) {
    CThostFtdcInputOrderField in = input;
    const std::string& broker = core_.Config().brokerId;
    // An order sent without a reference gets the account's highest plus one: after 41 it is "42".
    // This is done before the first possible refusal, so that a refusal names the reference too.
    if (in.OrderRef[0] == 0) SetText(in.OrderRef, std::to_string(account.MaxOrderRef() + 1));
    auto reject = [&](const ErrorCode& e) { RejectInsert(account, peer, in, requestId, e); };

    // An empty broker or investor id stands for the session's own; only one that is filled in and
    // differs is refused.
    if ((in.BrokerID[0] && broker != in.BrokerID) || (in.InvestorID[0] && account.Id() != in.InvestorID))
        return reject(Error::NoPrivilege);
    if (!account.Confirmation()) return reject(Error::SettlementNotConfirmed);
    const Instrument* inst = core_.GetUniverse().Find(in.InstrumentID);
    if (!inst) return reject(Error::InstrumentNotFound);
    if (!inst->IsFuture()) return reject(Error::Unsupported);  // options and combinations only quote
    // Whatever is not "immediately" counts as conditional, and of those only the price conditions
    // are taken. The flag also widens the allowed price types, requires a stop price and puts off
    // the money and position check.
    const bool conditional = in.ContingentCondition != ContingentCondition::Immediately;
    if (conditional && !IsPriceCondition(in.ContingentCondition)) return reject(Error::Unsupported);
    // A conditional order may also take its price from the quote when it is triggered.
    const char* priceTypes = conditional ? "12456789ABCDEF" : "12";
    char offset = in.CombOffsetFlag[0];
    // Later steps rely on these checks. A NaN limit, for one, would compare false against both
    // daily limits in Accept and slip past them. With a volume of 5, a minimum of 3 is accepted
    // and one of 6 refused. A market order may carry a minimum without being marked IOC, as
    // NewOrder makes it IOC anyway.
    if (!OneOf(in.Direction, "01") || !OneOf(offset, "01234") || !OneOf(in.CombHedgeFlag[0], "123") ||
        !OneOf(in.OrderPriceType, priceTypes) || !OneOf(in.TimeCondition, "13") || !OneOf(in.VolumeCondition, "123") ||
        in.VolumeTotalOriginal <= 0 ||
        // A minimum volume goes with FAK only, between one lot and the order's volume.
        (in.VolumeCondition == VolumeCondition::Min &&
         ((in.TimeCondition != TimeCondition::IOC && in.OrderPriceType != OrderPriceType::AnyPrice) ||
          in.MinVolume < 1 || in.MinVolume > in.VolumeTotalOriginal)) ||
        (in.OrderPriceType == OrderPriceType::LimitPrice && !std::isfinite(in.LimitPrice)) ||
        (conditional && !(std::isfinite(in.StopPrice) && in.StopPrice > 0)))
        return reject(Error::BadField);
    // A reference has to be new only within its front and session, so two sessions of one investor
    // may both use "1". Action finds orders by the same three values.
    if (account.OrderRefUsed(session.frontId, session.sessionId, in.OrderRef)) return reject(Error::DuplicateOrderRef);
    // A conditional order is checked for money and position when it is triggered.
    if (!conditional)
        if (const ErrorCode* error = CounterCheck(account, in, *inst)) return reject(*error);

    // Accepted by the counter: the first return, then the exchange's answer and what
    // trades at once, all written as one change before any of it is sent.
    core_.BeginChange(account);
    if (conditional)
        HoldConditional(account, session, in, *inst, requestId);
    else
        Accept(account, session, in, *inst, requestId);
    // When the change could not be written, the client gets this error instead of the order's
    // returns, since those are sent only after the write.
    if (!core_.EndChange()) ReplyError(peer, Msg::RspOrderInsert, requestId, Error::NotStored, &in);
    // What it traded may meet the conditions other orders wait for.
    CheckConditions(inst->index);
}

// The broker's own check, made before the exchange's checks in Accept: money for an opening order,
// closable lots for a closing one. Returns null when the order may go on, otherwise the error to
// answer with. It reserves nothing itself.
const ErrorCode* TradingEngine::CounterCheck(Account& account, const CThostFtdcInputOrderField& in,
                                             const Instrument& inst) {
    const Universe& universe = core_.GetUniverse();
    Market& market = core_.GetMarket();
    core_.CatchUp(inst.index);
    const Quote& q = market.Get(inst.index);
    const int volume = in.VolumeTotalOriginal;
    const char offset = in.CombOffsetFlag[0];
    if (offset == OffsetFlag::Open) {
        bool anyPrice = in.OrderPriceType == OrderPriceType::AnyPrice;
        // A market order names no price, so it is costed at the day's limit on its side, the
        // furthest price Take lets it reach: the upper limit for a buy, the lower for a sell.
        double price = anyPrice ? (in.Direction == Direction::Buy ? q.upper : q.lower) : in.LimitPrice;
        double need = Account::MarginFor(inst, price, volume) + Account::CommissionFor(inst, offset, price, volume);
        core_.CatchUpAccount(account);
        // The small allowance keeps rounding from refusing an order that uses up the funds
        // exactly: a need of 5000 passes against 4999.9999999 available.
        if (need > account.Funds(universe, market).available + 1e-6) return &Error::InsufficientMoney;
        return nullptr;
    }
    Closable c = account.ClosableVolume(in.InstrumentID, HeldDirection(in), in.CombHedgeFlag[0]);
    // The exchange and the offset decide which lots count. With 3 lots of today and 2 earlier
    // ones, closing 4 fails as today-only (3 < 4) and as earlier-only (2 < 4), but passes where
    // both count (5 lots).
    switch (CloseOrderOf(inst.exchange, offset)) {
    case CloseOrder::TodayOnly: return c.today < volume ? &Error::OverCloseToday : nullptr;
    case CloseOrder::EarlierOnly: return c.yesterday < volume ? &Error::OverCloseYesterday : nullptr;
    default: return c.Total() < volume ? &Error::OverClosePosition : nullptr;
    }
}

// Fills in an order as the counter first reports it, submitted and with nothing traded. It only
// builds the record: Accept adds the local id and the trader and stores it with Update. Each call
// uses up a broker sequence number.
CThostFtdcOrderField TradingEngine::NewOrder(Account& account, const SessionRef& session,
                                             const CThostFtdcInputOrderField& in, const Instrument& inst,
                                             int requestId) {
    bool anyPrice = in.OrderPriceType == OrderPriceType::AnyPrice;
    TimeMs now = core_.Now();
    CThostFtdcOrderField o{};
    SetText(o.BrokerID, core_.Config().brokerId);
    SetText(o.InvestorID, account.Id());
    SetText(o.InstrumentID, inst.id);
    SetText(o.OrderRef, in.OrderRef);
    SetText(o.UserID, session.userId);
    o.OrderPriceType = in.OrderPriceType;
    o.Direction = in.Direction;
    o.CombOffsetFlag[0] = in.CombOffsetFlag[0];
    o.CombHedgeFlag[0] = in.CombHedgeFlag[0];
    // Whatever price a client sends with a market order is dropped, so the order's returns show 0.
    // Code that needs a price for such an order has to take the day's limit instead, as Take does.
    o.LimitPrice = anyPrice ? 0 : in.LimitPrice;
    o.VolumeTotalOriginal = in.VolumeTotalOriginal;
    // A market order is turned into IOC even if the client asked for it to stay, since without a
    // price of its own it could not rest in the book.
    o.TimeCondition = anyPrice ? TimeCondition::IOC : in.TimeCondition;
    o.VolumeCondition = in.VolumeCondition;
    o.MinVolume = in.MinVolume;
    o.ContingentCondition = in.ContingentCondition;
    o.StopPrice = in.StopPrice;
    o.ForceCloseReason = ForceCloseReason::NotForceClose;
    o.IsAutoSuspend = in.IsAutoSuspend;
    SetText(o.BusinessUnit, in.BusinessUnit);
    o.RequestID = requestId;
    SetText(o.ExchangeID, inst.exchange);
    SetText(o.ParticipantID, core_.Config().participantId);
    SetText(o.ClientID, account.Id());
    SetText(o.ExchangeInstID, inst.id);
    o.InstallID = 1;
    o.OrderSubmitStatus = OrderSubmitStatus::InsertSubmitted;
    o.NotifySequence = 1;
    SetText(o.TradingDay, core_.TradingDay());
    o.SettlementID = 1;
    o.OrderSource = OrderSource::Participant;
    o.OrderStatus = OrderStatus::Unknown;
    o.OrderType = OrderType::Normal;
    // VolumeTotal is what is still open, not the size of the order. Fill keeps VolumeTraded plus
    // VolumeTotal equal to VolumeTotalOriginal: after 2 of 5 lots they are 2 and 3.
    o.VolumeTotal = in.VolumeTotalOriginal;
    SetText(o.InsertDate, DateText(now));
    SetText(o.InsertTime, TimeText(now));
    CopyField(o.UpdateTime, o.InsertTime);
    // Front, session and OrderRef together are how a client names this order in a cancel when it
    // does not give the exchange's number.
    o.FrontID = session.frontId;
    o.SessionID = session.sessionId;
    SetText(o.UserProductInfo, session.productInfo);
    SetText(o.StatusMsg, Statuses().submitted);
    o.UserForceClose = in.UserForceClose;
    o.BrokerOrderSeq = core_.NextBrokerOrderSeq();
    return o;
}

// Plays the exchange's part for an order the counter has passed. The client sees a first
// "submitted" return in either case, then a rejection, or a "queueing" return followed by what
// Take does with the order. Insert has already begun the change this runs in.
void TradingEngine::Accept(Account& account, const SessionRef& session, const CThostFtdcInputOrderField& in,
                           const Instrument& inst, int requestId) {
    const Quote& q = core_.GetMarket().Get(inst.index);
    bool anyPrice = in.OrderPriceType == OrderPriceType::AnyPrice;
    int volume = in.VolumeTotalOriginal;
    TimeMs now = core_.Now();
    CThostFtdcOrderField o = NewOrder(account, session, in, inst, requestId);
    // Local id and trader are set before the first Update, so that the first return and all later
    // ones carry them.
    SetText(o.OrderLocalID, core_.NextOrderLocalId(inst.exchange));
    char trader[64];
    SetText(o.TraderID, BrokerCore::TraderIdOf(inst.exchange, trader));
    Update(account, o);

    // The exchange's own checks, worded as the exchanges word their rejections; an order
    // outside its product's sessions says when the product opens.
    std::string refusal;
    // The first check that fails gives the reason. Market orders skip the tick and limit checks
    // and have their own maximum volume. The 1e-9 keeps a price exactly on a daily limit valid
    // despite rounding: with an upper limit of 4000, 4000 passes and 4001 does not.
    if (!core_.InstrumentTrades(inst.index))
        refusal = NotTradingText(inst.productId, now, core_.NextOpening(inst));
    else if (volume > (anyPrice ? inst.maxMarketVolume : inst.maxLimitVolume))
        refusal = anyPrice ? "报单数量超过市价单最大下单量" : "报单数量超过限价单最大下单量";
    else if (!anyPrice && !IsOnTick(in.LimitPrice, inst.tick))
        refusal = "价格不是最小变动价位的整数倍";
    else if (!anyPrice && in.LimitPrice > q.upper + 1e-9)
        refusal = "价格超出涨停板";
    else if (!anyPrice && in.LimitPrice < q.lower - 1e-9)
        refusal = "价格跌破跌停板";
    else if (MeetsItself(account, inst.index, in.Direction == Direction::Buy,
                         anyPrice ? (in.Direction == Direction::Buy ? q.upper : q.lower) : in.LimitPrice))
        // Trading with oneself (自成交) is abnormal trading under the exchanges' rules on
        // abnormal trading (异常交易管理办法: 以自己为交易对象的自买自卖), and the exchanges'
        // systems and the counters before them refuse an order that would trade against a
        // resting order of the same client: refused whole, before anything trades, when its
        // limit reaches such an order.
        refusal = "报单将与同一客户的挂单自成交";
    // Here the order already exists, so the refusal is an order return with status Canceled and
    // not an error answer as in RejectInsert. The order stays in the account's records, without an
    // exchange number.
    if (!refusal.empty()) {
        o.OrderStatus = OrderStatus::Canceled;
        o.OrderSubmitStatus = OrderSubmitStatus::InsertRejected;
        SetUtf8(o.StatusMsg, std::string("已撤单报单被拒绝") + inst.exchange + ":" + refusal);
        SetText(o.CancelTime, TimeText(now));
        Update(account, o);
        return;
    }
    // Drawn only after the checks, so a rejected order uses up no exchange number. Rest later
    // hands the same number to the book as the order's sequence.
    o.SequenceNo = core_.NextOrderSysId(inst.exchange);
    SetNumber(o.OrderSysID, o.SequenceNo);
    o.OrderStatus = OrderStatus::NoTradeQueueing;
    o.OrderSubmitStatus = OrderSubmitStatus::Accepted;
    SetText(o.StatusMsg, Statuses().queueing);
    // Update runs first: it stores the order as queueing and gives the index by which Take looks
    // it up. Matching before that would find no working order.
    Take(account, Update(account, o));
}

// Returns a pointer into the one buffer all encodings share, good only until the next call. Update
// and Fill therefore store and emit the bytes before anything else is encoded.
const unsigned char* TradingEngine::Encode(Wire::FieldId kind, const void* field) {
    wire_.clear();
    Wire::EncodeField(kind, field, wire_);
    return reinterpret_cast<const unsigned char*>(wire_.data());
}

// The common step for each new state of an order: applied to the account first, then emitted as a
// return. The order is passed by value, so callers can go on changing their copy and call again,
// as Action does. The index returned names the order in the account.
std::size_t TradingEngine::Update(Account& account, CThostFtdcOrderField order) {
    // Encoded once, for the return and for the store.
    const unsigned char* wire = Encode(Wire::FieldId::CThostFtdcOrderField, &order);
    const std::size_t index = account.ApplyOrder(order, core_.GetUniverse(), core_.GetMarket(), wire);
    core_.EmitEncoded(account, Msg::RtnOrder, wire);
    return index;
}

// ---------------------------------------------------------------- matching

int TradingEngine::Available(int inst, bool buy, double limit, int enough) const {
    // The lots an incoming order could take, the market's and the resting orders' together,
    // counted no further than needed: for 5 wanted, 3 in the market and 4 in the book give 5.
    // Depth is told the taker's side, LotsWithin the side that rests, hence the "!".
    const int market = core_.GetMarket().Depth(inst, buy, limit, enough);
    return std::min(enough, market + book_.LotsWithin(inst, !buy, limit, enough));
}

bool TradingEngine::MeetsItself(const Account& account, int inst, bool buy, double limit) const {
    // Walks the opposite side from its back, which must hold the best price, and stops at the
    // first price out of reach. For a buy at 100 against sells at 99, 100 and 101, the first two
    // are looked at.
    const std::vector<BookOrder>* side = book_.Side(inst, !buy);
    if (!side) return false;
    for (auto o = side->rbegin(); o != side->rend() && WithinLimit(o->price, limit, buy); ++o)
        if (o->account == &account) return true;
    return false;
}

// Matches a stored, working order against the market and the resting orders, best price first,
// until it is filled or nothing is within reach. What is left is then cancelled or put to rest.
// The order must already have its exchange number and must not be in the book yet.
void TradingEngine::Take(Account& account, std::size_t index) {
    const OrderEntry* live = account.Orders().FindLive(index);
    if (!live || !live->Working() || live->instrument < 0) return;
    // A copy, because each Fill below replaces the stored order. Side, price and offset do not
    // change while it trades; the open volume does, and is followed in `remaining`.
    const CThostFtdcOrderField o = live->field;
    const int inst = live->instrument;
    Market& market = core_.GetMarket();
    core_.CatchUp(inst);
    const Quote& q = market.Get(inst);
    const bool buy = o.Direction == Direction::Buy;
    const bool anyPrice = o.OrderPriceType == OrderPriceType::AnyPrice;
    // How far into the book the order reaches: its limit, a market order the day's limit.
    const double reach = anyPrice ? (buy ? q.upper : q.lower) : o.LimitPrice;
    const int opens = o.CombOffsetFlag[0] == OffsetFlag::Open ? 1 : 0;
    int remaining = o.VolumeTotal;
    // What must trade at once or nothing does: all of a FOK order, a FAK order's minimum.
    const int least = o.VolumeCondition == VolumeCondition::Complete ? remaining
                      : o.VolumeCondition == VolumeCondition::Min    ? std::max(1, o.MinVolume)
                                                                     : 1;
    // A resting order's fill that could not be written stops the matching; the rest is
    // then cancelled, as resting it could cross that order, which rests again.
    bool stopped = false;
    // Counted first only where more than one lot must trade: for one lot the loop below
    // finds by itself whether anything is within reach.
    if (least <= 1 || Available(inst, buy, reach, least) >= least) {
        // Each pass takes one price level of the market or one resting order, so a large order
        // works its way outward. The touch and the best resting order are read anew each time,
        // since the pass before may have used them up.
        while (remaining > 0) {
            // The better of the market's touch and the best resting order; at one price a
            // resting order from before the market's step is ahead of the market's lots.
            const int marketLots = buy ? q.askVolume : q.bidVolume;
            const double marketPrice = buy ? q.ask : q.bid;
            // The lots are tested as well as the price, because the price of an empty side says
            // nothing.
            const bool atMarket = marketLots > 0 && WithinLimit(marketPrice, reach, buy);
            const BookOrder* best = book_.Best(inst, !buy);
            const bool resting = best && WithinLimit(best->price, reach, buy);
            if (!atMarket && !resting) break;
            bool takeResting = resting;
            if (atMarket && resting) {
                const bool same = std::fabs(best->price - marketPrice) < 1e-9;
                // At one price the steps decide: an order that came to rest at step 7 goes before
                // the lots of a quote at step 8, while one that came to rest at step 8 goes after
                // them. At different prices the better one wins: for a buy, a resting 99 goes
                // before the market's 100.
                takeResting = same ? best->step < q.step : WithinLimit(best->price, marketPrice, buy);
            }
            if (takeResting) {
                // Copied, as FillBest changes or removes the book entry that `best` points to, and
                // its price and account are still needed afterwards.
                const BookOrder other = *best;
                const int volume = std::min(remaining, other.lots);
                // Drawn once and handed to both fills, so that the two sides of the trade carry
                // the same trade number.
                const int sequence = core_.NextTradeId(o.ExchangeID);
                // The resting side is filled first, in a change of its own account. If that cannot
                // be written, the loop ends before this order is filled, and no trade exists on
                // one side only.
                if (!FillBest(inst, !buy, volume, sequence)) {
                    stopped = true;
                    break;
                }
                Fill(account, index, volume, other.price, sequence);
                const int otherOpens =
                    other.account->Orders()[other.order].field.CombOffsetFlag[0] == OffsetFlag::Open ? 1 : 0;
                // Both sides are orders known here, so two are counted: an opening order against a
                // closing one gives 1 and 1. A trade with the market, below, counts this order's
                // side alone.
                CountTrade(inst, volume, other.price, opens + otherOpens, 2 - opens - otherOpens);
                remaining -= volume;
            } else {
                const int volume = std::min(remaining, marketLots);
                market.Consume(inst, buy, volume);
                Fill(account, index, volume, marketPrice);
                CountTrade(inst, volume, marketPrice, opens, 1 - opens);
                remaining -= volume;
            }
        }
    }
    // A finished order is no longer live (nor working).
    const OrderEntry* after = account.Orders().FindLive(index);
    if (!after || !after->Working()) return;
    // The remainder also comes here when the loop was skipped: a FOK order for 5 lots with 4 in
    // reach trades nothing and is cancelled whole. Only a limit order that may stay, with no
    // condition on its volume, goes on to rest.
    if (stopped || Immediate(after->field) || after->field.VolumeCondition != VolumeCondition::Any) {
        // What did not trade at once is cancelled.
        CThostFtdcOrderField c = after->field;
        c.OrderStatus = OrderStatus::Canceled;
        SetText(c.StatusMsg, c.VolumeTraded > 0 ? Statuses().partTradedCanceled : Statuses().canceled);
        SetText(c.CancelTime, TimeText(core_.Now()));
        CopyField(c.UpdateTime, c.CancelTime);
        Update(account, c);
        return;
    }
    // Resting with the current step puts the order behind the lots the market already shows at its
    // price, and ahead of them from the next step on.
    Rest(account, index, q.step);
}

// Fills the best resting order of one side as a change of its own account, then brings the book in
// line. The side must not be empty, and `volume` must not exceed that order's lots. On false the
// trade did not happen, and the caller has to stop matching.
bool TradingEngine::FillBest(int inst, bool bids, int volume, int tradeSequence) {
    const BookOrder best = *book_.Best(inst, bids);
    Account& account = *best.account;
    core_.BeginChange(account);
    Fill(account, best.order, volume, best.price, tradeSequence);
    if (!core_.EndChange()) return false;  // the account was put back as it stood, its orders rest again
    const OrderEntry* after = account.Orders().FindLive(best.order);
    // A partly filled order keeps its place in the queue, only with fewer lots. The book is
    // touched only after the change is written, and Fill itself leaves it alone, so the entry is
    // still the best one here.
    if (after && after->Working())
        book_.SetBestLots(inst, bids, after->field.VolumeTotal);
    else
        Unrest(account, best.order);
    return true;
}

// Lets the resting orders trade with the market after a quote, while Take does so for an incoming
// order. Both sides are gone through, bids against the market's asks first.
void TradingEngine::MeetTheMarket(int inst) {
    Market& market = core_.GetMarket();
    const Quote& q = market.Get(inst);
    for (const bool bids : {true, false}) {
        // The best resting order first; each takes the market's lots from the touch out
        // to its limit, at its own price.
        while (const BookOrder* best = book_.Best(inst, bids)) {
            const int marketLots = bids ? q.askVolume : q.bidVolume;
            // If the best resting order cannot reach the touch, those behind it, with no better
            // price, cannot either, so the side is done.
            if (marketLots <= 0 || !WithinLimit(bids ? q.ask : q.bid, best->price, bids)) break;
            // Worked through: a resting bid for 5 at 100 meets asks of 2 at 99, 2 at 100 and 3 at
            // 101. Depth gives 4, all traded at 100. The next pass finds the touch at 101, out of
            // reach, and the last lot stays.
            const int volume = market.Depth(inst, bids, best->price, best->lots);
            // Price and offset are read before FillBest, which may take the entry `best` points to
            // out of the book.
            const double price = best->price;
            const int opens =
                best->account->Orders()[best->order].field.CombOffsetFlag[0] == OffsetFlag::Open ? 1 : 0;
            market.Consume(inst, bids, volume);
            // The 0 has Fill draw a trade number itself, as no second order shares this trade. A
            // fill that could not be written ends the pass for both sides.
            if (!FillBest(inst, bids, volume, 0)) return;
            CountTrade(inst, volume, price, opens, 1 - opens);
        }
    }
}

// `opens` and `closes` count the order sides of one lot, so they add up to 1 for a trade with the
// market and 2 for one between two resting clients' orders; the change per lot is then multiplied
// by the volume.
void TradingEngine::CountTrade(int inst, int volume, double price, int opens, int closes) {
    core_.GetMarket().AddTrade(inst, volume, price, OpenInterestChange(opens, closes) * volume);
}

// Books one trade of an order: the order's new state is stored and returned first, then the trade,
// built from that order. It must run inside a change of the account, with `volume` no more than
// what is open. The book is left to the callers.
void TradingEngine::Fill(Account& account, std::size_t index, int volume, double price, int tradeSequence) {
    const Universe& universe = core_.GetUniverse();
    Market& market = core_.GetMarket();
    CThostFtdcOrderField o = account.Orders()[index].field;
    TimeMs now = core_.Now();
    o.VolumeTraded += volume;
    o.VolumeTotal -= volume;
    // A partial fill is reported as still queueing even for an order that may not rest; Take sends
    // the cancel as a separate return afterwards.
    o.OrderStatus = o.VolumeTotal == 0 ? OrderStatus::AllTraded : OrderStatus::PartTradedQueueing;
    SetText(o.StatusMsg, o.VolumeTotal == 0 ? Statuses().allTraded : Statuses().partTraded);
    SetText(o.UpdateTime, TimeText(now));
    Update(account, o);

    // The order's texts are the broker's own: copied whole.
    CThostFtdcTradeField t{};
    CopyField(t.BrokerID, o.BrokerID);
    CopyField(t.InvestorID, o.InvestorID);
    CopyField(t.InstrumentID, o.InstrumentID);
    CopyField(t.OrderRef, o.OrderRef);
    CopyField(t.UserID, o.UserID);
    CopyField(t.ExchangeID, o.ExchangeID);
    t.SequenceNo = tradeSequence ? tradeSequence : core_.NextTradeId(o.ExchangeID);
    SetNumber(t.TradeID, t.SequenceNo);
    t.Direction = o.Direction;
    CopyField(t.OrderSysID, o.OrderSysID);
    CopyField(t.ParticipantID, o.ParticipantID);
    CopyField(t.ClientID, o.ClientID);
    t.TradingRole = TradingRole::Broker;
    CopyField(t.ExchangeInstID, o.ExchangeInstID);
    t.OffsetFlag = o.CombOffsetFlag[0];
    t.HedgeFlag = o.CombHedgeFlag[0];
    t.Price = price;
    t.Volume = volume;
    SetText(t.TradeDate, DateText(now));
    CopyField(t.TradeTime, o.UpdateTime);  // the time of the order's return above
    t.TradeType = TradeType::Common;
    t.PriceSource = '0';
    CopyField(t.TraderID, o.TraderID);
    CopyField(t.OrderLocalID, o.OrderLocalID);
    CopyField(t.BusinessUnit, o.BusinessUnit);
    CopyField(t.TradingDay, o.TradingDay);
    t.SettlementID = 1;
    t.BrokerOrderSeq = o.BrokerOrderSeq;
    t.TradeSource = '0';
    // This overwrites the order's bytes in the shared buffer, which is why the order's Update has
    // to be finished by now.
    const unsigned char* wire = Encode(Wire::FieldId::CThostFtdcTradeField, &t);
    account.ApplyTrade(t, universe, market, wire);
    core_.EmitEncoded(account, Msg::RtnTrade, wire);
}

// Puts what is still open of an order into the book, without trying to match it. The entry holds
// the account and the order's index rather than a pointer to the order. Each order resting here
// holds one Watch on its instrument, which Unrest or Forget gives back.
void TradingEngine::Rest(Account& account, std::size_t index, std::int64_t step) {
    const OrderEntry& e = account.Orders()[index];
    BookOrder order;
    order.account = &account;
    order.order = index;
    order.price = e.field.LimitPrice;
    order.sequence = e.field.SequenceNo;
    order.step = step;
    order.lots = e.field.VolumeTotal;
    book_.Add(e.instrument, e.field.Direction == Direction::Buy, order);
    core_.Watch(e.instrument, +1);
}

// Takes an order out of wherever it waits, the book or the list of conditions, and gives back one
// Watch for what was really removed. An order found in neither changes nothing.
void TradingEngine::Unrest(Account& account, std::size_t index) {
    int inst = account.Orders().InstrumentOf(index);
    if (book_.Remove(inst, &account, index)) core_.Watch(inst, -1);
    auto it = conditions_.find(inst);
    if (it == conditions_.end()) return;
    auto& list = it->second;
    auto pos = std::find_if(list.begin(), list.end(), [&](const Resting& r) { return r.account == &account && r.order == index; });
    if (pos == list.end()) return;
    list.erase(pos);
    // `list` refers into the map, so it must not be used after this; the Watch below goes by the
    // number kept in `inst`.
    if (list.empty()) conditions_.erase(it);
    core_.Watch(inst, -1);
}

void TradingEngine::Restore(Account& account, std::size_t index) {
    if (account.Orders()[index].WaitingForCondition()) {
        WaitForCondition(account, index);
        return;
    }
    // Ahead of the market's lots at its price, as it rested before the market's step.
    Rest(account, index, -1);
}

// Empties both sets at once without touching the Watch counts, unlike Forget, which gives one back
// for each order.
void TradingEngine::Clear() {
    book_.Clear();
    conditions_.clear();
}

void TradingEngine::OnQuote(int instrument) {
    // Outside its product's sessions an instrument's orders wait, and so do the
    // conditions on it.
    if (!core_.InstrumentTrades(instrument)) return;
    // Orders trade before the conditions are looked at, so that conditions are checked against the
    // market as these trades leave it.
    MeetTheMarket(instrument);
    CheckConditions(instrument);
}

// The quote with the resting orders worked in, made on a copy so that matching goes on seeing the
// market's own lots. With a market bid of 10 at 99, resting bids of 2 at 99 show 12 at 99, 2 at
// 100 show 2 at 100, and 2 at 98 change nothing.
Quote TradingEngine::Shown(int instrument) const {
    Quote q = core_.GetMarket().Get(instrument);
    for (const bool bids : {true, false}) {
        double price = 0;
        int lots = 0;
        if (!book_.Touch(instrument, bids, price, lots)) continue;
        double& touch = bids ? q.bid : q.ask;
        int& shown = bids ? q.bidVolume : q.askVolume;
        if (shown > 0 && std::fabs(touch - price) < 1e-9) {
            shown += lots;
        } else if (shown <= 0 || WithinLimit(touch, price, bids)) {
            // Better than the market's touch (or the market's side is empty).
            touch = price;
            shown = lots;
        }
    }
    return q;
}

// Drops all that an account has waiting, so that no book entry or condition still points to it.
// The orders themselves are not cancelled and no returns are sent.
void TradingEngine::Forget(const Account& account) {
    for (int instrument : book_.RemoveAll(&account)) core_.Watch(instrument, -1);
    for (auto it = conditions_.begin(); it != conditions_.end();) {
        auto& list = it->second;
        int instrument = it->first;
        std::size_t before = list.size();
        list.erase(std::remove_if(list.begin(), list.end(), [&](const Resting& r) { return r.account == &account; }),
                   list.end());
        // One Watch back for each condition removed: a list that shrinks from 5 to 3 gives two
        // calls.
        for (std::size_t n = list.size(); n < before; ++n) core_.Watch(instrument, -1);
        it = list.empty() ? conditions_.erase(it) : std::next(it);
    }
}

// ---------------------------------------------------------------- cancels

void TradingEngine::Action(Account& account, Peer& peer, const SessionRef& session,
                           const CThostFtdcInputOrderActionField& action, int requestId) {
    // The exchange's number is used if it comes with the exchange, otherwise the client's own
    // reference. A front or session of 0 means the requester's own, so a session can cancel its
    // orders by OrderRef alone. The result is a copy, empty when nothing matches.
    std::optional<OrderEntry> found;
    if (action.OrderSysID[0] && action.ExchangeID[0]) {
        found = account.FindOrderBySysId(action.ExchangeID, action.OrderSysID);
    } else if (action.OrderRef[0]) {
        int front = action.FrontID ? action.FrontID : session.frontId;
        int sessionId = action.SessionID ? action.SessionID : session.sessionId;
        found = account.FindOrder(front, sessionId, action.OrderRef);
    }
    // Like RejectInsert, answers the requester and also emits an error return for the account. It
    // captures `found` by reference, so the return names the instrument and local id whenever the
    // order was found, even if it cannot be cancelled.
    auto refuse = [&](const ErrorCode& error) {
        ReplyError(peer, Msg::RspOrderAction, requestId, error, &action);
        CThostFtdcOrderActionField a{};
        SetText(a.BrokerID, core_.Config().brokerId);
        SetText(a.InvestorID, account.Id());
        a.OrderActionRef = action.OrderActionRef;
        SetText(a.OrderRef, action.OrderRef);
        a.RequestID = requestId;
        a.FrontID = action.FrontID;
        a.SessionID = action.SessionID;
        SetText(a.ExchangeID, action.ExchangeID);
        SetText(a.OrderSysID, action.OrderSysID);
        a.ActionFlag = action.ActionFlag;
        SetText(a.ActionDate, DateText(core_.Now()));
        SetText(a.ActionTime, TimeText(core_.Now()));
        if (found) {
            SetText(a.TraderID, found->field.TraderID);
            SetText(a.OrderLocalID, found->field.OrderLocalID);
            SetText(a.InstrumentID, found->field.InstrumentID);
        }
        a.OrderActionStatus = OrderActionStatus::Rejected;
        SetText(a.UserID, session.userId);
        SetUtf8(a.StatusMsg, error.text);
        CThostFtdcRspInfoField info = RspInfo(error);
        core_.Emit(account, Msg::ErrRtnOrderAction, &a, &info);
    };
    if (action.ActionFlag != ActionFlag::Delete) return refuse(action.ActionFlag == ActionFlag::Modify ? Error::Unsupported : Error::BadOrderAction);
    if (!found) return refuse(Error::OrderNotFound);
    // Orders resting in the book and orders still waiting for their condition can be cancelled;
    // finished ones cannot.
    if (!found->Working() && !found->WaitingForCondition()) return refuse(Error::UnsuitableOrderStatus);

    std::size_t index = found->index;
    CThostFtdcOrderField o = found->field;
    TimeMs now = core_.Now();
    // The cancel's two states, submitted and then carried out, are written as one change, so
    // neither is stored without the other.
    core_.BeginChange(account);
    o.OrderSubmitStatus = OrderSubmitStatus::CancelSubmitted;
    SetText(o.UpdateTime, TimeText(now));
    Update(account, o);
    o.OrderStatus = OrderStatus::Canceled;
    o.OrderSubmitStatus = OrderSubmitStatus::Accepted;
    SetText(o.StatusMsg, o.VolumeTraded > 0 ? Statuses().partTradedCanceled : Statuses().canceled);
    CopyField(o.CancelTime, o.UpdateTime);
    Update(account, o);
    // Before EndChange on purpose: if the change cannot be written, the account's orders are put
    // back to rest, and removing this one afterwards would undo that.
    Unrest(account, index);
    if (!core_.EndChange()) ReplyError(peer, Msg::RspOrderAction, requestId, Error::NotStored, &action);
}

// The largest order the account could place now: for closing, the lots it can close, picked by the
// same rule as in CounterCheck; for opening, what its funds allow. An unknown instrument or one
// that is not a future gives 0.
int TradingEngine::MaxOrderVolume(Account& account, const CThostFtdcQueryMaxOrderVolumeField& query) {
    const Instrument* inst = core_.GetUniverse().Find(query.InstrumentID);
    if (!inst || !inst->IsFuture()) return 0;
    if (query.OffsetFlag != OffsetFlag::Open) {
        char held = query.Direction == Direction::Buy ? PosiDirection::Short : PosiDirection::Long;
        Closable c = account.ClosableVolume(inst->id, held, query.HedgeFlag ? query.HedgeFlag : HedgeFlag::Speculation);
        switch (CloseOrderOf(inst->exchange, query.OffsetFlag)) {
        case CloseOrder::TodayOnly: return std::max(0, c.today);
        case CloseOrder::EarlierOnly: return std::max(0, c.yesterday);
        default: return std::max(0, c.Total());
        }
    }
    core_.CatchUp(inst->index);
    core_.CatchUpAccount(account);
    const Quote& q = core_.GetMarket().Get(inst->index);
    // Costed at the price it would trade at now, the opposite touch, or at the last price when
    // that side is empty. CounterCheck uses the order's own limit, or the day's limit, so it may
    // allow fewer lots than this answer.
    double price = query.Direction == Direction::Buy ? q.ask : q.bid;
    if (price <= 0) price = q.last;
    double perLot = Account::MarginFor(*inst, price, 1) + Account::CommissionFor(*inst, OffsetFlag::Open, price, 1);
    double available = account.Funds(core_.GetUniverse(), core_.GetMarket()).available;
    if (perLot <= 0 || available <= 0) return 0;
    // With 10000 available and 3000 per lot this gives 3. The 1e-9 keeps an exact multiple from
    // losing a lot to rounding, and the cap is applied before the cast, so a huge quotient cannot
    // overflow the int.
    return static_cast<int>(std::min<double>(inst->maxLimitVolume, std::floor(available / perLot + 1e-9)));
}

}  // namespace Sim
