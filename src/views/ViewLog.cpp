// The event log window.
#include "views/ViewLog.h"

#include <memory>

#include "platform/MessageCore.h"

using namespace Platform;

CViewLog::CViewLog(const std::string& name)
    : CSkinDialog(name), m_List("ListCtrl" + name), m_Thread(std::this_thread::get_id()) {
    m_List.SetMaxRows(kMaxRows);
    SetLevel(VxLog::LevelDebug);
    VxLog::CLogger::GetInstance()->GetHandles("GLOBAL").insert(this);
}

CViewLog::~CViewLog() {
    VxLog::CLogger::GetInstance()->RemoveHandle("GLOBAL", this);
    if (m_List.IsWindow()) m_List.DestroyWindow();
}

LRESULT CViewLog::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    m_Layout.Init(m_hWnd, {{3700, CDialogResize::GrowXY}});
    CenterWindow(GetParent());
    m_List.SubclassWindow(GetDlgItem(3700));
    m_List.Initialize();
    m_List.AddColumn(&CVxStructLog::level, "级别", 50);
    m_List.AddColumn(&CVxStructLog::category, "类别", 50);
    m_List.AddColumn(&CVxStructLog::time, "时间", 200);
    m_List.AddColumn(&CVxStructLog::message, "信息", 400);
    return TRUE;
}

LRESULT CViewLog::OnSize(UINT, WPARAM, LPARAM, BOOL& handled) {
    m_Layout.Apply(m_hWnd);
    handled = FALSE;
    return 0;
}

void CViewLog::Write(int level, const std::string& text, const std::string& loggerName, const std::string&) {
    auto row = std::make_shared<CVxStructLog>(
        CVxStructLog{VxLog::GetTimeText(true, true), VxLog::GetLevelName(level), loggerName, text});
    if (std::this_thread::get_id() != m_Thread) {
        Platform::PostMessage(m_hWnd, kRecordMessage, 0, 0, row);  // dropped with the payload when the window is gone
        return;
    }
    if (m_List.IsWindow()) m_List.AddItem(*row);
}

LRESULT CViewLog::OnRecord(UINT, WPARAM, LPARAM, BOOL&) {
    if (auto row = std::static_pointer_cast<CVxStructLog>(Platform::CurrentPayload())) {
        if (m_List.IsWindow()) m_List.AddItem(*row);
    }
    return 0;
}

LRESULT CViewLog::OnCancel(WORD, WORD, HWND) {
    ShowWindow(SW_HIDE);
    return 0;
}

void CViewLog::ShowLastRow() {
    const int last = m_List.GetCount() - 1;
    if (last >= 0) m_List.SelectItem(last, -1, 0);
    ShowWindow(SW_SHOW);
}
