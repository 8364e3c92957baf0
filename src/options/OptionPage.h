// The option page framework. Every page of the options dialog is a child skinned dialog
// built on CVxOptionPageImpl<T> (T the page class): the options dialog creates, loads
// and saves it through CVxOptionPageBase without knowing its class; the page binds
// controls to settings members (AddOption, with an exchange of DataExchange.h) and keeps
// a hover tip per control, shown in the options dialog's tip line (control 1154).
//
// A page class T derives from CVxOptionPageImpl<T>, declares `enum { IDD = <template> };`,
// starts its message map with CHAIN_MSG_MAP(PageImpl), and may define
//   void InitPage();                 // once, when the window is made: AddOption, lists
//   void OnLoad(CConfig& config);    // after the bindings loaded
//   void OnSave(CConfig& config);    // after the bindings saved
// Pages load from and save to the options dialog's working copy, never the live record.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "settings/Config.h"
#include "skin/SkinDialog.h"

namespace Option {

// Sent by a page to the options dialog: lParam is a UTF-8 "/"-separated page path.
constexpr Platform::UINT WM_OPTION_GOTO_PAGE = 0x574F;
// The options dialog's tip line and the separator line that places the pages.
constexpr int IDC_OPTION_TIP = 1154;
constexpr int IDC_OPTION_LINE = 1317;

// Asks the parent of a page to show another page.
void GotoPage(Platform::HWND page, const std::string& path);
// Writes a tip into the parent's tip line when it has one.
void ShowTip(Platform::HWND page, const std::string& tip);
// Places a page window under the parent's separator line.
void PlacePage(Platform::HWND page, Platform::HWND parent);
// The key that brings a pane forward, as a page's steps name it ("1. 按 F4 键进入…"):
// "(未设置)" when the pane has none, so that the step never reads "按　键".
std::string PaneKeyText(const CConfig& config, const std::string& pane);

class CVxOptionPageBase {
public:
    virtual ~CVxOptionPageBase() = default;
    // Creates the page window inside the options dialog, once.
    virtual void CreatePage(Platform::HWND parent) = 0;
    virtual Platform::HWND GetPageWindow() const = 0;
    // Sets every control from the settings record.
    virtual void LoadFromConfig(CConfig& config) = 0;
    // Writes every control into the settings record.
    virtual void SaveToConfig(CConfig& config) = 0;
};

template <class T>
class CVxOptionPageImpl : public Skin::CSkinDialog<T>, public CVxOptionPageBase {
public:
    using PageImpl = CVxOptionPageImpl;
    using Skin::CSkinDialog<T>::m_hWnd;

    CVxOptionPageImpl() : Skin::CSkinDialog<T>("CVxOptionPage") {}

    BEGIN_MSG_MAP(CVxOptionPageImpl)
        CHAIN_MSG_MAP(Skin::CSkinDialog<T>)
        MESSAGE_HANDLER(Platform::WM_INITDIALOG, OnInitPage)
        MESSAGE_HANDLER(Platform::WM_MOUSEMOVE, OnPageMouseMove)
        MESSAGE_HANDLER(Platform::WM_SHOWWINDOW, OnPageShown)
    END_MSG_MAP()

    void CreatePage(Platform::HWND parent) override {
        if (this->IsWindow()) return;
        if (!this->Create(parent)) return;
        // A control of the options dialog: its controls take part in the dialog's Tab order.
        this->ModifyStyle(0, Platform::DS_CONTROL);
        this->ModifyStyleEx(0, Platform::WS_EX_CONTROLPARENT);
        PlacePage(m_hWnd, parent);
    }
    Platform::HWND GetPageWindow() const override { return m_hWnd; }
    void LoadFromConfig(CConfig& config) override {
        for (auto& item : m_Items) item->Load(m_hWnd, config);
        static_cast<T*>(this)->OnLoad(config);
    }
    void SaveToConfig(CConfig& config) override {
        for (auto& item : m_Items) item->Save(m_hWnd, config);
        static_cast<T*>(this)->OnSave(config);
    }

