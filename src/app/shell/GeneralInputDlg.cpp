// The generic input dialog and its rows.
#include "app/shell/GeneralInputDlg.h"

#include <type_traits>

#include "vxnodes/NodesUserAction.h"

using namespace Platform;

namespace GeneralInputDlg {

namespace {

// A row of a label and an edit field bound to a string: editable for std::string,
// read-only (nothing written back) for const std::string; a password's field shows a mask.
template <class V>
class CControlBind : public CControlBindBase {
public:
    // Decides both the edit style in Create and whether UpdateValue has a body: with a const V the
    // assignment there would not compile, so `if constexpr` drops it.
    static constexpr bool kReadOnly = std::is_const_v<V>;

    CControlBind(std::string label, V* value, FieldKind kind = FieldKind::Text)
        : m_Label(std::move(label)), m_pValue(value), m_Kind(kind) {}
    // The windows are children of the dialog and may have gone with it before the last reference
    // to the row is released, hence the checks.
    ~CControlBind() override {
        if (Platform::IsWindow(m_hControl)) DestroyWindow(m_hControl);
        if (Platform::IsWindow(m_hLabel)) DestroyWindow(m_hLabel);
    }

    void Show(int showCommand) override {
        if (Platform::IsWindow(m_hLabel)) ShowWindow(m_hLabel, showCommand);
        ShowWindow(m_hControl, showCommand);
    }

    bool Create(HWND parent, const RECT& rowIn) override {
        RECT row = rowIn;
        const int width = row.right - row.left;
        const LPARAM font = SendMessage(parent, WM_GETFONT, 0, 0);
        if (!m_Label.empty()) {
            // A row 400 wide gives the label 100; 700 gives 175, cut to 150; 300 gives 75, raised
            // to 80; 120 gives 30, and as half the row is under 80, it gets 60.
            int labelWidth = width / 4;
            if (labelWidth >= 150) labelWidth = 150;
            if (labelWidth < 80) labelWidth = width / 2 >= 80 ? 80 : width / 2;
            m_hLabel = CreateWindowEx(0, "Static", m_Label, WS_CHILD, row.left + 3, row.top + 3,
                                      labelWidth - 3, row.bottom - row.top - 3, parent);
            if (m_hLabel) {
                SendMessage(m_hLabel, WM_SETFONT, static_cast<WPARAM>(font), TRUE);
                // Moved only when the label exists, so a row without one gives its whole width to
                // the field.
                row.left += labelWidth;
            }
        }
        // No WS_VISIBLE here or on the label: both stay hidden until Show.
        const DWORD style = WS_CHILD | WS_TABSTOP | ES_AUTOHSCROLL | (kReadOnly ? ES_READONLY : 0) |
                            (m_Kind == FieldKind::Password ? ES_PASSWORD : 0);
        m_hControl = CreateWindowEx(WS_EX_CLIENTEDGE, "Edit", std::string(), style, row.left, row.top,
                                    row.right - row.left, row.bottom - row.top, parent);
        if (!m_hControl) return false;
        SendMessage(m_hControl, WM_SETFONT, static_cast<WPARAM>(font), TRUE);
        // The field opens with what the string already holds.
        UpdateControl();
        return true;
    }

    void UpdateControl() override {
        if (m_hControl) SetWindowText(m_hControl, *m_pValue);
    }
    void UpdateValue() override {
        if constexpr (!kReadOnly) {
            // Without a live control the string keeps its old text instead of being emptied.
            if (Platform::IsWindow(m_hControl)) *m_pValue = GetWindowText(m_hControl);
        }
    }

private:
    std::string m_Label;
    V* m_pValue;
    FieldKind m_Kind;
    HWND m_hLabel = 0;
    HWND m_hControl = 0;
};

// The text of every read-only row.
const std::string& NoControlText() {
    // Static because each read-only row keeps a pointer to it, not a copy.
    static const std::string text = "无控件";
    return text;
}

}  // namespace

CDialogInput::CDialogInput(const std::string& title) : m_Title(title) {}

CDialogInput& CDialogInput::AddEdit(const std::string& label, std::string* value, FieldKind kind) {
    m_Bindings.push_back(std::make_shared<CControlBind<std::string>>(label, value, kind));
    return *this;
}

CDialogInput& CDialogInput::AddBinding(std::shared_ptr<CControlBindBase> binding) {
    // A null row is dropped here, as OnInitDialog and OnOK call every entry unchecked.
    if (binding) m_Bindings.push_back(std::move(binding));
    return *this;
}

std::shared_ptr<CControlBindBase> CreateNoControlBind(const std::string& label) {
    return std::make_shared<CControlBind<const std::string>>(label, &NoControlText());
}

int CDialogInput::Run(HWND parent) {
    const INT_PTR result = DoModal(parent);
    // DoModal's 0 is folded into -1, so a caller comparing with IDOK or IDCANCEL needs no third
    // case for failure.
    return result == 0 ? -1 : static_cast<int>(result);
}

LRESULT CDialogInput::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    SetWindowText(m_Title);
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    const int extra = kRowHeight * static_cast<int>(m_Bindings.size());
    // The buttons keep their distance from the bottom edge as the dialog grows.
    m_Resize.Init(m_hWnd, {{IDOK, CDialogResize::MoveX | CDialogResize::MoveY},
                           {IDCANCEL, CDialogResize::MoveX | CDialogResize::MoveY}});
    // Must follow m_Resize.Init: the new size brings WM_SIZE, and OnSize then places the buttons
    // by the distances taken at the template's size. Three rows add 96 pixels.
    MoveWindow(window.left, window.top, window.Width(), window.Height() + extra, TRUE);
    CenterWindow(GetParent());
    // `client` was read before the dialog grew, but only its width is used, and that does not
    // change. The third row runs from y 74 to 96.
    RECT row{10, 10, client.Width() - 10, 32};
    for (const auto& binding : m_Bindings) {
        binding->Create(m_hWnd, row);
        row.top += kRowHeight;
        row.bottom += kRowHeight;
        binding->Show(SW_SHOW);
    }
    return TRUE;
}

LRESULT CDialogInput::OnSize(UINT, WPARAM, LPARAM, BOOL&) {
    m_Resize.Apply(m_hWnd);
    return 0;
}

LRESULT CDialogInput::OnOK(WORD, WORD, HWND, BOOL&) {
    // Read before EndDialog, while the edit fields still exist. If two rows share a string, the
    // later row wins.
    for (const auto& binding : m_Bindings) binding->UpdateValue();
    EndDialog(IDOK);
    return 0;
}

LRESULT CDialogInput::OnCancel(WORD, WORD, HWND, BOOL&) {
    EndDialog(IDCANCEL);
    return 0;
}

void InstallOneTimePasswordPrompt() {
    SetOneTimePasswordPrompt([](const std::string& caption, const std::string& label, std::string& password) {
        CDialogInput dialog(caption);
        dialog.AddEdit(label, &password, FieldKind::Password);
        // Cancel and a dialog that could not be made (-1) both return false, with `password`
        // untouched.
        return dialog.Run(GetActiveWindow()) == IDOK;
    });
}

}  // namespace GeneralInputDlg
