// Price input: descriptor in and out, stepping by the price tick, the typing rules with
// the plus mode and its marks, and the soft keyboard's keys.
#include "skin/PriceInput.h"

#include <algorithm>
#include <cmath>

#include "datatype/VxConvert.h"
#include "platform/ui/FocusReturn.h"
#include "settings/Config.h"
#include "skin/CoreQueries.h"
#include "skin/EditInput.h"

using namespace Platform;
using VxDataType::CVxDescriptorPrice;
using VxDataType::CVxTypePrice;

namespace {

constexpr int kMaxChars = 7;
constexpr int kPriceStepRange = 10000;
constexpr COLORREF kReplacedColor = 0x4040FF;   // red 255, green 64, blue 64
constexpr COLORREF kRemainingColor = 0xC0C0C0;  // silver
constexpr COLORREF kReplacedIdleColor = 0x000080;  // the replaced digits without the focus: red 128
const char kMarksClass[] = "VxPriceMarks";

bool IsKindText(const std::string& text) {
    int code = 0;
    return CVxDescriptorPrice::DescTypeFromString(text, code);
}

bool IsDigit(char32_t ch) { return ch >= '0' && ch <= '9'; }

// Moves the last `count` characters one place to the left; a "." stays where it is and
// the character after it lands in front of it.
std::u32string ShiftReplaced(const std::u32string& text, int count) {
    std::u32string out = text;
    const int length = static_cast<int>(text.size());
    for (int i = length - count; i < length; ++i) {
        if (text[static_cast<std::size_t>(i)] == '.') continue;
        int to = i - 1;
        if (to >= 0 && text[static_cast<std::size_t>(to)] == '.') --to;
        if (to >= 0) out[static_cast<std::size_t>(to)] = text[static_cast<std::size_t>(i)];
    }
    return out;
}

// The plus-mode drawing: a window laid over the field (the mouse goes through it), painted
// by its field, that draws only the marks and the replaced digits.
LRESULT MarksProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCHITTEST) return HTTRANSPARENT;
    if (msg == WM_ERASEBKGND) return 1;
    if (msg == WM_PAINT) {
        CPaintDC dc(hwnd);
        auto* edit = reinterpret_cast<CControlPriceInput::CEditPrice*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
        if (edit) edit->PaintMarks(dc);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

CControlPriceInput::CControlPriceInput()
    : Dispatcher::CDispatcherAgent(&m_hWnd, "CControlPriceInput"), m_Edit(*this), m_Keyboard("ControlPrice") {
    m_Descriptor.kind = CVxDescriptorPrice::DescType::Market;
    m_Descriptor.price = CVxTypePrice(VxDataType::kNoValue, 2, false);
}

CControlPriceInput::~CControlPriceInput() {
    if (IsWindow()) DestroyWindow();
}

BOOL CControlPriceInput::AttachToEdit() {
    RECT rc;
    GetWindowRect(&rc);
    HWND edit = CreateWindowEx(WS_EX_CLIENTEDGE, "Edit", "", WS_CHILD | WS_TABSTOP | ES_AUTOHSCROLL | ES_RIGHT, 0, 0,
                               rc.right - rc.left, rc.bottom - rc.top, m_hWnd, static_cast<UINT_PTR>(GetDlgCtrlID()));
    if (!edit || !m_Edit.SubclassWindow(edit)) return FALSE;
    m_Edit.SetFont(reinterpret_cast<HFONT>(Platform::SendMessage(GetParent(), WM_GETFONT, 0, 0)), TRUE);
    m_Edit.SetLimitText(kMaxChars);
    m_Edit.SetWindowText("0");
    m_Edit.ShowWindow(SW_SHOW);
    m_hUpDown = CreateWindowEx(0, "msctls_updown32", "", WS_CHILD | UDS_ALIGNRIGHT, 0, 0, 0, 0, m_hWnd);
    Platform::SendMessage(m_hUpDown, UDM_SETBUDDY, static_cast<WPARAM>(m_Edit.m_hWnd), 0);
    Platform::SendMessage(m_hUpDown, UDM_SETRANGE32, static_cast<WPARAM>(-kPriceStepRange), kPriceStepRange);
    Platform::ShowWindow(m_hUpDown, SW_SHOW);
    m_Keyboard.m_hOwner = m_hWnd;
    m_Keyboard.Create(CHiddenWindow::GetInstance());

    m_KeyValues.clear();
    std::vector<CControlSoftKeybd::CKey> keys;
    auto add = [&](const std::string& caption, const std::string& value) {
        keys.push_back(CControlSoftKeybd::CKey{caption});
        m_KeyValues.push_back(value);
    };
    for (const char* c : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "-", "."}) add(c, c);
    add("←", "backspace");
    add("清零", "clear");
    if (!m_bNoMarketPrice) add("市价", "市价");
    m_Keyboard.SetKeys(keys);
    return TRUE;
}

