// A pane class that lists running task instances (such as order strategies) with their
// state, filters them by state (全部, 运行中, 暂停中, 已完成) and sends them commands:
// 取消 and 全消 (command -6), a double click (command -8). Rows come from
// ("GUI_TASK", "Replace"). The application manager makes no such pane today.
#pragma once

#include <string>
#include <tuple>

#include "datatype/VxEnumBase.h"
#include "listctrl/VxListCtrl.h"
#include "platform/ui/DialogResize.h"
#include "skin/SkinDialog.h"

// A task's state.
class CVxEnumTaskStatus : public VxDataType::CVxEnumBase<CVxEnumTaskStatus> {
public:
    using CVxEnumBase::CVxEnumBase;
    enum : int { NotInitialised = 0, Initialising = 1, Running = 2, Paused = 3, Finished = 4 };
    static const VxDataType::CVxTextMap& GetTextMap();
};

// One task instance.
struct CInstance {
    using Key = std::tuple<std::string, std::string, long>;
    std::string TopicKey;  // the key its family listens under ("APP_STRATEGY")
    long TaskID = 0;       // its "TID"
    std::string ClassName;
    std::string Name;
    std::string Note;
    CVxEnumTaskStatus Status;

    Key GetKey() const { return Key(TopicKey, ClassName, TaskID); }
    std::string GetStatusText() const { return Status.ToString(); }
};

class CViewScriptInstance : public Skin::CSkinDialog<CViewScriptInstance>, public CVxListCtrlFilterHandler<CInstance> {
public:
    enum { IDD = 251 };
    using List = CVxListCtrl<CInstance, 0, CInstance::Key, &CInstance::GetKey>;

    explicit CViewScriptInstance(const std::string& paneName);

    BEGIN_MSG_MAP(CViewScriptInstance)
        CHAIN_MSG_MAP(SkinDialog)
        MESSAGE_HANDLER(Platform::WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(Platform::WM_SIZE, OnSize)
        COMMAND_ID_HANDLER(3502, OnCancelSelected)
        COMMAND_ID_HANDLER(3503, OnCancelAll)
        COMMAND_RANGE_HANDLER(1290, 1293, OnFilter)
    END_MSG_MAP()

    // Inserts the instance or replaces the row of its key.
    void Replace(const CInstance& instance);
    bool Accept(const CInstance& row) override;
    void SetFilter(int buttonId);

    List& GetList() { return m_List; }

private:
    Platform::LRESULT OnInitDialog(Platform::UINT, Platform::WPARAM, Platform::LPARAM, BOOL&);
    Platform::LRESULT OnSize(Platform::UINT, Platform::WPARAM, Platform::LPARAM, BOOL& handled);
    Platform::LRESULT OnCancelSelected(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&);
    Platform::LRESULT OnCancelAll(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&);
    Platform::LRESULT OnFilter(Platform::WORD, Platform::WORD id, Platform::HWND, BOOL&);
    // Posts (topic key, class, command) with ("TID", "", task id) to the row's task.
    void Command(const CInstance& row, int command);

    List m_List;
    Platform::CDialogResize m_Layout;
    int m_nFilter = 1290;
};