    // Binds a control to a settings member through an exchange, and stores its tip.
    template <class V>
    void AddOption(void (*exchange)(Platform::HWND, int, V&, bool), V CConfig::*member, int id,
                   const std::string& tip = std::string()) {
        m_Items.push_back(std::make_unique<COptionDDXConfig<V>>(exchange, member, id));
        AddTip(id, tip);
    }
    // A tip without binding; dropped when empty or when the page has no such control.
    void AddTip(int id, const std::string& tip) {
        Platform::HWND control = Platform::GetDlgItem(m_hWnd, id);
        if (!tip.empty() && control) m_Tips[control] = tip;
    }

    // Esc in a page cancels the options dialog, unless the focus window takes every key
    // (an in-place editor of a list, a shortcut key input), which gets it. Enter does nothing.
    Platform::LRESULT OnCancel(Platform::WORD, Platform::WORD, Platform::HWND) override {
        Platform::HWND focus = Platform::GetFocus();
        if (focus && (Platform::SendMessage(focus, Platform::WM_GETDLGCODE, 0, 0) & Platform::DLGC_WANTALLKEYS)) return 1;
        Platform::SendMessage(Platform::GetParent(m_hWnd), Platform::WM_COMMAND, Platform::IDCANCEL, 0);
        return 0;
    }
    // The hover tip of the window under the mouse, then the message goes on.
    bool OnMouseMove(Platform::HWND target, Platform::UINT, int, int) override {
        Hover(target);
        return false;
    }

    // The page's own steps; a page class defines those it needs.
    void InitPage() {}
    void OnLoad(CConfig&) {}
    void OnSave(CConfig&) {}

protected:
    // A bound item: one control, one settings member, one exchange.
    class COptionItemBase {
    public:
        virtual ~COptionItemBase() = default;
        virtual void Load(Platform::HWND page, CConfig& config) = 0;
        virtual void Save(Platform::HWND page, CConfig& config) = 0;
    };
    template <class V>
    class COptionDDXConfig : public COptionItemBase {
    public:
        using Exchange = void (*)(Platform::HWND, int, V&, bool);
        COptionDDXConfig(Exchange exchange, V CConfig::*member, int id) : m_Exchange(exchange), m_Member(member), m_Id(id) {}
        void Load(Platform::HWND page, CConfig& config) override { m_Exchange(page, m_Id, config.*m_Member, false); }
        void Save(Platform::HWND page, CConfig& config) override { m_Exchange(page, m_Id, config.*m_Member, true); }

    private:
        Exchange m_Exchange;
        V CConfig::*m_Member;
        int m_Id;
    };

private:
    Platform::LRESULT OnInitPage(Platform::UINT, Platform::WPARAM, Platform::LPARAM, BOOL&) {
        static_cast<T*>(this)->InitPage();
        return FALSE;
    }
    Platform::LRESULT OnPageMouseMove(Platform::UINT, Platform::WPARAM, Platform::LPARAM, BOOL& handled) {
        Hover(m_hWnd);
        handled = FALSE;
        return 0;
    }
    // A page shown again shows the tip of the first control the mouse meets, even the
    // control whose tip it showed last time.
    Platform::LRESULT OnPageShown(Platform::UINT, Platform::WPARAM, Platform::LPARAM, BOOL& handled) {
        m_hLastHovered = 0;
        handled = FALSE;
        return 0;
    }
    void Hover(Platform::HWND window) {
        if (window == m_hLastHovered) return;
        auto it = m_Tips.find(window);
        ShowTip(m_hWnd, it == m_Tips.end() ? std::string() : it->second);
        m_hLastHovered = window;
    }

    std::vector<std::unique_ptr<COptionItemBase>> m_Items;
    std::map<Platform::HWND, std::string> m_Tips;
    Platform::HWND m_hLastHovered = 0;
};

}  // namespace Option
