// A list that is a control of a dialog, worked by keys: Tab and Shift+Tab go on to the
// dialog's next and previous control, the arrows choose a cell without opening its
// editor, F2 or Enter edits the chosen cell (the row's first editable one while none is
// chosen), Tab in an editor goes on to the row's next editable cell and after the last
// one to the next control, and Enter with nothing to edit presses the default button.
#include "ListTestSupport.h"

#include "platform/ui/Dialog.h"

namespace ListTest {
namespace {

constexpr int kEditId = 1001, kPlacedListId = 1002;

// An edit field, the list and the default button 确定.
class CListDialog : public CDialogImpl<CListDialog> {
public:
    enum { IDD = 7981 };
    BEGIN_MSG_MAP(CListDialog)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInit)
        COMMAND_ID_HANDLER(IDOK, OnEnd)
        COMMAND_ID_HANDLER(IDCANCEL, OnEnd)
    END_MSG_MAP()

    LRESULT OnInit(UINT, WPARAM, LPARAM, BOOL&) {
        list.Fill(4, 4);
        if (!list.SubclassWindow(GetDlgItem(kPlacedListId)) || !list.Initialize()) return TRUE;
        list.AddColumn("C0", 60);                     // plain text
        list.AddColumn("C1", 60, ITEM_FORMAT_EDIT);   // edited
        list.AddColumn("C2", 60, ITEM_FORMAT_EDIT, ITEM_FLAGS_DELAY_EDIT);  // by a double click
        list.AddColumn("C3", 60, ITEM_FORMAT_EDIT, ITEM_FLAGS_READ_ONLY);
        return TRUE;
    }
    LRESULT OnEnd(WORD, WORD id, HWND, BOOL&) {
        ended = id;
        EndDialog(id);
        return 0;
    }

    CTestList list;
    int ended = 0;
};

class ListInADialog : public ListFixture {
protected:
    void SetUp() override {
        ListFixture::SetUp();
        std::string error;
        ASSERT_TRUE(RegisterDialogTemplate(
            R"(<dialog id="7981" width="300" height="160" style="WS_POPUP|WS_CAPTION">
                 <control id="1001" class="Edit" style="ES_AUTOHSCROLL|WS_BORDER|WS_TABSTOP" x="7" y="7" width="100" height="14"/>
                 <control id="1002" class="VxCustomCtrl" style="WS_BORDER|WS_TABSTOP" x="7" y="26" width="280" height="100"/>
                 <control id="IDOK" class="Button" style="BS_DEFPUSHBUTTON|WS_TABSTOP" text="确定" x="230" y="135" width="50" height="14"/>
               </dialog>)",
            &error))
            << error;
    }
    static void Press(UINT vk, UINT mods = 0) {
        Testing::PressKey(GetFocus(), vk, mods);
        Testing::Pump();
    }
    static int Focused() { return GetDlgCtrlID(GetFocus()); }
};

TEST_F(ListInADialog, TabPassesTheListAndF2OrEnterEditTheChosenCell) {
    CListDialog dialog;
    CTestList& list = dialog.list;
    std::vector<int> walked;
    bool editedOnArrow = true, editedOnRight = true;
    SetModalDialogHook([&](HWND dlg) {
        SetFocus(GetDlgItem(dlg, kEditId));
        for (UINT mods : {0u, 0u, 0u, static_cast<UINT>(MOD_SHIFT), static_cast<UINT>(MOD_SHIFT)}) {
            Press(VK_TAB, mods);
            walked.push_back(Focused());
        }
        // The list took the keyboard on its first row; the arrows choose, nothing opens.
        EXPECT_EQ(list.Selection(), std::vector<int>{0});
        Press(VK_DOWN);
        editedOnArrow = list.IsEditing();
        EXPECT_EQ(list.Selection(), std::vector<int>{1});
        // Enter edits the row's first editable cell; Tab stores it and opens the next
        // editable one (a cell edited by a double click is one by keys).
        Press(VK_RETURN);
        ASSERT_TRUE(list.IsEditing());
        EXPECT_EQ(list.FocusColumn(), 1);
        Testing::TypeText(GetFocus(), "a");
        Press(VK_TAB);
        ASSERT_TRUE(Testing::PumpUntil([&] { return list.IsEditing(); }, 2000)) << "no editor in the next cell";
        EXPECT_EQ(list.FocusColumn(), 2);
        Testing::TypeText(GetFocus(), "b");
        // After the row's last editable cell (C3 is read-only) Tab goes on to 确定.
        Press(VK_TAB);
        EXPECT_TRUE(Testing::PumpUntil([&] { return Focused() == IDOK; }, 2000)) << "Tab stayed in the list";
        // Back in the list, Left chooses C1 and F2 edits it; Esc stores nothing and
        // leaves the dialog open.
        Press(VK_TAB, MOD_SHIFT);
        EXPECT_EQ(GetFocus(), list.m_hWnd);
        Press(VK_LEFT);
        editedOnRight = list.IsEditing();
        EXPECT_EQ(list.FocusColumn(), 1);
        Press(VK_F2);
        ASSERT_TRUE(list.IsEditing());
        Testing::TypeText(GetFocus(), "z");
        Press(VK_ESCAPE);
        EXPECT_FALSE(list.IsEditing());
        EXPECT_EQ(dialog.ended, 0) << "Esc in the editor closed the dialog";
        // Enter on a chosen cell that is read-only edits the row's first editable one.
        Press(VK_RIGHT);
        Press(VK_RIGHT);
        EXPECT_EQ(list.FocusColumn(), 3);
        Press(VK_RETURN);
        EXPECT_TRUE(list.IsEditing());
        EXPECT_EQ(list.FocusColumn(), 1);
        Press(VK_RETURN);  // stores the cell as it was
        // With no row chosen Enter is the dialog's: its default button.
        list.ResetSelection();
        Press(VK_RETURN);
    });
    EXPECT_EQ(dialog.DoModal(parent), IDOK);
    SetModalDialogHook(nullptr);
    EXPECT_EQ(walked, (std::vector<int>{kPlacedListId, IDOK, kEditId, IDOK, kPlacedListId}));
    EXPECT_FALSE(editedOnArrow) << "an arrow opened an editor";
    EXPECT_FALSE(editedOnRight) << "Left opened an editor";
    ASSERT_EQ(list.stored.size(), 3u);
    EXPECT_EQ(list.stored[0].text, "a");
    EXPECT_EQ(list.stored[1].text, "b");
    EXPECT_EQ(list.stored[1].column, 2);
    EXPECT_EQ(list.stored[2].text, "a");
    EXPECT_EQ(list.stored[2].column, 1);
}

}  // namespace
}  // namespace ListTest
