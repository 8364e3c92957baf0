// How the local orders of the pane "预埋单" go out: the one send operation, the exchange
// road (parked orders of kind 2 when their product trades again) and the quote road
// (local conditional orders when a quote meets their condition), with the trailing of
// stop triggers. There is no timer: every step is driven by a publication.
#include <cmath>

#include "settings/Config.h"
#include "views/logic/ParkedOrderBook.h"

using namespace VxDataType;

namespace {

bool IsWaitingOfKind(const CVxStructOrder& row, int kind) {
    return row.ParkedStatus == CVxEnumParkedStatus::NotSent && row.OrderKind.code == kind;
}

bool HasInsert(const CVxOrderActionPack& pack) {
    for (const CVxOrderAction& action : pack.m_Actions) {
        if (action.Action == CVxEnumOrderAction::Insert) return true;
    }
    return false;
}

std::string LowerKey(const CVxTypeInstrumentID& id) {
    CVxStructAutoStopLoss probe;
    probe.InstrumentID = id;
    return probe.GetKey();
}

}  // namespace

bool FindStopSetting(const CVxAutoStopLossList& settings, const CVxTypeInstrumentID& instrument,
                     const CVxTypeInstrumentID& product, CVxStructAutoStopLoss& out) {
    if (settings.empty()) return false;
    if (!instrument.IsEmpty() && settings.Find(LowerKey(instrument), out)) return true;
    return !product.IsEmpty() && settings.Find(LowerKey(product), out);
}

const CVxStructInstrument* CParkedOrderBook::InstrumentOf(const CVxStructQuote& quote) const {
    return quote.Instrument ? quote.Instrument : m_Host.FindInstrument(quote.InstrumentID);
}

bool CParkedOrderBook::FindRowStopSetting(const CVxStructOrder& row, const CVxStructQuote* quote,
                                          CVxStructAutoStopLoss& out) const {
    const CVxStructInstrument* instrument = quote ? InstrumentOf(*quote) : m_Host.FindInstrument(row.InstrumentID);
    return FindStopSetting(m_Config.m_StopLossConfig, row.InstrumentID,
                           instrument ? instrument->ProductID : CVxTypeInstrumentID(), out);
}

void CParkedOrderBook::SendOrder(const CVxStructOrder& row, bool cancelFirst) {
    if (!m_Host.IsTradingReady()) {
        // Sent now, it would be refused and lost: it waits for trading instead.
        Arm(row, "报单未发出");
        return;
    }
    CVxOrderActionPack pack;
    if (cancelFirst) {
        CVxDescriptorOrderAlive descriptor;
        descriptor.kind = CVxDescriptorOrderAlive::DescType::InstrumentDirectionClosing;
        descriptor.instrument = row.InstrumentID;
        descriptor.direction = row.Direction;
        std::set<CVxStructOrder*> orders;
        m_Host.SelectOrders(descriptor, orders);
        for (CVxStructOrder* order : orders) {
            if (order && order->IsCancelable()) pack.m_Actions.emplace_back(order);
        }
    }
    CVxOrderActionPack inserts;
    m_Host.PrepareMakeOrder(inserts, row);
    if (!HasInsert(inserts)) {
        // Cancelling the working closing orders without replacing them would leave the
        // position unprotected: nothing goes out, and the trader is told.
        DiscardRow(row, inserts.m_ErrorText.empty() ? std::string("下单失败") : inserts.m_ErrorText);
        return;
    }
    // The inserts go out only once every cancel before them succeeded.
    for (const CVxOrderAction& cancel : pack.m_Actions) m_CancelsBeforeRows[cancel.Order->UniqueID] = row.UniqueID;
    pack.m_Actions.insert(pack.m_Actions.end(), inserts.m_Actions.begin(), inserts.m_Actions.end());
    pack.m_InsertCreated = [sent = m_pSent, rowId = row.UniqueID](const CVxStructOrder& created) {
        sent->rowOf[created.UniqueID] = rowId;
    };
    // The row stays in the file, with the mark its orders carry, until every request of
    // it had its first answer: a crash meanwhile is told at the next log-in, each order
    // found among the broker's or not.
    pack.m_BusinessUnit = row.BusinessUnit.ToString();
    const int serial = ++m_pSent->packs;
    m_pSent->goingOut[serial] = CKeptLocalOrder{DescribeLocalOrder(row), pack.m_BusinessUnit, m_Host.TradingDay(), false};
    pack.m_Finished = [sent = m_pSent, serial] {
        sent->goingOut.erase(serial);
        if (sent->changed) sent->changed();
    };
    if (!m_pSent->changed) m_pSent->changed = [this] { m_Host.KeepRows(); };
    m_Host.KeepRows();
    // Its condition is spent: the row reads as sent while its requests wait for the file.
    CVxStructOrder sent = row;
    sent.ParkedStatus = CVxEnumParkedStatus::SentFromPane;
    m_Host.UpsertRow(sent);
    m_Held.push_back(HeldPack{std::move(pack), row.UniqueID, serial});
    SendHeld();
}

