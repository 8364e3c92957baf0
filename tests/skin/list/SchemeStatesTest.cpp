// The states of controls read in both shipped colour schemes, measured on the pictures the
// controls draw (contrast ratios of the accessibility guidelines): a selected row of a
// list stands out from the rows around it at 3:1 along its whole outline, with and
// without the keyboard in the list; a disabled button's text stands out from the button
// at 3:1; a disabled check box's border stands out from the dialog and from the box's face
// at 3:1; the frame that shows where the keyboard is (on a push button, a check box, an
// empty list) stands out at 3:1 from what it is drawn over.
#include <filesystem>

#include "ListTestSupport.h"
#include "ProgramFolder.h"
#include "TextContrast.h"
#include "platform/ui/Dialog.h"
#include "settings/Config.h"
#include "skin/ReadableColour.h"
#include "skin/SkinDialog.h"
#include "skin/SkinElement.h"
#include "skin/SkinGdi.h"

namespace ListTest {
namespace {

constexpr int kDisabledButton = 1001, kDisabledCheck = 1002, kRowsPlace = 1003, kOtherField = 1004, kButton = 1005,
              kCheck = 1006, kEmptyPlace = 1007;

// A push button and a check box, both disabled and both enabled, a list of rows and an
// empty list.
class CStatesDialog : public Skin::CSkinDialog<CStatesDialog> {
public:
    enum { IDD = 7982 };
    CStatesDialog() : CSkinDialog("CStatesDialog") {}
    BEGIN_MSG_MAP(CStatesDialog)
        CHAIN_MSG_MAP(SkinDialog)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInit)
    END_MSG_MAP()
    LRESULT OnInit(UINT, WPARAM, LPARAM, BOOL&) {
        list.Fill(6, 3);
        if (list.SubclassWindow(GetDlgItem(kRowsPlace)) && list.Initialize()) {
            for (int c = 0; c < 3; ++c) list.AddColumn("C" + std::to_string(c), 90);
        }
        empty.Fill(0, 3);
        if (empty.SubclassWindow(GetDlgItem(kEmptyPlace)) && empty.Initialize()) {
            for (int c = 0; c < 3; ++c) empty.AddColumn("C" + std::to_string(c), 90);
        }
        ::Platform::EnableWindow(GetDlgItem(kDisabledButton), FALSE);
        ::Platform::EnableWindow(GetDlgItem(kDisabledCheck), FALSE);
        return TRUE;
    }
    CTestList list, empty;
};

// The pixels of `after` that stand out from `before` at 3:1 and the box round them; the
// pixels that changed at all, and the least contrast among them.
struct Change {
    int standingOut = 0;
    RECT box{};
    int changed = 0;
    double least = 21;
};
Change StandingOut(HBITMAP before, HBITMAP after) {
    SIZE size{};
    GetBitmapSize(before, &size);
    Change change;
    change.box = RECT{size.cx, size.cy, 0, 0};
    for (int y = 0; y < size.cy; ++y) {
        for (int x = 0; x < size.cx; ++x) {
            const double ratio = Skin::ContrastRatio(GetBitmapPixel(before, x, y), GetBitmapPixel(after, x, y));
            if (ratio > 1.05) {
                ++change.changed;
                change.least = std::min(change.least, ratio);
            }
            if (ratio < 3.0) continue;
            ++change.standingOut;
            change.box = RECT{std::min<LONG>(change.box.left, x), std::min<LONG>(change.box.top, y),
                              std::max<LONG>(change.box.right, x + 1), std::max<LONG>(change.box.bottom, y + 1)};
        }
    }
    return change;
}

class SchemeStates : public ListFixture {
protected:
    void SetUp() override {
        ListFixture::SetUp();
        const std::string program = VxTest::ProgramFolder().path.string();
        std::filesystem::copy(std::string(VX_SOURCE_DIR) + "/resources/skins", program + "/skins",
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        std::string error;
        ASSERT_TRUE(RegisterDialogTemplate(
            R"(<dialog id="7982" width="300" height="210" style="WS_POPUP|WS_CAPTION">
                 <control id="1001" class="Button" style="BS_PUSHBUTTON|WS_TABSTOP" text="确定下单" x="7" y="7" width="60" height="16"/>
                 <control id="1002" class="Button" style="BS_AUTOCHECKBOX|WS_TABSTOP" text="以后不再确认" x="80" y="9" width="80" height="12"/>
                 <control id="1003" class="VxCustomCtrl" style="WS_BORDER|WS_TABSTOP" x="7" y="30" width="280" height="100"/>
                 <control id="1004" class="Edit" style="WS_BORDER|WS_TABSTOP" x="170" y="7" width="60" height="14"/>
                 <control id="1005" class="Button" style="BS_PUSHBUTTON|WS_TABSTOP" text="下单" x="240" y="7" width="50" height="16"/>
                 <control id="1006" class="Button" style="BS_AUTOCHECKBOX|WS_TABSTOP" text="以后不再确认" x="7" y="135" width="80" height="12"/>
                 <control id="1007" class="VxCustomCtrl" style="WS_BORDER|WS_TABSTOP" x="7" y="152" width="280" height="50"/>
               </dialog>)",
            &error))
            << error;
        CConfig::GetInstance();  // the settings' skin is rooted once; the test replaces it
        saved = Skin::g_pSkinRoot;
    }
    void TearDown() override {
        Skin::g_pSkinRoot = saved;
        ListFixture::TearDown();
    }
    Skin::CSkinElement* saved = nullptr;
};

TEST_F(SchemeStates, SelectedRowsDisabledTextsBoxesAndTheKeyboardsFramesStandOutInBothSchemes) {
    for (const char* scheme : {"skin_normal.xml", "skin_dark.xml"}) {
        SCOPED_TRACE(scheme);
        Skin::CSkinElement skin;
        ASSERT_TRUE(skin.LoadFile(std::string(VX_SOURCE_DIR) + "/resources/config/" + scheme));
        Skin::g_pSkinRoot = &skin;
        CStatesDialog dialog;
        ASSERT_TRUE(dialog.Create(parent));
        dialog.ShowWindow(SW_SHOW);
        Testing::Pump();
        CTestList& rows = dialog.list;

        // A selected row, with the keyboard in the list and without it, against the
        // same rows unselected: its outline stands out all round.
        for (bool focused : {true, false}) {
            const HWND keyboard = focused ? rows.m_hWnd : GetDlgItem(dialog, kOtherField);
            SetFocus(keyboard);
            rows.ResetSelection();
            Testing::Pump();
            HBITMAP plain = Testing::CaptureWindow(rows);
            rows.SelectItem(2, -1, 0);
            SetFocus(keyboard);
            Testing::Pump();
            ASSERT_EQ(GetFocus(), keyboard);
            HBITMAP selected = Testing::CaptureWindow(rows);
            RECT row{};
            ASSERT_TRUE(rows.GetCellRect(2, -1, row));
            const Change change = StandingOut(plain, selected);
            EXPECT_GE(change.standingOut, (row.right - row.left) + 2 * (row.bottom - row.top))
                << (focused ? "with" : "without") << " the keyboard: " << change.standingOut << " pixels stand out";
            EXPECT_GE(change.box.bottom - change.box.top, row.bottom - row.top - 2) << (focused ? "with" : "without");
            if (change.standingOut == 0) SaveBitmapFile(selected, std::string("states-") + scheme + "-row.png");
            DeleteObject(plain);
            DeleteObject(selected);
        }

        // The frame that shows the keyboard on an enabled push button, on a check box and on
        // an empty list: between the control pictured without the keyboard and with it, every
        // pixel that changed stands out at 3:1 from what it was, and they frame the control
        // (on the list, the whole of it).
        for (int id : {kButton, kCheck, kEmptyPlace}) {
            const HWND control = GetDlgItem(dialog, id);
            const std::string name = id == kEmptyPlace ? "the empty list" : "\"" + GetWindowText(control) + "\"";
            SetFocus(GetDlgItem(dialog, kOtherField));
            Testing::Pump();
            HBITMAP without = Testing::CaptureWindow(control);
            SetFocus(control);
            Testing::Pump();
            ASSERT_EQ(GetFocus(), control);
            HBITMAP with = Testing::CaptureWindow(control);
            const Change change = StandingOut(without, with);
            RECT client{};
            GetClientRect(control, &client);
            const int least = id == kEmptyPlace ? 3 * client.right / 4 : 10, leastHigh = id == kEmptyPlace ? client.bottom / 2 : 8;
            EXPECT_GT(change.changed, 0) << name << " shows nothing of the keyboard";
            EXPECT_GE(change.least, 3.0) << "the keyboard's frame on " << name;
            EXPECT_GE(change.box.right - change.box.left, least) << name;
            EXPECT_GE(change.box.bottom - change.box.top, leastHigh) << name;
            if (change.changed == 0 || change.least < 3.0)
                SaveBitmapFile(with, std::string("states-") + scheme + "-focus-" + std::to_string(id) + ".png");
            DeleteObject(without);
            DeleteObject(with);
        }

        // The texts of the disabled push button and check box.
        for (int id : {kDisabledButton, kDisabledCheck}) {
            const HWND button = GetDlgItem(dialog, id);
            HBITMAP plain = Testing::CaptureWindow(button);
            HBITMAP marked = Testing::CaptureWindowTextMarked(button, RGB(255, 0, 255));
            const std::vector<VxTest::TextSpot> spots = VxTest::FindTextSpots(plain, marked);
            EXPECT_FALSE(spots.empty());
            for (const VxTest::TextSpot& spot : spots)
                EXPECT_GE(spot.ratio, 3.0) << "the disabled text of \"" << GetWindowText(button) << "\"";
            DeleteObject(plain);
            DeleteObject(marked);
        }

        // The disabled check box: its box's border against the dialog around it and against
        // the box's face, as the box is drawn.
        HIMAGELIST boxes = nullptr;
        ASSERT_TRUE(Skin::FindImageList(Skin::FindSection("button"), "CheckBox", boxes));
        int cx = 0, cy = 0;
        ImageList_GetIconSize(boxes, &cx, &cy);
        const HWND check = GetDlgItem(dialog, kDisabledCheck);
        RECT client{};
        GetClientRect(check, &client);
        HBITMAP box = Testing::CaptureWindow(check);
        const int top = (client.bottom - cy) / 2;
        const COLORREF border = GetBitmapPixel(box, 0, top + cy / 2), face = GetBitmapPixel(box, 2, top + 2);
        const COLORREF around = Skin::ControlBackground(nullptr, CStatesDialog::IDD);
        EXPECT_GE(Skin::ContrastRatio(border, around), 3.0) << "the disabled box's border against the dialog";
        EXPECT_GE(Skin::ContrastRatio(border, face), 3.0) << "the disabled box's border against its face";
        DeleteObject(box);
        dialog.DestroyWindow();
    }
}

}  // namespace
}  // namespace ListTest