void CControlPriceInput::SetText(const std::string& text) { m_Edit.SetWindowText(text); }

void CControlPriceInput::SetPrice(const CVxDescriptorPrice& descriptor) {
    m_Descriptor = descriptor;
    m_bTyped = false;
    if (descriptor.fixed) {
        SetPriceValue(descriptor.price);
        return;
    }
    m_Edit.EndPlusMode();
    SetText(descriptor.ToString());
}

void CControlPriceInput::SetPriceValue(const CVxTypePrice& price) {
    m_Descriptor.fixed = true;
    m_Descriptor.price = price;
    // Plus mode is decided after the text is in, so the change notification does not
    // select for the old mode.
    m_Edit.m_bPlusMode = false;
    const std::string text = price.ToString();
    SetText(text);
    m_Edit.m_bPlusMode = CConfig::GetInstance().m_bPriceInputPlus && Skin::ToCodePoints(text).size() >= 2;
    m_Edit.m_nReplaced = 0;
    if (GetFocus() == m_Edit.m_hWnd) m_Edit.EntryRule();
    m_Edit.UpdateMarks();
}

CVxTypePrice CControlPriceInput::GetPrice() const { return PriceOf(m_Edit.GetWindowText()); }

CVxTypePrice CControlPriceInput::PriceOf(const std::string& text) const {
    const std::optional<double> value = Skin::ParseTypedNumber(text);
    return CVxTypePrice(value ? *value : VxDataType::kNoValue, m_Descriptor.price.decimals, m_Descriptor.price.grouping);
}

const CVxDescriptorPrice& CControlPriceInput::GetPriceDescriptor() {
    const std::string text = m_Edit.GetWindowText();
    // A kind descriptor stays what it is while its own text is shown ("对手价+2T").
    if (!m_Descriptor.fixed && text == m_Descriptor.ToString()) return m_Descriptor;
    int code = 0;
    if (CVxDescriptorPrice::DescTypeFromString(text, code)) {
        m_Descriptor.kind = code;
        m_Descriptor.price.value = 0;
        m_Descriptor.fixed = false;
        return m_Descriptor;
    }
    m_Descriptor.kind = CVxDescriptorPrice::DescType::Limit;
    m_Descriptor.adjustment = 0;
    m_Descriptor.price = PriceOf(text);
    m_Descriptor.fixed = m_Descriptor.price.IsValid();
    return m_Descriptor;
}

CControlPriceInput::CState CControlPriceInput::GetState() const {
    return CState{m_Edit.GetWindowText(), m_Descriptor, m_bTyped};
}

void CControlPriceInput::SetState(const CState& state) {
    m_Descriptor = state.descriptor;
    m_bTyped = state.typed;
    m_Edit.EndPlusMode();
    SetText(state.text);
}

