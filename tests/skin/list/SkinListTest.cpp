// The skinned list: a few painted pixels (selection with and without the focus, a
// change-marked cell in its skin colour), the skin read from the list's own element
// before the "listctrl" section, a reload on every settings-applied notice (also when
// another window read the skin first), text colour rules, and the CSV export with its
// quoting and its failures.
#include "ListTestSupport.h"

#include <fstream>
#include <sstream>

#include "TempDir.h"
#include "dispatcher/DispatcherAgent.h"
#include "platform/TextCodec.h"
#include "platform/ui/Shell.h"

namespace ListTest {
namespace {

constexpr COLORREF kSectionBack = RGB(10, 20, 30);
constexpr COLORREF kMarked = RGB(250, 30, 30);

class SkinList : public ListFixture {
protected:
    // A skin with a "listctrl" section and the list's own element holding the style of
    // column "C1".
    void MakeSkin() {
        auto section = std::make_shared<Skin::CSkinElement>();
        section->m_Colors["Background"] = kSectionBack;
        section->m_Colors["HyperLink"] = RGB(1, 2, 3);
        section->m_Colors["colBgOddRow"] = RGB(4, 5, 6);
        auto own = std::make_shared<Skin::CSkinElement>();
        own->m_Colors["HeaderText"] = RGB(7, 8, 9);
        auto style = std::make_shared<Skin::CSkinElement>();
        style->m_Colors["BackgroundUpdate"] = kMarked;
        auto buy = std::make_shared<Skin::CSkinElement>();
        buy->m_Colors["TextColor"] = RGB(200, 0, 0);
        style->m_Children["买"] = buy;
        own->m_Children["C1"] = style;
        root.m_Children["listctrl"] = section;
        root.m_Children[std::to_string(kListId)] = own;
        Skin::g_pSkinRoot = &root;
    }
    // A point of the row's cell in an empty part (right of its short text).
    POINT Blank(int row, int position) {
        RECT rc;
        EXPECT_TRUE(list.GetCellRect(row, position, rc));
        return POINT{rc.right - 8, (rc.top + rc.bottom) / 2};
    }
    COLORREF Pixel(POINT p) { return Testing::GetWindowPixel(list, p.x, p.y); }

