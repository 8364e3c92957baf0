// The colour button: its swatch (automatic shows the default colour), choices made in
// the popup with the mouse and the keys, the colour dialog behind "更多颜色...", and the
// notifications to the parent with the colour at each.
#include "skin/ColorButton.h"

#include "SkinTestSupport.h"
#include "platform/ui/Shell.h"

namespace SkinTest {
namespace {

// Drives a colour button with simulated mouse and key input, then checks the colour it holds, a
// pixel of its swatch and the notifications its parent gets. The fixture creates the parent, turns
// a plain Button child into the control by subclassing, and copies the button's WM_NOTIFY data
// into notes. Popup tests go through OpenAnd, which queues its steps before clicking, because the
// click returns only after the popup has closed. Codes then reduces the recorded notes to the
// sequence the tests compare.
constexpr int kButtonId = 1301;

class ColorButton : public SkinFixture {
protected:
    void SetUp() override {
        SkinFixture::SetUp();
        parent.reflect = true;
        parent.answer = [this](UINT msg, WPARAM, LPARAM l, LRESULT&) {
            if (msg == WM_NOTIFY) {
                const auto* nm = reinterpret_cast<const ColorButtonNotify*>(l);
                // The id is checked before the copy, because another control's WM_NOTIFY would
                // point to a different structure. The copy is by value, since the sender's
                // structure need not outlive the message.
                if (nm->hdr.idFrom == kButtonId) notes.push_back(*nm);
            }
            return false;
        };
        ASSERT_TRUE(parent.Create(0, RECT{50, 50, 350, 250}, "", WS_POPUP | WS_VISIBLE));
        HWND hwnd = CreateWindowEx(0, "Button", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 60, 24, parent, kButtonId);
        ASSERT_TRUE(button.SubclassWindow(hwnd));
    }
    void TearDown() override {
        // The dialog test's hook captures that test's locals by reference, so it must be gone
        // before another test can open a dialog. TearDown runs even when an assertion ended the
        // test early.
        SetCommonDialogTestHook(nullptr);
        parent.DestroyWindow();
        SkinFixture::TearDown();
    }
    // The button is 60 by 24, so this point lies halfway down and near the left edge.
    COLORREF Swatch() { return Testing::GetWindowPixel(button, 10, 12); }
    // Opens the popup and runs `inside` while it is open.
    void OpenAnd(std::function<void(HWND popup)> inside) {
        // Starting empty makes notes[0] and Codes() describe the latest popup alone.
        notes.clear();
        tasks.Post([this, inside] {
            HWND popup = button.GetPopupWindow();
            // A failed assertion here returns from the lambda only: `inside` is skipped, but the
            // test itself goes on.
            ASSERT_TRUE(popup);
            inside(popup);
        });
        Testing::ClickCenter(button);
        EXPECT_FALSE(button.GetPopupWindow()) << "closed";
    }
    // Chooses an entry by moving to a point 5 pixels inside its top left corner and releasing
    // there. No press is sent to the popup; the release alone makes the choice.
    void ReleaseOn(HWND popup, int entry) {
        RECT rc = button.GetEntryRect(entry);
        Testing::SendMouse(popup, WM_MOUSEMOVE, rc.left + 5, rc.top + 5);
        Testing::SendMouse(popup, WM_LBUTTONUP, rc.left + 5, rc.top + 5);
    }
    std::vector<UINT> Codes() const {
        std::vector<UINT> out;
        for (const auto& n : notes) out.push_back(n.hdr.code);
        return out;
    }

