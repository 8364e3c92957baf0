// The broker's state and its day: the clock, the instrument universe and market of the
// trading day, the accounts with their stored days, the exchanges' trading status, the
// logged-in trading sessions, and the private flows. It takes the market's steps as
// time passes, settles the accounts when the trading day changes and writes what it
// must keep. Everything here runs on the broker's I/O thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "calendar/TradingCalendar.h"
#include "sim/Account.h"
#include "sim/AccountStore.h"
#include "sim/DayNumbers.h"
#include "sim/DayReader.h"
#include "sim/Errors.h"
#include "sim/FrontServer.h"
#include "sim/GivenRecord.h"
#include "sim/LoginThrottle.h"
#include "sim/Market.h"
#include "sim/PasswordChecks.h"
#include "sim/SimClock.h"
#include "sim/SimConfig.h"
#include "sim/SimLog.h"
#include "sim/StepMarks.h"
#include "sim/TradingHours.h"
#include "sim/Universe.h"
#include "tradeapi/Wire.h"

namespace Sim {

class TradingEngine;

struct CoreOptions {
    std::string dataDir;          // "" keeps nothing on disk
    std::size_t universeSize = 0; // 0: the futures and combinations only
    std::uint64_t seed = 20240101;
    std::string tradingDay;       // "": the trading day of the clock, rolling with it
    int dayRollMinute = kDefaultDayRollMinute;  // when the day rolls (minutes since midnight, China time)
    Calendar::TradingCalendar calendar;  // the exchanges' holidays (none known: every weekday trades)
    bool tradingHours = false;    // false: every exchange trades all the time; true: each
                                  // product in its own sessions (TradingHours.h)
    bool recover = false;         // a damaged journal: go on from its records before the damage
    bool syncWrites = false;      // every record on the disk before it counts (see AccountStore)
    int passwordCost = kDefaultPasswordCost;  // of the passwords' hashes (PasswordHash.h)
};

class BrokerCore {
public:
    BrokerCore(SimConfig config, CoreOptions options, SimClock clock);
    ~BrokerCore();

    // Takes the data folder (one broker per folder), loads or creates every account and
    // starts the trading day; false with a message when the folder is another broker's
    // or a stored file cannot be read (the folder is then let go).
    bool Open(std::string& error);
    // Writes what is kept at shutdown (today's prices, or those of a change of day that
    // waits for the disk), closes files and lets the data folder go.
    void Close();

    const SimConfig& Config() const { return config_; }
    // Every record is on the disk before it is acknowledged (--fsync).
    bool SyncWrites() const { return options_.syncWrites; }
    SimClock& Clock() { return clock_; }
    TimeMs Now() const { return clock_.Now(); }
    const std::string& TradingDay() const { return tradingDay_; }
    const Calendar::TradingCalendar& GetCalendar() const { return options_.calendar; }
    const Universe& GetUniverse() const { return *universe_; }
    Market& GetMarket() { return *market_; }
    // The instrument's depth market data as published: the day's market with the touch of
    // the one book (the market's lots and the clients' resting orders).
    void FillQuote(int index, TradeApi::CThostFtdcDepthMarketDataField& out) const;
    TradingEngine& Engine() { return *engine_; }
    AccountStore& Store() { return store_; }

    // ------------------------------------------------------------ market time
    // The market step due now (one each half second since the day began here).
    std::int64_t CurrentStep() const;
    // Brings one instrument's quote up to now.
    void CatchUp(int index);
    // Brings up to now the quotes of the instruments the account holds.
    void CatchUpAccount(const Account& account);
    // Brings every instrument's quote up to now, watched or not: a price kept or settled
    // is the instrument's price at that step, whoever watched it.
    void CatchUpAll();
    // Takes the steps that are due for the watched instruments: each watched instrument's
    // quote is published and matched against its resting orders; then checks the
    // trading day and the trading hours.
    void Tick();
    // Instruments whose every step is taken (subscribed ones, those with resting orders).
    void Watch(int index, int delta);
    // Called for each step of a watched instrument (the market-data front publishes it).
    void SetQuoteListener(std::function<void(int index)> listener) { quoteListener_ = std::move(listener); }
    // The instrument's quote moved: it is published and matched against the resting orders.
    void QuoteMoved(int index);

