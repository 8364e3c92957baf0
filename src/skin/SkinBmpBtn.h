// The skinned button: a push button, check box or radio button drawn entirely from the
// skin, either as one image of an image list chosen by state, or from the kind's section
// ("button"): a nine-part stretched "Button" bitmap with a centred caption, or a small
// "CheckBox"/"RadioButton" image followed by the caption. It takes over an existing
// button window and keeps its behaviour: click notifications, check boxes that toggle,
// radio buttons that uncheck the rest of their group, and the dialog code it had.
#pragma once

#include <string>

#include "platform/ui/BitmapButton.h"
#include "skin/MsgMapNames.h"

namespace Skin {

class CSkinElement;

// WM_NOTIFY code sent to the parent when the user asks for a context menu on the button.
constexpr Platform::UINT SKINBTN_CONTEXTMENU = 123;

// The width a skinned push button needs to show the caption on one line: the caption in
// the font the skin draws it with, and the room the button keeps at its edges.
int PushCaptionWidth(Platform::HWND button, const std::string& caption);
// A caption head + middle + tail that stands on one line of the skinned push button (in
// the font the skin draws it with): `middle` is cut short at a character, with "…"
// after it, as far as needed.
std::string FitPushCaption(Platform::HWND button, const std::string& head, const std::string& middle,
                           const std::string& tail);

class CSkinBmpBtn : public Platform::CBitmapButtonImpl<CSkinBmpBtn> {
public:
    // section: the skin section of the button's kind; controlId: the control whose own
    // element is asked first (0 = none); imageListName: the image list that draws the
    // whole button.
    CSkinBmpBtn(const std::string& section, int controlId, const std::string& imageListName);
    ~CSkinBmpBtn() override;

    // Records the button's style and dialog code, then takes the window over.
    Platform::BOOL SubclassWindow(Platform::HWND hwnd);
    // Draws the current state (called by the base's WM_PAINT and WM_PRINTCLIENT).
    void DoPaint(Platform::HDC dc);
    int GetCheck() const { return m_nChecked; }

    BEGIN_MSG_MAP(CSkinBmpBtn)
        MESSAGE_HANDLER(Platform::WM_KILLFOCUS, OnKillFocus)
        MESSAGE_HANDLER(Platform::WM_CONTEXTMENU, OnContextMenu)
        MESSAGE_HANDLER(Platform::WM_GETDLGCODE, OnGetDlgCode)
        MESSAGE_HANDLER(Platform::BM_GETCHECK, OnGetCheck)
        MESSAGE_HANDLER(Platform::BM_SETCHECK, OnSetCheck)
        MESSAGE_HANDLER(Platform::BM_CLICK, OnClick)
        MESSAGE_HANDLER(Platform::WM_KEYUP, OnKeyUp)
        MESSAGE_HANDLER(Platform::WM_LBUTTONDOWN, OnLButtonDown)
        MESSAGE_HANDLER(Platform::WM_LBUTTONUP, OnLButtonUp)
        CHAIN_MSG_MAP(CBitmapButtonImpl<CSkinBmpBtn>)
    END_MSG_MAP()

private:
    Platform::LRESULT OnKillFocus(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL& handled);
    Platform::LRESULT OnContextMenu(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL& handled);
    Platform::LRESULT OnGetDlgCode(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL& handled);
    Platform::LRESULT OnGetCheck(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL& handled);
    Platform::LRESULT OnSetCheck(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL& handled);
    Platform::LRESULT OnClick(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL& handled);
    Platform::LRESULT OnKeyUp(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL& handled);
    Platform::LRESULT OnLButtonDown(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL& handled);
    Platform::LRESULT OnLButtonUp(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL& handled);

    bool IsCheckBox() const;
    bool IsRadioButton() const;
    // The button's own element (by control id), else its section; null without either.
    const CSkinElement* ImageElement() const;
    void NotifyClick();
    void CheckRadio();
    void Redraw();
    void PaintCheck(Platform::HDC dc, const CSkinElement* element);
    void PaintPush(Platform::HDC dc, const CSkinElement* element);

    int m_nChecked = 0;
    std::string m_Section;
    std::string m_ImageListName;
    int m_nControlId;
    Platform::DWORD m_dwStyle = 0;
    Platform::LRESULT m_nDlgCode = 0;
};

}  // namespace Skin
