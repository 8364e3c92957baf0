// The split layout with stand-in panes inside a stand-in main frame: the docked
// arrangement built from a layout tree and stored back equal, panes the tree lacks,
// splitter drags within the panes' limits, a docking drag that splits a pane, and a
// pane dragged out into the popped-out frame and docked back.
#include "SplitLayoutFixture.h"
#include "platform/ui/Shell.h"

namespace AppTest {
namespace {

TEST_F(SplitLayout, BuildsTheStoredTreeAndStoresItBackEqual) {
    Show({"报价表", "合约列表", "持仓", "成交记录"});
    CSplitterLayoutInfo* tree = Split(1, 300, Leaf({"报价表", "合约列表"}, 1),
                                      Split(2, 250, Leaf({"持仓"}), Leaf({"成交记录", "标准下单板"})));
    // Storing before the layout was ever built leaves the settings' tree alone.
    config.m_SplitterLayout = *tree;
    EXPECT_FALSE(layout->StoreLayout(config.m_SplitterLayout));
    EXPECT_EQ(Xml(config.m_SplitterLayout), Xml(*tree));
    Apply(tree);

    ASSERT_NE(Root(), nullptr);
    EXPECT_TRUE(Root()->IsVertical());
    EXPECT_EQ(Root()->GetSplitterPos(), 300);
    Pane* left = PaneOf(Quotes);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left, PaneOf(Instruments));
    EXPECT_EQ(left->GetSelectedView(), views[Instruments].m_hWnd);
    EXPECT_TRUE(views[Instruments].IsWindowVisible());
    EXPECT_FALSE(views[Quotes].IsWindowVisible());
    CRect rc;
    left->GetWindowRect(&rc);
    EXPECT_EQ(rc.Width(), 300);
    EXPECT_NE(PaneOf(Positions), PaneOf(Trades));
    EXPECT_EQ(PaneOf(OrderPanel), nullptr);  // hidden in the settings
    EXPECT_FALSE(views[OrderPanel].IsWindowVisible());
    // The caption is the name (or alias); the tooltip the description.
    EXPECT_EQ(left->GetTabControl().GetItem(0)->GetText(), "报价表");
    EXPECT_EQ(left->GetTabControl().GetItem(0)->GetToolTip(), "说明报价表");
    RECT first;
    left->GetTabControl().GetItemRect(0, first);
    const CPoint tip = CRect(first).CenterPoint();
    EXPECT_EQ(Testing::HoverForToolTip(left->GetTabControl(), tip.x, tip.y), "说明报价表");

