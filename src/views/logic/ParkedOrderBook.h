// The local orders of the pane "预埋单" and how they leave the terminal: parked orders
// (sent by hand, or when their exchange trades again), local conditional orders (sent
// when a quote meets their price condition, their stop triggers trailing the market),
// and the server conditional orders the core holds, whose rows follow its refreshes.
// The rows live in the host's store; the book keeps only which sent rows still wait for
// the cancels that go before their orders, or for their record on disk.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "datatype/ConfigRecords.h"
#include "views/logic/LocalOrderKeeper.h"
#include "views/logic/ParkedOrderHost.h"
#include "views/logic/TradingPhases.h"

class CConfig;

// The stop setting of an instrument in the settings' list (keyed by the lower-case id):
// the instrument's own entry, else the entry of its product. False when neither exists.
bool FindStopSetting(const VxDataType::CVxAutoStopLossList& settings, const VxDataType::CVxTypeInstrumentID& instrument,
                     const VxDataType::CVxTypeInstrumentID& product, VxDataType::CVxStructAutoStopLoss& out);

class CParkedOrderBook {
public:
    // The pane's filter buttons.
    enum : int { kFilterAll = 3510, kFilterParked = 4203, kFilterCondition = 4204, kFilterSent = 4205 };

    CParkedOrderBook(IParkedOrderHost& host, const CConfig& config) : m_Host(host), m_Config(config) {}
    ~CParkedOrderBook();

    // A new order of the pane: a row (kinds other than 5, at the end or over the row of
    // its id, whose mark it keeps; a new row gets a mark of its own), or, for a server
    // conditional order, a hand-over to the core; its row comes with the core's next
    // order refresh.
    void AddOrder(const VxDataType::CVxStructOrder& order);
    // The local orders whose requests went out and have not all had their first answer
    // (in the paced door, on their way, or waiting for the cancels before them), each
    // with the mark its orders carry and the trading day it went out on; also those whose
    // row was deleted meanwhile.
    std::vector<CKeptLocalOrder> GoingOut() const;
    // No row waits to be sent (parked orders sent by hand included: they are lost on quit too).
    bool AllOrdersSent() const;
    // The trader quits and chose to delete the rows AllOrdersSent speaks of: they leave
    // the list.
    void DeleteUnsent();
    // "删除": local, triggered and failed rows leave the list; waiting server conditional
    // orders are cancelled at once (one pack, no confirmation) and leave with their cancel.
    void RemoveOrders(const std::vector<VxDataType::CVxStructOrder>& rows);
    // "立即发出": each waiting copy is sent without cancelling first.
    void SendNow(const std::vector<VxDataType::CVxStructOrder>& rows);
    // "清空已发送": the rows sent from the pane and the triggered server conditional orders.
    void ClearSent();
    // Sends one row now: with cancelFirst the working closing orders of its instrument and
    // direction are cancelled first, then the prepared inserts go one after another; the
    // row reads 已发送. A row whose preparation yields no insert sends nothing (not even
    // the cancels), reads 已废弃, and the reason is shown and logged; so does a row one of
    // whose cancels is rejected, as its inserts then never go out. While trading is not
    // ready the row is armed instead (已触发待发) and goes out once it is (SendArmed); so
    // is a sent row none of whose orders reached trading (a cancel or its first insert
    // came back refused for a session down or a statement waiting), and the trader is
    // told that it waits there (TakeBack), not that it failed. The row is given to the
    // file as going out first, and its requests leave only once that is on disk (or will
    // not be soon: RowsRecorded): at once when it is, else at the SendHeld after it.
    void SendOrder(const VxDataType::CVxStructOrder& row, bool cancelFirst);
    // The file of the rows changed on disk, or will not soon: the requests of rows that
    // waited for their record go out, in the order the rows were sent, once it holds them.
    void SendHeld();

