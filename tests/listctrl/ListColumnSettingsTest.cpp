// The advanced list's columns: registered defaults, loading the saved columns by
// caption, saving widths and order back, the settings notices with and without the
// list-columns flag, pinned formats that survive a reload, and the pane focus report.
#include <gtest/gtest.h>

#include "ListTestSupport.h"
#include "listctrl/OrderListColumns.h"
#include "listctrl/TradingLists.h"
#include "skin/SettingsChangeFlags.h"

using namespace VxDataType;
using namespace ListTest;

namespace {

std::vector<CVxListColumnDisplay>& Saved(const std::string& name) { return CConfig::GetInstance().m_ListCtrlColumns[name]; }

std::vector<std::string> Titles(ListCtrl::CListImpl& list) {
    std::vector<std::string> titles;
    for (int p = 0; p < list.GetColumnCount(); ++p) {
        ListCtrl::CListColumn column;
        list.GetColumn(p, column);
        titles.push_back(column.title);
    }
    return titles;
}

}  // namespace

TEST_F(UiFixture, ColumnsComeFromTheSavedSettingsAndGoBackThere) {
    const std::string name = "ListCtrl所有委托单";
    CConfig& config = CConfig::GetInstance();
    Saved(name) = {{"报单价格", 90}, {"合约", 60}, {"已删除的列", 40}, {"合约", 70}};
    {
        CVxListCtrlOrder list(name, &config.m_OrderColumnInfo);
        // The whole table is the list's default layout.
        const std::vector<CVxListColumnDisplay>& defaults = config.m_DefaultListCtrlColumns[name];
        ASSERT_EQ(defaults.size(), 26u);
        EXPECT_EQ(defaults[0].Name, "序列号");
        EXPECT_EQ(defaults[0].Width, 68);
        EXPECT_EQ(defaults[1].Width, 84);  // "报单编号"

        ASSERT_TRUE(list.AttachToControl(MakeControl(4001)));
        // Unknown captions are dropped; a caption twice gives two columns of one accessor.
        EXPECT_EQ(Titles(list), (std::vector<std::string>{"报单价格", "合约", "合约"}));
        EXPECT_EQ(list.GetColumnWidth(0), 90);
        EXPECT_EQ(list.GetColumnWidth(2), 70);
        EXPECT_EQ(list.GetColumnFlags(0, 0), ListCtrl::ITEM_FLAGS_RIGHT);
        EXPECT_EQ(list.GetColumnFlags(0, 1), 0);
        ASSERT_EQ(list.GetColumnAccessors().size(), 3u);
        EXPECT_EQ(list.GetColumnAccessors()[1].get(), list.GetColumnAccessors()[2].get());
        EXPECT_EQ(list.GetColumnAccessors()[0].get(), config.m_OrderColumnInfo[7].Accessor.get());

        PinOrderListColumns(list, true);
        list.SetColumnWidth(0, 120);
        CSettingsChangeFlags skinOnly;
        skinOnly.bSkin = true;
        list.SendMessage(WM_SAVE_SETTINGS, reinterpret_cast<WPARAM>(&skinOnly));
        EXPECT_EQ(Saved(name)[0].Width, 90);  // not asked for the columns
        CSettingsChangeFlags columns;
        columns.bListColumns = true;
        list.SendMessage(WM_SAVE_SETTINGS, reinterpret_cast<WPARAM>(&columns));
        ASSERT_EQ(Saved(name).size(), 3u);  // the dropped caption is gone
        EXPECT_EQ(Saved(name)[0].Width, 120);

        // The options page changes the choice: a notice without the flag changes nothing.
        Saved(name) = {{"未成交手数", 50}, {"报单价格", 100}};
        list.SendMessage(WM_SETTINGS_APPLIED, reinterpret_cast<WPARAM>(&skinOnly));
        EXPECT_EQ(Titles(list), (std::vector<std::string>{"报单价格", "合约", "合约"}));
        list.SendMessage(WM_SETTINGS_APPLIED, reinterpret_cast<WPARAM>(&columns));
        EXPECT_EQ(Titles(list), (std::vector<std::string>{"未成交手数", "报单价格"}));
        EXPECT_EQ(list.GetColumnWidth(1), 100);
        // The pinned editors survive the reload.
        EXPECT_EQ(list.GetColumnFormat(0, 0), ListCtrl::ITEM_FORMAT_NUMERIC);
        EXPECT_TRUE(list.GetColumnFlags(0, 1) & ListCtrl::ITEM_FLAGS_COMMIT_ON_KEY);
        list.SendMessage(WM_SETTINGS_APPLIED, 0);  // everything changed: also reloads
        EXPECT_EQ(list.GetColumnCount(), 2);

        list.SetColumnWidth(1, 111);
    }
    // Destroying the list saves its columns.
    ASSERT_EQ(Saved(name).size(), 2u);
    EXPECT_EQ(Saved(name)[1].Width, 111);

    // A list never attached leaves the settings alone.
    const std::vector<CVxListColumnDisplay> before = Saved(name);
    { CVxListCtrlOrder unattached(name, &config.m_OrderColumnInfo); }
    EXPECT_EQ(Saved(name), before);

    // A name the settings do not know: no columns, and an empty entry to save.
    config.m_ListCtrlColumns.erase("ListCtrl新");
    {
        CVxListCtrlOrder fresh("ListCtrl新", &config.m_OrderColumnInfo);
        ASSERT_TRUE(fresh.AttachToControl(MakeControl(4002)));
        EXPECT_EQ(fresh.GetColumnCount(), 0);
    }
    EXPECT_TRUE(config.m_ListCtrlColumns.at("ListCtrl新").empty());
}

