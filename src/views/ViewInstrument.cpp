// The instrument pane and its rate queries.
#include "views/ViewInstrument.h"

#include <boost/function.hpp>
#include <boost/tuple/tuple.hpp>

#include "core/VxCore.h"
#include "log/Logger.h"
#include "settings/Config.h"
#include "views/PaneSupport.h"

using namespace Platform;
using namespace VxDataType;
using Dispatcher::CTopic;
using Dispatcher::Item;

using InstrumentList = CVxList<CVxStructInstrument, CVxTypeInstrumentID, &CVxStructInstrument::GetKey>;

CViewInstrument::CViewInstrument(const std::string& paneName)
    : CSkinDialog(paneName), m_List("ListCtrl" + paneName, &CConfig::GetInstance().m_InstrumentColumnInfo) {}

LRESULT CViewInstrument::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    m_Layout.Init(m_hWnd, {{3700, CDialogResize::GrowXY}});
    m_List.AttachToControl(GetDlgItem(3700));
    m_List.m_bSelectFirstOnFocus = false;
    Platform::NotifyVisibility(m_hWnd, TRUE);
    Subscribe(Views::RefreshTopic("Instruments"),
              boost::function<void(const InstrumentList&)>([this](const InstrumentList& l) { OnRefreshInstruments(l); }));
    for (const char* answer : {"OnRspQryInstrumentMarginRate", "OnRspQryInstrumentCommissionRate"}) {
        Subscribe(CTopic(Item("CThostApiGateway", answer)), boost::function<void()>([this] { QueryNextRates(true); }));
    }
    PollRates();
    return TRUE;
}

LRESULT CViewInstrument::OnSize(UINT, WPARAM, LPARAM, BOOL& handled) {
    m_Layout.Apply(m_hWnd);
    handled = FALSE;
    return 0;
}

namespace {

std::vector<const CVxStructInstrument*> RecordsOf(const InstrumentList& instruments) {
    std::vector<const CVxStructInstrument*> records;
    records.reserve(instruments.size());
    for (const auto& entry : instruments) records.push_back(&entry.second);
    return records;
}

}  // namespace

void CViewInstrument::OnRefreshInstruments(const InstrumentList& instruments) {
    // A new list (a new login) gives every rate its tries again.
    m_RateTries.clear();
    const bool coreList = CVxCore::HasInstance() && &instruments == &CVxCore::GetInstance().Instruments();
    if (coreList && !IsWindowVisible()) {
        m_Unseen.push_back(RecordsOf(instruments));
        return;
    }
    CatchUp();
    AddRows(RecordsOf(instruments));
}

void CViewInstrument::AddRows(const std::vector<const CVxStructInstrument*>& records) {
    const bool core = CVxCore::HasInstance();
    for (const CVxStructInstrument* record : records) {
        CVxStructInstrument row = *record;
        if (core) {
            row.MarginRates = &CVxCore::GetInstance().MarginRates();
            row.CommissionRates = &CVxCore::GetInstance().CommissionRates();
        }
        m_List.UpdateItem(row, -1);
    }
    if (!m_bSortedOnce) SortOnce();
}

void CViewInstrument::CatchUp() {
    std::vector<std::vector<const CVxStructInstrument*>> unseen;
    unseen.swap(m_Unseen);
    for (const auto& records : unseen) AddRows(records);
}

LRESULT CViewInstrument::OnVisibilityChanged(UINT, WPARAM shown, LPARAM, BOOL&) {
    if (shown) CatchUp();
    return 0;
}

void CViewInstrument::SortOnce() {
    m_bSortedOnce = true;
    const auto& table = CConfig::GetInstance().m_InstrumentColumnInfo;
    for (const char* caption : {"合约", "交易所", "品种类型"}) {
        for (const auto& column : table) {
            if (column.Caption == caption) m_List.GetItems().Sort(*column.Accessor);
        }
    }
    if (m_List.IsWindow()) m_List.Invalidate(FALSE);
}

void CViewInstrument::PollRates() {
    QueryNextRates(false);
    if (IsWindow()) Dispatcher::CDispatcherAgent::SetTimer(boost::function<void()>([this] { PollRates(); }), 4.0);
}

void CViewInstrument::QueryNextRates(bool answered) {
    if (answered) {
        if (m_List.IsWindow()) m_List.Invalidate(FALSE);
        if (IsWindow())
            Dispatcher::CDispatcherAgent::SetTimer(boost::function<void()>([this] { QueryNextRates(false); }), 0.21);
        return;
    }
    const Clock::time_point now = m_fnNow();
    if (m_bRan && now - m_LastRun <= std::chrono::milliseconds(200)) return;
    for (int i = 0; i < m_List.GetCount(); ++i) {
        const CVxStructInstrument& row = *m_List.GetRowAt(i);
        if (row.ProductClass != CVxEnumProductClass::Futures) continue;
        if (row.MarginRateMissing && MayAskRate(row.InstrumentID, kMarginRate, row.MarginRateMissing, now)) {
            Send(CTopic(Item("CThostApiGateway", "ReqQryInstrumentMarginRate")),
                 CVxParam(boost::tuple<CVxTypeInstrumentID, CVxEnumHedgeFlag>(row.InstrumentID,
                                                                              CVxEnumHedgeFlag::Speculation)));
            break;
        }
        if (row.CommissionRateMissing && MayAskRate(row.InstrumentID, kCommissionRate, row.CommissionRateMissing, now)) {
            Send(CTopic(Item("CThostApiGateway", "ReqQryInstrumentCommissionRate")), CVxParam(row.InstrumentID));
            break;
        }
    }
    m_LastRun = now;
    m_bRan = true;
}

bool CViewInstrument::MayAskRate(const CVxTypeInstrumentID& id, RateKind kind, bool& missing, Clock::time_point now) {
    RateTries& tries = m_RateTries[{id.ToString(), kind}];
    if (tries.count >= kMaxRateTries) {
        missing = false;
        if (!tries.gaveUp) {
            tries.gaveUp = true;
            VxLog::CLogger::LogWarning(VxLog::CLogger::GetInstance(), "SYSTEM",
                                       "合约 " + id.ToString() + (kind == kMarginRate ? " 的保证金率" : " 的手续费率") +
                                           "查询 " + std::to_string(kMaxRateTries) + " 次仍未得到, 不再查询");
        }
        return false;
    }
    // Still marked: asked again once a second has passed.
    if (tries.count > 0 && now - tries.last < std::chrono::seconds(1)) return false;
    missing = false;
    ++tries.count;
    tries.last = now;
    return true;
}

LRESULT CViewInstrument::OnRowChanged(int, NMHDR* header, BOOL&) {
    const int row = reinterpret_cast<const ListCtrl::CListNotify*>(header)->item;
    if (row >= 0 && row < m_List.GetCount()) {
        Send(CTopic(Item("GUI_CurrentInstrument", "SetCurInst")), CVxParam(m_List.GetRowAt(row)->InstrumentID));
    }
    return 0;
}
