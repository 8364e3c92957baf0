// The test driver's side of the UI layer's test seam (platform/ui/TestSeam.h): the answers
// tests give in place of a person (SetMessageBoxTestHook and the others, TestSupport.h),
// the modal dialogs shown handed on to a test inside their loops, the invalidations of the
// windows a test records, the tooltip shown last and the colour of marked texts. Set as
// the layer's seam the first time the driver needs it, for the rest of the process.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Shell.h"
#include "platform/ui/TestSeam.h"

namespace Platform {
namespace Testing {

class CUiSeam : public ITestSeam {
public:
    std::optional<int> AnswerMessageBox(const std::string& text, const std::string& caption, UINT type) override;
    std::optional<UINT> ChooseMenuCommand(HMENU menu, HWND owner) override;
    std::optional<bool> AnswerCommonDialog(CommonDialogRequest& request) override;
    std::optional<INT_PTR> CatchShellExecute(const std::string& verb, const std::string& file,
                                              const std::string& params) override;
    COLORREF TextColour() override { return textColour; }
    void ModalDialogShown(HWND dlg) override;
    void Invalidated(HWND hwnd, const RECT& area) override;
    void ToolTipShown(const std::string& text) override { lastToolTip = text; }

    std::function<int(const std::string&, const std::string&, UINT)> messageBox;
    std::function<UINT(HMENU, HWND)> menu;
    std::function<bool(CommonDialogRequest&)> commonDialog;
    std::function<INT_PTR(const std::string&, const std::string&, const std::string&)> shellExecute;
    std::function<void(HWND)> modalDialog;
    COLORREF textColour = CLR_INVALID;
    std::string lastToolTip;
    std::map<HWND, std::vector<RECT>> invalidations;  // of the windows recorded (handles are never reused)
};

// The seam, set as the layer's on the first call.
CUiSeam& UiSeam();

}  // namespace Testing
}  // namespace Platform
