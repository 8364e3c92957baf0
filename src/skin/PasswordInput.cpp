// Password input: the masked edit, the shuffled digit pad and its keys.
#include "skin/PasswordInput.h"

#include <string.h>

#include <random>

#include "skin/EditInput.h"

using namespace Platform;

namespace {

constexpr int kMaxPasswordLength = 40;

// The pad's own generator, seeded once from the system's random source: the order of
// the digits can neither be predicted nor repeats from one opening to the next.
std::mt19937& PadGenerator() {
    static std::mt19937 generator = [] {
        std::random_device source;
        std::seed_seq seed{source(), source(), source(), source(), source(), source(), source(), source()};
        return std::mt19937(seed);
    }();
    return generator;
}

}  // namespace

CControlPasswordInput::CControlPasswordInput() : m_Edit(*this), m_Keyboard("ControlPassword") {}

CControlPasswordInput::~CControlPasswordInput() {
    if (IsWindow()) DestroyWindow();
}

BOOL CControlPasswordInput::Initialize() {
    RECT rc;
    GetClientRect(&rc);
    HWND edit = CreateWindowEx(WS_EX_CLIENTEDGE, "Edit", "", WS_CHILD | WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL, 0, 0,
                               rc.right, rc.bottom, m_hWnd, static_cast<UINT_PTR>(GetDlgCtrlID()));
    if (!edit || !m_Edit.SubclassWindow(edit)) return FALSE;
    m_Edit.SetFont(reinterpret_cast<HFONT>(Platform::SendMessage(GetParent(), WM_GETFONT, 0, 0)), TRUE);
    m_Edit.SetLimitText(kMaxPasswordLength);
    m_Edit.ShowWindow(SW_SHOW);
    m_Keyboard.m_hOwner = m_hWnd;
    m_Keyboard.Create(CHiddenWindow::GetInstance());
    return TRUE;
}

VxDataType::CVxTypePassword CControlPasswordInput::GetPassword() const {
    char typed[VxDataType::CVxTypePassword::kSize];
    const std::size_t size = Platform::CopyEditSecret(m_Edit.m_hWnd, typed, sizeof typed);
    VxDataType::CVxTypePassword password(std::string_view(typed, size));
    ::explicit_bzero(typed, sizeof typed);
    return password;
}

void CControlPasswordInput::Clear() {
    if (m_Edit.IsWindow()) Platform::WipeEditSecret(m_Edit.m_hWnd);
}

void CControlPasswordInput::BuildKeys() {
    m_KeyCommands.clear();
    std::string digits = "1234567890";
    std::mt19937& generator = PadGenerator();
    for (std::size_t k = 1; k < digits.size(); ++k) {
        std::uniform_int_distribution<std::size_t> pick(0, k);
        std::swap(digits[k], digits[pick(generator)]);
    }
    std::vector<CControlSoftKeybd::CKey> keys;
    for (char d : digits) {
        keys.push_back(CControlSoftKeybd::CKey{std::string(1, d)});
        m_KeyCommands.emplace_back(1, d);
    }
    keys.push_back(CControlSoftKeybd::CKey{"←"});
    m_KeyCommands.emplace_back("backspace");
    keys.push_back(CControlSoftKeybd::CKey{"清空"});
    m_KeyCommands.emplace_back("clear");
    m_Keyboard.SetKeys(keys);
}

LRESULT CControlPasswordInput::OnCreate(UINT, WPARAM, LPARAM, BOOL&) { return Initialize() ? 0 : -1; }

LRESULT CControlPasswordInput::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    Clear();
    if (m_Edit.IsWindow()) m_Edit.DestroyWindow();
    if (m_Keyboard.IsWindow()) m_Keyboard.DestroyWindow();
    handled = FALSE;
    return 0;
}

LRESULT CControlPasswordInput::OnSetFocus(UINT, WPARAM, LPARAM, BOOL&) {
    m_Edit.SetFocus();
    m_Edit.SetSel(0, -1);
    m_Edit.SendMessage(EM_SCROLLCARET);
    return 0;
}

LRESULT CControlPasswordInput::OnEnable(UINT, WPARAM wParam, LPARAM, BOOL&) {
    m_Edit.EnableWindow(wParam != 0);
    return 0;
}

LRESULT CControlPasswordInput::OnSetFont(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    return m_Edit.SendMessage(WM_SETFONT, wParam, lParam);
}

LRESULT CControlPasswordInput::OnCtlColorEdit(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    return Platform::SendMessage(GetParent(), message, wParam, lParam);
}

LRESULT CControlPasswordInput::OnKeyboardKey(UINT, WPARAM wParam, LPARAM, BOOL&) {
    if (wParam >= m_KeyCommands.size()) return 0;
    const std::string& command = m_KeyCommands[wParam];
    if (command == "clear") Clear();
    else if (command == "backspace") Skin::TypeIntoEdit(m_Edit, 8);
    else Skin::TypeIntoEdit(m_Edit, static_cast<char32_t>(command[0]));
    return 0;
}

// ---- edit field ---------------------------------------------------------------------------

LRESULT CControlPasswordInput::CEditPassword::OnLButtonDown(UINT, WPARAM, LPARAM, BOOL& handled) {
    m_Owner.m_Keyboard.Show();
    m_Owner.BuildKeys();
    handled = FALSE;
    return 0;
}

LRESULT CControlPasswordInput::CEditPassword::OnRButtonDown(UINT, WPARAM, LPARAM, BOOL& handled) {
    if (!m_Owner.m_Keyboard.Hide()) handled = FALSE;
    return 0;
}

LRESULT CControlPasswordInput::CEditPassword::OnKillFocus(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    Platform::SendMessage(m_Owner.GetParent(), WM_EDIT_DONE, static_cast<WPARAM>(m_Owner.m_hWnd), static_cast<LPARAM>(wParam));
    handled = FALSE;
    return 0;
}
