// The skinned list's life and messages: construction with its agent, initialisation
// and subscriptions, focus, the settings broadcasts, column look-ups, cancelling an
// open edit and the price and volume inputs over format-9 cells.
#include "skin/list/SkinListCtrl.h"

#include <boost/tuple/tuple.hpp>
#include <climits>
#include <cmath>

#include "datatype/VxMarket.h"
#include "skin/list/ListEditors.h"

namespace Skin {

using namespace Platform;
using namespace ListCtrl;

CSkinListCtrl::CSkinListCtrl(const std::string& agentName)
    : m_Agent(&m_hWnd, agentName), m_pPriceInput(MakeListPriceInput()), m_pVolumeInput(MakeListVolumeInput()) {
    GetMessageFont(m_lfList);
}

CSkinListCtrl::~CSkinListCtrl() {
    if (IsWindow()) DestroyWindow();
    m_pVolumeInput.reset();
    m_pPriceInput.reset();
}

bool CSkinListCtrl::Initialize() {
    if (!InitializeList()) return false;
    LoadSkin(true);
    if (m_bSubscribed) return true;  // an owner that subclassed a created list
    m_bSubscribed = true;
    const std::string& name = m_Agent.GetAgentName();
    m_Agent.Subscribe(Dispatcher::CTopic(Dispatcher::Item(name, "ExportCSV")),
                      boost::function<void(const std::string&)>([this](const std::string& file) { ExportCSV(file); }));
    m_Agent.Subscribe(Dispatcher::CTopic(Dispatcher::Item(name, "AutoSizeAllColumn")),
                      boost::function<void()>([this] { AutoSizeAllColumn(); }));
    return true;
}

void CSkinListCtrl::SetCellInputs(std::unique_ptr<CListCellInput> price, std::unique_ptr<CListCellInput> volume) {
    CancelNumericEdit();
    m_pPriceInput = std::move(price);
    m_pVolumeInput = std::move(volume);
}

VxDataType::CVxTypeInstrumentID CSkinListCtrl::GetItemInstrumentID(int) { return VxDataType::CVxTypeInstrumentID(); }

void CSkinListCtrl::OnFocus(HWND) {
    if (m_bSelectFirstOnFocus && m_setSelected.empty() && GetItemCount() > 0) SelectItem(0, -1, 0);
}

LRESULT CSkinListCtrl::OnDestroyInputs(UINT, WPARAM, LPARAM, BOOL& handled) {
    handled = FALSE;  // the list's own teardown follows
    m_nNumericRow = m_nNumericColumn = -1;
    for (CListCellInput* input : {m_pPriceInput.get(), m_pVolumeInput.get()}) {
        if (input && Platform::IsWindow(input->GetWindow())) Platform::DestroyWindow(input->GetWindow());
    }
    return 0;
}

LRESULT CSkinListCtrl::OnSettingsApplied(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    // Every notice reads the skin again: an edited skin keeps its element addresses.
    m_bSkinReload = true;
    Invalidate(FALSE);
    return OnApplySettings(msg, wParam, lParam, handled);
}

LRESULT CSkinListCtrl::OnSettingsSaved(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    return OnSaveSettings(msg, wParam, lParam, handled);
}

// ---- columns --------------------------------------------------------------------------------

const CSkinListCtrl::CColumnStyle* CSkinListCtrl::FindColumnStyle(int position) const {
    if (position < 0 || position >= GetColumnCount()) return nullptr;
    auto it = m_mapColumnStyles.find(m_aColumns[static_cast<std::size_t>(position)].title);
    return it == m_mapColumnStyles.end() ? nullptr : &it->second;
}

bool CSkinListCtrl::FindCellTextColor(int position, const CColumnStyle* style, int row, COLORREF& text) {
    if (!style || style->textColors.empty()) return false;
    const std::string cell = GetItemText(row, GetColumnIndex(position));
    for (const auto& entry : style->textColors) {
        if (cell.compare(0, entry.first.size(), entry.first) == 0) {
            text = entry.second;
            return true;
        }
    }
    return false;
}

int CSkinListCtrl::FindColumnByTitle(const std::string& title) const {
    for (int i = 0; i < GetColumnCount(); ++i) {
        if (m_aColumns[static_cast<std::size_t>(i)].title == title) return i;
    }
    return -1;
}

void CSkinListCtrl::FocusColumnByTitle(const std::string& title) {
    const int position = FindColumnByTitle(title);
    if (position >= 0 && !m_setSelected.empty()) SelectItem(*m_setSelected.begin(), position, 0);
}

void CSkinListCtrl::AutoSizeAllColumn() {
    for (int i = 0; i < GetColumnCount(); ++i) AutoSizeColumn(i);
}

// ---- cancelling an open edit ------------------------------------------------------------------------

void CSkinListCtrl::CancelEdit(int row, bool exact, int columnIndex) {
    if (!m_bEditing) return;
    const int editRow = CurrentEditRow();
    if (editRow >= 0) {
        if (editRow < row) return;
        if (exact && (editRow != row || m_nEditColumn != columnIndex)) return;
    }
    if (NumericInput()) {
        m_nNumericExitKey = EXIT_ESCAPE;
        SetFocus();
        CancelNumericEdit();  // when the input did not report its focus loss
        return;
    }
    switch (FocusedEditor()) {
    case 1: m_pEdit->m_nExitKey = EXIT_ESCAPE; break;
    case 2: m_pCombo->m_nExitKey = EXIT_ESCAPE; break;
    case 3: m_pDate->m_nExitKey = EXIT_ESCAPE; break;
    default: return;
    }
    SetFocus();
}

// ---- the price and volume inputs ------------------------------------------------------------------

CListCellInput* CSkinListCtrl::NumericInput() const {
    if (m_nNumericRow < 0) return nullptr;
    if (m_nNumericFlags & ITEM_FLAGS_PRICE) return m_pPriceInput.get();
    if (m_nNumericFlags & ITEM_FLAGS_VOLUME) return m_pVolumeInput.get();
    return nullptr;
}

HWND CSkinListCtrl::BeginNumericEdit(int position, const RECT& cell, int row, int flags, const std::string& text) {
    m_nNumericRow = row;
    m_nNumericColumn = position;
    m_nNumericFlags = flags;
    m_nNumericExitKey = 0;
    CListCellInput* input = NumericInput();
    if (!input) {
        m_nNumericRow = m_nNumericColumn = -1;
        return 0;
    }
    CRect client;
    GetListClientRect(&client);
    const CRect c(cell);
    // The up-down arrows take room beside the figure: inside the cell when the figure still
    // fits beside them, so that the next column (报单时间 beside the volume) stays in view;
    // a cell too narrow for both borrows the room from its right.
    const int arrows = static_cast<int>(c.Height() * 0.72);
    SIZE figure{};
    if (HDC dc = Platform::GetDC(m_hWnd)) {
        HGDIOBJ old = SelectObject(dc, m_hListFont);
        GetTextExtentPoint32(dc, text, &figure);
        SelectObject(dc, old);
        Platform::ReleaseDC(m_hWnd, dc);
    }
    constexpr int kFigureMargins = 8;
    const bool fits = c.Width() >= figure.cx + kFigureMargins + arrows;
    CRect rc(c.left, c.top + 1, fits ? c.right : c.right + arrows, c.bottom - 1);
    rc.right = std::min(rc.right, client.right);
    auto instrument = [this] { return GetItemInstrumentID(CurrentEditRow()); };
    HWND window = input->Create(m_hWnd, rc, instrument);
    if (!window) {
        m_nNumericRow = m_nNumericColumn = -1;
        return 0;
    }
    if (flags & ITEM_FLAGS_PRICE) {
        // The number from the first sign or digit on; the instrument's price decimals.
        const std::size_t start = text.find_first_of("-0123456789");
        double value = VxDataType::kNoValue;
        int decimals = 2;
        if (start != std::string::npos) {
            value = VxDataType::TextToDouble(text.substr(start));
            const VxDataType::CVxStructInstrument* record = nullptr;
            VxDataType::CVxTypeInstrumentID id = GetItemInstrumentID(row);
            m_Agent.Send(Dispatcher::CTopic(Dispatcher::Item("CORE_DATA", "GetInstrumentPtr", INT_MIN)),
                         boost::make_tuple(id, &record));
            if (record) decimals = record->PriceDecimals;
        }
        input->SetValue(value, decimals);
    } else {
        input->SetValue(VxDataType::TextToDouble(text), 0);
    }
    Platform::SendMessage(window, WM_SETFONT, reinterpret_cast<WPARAM>(m_hListFont), TRUE);
    Platform::ShowWindow(window, SW_SHOW);
    Platform::SetFocus(window);
    return window;
}

void CSkinListCtrl::EndNumericEdit() {
    CListCellInput* input = NumericInput();
    if (!input || !IsWindow()) return;
    CListNotify n;
    n.hdr.hwndFrom = m_hWnd;
    n.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    n.hdr.code = static_cast<UINT>(LCN_ENDEDIT);
    n.item = m_nNumericRow;
    n.subItem = m_nNumericColumn;
    n.exitKey = m_nNumericExitKey;
    const std::string text = input->GetValueText();
    n.text = text.c_str();
    HWND window = input->GetWindow();
    m_nNumericRow = m_nNumericColumn = -1;
    SendMessage(WM_NOTIFY, n.hdr.idFrom, reinterpret_cast<LPARAM>(&n));
    if (Platform::IsWindow(window)) Platform::ShowWindow(window, SW_HIDE);
}

void CSkinListCtrl::CancelNumericEdit() {
    if (!NumericInput()) return;
    m_nNumericExitKey = EXIT_ESCAPE;
    EndNumericEdit();
}

LRESULT CSkinListCtrl::OnEditDone(UINT, WPARAM, LPARAM, BOOL&) {
    EndNumericEdit();
    return 0;
}

LRESULT CSkinListCtrl::OnEditKeyEnd(UINT, WPARAM ch, LPARAM, BOOL&) {
    m_nNumericExitKey = static_cast<int>(ch & 0xFF);
    SetFocus();
    return 0;
}

}  // namespace Skin