    // Stored back: the same tree but for the hidden name the tree held.
    CSplitterLayoutInfo* docked = Split(1, 300, Leaf({"报价表", "合约列表"}, 1), Split(2, 250, Leaf({"持仓"}), Leaf({"成交记录"})));
    EXPECT_EQ(Stored(), Xml(*docked));
    delete docked;
    // Rebuilding from what was stored gives the same arrangement again.
    CSplitterLayoutInfo again;
    layout->StoreLayout(again);
    Apply(new CSplitterLayoutInfo(again));
    EXPECT_EQ(Stored(), Xml(again));
}

TEST_F(SplitLayout, PanesTheTreeLacksAreAddedAndHiddenSubtreesMakeNoSplitter) {
    // A subtree whose panes are all hidden makes no splitter.
    Show({"报价表"});
    Apply(Split(1, 300, Leaf({"报价表"}), Leaf({"持仓"})));
    EXPECT_EQ(Root(), nullptr);
    EXPECT_EQ(Stored(), Xml(*std::unique_ptr<CSplitterLayoutInfo>(Leaf({"报价表"}))));

    // A visible pane without docking side joins the best leaf; one with the bottom side
    // wraps the tree in a new bottom pane, kept above its minimum height.
    views[StatusBar].m_min = SIZE{0, 20};
    views[Instruments].m_min = SIZE{250, 0};
    Show({"持仓", "合约列表", "状态栏"});
    Apply(Split(1, 500, Leaf({"报价表"}), Leaf({"持仓"})));
    CSplitterWindow* root = Root();
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(root->IsVertical());
    Pane* bottom = PaneOf(StatusBar);
    ASSERT_NE(bottom, nullptr);
    EXPECT_EQ(root->FindSlot(*bottom), 1);
    MINMAXINFO limits{};
    bottom->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_EQ(root->GetSplitterPos(), kHeight - CSplitterWindow::kBarWidth - limits.ptMinTrackSize.y);
    // "合约列表", at least 250 wide, went to the narrower leaf that fits it (300 wide).
    EXPECT_EQ(PaneOf(Instruments), PaneOf(Positions));
    EXPECT_NE(PaneOf(Instruments), PaneOf(Quotes));
}

TEST_F(SplitLayout, DraggingTheBarResizesThePanesWithinTheirLimits) {
    CScopedSkin skin;
    const COLORREF barColor = RGB(200, 30, 90);
    skin.Brush("Splitter", "brushSplitter", barColor);
    views[Quotes].m_min = SIZE{100, 0};
    views[Positions].m_min = SIZE{200, 0};
    Show({"报价表", "持仓"});
    Apply(Split(1, 300, Leaf({"报价表"}), Leaf({"持仓"})));
    CSplitterWindow* bar = Root();
    ASSERT_NE(bar, nullptr);
    auto widths = [&] {
        CRect a, b;
        PaneOf(Quotes)->GetWindowRect(&a);
        PaneOf(Positions)->GetWindowRect(&b);
        return std::make_pair(a.Width(), b.Width());
    };
    struct Step {
        int to;
        int expectedPos;
    };
    const Step steps[] = {{450, 450}, {20, 100}, {790, kWidth - CSplitterWindow::kBarWidth - 200}, {350, 350}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.to);
        const int from = bar->GetSplitterPos() + 1;
        Testing::SendMouse(*bar, WM_LBUTTONDOWN, from, 200, MK_LBUTTON);
        Testing::SendMouse(*bar, WM_MOUSEMOVE, s.to + 1, 200, MK_LBUTTON);
        Testing::SendMouse(*bar, WM_LBUTTONUP, s.to + 1, 200, 0);
        EXPECT_EQ(bar->GetSplitterPos(), s.expectedPos);
        EXPECT_EQ(widths(), std::make_pair(s.expectedPos, kWidth - s.expectedPos - CSplitterWindow::kBarWidth));
    }
    CSplitterLayoutInfo out;
    layout->StoreLayout(out);
    EXPECT_EQ(out.SplitterPos, 350);
    EXPECT_EQ(Testing::GetWindowPixel(*bar, 351, 200), barColor);
    // A double click puts the bar back in the middle.
    Testing::SendMouse(*bar, WM_LBUTTONDBLCLK, 351, 200, MK_LBUTTON);
    EXPECT_EQ(bar->GetSplitterPos(), (kWidth - CSplitterWindow::kBarWidth) / 2);
}

// A pane of a limited height (the horizontal order panel) beside one of any height keeps
// the bar above both where it was: its limit bounds that pane alone. In a pane of its own
// below the bar, the panel is given the height it may have, its tabs' strip aside; with a
// list as another tab of its pane, the pane is as high as the layout makes it.
TEST_F(SplitLayout, APanesMaximumBoundsThatPaneAlone) {
    views[OrderPanel].m_max = SIZE{0, 70};
    Show({"报价表", "持仓", "标准下单板"});
    Apply(Split(2, 48, Leaf({"报价表"}), Split(1, 500, Leaf({"持仓"}), Leaf({"标准下单板"}))));
    ASSERT_NE(Root(), nullptr);
    EXPECT_EQ(Root()->GetSplitterPos(), 48);
    CRect rc;
    PaneOf(Positions)->GetWindowRect(&rc);
    EXPECT_EQ(rc.Height(), kHeight - 48 - CSplitterWindow::kBarWidth);
    CSplitterLayoutInfo out;
    layout->StoreLayout(out);
    EXPECT_EQ(out.SplitterPos, 48);

    // The positions hidden: the panel alone in its pane.
    VxDataType::CVxStructPaneConfig hidden;
    hidden.PaneName = "持仓";
    hidden.IsVisible = false;
    config.m_PaneConfig.Set(hidden);
    Apply(Split(2, 300, Leaf({"报价表"}), Leaf({"标准下单板"})));
    ASSERT_NE(Root(), nullptr);
    views[OrderPanel].GetWindowRect(&rc);
    EXPECT_EQ(rc.Height(), 70);

    // With the positions a tab beside it, the panel current, the pane keeps the height
    // the layout gives it: the positions show there too.
    Show({"持仓"});
    Apply(Split(2, 300, Leaf({"报价表"}), Leaf({"持仓", "标准下单板"}, 1)));
    ASSERT_NE(Root(), nullptr);
    EXPECT_EQ(Root()->GetSplitterPos(), 300);
    PaneOf(Positions)->GetWindowRect(&rc);
    EXPECT_EQ(rc.Height(), kHeight - 300 - CSplitterWindow::kBarWidth);
}