    // ------------------------------------------------------------ exchanges
    // The trading status of an exchange (continuous while any of its products trades)
    // and of an instrument's product. The status returns name an exchange (no
    // InstrumentID) or a product (its id in InstrumentID): a product's status is the
    // latest return that names it or its exchange, so a product's own return goes out
    // only when its status differs from its exchange's.
    char ExchangeStatus(const std::string& exchange) const;
    char ProductStatus(const Instrument& instrument) const;
    // Whether the instrument's product trades now (its orders are matched).
    bool InstrumentTrades(int index) const;
    // When the instrument's product next opens, by its trading hours; 0 when the
    // trading hours are off (the product's status is then not the hours').
    TimeMs NextOpening(const Instrument& instrument) const;
    // Puts an exchange and all its products in a status (until the trading hours, when
    // they are on, say otherwise).
    void SetExchangeStatus(const std::string& exchange, char status);
    // What a client that logs in now is told: every exchange, then each product whose
    // status differs from its exchange's.
    std::vector<TradeApi::CThostFtdcInstrumentStatusField> StatusFields() const;

    // ------------------------------------------------------------ accounts and sessions
    Account* FindAccount(const std::string& investor);
    std::vector<Account*> Accounts();
    // A login's broker, user and password, checked on either front, the password off the
    // broker's thread (PasswordChecks): `then` gets, on the broker's thread, null with the
    // account found, or the error to answer. Failures of one user are paced; `who` names
    // the session for the log. With `oneTimePassword`, an investor who has one gives it
    // too, checked and paced as a password of its own; either wrong is answered alike.
    void CheckLogin(const TradeApi::CThostFtdcReqUserLoginField& request, PasswordChecks& passwords,
                    const std::string& who, std::function<void(const ErrorCode*, Account*)> then,
                    bool oneTimePassword = false);
    LoginThrottle& Logins() { return logins_; }
    // Where the fronts say which logins they refused (limited: guesses come in floods).
    LimitedLog& RefusedLogins() { return refusedLogins_; }
    int NewSessionId();
    void Attach(Account& account, Peer& peer);
    void Detach(Peer& peer);
    // Trading sessions are closed (the day changed).
    void SetSessionCloser(std::function<void(const std::string& why)> closer) { closeSessions_ = std::move(closer); }