    // The core's order refresh (in sequence): rows of orders of every kind but ordinary
    // ones follow it; cancelled orders and failed untriggered ones leave, except a server
    // conditional order whose insert was refused: its row stays and reads 已废弃 (the
    // refusal itself is announced as that of any order). A rejected cancel that a sent
    // row waited for discards the row, and the trader is told.
    void OnRefreshOrder(const std::vector<const VxDataType::CVxStructOrder*>& orders);
    // The quote road: waiting local conditional orders of each refreshed instrument are
    // sent when their condition holds, or have their stop trigger trailed otherwise. One
    // whose condition holds while trading is down is armed (已触发待发) and goes out,
    // priced from the quotes then, once trading is back (SendArmed). Nothing is tested
    // while another trading day is being loaded: its quotes are not yet the day's.
    void OnRefreshQuote(const std::vector<const VxDataType::CVxStructQuote*>& quotes);
    // Trading is back, the statement confirmed, or the day is loaded: the armed rows go out.
    void SendArmed();
    // Whether a row took back this refused request (it never reached trading, and its row
    // waits to send it again, or sent it again at once): the row told the trader so, and
    // the refusal is no failure to tell. Answers true once for each refusal taken back.
    bool TookBack(const VxDataType::CVxStructOrder& refused);
    // Another trading day is being loaded (the core published "NewTradingDay"): the rows of
    // the old day's server conditional orders leave (those still waiting expired with the
    // day, and the trader is told which), local rows stay and wait for the new
    // day's quotes, which OnDayLoaded ("ALL_INITED") lets through again; rows whose
    // requests still waited for the file wait armed, to go out once the day is loaded.
    void OnNewTradingDay();
    void OnDayLoaded();
    // The exchange road: a parked order of kind 2 follows its own product's phase. The
    // statuses heard of the exchanges and of the products apart from theirs are noted as
    // they come; once the returns of a moment are in (the exchange's first, the products
    // still apart right after it), OnPhasesSettled sends every waiting kind-2 order whose
    // product went into continuous trading ('2') or auction ordering ('3') since the last
    // time (the first status heard counts as a change): at 21:00 DCE's night session sends
    // m's orders and keeps jd's, which go at jd's own open. A trading status told again, as
    // a log-in tells each status as it stands, sends nothing, nor does a change to an order
    // made after the change came.
    void OnExchangeStatus(int exchange, const VxDataType::CVxEnumInstrumentStatus& status);
    void OnProductStatus(int exchange, const VxDataType::CVxTypeInstrumentID& product,
                         const VxDataType::CVxEnumInstrumentStatus& status);
    void OnPhasesSettled();

    // Whether a filter button shows the row.
    static bool FilterRow(int filterId, const VxDataType::CVxStructOrder& row);
    // Whether the cell of the column with this caption may be edited in the row: only
    // waiting rows; "报单价格" of fixed limit prices, "触发条件" of local conditional
    // orders, "报单手数" always.
    static bool IsCellEditable(const VxDataType::CVxStructOrder& row, const std::string& caption);

    // The stop setting of a row's instrument (product of the quote's instrument, then the
    // instrument); false when the settings have none.
    bool FindRowStopSetting(const VxDataType::CVxStructOrder& row, const VxDataType::CVxStructQuote* quote,
                            VxDataType::CVxStructAutoStopLoss& out) const;

    IParkedOrderHost& Host() { return m_Host; }
    const CConfig& Config() const { return m_Config; }

