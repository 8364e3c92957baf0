// The soft keyboard: keys laid out in rows from the skin's key area, a scroll bar when
// they do not fit, selection by the pointer, clicks hit-tested at the click point, Esc
// and focus changes closing it; and the password pad's shuffled digits.
#include "skin/SoftKeyboard.h"

#include <set>

#include "SkinTestSupport.h"
#include "skin/PasswordInput.h"
#include "skin/SkinGdi.h"

namespace SkinTest {
namespace {

constexpr COLORREF kKeyFace = RGB(255, 255, 255);
constexpr COLORREF kKeySelected = RGB(0, 0, 255);
constexpr COLORREF kBackground = RGB(128, 128, 128);

// Fills a keyboard section: a 120 x 70 background, 28 x 20 key units, and a key area
// from (4, 4) to (116, bottom).
void MakeKeyboardSkin(Skin::CSkinElement& section, int bottom) {
    SetBitmap(section, "keybg", WritePicture("kb_bg.png", 120, 70, [](int, int) { return kBackground; }));
    for (int w = 1; w <= 3; ++w) {
        std::string name = "kb_key" + std::to_string(w) + ".png";
        SetImageList(section, "key" + std::to_string(w),
                     WritePicture(name, 2 * 28 * w, 20, [w](int x, int) { return x < 28 * w ? kKeyFace : kKeySelected; }), 2);
    }
    SetPoint(section, "ptLeftTop", 4, 4);
    SetPoint(section, "ptRightBottom", 116, bottom);
}

std::vector<CControlSoftKeybd::CKey> Keys(const std::vector<int>& widths) {
    std::vector<CControlSoftKeybd::CKey> keys;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        CControlSoftKeybd::CKey k;
        k.caption = std::to_string(i);
        k.width = widths[i];
        keys.push_back(k);
    }
    return keys;
}

class SoftKeyboard : public SkinFixture {
protected:
    void SetUp() override {
        SkinFixture::SetUp();
        ASSERT_TRUE(owner.Create(0, RECT{100, 100, 260, 130}, "", WS_POPUP | WS_VISIBLE));
        field = CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 160, 30, owner, 1);
        SetFocus(field);
        keyboard.m_hOwner = owner;
        ASSERT_TRUE(keyboard.Create(CHiddenWindow::GetInstance()));
    }
    void TearDown() override {
        keyboard.Hide();
        if (keyboard.IsWindow()) keyboard.DestroyWindow();
        owner.DestroyWindow();
        SkinFixture::TearDown();
    }
    // Shows the keyboard with the pointer resting on it.
    void ShowWithPointer() {
        ASSERT_TRUE(keyboard.Show());
        RECT rc;
        keyboard.GetWindowRect(&rc);
        SetCursorPos(rc.left + 10, rc.top + 10);
    }
    POINT CentreOf(int key) const {
        RECT rc = keyboard.GetKeyRect(key);
        return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    }

    CRecorder owner;
    HWND field = 0;
    CControlSoftKeybd keyboard{"TestKeys"};
};

TEST_F(SoftKeyboard, KeysFillRowsOfTheKeyArea) {
    MakeKeyboardSkin(Child(skin, "TestKeys"), 66);  // 4 columns, 3 rows
    keyboard.SetKeys(Keys(std::vector<int>(12, 1)));
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(i / 4, keyboard.GetKeys()[static_cast<std::size_t>(i)].row);
        EXPECT_EQ(i % 4, keyboard.GetKeys()[static_cast<std::size_t>(i)].column);
    }
    ShowWithPointer();
    RECT rc;
    keyboard.GetWindowRect(&rc);
    EXPECT_EQ(100, rc.left) << "below the owner's left edge";
    EXPECT_EQ(130, rc.top);
    EXPECT_EQ(120, rc.right - rc.left) << "the size of the background";
    EXPECT_EQ(70, rc.bottom - rc.top);
    EXPECT_EQ(0u, keyboard.GetStyle() & WS_VSCROLL);

    // A key two units wide that does not fit the rest of its row starts the next one.
    keyboard.SetKeys(Keys({1, 1, 1, 2, 1}));
    EXPECT_EQ(1, keyboard.GetKeys()[3].row);
    EXPECT_EQ(0, keyboard.GetKeys()[3].column);
    EXPECT_EQ(2, keyboard.GetKeys()[4].column);
}

