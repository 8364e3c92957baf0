// The page framework and the data exchange on real pages: every kind of binding loads
// the settings into its control and saves the control back, unreadable input becomes
// the fixed value, an unset typed number survives a visit, and the hover tips reach the
// options dialog's tip line.
#include "OptionTestSupport.h"
#include "options/OptionOrderMouse.h"
#include "options/OptionRisk.h"

namespace OptionTest {
namespace {

using VxDataType::CVxEnumUserAction;

TEST_F(OptionsFixture, BindingsLoadAndSaveEveryKind) {
    live.m_VolumeLimit.value = VxDataType::kNoValue;
    live.m_PriceLimit = 7;
    live.m_ClearOrderPanelSelector = 2;
    live.m_OpenLimitCFFEXOnly = true;
    live.m_LossPercentLimit = 12.5;
    Open("风险管理");
    ASSERT_TRUE(Current<Option::COptionRisk>());
    EXPECT_EQ(GetWindowText(PageItem(5405)), "-");
    EXPECT_EQ(GetWindowText(PageItem(5406)), "7");
    EXPECT_EQ(GetWindowText(PageItem(1905)), "12.5");
    EXPECT_EQ(IsDlgButtonChecked(dialog->GetCurrentPage()->GetPageWindow(), 1211), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(dialog->GetCurrentPage()->GetPageWindow(), 1284), static_cast<UINT>(BST_CHECKED));

    CConfig& working = dialog->GetWorkingConfig();
    // Typed numbers: whole texts read, grouping commas dropped, "-" keeps the value,
    // anything else unreadable is 0; decimals and grouping of the value stay.
    struct Case {
        std::string text;
        double expected;
    };
    const Case cases[] = {{"12", 12}, {" 12.5 ", 12.5}, {"1e3", 1000}, {"1,000", 1000}, {"12abc", 0},
                          {"", 0},    {"-0", 0},        {".5", 0.5},   {"-", 77}};
    for (const Case& c : cases) {
        working.m_RiskLimit = 77;
        SetWindowText(PageItem(1906), c.text);
        dialog->GetCurrentPage()->SaveToConfig(working);
        EXPECT_DOUBLE_EQ(working.m_RiskLimit.value, c.expected) << "'" << c.text << "'";
    }
    SetWindowText(PageItem(5405), "5" + std::string(30, ' ') + "x");  // read as its first 31 characters
    dialog->GetCurrentPage()->SaveToConfig(working);
    EXPECT_DOUBLE_EQ(working.m_VolumeLimit.value, 5);
    EXPECT_EQ(working.m_VolumeLimit.decimals, 0);

    // Integers: letters save 0; a radio group without a checked button saves -1, and a
    // value past its buttons checks none.
    SetWindowText(PageItem(5406), "abc");
    for (int id = 1209; id <= 1212; ++id) SendMessage(PageItem(id), BM_SETCHECK, BST_UNCHECKED, 0);
    dialog->GetCurrentPage()->SaveToConfig(working);
    EXPECT_EQ(working.m_PriceLimit, 0);
    EXPECT_EQ(working.m_ClearOrderPanelSelector, -1);
    working.m_ClearOrderPanelSelector = 9;
    dialog->GetCurrentPage()->LoadFromConfig(working);
    for (int id = 1209; id <= 1212; ++id) EXPECT_EQ(SendMessage(PageItem(id), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    Testing::ClickCenter(PageItem(1210));
    Testing::ClickCenter(PageItem(1284));
    dialog->GetCurrentPage()->SaveToConfig(working);
    EXPECT_EQ(working.m_ClearOrderPanelSelector, 1);
    EXPECT_FALSE(working.m_OpenLimitCFFEXOnly);

    // Enumerations: the drop-down lists the texts in code order (its sorted style
    // removed), selects the value's text and saves the code of the text shown.
    live.m_MouseQuoteDoubleAction = CVxEnumUserAction::FillToPrice;
    dialog->SelectPath("下单/鼠标快速下单");
    ASSERT_TRUE(Current<Option::COptionOrderMouse>());
    CComboBox actions(PageItem(1248));
    ASSERT_EQ(actions.GetCount(), 10);
    EXPECT_EQ(actions.GetLBText(0), " ");
    EXPECT_EQ(actions.GetLBText(8), "填单后光标到价格");
    EXPECT_EQ(actions.GetLBText(actions.GetCurSel()), "发出报单(带确认)");  // the working copy's value
    actions.SetCurSel(9);
    SetWindowText(PageItem(1310), "-3");
    dialog->GetCurrentPage()->SaveToConfig(working);
    EXPECT_EQ(working.m_MouseQuoteDoubleAction.code, CVxEnumUserAction::FillToOrderButton);
    EXPECT_EQ(working.m_MousePriceAdjust.value, -3);

    // Hover tips: the tip of the control under the mouse goes into the tip line, a
    // control without one empties it.
    const HWND tipLine = GetDlgItem(dialog->m_hWnd, Option::IDC_OPTION_TIP);
    Testing::SendMouse(PageItem(1309), WM_MOUSEMOVE, 3, 3);
    EXPECT_EQ(GetWindowText(tipLine), "◆点击报价总是发出开仓单或填开仓单");
    Testing::SendMouse(PageItem(1170), WM_MOUSEMOVE, 3, 3);
    EXPECT_EQ(GetWindowText(tipLine), "");
}

}  // namespace
}  // namespace OptionTest
