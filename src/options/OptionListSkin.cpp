// The list fonts and colours page: the scheme file, the colour items, showing elements
// in the controls and writing the controls into the skin tree.
#include "options/OptionListSkin.h"

#include "options/ListSkinRules.h"
#include "options/SchemeFile.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Shell.h"
#include "settings/Folders.h"
#include "skin/SkinBmpBtn.h"
#include "skin/SkinGdi.h"
#include "skin/list/ListTypes.h"

namespace Option {

using namespace Platform;
using Skin::CSkinElement;

namespace {

constexpr const char* kCurrentListScheme = "当前配置";
constexpr int kColorButtonId = 90;
constexpr int kDefaultRowMargin = 6;  // the edit shows "RowMargin" plus this

CSkinElement* FindChild(const CSkinElement& element, const std::string& name) {
    CSkinElement* child = nullptr;
    return element.FindChild(name, child) ? child : nullptr;
}

}  // namespace

const std::vector<std::string>& COptionListSkin::ElementNames() {
    static const std::vector<std::string> names = {"listctrl", "3101", "3401", "3402", "3501", "3700"};
    return names;
}

COptionListSkin::COptionListSkin() {
    m_Groups[0].element = "3101";
    m_Groups[0].fontButton = 1320;
    m_Groups[0].marginEdit = 1901;
    m_Groups[1].element = "listctrl";
    m_Groups[1].fontButton = 1322;
    m_Groups[1].marginEdit = 1902;
}

COptionListSkin::~COptionListSkin() {
    for (CControlGroup& group : m_Groups) {
        for (CColorItem& item : group.items) {
            if (item.button && item.button->IsWindow()) item.button->DestroyWindow();
            if (Platform::IsWindow(item.labelWindow)) Platform::DestroyWindow(item.labelWindow);
        }
    }
}

void COptionListSkin::InitPage() {
    ReadListSkinSchemes(Utility::GetModulePath("config/listskin.xml"), m_Schemes);
    CComboBox schemes(GetDlgItem(1282));
    schemes.AddString(kCurrentListScheme);
    for (const auto& entry : m_Schemes) schemes.AddString(entry.first);
    CreateItems(QuoteGroup(),
                {{"ItemText", "文字"}, {"Background", "底色"}, {"colBgOddRow", "奇行底色"}, {"colBgEvenRow", "偶行底色"},
                 {"合约", "合约"}, {"TextUpdate", "上涨色"}, {"TextUpdate2", "下跌色"}});
    CreateItems(OtherGroup(),
                {{"ItemText", "文字"}, {"Background", "底色"}, {"colBgOddRow", "奇行底色"}, {"colBgEvenRow", "偶行底色"}});
    for (auto [upDown, edit] : {std::pair<int, int>{1323, 1901}, std::pair<int, int>{1325, 1902}}) {
        CUpDownCtrl pair(GetDlgItem(upDown));
        pair.SetBuddy(GetDlgItem(edit));
        pair.SetRange32(0, 99);
        CEdit(GetDlgItem(edit)).LimitText(3);
    }
    // Until an element is shown the controls show the defaults, so that a list kind the
    // settings have no element for is saved with the default row spacing, not with -6.
    for (CControlGroup& group : m_Groups) ShowElement(group, nullptr);
}

void COptionListSkin::CreateItems(CControlGroup& group, const std::vector<std::pair<const char*, const char*>>& items) {
    const WPARAM font = static_cast<WPARAM>(SendMessage(WM_GETFONT, 0, 0));
    // Three to a row inside the group, below its font button and row spacing.
    constexpr int kColumn = 160, kRow = 34, kPerRow = 3, kBelow = 9;
    const RECT fontButton = WindowRectIn(GetDlgItem(group.fontButton), m_hWnd);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& [key, label] = items[i];
        const int x = fontButton.left - 4 + kColumn * static_cast<int>(i % kPerRow);
        const int y = fontButton.bottom + kBelow + kRow * static_cast<int>(i / kPerRow);
        CColorItem item;
        item.key = key;
        item.label = label;
        item.labelWindow = CreateWindowEx(0, "Static", label, WS_CHILD | WS_VISIBLE | SS_RIGHT, x, y + 5, 60, 20, m_hWnd, 0);
        Platform::SendMessage(item.labelWindow, WM_SETFONT, font, 0);
        HWND button = CreateWindowEx(0, "Button", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, x + 65, y, 65, 25,
                                     m_hWnd, kColorButtonId);
        item.button = std::make_unique<CColorButton>();
        item.button->SubclassWindow(button);
        group.items.push_back(std::move(item));
    }
}