TEST_F(SoftKeyboard, RowsThatDoNotFitScroll) {
    MakeKeyboardSkin(Child(skin, "TestKeys"), 46);  // 4 columns, 2 rows
    keyboard.SetKeys(Keys(std::vector<int>(12, 1)));
    ShowWithPointer();
    EXPECT_NE(0u, keyboard.GetStyle() & WS_VSCROLL);
    RECT rc;
    keyboard.GetWindowRect(&rc);
    EXPECT_EQ(120 + GetSystemMetrics(SM_CXVSCROLL) - 3, rc.right - rc.left);
    EXPECT_TRUE(IsRectEmpty(&(rc = keyboard.GetKeyRect(8)))) << "the third row is out of view";

    keyboard.SelectKey(-1);
    EXPECT_EQ(11, keyboard.GetSelectedKey());
    EXPECT_EQ(1, keyboard.GetScrollPos(SB_VERT));
    EXPECT_FALSE(IsRectEmpty(&(rc = keyboard.GetKeyRect(11))));
}

TEST_F(SoftKeyboard, PointerSelectsAndClicksSendTheKeyUnderTheClick) {
    MakeKeyboardSkin(Child(skin, "TestKeys"), 66);
    keyboard.SetKeys(Keys(std::vector<int>(12, 1)));
    ShowWithPointer();
    POINT five = CentreOf(5);
    Testing::SendMouse(keyboard, WM_MOUSEMOVE, five.x, five.y);
    EXPECT_EQ(5, keyboard.GetSelectedKey());
    EXPECT_EQ(kKeySelected, Testing::GetWindowPixel(keyboard, five.x, five.y - 8));
    EXPECT_EQ(kKeyFace, Testing::GetWindowPixel(keyboard, CentreOf(0).x, CentreOf(0).y - 8));

    // The border is no key: the first key is selected.
    Testing::SendMouse(keyboard, WM_MOUSEMOVE, 1, 1);
    EXPECT_EQ(0, keyboard.GetSelectedKey());

    // A click sends the key under it, not the key the last move selected.
    POINT six = CentreOf(6);
    Testing::Click(keyboard, six.x, six.y);
    ASSERT_EQ(1, owner.Count(WM_SOFTKEYBD_KEY));
    EXPECT_EQ(6u, owner.Of(WM_SOFTKEYBD_KEY)[0].w);
    EXPECT_EQ(6, keyboard.GetSelectedKey());
    // A click on the border enters nothing.
    Testing::Click(keyboard, 1, 1);
    EXPECT_EQ(1, owner.Count(WM_SOFTKEYBD_KEY));
}

TEST_F(SoftKeyboard, EscClosesItAndOtherKeysAskTheOwner) {
    MakeKeyboardSkin(Child(skin, "TestKeys"), 66);
    keyboard.SetKeys(Keys(std::vector<int>(4, 1)));
    ShowWithPointer();
    Testing::PressKey(field, 'A');
    ASSERT_EQ(1, owner.Count(WM_SOFTKEYBD_KEYDOWN));
    EXPECT_EQ(static_cast<WPARAM>('A'), owner.Of(WM_SOFTKEYBD_KEYDOWN)[0].w);
    EXPECT_EQ("a", GetWindowText(field)) << "an owner answering 0 lets the key through";

    Testing::PressKey(field, VK_ESCAPE);
    EXPECT_FALSE(keyboard.IsWindowVisible());
    EXPECT_EQ(1, owner.Count(WM_SOFTKEYBD_KEYDOWN)) << "Esc is the keyboard's own";

    // Shown again, it closes when the focus goes to a window outside owner and keyboard.
    ShowWithPointer();
    CRecorder other;
    ASSERT_TRUE(other.Create(0, RECT{400, 400, 500, 430}, "", WS_POPUP | WS_VISIBLE));
    HWND otherField = CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 100, 30, other, 1);
    SetFocus(otherField);
    EXPECT_FALSE(keyboard.IsWindowVisible());
    other.DestroyWindow();
}

