// The options dialog: page paths (ShowPage and the pages' 0x574F requests), the stored
// path, page switching over the working copy, Cancel, and OK that puts only what the
// pages changed into the live settings.
#include "OptionTestSupport.h"
#include "options/OptionAdvanceListCtrl.h"
#include "options/OptionInstrument.h"
#include "options/OptionOrderGeneral.h"

namespace OptionTest {
namespace {

TEST_F(OptionsFixture, PathsSelectPagesAndPagesAskForOthers) {
    live.m_DefaultListCtrlColumns["ListCtrl持仓"] = {{"合约", 60}};
    live.m_DefaultListCtrlColumns["ListCtrl委托"] = {{"合约", 60}};
    Open("下单");
    EXPECT_EQ(SelectedCaption(), "常规");  // a node without a page shows its first child
    EXPECT_TRUE(Current<Option::COptionOrderGeneral>());

    struct Case {
        std::string path;
        std::string caption;  // selected afterwards
    };
    const Case cases[] = {
        {"下单/常规/默认手数", "默认手数"},
        {"没有这页", "默认手数"},              // unresolved: nothing changes
        {"表格设置/", "默认手数"},             // empty last component
        {"显示/常规", "常规"},
        {"撤单及改单/常规/更深", "常规"},      // a page without children ends the walk
        {"表格设置//委托", "委托"},            // consecutive separators count as one
    };
    for (const Case& c : cases) {
        SendMessage(dialog->m_hWnd, Option::WM_OPTION_GOTO_PAGE, 0, reinterpret_cast<LPARAM>(c.path.c_str()));
        EXPECT_EQ(SelectedCaption(), c.caption) << c.path;
    }
    ASSERT_TRUE(Current<Option::COptionAdvanceListCtrl>());
    EXPECT_EQ(Current<Option::COptionAdvanceListCtrl>()->GetListName(), "ListCtrl委托");

    // The default-volume button of the automatic open/close page asks the dialog.
    dialog->SelectPath("下单/常规/自动开平");
    Testing::ClickCenter(PageItem(1358));
    EXPECT_TRUE(Current<Option::COptionInstrument>());

    // While visible only the stored path changes; it is selected at the next showing,
    // and a path outside "表格设置" collapses that node.
    dialog->ShowPage("风险管理");
    EXPECT_TRUE(Current<Option::COptionInstrument>());
    Testing::ClickCenter(GetDlgItem(dialog->m_hWnd, IDCANCEL));
    EXPECT_FALSE(dialog->IsWindowVisible());
    Open("风险管理");
    EXPECT_EQ(SelectedCaption(), "风险管理");
    EXPECT_EQ(saves, 2);
    EXPECT_TRUE(applied.empty());
}

// By keys alone: Tab goes from the tree through the page shown to the buttons and round,
// Shift+Tab back; Up and Down in the tree pass every node, those without a page too; an
// option ticked with Space and OK pressed with Space is applied.
TEST_F(OptionsFixture, KeysReachTreePageAndButtonsAndTheTreeWalksEveryNode) {
    Open("撤单及改单/常规");
    SetActiveWindow(dialog->m_hWnd);
    const HWND tree = dialog->GetTree();
    ASSERT_TRUE(Testing::PumpUntil([&] {
        SetFocus(tree);
        return GetFocus() == tree;
    }));
    auto press = [](UINT vk, UINT mods = 0) {
        Testing::PressKey(GetFocus(), vk, mods);
        Testing::Pump();
    };
    auto walk = [&](UINT mods) {
        std::vector<int> ids;
        for (int i = 0; i < 8; ++i) {
            press(VK_TAB, mods);
            ids.push_back(GetFocus() == tree ? 1152 : GetDlgCtrlID(GetFocus()));
        }
        return ids;
    };
    EXPECT_EQ(walk(0), (std::vector<int>{1178, 1112, 1269, 1113, 1116, IDOK, IDCANCEL, 1152}));
    EXPECT_EQ(walk(MOD_SHIFT), (std::vector<int>{IDCANCEL, IDOK, 1116, 1113, 1269, 1112, 1178, 1152}));

    // Clicked into the page, Tab goes on out of it.
    Testing::ClickCenter(PageItem(1116));
    press(VK_TAB);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog->m_hWnd, IDOK));

    // 启用改单功能 turned over with Space, then OK with Space.
    const bool before = live.m_bModifyOrder;
    for (int i = 0; i < 8 && GetFocus() != PageItem(1113); ++i) press(VK_TAB);
    ASSERT_EQ(GetFocus(), PageItem(1113));
    press(VK_SPACE);
    for (int i = 0; i < 8 && GetFocus() != GetDlgItem(dialog->m_hWnd, IDOK); ++i) press(VK_TAB);
    press(VK_SPACE);
    EXPECT_FALSE(dialog->IsWindowVisible());
    EXPECT_EQ(live.m_bModifyOrder, !before);
    ASSERT_EQ(applied.size(), 1u);