// The settings tick saves the columns of the lists whose columns changed since it last
// ran, and reads no other list (an idle terminal reads none): a width dragged and a column
// dropped at another place reach the settings at the next tick; a list destroyed after a
// change has saved its own, and the tick after it calls nothing of it.
TEST_F(UiFixture, TheSettingsTickSavesOnlyTheListsWhoseColumnsChanged) {
    const std::string name = "ListCtrl未成交单";
    CConfig& config = CConfig::GetInstance();
    Saved(name) = {{"合约", 60}, {"报单价格", 80}, {"未成交手数", 60}};
    CVxListCtrlOrder list(name, &config.m_OrderColumnInfo);
    ASSERT_TRUE(list.AttachToControl(MakeControl(4001)));
    VxListAdv::SaveChangedColumns();
    // The settings changed behind the list: a tick that read the list would write it back.
    Saved(name)[0].Width = 99;
    VxListAdv::SaveChangedColumns();
    EXPECT_EQ(Saved(name)[0].Width, 99) << "the tick read a list whose columns did not change";

    list.SetColumnWidth(1, 120);  // where a drag of a divider ends
    VxListAdv::SaveChangedColumns();
    EXPECT_EQ(Saved(name), (std::vector<CVxListColumnDisplay>{{"合约", 60}, {"报单价格", 120}, {"未成交手数", 60}}));

    // 未成交手数 dragged by its header and dropped before 合约.
    RECT from, to;
    ASSERT_TRUE(list.GetColumnRect(2, from) && list.GetColumnRect(0, to));
    const int y = list.GetHeaderHeight() / 2, x = (from.left + from.right) / 2;
    Testing::SendMouse(list, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    Testing::SendMouse(list, WM_MOUSEMOVE, x - 8, y, MK_LBUTTON);
    Testing::SendMouse(list, WM_MOUSEMOVE, to.left + 5, y, MK_LBUTTON);
    Testing::SendMouse(list, WM_LBUTTONUP, to.left + 5, y, 0);
    ASSERT_EQ(Titles(list), (std::vector<std::string>{"未成交手数", "合约", "报单价格"}));
    VxListAdv::SaveChangedColumns();
    EXPECT_EQ(Saved(name), (std::vector<CVxListColumnDisplay>{{"未成交手数", 60}, {"合约", 60}, {"报单价格", 120}}));

    const std::string gone = "ListCtrl成交记录";
    Saved(gone) = {{"合约", 60}};
    {
        CVxListCtrlOrder other(gone, &config.m_OrderColumnInfo);
        ASSERT_TRUE(other.AttachToControl(MakeControl(4002)));
        other.SetColumnWidth(0, 77);
    }
    EXPECT_EQ(Saved(gone), (std::vector<CVxListColumnDisplay>{{"合约", 77}}));
    Saved(gone)[0].Width = 78;
    VxListAdv::SaveChangedColumns();
    EXPECT_EQ(Saved(gone)[0].Width, 78);
}

TEST_F(UiFixture, FocusIsReportedWithTheListsPane) {
    HWND reported = 0;
    VxListAdv::SetPaneFocusHandler([&reported](HWND pane) { reported = pane; });
    CVxListCtrlInstrument list("ListCtrl合约列表", &CConfig::GetInstance().m_InstrumentColumnInfo);
    ASSERT_TRUE(list.AttachToControl(MakeControl(4003)));
    CVxStructInstrument instrument;
    instrument.InstrumentID = "rb2410";
    list.UpdateItem(instrument);
    list.SetFocus();
    EXPECT_EQ(reported, host.m_hWnd);
    EXPECT_TRUE(list.IsSelected(0));  // the skinned list's own focus behaviour follows
    VxListAdv::SetPaneFocusHandler(nullptr);
}
