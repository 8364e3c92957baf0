// The data centre's handling of order returns, trade returns and quotes, the login
// snapshot, and the daily trading counters with their limits.
#include "core/DataCenter.h"

#include <boost/tuple/tuple.hpp>

#include "core/Algorithm.h"
#include "core/Amount.h"
#include "core/RecalcPasses.h"
#include "core/RecordLink.h"
#include "dispatcher/DispatcherAgent.h"
#include "settings/Config.h"

using namespace VxDataType;
using Dispatcher::CTopic;
using Dispatcher::Item;

namespace {

// The instrument goes in as its own topic item, so a listener can be addressed for a single
// instrument.
CTopic InstrumentTopic(const char* key, const char* name, const CVxTypeInstrumentID& id) {
    CTopic topic(Item(key, name, 1));
    topic.AddItem(Item("InstrumentID", id.ToString(), 0));
    return topic;
}

// A quote with no instrument of its own and every price unset.
const CVxStructQuote& NoQuote() {
    // The one static instance outlives every call, so callers may keep the returned reference
    // while they work with a missing previous quote or leg.
    static const CVxStructQuote quote;
    return quote;
}

}  // namespace

// The CCoreStorage base is constructed before COrderManager, so the reference handed over is to a
// finished object. The cache is read in the body, once the registry and the counters exist.
CVxDataCenter::CVxDataCenter(const std::string& cachePath) : COrderManager(static_cast<CCoreStorage&>(*this)) {
    if (!cachePath.empty()) LoadCache(cachePath);
}

CVxDataCenter::~CVxDataCenter() = default;

// Looks up with find instead of operator[], so asking about an instrument without cancellations
// gives 0 and adds no entry.
int CVxDataCenter::CancelCount(const InstrumentID& id) const {
    auto it = m_CancelCountByInstrument.find(id);
    return it == m_CancelCountByInstrument.end() ? 0 : it->second;
}

// ---- Orders.

CCoreStorage::Order* CVxDataCenter::OnOrder(const Order& order) {
    NoteRatesOf(order.InstrumentID, order.HedgeFlag, order.Offset == CVxEnumOffsetFlag::Open);
    Order copy = order;
    LinkRecord(*this, copy);
    Order* stored = FindOrder(copy.UniqueID);
    // Traded and remaining volume, average price and last trade time follow the trades.
    if (stored) {
        // These four figures are kept by ApplyTradeToOrder, so a return never overwrites them: if
        // the trades so far add up to 4 lots and a return already says 6, the order stays at 4
        // until the next trade comes.
        copy.VolumeTraded = stored->VolumeTraded;
        copy.VolumeTotal = stored->VolumeTotal;
        copy.AveragePrice = stored->AveragePrice;
        copy.LastTradeTime = stored->LastTradeTime;
        // Compares the status held until now with the new one, so it has to run before the stored
        // order is updated.
        if (stored->IsCancelable() && copy.OrderStatus == CVxEnumOrderStatus::Canceled) {
            copy.Action = CVxEnumOrderAction::Cancel;
        }
    } else {
        // A new order starts with nothing traded and its whole volume remaining, whatever the
        // return says, because its trades are added one by one later. The number format of the
        // return is kept.
        copy.VolumeTraded = CVxTypeVolume(0.0, copy.VolumeTraded.decimals, copy.VolumeTraded.grouping);
        copy.VolumeTotal = copy.Volume.volume;
    }
    // Copied before the registry is called, since applying the return may change the stored order
    // in place and the order manager needs both states.
    const Order before = stored ? *stored : Order();
    Order* result = RegistryApplyOrder(m_Registry, stored, copy);
    if (stored) COrderManager::OnOrder(result, before, nullptr);
    if (result) CountOrder(*result);
    return result;
}

// Runs after every stored return, so the same order passes here many times. The two sets of order
// addresses let each order count once as an opening and once as a cancellation, and the limit
// message goes out only when a count has just risen.
void CVxDataCenter::CountOrder(const Order& order) {
    if (order.OrderKind != CVxEnumOrderKind::Ordinary || order.OrderStatus == CVxEnumOrderStatus::NoStatus) return;
    const bool cffex = order.ExchangeID == CVxEnumExchangeType::CFFEX;
    bool counted = false;
    // The insertion stands last in the condition, so an order enters the set only once it has
    // really traded. Going from PartTraded to AllTraded adds 1 in all, not 2.
    if (order.Offset == CVxEnumOffsetFlag::Open &&
        (order.OrderStatus == CVxEnumOrderStatus::AllTraded || order.OrderStatus == CVxEnumOrderStatus::PartTraded) &&
        m_CountedOpenOrders.insert(&order).second) {
        ++m_StatAll.m_OpenCount;
        if (cffex) ++m_StatCFFEX.m_OpenCount;
        counted = true;
    }
    if (order.OrderStatus == CVxEnumOrderStatus::Canceled && m_CountedCancelOrders.insert(&order).second) {
        ++m_StatAll.m_CancelCount;
        ++m_CancelCountByInstrument[order.InstrumentID];
        if (cffex) ++m_StatCFFEX.m_CancelCount;
        counted = true;
    }
    if (counted && IsTradingLimitReached()) PostLimitStat();
}