    // A server conditional order whose insert was refused before it was ever accepted.
    static bool IsRefusedServerOrder(const VxDataType::CVxStructOrder& order);

private:
    // A triggered server conditional order comes back as the ordinary order the broker
    // made of it: refused (by the broker or the exchange), its row says so and why, and
    // the trader is told, where the row would go on reading as sent.
    void OnTriggeredServerOrder(const VxDataType::CVxStructOrder& order);
    // Whether sending the row cancels the working closing orders of its instrument first.
    bool CancelsFirst(const VxDataType::CVxStructOrder& row, const VxDataType::CVxStructQuote* quote) const;
    // The row waits, armed, for trading; the log says what happened and what it waits for,
    // which it returns.
    std::string Arm(const VxDataType::CVxStructOrder& row, const std::string& what);
    // Tells the log what happened to a row and what comes of it.
    void LogRowEvent(const VxDataType::CVxStructOrder& row, const std::string& what, const std::string& then);
    // Follows the inserts sent for rows: a row whose first insert comes back refused
    // without reaching trading is armed again; once one was accepted the row went out.
    void OnInsertOfRow(const VxDataType::CVxStructOrder& order);
    // The stored row with this id while it reads as sent from the pane, else null.
    const VxDataType::CVxStructOrder* SentRow(const VxDataType::CVxOrderUniqueID& rowId) const;
    // Takes back the refused request of the sent row with this id (nothing of the row
    // reached trading): the row goes out again at once when trading is ready and it was
    // not sent again so before, else it waits armed and the trader is told so.
    void TakeBack(const VxDataType::CVxOrderUniqueID& rowId, const VxDataType::CVxStructOrder& refused);
    // "条件单(本地) rb2705 买 开仓 1手": what the row orders, for the trader.
    static std::string Describe(const VxDataType::CVxStructOrder& row);
    // A status came: the first since the book last acted on the phases notes the kind-2
    // orders waiting then, which the change may send.
    void NotePhasesMoving();
    // The product of a row's instrument ("" for an instrument the core does not list).
    std::string ProductOf(const VxDataType::CVxStructOrder& row);
    bool ProductTrades(const VxDataType::CVxStructOrder& row) { return m_Phases.Trades(row.ExchangeID.code, ProductOf(row)); }
    // A kind-2 row whose product does not trade now waits again for its product's next
    // open (未发送) instead of being spent; the log says why. False for any other row.
    bool WaitForProductOpen(const VxDataType::CVxStructOrder& row, const std::string& what);
    // Moves the trigger of a waiting stop row toward the market (never back).
    void TrailStop(const VxDataType::CVxStructOrder& row, const VxDataType::CVxStructQuote& quote);
    const VxDataType::CVxStructInstrument* InstrumentOf(const VxDataType::CVxStructQuote& quote) const;
    // Follows a cancel that a sent row waits for; a rejected one discards the row.
    void OnCancelBeforeRow(const VxDataType::CVxStructOrder& order);
    // The row reads 已废弃, and the trader and the log are told why it did not go out.
    void DiscardRow(const VxDataType::CVxStructOrder& row, const std::string& reason);

    IParkedOrderHost& m_Host;
    const CConfig& m_Config;
    // Working orders being cancelled before a sent row's inserts: the row's id by theirs.
    std::map<VxDataType::CVxOrderUniqueID, VxDataType::CVxOrderUniqueID> m_CancelsBeforeRows;
    // The inserts of sent rows: the row's id by the insert's, and the rows one of whose
    // inserts was accepted. Shared with the packs under way, which tell of their inserts.
    struct SentInserts {
        std::map<VxDataType::CVxOrderUniqueID, VxDataType::CVxOrderUniqueID> rowOf;
        std::set<VxDataType::CVxOrderUniqueID> rowsOut;
        // The rows going out, by their pack, until the pack is done; told to the host
        // (while the book lives) when one is done.
        std::map<int, CKeptLocalOrder> goingOut;
        int packs = 0;
        std::function<void()> changed;
    };
    std::shared_ptr<SentInserts> m_pSent = std::make_shared<SentInserts>();
    // The requests of sent rows that wait for the rows' record to be on disk, in order.
    struct HeldPack {
        VxDataType::CVxOrderActionPack pack;
        VxDataType::CVxOrderUniqueID rowId;
        int serial = 0;  // its entry in m_pSent->goingOut
    };
    std::vector<HeldPack> m_Held;
    // Refusals rows took back, by the order's id and the request's action, until told.
    std::set<std::pair<VxDataType::CVxOrderUniqueID, int>> m_TakenBack;
    // Rows sent again at once after a refusal: a second refusal makes them wait.
    std::set<VxDataType::CVxOrderUniqueID> m_SentAgain;
    bool m_bDayLoading = false;
    // The phases as heard, and as they stood when kind-2 orders were last sent by them;
    // kept across lost connections.
    CTradingPhases m_Phases;
    CTradingPhases m_SettledPhases;
    bool m_bPhasesMoving = false;
    std::set<VxDataType::CVxOrderUniqueID> m_WaitingAtChange;
};
