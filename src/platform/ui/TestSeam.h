// The one way in that the UI layer keeps for a test driver (the test-support library,
// tests/support). While a seam is set, the layer asks it for what only a person gives (the
// answer to a message box, the command chosen in a popup menu, a common dialog's choice),
// lets it catch a file or address on its way to the desktop, asks it for the colour texts
// are drawn in, and tells it what the screen does not keep (a modal dialog shown, a part of
// a window invalidated, a tooltip shown). The shipped programs set none: each of these
// places then does what it does for the trader. GUI thread only.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/WinTypes.h"

namespace Platform {

struct CommonDialogRequest;

class ITestSeam {
public:
    virtual ~ITestSeam() = default;
    // The answer in place of showing the message box; none: it is shown.
    virtual std::optional<int> AnswerMessageBox(const std::string& text, const std::string& caption, UINT type) = 0;
    // The command chosen (0: dismissed) in place of showing the popup menu; none: it is shown.
    virtual std::optional<UINT> ChooseMenuCommand(HMENU menu, HWND owner) = 0;
    // The answer (true for OK, the request's out fields filled) in place of showing the
    // common dialog; none: it is shown.
    virtual std::optional<bool> AnswerCommonDialog(CommonDialogRequest& request) = 0;
    // What ShellExecute answers in place of handing the file or address to the desktop;
    // none: it is handed on.
    virtual std::optional<INT_PTR> CatchShellExecute(const std::string& verb, const std::string& file,
                                                      const std::string& params) = 0;
    // The colour every text is drawn in for now; CLR_INVALID: each in its own.
    virtual COLORREF TextColour() = 0;
    // A modal dialog is shown and its loop runs.
    virtual void ModalDialogShown(HWND dlg) = 0;
    // A part of a window's client area is to be painted again.
    virtual void Invalidated(HWND hwnd, const RECT& area) = 0;
    // A tooltip shows the text.
    virtual void ToolTipShown(const std::string& text) = 0;
};

// The seam in use; null (the shipped programs) for none.
ITestSeam* TestSeam();
void SetTestSeam(ITestSeam* seam);

}  // namespace Platform