// The counted sets hold addresses of orders, so they have to be emptied together with the day's
// records: a new order placed at an old address would otherwise pass for one already counted.
void CVxDataCenter::ClearDay() {
    m_bRescanRates = true;
    ClearDayRecords();
    ClearRateLists();
    m_StatAll = CTradingDayStat();
    m_StatCFFEX = CTradingDayStat();
    m_CountedOpenOrders.clear();
    m_CountedCancelOrders.clear();
    m_CancelCountByInstrument.clear();
}

// A setting of 0 switches its limit off. Volume and opening count trip above half of their
// setting, cancellations at the full figure: with both counts set to 100, the 51st opening or the
// 100th cancellation reaches the limit.
bool CVxDataCenter::IsTradingLimitReached() const {
    const CConfig& config = CConfig::GetInstance();
    const CTradingDayStat& stat = config.m_OpenLimitCFFEXOnly ? m_StatCFFEX : m_StatAll;
    return (config.m_MaxOpenVolume != 0 && stat.m_OpenVolume.value > config.m_MaxOpenVolume / 2) ||
           (config.m_MaxCancelCount != 0 && stat.m_CancelCount >= config.m_MaxCancelCount) ||
           (config.m_MaxOpenCount != 0 && stat.m_OpenCount > config.m_MaxOpenCount / 2);
}

// Sends the same counters that IsTradingLimitReached tests. The topic name stays the same when the
// settings make these the figures of all exchanges.
void CVxDataCenter::PostLimitStat() {
    Dispatcher::CDispatcherAgent* agent = GetAgent();
    if (!agent) return;
    const CTradingDayStat& stat = CConfig::GetInstance().m_OpenLimitCFFEXOnly ? m_StatCFFEX : m_StatAll;
    agent->Post(CTopic(Item("CORE_MSG", "UpdateCFFEXStat", 1)),
                CVxParam(boost::make_tuple(stat.m_OpenVolume, stat.m_OpenCount, stat.m_CancelCount)));
}

// ---- Trades.

void CVxDataCenter::OnTrade(const Trade& trade) {
    NoteRatesOf(trade.InstrumentID, trade.HedgeFlag, trade.Offset == CVxEnumOffsetFlag::Open);
    Trade copy = trade;
    LinkRecord(*this, copy);
    // Has to come before the registry applies the trade and before the counters: a trade sent
    // twice would otherwise be added twice to the order and to the opened volume.
    if (Trades().count(copy.GetKey())) return;  // a repeated return
    Trade* stored = RegistryApplyTrade(m_Registry, copy);
    if (!stored) return;
    // The order takes in the trade before the message is posted, so a listener to OnTrade finds
    // the order's volumes already up to date.
    ApplyTradeToOrder(*stored);
    if (stored->Offset == CVxEnumOffsetFlag::Open) {
        m_StatAll.m_OpenVolume.value += Amount(stored->Volume);
        if (stored->ExchangeID == CVxEnumExchangeType::CFFEX) m_StatCFFEX.m_OpenVolume.value += Amount(stored->Volume);
        if (IsTradingLimitReached()) PostLimitStat();
    }
    if (Dispatcher::CDispatcherAgent* agent = GetAgent()) {
        agent->Post(InstrumentTopic("CORE_MSG", "OnTrade", stored->InstrumentID),
                    CVxParam(static_cast<const Trade*>(stored)));
    }
}

