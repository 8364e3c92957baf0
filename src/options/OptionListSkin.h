// The list fonts and colours page ("显示/表格字体颜色"): for the quote list ("3101") the
// font, row spacing and seven colours, for every other list ("listctrl", and the lists
// with elements of their own) the font, row spacing and four colours, or everything at
// once from a scheme of config/listskin.xml. It edits the working settings' skin tree.
// A font is written only once the page holds one: from the element when it loaded, or
// from the font dialog.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "options/OptionPage.h"
#include "skin/ColorButton.h"

namespace Option {

class COptionListSkin : public CVxOptionPageImpl<COptionListSkin> {
public:
    enum { IDD = 291 };
    // The elements the page saves into, in this order.
    static const std::vector<std::string>& ElementNames();

    COptionListSkin();
    ~COptionListSkin() override;

    BEGIN_MSG_MAP(COptionListSkin)
        CHAIN_MSG_MAP(PageImpl)
        COMMAND_HANDLER(1282, Platform::CBN_SELCHANGE, OnSchemeChosen)
        COMMAND_ID_HANDLER(1320, OnFontButton)
        COMMAND_ID_HANDLER(1322, OnFontButton)
        REFLECT_NOTIFICATIONS()
    END_MSG_MAP()
    void InitPage();
    void OnLoad(CConfig& config);
    void OnSave(CConfig& config);

    // A colour item: the skin colour it edits, its label and its colour button.
    struct CColorItem {
        std::string key;
        std::string label;
        Platform::HWND labelWindow = 0;
        std::unique_ptr<CColorButton> button;
    };
    // The controls of one list kind: font button, row spacing, colours, and the font
    // the page holds for it.
    struct CControlGroup {
        const char* element;
        int fontButton;
        int marginEdit;
        std::vector<CColorItem> items;
        std::shared_ptr<Skin::CSkinElement> working;  // the element as last loaded
        Platform::LOGFONT font;
        bool fontFilled = false;
    };
    CControlGroup& QuoteGroup() { return m_Groups[0]; }
    CControlGroup& OtherGroup() { return m_Groups[1]; }

private:
    Platform::LRESULT OnSchemeChosen(Platform::WORD, Platform::WORD, Platform::HWND, BOOL&);
    Platform::LRESULT OnFontButton(Platform::WORD, Platform::WORD id, Platform::HWND, BOOL&);

    void CreateItems(CControlGroup& group, const std::vector<std::pair<const char*, const char*>>& items);
    void ShowElement(CControlGroup& group, const Skin::CSkinElement* element);
    void ShowFontText(const CControlGroup& group);

    CControlGroup m_Groups[2];
    std::map<std::string, Skin::CSkinElement> m_Schemes;
};

}  // namespace Option
