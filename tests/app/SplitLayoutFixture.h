// The split layout's test fixture: stand-in panes inside a stand-in main frame that
// rebuilds the layout when all settings are applied again, with helpers that build
// layout trees, apply them and read the stored form back.
#pragma once

#include <tinyxml.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "AppTestSupport.h"
#include "app/docking/SplitPane.h"
#include "app/layout/VxSplitLayout.h"
#include "app/layout/VxSplitLayoutPopupFrame.h"
#include "settings/Config.h"

namespace AppTest {

using DockSplitTab::CSplitterWindow;
using DockSplitTab::Pane;
using DockSplitTab::SplitPane;

// The main frame's part in a rebuild: all settings applied again means the layout is
// created anew and applied.
class CMainFrameStandIn : public CWindowImpl<CMainFrameStandIn> {
public:
    DECLARE_WND_CLASS("VxTestMainFrame")

    BEGIN_MSG_MAP(CMainFrameStandIn)
        MESSAGE_HANDLER(WM_MAINFRAME_FIRST_SHOW, OnApplySettings)
    END_MSG_MAP()

    LRESULT OnApplySettings(UINT, WPARAM, LPARAM, BOOL&) {
        ++applied;
        layout->Create(m_hWnd);
        layout->ApplyLayout();
        return 0;
    }

    CVxSplitLayout* layout = nullptr;
    int applied = 0;
};

inline CSplitterLayoutInfo* Leaf(std::initializer_list<const char*> names, int current = 0) {
    auto* node = new CSplitterLayoutInfo;
    for (const char* n : names) node->PaneNames.push_back(n);
    node->CurrentTab = current;
    return node;
}

inline CSplitterLayoutInfo* Split(int type, int pos, CSplitterLayoutInfo* first, CSplitterLayoutInfo* second) {
    auto* node = new CSplitterLayoutInfo;
    node->Type = type;
    node->SplitterPos = pos;
    node->pSplitter1 = first;
    node->pSplitter2 = second;
    return node;
}

// The stored form of a tree: equal text means equal settings.
inline std::string Xml(const CSplitterLayoutInfo& tree) {
    std::unique_ptr<TiXmlElement> element(tree.ToXml("m_SplitterLayout"));
    TiXmlPrinter printer;
    element->Accept(&printer);
    return printer.Str();
}

class SplitLayout : public UiFixture {
protected:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;

    void SetUp() override {
        UiFixture::SetUp();
        ASSERT_TRUE(main.Create(0, CRect(100, 100, 100 + kWidth, 100 + kHeight), "main", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN));
        layout = std::make_unique<CVxSplitLayout>(nullptr, config);
        main.layout = layout.get();
        const char* names[] = {"报价表", "合约列表", "持仓", "成交记录", "标准下单板", "状态栏"};
        const int flags[] = {0, 0, 0, 0, VIEW_POPOUT, VIEW_DOCKBOTTOM};
        for (int i = 0; i < kViews; ++i) {
            views[i].m_color = RGB(40 * i, 200 - 30 * i, 90);
            views[i].CreateIn(main);
            layout->AddPane(names[i], &views[i].m_hWnd, std::string("说明") + names[i], flags[i]);
        }
        Testing::Pump();
    }
    void TearDown() override {
        layout.reset();
        for (auto& v : views) v.DestroyWindow();
        main.DestroyWindow();
        UiFixture::TearDown();
    }
    void Show(std::initializer_list<const char*> visible) {
        for (const char* name : visible) {
            VxDataType::CVxStructPaneConfig setting;
            setting.PaneName = name;
            setting.IsVisible = true;
            config.m_PaneConfig.Set(setting);
        }
    }
    void Apply(CSplitterLayoutInfo* tree) {
        config.m_SplitterLayout = *tree;
        delete tree;
        layout->Create(main);
        layout->ApplyLayout();
        Testing::Pump();
    }
    std::string Stored() const {
        CSplitterLayoutInfo out;
        EXPECT_TRUE(layout->StoreLayout(out));
        return Xml(out);
    }
    SplitPane& Docking() const { return *layout->GetSplitPane(); }
    Pane* PaneOf(int view) const { return Docking().PaneOfView(views[view]); }
    CSplitterWindow* Root() const { return Docking().SplitterFromWindow(Docking().GetRootWindow()); }

    static constexpr int kViews = 6;
    enum { Quotes, Instruments, Positions, Trades, OrderPanel, StatusBar };
    CConfig config{false};
    CMainFrameStandIn main;
    std::unique_ptr<CVxSplitLayout> layout;
    CStandInView views[kViews];
    CScriptedInput input;
};

}  // namespace AppTest
