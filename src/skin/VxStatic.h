// A static text that shows a tooltip and, when clickable, acts as a link: the hand
// cursor over it and WM_LABEL_CLICKED (the control id) to its parent on a left click.
// It takes over a static control of its pane.
#pragma once

#include <string>

#include "platform/ui/WindowImpl.h"
#include "skin/MsgMapNames.h"
#include "skin/SkinMessages.h"

class CVxStatic : public Platform::CWindowImpl<CVxStatic> {
public:
    DECLARE_WND_SUPERCLASS("VxStatic", "Static")

    explicit CVxStatic(const std::string& toolTip = std::string(), bool clickable = true);
    ~CVxStatic() override;

    // Takes over a static control and gives it its tooltip; false when that fails.
    BOOL SubclassWindow(Platform::HWND hwnd);
    // Changes the tooltip text (shown from the next hover on).
    void SetToolTipText(const std::string& text);

    BEGIN_MSG_MAP(CVxStatic)
        MESSAGE_HANDLER(Platform::WM_CREATE, OnCreate)
        MESSAGE_HANDLER(Platform::WM_DESTROY, OnDestroy)
        MESSAGE_RANGE_HANDLER(Platform::WM_MOUSEFIRST, Platform::WM_MOUSELAST, OnMouse)
        MESSAGE_HANDLER(Platform::WM_SETCURSOR, OnSetCursor)
    END_MSG_MAP()

private:
    Platform::LRESULT OnCreate(UINT, Platform::WPARAM, Platform::LPARAM, BOOL& handled);
    Platform::LRESULT OnDestroy(UINT, Platform::WPARAM, Platform::LPARAM, BOOL& handled);
    Platform::LRESULT OnMouse(UINT message, Platform::WPARAM wParam, Platform::LPARAM lParam, BOOL& handled);
    Platform::LRESULT OnSetCursor(UINT, Platform::WPARAM, Platform::LPARAM, BOOL& handled);
    void CreateToolTip();

    std::string m_ToolTipText;
    Platform::HWND m_hToolTip = 0;
    Platform::HCURSOR m_hHandCursor = nullptr;
    bool m_bClickable;
};