    CRecorder parent;
    CColorButton button;
    CTaskWindow tasks;
    std::vector<ColorButtonNotify> notes;
};

TEST_F(ColorButton, SwatchShowsTheColourOrTheDefault) {
    EXPECT_EQ(COLORBTN_AUTOMATIC, button.GetColor());
    EXPECT_EQ(GetSysColor(COLOR_APPWORKSPACE), Swatch());
    button.SetColor(RGB(255, 0, 0));
    EXPECT_EQ(RGB(255, 0, 0), Swatch());
    button.EnableWindow(FALSE);
    EXPECT_NE(RGB(255, 0, 0), Swatch()) << "a disabled button shows no swatch";
}

TEST_F(ColorButton, ChoicesAndTheirNotifications) {
    const COLORREF blue = RGB(0, 0, 255);
    // The rest of the test relies on cell 13 being blue, so a reordered table stops it here,
    // before the less obvious checks below.
    ASSERT_EQ(blue, CColorButton::CellColor(13));
    OpenAnd([this](HWND popup) { ReleaseOn(popup, 13); });
    EXPECT_EQ(blue, button.GetColor());
    EXPECT_EQ(blue, Swatch());
    EXPECT_EQ((std::vector<UINT>{COLORBTN_DROPDOWN, COLORBTN_CHANGED, COLORBTN_CLOSEUP, COLORBTN_ENDOK}), Codes());
    EXPECT_EQ(COLORBTN_AUTOMATIC, notes[0].clr) << "the colour before the popup";
    // The loop skips note 0, because the drop-down notification goes out before the choice and
    // still carries automatic. The three later ones must carry blue.
    for (std::size_t i = 1; i < notes.size(); ++i) {
        EXPECT_EQ(blue, notes[i].clr);
        EXPECT_EQ(1, notes[i].bColorValid);
    }

    // The same colour again: no change reported.
    OpenAnd([this](HWND popup) { ReleaseOn(popup, 13); });
    // Picking blue over blue drops only the changed code. The popup still ends with ENDOK, since a
    // choice was made.
    EXPECT_EQ((std::vector<UINT>{COLORBTN_DROPDOWN, COLORBTN_CLOSEUP, COLORBTN_ENDOK}), Codes());

    // Automatic: no colour of its own, the swatch shows the default.
    OpenAnd([this](HWND popup) { ReleaseOn(popup, CColorButton::kAutomatic); });
    EXPECT_EQ(COLORBTN_AUTOMATIC, button.GetColor());
    EXPECT_EQ(button.GetDefaultColor(), Swatch());

    // A right press, or a release outside every entry: no choice.
    OpenAnd([](HWND popup) { Testing::SendMouse(popup, WM_RBUTTONDOWN, 5, 5); });
    EXPECT_EQ((std::vector<UINT>{COLORBTN_DROPDOWN, COLORBTN_CLOSEUP, COLORBTN_ENDCANCEL}), Codes());
    OpenAnd([](HWND popup) { Testing::SendMouse(popup, WM_LBUTTONUP, -30, -30); });
    EXPECT_EQ(COLORBTN_ENDCANCEL, Codes().back());
    EXPECT_EQ(COLORBTN_AUTOMATIC, button.GetColor());
}

// Right enters the ring at automatic and goes on to cell 0; Left enters at the other end, on more
// colours, from where Up reaches cell 39. The current colour does not set the starting entry. Keys
// go to the button, not the popup, so the handle is left unused.
TEST_F(ColorButton, KeysMoveAroundTheRing) {
    button.SetColor(RGB(255, 215, 0));  // cell 25, "Gold"
    OpenAnd([this](HWND) {
        Testing::SendKeyDown(button, VK_RIGHT);  // from no entry: automatic
        Testing::SendKeyDown(button, VK_RIGHT);  // cell 0
        Testing::SendKeyDown(button, VK_RETURN);
    });
    EXPECT_EQ(CColorButton::CellColor(0), button.GetColor());

    OpenAnd([this](HWND) {
        Testing::SendKeyDown(button, VK_LEFT);  // from no entry: more colours
        Testing::SendKeyDown(button, VK_UP);    // cell 39
        Testing::SendKeyDown(button, VK_RETURN);
    });
    EXPECT_EQ(CColorButton::CellColor(39), button.GetColor());

    OpenAnd([this](HWND) {
        Testing::SendKeyDown(button, VK_DOWN);
        Testing::SendKeyDown(button, VK_ESCAPE);
    });
    EXPECT_EQ(COLORBTN_ENDCANCEL, Codes().back());
    // Cell 39 is the choice from the popup before; Down moved the highlight, but Escape must not
    // commit it.
    EXPECT_EQ(CColorButton::CellColor(39), button.GetColor());
}

TEST_F(ColorButton, MoreColoursOpensTheColourDialog) {
    bool answer = false;
    COLORREF offered = 0;
    // The captures are by reference, so changing `answer` between the popups turns the same hook
    // from cancelling into accepting.
    SetCommonDialogTestHook([&](CommonDialogRequest& request) {
        if (request.kind != CommonDialogRequest::Color) return false;
        offered = request.color->rgbResult;
        // Red is written even when the hook goes on to report a cancel, which proves that the
        // button ignores the result of a cancelled dialog.
        request.color->rgbResult = RGB(255, 0, 0);  // the table's "Red", chosen in the dialog
        return answer;
    });
    button.SetColor(RGB(1, 2, 3));
    OpenAnd([this](HWND popup) { ReleaseOn(popup, CColorButton::kMoreColors); });
    EXPECT_EQ(RGB(1, 2, 3), offered) << "the dialog starts at the current colour";
    EXPECT_EQ(COLORBTN_ENDCANCEL, Codes().back()) << "cancelled";
    EXPECT_EQ(RGB(1, 2, 3), button.GetColor());

    answer = true;
    OpenAnd([this](HWND popup) { ReleaseOn(popup, CColorButton::kMoreColors); });
    EXPECT_EQ(RGB(255, 0, 0), button.GetColor());
    EXPECT_EQ((std::vector<UINT>{COLORBTN_DROPDOWN, COLORBTN_CHANGED, COLORBTN_CLOSEUP, COLORBTN_ENDOK}), Codes());
}

}  // namespace
}  // namespace SkinTest