    // A change of an account's day made for one request or one market step. The returns
    // emitted during it are written to the journal as one record when it ends, and only
    // then sent; when that record cannot be written the account goes back to where it
    // stood before the change (what the change did is taken back, nothing replayed) and
    // EndChange is false. A change of another account may be made within one (the other
    // side of a trade between two clients): it is written when it ends.
    void BeginChange(Account& account);
    bool EndChange();
    // Adds a return to the account's private flow (numbered, kept, sent to its sessions):
    // within a change of the account at the change's end, otherwise at once (a return
    // outside a change carries no change of the account: a refusal). False when it could
    // not be written (then it is not kept and not sent).
    bool Emit(Account& account, TradeApi::Wire::Msg msg, const void* field,
              const TradeApi::CThostFtdcRspInfoField* info = nullptr);
    // The same with the field already in its wire form (Wire::EncodeField), as the
    // account's stores were also given it.
    bool EmitEncoded(Account& account, TradeApi::Wire::Msg msg, const unsigned char* fieldWire);
    // Appends the account's private flow from return number `from` + 1 on, up to number
    // `to` and no further than about `bytes`, moving `from` past what it appended (see
    // FlowLog::Read); false when the journal it is read from cannot be read.
    bool FlowFrames(const Account& account, std::size_t& from, std::size_t to, std::size_t bytes,
                    std::string& frames);
    // Sends a frame to every logged-in session of the account (not kept).
    void SendToSessions(const Account& account, std::string_view frame);
    // Records a non-flow event of the account's day (a transfer, a confirmation) before
    // it is applied; false when it could not be written, and then it must not happen.
    bool Record(Account& account, TradeApi::Wire::Msg msg, const void* field);
    // A session of the account received the notice of these delivered lots: they are not
    // told again (recorded; false when that could not be written, and then they will be).
    bool DeliveriesTold(Account& account, const std::vector<Delivery>& lots);
    // The account confirms the statement its day began from, now: `confirmation` is
    // filled, recorded and applied; false when it could not be written.
    bool ConfirmSettlement(Account& account, TradeApi::CThostFtdcSettlementInfoConfirmField& confirmation);
    // What is written for the requests of a batch (those handled before EndBatch runs)
    // is acknowledged together once the batch ends: after a record or a password is
    // written to the data folder (or the folder is found gone from its path at a tick),
    // `schedule` is called once until EndBatch runs, and the caller holds every answer
    // back until then. Without a scheduler each record is flushed as it is written (with
    // `syncWrites`) and the folder is not asked again.
    void SetBatchScheduler(std::function<void()> schedule);
    // Ends the batch: with `syncWrites` flushes the journals to the disk and then keeps the
    // counts of their acknowledged records; then asks whether the data folder's path still
    // names the folder the broker holds. False when it does not (the folder was moved
    // away, replaced or removed; logged, naming the path and where the folder went): then
    // nothing of the batch may be acknowledged, and the broker is to end (Abandon).
    bool EndBatch();
    // The full path of the folder this data folder is a copy of, made while a broker kept
    // that folder (RunningMark.h); "" when it is none.
    const std::string& CopiedFrom() const { return copiedFrom_; }
    // The data folder is a copy put back in its place, made while a broker kept it: it
    // holds fewer records of the day than the record beside it says were acknowledged
    // (GivenRecord.h).
    bool PutBack() const { return given_.putBack; }
    // Lets the data folder go at once, without writing more (a start after this finds
    // what a start after a kill finds): its path names another folder, or none, which
    // another broker may take. Nothing is written from now on, and Close does nothing.
    void Abandon();
    // Sets one of the account's passwords (`which`: &Account::password or
    // &Account::fundPassword) to `fresh` and the other one to `other`, both hashes
    // (PasswordChecks makes them off the broker's thread), and keeps them; false, with
    // nothing changed, when they cannot be kept.
    bool ChangePassword(Account& account, Secret Account::*which, Secret fresh, Secret other);

    // The settlement statement of a day in GBK as it was kept; an empty day asks for the
    // latest one before today. False when there is none (a day not settled, a day the
    // account did not have); false with `problem` (logged) when the day's statement should
    // be there but is missing or damaged. `foundDay` names the day.
    bool Statement(const Account& account, const std::string& day, std::string& foundDay, std::string& text,
                   std::string& problem) const;

    // Changes to the next trading day at `instant` (0: now), which the market has come up
    // to: settles every account at the market's prices, and once the settlement (the
    // day's prices, every statement and every next day's start) is on disk, closes the
    // trading sessions and starts the new day's market from the instant. Until then the
    // broker stays on its day with its market standing still, refuses every change of the
    // accounts and tries the writes again at each tick (logged); the market step of the
    // change is kept meanwhile (RollMark.h) for a start after a stop.
    void RollTo(const std::string& tradingDay, TimeMs instant = 0);
    // A change of day is waiting for the disk.
    bool Rolling() const { return roll_.has_value(); }

    // Exchange-wide numbers of the day, never given twice (DayNumbers.h).
    int NextOrderSysId(const std::string& exchange) { return numbers_.Next(DayNumbers::OrderSys, exchange); }
    // The counter's own number of a conditional order it holds: "TJBD_" and a number
    // unique per exchange and day.
    std::string NextConditionalId(const std::string& exchange);
    int NextTradeId(std::string_view exchange) {
        if (idsStep_ != lastStep_) TakeStepIds();
        return numbers_.Next(DayNumbers::Trade, exchange);
    }
    std::string NextOrderLocalId(const std::string& exchange);
    int NextBrokerOrderSeq() { return numbers_.NextBrokerOrderSeq(); }
    // The trader of the broker's seat at the exchange, "0099" + exchange + "01", put in
    // `room` (no allocation) as far as a field of the API (21 bytes) holds it.
    static std::string_view TraderIdOf(const std::string& exchange, char (&room)[64]);

private:
    // An account's day settled: its statement (GBK) and the start of its next day, and
    // which of them are on disk.
    struct Settled {
        std::string statement;
        double balance = 0;
        std::vector<Detail> carried;
        // The lots whose contract ended with the day, then those delivered before that the
        // investor was not told of.
        std::vector<Delivery> delivered;
        bool statementKept = false, startKept = false;
    };
    // A change of day made but not yet on disk.
    struct Roll {
        std::string day;  // the next trading day
        TimeMs instant = 0;
        std::unordered_map<std::string, double> prices;
        bool pricesKept = false;
        std::vector<Settled> accounts;  // as accounts_
        int failures = 0;
    };