void CParkedOrderBook::SendHeld() {
    if (m_Held.empty() || !m_Host.RowsRecorded()) return;
    // Taken first: the order service may come back here (a pack done at once).
    std::vector<HeldPack> held;
    held.swap(m_Held);
    for (HeldPack& one : held) {
        bool confirm = false;
        if (m_Host.MakeOrderPack(one.pack, "发出条件单", &confirm, 1)) continue;
        m_pSent->goingOut.erase(one.serial);
        // Nothing went out (the service already told the trader why): the row says so
        // instead of reading as sent.
        for (const CVxOrderAction& action : one.pack.m_Actions)
            if (action.Action == CVxEnumOrderAction::Cancel) m_CancelsBeforeRows.erase(action.Order->UniqueID);
        if (const CVxStructOrder* row = SentRow(one.rowId)) {
            CVxStructOrder after = *row;
            after.ParkedStatus = CVxEnumParkedStatus::Discarded;
            m_Host.UpsertRow(after);
        }
    }
}

std::string CParkedOrderBook::Describe(const CVxStructOrder& row) {
    return row.GetKindText() + " " + row.InstrumentID.ToString() + " " + row.Direction.ToWord() + " " +
           row.Offset.ToString() + " " + row.Volume.ToString() + "手";
}

void CParkedOrderBook::DiscardRow(const CVxStructOrder& row, const std::string& reason) {
    CVxStructOrder after = row;
    after.ParkedStatus = CVxEnumParkedStatus::Discarded;
    m_Host.UpsertRow(after);
    m_Host.ReportError(Describe(row) + " 未能发出: " + reason);
}

void CParkedOrderBook::OnCancelBeforeRow(const CVxStructOrder& order) {
    auto watched = m_CancelsBeforeRows.find(order.UniqueID);
    if (watched == m_CancelsBeforeRows.end() || order.Action != CVxEnumOrderAction::Cancel) return;
    const CVxOrderUniqueID rowId = watched->second;
    if (order.OrderStatus == CVxEnumOrderStatus::Canceled) {
        m_CancelsBeforeRows.erase(watched);
        return;
    }
    if (!order.IsFailed()) return;
    // The pack stops at the rejected cancel: the row's orders never go out.
    for (auto it = m_CancelsBeforeRows.begin(); it != m_CancelsBeforeRows.end();) {
        it = it->second == rowId ? m_CancelsBeforeRows.erase(it) : std::next(it);
    }
    if (m_Host.NeverReachedTrading(order)) {
        TakeBack(rowId, order);
        return;
    }
    if (const CVxStructOrder* row = SentRow(rowId)) {
        const std::string why = order.StatusMsg.text.empty() ? std::string() : ", " + order.StatusMsg.text;
        DiscardRow(CVxStructOrder(*row), "撤原平仓单 " + order.InstrumentID.ToString() + " 失败" + why);
    }
}

const CVxStructOrder* CParkedOrderBook::SentRow(const CVxOrderUniqueID& rowId) const {
    for (int i = 0; i < m_Host.GetRowCount(); ++i) {
        const CVxStructOrder& row = m_Host.GetRow(i);
        if (row.UniqueID == rowId && row.ParkedStatus == CVxEnumParkedStatus::SentFromPane) return &row;
    }
    return nullptr;
}

void CParkedOrderBook::OnExchangeStatus(int exchange, const CVxEnumInstrumentStatus& status) {
    NotePhasesMoving();
    m_Phases.SetExchange(exchange, status.code);
}

void CParkedOrderBook::OnProductStatus(int exchange, const CVxTypeInstrumentID& product,
                                       const CVxEnumInstrumentStatus& status) {
    NotePhasesMoving();
    m_Phases.SetProduct(exchange, product.ToString(), status.code);
}

