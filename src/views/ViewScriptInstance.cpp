// The task-instance pane.
#include "views/ViewScriptInstance.h"

#include <boost/function.hpp>

#include "listctrl/ListGestures.h"

using namespace Platform;
using Dispatcher::CTopic;
using Dispatcher::Item;

const VxDataType::CVxTextMap& CVxEnumTaskStatus::GetTextMap() {
    static const VxDataType::CVxTextMap map =
        VxDataType::MakeTextMap({{0, "未初始化"}, {1, "正在初始化"}, {2, "运行中"}, {3, "暂停"}, {4, "已完成"}});
    return map;
}

CViewScriptInstance::CViewScriptInstance(const std::string& paneName)
    : CSkinDialog(paneName), m_List("ListCtrl" + paneName) {}

LRESULT CViewScriptInstance::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    m_Layout.Init(m_hWnd, {{3700, CDialogResize::GrowXY}, {3502, CDialogResize::MoveX}, {3503, CDialogResize::MoveX},
                           {1290, CDialogResize::MoveY}, {1291, CDialogResize::MoveY}, {1292, CDialogResize::MoveY},
                           {1293, CDialogResize::MoveY}});
    m_List.SubclassWindow(GetDlgItem(3700));
    m_List.Initialize();
    m_List.AddColumn("名称", &CInstance::Name, 100);
    m_List.AddColumn("状态", &CInstance::GetStatusText, 50);
    m_List.AddColumn("说明", &CInstance::Note, 400);
    using Args = void(const std::string&, const std::string&, const std::string&, long, const CVxEnumTaskStatus&,
                      const std::string&);
    Subscribe(CTopic(Item("GUI_TASK", "Replace")),
              boost::function<Args>([this](const std::string& key, const std::string& cls, const std::string& name, long id,
                                           const CVxEnumTaskStatus& status, const std::string& note) {
                  Replace(CInstance{key, id, cls, name, note, status});
              }));
    CTopic doubleClicks(Item("_AgentName", m_List.GetAgent().GetAgentName()));
    doubleClicks.AddItem(Item(ListGesture::kDoubleClicked, ListGesture::RowTypeName<CInstance>()));
    Subscribe(doubleClicks, boost::function<void(const CInstance&)>([this](const CInstance& row) { Command(row, -8); }));
    CheckDlgButton(1290, BST_CHECKED);
    SetFilter(1290);
    return TRUE;
}

LRESULT CViewScriptInstance::OnSize(UINT, WPARAM, LPARAM, BOOL& handled) {
    m_Layout.Apply(m_hWnd);
    handled = FALSE;
    return 0;
}

void CViewScriptInstance::Replace(const CInstance& instance) { m_List.UpdateItem(instance); }

bool CViewScriptInstance::Accept(const CInstance& row) {
    switch (m_nFilter) {
        case 1291: return row.Status == CVxEnumTaskStatus::Running;
        case 1292: return row.Status == CVxEnumTaskStatus::Paused;
        case 1293: return row.Status == CVxEnumTaskStatus::Finished;
        default: return true;
    }
}

void CViewScriptInstance::SetFilter(int buttonId) {
    m_nFilter = buttonId;
    m_List.SetFilterHandler(this);
}

LRESULT CViewScriptInstance::OnFilter(WORD, WORD id, HWND, BOOL&) {
    SetFilter(id);
    return 0;
}

void CViewScriptInstance::Command(const CInstance& row, int command) {
    CTopic topic(Item(row.TopicKey, row.ClassName, command));
    topic.AddItem(Item("TID", "", static_cast<int>(row.TaskID)));
    Post(topic);
}

LRESULT CViewScriptInstance::OnCancelSelected(WORD, WORD, HWND, BOOL&) {
    std::vector<CInstance> rows;
    m_List.GetSelectedRows(rows);
    for (const CInstance& row : rows) Command(row, -6);
    return 0;
}

LRESULT CViewScriptInstance::OnCancelAll(WORD, WORD, HWND, BOOL&) {
    for (int i = 0; i < m_List.GetCount(); ++i) Command(*m_List.GetRowAt(i), -6);
    return 0;
}