// A tab dragged onto the right half of another pane: with the layout locked (关闭【板块拖
// 拽】功能) nothing follows the drag and the layout stays as it is; unlocked, the pane
// is split there.
TEST_F(SplitLayout, ATabDroppedOnTheRightHalfOfAPaneSplitsItThereUnlessTheLayoutIsLocked) {
    Show({"报价表", "合约列表", "持仓"});
    // The tab dragged is the one shown: the press on it changes nothing by itself.
    Apply(Split(1, 400, Leaf({"报价表"}), Leaf({"持仓", "合约列表"}, 1)));
    const std::string arranged = Stored();
    for (const bool locked : {true, false}) {
        SCOPED_TRACE(locked ? "locked" : "unlocked");
        config.m_FixPane = locked;
        Pane* source = PaneOf(Instruments);
        Pane* target = PaneOf(Quotes);
        HWND strip = source->GetTabControl();
        RECT tab;
        source->GetTabControl().GetItemRect(source->FindView(views[Instruments]), tab);
        const CPoint press = CRect(tab).CenterPoint();
        // Over the right half of the left pane, in the strip's coordinates.
        const POINT over = MapPoint(*target, POINT{350, 300}, strip);
        bool ghostShown = false;
        ASSERT_TRUE(input.Run({
            [=] { Testing::SendMouse(strip, WM_LBUTTONDOWN, press.x, press.y, MK_LBUTTON); },
            [=] { Testing::SendMouse(strip, WM_MOUSEMOVE, press.x, press.y + 30, MK_LBUTTON); },
            [=] { Testing::SendMouse(strip, WM_MOUSEMOVE, over.x, over.y, MK_LBUTTON); },
            [&] { ghostShown = Docking().GetGhostFrame().GetWindow() == target->m_hWnd; },
            [=] { Testing::SendMouse(strip, WM_LBUTTONUP, over.x, over.y, 0); },
        }));
        Testing::Pump();
        EXPECT_EQ(ghostShown, !locked);
        EXPECT_FALSE(Docking().GetGhostFrame().IsShown());
        if (locked) {
            EXPECT_EQ(Stored(), arranged) << "the locked layout moved";
            continue;
        }
        CSplitterLayoutInfo out;
        layout->StoreLayout(out);
        // The left 400 pixels now hold quotes and, right of them, the instruments.
        ASSERT_EQ(out.Type, 1);
        ASSERT_NE(out.pSplitter1, nullptr);
        EXPECT_EQ(out.pSplitter1->Type, 1);
        ASSERT_NE(out.pSplitter1->pSplitter2, nullptr);
        EXPECT_EQ(out.pSplitter1->pSplitter2->PaneNames, std::vector<std::string>{"合约列表"});
        EXPECT_EQ(out.pSplitter2->PaneNames, std::vector<std::string>{"持仓"});
    }
}