void CControlPriceInput::Step(HWND sender, int position, int code) {
    if (sender && sender != m_hUpDown) return;
    if (code == SB_THUMBPOSITION && position != 0) {
        CVxTypePrice price = GetPrice();
        const double value = price.IsValid() ? price.value : 0.0;
        double tick = 1.0;
        if (!m_InstrumentSource.empty()) {
            if (const VxDataType::CVxStructInstrument* record = Skin::QueryInstrument(*this, m_InstrumentSource())) {
                // A tick that is not positive would step to infinity: one unit instead.
                if (record->PriceTick.value > 0) tick = record->PriceTick.value;
                price.decimals = record->PriceDecimals;
                price.grouping = false;
            }
        }
        const double sign = position > 0 ? 1.0 : -1.0;
        // The factor keeps a quotient a hair below a whole number from losing a tick.
        price.value = tick * std::trunc((value + sign * tick) / tick * 1.00000001);
        m_bTyped = true;
        SetPriceValue(price);
    }
    Platform::SendMessage(m_hUpDown, UDM_SETPOS32, 0, 0);
    m_Keyboard.Hide();
}

// ---- control messages ------------------------------------------------------------------------

LRESULT CControlPriceInput::OnCreate(UINT, WPARAM, LPARAM, BOOL&) { return AttachToEdit() ? 0 : -1; }

LRESULT CControlPriceInput::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    if (m_Edit.IsWindow()) m_Edit.DestroyWindow();
    if (Platform::IsWindow(m_hUpDown)) Platform::DestroyWindow(m_hUpDown);
    m_hUpDown = 0;
    if (m_Keyboard.IsWindow()) m_Keyboard.DestroyWindow();
    handled = FALSE;
    return 0;
}

void CControlPriceInput::TakeFocus() {
    // The edit applies the entry rule when the focus arrives.
    if (Platform::GetFocus() != m_Edit.m_hWnd) m_Edit.SetFocus();
    else m_Edit.EntryRule();
}

LRESULT CControlPriceInput::OnSetFocus(UINT, WPARAM, LPARAM, BOOL&) {
    TakeFocus();
    return 0;
}

LRESULT CControlPriceInput::OnEnable(UINT, WPARAM wParam, LPARAM, BOOL&) {
    m_Edit.EnableWindow(wParam != 0);
    Platform::EnableWindow(m_hUpDown, wParam != 0);
    return 0;
}

LRESULT CControlPriceInput::OnSetFont(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    return m_Edit.SendMessage(WM_SETFONT, wParam, lParam);
}

LRESULT CControlPriceInput::OnCommand(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    if (HIWORD(wParam) == EN_MAXTEXT && static_cast<HWND>(lParam) == m_Edit.m_hWnd) {
        Skin::RefuseTyping(m_Edit.m_hWnd, "价格最多" + std::to_string(kMaxChars) + "个字符");
        return 0;
    }
    if (HIWORD(wParam) != EN_CHANGE || static_cast<HWND>(lParam) != m_Edit.m_hWnd) {
        handled = FALSE;
        return 0;
    }
    if (m_Edit.m_bPlusMode) {
        const int length = static_cast<int>(Skin::ToCodePoints(m_Edit.GetWindowText()).size());
        if (length > 0) {
            m_Edit.SetSel(length - 1, length);
            m_Edit.SendMessage(EM_SCROLLCARET);
        }
    }
    m_Edit.UpdateMarks();
    Platform::SendMessage(GetParent(), WM_INPUT_PRICE_CHANGED, m_bTyped ? 1 : 0, 0);
    return 0;
}

LRESULT CControlPriceInput::OnVScroll(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    Step(static_cast<HWND>(lParam), static_cast<std::int16_t>(HIWORD(wParam)), LOWORD(wParam));
    return 0;
}

LRESULT CControlPriceInput::OnCtlColorEdit(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    return Platform::SendMessage(GetParent(), message, wParam, lParam);
}

LRESULT CControlPriceInput::OnKeyboardKey(UINT, WPARAM wParam, LPARAM, BOOL&) {
    if (wParam >= m_KeyValues.size()) return 0;
    const std::string value = m_KeyValues[wParam];
    if (value == "clear" || value == "市价") {
        m_Edit.EndPlusMode();
        SetText(value == "clear" ? "0" : value);
        m_Edit.SetSel(0, -1);
        if (value == "市价") m_Keyboard.Hide();
    } else if (value == "backspace") {
        m_Edit.TypeChar(8, true);
    } else {
        m_Edit.TypeChar(Skin::ToCodePoints(value)[0], true);
    }
    return 0;
}

