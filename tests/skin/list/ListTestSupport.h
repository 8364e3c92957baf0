// Shared pieces of the list tests: a skinned list over a table of texts (with optional
// row identities), a parent window recording the list's WM_NOTIFY records, a stand-in
// for the price and volume inputs, and a fixture that makes them off-screen.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/ui/Application.h"
#include "skin/list/SkinListCtrl.h"

namespace ListTest {

using namespace Platform;
using namespace ListCtrl;

// One notification as the owner (OnListNotify) or the parent (WM_NOTIFY) saw it.
struct Note {
    int code;
    int row;
    int column;  // column index
    std::string title;
};

// A list over rows of texts: rows[row][column index]. Row keys give identities when
// `keyed` is set.
class CTestList : public Skin::CSkinListCtrl {
public:
    CTestList() : CSkinListCtrl("ListCtrl测试") {}

    std::vector<std::vector<std::string>> rows;
    std::vector<int> keys;
    bool keyed = false;
    std::vector<Note> ownerNotes;
    struct Stored {
        int row;
        int column;
        std::string text;
    };
    std::vector<Stored> stored;
    std::vector<std::pair<int, bool>> sorts;
    int reverses = 0;
    std::map<std::pair<int, int>, bool> marked;  // (row, column position): change-marked

    // Rows "r<row>c<index>" over `count` rows and `columns` columns, keys 100 + row.
    void Fill(int count, int columns);
    void InsertRow(int at, std::vector<std::string> row, int key);
    void RemoveRow(int at);

    int virtualRows = -1;  // when set: that many rows, each cell "x"
    std::vector<std::pair<int, int>> asked;  // (row, column index) of every text asked

    int GetItemCount() override { return virtualRows >= 0 ? virtualRows : static_cast<int>(rows.size()); }
    std::string GetItemText(int row, int index) override;
    bool GetItemColors(int row, int position, COLORREF& background, COLORREF& text) override;
    bool SetItemText(int row, int index, const char* text) override;
    void OnListNotify(int row, int index, int code, const CListColumn& column) override {
        ownerNotes.push_back(Note{code, row, index, column.title});
    }
    void SortItems(int index, bool reverse) override { sorts.emplace_back(index, reverse); }
    void ReverseItems() override { ++reverses; }
    std::shared_ptr<const void> GetItemIdentity(int row) override;
    int FindItemByIdentity(const std::shared_ptr<const void>& identity) override;

    // Views of the list's own state for the tests.
    int AnchorRow() const { return m_nAnchorRow; }
    int FocusRow() const { return m_nFocusRow; }
    int FocusColumn() const { return m_nFocusColumn; }
    int SortFlag() const { return m_bSortFlag; }
    int AnimationPixelsLeft() const { return m_nAnimPixelsLeft; }
    bool AnimationImage() const { return m_hAnimImage != nullptr; }
    bool StepAnimation() { return AnimationStep(); }
    void SetRowHeightForTest(int height) {
        m_nRowHeight = height;
        ResetScrollBars(-1, SB_BOTH, false);
    }
    int TotalWidth() const { return m_nTotalWidth; }
    std::vector<int> ColumnIndexes() const;
    std::vector<int> Selection() const { return std::vector<int>(m_setSelected.begin(), m_setSelected.end()); }
    CListEdit& Edit() { return *m_pEdit; }
    CListCombo& Combo() { return *m_pCombo; }
    CListDate& Date() { return *m_pDate; }
    CTitleTip& TitleTip() { return m_TitleTip; }
    CDropArrows& DropArrows() { return m_DropArrows; }
    HIMAGELIST Images() const { return m_hImages; }
    HFONT LinkFont() const { return m_hLinkFont; }
    CHeaderDragImage& DragImage() { return m_DragImage; }
    bool RubberBand() const { return m_bRubberBand != 0; }
};

// A parent window keeping copies of the list's WM_NOTIFY records.
class CParent : public CWindowImpl<CParent> {
public:
    DECLARE_WND_CLASS("VxListTestParent")
    BEGIN_MSG_MAP(CParent)
        MESSAGE_HANDLER(WM_NOTIFY, OnNotify)
    END_MSG_MAP()
    LRESULT OnNotify(UINT, WPARAM, LPARAM l, BOOL&) {
        const CListNotify* n = reinterpret_cast<const CListNotify*>(l);
        notes.push_back(Note{static_cast<int>(n->hdr.code), n->item, n->subItem, std::string()});
        return 0;
    }
    std::vector<int> Codes() const;
    std::vector<Note> notes;
};

// Stands in for the price and volume inputs: an edit field that reports Tab, Enter and
// Esc with WM_EDIT_KEY_END and its focus loss with WM_EDIT_DONE, as those inputs do.
class CFakeInput : public Skin::CListCellInput, public CWindowImpl<CFakeInput, CEdit> {
public:
    BEGIN_MSG_MAP(CFakeInput)
        MESSAGE_HANDLER(WM_CHAR, OnChar)
        MESSAGE_HANDLER(WM_KILLFOCUS, OnKillFocus)
    END_MSG_MAP()
    ~CFakeInput() override;
    HWND Create(HWND list, const RECT& rc, std::function<VxDataType::CVxTypeInstrumentID()> instrument) override;
    HWND GetWindow() const override { return m_hWnd; }
    void SetValue(double value, int decimals) override;
    std::string GetValueText() override { return GetWindowText(); }
    LRESULT OnChar(UINT, WPARAM ch, LPARAM, BOOL& handled);
    LRESULT OnKillFocus(UINT, WPARAM newFocus, LPARAM, BOOL& handled);

    double shownValue = 0;
    int shownDecimals = -1;
    int creates = 0;
    std::function<VxDataType::CVxTypeInstrumentID()> instrumentSource;

private:
    HWND m_hList = 0;
};

class ListFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Makes the list (400 x 300, or the size given) with `columns` columns of 80 pixels
    // (titles "C<index>") and `count` rows.
    void Make(int columns, int count, int width = 400, int height = 300);
    // Middle of a cell / of a header column in list client coordinates.
    POINT CellPoint(int row, int position);
    POINT HeaderPoint(int position, int dx = 0);
    void Click(POINT pt, WPARAM keys = 0);

    CParent parent;
    CTestList list;
    static constexpr int kListId = 1234;
};

// Pixels: true when c is close to the expected colour.
bool Near(COLORREF c, COLORREF expected, int tolerance = 12);

}  // namespace ListTest