void CParkedOrderBook::NotePhasesMoving() {
    if (m_bPhasesMoving) return;
    m_bPhasesMoving = true;
    // Only the orders made before the phases moved wait for this change.
    m_WaitingAtChange.clear();
    for (int i = 0; i < m_Host.GetRowCount(); ++i) {
        const CVxStructOrder& row = m_Host.GetRow(i);
        if (IsWaitingOfKind(row, CVxEnumOrderKind::ParkedOther)) m_WaitingAtChange.insert(row.UniqueID);
    }
}

void CParkedOrderBook::OnPhasesSettled() {
    m_bPhasesMoving = false;
    std::vector<CVxStructOrder> opened;  // sending rewrites the stored rows
    for (int i = 0; i < m_Host.GetRowCount(); ++i) {
        const CVxStructOrder& row = m_Host.GetRow(i);
        if (!IsWaitingOfKind(row, CVxEnumOrderKind::ParkedOther) || !m_WaitingAtChange.count(row.UniqueID)) continue;
        const std::string product = ProductOf(row);
        if (m_Phases.Trades(row.ExchangeID.code, product) && !m_SettledPhases.Trades(row.ExchangeID.code, product))
            opened.push_back(row);
    }
    m_SettledPhases = m_Phases;
    for (const CVxStructOrder& row : opened) SendOrder(row, false);
}

std::string CParkedOrderBook::ProductOf(const CVxStructOrder& row) {
    const CVxStructInstrument* instrument = m_Host.FindInstrument(row.InstrumentID);
    return instrument ? instrument->ProductID.ToString() : std::string();
}

bool CParkedOrderBook::WaitForProductOpen(const CVxStructOrder& row, const std::string& what) {
    if (row.OrderKind != CVxEnumOrderKind::ParkedOther || ProductTrades(row)) return false;
    CVxStructOrder waiting = row;
    waiting.ParkedStatus = CVxEnumParkedStatus::NotSent;
    m_Host.UpsertRow(waiting);
    const std::string product = ProductOf(row);
    LogRowEvent(row, what, (product.empty() ? row.InstrumentID.ToString() : product) + " 不在交易时段, 待其进入交易状态时发出");
    return true;
}

bool CParkedOrderBook::CancelsFirst(const CVxStructOrder& row, const CVxStructQuote* quote) const {
    CVxStructAutoStopLoss setting;
    return m_Config.m_bCancelOrderBeforeStopLoss && row.Offset != CVxEnumOffsetFlag::Open &&
           FindRowStopSetting(row, quote, setting);
}

std::string CParkedOrderBook::Arm(const CVxStructOrder& row, const std::string& what) {
    CVxStructOrder armed = row;
    armed.ParkedStatus = CVxEnumParkedStatus::Armed;
    m_Host.UpsertRow(armed);
    // A refusal may come in before the news that trading went down.
    const std::string wait = m_Host.IsTradingReady() ? "交易恢复后发出" : m_Host.TradingWait();
    LogRowEvent(row, what, wait);
    return wait;
}

void CParkedOrderBook::LogRowEvent(const CVxStructOrder& row, const std::string& what, const std::string& then) {
    m_Host.LogEvent(row.GetKindText() + " " + row.InstrumentID.ToString() + " " + row.GetConditionText() + ": " + what +
                    ", " + then);
}

void CParkedOrderBook::OnInsertOfRow(const CVxStructOrder& order) {
    SentInserts& sent = *m_pSent;
    auto it = sent.rowOf.find(order.UniqueID);
    if (it == sent.rowOf.end() || order.Action != CVxEnumOrderAction::Insert) return;
    const CVxOrderUniqueID rowId = it->second;
    if (order.IsRequestSucceeded()) {
        sent.rowOf.erase(it);
        sent.rowsOut.insert(rowId);
        return;
    }
    if (!order.IsFailed()) return;
    sent.rowOf.erase(it);
    // Once a part of the row went out, sending it again would order that part twice.
    if (sent.rowsOut.count(rowId) != 0) return;
    if (m_Host.NeverReachedTrading(order)) {
        TakeBack(rowId, order);
        return;
    }
    // Refused for its product's hours (the product's own status came after its
    // exchange's): the parked order is not spent, it waits for the product's open.
    if (const CVxStructOrder* row = SentRow(rowId))
        WaitForProductOpen(CVxStructOrder(*row), "被拒绝 (" + order.StatusMsg.text + ")");
}