// ---- edit field: typing ----------------------------------------------------------------------

CControlPriceInput::CEditPrice::~CEditPrice() {
    if (Platform::IsWindow(m_hMarks)) Platform::DestroyWindow(m_hMarks);
}

void CControlPriceInput::CEditPrice::EndPlusMode() {
    m_bPlusMode = false;
    m_nReplaced = 0;
    UpdateMarks();
}

void CControlPriceInput::CEditPrice::EntryRule() {
    const std::string text = GetWindowText();
    const int length = static_cast<int>(Skin::ToCodePoints(text).size());
    if (CConfig::GetInstance().m_bPriceInputPlus && !IsKindText(text)) {
        if (length > 0) SetSel(length - 1, length);
        SendMessage(EM_SCROLLCARET);
        m_bPlusMode = length >= 2;
        m_nReplaced = 0;
        UpdateMarks();
        return;
    }
    EndPlusMode();
    SetSel(0, -1);
    SendMessage(EM_SCROLLCARET);
}

void CControlPriceInput::CEditPrice::PlusModeChar(char32_t ch) {
    const std::u32string text = Skin::ToCodePoints(GetWindowText());
    const int length = static_cast<int>(text.size());
    int start = 0, end = 0;
    Skin::GetEditSelection(m_hWnd, start, end);
    if (IsDigit(ch) && length > 1 && start == length - 1 && end == length) {
        std::u32string shown = text;
        if (m_nReplaced < length) {
            if (m_nReplaced > 0) {
                shown = ShiftReplaced(text, m_nReplaced);
                SetWindowText(Skin::ToUtf8(shown));  // the change notification selects the last character
            }
            ++m_nReplaced;
            const int before = length - m_nReplaced - 1;
            if (before >= 0 && shown[static_cast<std::size_t>(before)] == '.') ++m_nReplaced;
        }
        if (m_nReplaced >= length) EndPlusMode();
        return;
    }
    // Any other character ends plus mode; "." keeps the replaced digits, "-" starts anew.
    const int kept = std::min(m_nReplaced, length);
    EndPlusMode();
    if (ch == '.' || ch == '-') {
        std::u32string rest;
        if (ch == '.') {
            for (char32_t c : text.substr(static_cast<std::size_t>(length - kept))) {
                if (c != '.') rest.push_back(c);
            }
        }
        SetWindowText(Skin::ToUtf8(rest));
        const int caret = static_cast<int>(rest.size());
        SetSel(caret, caret);
    }
}

std::string CControlPriceInput::CEditPrice::DecimalsRefusal(char32_t ch) const {
    if (!IsDigit(ch) || m_Owner.m_InstrumentSource.empty()) return std::string();
    const VxDataType::CVxStructInstrument* record = Skin::QueryInstrument(m_Owner, m_Owner.m_InstrumentSource());
    if (!record) return std::string();
    // The text the digit would make, replacing the selection.
    std::u32string text = Skin::ToCodePoints(GetWindowText());
    int start = 0, end = 0;
    Skin::GetEditSelection(m_hWnd, start, end);
    start = std::clamp(start, 0, static_cast<int>(text.size()));
    end = std::clamp(end, start, static_cast<int>(text.size()));
    text.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), 1, ch);
    const std::size_t point = text.find(U'.');
    if (point == std::u32string::npos) return std::string();
    const int decimals = static_cast<int>(text.size() - point - 1);
    if (decimals > record->PriceDecimals) return VxDataType::PriceDecimalsRefusal(*record);
    // Every decimal the tick has is typed: the price is complete and must be on the tick
    // (3516.3 for a tick of 0.2). Fewer may still become a price on it.
    if (decimals < record->PriceDecimals || decimals == 0) return std::string();
    return VxDataType::PriceTickRefusal(*record, VxDataType::TextToDouble(Skin::ToUtf8(text)));
}