    Skin::CSkinElement root;
};

bool Between(COLORREF c, COLORREF a, COLORREF b) {
    auto in = [](int v, int x, int y) { return v >= std::min(x, y) - 3 && v <= std::max(x, y) + 3; };
    return in(GetRValue(c), GetRValue(a), GetRValue(b)) && in(GetGValue(c), GetGValue(a), GetGValue(b)) &&
           in(GetBValue(c), GetBValue(a), GetBValue(b));
}

TEST_F(SkinList, SelectedRowsAndMarkedCellsPaintInTheirColours) {
    MakeSkin();
    Make(3, 6);
    EXPECT_EQ(list.GetColour(CListImpl::COLOUR_BACKGROUND), kSectionBack);
    EXPECT_EQ(list.GetColour(CListImpl::COLOUR_HEADER_TEXT), RGB(7, 8, 9));
    EXPECT_EQ(list.GetColour(CListImpl::COLOUR_HYPERLINK), RGB(1, 2, 3));
    EXPECT_EQ(list.GetOddRowBackground(), RGB(4, 5, 6));
    EXPECT_TRUE(list.HasChangeStyles());
    // Unselected, unmarked: the list background.
    EXPECT_TRUE(Near(Pixel(Blank(3, 0)), kSectionBack));
    // The focused list's selection: the blue gradient between its top and bottom colours.
    list.SetFocus();
    list.SelectItem(2, -1, 0);
    COLORREF selected = Pixel(Blank(2, 0));
    EXPECT_TRUE(Between(selected, RGB(210, 240, 250), RGB(185, 215, 250))) << std::hex << selected;
    // Without the focus the same row turns grey.
    parent.SetFocus();
    COLORREF grey = Pixel(Blank(2, 0));
    EXPECT_TRUE(Between(grey, RGB(250, 250, 250), RGB(235, 235, 235))) << std::hex << grey;
    // A marked cell shows the column style's update colour; its neighbours do not.
    list.marked[{4, 1}] = true;
    list.InvalidateItem(4, -1);
    EXPECT_TRUE(Near(Pixel(Blank(4, 1)), kMarked));
    EXPECT_TRUE(Near(Pixel(Blank(4, 0)), kSectionBack));
    EXPECT_TRUE(Near(Pixel(Blank(5, 1)), kSectionBack));
    // The cell text rule: a cell of "C1" beginning with 买 has its colour.
    list.rows[1][1] = "买入";
    COLORREF text = 0;
    EXPECT_TRUE(list.FindCellTextColor(1, list.FindColumnStyle(1), 1, text));
    EXPECT_EQ(text, RGB(200, 0, 0));
    EXPECT_FALSE(list.FindCellTextColor(1, list.FindColumnStyle(1), 2, text));
}

TEST_F(SkinList, EverySettingsNoticeReadsTheSkinAgain) {
    MakeSkin();
    Make(2, 4);
    EXPECT_TRUE(Near(Pixel(Blank(3, 0)), kSectionBack));
    // The skin edited in place: the same elements, so only the notice tells.
    root.m_Children["listctrl"]->m_Colors["Background"] = RGB(0, 120, 0);
    EXPECT_TRUE(Near(Pixel(Blank(3, 0)), kSectionBack));
    list.SendMessage(WM_SETTINGS_APPLIED, 0, 0);
    EXPECT_TRUE(Near(Pixel(Blank(3, 0)), RGB(0, 120, 0)));
    // A larger list font sizes the columns to their contents at the next paint.
    auto font = std::make_shared<Skin::CSkinItemFont>();
    font->height = -24;
    font->face = "宋体";
    root.m_Children["listctrl"]->m_Fonts["ListFont"] = font;
    list.SetColumnWidth(0, 300);
    list.SendMessage(WM_SETTINGS_APPLIED, 0, 0);
    Pixel(Blank(0, 0));
    EXPECT_LT(list.GetColumnWidth(0), 300);
    EXPECT_GT(list.GetRowHeight(), 24);
}

// A window that paints in the list's look (the depth ladder beside the quote table) may
// read the list's skin before the list paints: the list still takes the new font.
TEST_F(SkinList, ASkinReadForAnotherWindowStillReachesTheListsOwnFont) {
    MakeSkin();
    Make(2, 4);
    const int rowHeight = list.GetRowHeight();
    auto font = std::make_shared<Skin::CSkinItemFont>();
    font->height = -24;
    font->face = "宋体";
    root.m_Children["listctrl"]->m_Fonts["ListFont"] = font;
    list.SendMessage(WM_SETTINGS_APPLIED, 0, 0);
    list.LoadSkin(false);
    Pixel(Blank(0, 0));
    LOGFONT lf;
    ASSERT_TRUE(GetFontLogFont(list.GetListFontHandle(), &lf));
    EXPECT_EQ(lf.lfHeight, -24);
    EXPECT_GT(list.GetRowHeight(), rowHeight);
}

class SkinListExport : public ListFixture {
protected:
    std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    VxTest::TempDir dir;
};

TEST_F(SkinListExport, QuotesFieldsThatNeedItAndWritesEveryRowInDisplayOrder) {
    Make(3, 0);
    list.rows = {{"12,5", "ok", "say \"hi\""}, {"买", "a\nb", ""}};
    list.keys = {1, 2};
    list.ResetScrollBars(-1, SB_BOTH, false);
    const std::string path = dir / "out.csv";
    ASSERT_TRUE(list.ExportCSV(path));
    EXPECT_EQ(Read(path), Utf8ToGbk("C0,C1,C2\r\n\"12,5\",ok,\"say \"\"hi\"\"\"\r\n买,\"a\nb\",\r\n"));
    // Through the topic on the list's agent name.
    const std::string viaTopic = dir / "topic.csv";
    Dispatcher::CDispatcherAgentWindow sender("ListExportSender");
    EXPECT_EQ(sender.Post(Dispatcher::CTopic(Dispatcher::Item("ListCtrl测试", "ExportCSV")), std::string(viaTopic)), 1);
    Testing::PumpUntil([&] { return !Read(viaTopic).empty(); }, 2000);
    EXPECT_EQ(Read(viaTopic), Read(path));
}

TEST_F(SkinListExport, FailuresAreReportedAndTheDialogProposesTheCaptionAndDate) {
    Make(2, 2);
    std::vector<std::string> boxes;
    SetMessageBoxTestHook([&](const std::string& text, const std::string& caption, UINT) {
        boxes.push_back(caption + ":" + text);
        return IDOK;
    });
    // A name given by the topic that cannot be written: false, silently.
    EXPECT_FALSE(list.ExportCSV(dir.File("missing/out.csv")));
    EXPECT_TRUE(boxes.empty());
    // A name from the dialog: false with the message.
    std::string proposed;
    SetCommonDialogTestHook([&](CommonDialogRequest& r) {
        proposed = r.file->file;
        r.file->file = dir.File("missing/chosen.csv");
        return true;
    });
    EXPECT_FALSE(list.ExportCSV(""));
    EXPECT_EQ(boxes, (std::vector<std::string>{"错误:保存文件失败!"}));
    EXPECT_EQ(proposed.rfind("测试_", 0), 0u) << proposed;
    EXPECT_EQ(proposed.size(), std::string("测试_").size() + 6);
    // Cancelling the dialog ends the export.
    SetCommonDialogTestHook([](CommonDialogRequest&) { return false; });
    EXPECT_FALSE(list.ExportCSV(""));
    EXPECT_EQ(boxes.size(), 1u);
    SetCommonDialogTestHook(nullptr);
    SetMessageBoxTestHook(nullptr);
}

}  // namespace
}  // namespace ListTest
