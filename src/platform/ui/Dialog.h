// Dialogs from templates: the template files (one XML file per dialog id), dialog
// creation with its controls and WM_INITDIALOG, CDialogImpl with modal (nested loop,
// owner disabled meanwhile) and modeless runs, EndDialog, dialog navigation
// (IsDialogMessage: Tab, arrows in groups, Enter and Esc, Alt and a control's letter; a
// child dialog made as a control, DS_CONTROL, takes part in its host's Tab order), and a
// small data exchange.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/WindowImpl.h"

namespace Platform {

// ---- templates ---------------------------------------------------------------------
// A template file "<id>.xml":
//   <dialog id="7500" caption="提示" width="200" height="80" units="dlu"
//           font="宋体" fontsize="9" style="WS_POPUP|WS_CAPTION|WS_SYSMENU|DS_CENTER">
//     <control id="1001" class="Edit" style="ES_AUTOHSCROLL|WS_BORDER|WS_TABSTOP"
//              x="7" y="7" width="120" height="14"/>
//     <control id="IDOK" class="Button" style="BS_DEFPUSHBUTTON|WS_TABSTOP"
//              text="确定" x="40" y="60" width="50" height="14"/>
//   </dialog>
// units "dlu" (default: dialog units of the dialog font) or "px". Styles are names
// joined by "|" (or numbers); controls always get WS_CHILD and, unless the style says
// "NOT WS_VISIBLE", WS_VISIBLE. Control ids are numbers or IDOK, IDCANCEL, IDYES,
// IDNO, IDABORT, IDRETRY, IDIGNORE, IDCLOSE, IDHELP, IDC_STATIC. Classes are window
// class names ("Button", "Edit", "Static", "ComboBox", ... any registered class, such
// as "VxCustomCtrl"); the upper-case resource spellings are accepted too. Optional
// attributes: exstyle (dialog and controls), x and y of the dialog (relative to the
// owner's client area; with DS_CENTER or both 0 the dialog is centred on its owner).

struct DialogControlTemplate {
    int id = 0;
    std::string className;
    std::string text;
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
};
struct DialogTemplate {
    int id = 0;
    std::string caption;
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    bool pixels = false;  // units="px"
    std::string fontFace;
    int fontSize = 9;  // points
    std::vector<DialogControlTemplate> controls;
};

// Folders searched for "<id>.xml", in the order added. The program folder's
// "ui/dialogs" is searched last.
void AddDialogTemplateFolder(const std::string& folder);
// Registers a template from text (replaces a loaded one); false with *error when the
// text is not a valid template.
bool RegisterDialogTemplate(const std::string& xmlText, std::string* error = nullptr);
// Parses a template; false with *error on a malformed file or unknown style name.
bool ParseDialogTemplate(const std::string& xmlText, DialogTemplate& out, std::string* error = nullptr);
// The template of an id, or null when none is found (or the file is malformed). A
// template once read is kept for the process's life.
const DialogTemplate* FindDialogTemplate(int id);
// Reads every template of the folders now: the dialogs opened later show whole even
// when the files have gone meanwhile (the program folder removed while it runs).
void ReadDialogTemplates();
// Converts a rectangle in dialog units of the dialog to pixels.
BOOL MapDialogRect(HWND dlg, RECT* rc);
// Parses "WS_CHILD|ES_NUMBER|0x10" into a style; false for an unknown name.
bool ParseStyleText(const std::string& text, DWORD& style);

// Creates a dialog from its template with the procedure given (which sees WM_CREATE,
// WM_INITDIALOG and the rest; what it leaves goes to DefDlgProc). Returns 0 when the
// template is missing or the dialog or one of its controls cannot be created.
HWND CreateDialogParam(int templateId, HWND parent, WindowProc proc, LPARAM initParam);

// Dialog navigation and default keys for the dialog's windows; TRUE when the message
// was handled here (moved the focus, pressed a button) or dispatched.
BOOL IsDialogMessage(HWND dlg, MSG* msg);
HWND GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous);
HWND GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL previous);
constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr LRESULT DC_HASDEFID = 0x534B;

// Every modal loop calls this once its dialog is shown: it tells the test seam
// (TestSeam.h), also of modal runs that are not CDialogImpl's own (the skinned dialogs' loop).
void NotifyModalDialogShown(HWND dlg);
// Every modal loop calls this before it shows its dialog: a dialog with an owner is modal
// for the owner's window on the desktop too, so the desktop keeps it above that window and
// a click there brings the dialog forward with the keyboard in it. The dialog goes from
// the desktop before its owner is activated again (while it is shown the desktop hands the
// owner's keyboard on to it).
void MakeModalOnDesktop(HWND dlg);

// ---- CDialogImpl -------------------------------------------------------------------------
class CDialogImplRoot : public CWindowImplRoot {
public:
    // Ends a modal run with the result (the window is destroyed after the loop ends);
    // a modeless dialog is destroyed at once.
    BOOL EndDialog(int result);
    bool IsModal() const { return m_bModal; }

protected:
    explicit CDialogImplRoot(CWindow& self) : CWindowImplRoot(self) { m_isDialog = true; }
    // Creates the dialog window hidden or shown per its template; WM_INITDIALOG
    // carries initParam.
    HWND CreateDialogImpl(int idd, HWND parent, LPARAM initParam);
    // Disables the owner's top-level window, creates and shows the dialog, runs a
    // nested loop until EndDialog, enables the owner again and destroys the dialog.
    // Returns the EndDialog result; 0 (owner re-enabled) when the dialog cannot be made;
    // IDCANCEL when the loop ended otherwise (WM_QUIT, window destroyed).
    INT_PTR DoModalImpl(int idd, HWND parent, LPARAM initParam);

    bool m_bModal = false;
    bool m_bEnded = false;
    int m_nResult = 0;
};

template <class T, class TBase = CWindow>
class CDialogImpl : public TBase, public CDialogImplRoot {
public:
    CDialogImpl() : CDialogImplRoot(static_cast<CWindow&>(*this)) {}
    using CWindowImplRoot::DefWindowProc;
    INT_PTR DoModal(HWND parent = GetActiveWindow(), LPARAM initParam = 0) {
        return DoModalImpl(T::IDD, parent, initParam);
    }
    HWND Create(HWND parent, LPARAM initParam = 0) { return CreateDialogImpl(T::IDD, parent, initParam); }
};
// Dialogs that host the HTML view are ordinary dialogs here.
template <class T, class TBase = CWindow>
using CAxDialogImpl = CDialogImpl<T, TBase>;

// ---- data exchange -----------------------------------------------------------------------
// Each call moves one value between a control and a variable: save = TRUE reads the
// control into the variable, FALSE writes the variable into the control. A failed read
// (no such control, text that is not a number) returns FALSE and leaves the variable.
BOOL DDX_Text(HWND dlg, int id, std::string& value, BOOL save);
BOOL DDX_Int(HWND dlg, int id, int& value, BOOL save);
BOOL DDX_Double(HWND dlg, int id, double& value, BOOL save);
BOOL DDX_Check(HWND dlg, int id, bool& value, BOOL save);
BOOL DDX_Check(HWND dlg, int id, int& state, BOOL save);  // BST_UNCHECKED/CHECKED/INDETERMINATE
// A radio group starting at firstId (WS_GROUP ends it): the index of the checked
// button, -1 when none.
BOOL DDX_Radio(HWND dlg, int firstId, int& index, BOOL save);
BOOL DDX_ComboIndex(HWND dlg, int id, int& index, BOOL save);

}  // namespace Platform
