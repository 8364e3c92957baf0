// What the account and information dialogs share: showing a dialog centred over its
// owner, reporting an input error to the message box, the node factory the dialogs call
// the user-function graph through, the layout of resizable dialogs and the emptying of
// a password input.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "datatype/VxParam.h"
#include "datatype/VxTypes.h"
#include "platform/ui/Window.h"

namespace Dispatcher {
class CDispatcherAgent;
}
class CVxNodeManager;
class CVxNode;
class CControlPasswordInput;

namespace Dialogs {

// Centres the dialog over its owner (when that is visible and not minimised, otherwise
// in the work area) and shows it activated; a dialog that was hidden gets the keyboard on
// its first control.
void ShowCentred(Platform::HWND dialog);

// Posts {"GUI_MESSAGEBOX", "ShowMsg", 2} with the text and the code 20000 ("错误").
void PostInputError(Dispatcher::CDispatcherAgent& agent, const std::string& text);

// The node manager the dialogs create graph instances with: the process's node factory
// unless another was set (tests).
CVxNodeManager& NodeManager();
void SetNodeManager(CVxNodeManager* manager);
// Calls an in-pin of a new "USER_FUNCTION" instance (no answer expected); the instance's
// id (0 when none could be made). The instance lives until its request is answered.
long CallUserFunction(const std::string& pin, const VxDataType::CVxParam& param);
// Whether the graph instance of that id still lives.
bool InstanceLives(long id);

// Asks a new "USER_FUNCTION" instance for the statement of the date (eight digits for a
// day, six for a month). The instance answers once, under its id: with the statement
// (handler) or with the failure of the query (failed; without it the failure is shown in
// the message box). False (nothing left waiting) when the instance or its in-pin cannot
// be had.
bool QueryStatement(Dispatcher::CDispatcherAgent& agent, const VxDataType::CVxTypeDate& date,
                    const std::function<void(const VxDataType::CVxTypeSettlementInfo&)>& handler,
                    const std::function<void(const VxDataType::CVxTypeMsg&)>& failed = nullptr);
// Shows a statement's text in a fixed-width font: statements are laid out in columns of
// Latin letters, an ideograph taking two.
void UseStatementFont(Platform::HWND edit);
// The date of a date picker as "%4d%02d%02d" (day) or "%4d%02d" (month); zeros when the
// picker has no valid date.
VxDataType::CVxTypeDate PickerDate(Platform::HWND picker, bool monthOnly);
// Shows the day (its date) in a date picker.
void ShowPickerDay(Platform::HWND picker, const VxDataType::CVxTypeDateTime& day);
// The trading core's trading day, or today when there is no core; as a date.
VxDataType::CVxTypeDateTime TradingDay();

// The controls of a resizable dialog that follow its size: growing with it (width,
// height) or moving with its right or bottom edge. The first size is the smallest.
class CResizeLayout {
public:
    enum : unsigned { GrowX = 1, GrowY = 2, MoveX = 4, MoveY = 8 };
    // Records the dialog's size and the controls' places as they are now.
    void Init(Platform::HWND dialog, const std::vector<std::pair<int, unsigned>>& controls);
    // WM_SIZE and WM_GETMINMAXINFO; maxTrackWidth 0 leaves the largest size free.
    void OnSize(Platform::HWND dialog);
    void OnGetMinMaxInfo(Platform::LPARAM lParam, int maxTrackWidth = 0) const;

private:
    struct Entry {
        int id;
        unsigned flags;
        Platform::RECT rect;
    };
    std::vector<Entry> m_Entries;
    Platform::SIZE m_Client{0, 0};
    Platform::SIZE m_Window{0, 0};
};

// Empties a password input, overwriting what it held.
void ClearPasswordInput(CControlPasswordInput& input);

}  // namespace Dialogs
