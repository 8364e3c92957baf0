// The list fonts and colours page: a visit leaves every list font as it is (a font is
// written only once the page holds one, from the element or the font dialog), a chosen
// font reaches the lists' elements and their column styles (bold stays bold), colours
// follow the header and selection rules, and a scheme of config/listskin.xml replaces
// the elements it has.
#include <algorithm>
#include <filesystem>
#include <memory>

#include "OptionTestSupport.h"
#include "options/ListSkinRules.h"
#include "options/OptionListSkin.h"
#include "options/SchemeFile.h"

namespace OptionTest {
namespace {

using Skin::CSkinElement;
using Skin::CSkinItemFont;

std::shared_ptr<const CSkinItemFont> Font(const std::string& face, int height, int weight = 400) {
    CSkinItemFont font;
    font.face = face;
    font.height = height;
    font.weight = weight;
    return std::make_shared<const CSkinItemFont>(font);
}

CSkinElement& Child(CSkinElement& parent, const std::string& name) {
    auto& child = parent.m_Children[name];
    if (!child) child = std::make_shared<CSkinElement>();
    return *child;
}

const CSkinItemFont& FontOf(CConfig& config, const std::string& element, const std::string& name = "ListFont") {
    return *Child(config.m_SkinElement, element).m_Fonts.at(name);
}

TEST_F(OptionsFixture, ListFontsComeOnlyFromAFontThePageHolds) {
    WriteProgramFile("config/listskin.xml",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n"
                     "  <scheme _key=\"蓝色\" type=\"element\">\n"
                     "    <child type=\"element\" name=\"3101\"><ItemText type=\"color\" color=\"#0000FF\"/></child>\n"
                     "  </scheme>\n</root>\n");
    live.m_SkinElement = CSkinElement();
    CSkinElement& quote = Child(live.m_SkinElement, "3101");
    quote.m_Fonts["ListFont"] = Font("宋体", -12);
    quote.m_Ints["RowMargin"] = 2;
    quote.m_Colors["ItemText"] = quote.m_Colors["HeaderText"] = Skin::RGB(0, 0, 0);
    quote.m_Colors["Background"] = quote.m_Colors["SelectTop"] = Skin::RGB(255, 255, 255);
    Child(quote, "最新价").m_Fonts["FontNormal"] = Font("宋体", -12, 700);
    Child(quote, "最新价").m_Colors["TextUpdate"] = Skin::RGB(255, 0, 0);
    Child(live.m_SkinElement, "3401").m_Fonts["ListFont"] = Font("黑体", -14);

    Open("显示/表格字体颜色");
    auto* page = Current<Option::COptionListSkin>();
    ASSERT_TRUE(page);
    EXPECT_EQ(GetWindowText(PageItem(1901)), "8");
    EXPECT_EQ(GetWindowText(PageItem(1902)), "6");
    EXPECT_EQ(GetWindowText(PageItem(1320)), "字体: 宋体(9)");
    EXPECT_EQ(page->QuoteGroup().items[5].button->GetColor(), Skin::RGB(255, 0, 0));  // 上涨色
    PressOK();
    EXPECT_EQ(FontOf(live, "3401").face, "黑体");  // no font of the other lists was held
    EXPECT_EQ(FontOf(live, "3101").face, "宋体");
    EXPECT_TRUE(Child(live.m_SkinElement, "listctrl").m_Fonts.empty());
    EXPECT_EQ(Child(live.m_SkinElement, "listctrl").m_Ints.at("RowMargin"), 0);

    // A font chosen for the other lists reaches them, and gives "listctrl" its list font.
    LOGFONT chosen;
    chosen.lfFaceName = "楷体";
    chosen.lfHeight = -16;
    SetCommonDialogTestHook([&](CommonDialogRequest& request) {
        if (request.kind != CommonDialogRequest::Font) return false;
        request.font->lf = chosen;
        return true;
    });
    Open("显示/表格字体颜色");
    Testing::ClickCenter(PageItem(1322));
    SetCommonDialogTestHook(nullptr);
    EXPECT_EQ(GetWindowText(PageItem(1322)), "字体: 楷体(12)");
    page->QuoteGroup().items[0].button->SetColor(Skin::RGB(255, 0, 0));  // 文字
    page->QuoteGroup().items[1].button->SetColor(Skin::RGB(0, 128, 0));  // 底色
    SetWindowText(PageItem(1901), "abc");
    PressOK();
    EXPECT_EQ(FontOf(live, "3401").face, "楷体");
    EXPECT_EQ(FontOf(live, "3401").height, -16);
    EXPECT_EQ(FontOf(live, "listctrl").face, "楷体");
    EXPECT_EQ(FontOf(live, "3101").face, "宋体");
    const CSkinElement& saved = Child(live.m_SkinElement, "3101");
    EXPECT_EQ(saved.m_Ints.at("RowMargin"), -6);
    EXPECT_EQ(saved.m_Colors.at("HeaderText"), Skin::RGB(255, 0, 0));  // it followed the text colour
    EXPECT_EQ(saved.m_Colors.at("SelectBottom"), Skin::RGB(0, 128, 0));
    EXPECT_EQ(saved.m_Children.at("最新价")->m_Fonts.at("FontNormal")->weight, 700);
    EXPECT_EQ(saved.m_Children.at("最新价")->m_Fonts.at("FontNormal")->face, "宋体");
    ASSERT_FALSE(applied.empty());
    EXPECT_TRUE(applied.back().bSkin && applied.back().bLayout);

    // A scheme replaces the quote list's element; what the controls show is written over it.
    Open("显示/表格字体颜色");
    CComboBox schemes(PageItem(1282));
    ASSERT_EQ(schemes.GetCount(), 2);
    schemes.SetCurSel(1);
    SendMessage(dialog->GetCurrentPage()->GetPageWindow(), WM_COMMAND, MAKEWPARAM(1282, CBN_SELCHANGE),
                static_cast<LPARAM>(schemes.m_hWnd));
    EXPECT_EQ(page->QuoteGroup().items[0].button->GetColor(), Skin::RGB(0, 0, 255));
    PressOK();
    EXPECT_EQ(Child(live.m_SkinElement, "3101").m_Colors.at("ItemText"), Skin::RGB(0, 0, 255));
    EXPECT_EQ(Child(live.m_SkinElement, "3101").m_Ints.at("RowMargin"), 0);
    EXPECT_FALSE(Child(live.m_SkinElement, "3101").m_Children.count("最新价"));
}

}  // namespace
}  // namespace OptionTest

