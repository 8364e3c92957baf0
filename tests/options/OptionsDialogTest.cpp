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

}  // namespace
}  // namespace OptionTest