void CControlPriceInput::CEditPrice::TypeChar(char32_t ch, bool soft) {
    CControlPriceInput& owner = m_Owner;
    HWND self = m_hWnd;
    if (!soft) owner.m_Keyboard.Hide();
    // While a refusal shows, Enter or Esc only closes it and nothing else is typed.
    if ((ch == '\r' || ch == 0x1B) && HideBalloonTip()) return;
    if (ch >= 0x20 && Skin::IsTypingRefused(self)) {
        Platform::MessageBeep(0);
        return;
    }
    if (!owner.m_bNoMarketPrice && ch == '*') {
        EndPlusMode();
        SetWindowText("市价");
        SetSel(0, -1);
        return;
    }
    if (m_bPlusMode) PlusModeChar(ch);
    const bool passes = IsDigit(ch) || ch == '-' || ch == '.' || ch < 0x20 || ch >= 0x80;
    if (!passes) {
        Skin::RefuseTyping(self, "价格只能输入数字、小数点和负号");
        return;
    }
    if (!m_bPlusMode) {
        const std::string refusal = DecimalsRefusal(ch);
        if (!refusal.empty()) {
            Skin::RefuseTyping(self, refusal);
            return;
        }
    }
    owner.m_bTyped = true;
    // Printable characters are entered here, so the change is reported while this runs;
    // control keys (Backspace) keep the field's own handling.
    if (soft || ch >= 0x20) Skin::TypeIntoEdit(self, ch);
    else DefWindowProc();
    if (!Platform::IsWindow(self)) return;
    if (ch == '\t' || ch == '\r' || ch == 0x1B) {
        Platform::SendMessage(owner.GetParent(), WM_EDIT_KEY_END, ch, static_cast<LPARAM>(owner.m_hWnd));
    }
}

// ---- edit field: messages ----------------------------------------------------------------------

LRESULT CControlPriceInput::CEditPrice::OnSetFocus(UINT, WPARAM, LPARAM, BOOL& handled) {
    // Given back (a box over the screen closed), the price keeps its caret and selection:
    // the trader goes on typing where he was.
    if (!Platform::FocusComesBack()) EntryRule();
    handled = FALSE;
    return 0;
}

LRESULT CControlPriceInput::CEditPrice::OnKillFocus(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    UpdateMarks();
    Platform::SendMessage(m_Owner.GetParent(), WM_EDIT_DONE, static_cast<WPARAM>(m_Owner.m_hWnd), static_cast<LPARAM>(wParam));
    handled = FALSE;
    return 0;
}

LRESULT CControlPriceInput::CEditPrice::OnGetDlgCode(UINT, WPARAM, LPARAM, BOOL&) { return DLGC_WANTALLKEYS; }

LRESULT CControlPriceInput::CEditPrice::OnChar(UINT, WPARAM wParam, LPARAM, BOOL&) {
    TypeChar(static_cast<char32_t>(wParam), false);
    return 0;
}

LRESULT CControlPriceInput::CEditPrice::OnLButtonDown(UINT, WPARAM, LPARAM, BOOL& handled) {
    if (CConfig::GetInstance().m_InputPriceByMouse) m_Owner.m_Keyboard.Show();
    handled = FALSE;
    return 0;
}

LRESULT CControlPriceInput::CEditPrice::OnLButtonUp(UINT, WPARAM, LPARAM, BOOL& handled) {
    int start = 0, end = 0;
    Skin::GetEditSelection(m_hWnd, start, end);
    if (start == end) EntryRule();
    else EndPlusMode();
    handled = FALSE;
    return 0;
}

LRESULT CControlPriceInput::CEditPrice::OnRButtonDown(UINT, WPARAM, LPARAM, BOOL& handled) {
    if (!m_Owner.m_Keyboard.Hide()) handled = FALSE;
    return 0;
}