// Brings the order's traded figures forward by one trade, working on a copy that then goes through
// the registry and the order manager like an order return. A trade whose order is not stored
// changes nothing here.
void CVxDataCenter::ApplyTradeToOrder(const Trade& trade) {
    Order* stored = FindOrderBySysID(trade.OrderID, trade.ExchangeID);
    if (!stored) return;
    // A pair of leg fills counts once, through its first leg.
    if (trade.TradeType == CVxEnumTradeType::CombinationDerived && stored->Instrument &&
        stored->Instrument->Leg2InstrumentID == trade.InstrumentID) {
        return;
    }
    const Order before = *stored;
    Order copy = *stored;
    const double traded = Amount(copy.VolumeTraded);
    const double volume = Amount(trade.Volume);
    // The first trade sets the average outright, later ones are weighted by volume: 2 lots at 100
    // and then 1 at 103 give (200 + 103) / 3 = 101.
    if (IsZeroNumber(traded)) {
        copy.AveragePrice.value = trade.Price.value;
    } else {
        const double amount = traded * Amount(copy.AveragePrice) + Amount(trade.Price) * volume;
        copy.AveragePrice.value = DivideNumber(CVxTypeMoney(amount), CVxTypeVolume(traded + volume)).value;
    }
    copy.AveragePrice.decimals = 3;
    copy.AveragePrice.grouping = false;
    copy.VolumeTraded.value = traded + volume;
    // VolumeTotal holds what remains, not the size of the order: a trade of 3 on a fresh order of
    // 10 leaves VolumeTraded 3 and VolumeTotal 7.
    copy.VolumeTotal.value = Amount(copy.VolumeTotal) - volume;
    // Trades may come out of time order, so the time only moves forward.
    if (copy.LastTradeTime < trade.TradeDateTime) copy.LastTradeTime = trade.TradeDateTime;
    // Only an order in one of these two states gets its status from the volumes. One already
    // cancelled stays so, though a late trade still counts in its figures.
    if (copy.OrderStatus == CVxEnumOrderStatus::PartTraded || copy.OrderStatus == CVxEnumOrderStatus::NoTrade) {
        const double requested = Amount(copy.Volume.volume);
        const double difference = copy.VolumeTraded.value - requested;
        // The volumes are doubles, so a full fill is recognised within 0.001: 4 and then 6 lots of
        // 10 leave a difference of 0 and give AllTraded, while 4 alone leave -6 and give
        // PartTraded.
        if (difference > -0.001 && difference < 0.001) {
            copy.OrderStatus = CVxEnumOrderStatus::AllTraded;
        } else {
            copy.OrderStatus = IsZeroNumber(copy.VolumeTraded.value) ? CVxEnumOrderStatus::NoTrade
                                                                      : CVxEnumOrderStatus::PartTraded;
        }
    }
    Order* result = RegistryApplyOrder(m_Registry, stored, copy);
    COrderManager::OnOrder(result, before, &trade);
}

// ---- Quotes.

void CVxDataCenter::PostQuote(const Quote& quote) {
    // One member topic serves all quotes, with only its instrument item replaced each time, so it
    // names the right instrument only after SetItem has run.
    Dispatcher::CDispatcherAgent* agent = GetAgent();
    if (!agent) return;
    // Few instruments have a listener: the quote is copied only for those.
    m_QuoteTopic.SetItem("InstrumentID", quote.InstrumentID.ToString());
    if (agent->Reaches(m_QuoteTopic)) agent->Post(m_QuoteTopic, CVxParam(quote));
}