TEST_F(SplitLayout, APaneDraggedOutFloatsInTheFrameAndClosingItDocksItBack) {
    Show({"报价表", "持仓", "标准下单板"});
    VxDataType::CVxStructPaneConfig panel = config.m_PaneConfig.At("标准下单板");
    panel.FastKey = VxDataType::CMultiKey(VK_F9, false, false, false);
    config.m_PaneConfig.Set(panel);
    CSplitterLayoutInfo* tree = Split(1, 300, Leaf({"报价表"}), Leaf({"标准下单板", "持仓"}, 0));
    const std::string before = Xml(*tree);
    Apply(tree);
    ASSERT_EQ(Stored(), before);

    Pane* holder = PaneOf(OrderPanel);
    ASSERT_NE(holder, nullptr);
    HWND strip = holder->GetTabControl();
    RECT tab;
    holder->GetTabControl().GetItemRect(0, tab);
    const CPoint press = CRect(tab).CenterPoint();
    // Dropped outside every pane, beyond the right edge of the screen: the frame's top
    // goes to the drop point, and the frame is moved in until it lies on the screen.
    const POINT outside = MapPoint(main, POINT{kWidth + 60, 40}, strip);
    CPoint drop = outside;
    ClientToScreen(strip, &drop);
    ASSERT_TRUE(input.Run({
        [=] { Testing::SendMouse(strip, WM_LBUTTONDOWN, press.x, press.y, MK_LBUTTON); },
        [=] { Testing::SendMouse(strip, WM_MOUSEMOVE, press.x, press.y + 40, MK_LBUTTON); },
        [=] { Testing::SendMouse(strip, WM_MOUSEMOVE, outside.x, outside.y, MK_LBUTTON); },
        [=] { Testing::SendMouse(strip, WM_LBUTTONUP, outside.x, outside.y, 0); },
    }));
    CVxSplitLayoutPopupFrame* frame = layout->GetPopupFrame();
    ASSERT_TRUE(Testing::PumpUntil([&] { return frame->GetHostedView() != 0; }));
    EXPECT_EQ(frame->GetHostedView(), views[OrderPanel].m_hWnd);
    EXPECT_EQ(views[OrderPanel].GetParent(), frame->m_hWnd);
    EXPECT_TRUE(frame->IsWindowVisible());
    EXPECT_EQ(frame->GetWindowText(), "澜岳-标准下单板");
    CRect placed, screen;
    frame->GetWindowRect(&placed);
    SystemParametersInfo(SPI_GETWORKAREA, 0, &screen, 0);
    EXPECT_LT(screen.right, drop.x);
    EXPECT_EQ(placed.top, drop.y);
    const RECT framed = Testing::WindowFrameRect(*frame);
    EXPECT_EQ(framed.right, screen.right);
    EXPECT_GE(framed.left, screen.left);
    EXPECT_EQ(PaneOf(OrderPanel), nullptr);
    EXPECT_EQ(config.m_MainFrameWidth, kWidth);
    // The hot key belongs to the frame now and brings it back.
    CStandInView other;
    other.Create(0, CRect(0, 0, 10, 10), std::string(), WS_POPUP);
    EXPECT_FALSE(RegisterHotKey(other, 7, 0, VK_F9));
    frame->ShowWindow(SW_MINIMIZE);
    ASSERT_TRUE(frame->IsIconic());
    Testing::PressKey(main, VK_F9);
    EXPECT_TRUE(Testing::PumpUntil([&] { return !frame->IsIconic(); }));
    // While popped out the stored arrangement is the one from before.
    EXPECT_EQ(Stored(), before);

    // The keep-on-top button toggles the setting and its latched look.
    const CRect button = frame->GetButtonRect(0);
    Testing::Click(*frame, button.CenterPoint().x, button.CenterPoint().y);
    EXPECT_TRUE(config.m_PopFrameTopMost);
    EXPECT_EQ(frame->GetButtonState(0), CCaptionButton::StateLatched);
    EXPECT_TRUE(frame->GetExStyle() & WS_EX_TOPMOST);

    // Closing docks the pane back where it was and rebuilds through the main frame.
    frame->SendMessage(WM_CLOSE);
    Testing::Pump();
    EXPECT_EQ(main.applied, 1);
    EXPECT_TRUE(frame->IsWindow());
    EXPECT_FALSE(frame->IsWindowVisible());
    EXPECT_EQ(frame->GetHostedView(), 0u);
    EXPECT_EQ(Xml(config.m_SplitterLayout), before);
    EXPECT_EQ(Stored(), before);
    ASSERT_NE(PaneOf(OrderPanel), nullptr);
    EXPECT_EQ(PaneOf(OrderPanel), PaneOf(Positions));
    EXPECT_TRUE(views[OrderPanel].IsWindowVisible());
    EXPECT_TRUE(RegisterHotKey(other, 7, 0, VK_F9));
    UnregisterHotKey(other, 7);
    other.DestroyWindow();
}

TEST_F(SplitLayout, AShownPaneDocksRightOfItsNeighbourAndFocusCyclesInLayoutOrder) {
    views[OrderPanel].m_min = SIZE{150, 0};
    // The panes have a field that takes the keyboard; the status bar, docked below, none.
    for (int view : {Quotes, OrderPanel, Positions})
        CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 5, 5, 40, 20, views[view], 1);
    Show({"报价表", "持仓", "状态栏"});
    Apply(Split(2, 500, Split(1, 400, Leaf({"报价表"}), Leaf({"持仓"})), Leaf({"状态栏"})));
    // Made visible after the rebuild, then shown beside the quotes.
    Show({"标准下单板"});
    layout->ShowPane(views[OrderPanel], views[Quotes]);
    Pane* panel = PaneOf(OrderPanel);
    ASSERT_NE(panel, nullptr);
    CSplitterWindow* split = Docking().SplitterFromWindow(panel->GetParent());
    ASSERT_NE(split, nullptr);
    EXPECT_TRUE(split->IsVertical());
    EXPECT_EQ(split->GetSplitterPane(0), PaneOf(Quotes)->m_hWnd);
    EXPECT_EQ(split->GetSplitterPane(1), panel->m_hWnd);
    EXPECT_EQ(split->GetSplitterPos(), 400 - CSplitterWindow::kBarWidth - 150);  // its whole minimum past the bar
    EXPECT_EQ(Docking().GetActiveClientView(), views[Quotes].m_hWnd);

    // Layout order: quotes, order panel, positions, (status bar); the ends wrap round and
    // the status bar, where no key works, is passed over.
    struct Step {
        int delta;
        int focused;
    };
    const Step steps[] = {{+1, OrderPanel}, {+1, Positions}, {+1, Quotes}, {-1, Positions}};
    for (const Step& s : steps) {
        layout->CyclePaneFocus(s.delta);
        EXPECT_EQ(GetFocus(), views[s.focused].m_hWnd);
        EXPECT_EQ(Docking().GetActiveClientView(), views[s.focused].m_hWnd);
    }
}

