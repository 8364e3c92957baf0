// Instrument input: the change rule with short codes, the match list and the product
// list, picking rows with the mouse or the keys.
#include "skin/InstrumentInput.h"

#include <cstdio>
#include <map>

#include "settings/Config.h"
#include "skin/CoreQueries.h"
#include "skin/EditInput.h"
#include "skin/InstrumentMatch.h"

using namespace Platform;
using VxDataType::CVxTypeInstrumentID;

namespace {

constexpr int kMaxIdLength = 30;
constexpr int kListRowWidth = 3;  // key units of a match-list row
constexpr int kListRowFormat = 0x824;  // DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX

// Guards the short-code replacement against itself (the replacement changes the text).
bool g_bReplacingShortCode = false;

}  // namespace

CControlInstrumentInput::CControlInstrumentInput()
    : Dispatcher::CDispatcherAgent(&m_hWnd, "CControlInstrumentInput"), m_Edit(*this), m_Keyboard("ControlInstrument") {}

CControlInstrumentInput::~CControlInstrumentInput() {
    if (IsWindow()) DestroyWindow();
}

BOOL CControlInstrumentInput::AttachToEdit() {
    RECT rc;
    GetWindowRect(&rc);
    HWND edit = CreateWindowEx(WS_EX_CLIENTEDGE, "Edit", "", WS_CHILD | WS_TABSTOP | ES_AUTOHSCROLL, 0, 0,
                               rc.right - rc.left, rc.bottom - rc.top, m_hWnd, static_cast<UINT_PTR>(GetDlgCtrlID()));
    if (!edit || !m_Edit.SubclassWindow(edit)) return FALSE;
    m_Edit.SetFont(reinterpret_cast<HFONT>(Platform::SendMessage(GetParent(), WM_GETFONT, 0, 0)), TRUE);
    m_Edit.SetLimitText(kMaxIdLength);
    m_Edit.ShowWindow(SW_SHOW);
    m_Keyboard.m_hOwner = m_hWnd;
    m_Keyboard.Create(CHiddenWindow::GetInstance());
    return TRUE;
}

CVxTypeInstrumentID CControlInstrumentInput::GetInstrumentID() const {
    const std::string shown = m_Edit.GetWindowText();
    // No more bytes than the limit: no more characters either.
    if (shown.size() <= static_cast<std::size_t>(kMaxIdLength)) return CVxTypeInstrumentID(shown);
    std::u32string text = Skin::ToCodePoints(shown);
    if (text.size() > static_cast<std::size_t>(kMaxIdLength)) text.resize(kMaxIdLength);
    return CVxTypeInstrumentID(Skin::ToUtf8(text));
}

void CControlInstrumentInput::SetInstrumentID(const std::string& id) {
    if (m_Edit.GetWindowText() != id) m_Edit.SetWindowText(id);
    m_Edit.SetSel(0, -1);
    m_Edit.SendMessage(EM_SCROLLCARET);
}

void CControlInstrumentInput::OnTextChanged() {
    const CVxTypeInstrumentID id = GetInstrumentID();
    bool found = false;
    if (id.IsEmpty()) {
        m_Keyboard.Hide();
    } else {
        if (!g_bReplacingShortCode) {
            const std::string text = m_Edit.GetWindowText();
            for (const VxDataType::CVxStructInstrumentConfig& entry : CConfig::GetInstance().m_ProductConfig) {
                if (entry.ShortCode.empty() || text != entry.ShortCode) continue;
                // Putting the instrument in runs this rule again, which notifies.
                g_bReplacingShortCode = true;
                m_Edit.SetWindowText(std::string(entry.InstrumentID.View()));
                g_bReplacingShortCode = false;
                const int end = static_cast<int>(Skin::ToCodePoints(m_Edit.GetWindowText()).size());
                m_Edit.SetSel(end, end);
                return;
            }
        }
        const Skin::CVxInstrumentList* list = Skin::QueryInstrumentList(*this);
        if (list && list->count(id)) {
            found = true;
            m_Keyboard.Hide();
        } else if (GetFocus() == m_Edit.m_hWnd) {
            BuildMatchList();
            m_Keyboard.Show();
        }
    }
    Platform::SendMessage(GetParent(), WM_INPUT_INSTRUMENT_CHANGED, found ? 1 : 0, m_bTyping ? 1 : 0);
}

