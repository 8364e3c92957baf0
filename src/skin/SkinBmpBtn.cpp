// Skinned button: state images, the check box and radio images with their caption, the
// nine-part push button, and the check, radio and click behaviour.
#include "skin/SkinBmpBtn.h"

#include <algorithm>
#include <set>

#include "platform/TextCodec.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Gdi.h"
#include "skin/SkinElement.h"
#include "skin/SkinGdi.h"

namespace Skin {

using namespace Platform;

namespace {

constexpr DWORD kMultiLine = 0x2000;  // BS_MULTILINE
constexpr int kBorder = 4;            // fixed border of the nine-part push button
constexpr int kCaptionMargin = 3;     // room kept between a push button's caption and its edges

// The control's own element when the skin has one, else the section of its kind.
const CSkinElement* OwnElementOrSection(int controlId, const std::string& section) {
    if (!g_pSkinRoot) return nullptr;
    if (controlId != 0) {
        if (const CSkinElement* own = CSkinElement::FindChildById(controlId)) return own;
    }
    return FindSection(section);
}

}  // namespace

int PushCaptionWidth(HWND button, const std::string& caption) {
    CClientDC dc(button);
    HFONT font = nullptr;
    if (FindFont(OwnElementOrSection(GetDlgCtrlID(button), "button"), "textfont", font)) dc.SelectFont(font);
    SIZE size{};
    dc.GetTextExtent(caption, -1, &size);
    return size.cx + 2 * kCaptionMargin;
}

std::string FitPushCaption(HWND button, const std::string& head, const std::string& middle, const std::string& tail) {
    RECT client{};
    GetClientRect(button, &client);
    auto fits = [&](const std::string& caption) { return PushCaptionWidth(button, caption) <= client.right - client.left; };
    std::string kept = middle;
    if (fits(head + kept + tail)) return head + kept + tail;
    // Shortened a character at a time; with nothing of it left the caption is what it can be.
    while (!kept.empty()) {
        kept.resize(Platform::Utf8PrefixLength(kept, kept.size() - 1));
        while (!kept.empty() && kept.back() == ' ') kept.pop_back();  // no blank before the mark
        if (fits(head + kept + "…" + tail)) break;
    }
    return head + kept + "…" + tail;
}

CSkinBmpBtn::CSkinBmpBtn(const std::string& section, int controlId, const std::string& imageListName)
    : CBitmapButtonImpl(BMPBTN_HOVER | BMPBTN_AUTOSIZE | BMPBTN_SHAREIMAGELISTS),
      m_Section(section),
      m_ImageListName(imageListName),
      m_nControlId(controlId) {}

CSkinBmpBtn::~CSkinBmpBtn() {
    if (IsWindow()) DestroyWindow();
}

BOOL CSkinBmpBtn::SubclassWindow(HWND hwnd) {
    m_dwStyle = GetWindowStyle(hwnd);
    m_nDlgCode = Platform::SendMessage(hwnd, WM_GETDLGCODE, 0, 0);
    return CBitmapButtonImpl::SubclassWindow(hwnd);
}

bool CSkinBmpBtn::IsCheckBox() const {
    DWORD type = m_dwStyle & BS_TYPEMASK;
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX;
}

bool CSkinBmpBtn::IsRadioButton() const {
    DWORD type = m_dwStyle & BS_TYPEMASK;
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

const CSkinElement* CSkinBmpBtn::ImageElement() const { return OwnElementOrSection(m_nControlId, m_Section); }

void CSkinBmpBtn::Redraw() {
    Invalidate();
    UpdateWindow();
}

void CSkinBmpBtn::NotifyClick() {
    Platform::SendMessage(GetParent(), WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(GetDlgCtrlID()), BN_CLICKED),
                          static_cast<LPARAM>(m_hWnd));
}

void CSkinBmpBtn::CheckRadio() {
    m_nChecked = 1;
    HWND parent = GetParent();
    std::set<HWND> seen{m_hWnd};
    for (HWND next = GetNextDlgGroupItem(parent, m_hWnd, FALSE); next && seen.insert(next).second;
         next = GetNextDlgGroupItem(parent, next, FALSE)) {
        Platform::SendMessage(next, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

// ---- messages ------------------------------------------------------------------------

LRESULT CSkinBmpBtn::OnKillFocus(UINT, WPARAM, LPARAM, BOOL& handled) {
    if (m_fPressed && GetCapture() == m_hWnd) ReleaseCapture();
    handled = FALSE;
    return 0;
}

LRESULT CSkinBmpBtn::OnContextMenu(UINT, WPARAM, LPARAM, BOOL&) {
    NMHDR nm;
    nm.hwndFrom = m_hWnd;
    nm.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    nm.code = SKINBTN_CONTEXTMENU;
    Platform::SendMessage(GetParent(), WM_NOTIFY, nm.idFrom, reinterpret_cast<LPARAM>(&nm));
    return 0;
}

LRESULT CSkinBmpBtn::OnGetDlgCode(UINT, WPARAM, LPARAM, BOOL&) { return m_nDlgCode; }

LRESULT CSkinBmpBtn::OnGetCheck(UINT, WPARAM, LPARAM, BOOL&) { return m_nChecked; }

LRESULT CSkinBmpBtn::OnSetCheck(UINT, WPARAM wParam, LPARAM, BOOL&) {
    m_nChecked = static_cast<int>(wParam);
    Redraw();
    return 0;
}

LRESULT CSkinBmpBtn::OnClick(UINT, WPARAM, LPARAM, BOOL&) {
    if (!IsWindowEnabled()) return 0;
    HWND self = m_hWnd;
    if (IsCheckBox()) m_nChecked = m_nChecked == 0 ? 1 : 0;
    else if (IsRadioButton()) CheckRadio();
    NotifyClick();
    if (Platform::IsWindow(self)) Redraw();
    return 0;
}

LRESULT CSkinBmpBtn::OnKeyUp(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    handled = FALSE;
    const UINT vk = static_cast<UINT>(wParam);
    const bool space = vk == VK_SPACE;
    if (!space && vk != VK_LEFT && vk != VK_UP && vk != VK_RIGHT && vk != VK_DOWN) return 0;
    HWND self = m_hWnd;
    if (IsCheckBox()) {
        if (space) {
            m_nChecked = m_nChecked == 0 ? 1 : 0;
            NotifyClick();
        }
    } else if (IsRadioButton()) {
        if (m_nChecked == 0 || space) {
            CheckRadio();
            NotifyClick();
        }
    } else if (space) {
        NotifyClick();
    }
    if (Platform::IsWindow(self)) Redraw();
    return 0;
}

LRESULT CSkinBmpBtn::OnLButtonDown(UINT, WPARAM, LPARAM, BOOL& handled) {
    SetFocus();
    handled = FALSE;
    return 0;
}

LRESULT CSkinBmpBtn::OnLButtonUp(UINT, WPARAM, LPARAM, BOOL& handled) {
    // A release inside the button after a press on it toggles or checks it; the base
    // then reports the click.
    if (GetCapture() == m_hWnd && m_fPressed) {
        if (IsCheckBox()) m_nChecked = m_nChecked == 0 ? 1 : 0;
        else if (IsRadioButton()) CheckRadio();
    }
    handled = FALSE;
    return 0;
}

// ---- painting -------------------------------------------------------------------------

void CSkinBmpBtn::DoPaint(HDC dc) {
    const CSkinElement* element = ImageElement();
    HIMAGELIST images = nullptr;
    FindImageList(element, m_ImageListName, images);
    if (images != m_ImageList) {
        m_ImageList = images;
        if (images) SizeToImage();
    }
    if (m_ImageList) {
        const int count = ImageList_GetImageCount(m_ImageList);
        if (count <= 0) return;
        int index = 0;
        if (!IsWindowEnabled()) {
            index = 5;
        } else {
            index = m_fPressed ? 2 : m_fMouseOver ? 1 : 0;
            if (m_fFocus && !m_fPressed && index + 3 < count) index += 3;
        }
        if (m_nChecked != 0 && index + 6 < count) index += 6;
        if (index >= count) index = 0;
        ImageList_Draw(m_ImageList, index, dc, 0, 0, ILD_NORMAL);
        return;
    }
    if (!FindSection("button")) return;
    if (IsCheckBox() || IsRadioButton()) PaintCheck(dc, element);
    else PaintPush(dc, element);
}

void CSkinBmpBtn::PaintCheck(HDC dc, const CSkinElement* element) {
    const CSkinElement* look = element ? element : FindSection("button");
    HIMAGELIST box = nullptr;
    int boxWidth = 0, boxHeight = 0;
    if (FindImageList(look, IsCheckBox() ? "CheckBox" : "RadioButton", box)) {
        ImageList_GetIconSize(box, &boxWidth, &boxHeight);
        CRect client;
        GetClientRect(&client);
        if (client.Height() < boxHeight) ResizeClient(client.Width(), boxHeight, FALSE);
    }
    CRect rc;
    GetClientRect(&rc);
    CMemoryDC mem(dc, rc);
    // The parent's static colours: brush, font, text colour and mode of the caption.
    auto brush = reinterpret_cast<HBRUSH>(
        Platform::SendMessage(GetParent(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(mem.m_hDC), static_cast<LPARAM>(m_hWnd)));
    // A transparent static answer shows the dialog's own background.
    if (!brush || brush == GetStockObject(NULL_BRUSH)) {
        brush = reinterpret_cast<HBRUSH>(Platform::SendMessage(GetParent(), WM_CTLCOLORDLG,
                                                               reinterpret_cast<WPARAM>(mem.m_hDC), static_cast<LPARAM>(GetParent())));
    }
    mem.FillRect(&rc, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
    HFONT font = nullptr;
    if (FindFont(look, "textfontCheck", font)) mem.SelectFont(font);
    const int count = box ? ImageList_GetImageCount(box) : 0;
    if (count > 0) {
        int index = m_fPressed ? 2 : m_fMouseOver ? 1 : 0;
        if (!IsWindowEnabled()) {
            index = 3;
            COLORREF disabled = 0;
            if (FindColor(look, "textdisable", disabled)) mem.SetTextColor(disabled);
        }
        if (m_nChecked != 0 && index + 4 < count) index += 4;
        if (index >= count) index = 0;
        ImageList_Draw(box, index, mem, 0, (rc.Height() - boxHeight) / 2, ILD_NORMAL);
    }
    const std::string caption = GetWindowText();
    CRect text = rc;
    text.left = boxWidth;
    if (m_dwStyle & kMultiLine) {
        CRect measured = text;
        mem.DrawText(caption, -1, &measured, DT_WORDBREAK | DT_CALCRECT);
        if (measured.Height() < rc.Height()) text.OffsetRect(0, (rc.Height() - measured.Height()) / 2);
        mem.DrawText(caption, -1, &text, DT_WORDBREAK);
    } else {
        // Measured as one line, then placed in the middle of the client height.
        mem.DrawText(caption, -1, &text, DT_SINGLELINE | DT_VCENTER | DT_CALCRECT);
        text.OffsetRect(0, (rc.Height() - text.Height()) / 2 - text.top);
        mem.DrawText(caption, -1, &text, DT_SINGLELINE | DT_VCENTER);
    }
    if (m_fFocus) {
        // Round the caption, off the box: drawn over the box's border it would not show.
        text.InflateRect(1, 1);
        text.IntersectRect(text, rc);
        text.left = std::max<LONG>(text.left, boxWidth);
        mem.DrawFocusRect(&text);
    }
}

void CSkinBmpBtn::PaintPush(HDC dc, const CSkinElement* element) {
    const CSkinElement* look = element ? element : FindSection("button");
    CRect rc;
    GetClientRect(&rc);
    CMemoryDC mem(dc, rc);
    HFONT font = nullptr;
    if (FindFont(look, "textfont", font)) mem.SelectFont(font);
    COLORREF textColor = 0;
    FindColor(look, "textcolor", textColor);
    mem.SetBkMode(TRANSPARENT);
    const int W = rc.Width(), H = rc.Height();
    int state = !IsWindowEnabled() ? 3 : m_fPressed ? 2 : m_fMouseOver ? 1 : 0;
    if (state == 3) FindColor(look, "textdisable", textColor);
    mem.SetTextColor(textColor);
    HBITMAP face = nullptr;
    SIZE size;
    if (FindBitmap(look, "Button", face) && GetBitmapSize(face, &size) && size.cx / 4 > 2 * kBorder &&
        size.cy > 2 * kBorder) {
        const int w = size.cx / 4, h = size.cy, x0 = state * w, b = kBorder;
        HDC source = CreateCompatibleDC(mem);
        HGDIOBJ old = SelectObject(source, face);
        StretchBlt(mem, b, b, W - 2 * b, H - 2 * b, source, x0 + b, b, w - 2 * b, h - 2 * b, SRCCOPY);
        StretchBlt(mem, b, 0, W - 2 * b, b, source, x0 + b, 0, w - 2 * b, b, SRCCOPY);
        StretchBlt(mem, b, H - b, W - 2 * b, b, source, x0 + b, h - b, w - 2 * b, b, SRCCOPY);
        StretchBlt(mem, 0, b, b, H - 2 * b, source, x0, b, b, h - 2 * b, SRCCOPY);
        StretchBlt(mem, W - b, b, b, H - 2 * b, source, x0 + w - b, b, b, h - 2 * b, SRCCOPY);
        BitBlt(mem, 0, 0, b, b, source, x0, 0, SRCCOPY);
        BitBlt(mem, W - b, 0, b, b, source, x0 + w - b, 0, SRCCOPY);
        BitBlt(mem, 0, H - b, b, b, source, x0, h - b, SRCCOPY);
        BitBlt(mem, W - b, H - b, b, b, source, x0 + w - b, h - b, SRCCOPY);
        SelectObject(source, old);
        DeleteDC(source);
    } else {
        // A skin without a face picture: the platform's plain push button.
        CRect frame = rc;
        DrawFrameControl(mem, &frame, DFC_BUTTON, DFCS_BUTTONPUSH | (state == 2 ? DFCS_PUSHED : 0));
    }
    const std::string caption = GetWindowText();
    CRect measured(rc.left + kCaptionMargin, rc.top, rc.right - kCaptionMargin, rc.bottom);
    mem.DrawText(caption, -1, &measured, DT_WORDBREAK | DT_CENTER | DT_CALCRECT);
    CRect text(0, (H - measured.Height()) / 2, W, H);
    mem.DrawText(caption, -1, &text, DT_WORDBREAK | DT_CENTER);
    if (m_fFocus) {
        CRect focus = rc;
        focus.DeflateRect(4, 4);
        mem.DrawFocusRect(&focus);
    }
}

}  // namespace Skin