namespace OptionTest {
namespace {

// The display page offers the shipped colour schemes; the dark one chosen there becomes
// the skin of the program.
TEST_F(OptionsFixture, TheDarkSchemeIsOfferedAndTakenOnOk) {
    for (const char* file : {"config/skinfiles.xml", "config/skin_normal.xml", "config/skin_dark.xml"})
        VxTest::UseShippedResource(file);
    Open("显示/常规");
    CComboBox schemes(PageItem(1156));
    std::vector<std::string> offered;
    for (int i = 0; i < schemes.GetCount(); ++i) offered.push_back(schemes.GetLBText(i));
    EXPECT_EQ(offered, (std::vector<std::string>{"当前方案", "深色", "经典浅色"}));
    schemes.SetCurSel(1);
    PressOK();
    CSkinElement* dialogSection = nullptr;
    const Skin::CSkinItemBrush* background = nullptr;
    ASSERT_TRUE(live.m_SkinElement.FindChild("dialog", dialogSection));
    ASSERT_TRUE(dialogSection->FindBrush("bgbrush", background));
    EXPECT_EQ(background->color, Skin::CSkinColor::FromText("#282B30"));
    const Skin::CSkinItemBitmap* keys = nullptr;
    CSkinElement* pad = nullptr;
    ASSERT_TRUE(live.m_SkinElement.FindChild("ControlPassword", pad) && pad->FindBitmap("keybg", keys));
    EXPECT_EQ(keys->path, "skins/dark/keybg_password.png");
}

// Each colour item (its label and its button) sits inside its group's frame, below the
// group's font button, and clear of every other item.
TEST_F(OptionsFixture, TheColourItemsSitInsideTheirGroupsBelowTheFontButtons) {
    Open("显示/表格字体颜色");
    auto* page = Current<Option::COptionListSkin>();
    ASSERT_TRUE(page);
    const HWND window = page->GetPageWindow();
    std::vector<RECT> frames;  // the group boxes, top to bottom
    for (HWND child : GetChildWindows(window))
        if (GetClassName(child) == "Button" && (GetWindowStyle(child) & BS_TYPEMASK) == BS_GROUPBOX)
            frames.push_back(WindowRectIn(child, window));
    std::sort(frames.begin(), frames.end(), [](const RECT& a, const RECT& b) { return a.top < b.top; });
    ASSERT_EQ(frames.size(), 2u);
    constexpr int kTitle = 14;  // the group's title along its top edge
    std::vector<std::pair<std::string, RECT>> placed;
    for (int g = 0; g < 2; ++g) {
        auto& group = g == 0 ? page->QuoteGroup() : page->OtherGroup();
        const RECT frame = frames[static_cast<std::size_t>(g)];
        const RECT font = WindowRectIn(PageItem(group.fontButton), window);
        for (auto& item : group.items) {
            for (const RECT rc : {WindowRectIn(item.labelWindow, window), WindowRectIn(item.button->m_hWnd, window)}) {
                SCOPED_TRACE(item.label);
                EXPECT_GT(rc.left, frame.left);
                EXPECT_LT(rc.right, frame.right);
                EXPECT_GT(rc.top, frame.top + kTitle);
                EXPECT_LT(rc.bottom, frame.bottom);
                EXPECT_GE(rc.top, font.bottom) << "beside the font button";
                for (const auto& [other, at] : placed) {
                    RECT both{};
                    EXPECT_FALSE(IntersectRect(&both, &rc, &at)) << "over " << other;
                }
                placed.emplace_back(item.label, rc);
            }
        }
    }
}

// The shipped scheme files parse, name their schemes, and name skin files that exist.
TEST(ShippedSchemes, ListAndColourSchemesAreUsable) {
    const std::string config = std::string(VX_SOURCE_DIR) + "/resources/config/";
    std::map<std::string, Skin::CSkinElement> lists;
    ASSERT_TRUE(Option::ReadListSkinSchemes(config + "listskin.xml", lists));
    ASSERT_EQ(lists.size(), 3u);
    for (const auto& [name, scheme] : lists) {
        Skin::CSkinElement* quote = nullptr;
        Skin::CSkinElement* other = nullptr;
        ASSERT_TRUE(scheme.FindChild("3101", quote) && scheme.FindChild("listctrl", other)) << name;
        const Skin::CSkinItemFont* font = nullptr;
        EXPECT_TRUE(other->FindFont("ListFont", font)) << name;
        EXPECT_NE(Option::ListSkin::ShownColour(quote, "TextUpdate"), Option::ListSkin::kNoColour) << name;
        EXPECT_NE(Option::ListSkin::ShownColour(quote, "合约"), Option::ListSkin::kNoColour) << name;
    }
    // Two colour schemes, a light and a dark one, each complete: every picture they name
    // is shipped, and the dark one is dark where the light one is light.
    std::map<std::string, std::string> skins;
    ASSERT_TRUE(Option::ReadSkinFileSchemes(config + "skinfiles.xml", skins));
    ASSERT_EQ(skins, (std::map<std::string, std::string>{{"经典浅色", "skin_normal.xml"}, {"深色", "skin_dark.xml"}}));
    std::map<std::string, Skin::CSkinElement> loaded;
    for (const auto& [name, file] : skins) {
        Skin::CSkinElement& skin = loaded[name];
        ASSERT_TRUE(skin.LoadFile(config + file)) << name;
        std::vector<const Skin::CSkinElement*> elements{&skin};
        for (std::size_t i = 0; i < elements.size(); ++i) {
            for (const auto& child : elements[i]->m_Children) elements.push_back(child.second.get());
            for (const auto& [key, bitmap] : elements[i]->m_Bitmaps)
                EXPECT_TRUE(std::filesystem::exists(std::string(VX_SOURCE_DIR) + "/resources/" + bitmap->path)) << name << " " << key;
            for (const auto& [key, images] : elements[i]->m_ImageLists)
                EXPECT_TRUE(std::filesystem::exists(std::string(VX_SOURCE_DIR) + "/resources/" + images->path)) << name << " " << key;
        }
    }
    auto brightness = [&](const std::string& scheme, const std::string& section, const std::string& key) {
        Skin::CSkinElement* element = nullptr;
        const Skin::CSkinItemBrush* brush = nullptr;
        EXPECT_TRUE(loaded[scheme].FindChild(section, element) && element->FindBrush(key, brush)) << scheme << section << key;
        return brush ? static_cast<int>((brush->color & 0xFF) + (brush->color >> 8 & 0xFF) + (brush->color >> 16 & 0xFF)) : -1;
    };
    EXPECT_GT(brightness("经典浅色", "dialog", "bgbrush"), 600);
    EXPECT_LT(brightness("深色", "dialog", "bgbrush"), 200);
    EXPECT_LT(brightness("深色", "edit", "editbgbrush"), 200);
    Skin::CSkinElement* list = nullptr;
    ASSERT_TRUE(loaded["深色"].FindChild("listctrl", list));
    Skin::COLORREF background = 0, text = 0;
    ASSERT_TRUE(list->FindColor("Background", background) && list->FindColor("ItemText", text));
    EXPECT_GT(static_cast<int>(text & 0xFF) - static_cast<int>(background & 0xFF), 150) << "light text on a dark list";
}

}  // namespace
}  // namespace OptionTest