// A combination's quote feeds only the exchange book fields of the made quote, while any other
// quote is stored as it is and then carried on to the combinations it is a leg of and to the
// valuations.
void CVxDataCenter::OnQuote(const Quote& quote) {
    Quote copy = quote;
    const Quote* previous = GetQuote(copy.InstrumentID);
    LinkRecord(*this, copy, previous ? previous->Instrument : nullptr);
    // The volume of the latest tick: the rise of the day's volume.
    const Quote& last = previous ? *previous : NoQuote();
    // `last` may refer to the stored quote itself, so this has to be worked out before StoreQuote.
    // A day's volume going from 1200 to 1215 gives 15, and a further quote at 1215 keeps that 15.
    // Without two valid volumes the result is 0.
    if (!last.Volume.IsValid() || !copy.Volume.IsValid()) {
        copy.LastVolume = CVxTypeVolume(0.0);
    } else {
        const double rise = copy.Volume.value - last.Volume.value;
        copy.LastVolume = rise > -0.001 && rise < 0.001 ? last.LastVolume : CVxTypeVolume(rise);
    }

    if (copy.Instrument && copy.Instrument->ProductClass == CVxEnumProductClass::Combination) {
        // The exchange's book of the combination joins the quote made from its legs.
        Quote combination = *GetOrCreateQuote(copy.InstrumentID);
        combination.CombBidPrice = copy.BidPrice1;
        combination.CombBidVolume = copy.BidVolume1;
        combination.CombAskPrice = copy.AskPrice1;
        combination.CombAskVolume = copy.AskVolume1;
        combination.UpdateTime = copy.UpdateTime;
        const Quote* leg1 = GetQuote(copy.Instrument->Leg1InstrumentID);
        const Quote* leg2 = GetQuote(copy.Instrument->Leg2InstrumentID);
        SynthesizeCombinationQuote(combination, leg1 ? *leg1 : NoQuote(), leg2 ? *leg2 : NoQuote());
        PostQuote(copy);
    } else {
        // The leg has to be stored first, because RecomputeCombinationQuotes reads both legs back
        // from the storage.
        const QuoteStoreResult stored = StoreQuote(copy);
        PublishRefreshData();
        RecomputeCombinationQuotes(copy.InstrumentID);
        PostQuote(copy);
        if (stored.lastPriceChanged) {
            // With no volume traded in the day, the positions are valued at the previous
            // settlement price instead of the last price.
            const CVxTypePrice& price = copy.Volume.IsZero() ? copy.PreSettlementPrice : copy.LastPrice;
            // A quote without a price (before the open) leaves the valuations alone.
            if (price.IsValid()) OnPriceChanged(m_Registry, copy.InstrumentID, price);
        }
    }

    // Under this algorithm the margins are worked out again on every quote, even when the last
    // price did not move. The changes gather in `delta` and reach the account in one step.
    if (GetMarginAlgorithm() == CVxEnumMarginAlgorithm::AverageLast) {
        Account delta;
        RecalcInstrumentMargins(m_Registry, copy.InstrumentID, delta);
        ApplyAccountDelta(delta);
    }
}

void CVxDataCenter::RecomputeCombinationQuotes(const InstrumentID& legID) {
    const auto& legOf = LegCombinationQuotes(legID);
    if (legOf.empty()) return;
    auto combinations = legOf;  // a copy: storing may touch the index
    for (Quote* combination : combinations) {
        const Instrument* instrument = combination->Instrument;
        if (!instrument) continue;
        const Quote* leg1 = GetQuote(instrument->Leg1InstrumentID);
        const Quote* leg2 = GetQuote(instrument->Leg2InstrumentID);
        // The stored quote is passed by value with its Comb fields, so each move of a leg is
        // merged again with the exchange book received last.
        const Quote* made =
            SynthesizeCombinationQuote(*combination, leg1 ? *leg1 : NoQuote(), leg2 ? *leg2 : NoQuote());
        PostQuote(*made);
    }
}

// Each figure is replaced only when both of its inputs are valid, otherwise `c` keeps the one it
// came with. Buying the combination means buying the first leg and selling the second, so the ask
// pairs ask with bid: legs quoted 100/101 and 90/92 give an ask of 101 - 90 = 11 and a bid of 100
// - 92 = 8.
CCoreStorage::Quote* CVxDataCenter::SynthesizeCombinationQuote(Quote c, const Quote& leg1, const Quote& leg2) {
    auto valid = [](std::initializer_list<const CVxTypeNumber*> numbers) {
        for (const CVxTypeNumber* number : numbers) {
            if (!number->IsValid()) return false;
        }
        return true;
    };
    if (valid({&leg1.LastPrice, &leg2.LastPrice})) c.LastPrice = leg1.LastPrice - leg2.LastPrice;
    if (valid({&leg1.AskPrice1, &leg2.BidPrice1})) c.AskPrice1 = leg1.AskPrice1 - leg2.BidPrice1;
    if (valid({&leg1.BidPrice1, &leg2.AskPrice1})) c.BidPrice1 = leg1.BidPrice1 - leg2.AskPrice1;
    // The limits cross in the same way: the widest difference is the first leg at its top and the
    // second at its bottom.
    if (valid({&leg1.UpperLimitPrice, &leg2.LowerLimitPrice})) {
        c.UpperLimitPrice = leg1.UpperLimitPrice - leg2.LowerLimitPrice;
    }
    if (valid({&leg1.LowerLimitPrice, &leg2.UpperLimitPrice})) {
        c.LowerLimitPrice = leg1.LowerLimitPrice - leg2.UpperLimitPrice;
    }
    // The smaller volume; on a tie the second leg's.
    auto smaller = [](const CVxTypeVolume& a, const CVxTypeVolume& b) { return a.value < b.value ? a : b; };
    if (valid({&leg1.AskVolume1, &leg2.BidVolume1})) c.AskVolume1 = smaller(leg1.AskVolume1, leg2.BidVolume1);
    if (valid({&leg1.BidVolume1, &leg2.AskVolume1})) c.BidVolume1 = smaller(leg1.BidVolume1, leg2.AskVolume1);

    // The exchange's own book: a better price replaces the made one, an equal price adds
    // its volume.
    if (valid({&c.AskPrice1, &c.CombAskPrice}) && !c.CombAskVolume.IsZero()) {
        // For an ask, lower is better. Against a made ask of 11 with volume 3, an exchange ask of
        // 10 with volume 2 takes over both figures, and one of 11 with volume 2 makes the volume
        // 5.
        if (c.AskPrice1.value > c.CombAskPrice.value && c.AskPrice1 != c.CombAskPrice) {
            c.AskPrice1 = c.CombAskPrice;
            c.AskVolume1 = c.CombAskVolume;
        } else if (c.AskPrice1 == c.CombAskPrice && valid({&c.AskVolume1, &c.CombAskVolume})) {
            c.AskVolume1.value += c.CombAskVolume.value;
        }
    }
    if (valid({&c.BidPrice1, &c.CombBidPrice}) && !c.CombBidVolume.IsZero()) {
        // The mirror of the ask side: here the higher price wins.
        if (c.CombBidPrice.value > c.BidPrice1.value && c.BidPrice1 != c.CombBidPrice) {
            c.BidPrice1 = c.CombBidPrice;
            c.BidVolume1 = c.CombBidVolume;
        } else if (c.BidPrice1 == c.CombBidPrice && valid({&c.BidVolume1, &c.CombBidVolume})) {
            c.BidVolume1.value += c.CombBidVolume.value;
        }
    }
    LinkRecord(*this, c);
    return StoreQuote(c).quote;
}

