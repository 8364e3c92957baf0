// The broker's day: opening the accounts from the data folder, the market's steps,
// the exchanges' status, the private flows and the change of trading day.
#include "sim/BrokerCore.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>

#include "platform/TextCodec.h"
#include "sim/ConfiguredPasswords.h"
#include "sim/DayReader.h"
#include "sim/FieldText.h"
#include "sim/RollMark.h"
#include "sim/RunningMark.h"
#include "sim/Settlement.h"
#include "sim/SimLog.h"
#include "sim/TradingEngine.h"
#include "sim/TradingHours.h"
#include "tradeapi/TradeApiCodes.h"

namespace Sim {

using namespace TradeApi;
using Wire::DecodedFrame;
using Wire::Msg;

namespace {

constexpr TimeMs kStepMs = 500;
// The most market time the walk takes at once: a longer pause between two ticks (a
// suspended machine, a clock set forward) is the broker's absence, through which the
// market stands still as it does while the broker is down. A change of day after it
// settles every instrument at the price it stood at.
constexpr std::int64_t kLongestCatchUp = 3600 * 1000 / kStepMs;
// How often the moving market is written down (real time, whatever the market's speed):
// every two seconds, or less often when writing it takes long (a large universe), so that
// it never takes more than a twentieth of the broker's time.
constexpr std::chrono::seconds kMarketSavePeriod{2};
constexpr int kMarketSaveShare = 20;
// How often the counts of acknowledged journal records are written when they changed
// (with --fsync they are also written before every answer): a journal found shorter than
// its count is damage, and what an interrupted write left after the count may have been
// answered in the meantime.
constexpr std::chrono::milliseconds kCountsSavePeriod{500};
const char* const kExchanges[] = {"SHFE", "DCE", "CZCE", "CFFEX"};

}  // namespace

BrokerCore::BrokerCore(SimConfig config, CoreOptions options, SimClock clock)
    : config_(std::move(config)), options_(std::move(options)), clock_(clock), store_(options_.dataDir) {
    store_.SetSyncWrites(options_.syncWrites);
    store_.SetPasswordCost(options_.passwordCost);
    engine_ = std::make_unique<TradingEngine>(*this);
    std::random_device rd;
    sessionBase_ = static_cast<int>(rd() % 1000000000u) + 1;
}

BrokerCore::~BrokerCore() = default;

bool BrokerCore::Open(std::string& error) {
    // A product without fees would trade free without a word.
    if (const std::vector<std::string> unpriced = ProductsWithoutFees(); !unpriced.empty()) {
        error = "the fee table (src/sim/FeeTable.cpp) has no fees for product";
        for (std::size_t i = 0; i < unpriced.size(); ++i) error += (i ? "; " : " ") + unpriced[i];
        error += ": the broker does not start with a product whose fees are not set";
        return false;
    }
    if (!store_.Open(error)) return false;
    if (store_.Enabled()) SayHowTheFolderWasLeft();
    if (OpenDay(error)) {
        // From here on a copy of the folder is known as one made while a broker ran.
        const TimeMs now = SimClock::Real().Now();
        std::string why;
        if (store_.Enabled() &&
            !KeepRunningMark(store_.Files(), MarkOfThisBroker(store_.Files(), DateText(now) + " " + TimeText(now)), why))
            Log("cannot mark the data folder as kept by a running broker (" + why +
                "): a copy of it made while this broker runs will not be known as such");
        return true;
    }
    if (!given_.leftWithoutStop.empty()) Log(given_.leftWithoutStop);
    store_.CloseFiles();
    store_.Release();
    return false;
}

void BrokerCore::SayHowTheFolderWasLeft() {
    RunningMark mark;
    MarkFound found = MarkFound::None;
    std::string why;
    const std::string folder = options_.dataDir + FullPathNoted();
    if (!ReadRunningMark(store_.Files(), mark, found, why)) {
        Log(why + ": it is left as it is, and written anew once this broker has started");
        return;
    }
    const std::string broker = "the broker (process " + std::to_string(mark.process) + ", started " + mark.since + ")";
    if (found == MarkFound::EndedWithoutStopping) {
        // Said once the day is read, unless the folder is then found to be a copy put back.
        given_.leftWithoutStop = "the data folder " + folder + " was left by " + broker +
                                 " without a stop (killed, or the machine stopped): its files are read back as that "
                                 "broker left them";
    } else if (found == MarkFound::Copy) {
        copiedFrom_ = mark.folder;
        Log("the data folder " + folder + " is a copy of the data folder " + mark.folder + " made while " + broker +
            " kept it, or after that broker ended without a stop: what that broker acknowledged after the copy was made "
            "is not in it, and the numbers it gave since (OrderSysIDs, trades) may be given again. A copy made while no "
            "broker runs on a folder holds all it acknowledged: stop the broker, then copy its folder");
    }
}

std::string BrokerCore::FullPathNoted() const {
    const std::string& full = store_.Files().FullPath();
    return full.empty() || full == options_.dataDir ? "" : " (" + full + ")";
}

bool BrokerCore::OpenDay(std::string& error) {
    const Calendar::TradingCalendar& calendar = options_.calendar;
    tradingDay_ = options_.tradingDay;
    if (tradingDay_.empty()) tradingDay_ = TradingDayOf(Now(), calendar, options_.dayRollMinute);
    if (store_.Enabled()) ReadGiven();
    if (!KeepToTheDaysBegun(error)) return false;
    std::int64_t day = 0;
    const bool date = Calendar::ParseDay(tradingDay_, day);
    if (!date || !calendar.IsTradingDay(day)) {
        const std::string holiday = date ? calendar.HolidayOf(day) : "";
        error = "not a trading day: " + tradingDay_ + (holiday.empty() ? "" : " (" + holiday + ")");
        return false;
    }
    NoteCalendarCovers(tradingDay_);
    store_.RemoveLeftTemporaries(config_.brokerId);
    // Before the day's market: its quotes carry those prices as the previous settlement.
    if (!KeepPricesOfAChangeCutShort(error)) return false;
    if (store_.Enabled() && store_.EnsureFolder(MarketFolder())) ReserveRollMark(store_.Files(), RollMarkPath());
    StartMarket(tradingDay_, Now(), PreviousPrices(tradingDay_));
    RestoreMarket();
    LoadStepMarks();
    for (const char* ex : kExchanges) {
        exchangeStatus_[ex] = InstrumentStatus::Continous;
        statusSince_[ex] = Now();
    }
    for (const ProductHours& hours : AllProductHours()) {
        productStatus_[hours.product] = productShown_[hours.product] = InstrumentStatus::Continous;
        statusSince_[hours.product] = Now();
    }
    RefreshInstrumentTrades();
    UpdateTradingHours();
    store_.AddChecksToEarlierStatements(config_.brokerId);
    // The days kept for today are read back together; the other accounts start in turn.
    std::vector<std::string> last;
    std::vector<DayRead> today;
    for (const InvestorConfig& inv : config_.investors) {
        accounts_.push_back(std::make_unique<Account>(inv, config_.brokerId));
        accountById_[inv.id] = accounts_.back().get();
    }
    if (!store_.LoadCredentials(Accounts(), error)) return false;
    // An investor whose day the broker's files name is read back even when its own files are
    // gone (its folder removed, say): what is missing is refused, never served as new. The
    // record that stands for a lost numbers file names them by their flows as the file did.
    std::set<std::string> began = store_.InvestorsOfTheDay(config_.brokerId, tradingDay_);
    std::string unvouched;
    if (NumbersFromRecord(unvouched))
        for (const NumberCeiling& c : given_.read->ceilings)
            if (c.kind == kFlowCeiling) began.insert(c.key);
    for (const auto& account : accounts_) {
        last.push_back(store_.LatestDay(config_.brokerId, account->Id(), tradingDay_));
        if (began.count(account->Id())) last.back() = tradingDay_;
        if (last.back() == tradingDay_) today.push_back({account.get(), {}, {}});
    }
    ReadDays(store_, config_.brokerId, tradingDay_, options_.recover, *universe_, *market_, today);
    for (DayRead& read : today) {
        RemakeLostStart(read, tradingDay_);
        if (!read.error.empty()) {
            error = read.error;
            return false;
        }
        numbers_.Note(read.counters);
    }
    // The market first comes to where the trades left it; the orders rest in it then.
    CountTradesSinceTheMarketWasKept(today);
    for (DayRead& read : today) RestoreResting(*read.account);
    for (std::size_t i = 0; i < accounts_.size(); ++i)
        if (last[i] != tradingDay_ && !StartAccount(*accounts_[i], last[i], error)) return false;
    if (!TakeKeptNumbers(today, error)) return false;
    // What was read (a journal recovered, say) is what the counts say from now on.
    if (!store_.KeepJournalCounts(&error)) return false;
    KeepGiven(true);
    Log("trading day " + tradingDay_ + ", " + std::to_string(universe_->Size()) + " instruments, " +
        std::to_string(accounts_.size()) + " investors" +
        (store_.Enabled() ? ", data in " + options_.dataDir : ", nothing kept on disk"));
    return true;
}

void BrokerCore::Close() {
    if (abandoned_) return;  // the folder is another's now
    // A change of day that waits keeps the prices it settles at, for the next start (or, on
    // a disk still full, its mark says where they are).
    if (roll_)
        store_.SavePrices(config_.brokerId, tradingDay_, roll_->prices, AccountStore::Prices::Settlement);
    else if (market_)
        SaveMarket();
    store_.FlushJournals();
    KeepGiven(store_.KeepJournalCounts());
    marks_.Close();
    // Nothing more is given: the next start goes on from the last numbers given.
    if (!roll_) KeepNumbers(0);
    // A journal removed meanwhile is written back before its file held is let go.
    if (StillKept(true)) RemoveRunningMark(store_.Files());
    store_.CloseFiles();
    store_.Release();
    FlushLog(true);
}

void BrokerCore::StartMarket(const std::string& day, TimeMs dayStart,
                             const std::unordered_map<std::string, double>& settlements) {
    universe_ = std::make_unique<Universe>(Universe::Build(day, options_.universeSize, options_.calendar));
    market_ = std::make_unique<Market>(*universe_, options_.seed, day, settlements, dayStart);
    market_->SetMoves([this](int index, std::int64_t step) { return QuoteMoves(index, step); });
    hoursOf_.assign(universe_->Size(), nullptr);
    for (const Instrument& in : universe_->All())
        hoursOf_[static_cast<std::size_t>(in.index)] =
            HoursOf(in.IsOption() ? universe_->At(in.underlying).productId : in.productId);
    engine_->Clear();
    dayStart_ = dayStart;
    lastStep_ = 0;
    watchCount_.assign(universe_->Size(), 0);
    watchPos_.assign(universe_->Size(), -1);
    watched_.clear();
    RefreshInstrumentTrades();
    numbers_.Clear();
    numbersOnDisk_ = false;
    absentFlows_.clear();
    // A new market counts no trade yet, and no step of it is marked.
    idsStep_ = markedStep_ = -1;
    marks_.Close();
    marksRead_.clear();
    counted_ = TradeIds{};
    keptStep_ = 0;
}

std::string BrokerCore::MarketFolder() const { return options_.dataDir + "/" + config_.brokerId + "/market"; }

std::string BrokerCore::MarketStatePath(const std::string& day) const { return MarketFolder() + "/" + day + ".market"; }

std::string BrokerCore::StepMarksPath(const std::string& day) const { return MarketFolder() + "/" + day + ".steps"; }

std::string BrokerCore::RollMarkPath() const { return MarketFolder() + "/" + kRollMarkName; }

void BrokerCore::RestoreMarket() {
    if (!store_.Enabled()) return;
    const std::string path = MarketStatePath(tradingDay_);
    std::string text, error;
    if (!store_.Files().Exists(path)) return;
    std::int64_t step = 0;
    if (!store_.Files().Read(path, AccountStore::kMaxFileBytes, text, error) ||
        !market_->RestoreState(text, step, &counted_)) {
        Log("the market of " + tradingDay_ + " kept in " + path + " cannot be read" + (error.empty() ? "" : ": " + error) +
            "; the quotes start again from the previous settlement prices");
        return;
    }
    lastStep_ = keptStep_ = step;
    dayStart_ = Now() - step * kStepMs;
    Log("the market of " + tradingDay_ + " goes on from " + path);
}

void BrokerCore::LoadStepMarks() {
    if (!store_.Enabled()) return;
    const std::string path = StepMarksPath(tradingDay_);
    std::string note, error;
    if (!StepMarkFile::Load(store_.Files(), path, marksRead_, note, error))
        Log(error + ": the trades since the market was kept are counted at the step it was kept at");
    if (!note.empty()) Log(note);
    // A market kept by an earlier version: its steps go on from where it was kept.
    if (!counted_) marksRead_.clear();
    if (marksRead_.empty() || marksRead_.back().step <= lastStep_) return;
    lastStep_ = marksRead_.back().step;
    dayStart_ = Now() - lastStep_ * kStepMs;
}

void BrokerCore::CountTradesSinceTheMarketWasKept(const std::vector<DayRead>& today) {
    if (!store_.Enabled() || !counted_) return;
    std::vector<const Account*> accounts;
    for (const DayRead& read : today) accounts.push_back(read.account);
    const std::size_t counted =
        CountTradesSince(*market_, *universe_, accounts, *counted_, marksRead_, keptStep_,
                         [this](int index, std::int64_t step) { market_->AdvanceTo(index, step, dayStart_ + step * kStepMs); });
    if (counted > 0 || lastStep_ > keptStep_)
        Log("the market of " + tradingDay_ + " goes on from step " + std::to_string(lastStep_) + ", the last one that " +
            "wrote to the journals, with the " + std::to_string(counted) + " trades since step " +
            std::to_string(keptStep_) + " (where it was last kept) counted at their steps");
    marksRead_.clear();
    marksRead_.shrink_to_fit();
}

void BrokerCore::SaveMarket() {
    const auto started = std::chrono::steady_clock::now();
    nextMarketSave_ = started + kMarketSavePeriod;
    // The prices kept are those a broker that ends without stopping settles the day at:
    // every instrument's at this step.
    CatchUpAll();
    if (!store_.Enabled()) return;
    // The prices first: their write makes the folder.
    if (!store_.SavePrices(config_.brokerId, tradingDay_, market_->SettlementPrices(), AccountStore::Prices::SoFar))
        return;
    std::string error;
    if (!store_.Files().WriteWhole(MarketStatePath(tradingDay_), market_->SaveState(lastStep_, numbers_.Given(DayNumbers::Trade)), false, error)) {
        Log("cannot keep the market of " + tradingDay_ + ": " + error);
        return;
    }
    market_->MarkSaved();
    const auto now = std::chrono::steady_clock::now();
    nextMarketSave_ = std::max(nextMarketSave_, now + (now - started) * kMarketSaveShare);
}

bool BrokerCore::KeepToTheDaysBegun(std::string& error) {
    if (!store_.Enabled()) return true;
    // The latest day begun: of the files kept, or the day after the last change of day
    // begun (its mark outlives the change), whose day is settled.
    std::string begun = store_.LatestDayBegun(config_.brokerId);
    RollMark mark;
    std::string why;
    if (LoadRollMark(store_.Files(), RollMarkPath(), mark, why) && !mark.day.empty())
        begun = std::max(begun, NextTradingDay(mark.day, options_.calendar));
    folderBegunToday_ = begun >= tradingDay_;
    // The record beside the folder names the day a broker on it began last, which a copy of
    // the folder put back from before that day does not show.
    std::int64_t recordDay = 0;
    const bool byRecord =
        given_.read && given_.read->day > begun && Calendar::ParseDay(given_.read->day, recordDay);
    if (byRecord) begun = given_.read->day;
    if (begun <= tradingDay_) return true;
    folderBegunToday_ = !byRecord;
    const std::string settled =
        (byRecord ? "the record " + given_.path + " beside the data folder " + options_.dataDir +
                        " says a broker on it began the trading day " + begun +
                        " already (the folder is a copy put back from before that day, say)"
                  : "the data folder " + options_.dataDir + " began the trading day " + begun + " already") +
        ", so every day before it is settled: a settled day is never opened again (what it took would be left out of "
        "its statement and of the account)";
    if (options_.tradingDay.empty()) {
        Log("the clock names the trading day " + tradingDay_ + ", but " + settled + ". The broker goes on with " + begun +
            ", and changes day when the clock passes it");
        tradingDay_ = begun;
        return true;
    }
    error = "the broker does not start on " + tradingDay_ + ": " + settled + ". Start it without --trading-day (it goes on "
            "with " + begun + ") or with --trading-day " + begun + " or a later trading day";
    return false;
}

bool BrokerCore::KeepPricesOfAChangeCutShort(std::string& error) {
    if (!store_.Enabled()) return true;
    RollMark mark;
    std::string why;
    if (!LoadRollMark(store_.Files(), RollMarkPath(), mark, why)) {
        Log(why + ": a change of day that a stop cut short is settled at the last prices kept");
        return true;
    }
    AccountStore::Prices kept = AccountStore::Prices::SoFar;
    std::unordered_map<std::string, double> prices;
    if (mark.day.empty() || mark.day >= tradingDay_ ||
        (store_.LoadPrices(config_.brokerId, mark.day, prices, &kept) && kept == AccountStore::Prices::Settlement))
        return true;  // no change of day waits, or its own prices are on disk
    // The day's market as it was last kept, walked on to the change's step: the walk
    // depends on the seed and the steps alone, so it comes to the prices the change had.
    const Universe universe = Universe::Build(mark.day, options_.universeSize, options_.calendar);
    Market market(universe, options_.seed, mark.day, PreviousPrices(mark.day), mark.dayStart);
    std::vector<const ProductHours*> hours(universe.Size(), nullptr);
    for (const Instrument& in : universe.All())
        hours[static_cast<std::size_t>(in.index)] =
            HoursOf(in.IsOption() ? universe.At(in.underlying).productId : in.productId);
    market.SetMoves([&](int index, std::int64_t step) {
        return !options_.tradingHours || TradesAt(hours[static_cast<std::size_t>(index)], mark.dayStart + step * kStepMs);
    });
    std::int64_t from = 0;
    std::string state;
    const std::string statePath = MarketStatePath(mark.day);
    if (store_.Files().Exists(statePath) &&
        (!store_.Files().Read(statePath, AccountStore::kMaxFileBytes, state, why) || !market.RestoreState(state, from))) {
        Log(statePath + " cannot be read" + (why.empty() ? "" : ": " + why) + ": the change of day from " + mark.day +
            " that a stop cut short is settled at the last prices kept");
        return true;
    }
    if (from > mark.step) {
        Log(RollMarkPath() + " names step " + std::to_string(mark.step) + " of " + mark.day + ", which the market " +
            "kept in " + statePath + " is past (step " + std::to_string(from) +
            "): the mark is not of the day's last change; the day is settled at the last prices kept");
        return true;
    }
    market.AdvanceAllTo(mark.step, mark.dayStart + mark.step * kStepMs);
    if (!store_.SavePrices(config_.brokerId, mark.day, market.SettlementPrices(), AccountStore::Prices::Settlement,
                           &error)) {
        error = "the change of day from " + mark.day + " waits for its prices, which cannot be kept: " + error;
        return false;
    }
    Log("the change of day from " + mark.day + " was cut short by a stop before its prices were on disk: they are " +
        "the prices of its instant (market step " + std::to_string(mark.step) + ", walked on from " +
        (from > 0 ? "the market kept at step " + std::to_string(from) : "the day's start") + "), kept now in " +
        store_.PricesPath(config_.brokerId, mark.day) + ", and the day is settled at them");
    return true;
}

std::unordered_map<std::string, double> BrokerCore::PreviousPrices(const std::string& day) const {
    // The nearest earlier day with prices, however long the broker was down: the prices its
    // last day was settled at, which the accounts' statements carried over.
    std::unordered_map<std::string, double> prices;
    store_.LoadLatestPricesBefore(config_.brokerId, day, prices);
    return prices;
}

// ---------------------------------------------------------------- accounts

bool BrokerCore::StartAccount(Account& account, const std::string& last, std::string& error) {
    const std::string& broker = config_.brokerId;
    const std::string& id = account.Id();
    if (last.empty()) {
        // A first statement: the account opened with its deposit on the previous trading day.
        // It is on disk before the day's start, which makes the account one that exists.
        const std::string openingDay = PreviousTradingDay(tradingDay_, options_.calendar);
        account.BeginDay(tradingDay_, account.Config().initialDeposit, {}, openingDay);
        std::string text = Platform::Utf8ToGbk(OpeningStatement(config_, account, openingDay, DateText(Now())));
        if (!store_.SaveStatement(broker, id, openingDay, text) ||
            !store_.SaveStart(broker, id, tradingDay_, openingDay, account.PreBalance(), {}, {}, account.bankBalances)) {
            error = "cannot keep investor " + id + " in " + options_.dataDir + " (see the log above)";
            return false;
        }
        if (!store_.Enabled()) statements_[{id, openingDay}] = text;
        return true;
    }
    // An earlier day that was never settled: replay it in its own market, settle it at its
    // last known prices and start today from it.
    return SettleEarlierDay(account, last, tradingDay_, false, error);
}

bool BrokerCore::SettleEarlierDay(Account& account, const std::string& last, const std::string& next, bool again,
                                  std::string& error) {
    const std::string& broker = config_.brokerId;
    const std::string& id = account.Id();
    auto nextUniverse = std::move(universe_);
    auto nextMarket = std::move(market_);
    universe_ = std::make_unique<Universe>(Universe::Build(last, options_.universeSize, options_.calendar));
    market_ = std::make_unique<Market>(*universe_, options_.seed, last, PreviousPrices(last), dayStart_);
    std::vector<DayRead> read{{&account, {}, {}}};
    ReadDays(store_, broker, last, options_.recover, *universe_, *market_, read);
    RemakeLostStart(read[0], last);
    error = read[0].error;
    if (error.empty()) {
        numbers_.Note(read[0].counters);
        std::unordered_map<std::string, double> prices;
        AccountStore::Prices kept = AccountStore::Prices::SoFar;
        const std::string pricesPath = store_.PricesPath(broker, last);
        if (!store_.LoadPrices(broker, last, prices, &kept)) {
            Log("no prices kept for " + last + ": investor " + id + " is settled at the previous settlement prices");
            for (const Instrument& in : universe_->All()) prices[in.id] = market_->Get(in.index).preSettlement;
        } else if (again) {
            // The prices its change of day settled it at, as it did then.
        } else if (kept == AccountStore::Prices::Settlement) {
            Log("investor " + id + ": the change of day from " + last + ", which a stop cut short, is completed at " +
                "the prices of its instant (" + pricesPath + ")");
        } else {
            Log("investor " + id + ": " + last + " was not settled before the broker stopped, and no change of day " +
                "began: it is settled at the last prices the broker kept while it ran (" + pricesPath + ")");
        }
        Settled settled = Settle(account, prices, *nextUniverse);
        // A statement kept is the one served already: never written over.
        settled.statementKept = store_.HasStatement(broker, id, last);
        if (KeepSettled(account, next, settled, error))
            BeginNextDay(account, next, settled);
        else
            error = "cannot settle " + last + " for investor " + id + ": " + error;
    }
    universe_ = std::move(nextUniverse);
    market_ = std::move(nextMarket);
    return error.empty();
}

void BrokerCore::RemakeLostStart(DayRead& read, const std::string& day) {
    if (!read.startMissing) return;
    Account& account = *read.account;
    const std::string& broker = config_.brokerId;
    const std::string& id = account.Id();
    const std::string path = store_.StartPath(broker, id, day);
    const std::string before = store_.LatestDayBefore(broker, id, day);
    // What the start is made again from: the day before, settled again as the change of day
    // into this one settled it, or the account's opening statement.
    const bool fromDay = !before.empty() && store_.HasDay(broker, id, before);
    std::string statement, why;
    bool exists = false;
    double balance = 0;
    const bool fromOpening = !fromDay && !before.empty() &&
                             store_.LoadStatement(broker, id, before, statement, exists, why) &&
                             IsOpeningStatement(Platform::GbkToUtf8(statement)) &&
                             ClosingBalanceOf(Platform::GbkToUtf8(statement), balance);
    const std::string source =
        fromDay ? "the investor's day before, " + before + " (its start, its journal and its prices), settled again as "
                  "the change of day into " + day + " settled it"
                : "the investor's opening statement of " + before;
    if (!fromDay && !fromOpening) {
        read.error += ". It cannot be made again: no earlier day of the investor is kept in " + options_.dataDir +
                      " (a start, a journal or an opening statement before " + day + ")" +
                      (why.empty() ? "" : ": " + why) + ". Put back the " + day + ".sod of a backup of the data folder";
        return;
    }
    if (!options_.recover) {
        read.error += ". Start the broker with --recover to make it again from " + source +
                      ": the journal of " + day + " and every other file are kept as they are";
        return;
    }
    std::string error;
    const bool made = fromDay ? SettleEarlierDay(account, before, day, true, error)
                              : store_.SaveStart(broker, id, day, before, balance, {}, {}, account.bankBalances, &error);
    if (!made) {
        read.error += ". It cannot be made again from " + source + ": " + error;
        return;
    }
    Log("investor " + id + ": " + path + " was missing: it is made again from " + source);
    read = DayRead{&account, {}, {}};
    std::vector<DayRead> again{read};
    ReadDays(store_, broker, day, options_.recover, *universe_, *market_, again);
    read = again[0];
}

void BrokerCore::RestoreResting(Account& account) {
    // Orders still working when the broker stopped (or before an undone change) rest again,
    // and conditional orders wait for their condition again.
    for (const auto& [index, order] : account.Orders().Live()) engine_->Restore(account, index);
}

bool BrokerCore::TakeKeptNumbers(const std::vector<DayRead>& today, std::string& error) {
    const std::string path = store_.NumbersPath(config_.brokerId, tradingDay_);
    const std::string wayOut =
        ". It says how far the numbers of " + tradingDay_ + " (order, trade and private-flow numbers) may have gone "
        "before the broker stopped, which the journals cannot say after a crash: without it the broker would give "
        "again a number a client holds (a cancel by an OrderSysID would cancel another order). Put back the " +
        tradingDay_ + ".numbers taken together with the day's journals (a backup takes the data folder whole, "
        "while no broker runs on it), or start the broker on a later trading day, which settles " + tradingDay_ +
        " from its journals";
    std::vector<NumberCeiling> ceilings;
    if (!store_.LoadNumbers(config_.brokerId, tradingDay_, ceilings, error)) {
        error += ". The file is left as it is" + wayOut;
        return false;
    }
    // Whatever the journals show was given was on disk as a ceiling before: a file that
    // says less is not the day's own, and none at all is one lost, never "nothing given",
    // unless the record beside the folder vouches for the day's ceilings.
    const bool exists = store_.Files().Exists(path);
    std::string unvouched;
    const bool fromRecord = NumbersFromRecord(unvouched);
    if (fromRecord) ceilings = given_.read->ceilings;
    for (const DayRead& read : today) {
        const std::string past = NumberPastCeilings(read.counters, read.account->Id(),
                                                    static_cast<long long>(read.account->Flow().NextSequence()) - 1,
                                                    ceilings);
        if (past.empty()) continue;
        const std::string journal = store_.JournalPath(config_.brokerId, read.account->Id(), tradingDay_);
        error = exists ? path + " is older than the journals of " + tradingDay_ + ": " + journal + " holds " + past +
                             ", past what the file says may have been given (a copy put back from before, say)"
                       : path + " is missing, while the journals of " + tradingDay_ + " hold numbers given (" +
                             journal + " holds " + past + "), and the record beside the data folder cannot say how "
                             "far they went: " +
                             (fromRecord ? given_.path + " says less than the journal (a write of it failed, say)"
                                         : unvouched);
        error += ". The broker does not start on " + tradingDay_ + wayOut;
        return false;
    }
    if (store_.Enabled()) TakeGivenCeilings(ceilings);
    numbers_.Take(ceilings);
    numbersOnDisk_ = exists;
    if (fromRecord) {
        // The record's ceilings were on the disk before any number past them reached a
        // client, and a write of it that failed since would have shown as a number in the
        // journals past them: they hold every number given, and the file is made again.
        std::string why;
        numbersOnDisk_ = store_.SaveNumbers(config_.brokerId, tradingDay_, ceilings, why);
        Log(path + " was missing: the numbers of " + tradingDay_ + " go on past every number given, as " +
            given_.path + " beside the data folder holds them, and " +
            (numbersOnDisk_ ? "the file is made again from it"
                            : "the file, which cannot be made again now (" + why + "), is kept with the next numbers"));
    }
    std::size_t skipped = 0;
    for (const NumberCeiling& c : ceilings) {
        if (c.kind != kFlowCeiling) continue;
        Account* account = FindAccount(c.key);
        // An investor the configuration leaves out today keeps its ceiling for a start
        // that has it again.
        if (!account) absentFlows_.push_back(c);
        if (!account || account->TradingDay() != tradingDay_) continue;
        FlowLog& flow = account->Flow();
        const auto ceiling = static_cast<std::uint32_t>(std::min<long long>(c.number, UINT32_MAX - 1));
        skipped += flow.NextSequence() <= ceiling;
        flow.SkipTo(ceiling + 1);
        flow.SetKept(ceiling);
    }
    if (skipped > 0 && !given_.putBack)
        Log("the broker did not stop cleanly: the numbers of " + tradingDay_ + " (orders, trades and the private flows " +
            "of " + std::to_string(skipped) + " investors) go on past those that may have been given before it " +
            "stopped (" + (fromRecord ? given_.path : path) + "), and a client that saw returns " +
            "since lost is told");
    return true;
}

bool BrokerCore::KeepNumbers(int margin) {
    if (!store_.Enabled()) {
        numbers_.Kept(margin);
        for (auto& account : accounts_) account->Flow().SetKept(account->Flow().NextSequence() - 1 + margin);
        return true;
    }
    std::vector<NumberCeiling> ceilings;
    numbers_.AppendCeilings(margin, ceilings);
    for (const auto& account : accounts_)
        ceilings.push_back({std::string(kFlowCeiling), account->Id(),
                            static_cast<long long>(account->Flow().NextSequence()) - 1 + margin});
    ceilings.insert(ceilings.end(), absentFlows_.begin(), absentFlows_.end());
    std::string error;
    if (!store_.SaveNumbers(config_.brokerId, tradingDay_, ceilings, error)) {
        Log(error + " (what would carry new numbers is refused until it can be kept)");
        return false;
    }
    given_.ceilings = ceilings;
    given_.ceilingsDay = tradingDay_;
    KeepGiven(false);
    numbers_.Kept(margin);
    numbersOnDisk_ = true;
    for (auto& account : accounts_) account->Flow().SetKept(account->Flow().NextSequence() - 1 + margin);
    return true;
}

BrokerCore::Settled BrokerCore::Settle(const Account& account, const std::unordered_map<std::string, double>& prices,
                                       const Universe& next) const {
    Settled s;
    s.statement = Platform::Utf8ToGbk(DailyStatement(config_, account, *universe_, prices, DateText(Now())));
    s.balance = SettledBalance(account, *universe_, prices);
    for (const Detail& d : account.Details()) {
        if (d.volume == 0) continue;
        auto it = prices.find(d.instrument);
        double settle = it != prices.end() && it->second != 0 ? it->second : d.Reference();
        if (!next.Find(d.instrument)) {
            Log("investor " + account.Id() + ": " + std::to_string(d.volume) + " lots of " + d.instrument +
                " expired and were settled at " + Fixed(settle, 4));
            const Instrument* in = universe_->Find(d.instrument);
            s.delivered.push_back(DeliveryOf(d, account.TradingDay(), settle, in ? in->multiple : 1));
            continue;
        }
        Detail c = d;
        c.lastSettlement = settle;
        s.carried.push_back(c);
    }
    // The lots delivered before that the investor was not told of are told on the next day.
    s.delivered.insert(s.delivered.end(), account.Untold().begin(), account.Untold().end());
    return s;
}

bool BrokerCore::KeepSettled(const Account& account, const std::string& nextDay, Settled& s, std::string& error) {
    const std::string& broker = config_.brokerId;
    if (!s.statementKept)
        s.statementKept = store_.SaveStatement(broker, account.Id(), account.TradingDay(), s.statement, &error);
    if (s.statementKept && !s.startKept)
        s.startKept =
            store_.SaveStart(broker, account.Id(), nextDay, account.TradingDay(), s.balance, s.carried, s.delivered,
                             account.bankBalances, &error);
    return s.statementKept && s.startKept;
}

void BrokerCore::BeginNextDay(Account& account, const std::string& nextDay, Settled& s) {
    if (!store_.Enabled()) statements_[{account.Id(), account.TradingDay()}] = std::move(s.statement);
    const std::string settledDay = account.TradingDay();
    account.BeginDay(nextDay, s.balance, std::move(s.carried), settledDay, std::move(s.delivered));
}

void BrokerCore::RollTo(const std::string& day, TimeMs instant) {
    if (roll_ || day <= tradingDay_) return;  // a change of day that waits is tried at each tick
    Log("the trading day changes from " + tradingDay_ + " to " + day);
    NoteCalendarCovers(day);
    Roll roll;
    roll.day = day;
    roll.instant = instant ? instant : Now();
    // Every instrument is settled at its price at this instant, whoever watched it.
    CatchUpAll();
    roll.prices = market_->SettlementPrices();
    // Where those prices are, should the broker stop before they are on disk.
    std::string error;
    if (store_.Enabled() &&
        !KeepRollMark(store_.Files(), RollMarkPath(), {tradingDay_, lastStep_, dayStart_}, options_.syncWrites, error))
        Log("the instant of the change of day cannot be kept: " + error +
            " (should the broker stop before the settlement is on disk, the day is settled at the last prices kept)");
    const Universe next = Universe::Build(day, options_.universeSize, options_.calendar);
    for (auto& account : accounts_) roll.accounts.push_back(Settle(*account, roll.prices, next));
    roll_ = std::move(roll);
    TryRoll();
}

void BrokerCore::TryRoll() {
    Roll& roll = *roll_;
    // The day's prices first (a broker started again settles at them), then each account's
    // statement and next start: a day whose next start is on disk is settled.
    std::string error;
    bool kept = store_.KeepJournalCounts(&error);
    if (kept && !roll.pricesKept)
        kept = roll.pricesKept =
            store_.SavePrices(config_.brokerId, tradingDay_, roll.prices, AccountStore::Prices::Settlement, &error);
    for (std::size_t i = 0; kept && i < accounts_.size(); ++i)
        kept = KeepSettled(*accounts_[i], roll.day, roll.accounts[i], error);
    if (!kept) {
        if (roll.failures++ == 0 || roll.failures % 100 == 0)
            Log("the trading day " + tradingDay_ + " cannot be settled: " + error + " (" +
                std::to_string(roll.failures) + " attempts). The broker stays on " + tradingDay_ +
                " and refuses every change of the accounts until the settlement is on disk; it tries again at "
                "each tick, and nothing of it is served before");
        return;
    }
    if (roll.failures > 0)
        Log("the settlement of " + tradingDay_ + " is on disk after " + std::to_string(roll.failures) +
            " failed attempts");
    Roll done = std::move(roll);
    roll_.reset();
    if (closeSessions_) closeSessions_("the trading day changes");
    for (std::size_t i = 0; i < accounts_.size(); ++i) BeginNextDay(*accounts_[i], done.day, done.accounts[i]);
    tradingDay_ = done.day;
    // The new day's market starts from the prices the accounts were settled at, at the
    // instant of the change (or, when the disk held it, now: the market stood still).
    StartMarket(done.day, done.failures == 0 ? done.instant : Now(), done.prices);
}

Account* BrokerCore::FindAccount(const std::string& investor) {
    auto it = accountById_.find(investor);
    return it == accountById_.end() ? nullptr : it->second;
}

void BrokerCore::CheckLogin(const CThostFtdcReqUserLoginField& request, PasswordChecks& passwords,
                            const std::string& who, std::function<void(const ErrorCode*, Account*)> then,
                            bool oneTimePassword) {
    std::string user = Text(request.UserID);
    if (!logins_.Allowed(user)) return then(&Error::LoginLocked, nullptr);
    Account* account = FindAccount(user);
    // An unknown user and a wrong password get the same answer, as a counter gives it.
    if (config_.brokerId != request.BrokerID || !account) {
        logins_.Failed(user, account != nullptr);
        return then(&Error::InvalidLogin, nullptr);
    }
    PasswordCheck check;
    check.investor = account->Id();
    check.pause = PasswordCheck::Pause::Login;
    check.pairs.push_back({&account->password, {}, GivenPassword(request.Password), "trading password"});
    const std::string& otp = account->Config().oneTimePassword;
    if (oneTimePassword && !otp.empty())
        check.pairs.push_back(
            {nullptr, ConfiguredPassword(account->Config(), otp), GivenPassword(request.OneTimePassword),
             "one-time password"});
    check.what = "a login";
    check.who = who;
    passwords.Check(std::move(check), [account, then = std::move(then)](PasswordOutcome& outcome) {
        if (outcome.result == PasswordOutcome::Result::Paused) return then(&Error::LoginLocked, nullptr);
        if (outcome.result == PasswordOutcome::Result::Wrong) return then(&Error::InvalidLogin, nullptr);
        then(nullptr, account);
    });
}

std::vector<Account*> BrokerCore::Accounts() {
    std::vector<Account*> out;
    for (auto& a : accounts_) out.push_back(a.get());
    return out;
}

bool BrokerCore::Statement(const Account& account, const std::string& day, std::string& foundDay,
                           std::string& text, std::string& problem) const {
    problem.clear();
    if (!store_.Enabled()) {
        foundDay = day;
        if (day.empty()) {
            // The latest statement before today.
            for (const auto& kv : statements_)
                if (kv.first.first == account.Id() && kv.first.second < tradingDay_ && kv.first.second > foundDay)
                    foundDay = kv.first.second;
        }
        auto it = statements_.find({account.Id(), foundDay});
        if (it == statements_.end()) return false;
        text = it->second;
        return true;
    }
    // Only what is on disk is served, checked: the latest statement is the one of the day
    // the account's day began from (its start says which; a start an earlier version kept,
    // the latest day kept before today), never an older one in its place.
    const std::string& broker = config_.brokerId;
    const std::string& settled = account.SettledDay();
    foundDay = !day.empty() ? day : !settled.empty() ? settled : store_.LatestDayBefore(broker, account.Id(), tradingDay_);
    if (foundDay.empty() || foundDay >= tradingDay_) return false;  // not settled yet
    bool exists = false;
    if (store_.LoadStatement(broker, account.Id(), foundDay, text, exists, problem)) return true;
    if (exists) return false;  // damaged (logged)
    if (foundDay != settled && !store_.HasDay(broker, account.Id(), foundDay)) {
        problem.clear();  // a day the account did not have: no statement to serve
        return false;
    }
    problem = "the statement of " + foundDay + " for investor " + account.Id() + " is not served: " + problem;
    Log(problem);
    return false;
}

// ---------------------------------------------------------------- sessions and flows

int BrokerCore::NewSessionId() { return sessionBase_ + ++sessions_; }

void BrokerCore::Attach(Account& account, Peer& peer) {
    attached_[&peer] = &account;
    peersByInvestor_[account.Id()].push_back(&peer);
}

void BrokerCore::Detach(Peer& peer) {
    auto it = attached_.find(&peer);
    if (it == attached_.end()) return;
    auto& list = peersByInvestor_[it->second->Id()];
    list.erase(std::remove(list.begin(), list.end(), &peer), list.end());
    attached_.erase(it);
}

void BrokerCore::SendToSessions(const Account& account, std::string_view frame) {
    auto it = peersByInvestor_.find(account.Id());
    if (it == peersByInvestor_.end()) return;
    for (Peer* p : it->second) p->Send(frame);
}

void BrokerCore::BeginChange(Account& account) {
    outerChanges_.push_back(changing_);
    changing_ = &account;
    account.Save();
}

bool BrokerCore::EndChange() {
    Account* account = changing_;
    changing_ = nullptr;
    if (!outerChanges_.empty()) {
        changing_ = outerChanges_.back();
        outerChanges_.pop_back();
    }
    if (!account) return true;
    if (!Commit(*account)) return false;
    account->Keep();
    return true;
}

bool BrokerCore::Emit(Account& account, Msg msg, const void* field, const CThostFtdcRspInfoField* info) {
    frame_.clear();
    Wire::AppendFrame(frame_, msg, 0, true, account.Flow().NextSequence(), info, field);
    return AddToFlow(account);
}

bool BrokerCore::EmitEncoded(Account& account, Msg msg, const unsigned char* fieldWire) {
    frame_.clear();
    Wire::AppendEncodedFrame(frame_, msg, 0, true, account.Flow().NextSequence(), nullptr, fieldWire);
    return AddToFlow(account);
}

bool BrokerCore::AddToFlow(Account& account) {
    account.Flow().Add(frame_);
    return changing_ == &account || Commit(account);
}

bool BrokerCore::Commit(Account& account) {
    FlowLog& flow = account.Flow();
    if (flow.Written() == flow.Size()) return true;
    const std::string& frames = flow.Unwritten();
    std::optional<std::uint64_t> at;
    if (!Append(account, frames, &at)) {
        Rollback(account);
        return false;
    }
    // Sent from the flow's own buffer before it is marked written (which empties it).
    SendToSessions(account, frames);
    flow.MarkWritten(at);
    return true;
}

void BrokerCore::Rollback(Account& account) {
    Log("investor " + account.Id() + ": a change that could not be written is undone");
    account.Flow().DropUnwritten();
    account.Undo();
    engine_->Forget(account);
    RestoreResting(account);
}

bool BrokerCore::FlowFrames(const Account& account, std::size_t& from, std::size_t to, std::size_t bytes,
                            std::string& frames) {
    const std::string& broker = config_.brokerId;
    const std::string& day = account.TradingDay();
    return account.Flow().Read(from, to, bytes,
                               [&](std::uint64_t offset, std::size_t size, std::string& out) {
                                   return store_.ReadJournal(broker, account.Id(), day, offset, size, out);
                               },
                               frames);
}

bool BrokerCore::Record(Account& account, Msg msg, const void* field) {
    std::string frame;
    Wire::AppendFrame(frame, msg, 0, true, 0, nullptr, field);
    return Append(account, frame);
}

bool BrokerCore::DeliveriesTold(Account& account, const std::vector<Delivery>& lots) {
    std::string frames;
    for (const Delivery& lot : lots) {
        CThostFtdcInvestorPositionDetailField f = DeliveryField(lot);
        SetText(f.BrokerID, config_.brokerId);
        SetText(f.InvestorID, account.Id());
        Wire::AppendFrame(frames, Msg::RspQryInvestorPositionDetail, 0, true, 0, nullptr, &f);
    }
    if (frames.empty() || !Append(account, frames)) return false;
    account.ApplyDeliveriesTold(lots);
    return true;
}

bool BrokerCore::ConfirmSettlement(Account& account, CThostFtdcSettlementInfoConfirmField& c) {
    SetText(c.BrokerID, config_.brokerId);
    SetText(c.InvestorID, account.Id());
    SetText(c.ConfirmDate, DateText(Now()));
    SetText(c.ConfirmTime, TimeText(Now()));
    if (!Record(account, Msg::RspSettlementInfoConfirm, &c)) return false;
    account.ApplyConfirmation(c);
    return true;
}

bool BrokerCore::Append(Account& account, std::string_view frames, std::optional<std::uint64_t>* at) {
    if (roll_ || abandoned_) return false;  // the day is being settled, or the folder is gone
    // A number past the ceilings kept reaches no client before they are kept further on.
    const FlowLog& flow = account.Flow();
    if ((numbers_.Ahead() || flow.NextSequence() - 1 > flow.Kept()) && !KeepNumbers(DayNumbers::kBlock)) return false;
    MarkStep();
    if (!store_.Append(config_.brokerId, account.Id(), account.TradingDay(), frames, at)) return false;
    EndBatchSoon();
    return true;
}

void BrokerCore::TakeStepIds() {
    stepIds_ = numbers_.Given(DayNumbers::Trade);
    idsStep_ = lastStep_;
}

void BrokerCore::MarkStep() {
    if (!store_.Enabled() || markedStep_ == lastStep_) return;
    if (idsStep_ != lastStep_) TakeStepIds();
    std::string error;
    if (!marks_.Append(store_.Files(), StepMarksPath(market_->TradingDay()), {lastStep_, stepIds_}, error)) {
        // The record goes on: a start after a kill then walks again the steps since the
        // market was kept, as it would without the marks. Said once until a mark is written.
        if (!markFailed_) Log(error + ": until a step mark is written, a start after a kill may walk again the "
                              "market steps since the market was last kept");
        markFailed_ = true;
        return;
    }
    markFailed_ = false;
    markedStep_ = lastStep_;
}

void BrokerCore::EndBatchSoon() {
    // Without a data folder there is nothing to flush or to ask after.
    if (store_.Enabled() && scheduleBatchEnd_ && !batchEndScheduled_) {
        batchEndScheduled_ = true;
        scheduleBatchEnd_();
    }
}

void BrokerCore::SetBatchScheduler(std::function<void()> schedule) {
    scheduleBatchEnd_ = std::move(schedule);
    store_.SetSyncWrites(options_.syncWrites, static_cast<bool>(scheduleBatchEnd_));
}

bool BrokerCore::EndBatch() {
    batchEndScheduled_ = false;
    if (abandoned_) return false;
    if (options_.syncWrites) {
        std::string error;
        if (!marks_.Flush(error)) Log(error);
        store_.FlushJournals();
        // The answers wait for this: no record answered is beyond the count.
        store_.KeepJournalCounts();
    }
    return StillKept(false);
}

bool BrokerCore::StillKept(bool allJournals) {
    if (lost_) return false;
    if (!store_.Enabled()) return true;
    // A batch that appended journal records and wrote nothing else through the folder
    // asks one question of each journal appended to: whether its path, taken from the
    // data folder's path, is the file the broker appended to, with no other name. That
    // proves the acknowledged records are in the file the folder's path reaches, which is
    // what the next start reads. A folder moved away while its journal stays reachable at
    // the path (moved into a new folder put there, or through a link at the path to the
    // folder moved) is left to the checks of the tick, within half a second, and loses
    // nothing acknowledged meanwhile: its records are in the file the path reaches. Any
    // other answer (nothing there, another file, a second name as in a copy made of links
    // put in the folder's place), anything else written (numbers, counts, the market, a
    // journal opened), or no journal appended to, goes through every check below.
    const std::uint64_t writes = store_.Files().Writes();
    const bool onlyAppended = writes == checkedWrites_;
    checkedWrites_ = writes;
    if (!allJournals && onlyAppended && store_.AppendedJournalsReached()) return true;
    // What was written since the folder was last found at its path went to the folder
    // held: when the path names another folder now (or none), a broker started on it
    // would not see it, so none of it is acknowledged.
    std::string what;
    if (!store_.Files().StillNamed(what)) {
        Log("the data folder " + options_.dataDir + FullPathNoted() + " is no longer the folder this broker keeps: " +
            what + ". It was moved away, replaced or removed while the broker ran. The broker takes no more requests "
            "and ends: what it wrote since it last found the folder at its path is not acknowledged, and its clients "
            "are told. A broker started on " + options_.dataDir +
            " keeps what is there now, not what this broker kept");
        lost_ = true;
        return false;
    }
    // So too for each journal written: one removed is written back, one replaced ends it.
    if (!store_.KeepJournalsNamed(allJournals, what)) {
        Log(what + ". A journal of the data folder " + options_.dataDir + FullPathNoted() +
            " left its path while the broker ran (replaced, or removed with its folder). The broker takes no more "
            "requests and ends: what it wrote since it last found the journal at its path is not acknowledged, and "
            "its clients are told. A broker started on " + options_.dataDir + " reads the file there now");
        lost_ = true;
        return false;
    }
    // A journal written over in place is asked after less often (at the tick): its size
    // and last bytes against what the broker wrote.
    if (allJournals && !store_.JournalsAsWritten(what)) {
        Log(what + ". The broker takes no more requests and ends: what it acknowledged is no longer all in the "
            "journal, and its clients are told. A broker started on " + options_.dataDir + " reads the file there now");
        lost_ = true;
        return false;
    }
    return true;
}

void BrokerCore::Abandon() {
    if (abandoned_) return;
    abandoned_ = true;
    marks_.Close();
    store_.CloseFiles();
    store_.Release();
    FlushLog(true);
}

bool BrokerCore::ChangePassword(Account& account, Secret Account::*which, Secret fresh, Secret other) {
    Secret Account::*otherOne = which == &Account::password ? &Account::fundPassword : &Account::password;
    Secret old = std::move(account.*which), oldOther = std::move(account.*otherOne);
    account.*which = std::move(fresh);
    account.*otherOne = std::move(other);
    if (!abandoned_ && store_.SaveCredentials(account)) {
        EndBatchSoon();
        return true;
    }
    account.*which = std::move(old);
    account.*otherOne = std::move(oldOther);
    return false;
}

// ---------------------------------------------------------------- market time

std::int64_t BrokerCore::CurrentStep() const {
    TimeMs elapsed = Now() - dayStart_;
    return elapsed > 0 ? elapsed / kStepMs : 0;
}

void BrokerCore::CatchUp(int index) { market_->AdvanceTo(index, lastStep_, dayStart_ + lastStep_ * kStepMs); }

void BrokerCore::CatchUpAll() { market_->AdvanceAllTo(lastStep_, dayStart_ + lastStep_ * kStepMs); }

bool BrokerCore::QuoteMoves(int index, std::int64_t step) const {
    // Without the trading hours a product trades while its status says so.
    if (!options_.tradingHours) return InstrumentTrades(index);
    return TradesAt(hoursOf_[static_cast<std::size_t>(index)], dayStart_ + step * kStepMs);
}

bool BrokerCore::TradesAt(const ProductHours* hours, TimeMs moment) const {
    if (!hours) return true;
    const ChinaClockTime c = ToChina(moment);
    const std::int64_t day = Calendar::DayOf(c.year, c.month, c.day);
    if (day != momentDay_) {
        moment_ = MarketMoment::OfDay(day, options_.calendar);
        momentDay_ = day;
    }
    moment_.minute = c.hour * 60 + c.minute;
    return Trades(*hours, moment_);
}

TimeMs BrokerCore::NextOpening(const Instrument& instrument) const {
    const ProductHours* hours = HoursOf(instrument.productId);
    return options_.tradingHours && hours ? Sim::NextOpening(*hours, Now(), options_.calendar) : 0;
}

void BrokerCore::CatchUpAccount(const Account& account) {
    // Only the open lots are valued at the market (working orders freeze at fixed prices).
    account.ForEachHeldInstrument([this](const std::string& id) {
        if (const Instrument* in = universe_->Find(id)) CatchUp(in->index);
    });
}

void BrokerCore::Watch(int index, int delta) {
    if (index < 0 || static_cast<std::size_t>(index) >= watchCount_.size()) return;
    int& n = watchCount_[static_cast<std::size_t>(index)];
    int before = n;
    n = std::max(0, n + delta);
    if (before == 0 && n > 0) {
        CatchUp(index);
        watchPos_[static_cast<std::size_t>(index)] = static_cast<int>(watched_.size());
        watched_.push_back(index);
    } else if (before > 0 && n == 0) {
        int pos = watchPos_[static_cast<std::size_t>(index)];
        int lastIndex = watched_.back();
        watched_[static_cast<std::size_t>(pos)] = lastIndex;
        watchPos_[static_cast<std::size_t>(lastIndex)] = pos;
        watched_.pop_back();
        watchPos_[static_cast<std::size_t>(index)] = -1;
    }
}

void BrokerCore::Tick() {
    if (roll_) {
        // The market stands still at the prices the day is settled at until it is on disk.
        TryRoll();
        if (roll_) {
            refusedLogins_.Flush();
            FlushLog();
            return;
        }
    }
    std::int64_t due = CurrentStep();
    if (due - lastStep_ > kLongestCatchUp) {
        // Every quote comes up to where the market stands (at its steps' own times), and
        // the market goes on from there, as after a restart.
        CatchUpAll();
        dayStart_ += (due - lastStep_) * kStepMs;
        due = lastStep_;
    }
    // A change of day since the last tick: the market goes up to its instant, not beyond,
    // so that the day is settled at the prices of that instant whenever the tick came.
    std::string nextDay;
    TimeMs instant = 0, midnight = 0;
    if (options_.tradingDay.empty()) {
        nextDay = TradingDayOf(Now(), options_.calendar, options_.dayRollMinute);
        if (nextDay > tradingDay_) {
            // The day ends on its own date at the roll time.
            instant = ParseDate(tradingDay_, midnight) ? midnight + options_.dayRollMinute * 60000LL : Now();
            due = std::max(lastStep_, std::min((instant - dayStart_) / kStepMs, due));
        } else {
            nextDay.clear();
        }
    }
    TakeSteps(due);
    const auto now = std::chrono::steady_clock::now();
    if (now >= nextMarketSave_) {
        // Every instrument walks on, watched or not; doing so every few seconds spreads over
        // the day the steps a change of day would otherwise take at once.
        CatchUpAll();
        if (market_->Changed())
            SaveMarket();
        else
            nextMarketSave_ = now + kMarketSavePeriod;
    }
    if (now >= nextCountsSave_) {
        nextCountsSave_ = now + kCountsSavePeriod;
        KeepGiven(store_.KeepJournalCounts());
        // An idle broker, too, ends soon after its folder left its path (or a journal was
        // replaced or written over), and a journal of an idle investor that was removed is
        // written back, as are the day's numbers.
        if (StillKept(true)) {
            store_.KeepNamed();
            WriteBackRemoved();
        } else
            EndBatchSoon();
    }
    if (!nextDay.empty()) RollTo(nextDay, instant);
    UpdateTradingHours();
    refusedLogins_.Flush();
    FlushLog();
}

void BrokerCore::TakeSteps(std::int64_t due) {
    // After a pause the steps in between are taken without publishing each of them.
    if (due - lastStep_ > 20) {
        lastStep_ = due - 1;
        for (int i : watched_) CatchUp(i);
    }
    while (lastStep_ < due) {
        ++lastStep_;
        TimeMs t = dayStart_ + lastStep_ * kStepMs;
        std::vector<int> now = watched_;
        for (int i : now) {
            // A quote standing still (its product does not trade) is not published again.
            if (!market_->AdvanceTo(i, lastStep_, t)) continue;
            QuoteMoved(i);
        }
    }
}

void BrokerCore::QuoteMoved(int index) {
    // The step's matching first: the quote published is the book as the step left it.
    engine_->OnQuote(index);
    if (quoteListener_) quoteListener_(index);
}

void BrokerCore::FillQuote(int index, TradeApi::CThostFtdcDepthMarketDataField& out) const {
    market_->Fill(index, out);
    const Quote shown = engine_->Shown(index);
    out.BidPrice1 = shown.bid;
    out.BidVolume1 = shown.bidVolume;
    out.AskPrice1 = shown.ask;
    out.AskVolume1 = shown.askVolume;
}

// ---------------------------------------------------------------- exchanges

char BrokerCore::ExchangeStatus(const std::string& exchange) const {
    auto it = exchangeStatus_.find(exchange);
    return it == exchangeStatus_.end() ? InstrumentStatus::NoTrading : it->second;
}

char BrokerCore::ProductStatus(const Instrument& instrument) const {
    auto it = productStatus_.find(instrument.productId);
    return it == productStatus_.end() ? ExchangeStatus(instrument.exchange) : it->second;
}

bool BrokerCore::InstrumentTrades(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < instrumentTrades_.size() &&
           instrumentTrades_[static_cast<std::size_t>(index)];
}

void BrokerCore::RefreshInstrumentTrades() {
    if (!universe_) return;
    instrumentTrades_.assign(universe_->Size(), 0);
    for (const Instrument& in : universe_->All())
        instrumentTrades_[static_cast<std::size_t>(in.index)] = ProductStatus(in) == InstrumentStatus::Continous;
}

CThostFtdcInstrumentStatusField BrokerCore::StatusField(const std::string& exchange, const std::string& product,
                                                        char status) const {
    CThostFtdcInstrumentStatusField f{};
    SetText(f.ExchangeID, exchange);
    SetText(f.ExchangeInstID, product);
    SetText(f.InstrumentID, product);
    SetText(f.SettlementGroupID, "00000001");
    f.InstrumentStatus = status;
    f.TradingSegmentSN = 1;
    auto since = statusSince_.find(product.empty() ? exchange : product);
    SetText(f.EnterTime, TimeText(since == statusSince_.end() ? Now() : since->second));
    f.EnterReason = '1';
    return f;
}

std::vector<CThostFtdcInstrumentStatusField> BrokerCore::StatusFields() const {
    std::vector<CThostFtdcInstrumentStatusField> out;
    for (const auto& [exchange, status] : exchangeStatus_) out.push_back(StatusField(exchange, "", status));
    for (const ProductHours& hours : AllProductHours()) {
        auto it = productStatus_.find(hours.product);
        if (it != productStatus_.end() && it->second != ExchangeStatus(hours.exchange))
            out.push_back(StatusField(hours.exchange, hours.product, it->second));
    }
    return out;
}

void BrokerCore::SetExchangeStatus(const std::string& exchange, char status) {
    std::map<std::string, char> products;
    for (const ProductHours& hours : AllProductHours())
        if (exchange == hours.exchange) products[hours.product] = status;
    ApplyStatuses({{exchange, status}}, products);
}

void BrokerCore::ApplyStatuses(const std::map<std::string, char>& exchanges,
                               const std::map<std::string, char>& products) {
    std::string frames;
    auto send = [&frames](const CThostFtdcInstrumentStatusField& f) {
        Wire::AppendFrame(frames, Msg::RtnInstrumentStatus, 0, true, 0, nullptr, &f);
    };
    bool changed = false;
    for (const auto& [exchange, status] : exchanges) {
        auto it = exchangeStatus_.find(exchange);
        if (it != exchangeStatus_.end() && it->second == status) continue;
        exchangeStatus_[exchange] = status;
        statusSince_[exchange] = Now();
        changed = true;
        send(StatusField(exchange, "", status));
        // The exchange's return speaks for each of its products.
        for (const ProductHours& hours : AllProductHours())
            if (exchange == hours.exchange) productShown_[hours.product] = status;
    }
    for (const auto& [product, status] : products) {
        if (productStatus_[product] != status) {
            productStatus_[product] = status;
            statusSince_[product] = Now();
            changed = true;
        }
        if (productShown_[product] == status) continue;
        productShown_[product] = status;
        if (const ProductHours* hours = HoursOf(product)) send(StatusField(hours->exchange, product, status));
    }
    if (!changed) return;
    RefreshInstrumentTrades();
    if (!frames.empty())
        for (auto& kv : attached_) kv.first->Send(frames);
}

void BrokerCore::UpdateTradingHours() {
    if (!options_.tradingHours) return;
    const MarketMoment moment = MarketMoment::At(Now(), options_.calendar);
    std::map<std::string, char> exchanges, products;
    for (const char* ex : kExchanges) exchanges[ex] = InstrumentStatus::NoTrading;
    for (const ProductHours& hours : AllProductHours()) {
        const bool trades = Trades(hours, moment);
        products[hours.product] = trades ? InstrumentStatus::Continous : InstrumentStatus::NoTrading;
        if (trades) exchanges[hours.exchange] = InstrumentStatus::Continous;
    }
    ApplyStatuses(exchanges, products);
}

void BrokerCore::NoteCalendarCovers(const std::string& day) {
    std::int64_t d;
    if (!Calendar::ParseDay(day, d) || options_.calendar.Covers(d)) return;
    if (!uncoveredYears_.insert(Calendar::YearOf(d)).second) return;
    Log("the trading calendar does not know the holidays of " + day.substr(0, 4) +
        ": only its weekends and the fixed-date holidays (1 January, 1 and 2 May, 1 to 3 October) are closed "
        "(the year's holidays go into TradingCalendar.xml in the terminal's user folder)");
}

// ---------------------------------------------------------------- numbering

namespace {

// `prefix` and then `number`'s last eight digits, with leading zeros.
std::string EightDigitsAfter(std::string_view prefix, int number) {
    std::string id(prefix.size() + 8, '0');
    auto value = static_cast<unsigned>(number) % 100000000u;
    for (std::size_t i = id.size(); value != 0; value /= 10) id[--i] = static_cast<char>('0' + value % 10);
    std::copy(prefix.begin(), prefix.end(), id.begin());
    return id;
}

}  // namespace

std::string BrokerCore::NextConditionalId(const std::string& exchange) {
    return EightDigitsAfter(kConditionalPrefix, numbers_.Next(DayNumbers::Conditional, exchange));
}

std::string BrokerCore::NextOrderLocalId(const std::string& exchange) {
    // The trading day's month and day lead, so that an exchange key of one day is never
    // met again on the next (a terminal may run across days).
    return EightDigitsAfter(std::string_view(tradingDay_).substr(4, 4), numbers_.Next(DayNumbers::Local, exchange));
}

std::string_view BrokerCore::TraderIdOf(const std::string& exchange, char (&room)[64]) {
    // An id longer than the room has is cut: no field holds that much of it.
    const std::size_t n = std::min(exchange.size(), sizeof room - 6);
    std::memcpy(room, "0099", 4);
    std::memcpy(room + 4, exchange.data(), n);
    std::memcpy(room + 4 + n, "01", 2);
    return {room, n + 6};
}

}  // namespace Sim
