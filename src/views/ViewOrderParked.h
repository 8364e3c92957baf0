// The pane "预埋单": the orders the terminal sends later on the user's behalf (parked
// orders, local conditional orders among them the stop-loss and take-profit orders it
// builds for positions) and the conditional orders resting at the broker. Its list is the
// only store of local orders; they are lost when the program ends (the note says so, and
// the main frame asks AllOrdersSent before quitting: 确定 deletes them), and the waiting
// and outgoing ones are kept on disk only so that the next log-in tells, when the program
// ended otherwise, which of them were lost and which had reached the broker. The book (views/logic) decides what
// happens; this pane gives it the list, the trading core and the order service.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "listctrl/TradingLists.h"
#include "log/HighResolutionClock.h"
#include "platform/ui/DialogResize.h"
#include "skin/SkinDialog.h"
#include "skin/VxStatic.h"
#include "views/logic/LocalOrderKeeper.h"
#include "views/logic/StopOrderBuilder.h"

class CViewOrderParked : public Skin::CSkinDialog<CViewOrderParked>,
                         public CVxListCtrlFilterHandler<VxDataType::CVxStructOrder>,
                         public IStopOrderBuilder,
                         private IParkedOrderHost {
public:
    enum { IDD = 4200 };

    // The order list: only waiting rows can be edited, and only their trigger (local
    // conditional orders), fixed limit price and volume. Its edits stay with the pane:
    // no row names a working order, so the order services are not told of them.
    class CVxListCtrlParkedOrder : public ::CVxListCtrlParkedOrder {
        using Base = ::CVxListCtrlParkedOrder;

    public:
        using Base::Base;
        int GetColumnFormat(int row, int columnPosition) override;
        void OnListNotify(int row, int columnIndex, int code, const ListCtrl::CListColumn& column) override;
    };

    explicit CViewOrderParked(const std::string& paneName = "预埋单");
    ~CViewOrderParked() override;

    BEGIN_MSG_MAP(CViewOrderParked)
        CHAIN_MSG_MAP(SkinDialog)
        MESSAGE_HANDLER(Platform::WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(Platform::WM_SIZE, OnSize)
        COMMAND_ID_HANDLER(3502, OnDelete)
        COMMAND_ID_HANDLER(3503, OnSendNow)
        COMMAND_ID_HANDLER(3504, OnClearSent)
        COMMAND_ID_HANDLER(3510, OnFilter)
        COMMAND_RANGE_HANDLER(4203, 4205, OnFilter)
        NOTIFY_HANDLER(4201, ListCtrl::LCN_SELECTED, OnListCellChanged)
    END_MSG_MAP()

    // A new order from the conditional-order dialog or the stop builders.
    void AddOrder(const VxDataType::CVxStructOrder& order) { m_Book.AddOrder(order); }
    // No row waits to be sent.
    bool AllOrdersSent() const { return m_Book.AllOrdersSent(); }
    // The trader quits and chose to delete the rows that wait: none is left for the next
    // start to tell as lost (the file is written now: the windows go before the pane).
    void DeleteUnsentOrders();
    void SendOrder(const VxDataType::CVxStructOrder& row, bool cancelFirst) { m_Book.SendOrder(row, cancelFirst); }
    void RemoveOrders(const std::vector<VxDataType::CVxStructOrder>& rows) { m_Book.RemoveOrders(rows); }
    // Whether a row took back this refused request to send it again (CParkedOrderBook::TookBack).
    bool TookBack(const VxDataType::CVxStructOrder& refused) { return m_Book.TookBack(refused); }

    // The stop-order builders (called by the positions pane's stop-loss scan).
    void UpdateStopOrders(const CStopPositionSummary& position, const VxDataType::CVxTypeInstrumentID& id) override {
        m_StopOrders.UpdateStopOrders(position, id);
    }
    void UpdateStopOrdersByOpenPrice(const CStopLotGroups& lots, const VxDataType::CVxTypeInstrumentID& id,
                                     VxDataType::CVxEnumDirection direction, VxDataType::CVxEnumHedgeFlag hedge,
                                     const VxDataType::CVxTypeVolume& closeVolume,
                                     const VxDataType::CVxTypeVolume& closeTodayVolume) override {
        m_StopOrders.UpdateStopOrdersByOpenPrice(lots, id, direction, hedge, closeVolume, closeTodayVolume);
    }

    // The filter buttons' predicate.
    bool Accept(const VxDataType::CVxStructOrder& row) override { return CParkedOrderBook::FilterRow(m_nFilter, row); }
    // Shows the rows of a filter button (3510 all, 4203 parked, 4204 conditional, 4205 sent).
    void SetFilter(int filterId);
    int GetFilter() const { return m_nFilter; }

    CVxListCtrlParkedOrder& List() { return m_List; }
    CParkedOrderBook& Book() { return m_Book; }
    CStopOrderBuilder& StopOrders() { return m_StopOrders; }

private:
    Platform::LRESULT OnInitDialog(Platform::UINT, Platform::WPARAM, Platform::LPARAM, BOOL&);
    Platform::LRESULT OnSize(Platform::UINT, Platform::WPARAM, Platform::LPARAM, BOOL& handled);
    Platform::LRESULT OnDelete(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&);
    Platform::LRESULT OnSendNow(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&);
    Platform::LRESULT OnClearSent(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&);
    Platform::LRESULT OnFilter(Platform::WORD, Platform::WORD id, Platform::HWND, BOOL&);
    Platform::LRESULT OnListCellChanged(int, Platform::NMHDR* header, BOOL&);

    // ---- IParkedOrderHost over the list, the core and the order service
    int GetRowCount() const override;
    const VxDataType::CVxStructOrder& GetRow(int index) const override;
    void UpsertRow(const VxDataType::CVxStructOrder& row) override;
    void DeleteRow(const VxDataType::CVxOrderUniqueID& id) override;
    void SelectOrders(const VxDataType::CVxDescriptorOrderAlive& descriptor,
                      std::set<VxDataType::CVxStructOrder*>& orders) override;
    const VxDataType::CVxStructInstrument* FindInstrument(const VxDataType::CVxTypeInstrumentID& id) override;
    VxDataType::CVxStructQuote* FindQuote(const VxDataType::CVxTypeInstrumentID& id) override;
    VxDataType::CVxOrderUniqueID NewGroupOrderID() override;
    VxDataType::CVxTypeDateTime Now() override;
    std::string TradingDay() override;
    void PrepareMarketPrice(VxDataType::CVxStructOrder& order) override;
    void SubmitServerOrder(const VxDataType::CVxStructOrder& order) override;
    bool IsTradingReady() override;
    std::string TradingWait() override;
    bool NeverReachedTrading(const VxDataType::CVxStructOrder& refused) override;
    void PrepareMakeOrder(VxDataType::CVxOrderActionPack& pack, const VxDataType::CVxStructOrder& row) override;
    bool MakeOrderPack(VxDataType::CVxOrderActionPack& pack, const std::string& description, bool* confirm,
                       int packAction) override;
    void ReportError(const std::string& text) override;
    void ReportWaiting(const std::string& text) override;
    void LogEvent(const std::string& text) override;
    void KeepRows() override { KeepNow(); }
    bool RowsRecorded() override { return !m_pKeeper || m_pKeeper->Settled(); }

    // Runs `work` once the deliveries queued now are done (the order service hears of a
    // login from the same publication as this pane).
    void Later(std::function<void()> work);
    // A status return came: the book acts on the phases a moment later, when the returns
    // that come with it (an exchange's, then its products' apart from it) are in too.
    void SettlePhasesSoon();
    // The waiting local orders go to the keeper once the current changes are done.
    void ScheduleKeep();
    // The waiting local orders, and those lost before and not told yet, to the keeper now.
    void KeepNow();
    // Each waiting order the keeper could not record is told once, at once; all of them
    // again when recording fails anew, or when it will no longer be tried.
    void TellNotRecorded(const std::vector<const VxDataType::CVxStructOrder*>& waiting);
    // The first time the day is loaded: the trader is told of the orders the last session
    // left waiting or going out when it ended, each judged by the day's orders.
    void TellLostOrders();

    CVxListCtrlParkedOrder m_List;
    std::unique_ptr<CVxStatic> m_pNote;
    CParkedOrderBook m_Book;
    CStopOrderBuilder m_StopOrders;
    Platform::CDialogResize m_Layout;
    Utility::CHighResolutionClock m_Clock;
    int m_nFilter = CParkedOrderBook::kFilterAll;
    std::unique_ptr<CLocalOrderKeeper> m_pKeeper;
    std::vector<CKeptLocalOrder> m_LostOrders;  // told at the first load of the day
    bool m_bDayLoaded = false;              // the lost orders were told (or there were none)
    bool m_bKeepScheduled = false;
    std::set<VxDataType::CVxOrderUniqueID> m_NotRecordedTold;  // told as not recorded
    bool m_bToldWillRecord = false;  // what the last of those boxes said of recording later
    // The trading connection as the order service sees it: down from a lost front until
    // the next login.
    bool m_bTradeDown = false;
    // The day's statement is shown, or was not confirmed: the broker takes no order.
    bool m_bStatementWaits = false;
    // The book acts on the trading phases once the status returns of a moment are in.
    long m_PhasesTimer = 0;
};