void COptionListSkin::OnLoad(CConfig& config) {
    for (CControlGroup& group : m_Groups) {
        if (CSkinElement* element = FindChild(config.m_SkinElement, group.element)) {
            group.working = std::make_shared<CSkinElement>(*element);
            ShowElement(group, group.working.get());
        }
    }
    CComboBox(GetDlgItem(1282)).SetCurSel(0);
}

void COptionListSkin::ShowElement(CControlGroup& group, const CSkinElement* element) {
    const Skin::CSkinItemFont* font = nullptr;
    if (!element) {
        SetDlgItemText(group.fontButton, "字体: 默认");
    } else if (element->FindFont("ListFont", font) && font) {
        group.font = Skin::MakeLogFont(*font);
        group.fontFilled = true;
        ShowFontText(group);
    }
    int margin = 0;
    const bool hasMargin = element && element->FindInt("RowMargin", margin);
    SetDlgItemInt(group.marginEdit, hasMargin ? margin + kDefaultRowMargin : kDefaultRowMargin, TRUE);
    for (CColorItem& item : group.items) item.button->SetColor(ListSkin::ShownColour(element, item.key));
}

void COptionListSkin::ShowFontText(const CControlGroup& group) {
    // "字体: %s(%d)"; a face name too long for the button is cut short, the size stays.
    const std::string size = "(" + std::to_string(ListSkin::PointSize(group.font)) + ")";
    SetDlgItemText(group.fontButton, Skin::FitPushCaption(GetDlgItem(group.fontButton), "字体: ",
                                                          group.font.lfFaceName, size));
}

void COptionListSkin::OnSave(CConfig& config) {
    CSkinElement& skin = config.m_SkinElement;
    CComboBox schemes(GetDlgItem(1282));
    if (schemes.GetCurSel() > 0) {
        auto scheme = m_Schemes.find(schemes.GetLBText(schemes.GetCurSel()));
        for (const std::string& name : ElementNames()) {
            if (scheme == m_Schemes.end()) break;
            if (CSkinElement* child = FindChild(scheme->second, name)) skin.m_Children[name] = std::make_shared<CSkinElement>(*child);
        }
    }
    for (CControlGroup& group : m_Groups) {
        auto& element = skin.m_Children[group.element];
        if (!element) element = std::make_shared<CSkinElement>();
        element->m_Ints["RowMargin"] = GetDlgItemInt(group.marginEdit, nullptr, TRUE) - kDefaultRowMargin;
    }
    for (const std::string& name : ElementNames()) {
        CSkinElement* element = FindChild(skin, name);
        const CControlGroup& group = name == "3101" ? QuoteGroup() : OtherGroup();
        if (!element || !group.fontFilled) continue;
        ListSkin::WriteFonts(*element, group.font, name == "3101" || name == "listctrl");
    }
    for (CControlGroup& group : m_Groups) {
        std::vector<std::pair<std::string, Skin::COLORREF>> colours;
        for (const CColorItem& item : group.items) colours.emplace_back(item.key, item.button->GetColor());
        ListSkin::WriteColours(*skin.m_Children[group.element], colours);
    }
}

LRESULT COptionListSkin::OnSchemeChosen(WORD, WORD, HWND, BOOL&) {
    CComboBox schemes(GetDlgItem(1282));
    const int selected = schemes.GetCurSel();
    if (selected <= 0) {
        for (CControlGroup& group : m_Groups) ShowElement(group, group.working.get());
        return 0;
    }
    auto scheme = m_Schemes.find(schemes.GetLBText(selected));
    for (CControlGroup& group : m_Groups) {
        ShowElement(group, scheme == m_Schemes.end() ? nullptr : FindChild(scheme->second, group.element));
    }
    return 0;
}

LRESULT COptionListSkin::OnFontButton(WORD, WORD id, HWND, BOOL&) {
    CControlGroup& group = id == QuoteGroup().fontButton ? QuoteGroup() : OtherGroup();
    CFontDialog dialog(&group.font, CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT);
    if (dialog.DoModal(GetActiveWindow()) != IDOK) return 0;
    dialog.GetCurrentFont(&group.font);
    group.fontFilled = true;
    ShowFontText(group);
    return 0;
}

}  // namespace Option
