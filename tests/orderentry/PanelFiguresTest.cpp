// Every figure of the three order panels reads whole where the panel shows it: the day's
// counters (limits set and reached), the volume multiple and the figures of the vertical
// bar, in the pane the default layout gives a panel (a tab of the right-hand column), at
// the least size the panel asks for, on the horizontal bar scrolled to its end, and with
// settings that name no label group.
#include "PanelFigures.h"
#include "PanelFixture.h"
#include "orderentry/ViewInsertOrderHorizon.h"
#include "orderentry/ViewInsertOrderStand.h"
#include "orderentry/ViewInsertOrderVertical.h"

namespace OrderTest {
namespace {

template <class Panel>
class PanelFigures : public PanelFixture {
protected:
    void SetUp() override {
        PanelFixture::SetUp();
        CConfig& config = Config();
        for (const char* name : {"合约", "买卖", "开平", "手数", "价格"}) {
            CVxStructOptionNameItem item;
            item.ItemName = name;
            config.m_VPanelItems.push_back(item);
        }
        config.m_MaxOpenVolume = 4;
        config.m_MaxOpenCount = 5;
        config.m_MaxCancelCount = 5;
        config.m_OpenLimitCFFEXOnly = true;
        config.m_DefaultVolumeMultiple = 3.0;
    }
    static std::string Unreadable(HWND panel, const std::string& where) {
        const std::string faults = Testing::UnreadableFigures(panel);
        return faults.empty() ? faults : where + ":\n" + faults;
    }
};

using Layouts = ::testing::Types<CViewInsertOrderStand, CViewInsertOrderVertical, CViewInsertOrderHorizon>;
TYPED_TEST_SUITE(PanelFigures, Layouts);

TYPED_TEST(PanelFigures, EveryFigureReadsWholeInItsPaneAtItsLeastSizeAndScrolled) {
    TypeParam panel;
    this->Open(panel);
    panel.MoveWindow(0, 0, 320, 600, TRUE);
    Testing::Pump();
    this->Type(panel.InstrumentInput().GetEditWindow(), "IF2406");
    // Three lots of four opened on CFFEX: the counters come.
    this->TradedToday(0x4002, "IF2406", CVxEnumDirection::Buy, CVxEnumOffsetFlag::Open, 3, 3500);
    Testing::Pump();
    const std::string counters = GetWindowText(GetDlgItem(panel, 1345)) + GetWindowText(GetDlgItem(panel, 3910));
    EXPECT_NE(counters.find("开仓3手"), std::string::npos) << counters;
    EXPECT_EQ(this->Unreadable(panel, "in its pane"), "");

    if (GetWindowStyle(panel) & WS_HSCROLL) {
        ASSERT_TRUE(Testing::ScrollBarAction(panel, SB_HORZ, SB_BOTTOM));
        RECT client{};
        GetClientRect(panel, &client);
        EXPECT_LE(WindowRectIn(GetDlgItem(panel, 1345), panel).right, client.right) << "cut at the end of the row";
    }

    MINMAXINFO least{};
    SendMessage(panel, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&least));
    panel.MoveWindow(0, 0, least.ptMinTrackSize.x, least.ptMinTrackSize.y, TRUE);
    Testing::Pump();
    EXPECT_EQ(this->Unreadable(panel, "at its least size"), "");

    // Settings that name no group leave the template's arrangement.
    this->Config().m_VPanelItems.clear();
    panel.BroadcastApplySettings(nullptr);
    panel.MoveWindow(0, 0, 320, 600, TRUE);
    Testing::Pump();
    EXPECT_EQ(this->Unreadable(panel, "with no group named"), "");
}

}  // namespace
}  // namespace OrderTest