LRESULT CControlPriceInput::CEditPrice::OnMouseWheel(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    // Over another window of the program the wheel takes its ordinary way.
    HWND under = WindowFromPoint(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    if (under && under != m_hWnd) {
        handled = FALSE;
        return 0;
    }
    m_Owner.Step(m_Owner.m_hUpDown, GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA, SB_THUMBPOSITION);
    return 0;
}

// ---- plus-mode marks --------------------------------------------------------------------------

void CControlPriceInput::CEditPrice::UpdateMarks() {
    const std::string text = IsWindow() ? GetWindowText() : std::string();
    if (!m_bPlusMode || text.empty()) {
        if (Platform::IsWindow(m_hMarks)) Platform::ShowWindow(m_hMarks, SW_HIDE);
        return;
    }
    if (!Platform::IsWindow(m_hMarks)) {
        static const bool registered = [] {
            WNDCLASS wc;
            wc.lpfnWndProc = MarksProc;
            wc.lpszClassName = kMarksClass;
            return RegisterClass(wc);
        }();
        (void)registered;
        m_hMarks = CreateWindowEx(WS_EX_TRANSPARENT, kMarksClass, "", WS_CHILD, 0, 0, 0, 0, m_hWnd);
        Platform::SetWindowLongPtr(m_hMarks, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    RECT rc;
    GetClientRect(&rc);
    Platform::MoveWindow(m_hMarks, 0, 0, rc.right, rc.bottom, FALSE);
    Platform::ShowWindow(m_hMarks, SW_SHOWNA);
    Platform::InvalidateRect(m_hMarks, nullptr, FALSE);
}

POINT CControlPriceInput::CEditPrice::CharPosition(int index) const {
    const LRESULT pos = Platform::SendMessage(m_hWnd, EM_POSFROMCHAR, static_cast<WPARAM>(index), 0);
    return POINT{static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos))};
}

void CControlPriceInput::CEditPrice::PaintMarks(HDC dc) {
    if (m_RedBrush.IsNull()) m_RedBrush.CreateSolidBrush(kReplacedColor);
    if (m_SilverBrush.IsNull()) m_SilverBrush.CreateSolidBrush(kRemainingColor);
    const std::u32string text = Skin::ToCodePoints(GetWindowText());
    const int length = static_cast<int>(text.size());
    const int replaced = std::min(m_nReplaced, length);
    RECT rc;
    GetClientRect(&rc);
    HGDIOBJ oldFont = SelectObject(dc, GetFont());
    SIZE whole{};
    GetTextExtentPoint32(dc, Skin::ToUtf8(text), &whole);
    const int x0 = CharPosition(0).x;
    const POINT first = CharPosition(length - replaced);
    const int x1 = replaced > 0 ? first.x : static_cast<int>(rc.right);
    const int d = whole.cy < rc.bottom ? 1 : 0;
    RECT red{x1, rc.bottom - d - 2, rc.right, rc.bottom};
    RECT silver{x0, rc.bottom - d - 2, x1, rc.bottom};
    FillRect(dc, &red, m_RedBrush);
    FillRect(dc, &silver, m_SilverBrush);
    if (replaced > 0) {
        // The replaced digits in red at their place: each over the field's own background
        // (the parent's colours for the field, the highlight where selected).
        HBRUSH background = reinterpret_cast<HBRUSH>(
            Platform::SendMessage(m_Owner.m_hWnd, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), static_cast<LPARAM>(m_hWnd)));
        if (!background) background = GetSysColorBrush(COLOR_WINDOW);
        int selStart = 0, selEnd = 0;
        Skin::GetEditSelection(m_hWnd, selStart, selEnd);
        const bool focused = GetFocus() == m_hWnd;
        for (int i = length - replaced; i < length; ++i) {
            const int left = CharPosition(i).x, right = CharPosition(i + 1).x;
            RECT cell{left, first.y, right, std::min<int>(first.y + whole.cy, rc.bottom - d - 2)};
            const bool selected = focused && i >= selStart && i < selEnd;
            FillRect(dc, &cell, selected ? GetSysColorBrush(COLOR_HIGHLIGHT) : background);
        }
        SetTextColor(dc, focused ? kReplacedColor : kReplacedIdleColor);
        SetBkMode(dc, TRANSPARENT);
        TextOut(dc, x1, first.y, Skin::ToUtf8(text.substr(static_cast<std::size_t>(length - replaced))));
    }
    SelectObject(dc, oldFont);
}