TEST_F(SplitLayout, OnlyPanesOfferingThePopOutButtonComeOutAndACaptionDoubleClickDocksBack) {
    // The trader moved the frame partly past the screen's right edge (shown, it fitted the
    // screen).
    main.SetWindowPos(0, 100, 100, kWidth, kHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    Show({"报价表", "标准下单板"});
    Apply(Split(1, 300, Leaf({"报价表"}), Leaf({"标准下单板"})));
    CVxSplitLayoutPopupFrame* frame = layout->GetPopupFrame();
    layout->PopOutView(views[Quotes], -1, -1);
    Testing::Pump();
    EXPECT_EQ(frame->GetHostedView(), 0u);

    CRect docked;
    views[OrderPanel].GetWindowRect(&docked);
    layout->PopOutView(views[OrderPanel], -1, -1);
    ASSERT_TRUE(Testing::PumpUntil([&] { return frame->GetHostedView() != 0; }));
    // Kept in place on the screen as far as the screen goes: the frame grows around the
    // view, and what of it lay beyond the screen's right edge is moved in.
    CRect floating, screen;
    views[OrderPanel].GetWindowRect(&floating);
    SystemParametersInfo(SPI_GETWORKAREA, 0, &screen, 0);
    ASSERT_GT(docked.right, screen.right);
    EXPECT_EQ(floating.Size(), docked.Size());
    EXPECT_EQ(floating.top, docked.top);
    EXPECT_EQ(Testing::WindowFrameRect(*frame).right, screen.right);
    // The only other pane is left alone in the docking area.
    EXPECT_EQ(Root(), nullptr);

    Testing::SendMouse(*frame, WM_LBUTTONDBLCLK, 20, CCaptionButton::kBandHeight / 2, MK_LBUTTON);
    Testing::Pump();
    EXPECT_EQ(frame->GetHostedView(), 0u);
    ASSERT_NE(Root(), nullptr);
    EXPECT_NE(PaneOf(OrderPanel), nullptr);
}

TEST_F(SplitLayout, ALockPutsTheFrameAndItsHotKeyAway) {
    Show({"报价表", "标准下单板"});
    VxDataType::CVxStructPaneConfig panel = config.m_PaneConfig.At("标准下单板");
    panel.FastKey = VxDataType::CMultiKey(VK_F8, true, false, false);
    config.m_PaneConfig.Set(panel);
    Apply(Split(1, 300, Leaf({"报价表"}), Leaf({"标准下单板"})));
    CVxSplitLayoutPopupFrame* frame = layout->GetPopupFrame();
    layout->PopOutView(views[OrderPanel], -1, -1);
    ASSERT_TRUE(Testing::PumpUntil([&] { return frame->GetHostedView() != 0; }));
    CStandInView other;
    other.Create(0, CRect(0, 0, 10, 10), std::string(), WS_POPUP);
    EXPECT_FALSE(RegisterHotKey(other, 7, MOD_CONTROL, VK_F8));
    // Off-screen there is no desktop to register with: the key works within the program.
    EXPECT_FALSE(IsHotKeyOnDesktop(*frame, HOTKEY_POPUP_FRAME));
    frame->ShowWindow(SW_MINIMIZE);
    Testing::PressKey(main, VK_F8, MOD_CONTROL);
    EXPECT_TRUE(Testing::PumpUntil([&] { return !frame->IsIconic(); }));

    frame->SetLocked(true);
    EXPECT_FALSE(frame->IsWindowVisible());
    EXPECT_TRUE(RegisterHotKey(other, 7, MOD_CONTROL, VK_F8));
    UnregisterHotKey(other, 7);
    frame->SetLocked(false);
    EXPECT_TRUE(frame->IsWindowVisible());
    EXPECT_FALSE(RegisterHotKey(other, 7, MOD_CONTROL, VK_F8));
    other.DestroyWindow();
}

}  // namespace
}  // namespace AppTest