TEST_F(SoftKeyboard, PasswordPadIsShuffledUnpredictablyAtEveryOpening) {
    CRecorder dialog;
    ASSERT_TRUE(dialog.Create(0, RECT{100, 100, 300, 200}, "", WS_POPUP | WS_VISIBLE));
    std::set<std::string> orders;
    for (int round = 0; round < 6; ++round) {
        // A new control each time, all within the same second.
        CControlPasswordInput input;
        HWND placeholder = CreateWindowEx(0, "VxCustomCtrl", "", WS_CHILD | WS_VISIBLE, 10, 10, 120, 24, dialog, 7409);
        ASSERT_TRUE(input.SubclassWindow(placeholder));
        ASSERT_TRUE(input.Initialize());
        PointAt(input.GetEditWindow());
        Testing::Click(input.GetEditWindow(), 5, 5);
        const std::vector<std::string>& commands = input.GetKeyCommands();
        ASSERT_EQ(12u, commands.size());
        EXPECT_EQ("backspace", commands[10]);
        EXPECT_EQ("clear", commands[11]);
        std::string digits;
        for (int i = 0; i < 10; ++i) digits += commands[static_cast<std::size_t>(i)];
        std::string sorted = digits;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ("0123456789", sorted);
        orders.insert(digits);
        EXPECT_EQ("←", input.GetSoftKeyboard().GetKeys()[10].caption);
        EXPECT_EQ("清空", input.GetSoftKeyboard().GetKeys()[11].caption);
        input.DestroyWindow();
    }
    // Six shuffles of ten digits agree by chance with odds far below one in a million.
    EXPECT_GE(orders.size(), 5u);
    dialog.DestroyWindow();
}

TEST_F(SoftKeyboard, PasswordPadKeysEditAtTheCaret) {
    CRecorder dialog;
    ASSERT_TRUE(dialog.Create(0, RECT{100, 100, 300, 200}, "", WS_POPUP | WS_VISIBLE));
    CControlPasswordInput input;
    HWND placeholder = CreateWindowEx(0, "VxCustomCtrl", "", WS_CHILD | WS_VISIBLE, 10, 10, 120, 24, dialog, 7409);
    ASSERT_TRUE(input.SubclassWindow(placeholder));
    ASSERT_TRUE(input.Initialize());
    EXPECT_EQ(std::string(41, '\0'), std::string(input.GetPassword().c_str(), 41));
    SetWindowText(input.GetEditWindow(), "1234");
    Testing::Click(input.GetEditWindow(), 5, 5);
    const std::vector<std::string>& commands = input.GetKeyCommands();
    const int seven = static_cast<int>(std::find(commands.begin(), commands.end(), "7") - commands.begin());
    SendMessage(input.GetEditWindow(), EM_SETSEL, 2, 2);
    SendMessage(input, WM_SOFTKEYBD_KEY, static_cast<WPARAM>(seven), 0);
    EXPECT_EQ("12734", std::string(input.GetPassword().View()));
    SendMessage(input, WM_SOFTKEYBD_KEY, 10, 0);  // ←
    EXPECT_EQ("1234", std::string(input.GetPassword().View()));
    SendMessage(input, WM_SOFTKEYBD_KEY, 11, 0);  // 清空
    EXPECT_EQ("", std::string(input.GetPassword().View()));
    dialog.DestroyWindow();
}

}  // namespace
}  // namespace SkinTest