    // Down from the first node to the last shown, then Up back to the first.
    Open("自选合约");
    SetActiveWindow(dialog->m_hWnd);
    ASSERT_TRUE(Testing::PumpUntil([&] {
        SetFocus(tree);
        return GetFocus() == tree;
    }));
    const std::vector<std::string> nodes = {"自选合约", "下单", "常规", "默认手数", "自动开平", "数量倍率", "下单板",
                                            "键盘快速下单", "鼠标快速下单", "自动止损", "撤单及改单", "常规",
                                            "键盘快速撤改单", "显示", "常规", "表格字体颜色", "风险管理", "提示及反馈",
                                            "表格设置"};
    std::vector<std::string> down{SelectedCaption()}, up;
    for (std::size_t i = 1; i < nodes.size(); ++i) {
        press(VK_DOWN);
        down.push_back(SelectedCaption());
    }
    up.push_back(SelectedCaption());
    for (std::size_t i = 1; i < nodes.size(); ++i) {
        press(VK_UP);
        up.push_back(SelectedCaption());
    }
    EXPECT_EQ(down, nodes);
    EXPECT_EQ(up, std::vector<std::string>(nodes.rbegin(), nodes.rend()));
    // On a node without a page the page of its first child shows.
    press(VK_DOWN);
    EXPECT_EQ(SelectedCaption(), "下单");
    EXPECT_TRUE(Current<Option::COptionOrderGeneral>());
}

}  // namespace
}  // namespace OptionTest

namespace OptionTest {
namespace {

// Pages visited without edits leave the live settings as they were: an unset split
// volume or volume limit stays unset, a close-order adjustment beyond the stop-loss
// page's range stays, and a setting changed elsewhere while the dialog was open is not
// reverted; an edit made on a page is applied with the flags of what changed.
TEST_F(OptionsFixture, OkPutsOnlyWhatThePagesChangedIntoTheLiveSettings) {
    live.m_VolumeSplit.value = VxDataType::kNoValue;
    live.m_VolumeLimit.value = VxDataType::kNoValue;
    live.m_bStopLossToServer = true;  // its adjustment range is 0..3
    live.m_StopLossOrderPrice.kind = VxDataType::CVxDescriptorPrice::DescType::Opposite;
    live.m_StopLossOrderPrice.adjustment = 25;
    const std::string before = live.GetImage();
    const std::string skinBefore = live.GetImage(&CConfig::DeclareSkinTies);

    Open("下单/常规");
    for (const char* path : {"下单/自动止损", "风险管理", "下单/鼠标快速下单", "撤单及改单/常规", "提示及反馈", "下单/下单板"})
        dialog->SelectPath(path);
    live.m_DefaultVolumeMultiple = 3.0;  // chosen by its key meanwhile
    Testing::PressKey(GetDlgItem(dialog->m_hWnd, 1152), VK_RETURN);  // Enter never applies
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_TRUE(applied.empty());
    PressOK();
    EXPECT_FALSE(dialog->IsWindowVisible());
    EXPECT_DOUBLE_EQ(live.m_DefaultVolumeMultiple.value, 3.0);
    live.m_DefaultVolumeMultiple = 1.0;
    EXPECT_EQ(DiffLines(before, live.GetImage()), "");
    EXPECT_EQ(DiffLines(skinBefore, live.GetImage(&CConfig::DeclareSkinTies)), "");
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_FALSE(applied[0].bSkin || applied[0].bLayout || applied[0].bListColumns || applied[0].bCustomInstruments);

    // The stop-loss page shows the stored adjustment; a number beyond its range is
    // refused where it is typed (the field keeps what it showed), one within it is kept.
    // Two pages edited before one OK are both applied.
    live.m_DefaultVolumeMultiple = 3.0;
    Open("下单/自动止损");
    EXPECT_EQ(GetWindowText(PageItem(1901)), "25");
    SetWindowText(PageItem(1901), "7");
    EXPECT_EQ(GetWindowText(PageItem(1901)), "25");
    SetWindowText(PageItem(1901), "2");
    dialog->SelectPath("显示/常规");
    Testing::ClickCenter(PageItem(1181));  // always on top
    PressOK();
    EXPECT_EQ(live.m_StopLossOrderPrice.adjustment.value, 2);
    EXPECT_TRUE(live.m_AlwayseTop);
    EXPECT_DOUBLE_EQ(live.m_DefaultVolumeMultiple.value, 3.0);
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_TRUE(applied[1].bLayout);
    EXPECT_FALSE(applied[1].bSkin || applied[1].bListColumns || applied[1].bCustomInstruments);

    // Cancel discards; the next showing loads the live values again.
    Open("显示/常规");
    Testing::ClickCenter(PageItem(1181));
    Testing::ClickCenter(GetDlgItem(dialog->m_hWnd, IDCANCEL));
    Open("显示/常规");
    EXPECT_EQ(IsDlgButtonChecked(dialog->GetCurrentPage()->GetPageWindow(), 1181), static_cast<UINT>(BST_CHECKED));
    EXPECT_TRUE(live.m_AlwayseTop);
    EXPECT_EQ(applied.size(), 2u);
}

}  // namespace
}  // namespace OptionTest