void CControlInstrumentInput::BuildMatchList() {
    m_RowValues.clear();
    std::vector<CControlSoftKeybd::CKey> rows;
    if (const Skin::CVxInstrumentList* list = Skin::QueryInstrumentList(*this)) {
        const CConfig& config = CConfig::GetInstance();
        auto volumeOf = [this](const CVxTypeInstrumentID& id) {
            const VxDataType::CVxStructQuote* quote = Skin::QueryQuote(*this, id);
            return quote && quote->Volume.IsValid() ? quote->Volume.value : 0.0;
        };
        for (const VxDataType::CVxStructInstrument* record :
             Skin::MatchInstruments(m_Edit.GetWindowText(), *list,
                                    config.m_InputInstrumentByShortName ? &config.ProductNameAlias : nullptr, volumeOf)) {
            CControlSoftKeybd::CKey row;
            row.caption = std::string(record->InstrumentID.View()) + " (" + std::string(record->InstrumentName.View()) + ")";
            row.width = kListRowWidth;
            row.format = kListRowFormat;
            rows.push_back(row);
            m_RowValues.emplace_back(record->InstrumentID.View());
        }
    }
    m_Keyboard.SetKeys(rows);
    m_nMatchList = 1;
}

void CControlInstrumentInput::BuildProductList() {
    m_RowValues.clear();
    const CConfig& config = CConfig::GetInstance();
    std::map<std::string, const VxDataType::CVxStructProductAlias*> remaining;
    for (const VxDataType::CVxStructProductAlias& entry : config.ProductShortChinese) remaining[entry.ProductName] = &entry;
    std::vector<CControlSoftKeybd::CKey> rows;
    auto addRow = [&](const VxDataType::CVxStructProductAlias& entry) {
        rows.push_back(CControlSoftKeybd::CKey{entry.Alias});
        m_RowValues.push_back(entry.ProductName);
    };
    // The configured products first, in the settings' order, then the rest.
    for (const VxDataType::CVxStructInstrumentConfig& product : config.m_ProductConfig) {
        auto it = remaining.find(product.InstrumentID.ToString());
        if (it == remaining.end()) continue;
        addRow(*it->second);
        remaining.erase(it);
    }
    for (const VxDataType::CVxStructProductAlias& entry : config.ProductShortChinese) {
        if (remaining.count(entry.ProductName)) addRow(entry);
    }
    m_Keyboard.SetKeys(rows);
    m_nMatchList = 0;
}

void CControlInstrumentInput::PickRow(std::size_t index) {
    if (index >= m_RowValues.size()) return;
    const std::string value = m_RowValues[index];
    m_Edit.SetWindowText(value);
    const int end = static_cast<int>(Skin::ToCodePoints(value).size());
    m_Edit.SetSel(end, end);
    m_Edit.SendMessage(EM_SCROLLCARET);
}

// ---- control messages ------------------------------------------------------------------------

LRESULT CControlInstrumentInput::OnCreate(UINT, WPARAM, LPARAM, BOOL&) { return AttachToEdit() ? 0 : -1; }

LRESULT CControlInstrumentInput::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    if (m_Edit.IsWindow()) m_Edit.DestroyWindow();
    if (m_Keyboard.IsWindow()) m_Keyboard.DestroyWindow();
    handled = FALSE;
    return 0;
}

LRESULT CControlInstrumentInput::OnSize(UINT, WPARAM, LPARAM, BOOL& handled) {
    if (m_Edit.IsWindow()) {
        RECT rc;
        GetWindowRect(&rc);
        m_Edit.MoveWindow(0, 0, rc.right - rc.left, rc.bottom - rc.top, TRUE);
    }
    handled = FALSE;
    return 0;
}

void CControlInstrumentInput::TakeFocus() {
    if (Platform::GetFocus() != m_Edit.m_hWnd) m_Edit.SetFocus();
    m_Edit.SetSel(0, -1);
    m_Edit.SendMessage(EM_SCROLLCARET);
}

LRESULT CControlInstrumentInput::OnSetFocus(UINT, WPARAM, LPARAM, BOOL&) {
    TakeFocus();
    return 0;
}