// ---- The login snapshot.

void CVxDataCenter::LoadSnapshot(const std::vector<Quote>& quotes, const Account& account,
                                 const std::vector<Detail>& details) {
    // The quotes go in between the two steps, while the position lists are cleared, so the details
    // are rebuilt with the quotes already stored.
    StartSnapshot(account);
    for (const Quote& quote : quotes) OnQuote(quote);
    FinishSnapshot(details);
}

void CVxDataCenter::LoadSnapshotInBlocks(const VxDataType::CVxQuoteBlocks& quotes, const Account& account,
                                         const std::vector<Detail>& details) {
    StartSnapshot(account);
    for (const auto& block : quotes) {
        if (!block) continue;
        for (const Quote& quote : *block) OnQuote(quote);
        // Swapping with an empty temporary frees the block's storage at once. The blocks are
        // emptied although the outer list is const, so the caller cannot read them afterwards.
        VxDataType::CVxQuoteBlock().swap(*block);  // its memory serves the next quotes stored
    }
    FinishSnapshot(details);
}

void CVxDataCenter::StartSnapshot(const Account& account) {
    m_bRescanRates = true;
    ClearPositionLists();
    Account start = account;
    start.FromApi = 0;
    start.FloatProfitAlgorithm = GetFloatProfitAlgorithm();
    start.CloseProfitAvailable = GetAvailIncludeCloseProfit() ? 1 : 0;
    start.DateTime = GetTradingDay();
    // These totals are built up again from the details and the working orders, so the snapshot's
    // own figures are dropped to keep them from counting twice.
    for (CVxTypeMoney* total : {&start.FrozenMargin, &start.FrozenCommission, &start.CurrMargin, &start.Commission,
                                &start.PositionProfit}) {
        total->value = 0;
    }
    SetAccount(start);
}

// The details come first, then the working orders add their share to the account and positions
// built from them.
void CVxDataCenter::FinishSnapshot(const std::vector<Detail>& details) {
    RebuildFromDetails(details, m_Registry);
    // Cleared after the rebuild, so nothing the rebuild puts there stays. The account is changed
    // directly here, hence the explicit mark.
    MutableAccount().CloseProfit.value = 0;
    MarkAccountChanged();

    // Orders stored before the snapshot keep what they hold of the account and of the
    // positions they close.
    for (const auto& [id, order] : Orders()) {
        // An order no longer working holds nothing, so only working ones are added back, with +1
        // for adding. An order whose kind has no algorithm is passed over.
        if (!order.IsWorking()) continue;
        if (CAlgorithm* algorithm = m_Registry.Find(OrderAlgorithmKey(order))) algorithm->OrderContribution(order, +1);
    }
}