void CParkedOrderBook::TakeBack(const CVxOrderUniqueID& rowId, const CVxStructOrder& refused) {
    const CVxStructOrder* stored = SentRow(rowId);
    if (!stored) return;
    const CVxStructOrder row = *stored;  // sending or arming rewrites the stored row
    // What the trader is told of the refusal is what happens to the row: told here, not
    // as an order that failed.
    m_TakenBack.insert({refused.UniqueID, refused.Action.code});
    const std::string why = "未能发出 (" + refused.StatusMsg.text + ")";
    if (m_Host.IsTradingReady() && m_SentAgain.insert(rowId).second) {
        // Trading is ready again already (an insert the broker turned out never to have
        // got, found after the log-in): the row goes out again now.
        if (WaitForProductOpen(row, why)) return;
        LogRowEvent(row, why, "重新发出");
        SendOrder(row, CancelsFirst(row, row.Quote));
        return;
    }
    const std::string wait = Arm(row, why);
    m_Host.ReportWaiting(Describe(row) + " " + row.GetConditionText() + "\n" + why + "\n\n它在预埋单中等待发出 (已触发待发): " +
                         wait + "。\n如不再需要, 请在预埋单中删除这一条。");
}

bool CParkedOrderBook::TookBack(const CVxStructOrder& refused) {
    return m_TakenBack.erase({refused.UniqueID, refused.Action.code}) != 0;
}

void CParkedOrderBook::SendArmed() {
    if (m_bDayLoading || !m_Host.IsTradingReady()) return;
    std::vector<CVxStructOrder> armed;
    for (int i = 0; i < m_Host.GetRowCount(); ++i) {
        const CVxStructOrder& row = m_Host.GetRow(i);
        if (row.ParkedStatus == CVxEnumParkedStatus::Armed) armed.push_back(row);
    }
    for (const CVxStructOrder& row : armed)
        if (!WaitForProductOpen(row, "交易恢复时")) SendOrder(row, CancelsFirst(row, row.Quote));
}

void CParkedOrderBook::OnRefreshQuote(const std::vector<const CVxStructQuote*>& quotes) {
    if (m_bDayLoading) return;
    for (const CVxStructQuote* quote : quotes) {
        if (!quote) continue;
        for (int i = 0; i < m_Host.GetRowCount(); ++i) {
            const CVxStructOrder& stored = m_Host.GetRow(i);
            if (!IsWaitingOfKind(stored, CVxEnumOrderKind::LocalCondition) || stored.InstrumentID != quote->InstrumentID)
                continue;
            CVxStructOrder row = stored;
            if (!row.Quote) {
                // Made before the core had a quote: the quote now refreshed is the one to watch.
                row.Quote = const_cast<CVxStructQuote*>(quote);
                m_Host.UpsertRow(row);
            }
            if (!row.IsConditionMet()) {
                TrailStop(row, *quote);
                continue;
            }
            if (!m_Host.IsTradingReady()) {
                Arm(row, "条件已满足");
                continue;
            }
            SendOrder(row, CancelsFirst(row, quote));
        }
    }
}

void CParkedOrderBook::TrailStop(const CVxStructOrder& row, const CVxStructQuote& quote) {
    if (m_Config.m_bStopLossToServer || row.Offset == CVxEnumOffsetFlag::Open) return;
    const bool sellStop = row.Direction == CVxEnumDirection::Sell && row.ConditionCompare == CVxEnumCompareType::LessEqual;
    const bool buyStop = row.Direction == CVxEnumDirection::Buy && row.ConditionCompare == CVxEnumCompareType::GreaterEqual;
    if (!sellStop && !buyStop) return;
    CVxStructAutoStopLoss setting;
    if (!FindRowStopSetting(row, &quote, setting) || setting.TraceStopLoss == 0) return;
    const CVxStructInstrument* instrument = InstrumentOf(quote);
    if (!instrument || !quote.LastPrice.IsValid()) return;
    const double distance = setting.TraceStopLoss * instrument->PriceTick.value;
    const double candidate = sellStop ? quote.LastPrice.value - distance : quote.LastPrice.value + distance;
    const double trigger = row.ConditionPrice.value;
    if (!IsValidNumber(candidate)) return;
    if (sellStop ? !(candidate > trigger) : !(candidate < trigger)) return;
    CVxStructOrder moved = row;
    moved.ConditionPrice.value = candidate;
    m_Host.UpsertRow(moved);
}