    // The day's market from the previous day's settlement prices.
    void StartMarket(const std::string& day, TimeMs dayStart, const std::unordered_map<std::string, double>& settlements);
    // The day's market as it was kept (MarketState): goes on from there, the steps since
    // it was written untaken (the market stood still while the broker was down).
    void RestoreMarket();
    // Keeps the day's market and its prices so far (for the day's settlement should the
    // broker end without stopping): every few seconds while quotes move, and at the end.
    void SaveMarket();
    std::string MarketFolder() const;
    std::string StepMarksPath(const std::string& day) const;
    // Reads the day's step marks (StepMarks.h) back: with the market kept (or none kept),
    // the market goes on from the last step marked.
    void LoadStepMarks();
    // Counts the trades of the days read back that the market kept does not count, each at
    // its step (StepMarks.h).
    void CountTradesSinceTheMarketWasKept(const std::vector<DayRead>& today);
    // The trade ids as the current step began (before its first trade id is given).
    void TakeStepIds();
    // Marks the current step before its first journal record (a failure is logged once
    // until a mark is written).
    void MarkStep();
    std::string MarketStatePath(const std::string& day) const;
    // The body of Open once the folder is held.
    bool OpenDay(std::string& error);
    // Logs what the mark of the broker that kept the folder before says (RunningMark.h): it
    // ended without a stop, or the folder is a copy made while it ran.
    void SayHowTheFolderWasLeft();
    // " (/full/path)" when the data folder was given by another path, for the log.
    std::string FullPathNoted() const;
    // Whether the data folder's path still names the folder held, and the path of each
    // journal written in the batch (with `allJournals`, of each open one) its file: a
    // journal removed is written back (AccountStore::KeepJournalsNamed); with `allJournals`
    // also whether each holds what the broker wrote (AccountStore::JournalsAsWritten). A
    // batch that only appended journal records is cleared by one question a journal when
    // each is found at its path from the folder's path, with no other name
    // (AccountStore::AppendedJournalsReached). False (logged) once any was found
    // otherwise: nothing more may be acknowledged.
    bool StillKept(bool allJournals);
    // A start by the clock on a day before the latest one the folder began (or the record
    // beside it names: the folder a copy put back from before that day) goes on with that
    // day; a day named before it is refused (false with the reason and the way out).
    bool KeepToTheDaysBegun(std::string& error);
    // A change of day that a stop cut short before its prices reached the disk: its
    // prices are worked out again from its mark (RollMark.h) and the day's market kept
    // before it, and kept as the day's settlement prices (logged). False with a message
    // when they cannot be kept.
    bool KeepPricesOfAChangeCutShort(std::string& error);
    std::string RollMarkPath() const;
    // Takes the market steps up to `due` for the watched instruments (publishing and
    // matching each, or only the last after a pause).
    void TakeSteps(std::int64_t due);
    // Starts an account that has no day kept for today: a new one, or one whose latest day
    // `last` was never settled.
    bool StartAccount(Account& account, const std::string& last, std::string& error);
    // Replays the account's earlier day `last` in its own market and settles it into the
    // day `next` (whose universe is the current one), as a change of day does: its
    // statement (unless one is kept) and the start of `next` are written. `again`: the
    // start of `next` was kept before and is made again from the day it followed from.
    bool SettleEarlierDay(Account& account, const std::string& last, const std::string& next, bool again,
                          std::string& error);
    // A day read back whose start (<day>.sod) is missing: its error names the way out, or,
    // with --recover, the start is made again from the files it followed from (the day
    // before, or the opening statement; logged) and the day is read again.
    void RemakeLostStart(DayRead& read, const std::string& day);
    // The account's working orders rest again.
    void RestoreResting(Account& account);
    // Adds the return in frame_ to the account's flow (see Emit).
    bool AddToFlow(Account& account);
    // Writes the account's returns not yet written as one record and sends them; undoes
    // the change when they cannot be written.
    bool Commit(Account& account);
    // Takes back the change being made and its returns.
    void Rollback(Account& account);
    // Appends to the account's journal of the day, and has the batch's end scheduled; `at`
    // is where the frames went in the file. Refused while a change of day waits, once the
    // folder was let go (Abandon), and while the numbers the frames may carry cannot be
    // kept (KeepNumbers).
    bool Append(Account& account, std::string_view frames, std::optional<std::uint64_t>* at = nullptr);
    // Settles the account's current day at `prices`; `next` is the universe of the next day.
    Settled Settle(const Account& account, const std::unordered_map<std::string, double>& prices,
                   const Universe& next) const;
    // Writes what of the settlement is not on disk yet: the statement, then the start of
    // `nextDay`. False with what failed.
    bool KeepSettled(const Account& account, const std::string& nextDay, Settled& settled, std::string& error);
    // The account's next day begins from its settlement.
    void BeginNextDay(Account& account, const std::string& nextDay, Settled& settled);
    // Writes what of the waiting change of day is not on disk yet and, once all of it is,
    // begins the new day.
    void TryRoll();
    std::unordered_map<std::string, double> PreviousPrices(const std::string& day) const;
    // Keeps how far the day's numbers (the private flows' sequence numbers included) may
    // go: `margin` past each last number given (a block past it, or with 0 the last ones
    // given, at the end). False, logged, when it cannot be kept.
    bool KeepNumbers(int margin);
    // Has the batch's end scheduled (once until it runs): what was written to the data
    // folder counts only then.
    void EndBatchSoon();
    // Writes back the broker's files of the day that were removed while it ran (logged):
    // the day's numbers, once kept, so that a start after a kill goes on past them.
    void WriteBackRemoved();
    // Today's numbers go on past those the ceilings kept for the day say may have been
    // given (a start after a crash); false with the reason when they cannot be read, or
    // when the days read back today show a number past them (the file lost, or an older
    // copy of it): the day then does not start.
    bool TakeKeptNumbers(const std::vector<DayRead>& today, std::string& error);
    // ------------------------------------------------ the record beside the folder (BrokerGiven.cpp)
    // Reads the record beside the data folder, before the day is chosen: one unreadable or
    // of another folder is left out (logged).
    void ReadGiven();
    // Whether the record read vouches for how far today's numbers went (its ceilings hold
    // every number a client was told): this folder's, of today, holding numbers, and written
    // since the machine last started, so that the journals hold every record written after
    // it (a number past it, which a failed write of it would leave, shows in them). False
    // with the reason, a clause naming the record, when it does not.
    bool GivenVouches(std::string& why) const;
    // Whether today's numbers file, of a day the folder began, is missing and the record
    // vouches for the numbers in its stead (false with why it does not, when it does not).
    bool NumbersFromRecord(std::string& why) const;
    // When the record read is of today and says more records were acknowledged than the
    // folder holds, the folder is a copy put back (logged, naming what is short). `ceilings`
    // (those the folder keeps for today) are raised to the record's. Says, too, that the
    // folder was left without a stop when it was and is no such copy.
    void TakeGivenCeilings(std::vector<NumberCeiling>& ceilings);
    // Writes the record when what it holds changed, or when it was removed (logged);
    // `countsKept`: the counts file was just written, and the record takes its counts. A
    // failure is logged once, and the broker goes on.
    void KeepGiven(bool countsKept);
    // The statuses the products' hours give now (trading hours on).
    void UpdateTradingHours();
    // Takes new statuses of exchanges and products and sends the returns they need.
    void ApplyStatuses(const std::map<std::string, char>& exchanges, const std::map<std::string, char>& products);
    TradeApi::CThostFtdcInstrumentStatusField StatusField(const std::string& exchange, const std::string& product,
                                                          char status) const;
    void RefreshInstrumentTrades();
    // Whether an instrument's quote moves at a market step: with the trading hours, when
    // its product (an option's: its future's) trades at the step's moment; without them,
    // while its product's status says it trades.
    bool QuoteMoves(int index, std::int64_t step) const;
    // Whether a product of these hours (none: it always trades) trades at a moment.
    bool TradesAt(const ProductHours* hours, TimeMs moment) const;
    // Logs once per year that the calendar does not know the day's holidays.
    void NoteCalendarCovers(const std::string& day);