LRESULT CControlInstrumentInput::OnEnable(UINT, WPARAM wParam, LPARAM, BOOL&) {
    m_Edit.EnableWindow(wParam != 0);
    return 0;
}

LRESULT CControlInstrumentInput::OnSetFont(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    return m_Edit.SendMessage(WM_SETFONT, wParam, lParam);
}

LRESULT CControlInstrumentInput::OnCommand(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    if (HIWORD(wParam) != EN_CHANGE || static_cast<HWND>(lParam) != m_Edit.m_hWnd) {
        handled = FALSE;
        return 0;
    }
    OnTextChanged();
    return 0;
}

LRESULT CControlInstrumentInput::OnCtlColorEdit(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    return Platform::SendMessage(GetParent(), message, wParam, lParam);
}

LRESULT CControlInstrumentInput::OnKeyboardKey(UINT, WPARAM wParam, LPARAM, BOOL&) {
    PickRow(wParam);
    return 0;
}

LRESULT CControlInstrumentInput::OnKeyboardKeyDown(UINT, WPARAM wParam, LPARAM, BOOL&) {
    switch (wParam) {
    case VK_UP:
        m_Keyboard.SelectKey(m_Keyboard.GetSelectedKey() - 1);
        return 1;
    case VK_DOWN:
        m_Keyboard.SelectKey(m_Keyboard.GetSelectedKey() + 1);
        return 1;
    case VK_RETURN:
        if (!m_nMatchList) return 0;
        PickRow(static_cast<std::size_t>(std::max(0, m_Keyboard.GetSelectedKey())));
        return 1;
    default:
        return 0;
    }
}

// ---- edit field -----------------------------------------------------------------------------

void CControlInstrumentInput::CEditInstrument::Type(char32_t ch) {
    m_Owner.m_bKeepOpen = true;
    m_Owner.m_bTyping = true;
    Skin::TypeIntoEdit(m_hWnd, ch);
    m_Owner.m_bTyping = false;
}

LRESULT CControlInstrumentInput::CEditInstrument::OnKillFocus(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    Platform::SendMessage(m_Owner.GetParent(), WM_EDIT_DONE, static_cast<WPARAM>(m_Owner.m_hWnd), static_cast<LPARAM>(wParam));
    handled = FALSE;
    return 0;
}

LRESULT CControlInstrumentInput::CEditInstrument::OnGetDlgCode(UINT, WPARAM wParam, LPARAM, BOOL&) {
    return Skin::AllKeysButTab(wParam);
}

LRESULT CControlInstrumentInput::CEditInstrument::OnKeyDown(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    // Backspace is entered here, so its change counts as typed like any character.
    if (wParam != VK_BACK) {
        handled = FALSE;
        return 0;
    }
    Type(8);
    return 0;
}

LRESULT CControlInstrumentInput::CEditInstrument::OnChar(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    const auto ch = static_cast<char32_t>(wParam);
    if (ch == 8) return 0;  // entered with its key
    if (ch < 0x20) {
        m_Owner.m_bKeepOpen = true;
        handled = FALSE;
        return 0;
    }
    Type(ch);
    return 0;
}

LRESULT CControlInstrumentInput::CEditInstrument::OnLButtonDown(UINT, WPARAM, LPARAM, BOOL& handled) {
    if (CConfig::GetInstance().m_InputInstrumentByMouse) {
        m_Owner.m_Keyboard.Show();
        m_Owner.m_bKeepOpen = false;
        m_Owner.BuildProductList();
    }
    handled = FALSE;
    return 0;
}

LRESULT CControlInstrumentInput::CEditInstrument::OnLButtonUp(UINT, WPARAM, LPARAM, BOOL& handled) {
    int start = 0, end = 0;
    Skin::GetEditSelection(m_hWnd, start, end);
    if (start == end) {
        SetSel(0, -1);
        SendMessage(EM_SCROLLCARET);
    }
    handled = FALSE;
    return 0;
}

LRESULT CControlInstrumentInput::CEditInstrument::OnRButtonDown(UINT, WPARAM, LPARAM, BOOL& handled) {
    if (!m_Owner.m_Keyboard.Hide()) handled = FALSE;
    return 0;
}
