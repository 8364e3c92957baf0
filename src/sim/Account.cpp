// Account bookkeeping: orders freeze money and position volume while they work, trades
// open and close lots (SHFE keeps today's and earlier lots apart) and are charged by
// their exchange's rules (DCE charges an open anew when a close makes it a day trade),
// and the funds are valued at the market's last prices (margin at the open price for
// today's lots and at the previous settlement price for earlier ones).
#include "sim/Account.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "sim/ConfiguredPasswords.h"
#include "sim/ExchangeRules.h"
#include "sim/FieldText.h"
#include "tradeapi/TradeApiCodes.h"

namespace Sim {

namespace Code = TradeApi;

namespace {

double Sign(char direction) { return direction == Code::Direction::Buy ? 1.0 : -1.0; }

char PositionDirectionOf(char detailDirection) {
    return detailDirection == Code::Direction::Buy ? Code::PosiDirection::Long : Code::PosiDirection::Short;
}

char Opposite(char direction) {
    return direction == Code::Direction::Buy ? Code::Direction::Sell : Code::Direction::Buy;
}

// The last price of an instrument, or `fallback` when the universe no longer lists it.
double LastPrice(const Universe& u, const Market& m, const std::string& id, double fallback) {
    const Instrument* in = u.Find(id);
    if (!in) return fallback;
    double last = m.Get(in->index).last;
    return last > 0 ? last : fallback;
}

// The fee of `volume` lots at the rates of the offset (close today, open, or any other
// close), before rounding.
double Fee(const Instrument& in, char offset, double price, int volume) {
    double byMoney, byVolume;
    if (offset == Code::OffsetFlag::Open) {
        byMoney = in.openByMoney;
        byVolume = in.openByVolume;
    } else if (offset == Code::OffsetFlag::CloseToday) {
        byMoney = in.closeTodayByMoney;
        byVolume = in.closeTodayByVolume;
    } else {
        byMoney = in.closeByMoney;
        byVolume = in.closeByVolume;
    }
    return byMoney * price * volume * in.multiple + byVolume * volume;
}

int Multiple(const Universe& u, const std::string& id) {
    const Instrument* in = u.Find(id);
    return in ? in->multiple : 1;
}

}  // namespace

Account::Account(const InvestorConfig& config, const std::string& brokerId)
    : password(ConfiguredPassword(config, config.password)),
      fundPassword(ConfiguredPassword(config, config.fundPassword)),
      config_(config), brokerId_(brokerId) {
    for (const BankAccountConfig& b : config.bankAccounts) bankBalances[b.account] = b.balance;
}

void Account::BeginDay(const std::string& tradingDay, double preBalance, std::vector<Detail> details,
                       const std::string& settledDay, std::vector<Delivery> deliveries) {
    settledDay_ = settledDay;  // first: it may be the day ending here
    tradingDay_ = tradingDay;
    preBalance_ = preBalance;
    for (Detail& d : details) {
        d.today = false;
        d.openVolume = d.volume;
        d.closeVolume = 0;
        d.closeAmount = d.closeProfitByDate = d.closeProfitByTrade = 0;
    }
    startDetails_ = details;
    lots_.Reset(std::move(details));
    closedDetails_.clear();
    orders_.Clear();
    trades_.Clear();
    closes_.clear();
    deliveries_.clear();
    for (const Delivery& d : deliveries)
        if (settledDay_.empty() || d.lastDay == settledDay_) deliveries_.push_back(d);
    untold_ = std::move(deliveries);
    transfers_.clear();
    confirmed_ = false;
    confirmation_ = {};
    flow_.Clear();
    saved_ = {};
    maxOrderRef_ = 0;
    deposit_ = withdraw_ = closeProfit_ = commission_ = 0;
    frozenMargin_ = frozenCommission_ = 0;
    pendingClose_.clear();
    daysOpens_.clear();
}

// ---------------------------------------------------------------- orders

void Account::Contribute(const OrderEntry& e, int sign) {
    if (!e.Working()) return;
    const auto& f = e.field;
    if (f.CombOffsetFlag[0] == Code::OffsetFlag::Open) {
        frozenMargin_ += sign * e.frozenMargin;
    } else {
        // A close order holds volume of the position on the other side.
        PositionKey key{f.InstrumentID, Opposite(f.Direction), f.CombHedgeFlag[0]};
        auto& held = pendingClose_[key];
        bool todayLots = std::strcmp(f.ExchangeID, "SHFE") == 0 && f.CombOffsetFlag[0] == Code::OffsetFlag::CloseToday;
        (todayLots ? held.first : held.second) += sign * f.VolumeTotal;
    }
    frozenCommission_ += sign * e.frozenCommission;
}

std::size_t Account::ApplyOrder(const TradeApi::CThostFtdcOrderField& order, const Universe& universe,
                                const Market& market, const unsigned char* wire) {
    const std::optional<std::size_t> stored = orders_.FindByRef(order.FrontID, order.SessionID, order.OrderRef);
    OrderEntry entry{};
    OrderEntry* e = &entry;
    if (!stored) {
        e->field = order;
        e->index = orders_.size();
        const Instrument* in = universe.Find(order.InstrumentID);
        e->instrument = in ? in->index : -1;
        int ref = std::atoi(order.OrderRef);
        maxOrderRef_ = std::max(maxOrderRef_, ref);
    } else {
        entry = orders_[*stored];
        Contribute(*e, -1);
        e->field = order;
    }
    e->frozenMargin = e->frozenCommission = 0;
    if (e->Working() && e->instrument >= 0) {
        const Instrument& in = universe.At(e->instrument);
        const Quote& q = market.Get(e->instrument);
        double price = order.OrderPriceType == Code::OrderPriceType::AnyPrice
                           ? (order.Direction == Code::Direction::Buy ? q.upper : q.lower)
                           : order.LimitPrice;
        if (order.CombOffsetFlag[0] == Code::OffsetFlag::Open) e->frozenMargin = MarginFor(in, price, order.VolumeTotal);
        e->frozenCommission = CommissionFor(in, order.CombOffsetFlag[0], price, order.VolumeTotal);
    }
    Contribute(*e, +1);
    orders_.Put(*e, wire);
    return e->index;
}

std::optional<OrderEntry> Account::FindOrder(int frontId, int sessionId, const std::string& orderRef) const {
    std::optional<std::size_t> index = orders_.FindByRef(frontId, sessionId, orderRef.c_str());
    if (!index) return std::nullopt;
    return orders_[*index];
}

std::optional<OrderEntry> Account::FindOrderBySysId(const std::string& exchange, const std::string& orderSysId) const {
    std::optional<std::size_t> index = orders_.FindBySysId(exchange.c_str(), orderSysId.c_str());
    if (!index) return std::nullopt;
    return orders_[*index];
}

bool Account::OrderRefUsed(int frontId, int sessionId, const char* orderRef) const {
    return orders_.FindByRef(frontId, sessionId, orderRef).has_value();
}

// ---------------------------------------------------------------- trades

void Account::ApplyTrade(const TradeApi::CThostFtdcTradeField& trade, const Universe& universe, const Market& market,
                         const unsigned char* wire) {
    lots_.Use(universe);
    TradeInfo info;
    info.field = trade;
    const Instrument* in = universe.Find(trade.InstrumentID);
    int multiple = in ? in->multiple : 1;
    char offset = trade.OffsetFlag;

    if (offset == Code::OffsetFlag::Open) {
        if (in) info.commission = CommissionFor(*in, offset, trade.Price, trade.Volume);
        Detail d;
        d.instrument = trade.InstrumentID;
        d.exchange = trade.ExchangeID;
        d.direction = trade.Direction;
        d.hedge = trade.HedgeFlag;
        d.openDate = trade.TradingDay;
        d.tradeId = trade.TradeID;
        d.volume = d.openVolume = trade.Volume;
        d.openPrice = trade.Price;
        d.lastSettlement = in ? market.Get(in->index).preSettlement : trade.Price;
        d.today = true;
        if (CountsTheDaysOpens(d.exchange)) {
            std::deque<UnmatchedOpen>& opens = daysOpens_[PositionKey{d.instrument, d.direction, d.hedge}];
            opens.push_back({trades_.size(), d.volume});
            if (saved_.active) saved_.opens.push_back({OpenStep::Kind::Added, &opens, {}});
        }
        lots_.Add(std::move(d));
    } else {
        // The lots the exchange closes, each charged by its own day or, where the exchange
        // counts close today by the day's opens, that count at the close-today rate and the
        // rest at the close rate (ExchangeRules.h); the trade's fee is the sum, in whole fen.
        // On DCE the opens counted become day trades, and their fees change with it.
        char held = Opposite(trade.Direction);
        const bool byOpens = CountsTheDaysOpens(trade.ExchangeID);
        int left = trade.Volume;
        double fee = 0;
        // Lots closed out leave the open list (they stay for the day's reports).
        auto closedOut = [this](const Detail& d) { closedDetails_.push_back(d); };
        auto take = [&](bool todayLots) {
            if (left == 0) return;
            lots_.CloseOldest(trade.InstrumentID, held, trade.HedgeFlag, todayLots, [&](Detail& d) {
                int c = std::min(left, d.volume);
                double byDate = Fen((trade.Price - d.Reference()) * c * multiple * Sign(d.direction));
                double byTrade = Fen((trade.Price - d.openPrice) * c * multiple * Sign(d.direction));
                if (in && !byOpens) {
                    fee += Fee(*in, d.today ? Code::OffsetFlag::CloseToday : Code::OffsetFlag::Close, trade.Price, c);
                }
                d.volume -= c;
                d.closeVolume += c;
                d.closeAmount += trade.Price * c * multiple;
                d.closeProfitByDate += byDate;
                d.closeProfitByTrade += byTrade;
                info.closeProfitByDate += byDate;
                info.closeProfitByTrade += byTrade;
                closes_.push_back({trade.TradingDay, d.instrument, d.exchange, trade.Direction, d.hedge, c, d.openPrice,
                                   d.lastSettlement, trade.Price, byDate, byTrade, d.openDate, trade.TradeID});
                left -= c;
                return left > 0;
            }, closedOut);
        };
        switch (CloseOrderOf(trade.ExchangeID, offset)) {
        case CloseOrder::TodayOnly: take(true); break;
        case CloseOrder::EarlierOnly: take(false); break;
        case CloseOrder::OldestFirst: take(false); take(true); break;
        }
        if (byOpens) {
            const int closedToday =
                CountDaysOpens(PositionKey{trade.InstrumentID, held, trade.HedgeFlag}, trade.Volume - left, in);
            if (in) {
                fee += Fee(*in, Code::OffsetFlag::CloseToday, trade.Price, closedToday) +
                       Fee(*in, Code::OffsetFlag::Close, trade.Price, trade.Volume - left - closedToday);
            }
        }
        // Volume that found no lot (the counter's checks keep it from happening) is charged
        // at the rate of its offset.
        if (in && left > 0) fee += Fee(*in, offset, trade.Price, left);
        info.commission = Fen(fee);
    }
    commission_ += info.commission;
    closeProfit_ += info.closeProfitByDate;
    trades_.Add(info, wire);
}

int Account::CountDaysOpens(const PositionKey& key, int volume, const Instrument* in) {
    auto it = daysOpens_.find(key);
    if (it == daysOpens_.end()) return 0;
    std::deque<UnmatchedOpen>& opens = it->second;
    const bool chargeOpens = in && ChargesDayTradeOpens(in->exchange);
    int counted = 0;
    while (counted < volume && !opens.empty()) {
        UnmatchedOpen& open = opens.front();
        if (saved_.active) saved_.opens.push_back({OpenStep::Kind::Changed, &opens, open});
        const int c = std::min(volume - counted, open.left);
        open.left -= c;
        counted += c;
        if (chargeOpens) {
            // The open's fee: its lots counted so far at the day-trade rate, the others at
            // the open rate, in whole fen as one trade's fee; the account is charged the
            // difference now.
            const TradeInfo t = trades_[open.trade];
            const int dayTrades = t.field.Volume - open.left;
            const double fee = Fen(Fee(*in, Code::OffsetFlag::CloseToday, t.field.Price, dayTrades) +
                                   Fee(*in, Code::OffsetFlag::Open, t.field.Price, t.field.Volume - dayTrades));
            if (saved_.active && open.trade < saved_.trades) saved_.commissions.emplace(open.trade, t.commission);
            trades_.SetCommission(open.trade, fee);
            commission_ += fee - t.commission;
        }
        if (open.left == 0) {
            if (saved_.active) saved_.opens.push_back({OpenStep::Kind::Removed, &opens, open});
            opens.pop_front();
        }
    }
    return counted;
}

void Account::ApplyTransfer(const TradeApi::CThostFtdcTransferSerialField& t) {
    transfers_.push_back(t);
    if (t.ErrorID != 0) return;
    std::string code = t.TradeCode;
    if (code == "202001") {
        deposit_ += t.TradeAmount;
        bankBalances[t.BankAccount] -= t.TradeAmount;
    } else if (code == "202002") {
        withdraw_ += t.TradeAmount;
        bankBalances[t.BankAccount] += t.TradeAmount;
    }
}

void Account::ApplyConfirmation(const TradeApi::CThostFtdcSettlementInfoConfirmField& confirm) {
    confirmed_ = true;
    confirmation_ = confirm;
}

void Account::ApplyDeliveriesTold(const std::vector<Delivery>& lots) {
    for (const Delivery& told : lots)
        untold_.erase(std::remove_if(untold_.begin(), untold_.end(),
                                     [&](const Delivery& d) { return SameDelivery(d, told); }),
                      untold_.end());
}

// ---------------------------------------------------------------- valuation

double Account::MarginFor(const Instrument& in, double price, int volume) {
    return Fen(price * volume * in.multiple * in.marginRatio);
}

double Account::CommissionFor(const Instrument& in, char offset, double price, int volume) {
    return Fen(Fee(in, offset, price, volume));
}

double Account::PositionProfit(const Detail& d, double price, int multiple) {
    return Fen((price - d.Reference()) * d.volume * multiple * Sign(d.direction));
}

Money Account::Funds(const Universe& universe, const Market& market) const {
    Money m;
    m.preBalance = preBalance_;
    m.deposit = deposit_;
    m.withdraw = withdraw_;
    m.closeProfit = closeProfit_;
    m.commission = commission_;
    m.frozenMargin = frozenMargin_;
    m.frozenCommission = frozenCommission_;
    const OpenLots::Value lots = lots_.Valued(universe, market, startDetails_);
    m.preMargin = lots.preMargin;
    m.positionProfit = lots.positionProfit;
    m.currMargin = lots.currMargin;
    m.balance = Fen(m.preBalance + m.deposit - m.withdraw + m.closeProfit + m.positionProfit - m.commission);
    m.available = m.balance - m.currMargin - m.frozenMargin - m.frozenCommission;
    m.withdrawQuota = std::max(0.0, m.available - std::max(0.0, m.positionProfit));
    return m;
}

Closable Account::ClosableVolume(const std::string& instrument, char positionDirection, char hedge) const {
    char held = positionDirection == Code::PosiDirection::Long ? Code::Direction::Buy : Code::Direction::Sell;
    const OpenLots::Volumes lots = lots_.Held(instrument, held, hedge);
    Closable c{lots.today, lots.earlier};
    auto it = pendingClose_.find(PositionKey{instrument, held, hedge});
    if (it != pendingClose_.end()) {
        c.today -= it->second.first;
        c.yesterday -= it->second.second;
    }
    return c;
}

TradeApi::CThostFtdcTradingAccountField Account::AccountField(const Universe& universe, const Market& market) const {
    Money m = Funds(universe, market);
    TradeApi::CThostFtdcTradingAccountField f{};
    SetText(f.BrokerID, brokerId_);
    SetText(f.AccountID, config_.id);
    SetText(f.TradingDay, tradingDay_);
    SetText(f.CurrencyID, "CNY");
    f.SettlementID = 1;
    f.PreBalance = m.preBalance;
    f.PreMargin = m.preMargin;
    f.Deposit = m.deposit;
    f.Withdraw = m.withdraw;
    f.FrozenMargin = m.frozenMargin;
    f.FrozenCommission = m.frozenCommission;
    f.CurrMargin = m.currMargin;
    f.ExchangeMargin = m.currMargin;
    f.Commission = m.commission;
    f.CloseProfit = m.closeProfit;
    f.PositionProfit = m.positionProfit;
    f.Balance = m.balance;
    f.Available = m.available;
    f.WithdrawQuota = m.withdrawQuota;
    return f;
}

std::vector<TradeApi::CThostFtdcInvestorPositionField> Account::PositionFields(const Universe& universe,
                                                                              const Market& market) const {
    // Key: instrument, position direction, hedge, position date. SHFE keeps today's and
    // earlier lots in two records; the other exchanges report one record.
    using Key = std::tuple<std::string, char, char, char>;
    std::map<Key, TradeApi::CThostFtdcInvestorPositionField> out;
    auto record = [&](const std::string& instrument, const std::string& exchange, char posDir, char hedge,
                      bool todayLots) -> TradeApi::CThostFtdcInvestorPositionField& {
        char date = exchange == "SHFE" && !todayLots ? Code::PositionDate::History : Code::PositionDate::Today;
        auto& f = out[Key{instrument, posDir, hedge, date}];
        if (f.InstrumentID[0] == 0) {
            SetText(f.InstrumentID, instrument);
            SetText(f.BrokerID, brokerId_);
            SetText(f.InvestorID, config_.id);
            SetText(f.ExchangeID, exchange);
            SetText(f.TradingDay, tradingDay_);
            f.PosiDirection = posDir;
            f.HedgeFlag = hedge;
            f.PositionDate = date;
            f.SettlementID = 1;
            if (const Instrument* in = universe.Find(instrument)) {
                const Quote& q = market.Get(in->index);
                f.PreSettlementPrice = q.preSettlement;
                f.SettlementPrice = q.last;
                f.MarginRateByMoney = in->marginRatio;
            }
        }
        return f;
    };
    for (const Detail& d : startDetails_) {
        auto& f = record(d.instrument, d.exchange, PositionDirectionOf(d.direction), d.hedge, false);
        f.YdPosition += d.volume;
        if (const Instrument* in = universe.Find(d.instrument)) f.PreMargin += MarginFor(*in, d.lastSettlement, d.volume);
    }
    std::vector<Detail> lots(lots_.All().begin(), lots_.All().end());
    lots.insert(lots.end(), closedDetails_.begin(), closedDetails_.end());
    for (const Detail& d : lots) {
        auto& f = record(d.instrument, d.exchange, PositionDirectionOf(d.direction), d.hedge, d.today);
        const Instrument* in = universe.Find(d.instrument);
        int multiple = in ? in->multiple : 1;
        double last = LastPrice(universe, market, d.instrument, d.Reference());
        f.Position += d.volume;
        if (d.today) {
            f.TodayPosition += d.volume;
            f.OpenVolume += d.openVolume;
            f.OpenAmount += d.openPrice * d.openVolume * multiple;
        }
        f.CloseVolume += d.closeVolume;
        f.CloseAmount += d.closeAmount;
        f.CloseProfitByDate += d.closeProfitByDate;
        f.CloseProfitByTrade += d.closeProfitByTrade;
        f.CloseProfit += d.closeProfitByDate;
        f.PositionProfit += PositionProfit(d, last, multiple);
        f.PositionCost += d.Reference() * d.volume * multiple;
        f.OpenCost += d.openPrice * d.volume * multiple;
        if (in) {
            double margin = MarginFor(*in, d.Reference(), d.volume);
            f.UseMargin += margin;
            f.ExchangeMargin += margin;
        }
    }
    for (const TradeInfo& t : trades_) {
        const auto& tf = t.field;
        bool open = tf.OffsetFlag == Code::OffsetFlag::Open;
        char held = open ? tf.Direction : Opposite(tf.Direction);
        bool todayLots = open || tf.OffsetFlag == Code::OffsetFlag::CloseToday;
        record(tf.InstrumentID, tf.ExchangeID, PositionDirectionOf(held), tf.HedgeFlag, todayLots).Commission += t.commission;
    }
    for (const auto& [index, e] : orders_.Live()) {
        if (!e.Working()) continue;
        const auto& of = e.field;
        bool open = of.CombOffsetFlag[0] == Code::OffsetFlag::Open;
        char held = open ? of.Direction : Opposite(of.Direction);
        bool todayLots = open || of.CombOffsetFlag[0] == Code::OffsetFlag::CloseToday;
        auto& f = record(of.InstrumentID, of.ExchangeID, PositionDirectionOf(held), of.CombHedgeFlag[0], todayLots);
        f.FrozenMargin += e.frozenMargin;
        f.FrozenCommission += e.frozenCommission;
        if (!open) (held == Code::Direction::Buy ? f.ShortFrozen : f.LongFrozen) += of.VolumeTotal;
    }
    std::vector<TradeApi::CThostFtdcInvestorPositionField> list;
    list.reserve(out.size());
    for (auto& kv : out) list.push_back(kv.second);
    return list;
}

bool Account::DetailField(const Detail& d, const Universe& universe, const Market& market,
                          TradeApi::CThostFtdcInvestorPositionDetailField& f) const {
    if (d.volume == 0 && d.closeVolume == 0) return false;
    f = {};
    const Instrument* in = universe.Find(d.instrument);
    int multiple = Multiple(universe, d.instrument);
    double last = LastPrice(universe, market, d.instrument, d.Reference());
    SetText(f.InstrumentID, d.instrument);
    SetText(f.BrokerID, brokerId_);
    SetText(f.InvestorID, config_.id);
    SetText(f.ExchangeID, d.exchange);
    SetText(f.OpenDate, d.openDate);
    SetText(f.TradeID, d.tradeId);
    SetText(f.TradingDay, tradingDay_);
    f.HedgeFlag = d.hedge;
    f.Direction = d.direction;
    f.Volume = d.volume;
    f.OpenPrice = d.openPrice;
    f.SettlementID = 1;
    f.TradeType = Code::TradeType::Common;
    f.CloseProfitByDate = d.closeProfitByDate;
    f.CloseProfitByTrade = d.closeProfitByTrade;
    f.PositionProfitByDate = PositionProfit(d, last, multiple);
    f.PositionProfitByTrade = Fen((last - d.openPrice) * d.volume * multiple * Sign(d.direction));
    if (in) {
        f.Margin = f.ExchMargin = MarginFor(*in, d.Reference(), d.volume);
        f.MarginRateByMoney = in->marginRatio;
    }
    f.LastSettlementPrice = d.lastSettlement;
    f.SettlementPrice = last;
    f.CloseVolume = d.closeVolume;
    f.CloseAmount = d.closeAmount;
    return true;
}

TradeApi::CThostFtdcInvestorField Account::InvestorField() const {
    TradeApi::CThostFtdcInvestorField f{};
    SetText(f.InvestorID, config_.id);
    SetText(f.BrokerID, brokerId_);
    SetText(f.InvestorGroupID, "1");
    SetUtf8(f.InvestorName, config_.name);
    f.IdentifiedCardType = '1';
    SetText(f.IdentifiedCardNo, config_.identifiedCardNo);
    f.IsActive = 1;
    return f;
}

// ---------------------------------------------------------------- changes taken back

void Account::Save() {
    saved_ = {};
    saved_.active = true;
    saved_.closedDetails = closedDetails_.size();
    saved_.closes = closes_.size();
    saved_.trades = trades_.size();
    saved_.maxOrderRef = maxOrderRef_;
    saved_.closeProfit = closeProfit_;
    saved_.commission = commission_;
    saved_.frozenMargin = frozenMargin_;
    saved_.frozenCommission = frozenCommission_;
    saved_.pendingClose = pendingClose_;
    orders_.Save();
    lots_.Save();
}

void Account::Undo() {
    if (!saved_.active) return;
    lots_.Undo();
    // The day's opens as they were, their steps taken back last first.
    for (auto step = saved_.opens.rbegin(); step != saved_.opens.rend(); ++step) {
        switch (step->kind) {
        case OpenStep::Kind::Added: step->opens->pop_back(); break;
        case OpenStep::Kind::Changed: step->opens->front() = step->first; break;
        case OpenStep::Kind::Removed: step->opens->push_front(step->first); break;
        }
    }
    closedDetails_.Truncate(saved_.closedDetails);
    closes_.Truncate(saved_.closes);
    trades_.Truncate(saved_.trades);
    for (const auto& [index, fee] : saved_.commissions) trades_.SetCommission(index, fee);
    maxOrderRef_ = saved_.maxOrderRef;
    closeProfit_ = saved_.closeProfit;
    commission_ = saved_.commission;
    frozenMargin_ = saved_.frozenMargin;
    frozenCommission_ = saved_.frozenCommission;
    pendingClose_ = std::move(saved_.pendingClose);
    orders_.Undo();
    saved_ = {};
}

void Account::Keep() {
    orders_.Keep();
    lots_.Keep();
    saved_ = {};
}

}  // namespace Sim