    SimConfig config_;
    CoreOptions options_;
    SimClock clock_;
    AccountStore store_;
    std::string tradingDay_;
    std::unique_ptr<Universe> universe_;
    std::unique_ptr<Market> market_;
    std::unique_ptr<TradingEngine> engine_;
    TimeMs dayStart_ = 0;
    std::int64_t lastStep_ = 0;
    // The step marks (StepMarks.h): the trade ids as step idsStep_ began, the last step
    // marked, the file, and what a start read back: the marks and the trade ids the kept
    // market counts (none: a market kept by an earlier version, whose trades are not known).
    std::int64_t idsStep_ = -1, markedStep_ = -1;
    TradeIds stepIds_;
    StepMarkFile marks_;
    std::vector<StepMark> marksRead_;
    std::optional<TradeIds> counted_;
    std::int64_t keptStep_ = 0;
    bool markFailed_ = false;
    std::chrono::steady_clock::time_point nextMarketSave_{};
    std::chrono::steady_clock::time_point nextCountsSave_{};
    std::vector<std::unique_ptr<Account>> accounts_;
    std::unordered_map<std::string, Account*> accountById_;
    std::unordered_map<Peer*, Account*> attached_;
    std::map<std::string, std::vector<Peer*>> peersByInvestor_;
    std::map<std::string, char> exchangeStatus_;
    std::map<std::string, char> productStatus_;
    std::map<std::string, char> productShown_;     // what the returns sent so far say of each product
    std::map<std::string, TimeMs> statusSince_;    // by exchange and by product
    std::vector<char> instrumentTrades_;           // by instrument index
    std::vector<const ProductHours*> hoursOf_;     // by instrument index; null: no hours
    mutable std::int64_t momentDay_ = INT64_MIN;   // the China day moment_ is of
    mutable MarketMoment moment_;
    std::set<int> uncoveredYears_;                 // years the calendar does not know, logged
    std::vector<int> watchCount_, watched_, watchPos_;
    std::function<void(int)> quoteListener_;
    std::function<void(const std::string&)> closeSessions_;
    // Without a data folder: (investor, day) -> the statement in GBK.
    std::map<std::pair<std::string, std::string>, std::string> statements_;
    std::optional<Roll> roll_;
    LoginThrottle logins_;
    LimitedLog refusedLogins_{"refused logins"};
    Account* changing_ = nullptr;
    std::vector<Account*> outerChanges_;  // the changes a change was begun within
    std::string frame_;  // room for the frame of one return
    std::function<void()> scheduleBatchEnd_;
    bool batchEndScheduled_ = false;
    bool abandoned_ = false;
    bool lost_ = false;       // the folder or a journal left its path (StillKept)
    std::uint64_t checkedWrites_ = 0;  // DataFiles::Writes when StillKept last ran
    std::string copiedFrom_;  // CopiedFrom
    struct Given {
        std::string path;  // of the record; "" when none is kept
        std::map<std::string, std::uint64_t> records;  // counts last written to the counts file
        std::string recordsDay, ceilingsDay;
        std::vector<NumberCeiling> ceilings;  // last kept
        std::string written;                  // the text last written
        bool failing = false;                 // the last write failed (logged)
        bool putBack = false;                 // PutBack
        std::string leftWithoutStop;          // the mark's word, said once the day is read
        std::optional<GivenRecord> read;      // as the start found it, when this folder's
        std::string unread;                   // why one there was left out
        std::unique_ptr<DiskWatch> watch;     // WatchBeside: null on the data folder's disk
    } given_;
    DayNumbers numbers_;
    bool numbersOnDisk_ = false;  // the day's numbers were kept, or found kept, in its file
    bool folderBegunToday_ = false;  // the folder's own files began the day (KeepToTheDaysBegun)
    std::vector<NumberCeiling> absentFlows_;  // of investors kept for the day but not configured now
    int sessionBase_ = 0;
    int sessions_ = 0;
};

}  // namespace Sim
