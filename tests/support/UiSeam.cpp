// The test driver's side of the UI layer's test seam, and the setters of the answers tests give.
#include "UiSeam.h"

#include <QTimer>

#include "TestSupport.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace Platform {
namespace Testing {

std::optional<int> CUiSeam::AnswerMessageBox(const std::string& text, const std::string& caption, UINT type) {
    if (!messageBox) return std::nullopt;
    return messageBox(text, caption, type);
}

std::optional<UINT> CUiSeam::ChooseMenuCommand(HMENU shown, HWND owner) {
    if (!menu) return std::nullopt;
    return menu(shown, owner);
}

std::optional<bool> CUiSeam::AnswerCommonDialog(CommonDialogRequest& request) {
    if (!commonDialog) return std::nullopt;
    return commonDialog(request);
}

std::optional<INT_PTR> CUiSeam::CatchShellExecute(const std::string& verb, const std::string& file,
                                                  const std::string& params) {
    if (!shellExecute) return std::nullopt;
    return shellExecute(verb, file, params);
}

// Posted, so that the test runs inside the dialog's own loop.
void CUiSeam::ModalDialogShown(HWND dlg) {
    if (!modalDialog) return;
    auto hook = modalDialog;
    QTimer::singleShot(0, [hook, dlg] {
        ProcessPendingEvents();  // activation reported by the desktop meanwhile
        if (IsWindow(dlg)) hook(dlg);
    });
}

void CUiSeam::Invalidated(HWND hwnd, const RECT& area) {
    auto it = invalidations.find(hwnd);
    if (it != invalidations.end()) it->second.push_back(area);
}

CUiSeam& UiSeam() {
    // Never destroyed: windows may still be invalidated while the process ends.
    static CUiSeam* const seam = [] {
        auto* made = new CUiSeam;
        SetTestSeam(made);
        return made;
    }();
    return *seam;
}

}  // namespace Testing

void SetMessageBoxTestHook(std::function<int(const std::string&, const std::string&, UINT)> hook) {
    Testing::UiSeam().messageBox = std::move(hook);
}

void SetMenuTestHook(std::function<UINT(HMENU menu, HWND owner)> hook) { Testing::UiSeam().menu = std::move(hook); }

void SetCommonDialogTestHook(std::function<bool(CommonDialogRequest&)> hook) {
    Testing::UiSeam().commonDialog = std::move(hook);
}

void SetShellExecuteTestHook(std::function<INT_PTR(const std::string&, const std::string&, const std::string&)> hook) {
    Testing::UiSeam().shellExecute = std::move(hook);
}

void SetModalDialogHook(std::function<void(HWND dlg)> hook) { Testing::UiSeam().modalDialog = std::move(hook); }

}  // namespace Platform