namespace SkinTest {
namespace {

// The shipped skin: every input's keyboard has a picture, and its keys fit without
// scrolling; the push buttons have their face.
// The pad opens below its field unless it would cover the next field there; then it goes
// beside the field, so a click on the next field reaches it (and closes the pad).
TEST_F(SoftKeyboard, PadLeavesTheNextFieldFreeForItsClick) {
    MakeKeyboardSkin(Child(skin, "ControlPassword"), 66);
    CRecorder dialog;
    ASSERT_TRUE(dialog.Create(0, RECT{100, 100, 500, 400}, "", WS_POPUP | WS_VISIBLE));
    dialog.SetForegroundWindow();
    struct Case {
        RECT next;     // the next field, dialog coordinates
        bool below;    // the pad may open below the password field
    };
    const Case cases[] = {
        {{10, 40, 170, 64}, false},   // right under the field: the pad goes beside it
        {{200, 10, 360, 34}, true},   // beside the field: below is free
    };
    for (const Case& c : cases) {
        CControlPasswordInput input;
        HWND placeholder = CreateWindowEx(0, "VxCustomCtrl", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 160, 24, dialog, 7409);
        ASSERT_TRUE(input.SubclassWindow(placeholder));
        ASSERT_TRUE(input.Initialize());
        HWND next = CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, c.next.left, c.next.top,
                                   c.next.right - c.next.left, c.next.bottom - c.next.top, dialog, 7406);
        SetFocus(input.GetEditWindow());
        PointAt(input.GetEditWindow());
        Testing::Click(input.GetEditWindow(), 5, 5);
        const CControlSoftKeybd& pad = input.GetSoftKeyboard();
        ASSERT_TRUE(pad.IsWindowVisible());
        RECT padRect, nextRect, field, overlap;
        pad.GetWindowRect(&padRect);
        GetWindowRect(next, &nextRect);
        GetWindowRect(input, &field);
        EXPECT_FALSE(IntersectRect(&overlap, &padRect, &nextRect)) << "the next field stays free";
        EXPECT_FALSE(IntersectRect(&overlap, &padRect, &field)) << "and so does the password field";
        EXPECT_EQ(padRect.top == field.bottom && padRect.left == field.left, c.below);

        // The click meant for the next field gets there, not to the pad; the pad closes.
        POINT centre{(nextRect.left + nextRect.right) / 2, (nextRect.top + nextRect.bottom) / 2};
        EXPECT_EQ(WindowFromPoint(centre), next);
        PointAt(next);
        Testing::Click(next, 5, 5);
        EXPECT_TRUE(Testing::PumpUntil([&] { return !pad.IsWindowVisible(); }, 1000));
        DestroyWindow(next);
        input.DestroyWindow();
    }
    dialog.DestroyWindow();
}

TEST_F(SoftKeyboard, ShippedSkinFitsEveryPad) {
    std::filesystem::copy(std::string(VX_SOURCE_DIR) + "/resources/skins", ProgramFolder() + "/skins",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(skin.LoadFile(std::string(VX_SOURCE_DIR) + "/resources/config/skin_normal.xml"));
    HBITMAP face = nullptr;
    EXPECT_TRUE(Skin::FindBitmap(Skin::FindSection("button"), "Button", face));
    HIMAGELIST boxes = nullptr;
    EXPECT_TRUE(Skin::FindImageList(Skin::FindSection("button"), "CheckBox", boxes));
    EXPECT_EQ(8, ImageList_GetImageCount(boxes));

    struct Pad {
        const char* section;
        int keys;
        int width;
    } pads[] = {{"ControlPassword", 12, 1}, {"ControlPrice", 15, 1}, {"ControlVolume", 9, 1}, {"ControlInstrument", 8, 3}};
    for (const Pad& pad : pads) {
        CControlSoftKeybd pads(pad.section);
        pads.m_hOwner = owner;
        ASSERT_TRUE(pads.Create(CHiddenWindow::GetInstance()));
        pads.SetKeys(Keys(std::vector<int>(static_cast<std::size_t>(pad.keys), pad.width)));
        ASSERT_TRUE(pads.Show());
        EXPECT_EQ(0u, pads.GetStyle() & WS_VSCROLL) << pad.section;
        RECT rc;
        pads.GetWindowRect(&rc);
        EXPECT_GT(rc.right - rc.left, 60) << pad.section;
        RECT last = pads.GetKeyRect(pad.keys - 1);
        EXPECT_FALSE(IsRectEmpty(&last)) << pad.section;
        EXPECT_LE(last.bottom, rc.bottom - rc.top) << pad.section;
        pads.Hide();
    }
}

}  // namespace
}  // namespace SkinTest
