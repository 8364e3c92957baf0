// In-place edits: which key stores and which cancels, the editor of the next cell after
// Tab, cells whose commit must be explicit, commits that follow the row's identity when
// rows move or go, the price and volume inputs, the combo editor and the number filter.
#include "ListTestSupport.h"

#include <algorithm>

#include <climits>

#include "datatype/VxMarket.h"
#include "dispatcher/DispatcherAgent.h"
#include "skin/list/ListEditors.h"

namespace ListTest {
namespace {

class ListEdit : public ListFixture {
protected:
    // Three columns: 0 plain, 1 edit box (with the given flags), 2 edit box.
    void MakeEditable(int flags1 = 0, int rows = 8) {
        list.Fill(rows, 3);
        ASSERT_TRUE(list.Create(parent, CRect(0, 0, 400, 300), "", WS_CHILD | WS_VISIBLE, 0, kListId));
        list.AddColumn("C0", 80);
        list.AddColumn("C1", 90, ITEM_FORMAT_EDIT, flags1);
        list.AddColumn("C2", 90, ITEM_FORMAT_EDIT);
        list.m_bCellFocus = 1;
        list.SetFocus();
        parent.notes.clear();
        list.stored.clear();
    }
    // Opens the editor of a cell as a click would.
    void Open(int row, int position) {
        list.SelectItem(row, position, 0);
        ASSERT_TRUE(list.IsEditing());
    }
    void Type(const std::string& text) { Testing::TypeText(GetFocus(), text); }
    void Key(UINT vk) { Testing::PressKey(GetFocus(), vk); }
    int Count(int code) const {
        int n = 0;
        for (const Note& note : parent.notes) n += note.code == code;
        return n;
    }
};

TEST_F(ListEdit, EnterAndFocusLossStoreEscDoesNotTabMovesOn) {
    MakeEditable();
    Open(2, 1);
    EXPECT_EQ(GetFocus(), list.Edit().m_hWnd);
    EXPECT_EQ(list.Edit().GetWindowText(), "r2c1");
    Type("abc");
    Key(VK_RETURN);
    EXPECT_FALSE(list.IsEditing());
    EXPECT_EQ(GetFocus(), list.m_hWnd);
    ASSERT_EQ(list.stored.size(), 1u);
    EXPECT_EQ(list.stored[0].row, 2);
    EXPECT_EQ(list.stored[0].column, 1);
    EXPECT_EQ(list.stored[0].text, "abc");
    EXPECT_EQ(Count(LCN_MODIFIED), 1);

    Open(3, 1);
    Type("zzz");
    Key(VK_ESCAPE);
    EXPECT_FALSE(list.IsEditing());
    EXPECT_EQ(list.stored.size(), 1u);
    EXPECT_EQ(Count(LCN_MODIFIED), 1);
    EXPECT_EQ(list.rows[3][1], "r3c1");

    // Tab stores and opens the editor of the next cell in the row.
    Open(4, 1);
    Type("t");
    Key(VK_TAB);
    Testing::PumpUntil([&] { return list.IsEditing(); }, 2000);
    EXPECT_EQ(list.stored.back().text, "t");
    EXPECT_TRUE(list.IsEditing());
    EXPECT_EQ(list.FocusColumn(), 2);
    EXPECT_EQ(list.Edit().GetWindowText(), "r4c2");

    // A click elsewhere ends the edit through the focus loss and stores.
    Type("lost");
    Click(CellPoint(6, 0));
    EXPECT_FALSE(list.IsEditing());
    EXPECT_EQ(list.stored.back().row, 4);
    EXPECT_EQ(list.stored.back().column, 2);
    EXPECT_EQ(list.stored.back().text, "lost");
}

TEST_F(ListEdit, CellsMarkedCommitOnKeyStoreOnlyOnEnterOrTab) {
    MakeEditable(ITEM_FLAGS_COMMIT_ON_KEY, 40);
    // A focus loss, a scroll or the wheel end the edit without storing.
    Open(1, 1);
    Type("5");
    Click(CellPoint(5, 0));
    EXPECT_FALSE(list.IsEditing());
    Open(1, 1);
    Type("6");
    list.SendMessage(WM_VSCROLL, SB_LINEDOWN);
    EXPECT_FALSE(list.IsEditing());
    list.SendMessage(WM_VSCROLL, SB_TOP);
    Open(1, 1);
    Type("7");
    POINT p = CellPoint(3, 0);
    Testing::SendWheel(list, -WHEEL_DELTA, p.x, p.y);
    EXPECT_FALSE(list.IsEditing());
    EXPECT_TRUE(list.stored.empty());
    EXPECT_EQ(Count(LCN_MODIFIED), 0);
    list.SendMessage(WM_VSCROLL, SB_TOP);
    // Enter does store.
    Open(1, 1);
    Type("8");
    Key(VK_RETURN);
    ASSERT_EQ(list.stored.size(), 1u);
    EXPECT_EQ(list.stored[0].text, "8");
}

TEST_F(ListEdit, CommitGoesToTheRowWithTheSameIdentityOrIsDropped) {
    MakeEditable();
    list.keyed = true;
    // A row arrives on top while row 3 (key 103) is edited: the edit lands on key 103.
    Open(3, 1);
    Type("moved");
    list.InsertRow(0, {"top", "top", "top"}, 999);
    Key(VK_RETURN);
    ASSERT_EQ(list.stored.size(), 1u);
    EXPECT_EQ(list.stored[0].row, 4);
    EXPECT_EQ(list.keys[4], 103);
    EXPECT_EQ(list.rows[4][1], "moved");
    // Rows reordered without a word to the list (a sort by the owner): still key 103.
    Open(4, 1);
    Type("sorted");
    std::reverse(list.rows.begin(), list.rows.end());
    std::reverse(list.keys.begin(), list.keys.end());
    Key(VK_RETURN);
    EXPECT_EQ(list.stored.back().row, 4);
    EXPECT_EQ(list.rows[4][1], "sorted");
    EXPECT_EQ(list.keys[4], 103);
    // The edited row goes: nothing is stored anywhere, no modification is reported.
    parent.notes.clear();
    Open(2, 1);
    Type("gone");
    list.RemoveRow(2);
    Key(VK_RETURN);
    EXPECT_EQ(list.stored.size(), 2u);
    EXPECT_EQ(Count(LCN_MODIFIED), 0);
    EXPECT_FALSE(list.IsEditing());
}

TEST_F(ListEdit, CancelEditEndsEditorsFromARowDownOrExactlyOneCell) {
    MakeEditable();
    Open(3, 1);
    list.CancelEdit(4, false, 0);  // rows 4 and below only: the edit stays
    EXPECT_TRUE(list.IsEditing());
    list.CancelEdit(3, true, 2);  // another column
    EXPECT_TRUE(list.IsEditing());
    Type("x");
    list.CancelEdit(3, true, 1);
    EXPECT_FALSE(list.IsEditing());
    Open(5, 2);
    Type("y");
    list.CancelEdit(0, false, 0);
    EXPECT_FALSE(list.IsEditing());
    EXPECT_TRUE(list.stored.empty());
    EXPECT_EQ(Count(LCN_MODIFIED), 0);
}

class ListNumericEdit : public ListEdit {
protected:
    void MakeNumeric(int extraFlags = 0) {
        list.Fill(6, 3);
        for (int r = 0; r < 6; ++r) {
            list.rows[static_cast<std::size_t>(r)][1] = "≈" + std::to_string(3500 + r) + ".5";
            list.rows[static_cast<std::size_t>(r)][2] = std::to_string(r + 1);
        }
        ASSERT_TRUE(list.Create(parent, CRect(0, 0, 400, 300), "", WS_CHILD | WS_VISIBLE, 0, kListId));
        auto price = std::make_unique<CFakeInput>();
        auto volume = std::make_unique<CFakeInput>();
        priceInput = price.get();
        volumeInput = volume.get();
        list.SetCellInputs(std::move(price), std::move(volume));
        list.AddColumn("C0", 80);
        list.AddColumn("报单价格", 90, ITEM_FORMAT_NUMERIC, ITEM_FLAGS_PRICE | ITEM_FLAGS_EDIT_FLOAT | ITEM_FLAGS_RIGHT | extraFlags);
        list.AddColumn("未成交手数", 90, ITEM_FORMAT_NUMERIC, ITEM_FLAGS_VOLUME | ITEM_FLAGS_EDIT_NUMBER | ITEM_FLAGS_RIGHT | extraFlags);
        list.m_bCellFocus = 1;
        list.keyed = true;
        list.SetFocus();
        parent.notes.clear();
    }
    CFakeInput* priceInput = nullptr;
    CFakeInput* volumeInput = nullptr;
};

TEST_F(ListNumericEdit, PriceAndVolumeInputsShowTheCellAndCommitByKey) {
    MakeNumeric();
    Open(1, 1);
    EXPECT_EQ(GetFocus(), priceInput->m_hWnd);
    EXPECT_DOUBLE_EQ(priceInput->shownValue, 3501.5);
    EXPECT_EQ(priceInput->shownDecimals, 2);
    // The input lies over the cell, its arrows inside it: the next column stays in view.
    RECT cell, input;
    list.GetCellRect(1, 1, cell);
    priceInput->GetWindowRect(&input);
    list.ScreenToClient(reinterpret_cast<POINT*>(&input));
    list.ScreenToClient(reinterpret_cast<POINT*>(&input) + 1);
    EXPECT_EQ(input.left, cell.left);
    EXPECT_EQ(input.top, cell.top + 1);
    EXPECT_EQ(input.right, cell.right);
    Key(VK_ESCAPE);
    // A cell too narrow for the figure and the arrows borrows their room from its right.
    list.SetColumnWidth(1, 30);
    Open(1, 1);
    list.GetCellRect(1, 1, cell);
    priceInput->GetWindowRect(&input);
    list.ScreenToClient(reinterpret_cast<POINT*>(&input) + 1);
    EXPECT_GT(input.right, cell.right);
    Key(VK_ESCAPE);
    list.SetColumnWidth(1, 90);
    Open(1, 1);

    // Esc leaves the cell; Tab stores and moves on to the volume input.
    Type("9");
    Key(VK_ESCAPE);
    EXPECT_FALSE(list.IsEditing());
    EXPECT_TRUE(list.stored.empty());
    Open(1, 1);
    priceInput->SetWindowText("3600");
    Key(VK_TAB);
    Testing::PumpUntil([&] { return list.IsEditing(); }, 2000);
    ASSERT_EQ(list.stored.size(), 1u);
    EXPECT_EQ(list.stored[0].text, "3600");
    EXPECT_EQ(GetFocus(), volumeInput->m_hWnd);
    EXPECT_DOUBLE_EQ(volumeInput->shownValue, 2);
    EXPECT_EQ(volumeInput->shownDecimals, 0);

    // A new top row while the volume of row 1 (key 101) is edited: stored on key 101.
    volumeInput->SetWindowText("7");
    list.InsertRow(0, {"new", "1", "1"}, 555);
    Key(VK_RETURN);
    EXPECT_EQ(list.stored.back().row, 2);
    EXPECT_EQ(list.keys[2], 101);
    EXPECT_EQ(list.rows[2][2], "7");
}

TEST_F(ListNumericEdit, CancelEditClosesTheInputsAndOrderCellsIgnoreFocusLoss) {
    MakeNumeric(ITEM_FLAGS_COMMIT_ON_KEY);
    Open(2, 2);
    volumeInput->SetWindowText("9");
    list.CancelEdit(0, false, 0);
    EXPECT_FALSE(list.IsEditing());
    EXPECT_FALSE(volumeInput->IsWindowVisible());
    // A click elsewhere (a half-typed price) sends nothing.
    Open(2, 1);
    priceInput->SetWindowText("1");
    Click(CellPoint(4, 0));
    EXPECT_FALSE(list.IsEditing());
    EXPECT_TRUE(list.stored.empty());
    // Enter does.
    Open(2, 1);
    priceInput->SetWindowText("3510");
    Key(VK_RETURN);
    ASSERT_EQ(list.stored.size(), 1u);
    EXPECT_EQ(list.stored[0].text, "3510");
}

TEST_F(ListEdit, RealPriceAndVolumeInputsEditFormatNineCells) {
    // The trading core's instrument service, answering the price decimals of "ag2406".
    Dispatcher::CDispatcherAgentWindow core("ListTestCore");
    VxDataType::CVxStructInstrument ag;
    ag.InstrumentID = VxDataType::CVxTypeInstrumentID("ag2406");
    ag.PriceTick = VxDataType::CVxTypePrice(0.5, 1);
    ag.PriceDecimals = 1;
    using Id = VxDataType::CVxTypeInstrumentID;
    using Record = VxDataType::CVxStructInstrument;
    core.Subscribe(Dispatcher::CTopic(Dispatcher::Item("CORE_DATA", "GetInstrumentPtr", INT_MIN)),
                   boost::function<void(const Id&, const Record**)>([&](const Id& id, const Record** out) {
                       if (out) *out = id == ag.InstrumentID ? &ag : nullptr;
                   }));
    class CPriceList : public CTestList {
    public:
        VxDataType::CVxTypeInstrumentID GetItemInstrumentID(int) override { return VxDataType::CVxTypeInstrumentID("ag2406"); }
    };
    CPriceList prices;
    prices.Fill(3, 3);
    prices.rows[1][1] = "5012.5";
    prices.rows[1][2] = "3";
    ASSERT_TRUE(prices.Create(parent, CRect(0, 0, 400, 300), "", WS_CHILD | WS_VISIBLE, 0, kListId + 1));
    prices.AddColumn("C0", 80);
    prices.AddColumn("报单价格", 90, ITEM_FORMAT_NUMERIC, ITEM_FLAGS_PRICE | ITEM_FLAGS_RIGHT);
    prices.AddColumn("未成交手数", 90, ITEM_FORMAT_NUMERIC, ITEM_FLAGS_VOLUME | ITEM_FLAGS_RIGHT);
    prices.m_bCellFocus = 1;
    prices.SetFocus();
    prices.SelectItem(1, 1, 0);
    ASSERT_TRUE(prices.IsEditing());
    HWND input = GetParent(GetFocus());
    EXPECT_EQ(GetClassName(input), "VxPriceControl");
    EXPECT_EQ(GetWindowText(GetFocus()), "5012.5");
    SetWindowText(GetFocus(), "5013");
    Testing::PressKey(GetFocus(), VK_TAB);
    ASSERT_FALSE(prices.stored.empty());
    EXPECT_EQ(prices.stored.back().text, "5013.0");
    Testing::PumpUntil([&] { return prices.IsEditing(); }, 2000);
    EXPECT_EQ(GetClassName(GetParent(GetFocus())), "VxVolumeControl");
    EXPECT_EQ(GetWindowText(GetFocus()), "3");
    SetWindowText(GetFocus(), "8");
    Testing::PressKey(GetFocus(), VK_RETURN);
    EXPECT_EQ(prices.stored.back().text, "8");
    EXPECT_FALSE(prices.IsEditing());
    prices.DestroyWindow();
}

TEST_F(ListEdit, DropDownListLeftWithoutAChoiceKeepsTheCell) {
    MakeEditable();
    ASSERT_TRUE(list.SetColumnComboList(2, 0, {"买", "卖"}));
    list.rows[1][2] = "未知";
    Open(1, 2);
    EXPECT_EQ(list.Combo().GetCurSel(), -1);
    Click(CellPoint(5, 0));
    EXPECT_FALSE(list.IsEditing());
    EXPECT_TRUE(list.stored.empty());
    EXPECT_EQ(list.rows[1][2], "未知");
    // With a choice the choice is stored.
    list.rows[1][2] = "卖";
    Open(1, 2);
    EXPECT_EQ(list.Combo().GetCurSel(), 1);
    list.Combo().SetCurSel(0);
    Click(CellPoint(5, 0));
    ASSERT_EQ(list.stored.size(), 1u);
    EXPECT_EQ(list.stored[0].text, "买");
}

// The combo editor is drawn as part of the list: the list's picture around its parts, the
// chosen item of a drop-down list in the highlight colours, and the drop button, which
// turns flat and pushed while held; a press on the button opens the list of choices.
TEST_F(ListEdit, ComboEditorIsDrawnAsPartOfTheList) {
    MakeEditable();
    ASSERT_TRUE(list.SetColumnComboList(2, 0, {"买", "卖"}));
    list.rows[1][2] = "卖";
    Open(1, 2);
    CListCombo& combo = list.Combo();
    ASSERT_TRUE(combo.IsWindowVisible());
    COMBOBOXINFO info;
    ASSERT_TRUE(GetComboBoxInfo(combo, &info));
    const CRect item = info.rcItem;
    CRect button = info.rcButton;
    button.DeflateRect(0, 1);
    button.OffsetRect(-2, 0);
    RECT client;
    combo.GetClientRect(&client);
    // The chosen item on the highlight: its text in the highlight text colour.
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT), highlightText = GetSysColor(COLOR_HIGHLIGHTTEXT);
    int onHighlight = 0, inText = 0;
    const Testing::WindowPicture shown(combo);
    for (int x = item.left; x < item.right && x < button.left; ++x) {
        for (int y = item.top; y < item.bottom; ++y) {
            const COLORREF c = shown.Pixel(x, y);
            onHighlight += c == highlight;
            inText += Near(c, highlightText, 60) && c != highlight;
        }
    }
    EXPECT_GT(onHighlight, (item.Width() - button.Width()) * item.Height() / 2);
    EXPECT_GT(inText, 5) << "卖";
    // Around the parts, the list's own picture (the editing cell's background).
    EXPECT_EQ(Testing::GetWindowPixel(combo, client.right - 1, client.bottom - 1), list.GetColour(CListImpl::COLOUR_BACKGROUND));
    // The button: raised until held, then flat (its frame in the shadow colour) and pushed.
    const POINT middle{(button.left + button.right) / 2, (button.top + button.bottom) / 2};
    const COLORREF raisedCorner = Testing::GetWindowPixel(combo, button.left, button.top);
    EXPECT_NE(raisedCorner, GetSysColor(COLOR_BTNSHADOW));
    Testing::SendMouse(combo, WM_MOUSEMOVE, middle.x, middle.y);
    EXPECT_EQ(Testing::GetWindowPixel(combo, button.left, button.top), raisedCorner) << "hot, not held";
    Testing::SendMouse(combo, WM_LBUTTONDOWN, middle.x, middle.y, MK_LBUTTON);
    EXPECT_TRUE(Testing::PumpUntil([&] { return combo.GetDroppedState() != FALSE; }, 1000)) << "the arrow opens the list";
    EXPECT_EQ(Testing::GetWindowPixel(combo, button.left, button.top), GetSysColor(COLOR_BTNSHADOW)) << "held: flat";
    EXPECT_TRUE(list.IsEditing()) << "the open list keeps the edit going";
    combo.ShowDropDown(FALSE);
    EXPECT_TRUE(list.IsEditing());
    combo.SetCurSel(0);
    Key(VK_RETURN);
    ASSERT_EQ(list.stored.size(), 1u);
    EXPECT_EQ(list.stored[0].text, "买");
}

// The date editor shows the date in the user's formats, as the cell does: the short date,
// the time, or both.
TEST_F(ListEdit, DateEditorShowsTheDateAsTheCellDoes) {
    list.Fill(3, 4);
    ASSERT_TRUE(list.Create(parent, CRect(0, 0, 560, 300), "", WS_CHILD | WS_VISIBLE, 0, kListId));
    list.AddColumn("C0", 60);
    list.AddColumn("日期", 150, ITEM_FORMAT_DATETIME, ITEM_FLAGS_DATE_ONLY);
    list.AddColumn("时间", 150, ITEM_FORMAT_DATETIME, ITEM_FLAGS_TIME_ONLY);
    list.AddColumn("日期时间", 180, ITEM_FORMAT_DATETIME);
    list.rows[1] = {"x", "20240305093015", "20240305093015", "20240305093015"};
    list.m_bCellFocus = 1;
    list.SetFocus();
    SYSTEMTIME st;
    ASSERT_TRUE(ParseCellDate("20240305093015", st));
    const int flags[] = {ITEM_FLAGS_DATE_ONLY, ITEM_FLAGS_TIME_ONLY, 0};
    for (int position = 1; position <= 3; ++position) {
        Open(1, position);
        EXPECT_EQ(list.Date().GetWindowText(), FormatDateText(st, flags[position - 1])) << position;
        Key(VK_ESCAPE);
    }
}

TEST_F(ListEdit, DateAndDeleteCommitsStoreTheirTexts) {
    MakeEditable();
    SYSTEMTIME st;
    ASSERT_TRUE(ParseCellDate("20240315093005", st));
    EXPECT_EQ(st.wYear, 2024);
    EXPECT_EQ(st.wSecond, 5);
    EXPECT_EQ(FormatCellDate(st), "20240315093005");
    SYSTEMTIME none;
    EXPECT_FALSE(ParseCellDate("", none));
    EXPECT_EQ(none.wYear, 0);
    // A date editor's record: "1" stores the date, "0" (no date) stores an empty text;
    // exit key 46 stores an empty text.
    auto commit = [&](const char* text, SYSTEMTIME* date, int exitKey) {
        CListNotify n;
        n.hdr.hwndFrom = list;
        n.hdr.code = static_cast<UINT>(LCN_ENDEDIT);
        n.item = 2;
        n.subItem = 2;
        n.exitKey = exitKey;
        n.text = text;
        n.date = date;
        list.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
    };
    commit("1", &st, 0);
    commit("0", &st, 0);
    commit("kept", nullptr, EXIT_DELETE);
    ASSERT_EQ(list.stored.size(), 3u);
    EXPECT_EQ(list.stored[0].text, "20240315093005");
    EXPECT_EQ(list.stored[1].text, "");
    EXPECT_EQ(list.stored[2].text, "");
}

TEST(ListNumberFilter, AcceptsRefusesAndTogglesSigns) {
    struct Case {
        const char* text;
        int sel;
        char ch;
        int flags;
        CNumberInput::Action action;
        const char* replaced;
    } cases[] = {
        {"1", 1, '.', ITEM_FLAGS_EDIT_NUMBER, CNumberInput::Refuse, ""},
        {"1", 1, '.', ITEM_FLAGS_EDIT_FLOAT, CNumberInput::Accept, ""},
        {"1.5", 3, '.', ITEM_FLAGS_EDIT_FLOAT, CNumberInput::Refuse, ""},
        {"12", 2, 'x', ITEM_FLAGS_EDIT_NUMBER, CNumberInput::Refuse, ""},
        {"12", 0, '-', ITEM_FLAGS_EDIT_NUMBER, CNumberInput::Accept, ""},
        {"12", 1, '-', ITEM_FLAGS_EDIT_NUMBER, CNumberInput::Refuse, ""},
        {"12", 2, '-', ITEM_FLAGS_EDIT_NUMBER | ITEM_FLAGS_EDIT_NEGATIVE, CNumberInput::Replace, "-12"},
        {"-12", 3, '-', ITEM_FLAGS_EDIT_NUMBER | ITEM_FLAGS_EDIT_NEGATIVE, CNumberInput::Replace, "12"},
        {"12.5", 4, '-', ITEM_FLAGS_EDIT_FLOAT | ITEM_FLAGS_EDIT_NEGATIVE, CNumberInput::Replace, "-12.500000"},
        {">=", 2, '5', ITEM_FLAGS_EDIT_NUMBER | ITEM_FLAGS_EDIT_OPERATOR, CNumberInput::Accept, ""},
        {"=", 0, '>', ITEM_FLAGS_EDIT_NUMBER | ITEM_FLAGS_EDIT_OPERATOR, CNumberInput::Accept, ""},
        {"=", 1, '>', ITEM_FLAGS_EDIT_NUMBER | ITEM_FLAGS_EDIT_OPERATOR, CNumberInput::Refuse, ""},
        {"5", 1, '>', ITEM_FLAGS_EDIT_NUMBER | ITEM_FLAGS_EDIT_OPERATOR, CNumberInput::Refuse, ""},
        {"5", 0, '>', ITEM_FLAGS_EDIT_NUMBER, CNumberInput::Refuse, ""},
        {"ab", 2, 'c', 0, CNumberInput::Accept, ""},
        {"12", 2, 8, ITEM_FLAGS_EDIT_NUMBER, CNumberInput::Accept, ""},
        {"", 0, 'a', ITEM_FLAGS_KEY_CAPTURE, CNumberInput::Refuse, ""},
    };
    for (const Case& c : cases) {
        CNumberInput r = FilterNumberInput(c.text, c.sel, c.sel, static_cast<unsigned char>(c.ch), c.flags);
        EXPECT_EQ(r.action, c.action) << c.text << " + " << c.ch;
        if (c.action == CNumberInput::Replace) {
            EXPECT_EQ(r.text, c.replaced) << c.text;
        }
    }
}

}  // namespace
}  // namespace ListTest
