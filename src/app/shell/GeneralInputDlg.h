// The generic input dialog: asks the user for one or more texts without a template of
// its own for each question. The caller adds one row per value (a label and the string
// that receives the text), runs the dialog modally and, after OK, finds the typed texts
// in its strings; Cancel leaves them as they were. A row may also be read-only, showing
// "无控件" (CreateNoControlBind), for a value that cannot be typed, and an editable row
// may be a password's, which shows only a mask of what is typed. The login uses it for a
// new one-time password on a reconnection (InstallOneTimePasswordPrompt).
//
// Rows lie 32 pixels apart from y 10, each 22 pixels tall from x 10 to 10 short of the
// right edge; a label takes a quarter of the row, at most 150 pixels, or, when that is
// under 80, 80 pixels (half the row when that is less).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"
#include "platform/ui/DialogResize.h"
#include "skin/MsgMapNames.h"

namespace GeneralInputDlg {

// One row: its label and control, made inside the dialog when it initialises.
class CControlBindBase {
public:
    virtual ~CControlBindBase() = default;
    virtual void Show(int showCommand) = 0;
    // Makes the row's windows in the row rectangle; false when the control was not made.
    virtual bool Create(Platform::HWND parent, const Platform::RECT& row) = 0;
    virtual void UpdateControl() = 0;  // value -> control
    virtual void UpdateValue() = 0;    // control -> value
};

// What an editable row holds: any text, or a password, shown only as a mask.
enum class FieldKind { Text, Password };

class CDialogInput : public Platform::CDialogImpl<CDialogInput> {
public:
    enum { IDD = 202 };
    // Distance from one row to the next, in pixels.
    static constexpr int kRowHeight = 32;

    explicit CDialogInput(const std::string& title);

    // A row with an editable field of that kind bound to *value, which must outlive the run.
    CDialogInput& AddEdit(const std::string& label, std::string* value, FieldKind kind = FieldKind::Text);
    // A row made elsewhere (a read-only row of CreateNoControlBind).
    CDialogInput& AddBinding(std::shared_ptr<CControlBindBase> binding);
    // 1 for OK, 2 for Cancel, -1 when the dialog cannot be made.
    int Run(Platform::HWND parent);

    BEGIN_MSG_MAP(CDialogInput)
        MESSAGE_HANDLER(Platform::WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(Platform::WM_SIZE, OnSize)
        COMMAND_ID_HANDLER(Platform::IDOK, OnOK)
        COMMAND_ID_HANDLER(Platform::IDCANCEL, OnCancel)
    END_MSG_MAP()

private:
    Platform::LRESULT OnInitDialog(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnSize(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnOK(Platform::WORD, Platform::WORD, Platform::HWND, Platform::BOOL&);
    Platform::LRESULT OnCancel(Platform::WORD, Platform::WORD, Platform::HWND, Platform::BOOL&);

    std::string m_Title;
    std::vector<std::shared_ptr<CControlBindBase>> m_Bindings;
    // The buttons' distance from the bottom-right corner, kept when the dialog is sized.
    Platform::CDialogResize m_Resize;  // the buttons keep their distance from the bottom-right corner
};

// A read-only row with the label, showing "无控件"; OK writes nothing back from it.
std::shared_ptr<CControlBindBase> CreateNoControlBind(const std::string& label);

// Makes the node library's one-time-password question use this dialog.
void InstallOneTimePasswordPrompt();

}  // namespace GeneralInputDlg
