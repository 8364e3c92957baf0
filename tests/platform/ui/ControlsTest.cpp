// Standard controls report to their parent with the notification codes the GUI code
// expects, and answer their messages; programmatic changes stay quiet where the
// platform's controls are quiet.
#include "TempDir.h"
#include "UiTestSupport.h"

#include "platform/AtomicFile.h"
#include "platform/ui/BitmapButton.h"
#include "platform/ui/CaretRest.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Gdi.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWindow>

#include <algorithm>
#include <cstring>

namespace UiTest {
namespace {

class Controls : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        ASSERT_TRUE(parent.Create(0, CRect(50, 50, 550, 450), "controls", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
        parent.SetForegroundWindow();
    }
    void TearDown() override {
        if (parent.IsWindow()) parent.DestroyWindow();
        UiFixture::TearDown();
    }
    CRecorderWindow parent;
};

TEST_F(Controls, EditReportsChangesAndFocusAndLimitsGbkBytes) {
    CEdit edit;
    ASSERT_TRUE(edit.Create(parent, CRect(10, 10, 200, 34), "", WS_VISIBLE | WS_BORDER | WS_TABSTOP, 0, 101));
    edit.SetFocus();
    Testing::Pump();
    EXPECT_EQ(parent.Commands(101).front(), EN_SETFOCUS);
    edit.SetLimitText(5);
    Testing::TypeText(edit, "ab中文");  // 2 + 2 bytes fit, the second Chinese character would make 6
    EXPECT_EQ(edit.GetWindowText(), "ab中");
    std::vector<UINT> codes = parent.Commands(101);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_CHANGE), 3);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_MAXTEXT), 1);

    // Setting the text notifies too; the selection counts characters.
    edit.SetWindowText("价格1234");
    EXPECT_EQ(parent.Commands(101).back(), EN_CHANGE);
    edit.SetSel(2, -1);
    int start = 0, end = 0;
    edit.GetSel(start, end);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 6);
    edit.ReplaceSel("9");
    EXPECT_EQ(edit.GetWindowText(), "价格9");

    CEdit number;
    ASSERT_TRUE(number.Create(parent, CRect(10, 40, 200, 64), "", WS_VISIBLE | ES_NUMBER | WS_TABSTOP, 0, 102));
    // A refused character says why, and nothing typed after it joins the number until the
    // trader edits (Backspace here); a text that is no number is refused when pasted too.
    Testing::TypeText(number, "1a2.");
    EXPECT_EQ(number.GetWindowText(), "1");
    EXPECT_EQ(EditBalloonTipText(number), "不能接受的字符\n只能在此处输入数字。");
    Testing::PressKey(number, VK_BACK);
    EXPECT_EQ(EditBalloonTipText(number), "");
    Testing::TypeText(number, "12");
    EXPECT_EQ(number.GetWindowText(), "12");
    number.ReplaceSel("3.7");
    EXPECT_EQ(number.GetWindowText(), "12");
    EXPECT_NE(EditBalloonTipText(number), "");
    EXPECT_TRUE(number.HideBalloonTip());
    EXPECT_FALSE(number.HideBalloonTip()) << "none shown";
    EXPECT_EQ(parent.Commands(101).back(), EN_KILLFOCUS);
}

// EM_POSFROMCHAR names where the field draws each character: the first and the last
// dark columns of the drawn text lie at the positions of its first character and of its
// end, left- or right-aligned, and asking keeps the selection.
// A text is read whole whatever its length, also where a character of several bytes
// meets the end of a short buffer: in an edit, a static and a window's title.
// A password field is read without copies and emptied with its buffer overwritten: the
// field's own text (which the test shares, as Qt shares texts) is zeros afterwards.
// Counts the paints of a widget.
class CPaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// The caret of the field with the keyboard blinks while keys come and rests (stays shown,
// repainting nothing) once none came for the rest time; the next key makes it blink again.
TEST_F(Controls, TheCaretRestsWhenNoInputComesAndBlinksAgainAtTheNextKey) {
    CEdit edit;
    ASSERT_TRUE(edit.Create(parent, CRect(10, 10, 200, 34), "caret", WS_VISIBLE | WS_BORDER | WS_TABSTOP, 0, 101));
    edit.SetFocus();
    QLineEdit* line = nullptr;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* candidate = qobject_cast<QLineEdit*>(widget); candidate && candidate->text() == QStringLiteral("caret"))
            line = candidate;
    ASSERT_NE(line, nullptr);
    ASSERT_NE(line->window()->windowHandle(), nullptr);
    CPaintCounter counter;
    line->installEventFilter(&counter);
    const auto press = [&] {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
        QCoreApplication::sendEvent(line->window()->windowHandle(), &key);
    };
    const auto blinks = [&] {
        counter.paints = 0;
        return Testing::PumpUntil([&] { return counter.paints >= 2; }, 5000);
    };
    const auto rests = [&] {
        Testing::Pump();
        counter.paints = 0;
        Testing::PumpUntil([] { return false; }, 1200);  // two blinks' time
        return counter.paints == 0;
    };
    RestCaretWhenIdle(1500);
    press();
    EXPECT_TRUE(blinks()) << "the caret does not blink while keys come";
    ASSERT_TRUE(Testing::PumpUntil(rests, 15000)) << "the caret never rests";
    press();
    EXPECT_TRUE(blinks()) << "a key did not make the caret blink again";
    RestCaretWhenIdle();
}

TEST_F(Controls, APasswordFieldIsReadWithoutCopiesAndItsBufferOverwrittenWhenWiped) {
    CEdit edit;
    ASSERT_TRUE(edit.Create(parent, CRect(10, 10, 200, 34), "", WS_VISIBLE | WS_BORDER | ES_PASSWORD, 0, 101));
    const std::string typed = "pw中文\xF0\x9F\x98\x80z";  // 2 + 3 + 3 + 4 + 1 bytes, 7 UTF-16 units
    edit.SetWindowText(typed);
    QLineEdit* line = nullptr;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* candidate = qobject_cast<QLineEdit*>(widget); candidate && candidate->text() == QString::fromStdString(typed))
            line = candidate;
    ASSERT_NE(line, nullptr);

    const struct {
        std::size_t room;
        const char* expected;
    } reads[] = {
        {64, "pw中文\xF0\x9F\x98\x80z"},
        {14, "pw中文\xF0\x9F\x98\x80z"},  // 13 bytes and the terminator
        {13, "pw中文\xF0\x9F\x98\x80"},   // the last byte does not fit
        {12, "pw中文"},                   // nor does the whole of the four-byte character
        {6, "pw中"},
        {5, "pw"},
        {1, ""},
    };
    for (const auto& read : reads) {
        char out[64];
        std::memset(out, 'x', sizeof out);
        const std::size_t n = CopyEditSecret(edit, out, read.room);
        EXPECT_EQ(std::string(out, n), read.expected) << read.room;
        EXPECT_EQ(out[n], '\0') << read.room;
    }

    const QString held = line->text();
    ASSERT_EQ(held.size(), 7);
    WipeEditSecret(edit);
    EXPECT_EQ(edit.GetWindowTextLength(), 0);
    EXPECT_TRUE(std::all_of(held.begin(), held.end(), [](QChar c) { return c.unicode() == 0; }))
        << "the field's buffer still holds " << held.toStdString();
}

TEST_F(Controls, TextsOfEveryLengthAreReadWhole) {
    CEdit edit;
    ASSERT_TRUE(edit.Create(parent, CRect(10, 10, 200, 34), "", WS_VISIBLE | WS_BORDER));
    const HWND label = CreateWindowEx(0, "Static", "", WS_CHILD | WS_VISIBLE, 10, 40, 200, 24, parent, 0);
    ASSERT_TRUE(label);
    for (const std::string unit : {"a", "中", "\xF0\x9F\x98\x80"}) {  // 1, 3 and 4 bytes
        std::vector<int> lengths = {0, 1, 1000};
        for (int length = 110; length <= 140; ++length) lengths.push_back(length);
        for (int length : lengths) {
            std::string text;
            for (int i = 0; text.size() + unit.size() <= static_cast<std::size_t>(length); ++i) text += i % 2 ? unit : "x";
            for (HWND window : {static_cast<HWND>(edit), label, static_cast<HWND>(parent)}) {
                SetWindowText(window, text);
                EXPECT_EQ(GetWindowText(window), text) << text.size() << " bytes";
            }
        }
    }
}

TEST_F(Controls, EditNamesWhereItDrawsEachCharacter) {
    for (DWORD align : {DWORD(0), ES_RIGHT}) {
        CEdit edit;
        ASSERT_TRUE(edit.Create(parent, CRect(10, 10, 200, 34), "8888.8", WS_VISIBLE | WS_BORDER | align, WS_EX_CLIENTEDGE, 103));
        edit.SetFocus();
        edit.SetSel(2, 4);
        std::vector<int> xs;
        for (int i = 0; i <= 7; ++i) {
            const LRESULT pos = edit.SendMessage(EM_POSFROMCHAR, static_cast<WPARAM>(i));
            xs.push_back(static_cast<short>(LOWORD(pos)));
            EXPECT_GE(static_cast<short>(HIWORD(pos)), 0);
        }
        EXPECT_EQ(xs[7], xs[6]) << "past the end is the end";
        for (int i = 0; i < 6; ++i) EXPECT_LT(xs[i], xs[i + 1]) << i;
        int start = 0, end = 0;
        edit.GetSel(start, end);
        EXPECT_EQ(start, 2);
        EXPECT_EQ(end, 4);
        // Dark text pixels outside the selection (columns of "88" and ".8").
        edit.SetSel(-1, 0);
        RECT client;
        edit.GetClientRect(&client);
        int first = client.right, last = -1;
        const Testing::WindowPicture shown(edit);
        for (int x = 0; x < client.right; ++x) {
            for (int y = 0; y < client.bottom; ++y) {
                const COLORREF c = shown.Pixel(x, y);
                if (GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
            }
        }
        EXPECT_NEAR(first, xs[0], 2) << align;
        EXPECT_NEAR(last, xs[6], 3) << align;
        edit.DestroyWindow();
    }
}

// A parent that colours its controls as a skin does: a brush (or none) and a font
// selected into the control's context.
class CColouringParent : public CWindowImpl<CColouringParent> {
public:
    DECLARE_WND_CLASS("VxTestColouringParent")
    BEGIN_MSG_MAP(CColouringParent)
        MESSAGE_HANDLER(WM_CTLCOLORSTATIC, OnCtlColor)
        MESSAGE_HANDLER(WM_CTLCOLOREDIT, OnCtlColor)
    END_MSG_MAP()
    LRESULT OnCtlColor(UINT, WPARAM w, LPARAM, BOOL&) {
        if (font) SelectObject(reinterpret_cast<HDC>(w), font);
        return reinterpret_cast<LRESULT>(brush);
    }
    HBRUSH brush = nullptr;
    HFONT font = nullptr;
};

// An edit draws in the font it was given, whatever font its parent selects while
// colouring it (a statement keeps its fixed-width face in a skinned dialog); and a
// control the parent stops colouring goes back to the plain background (a scheme
// changed from dark to light leaves no dark field behind).
TEST_F(Controls, AnEditKeepsItsFontAndLosesAColourItsParentNoLongerGives) {
    CColouringParent colouring;
    ASSERT_TRUE(colouring.Create(parent, CRect(0, 0, 400, 200), "", WS_CHILD | WS_VISIBLE));
    HFONT large = CreateFont(-24, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "");
    HFONT small = CreateFont(-8, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "");
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    CEdit edit;
    ASSERT_TRUE(edit.Create(colouring, CRect(10, 10, 390, 60), "8888888888", WS_VISIBLE | ES_READONLY, 0, 104));
    edit.SetFont(large);
    const auto endOfText = [&] {
        Testing::Pump();
        return static_cast<short>(LOWORD(edit.SendMessage(EM_POSFROMCHAR, 10)));
    };
    const int wide = endOfText();
    colouring.font = small;
    colouring.brush = red;
    edit.Invalidate();
    EXPECT_EQ(endOfText(), wide) << "the parent's font replaced the edit's own";
    EXPECT_EQ(Testing::GetWindowPixel(edit, 370, 40), RGB(255, 0, 0));

    colouring.brush = nullptr;
    edit.Invalidate();
    Testing::Pump();
    EXPECT_EQ(Testing::GetWindowPixel(edit, 370, 40), GetSysColor(COLOR_WINDOW)) << "the parent's old colour stayed";
    edit.DestroyWindow();
    colouring.DestroyWindow();
    for (HGDIOBJ o : {HGDIOBJ(large), HGDIOBJ(small), HGDIOBJ(red)}) DeleteObject(o);
}

// An edit subclass that takes Enter itself and lets digits through only.
class CDigitsEdit : public CWindowImpl<CDigitsEdit, CEdit> {
public:
    BEGIN_MSG_MAP(CDigitsEdit)
        MESSAGE_HANDLER(WM_CHAR, OnChar)
        MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
    END_MSG_MAP()
    LRESULT OnChar(UINT, WPARAM w, LPARAM, BOOL& handled) {
        handled = !(w >= '0' && w <= '9');
        return 0;
    }
    LRESULT OnKeyDown(UINT, WPARAM w, LPARAM, BOOL& handled) {
        if (w == VK_UP) ++ups;
        handled = w == VK_UP;
        return 0;
    }
    int ups = 0;
};

TEST_F(Controls, SubclassedEditDecidesWhichKeysAndCharactersReachTheField) {
    CEdit edit;
    ASSERT_TRUE(edit.Create(parent, CRect(10, 10, 200, 34), "", WS_VISIBLE | WS_BORDER, 0, 103));
    CDigitsEdit digits;
    ASSERT_TRUE(digits.SubclassWindow(edit));
    Testing::TypeText(edit, "4x2-");
    Testing::PressKey(edit, VK_UP);
    EXPECT_EQ(edit.GetWindowText(), "42");
    EXPECT_EQ(digits.ups, 1);
    digits.UnsubclassWindow();
    Testing::TypeText(edit, "x");
    EXPECT_EQ(edit.GetWindowText(), "42x");
}

TEST_F(Controls, ButtonsClickAndCheckAsTheirStylesSay) {
    CButton push, check, radio1, radio2, manual;
    ASSERT_TRUE(push.Create(parent, CRect(10, 10, 100, 34), "下单", WS_VISIBLE | BS_PUSHBUTTON, 0, 201));
    ASSERT_TRUE(check.Create(parent, CRect(10, 40, 100, 60), "自动", WS_VISIBLE | BS_AUTOCHECKBOX, 0, 202));
    ASSERT_TRUE(radio1.Create(parent, CRect(10, 70, 100, 90), "买", WS_VISIBLE | BS_AUTORADIOBUTTON | WS_GROUP, 0, 203));
    ASSERT_TRUE(radio2.Create(parent, CRect(10, 100, 100, 120), "卖", WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 204));
    ASSERT_TRUE(manual.Create(parent, CRect(10, 130, 100, 150), "手动", WS_VISIBLE | BS_CHECKBOX | WS_GROUP, 0, 205));
    EXPECT_EQ(GetClassName(push), "Button");

    Testing::ClickCenter(push);
    EXPECT_EQ(parent.Commands(201), std::vector<UINT>{BN_CLICKED});

    check.SetCheck(BST_CHECKED);  // quiet
    EXPECT_TRUE(parent.Commands(202).empty());
    Testing::ClickCenter(check);
    EXPECT_EQ(check.GetCheck(), static_cast<int>(BST_UNCHECKED));
    EXPECT_EQ(parent.Commands(202), std::vector<UINT>{BN_CLICKED});

    Testing::ClickCenter(radio1);
    Testing::ClickCenter(radio2);
    EXPECT_EQ(radio1.GetCheck(), static_cast<int>(BST_UNCHECKED));
    EXPECT_EQ(radio2.GetCheck(), static_cast<int>(BST_CHECKED));

    Testing::ClickCenter(manual);  // not automatic: the parent decides
    EXPECT_EQ(manual.GetCheck(), static_cast<int>(BST_UNCHECKED));
    EXPECT_EQ(parent.Commands(205), std::vector<UINT>{BN_CLICKED});

    push.EnableWindow(FALSE);
    push.Click();
    EXPECT_EQ(parent.Commands(201).size(), 1u);
}

TEST_F(Controls, ComboAndListReportUserChoicesOnly) {
    CComboBox combo;
    ASSERT_TRUE(combo.Create(parent, CRect(10, 10, 200, 200), "", WS_VISIBLE | CBS_DROPDOWNLIST | CBS_SORT, 0, 301));
    RECT rc;
    combo.GetClientRect(&rc);
    EXPECT_LT(rc.bottom, 60);  // a closed combo keeps its own height
    combo.AddString("郑商所");
    combo.AddString("大商所");
    combo.AddString("Apple");
    EXPECT_EQ(combo.GetLBText(0), "Apple");
    EXPECT_EQ(combo.FindStringExact(-1, "apple"), 0);
    combo.SetItemData(1, 77);
    combo.SetCurSel(0);
    EXPECT_TRUE(parent.Commands(301).empty());
    combo.SetFocus();
    Testing::PressKey(combo, VK_DOWN);
    EXPECT_EQ(combo.GetCurSel(), 1);
    EXPECT_EQ(combo.GetItemData(1), 77);
    std::vector<UINT> codes = parent.Commands(301);
    EXPECT_NE(std::find(codes.begin(), codes.end(), CBN_SELCHANGE), codes.end());
    EXPECT_EQ(combo.GetWindowText(), combo.GetLBText(1));
    EXPECT_EQ(combo.SetCurSel(9), CB_ERR);

    // An editable combo: its edit field is a child window of its own.
    CComboBox editable;
    ASSERT_TRUE(editable.Create(parent, CRect(220, 10, 400, 200), "", WS_VISIBLE | CBS_DROPDOWN | CBS_UPPERCASE, 0, 303));
    editable.AddString("CU2405");
    HWND edit = editable.GetWindow(GW_CHILD);
    ASSERT_NE(edit, 0u);
    EXPECT_EQ(GetClassName(edit), "Edit");
    COMBOBOXINFO info;
    ASSERT_TRUE(GetComboBoxInfo(editable, &info));
    EXPECT_EQ(info.hwndItem, edit);
    EXPECT_GT(info.rcButton.left, info.rcItem.left);
    Testing::TypeText(edit, "cu24");
    EXPECT_EQ(editable.GetWindowText(), "CU24");
    codes = parent.Commands(303);
    EXPECT_EQ(codes.front(), CBN_SETFOCUS);
    EXPECT_NE(std::find(codes.begin(), codes.end(), CBN_EDITCHANGE), codes.end());
    editable.DestroyWindow();
    EXPECT_FALSE(IsWindow(edit));

    CListBox list;
    ASSERT_TRUE(list.Create(parent, CRect(10, 220, 200, 380), "", WS_VISIBLE | LBS_NOTIFY | WS_BORDER, 0, 302));
    for (const char* s : {"一", "二", "三"}) list.AddString(s);
    list.SetCurSel(2);
    EXPECT_TRUE(parent.Commands(302).empty());
    EXPECT_EQ(list.GetText(2), "三");
    list.SetFocus();
    Testing::Pump();
    Testing::PressKey(list, VK_UP);
    EXPECT_EQ(list.GetCurSel(), 1);
    codes = parent.Commands(302);
    EXPECT_NE(std::find(codes.begin(), codes.end(), LBN_SELCHANGE), codes.end());
}

// A composite window handling its edit field's keys in its own map (map 1).
class CComposite : public CWindowImpl<CComposite> {
public:
    CComposite() : m_edit("Edit", this, 1) {}
    BEGIN_MSG_MAP(CComposite)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
    ALT_MSG_MAP(1)
        MESSAGE_HANDLER(WM_CHAR, OnEditChar)
    END_MSG_MAP()
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
        m_edit.Create(m_hWnd, CRect(0, 0, 100, 24), "", WS_VISIBLE | WS_BORDER, 0, 1);
        return 0;
    }
    LRESULT OnEditChar(UINT, WPARAM w, LPARAM, BOOL& handled) {
        handled = w == '-';
        if (handled) ++minus;
        return 0;
    }
    CContainedWindowT<CEdit> m_edit;
    int minus = 0;
};

TEST_F(Controls, ContainedWindowsRouteToTheirOwnersAlternateMap) {
    CComposite composite;
    ASSERT_TRUE(composite.Create(parent, CRect(10, 10, 200, 60), "", WS_CHILD | WS_VISIBLE));
    Testing::TypeText(composite.m_edit, "1-2");
    EXPECT_EQ(composite.m_edit.GetWindowText(), "12");
    EXPECT_EQ(composite.minus, 1);
}

class CImageButton : public CBitmapButtonImpl<CImageButton> {
public:
    CImageButton() : CBitmapButtonImpl(BMPBTN_HOVER | BMPBTN_AUTOSIZE | BMPBTN_SHAREIMAGELISTS) {}
    BEGIN_MSG_MAP(CImageButton)
        CHAIN_MSG_MAP(CBitmapButtonImpl<CImageButton>)
    END_MSG_MAP()
};

// Four solid images: normal red, pushed green, hover blue, disabled grey.
HIMAGELIST MakeStateImages() {
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    CBitmap strip;
    strip.CreateCompatibleBitmap(mem, 80, 20);
    HGDIOBJ old = mem.SelectBitmap(strip);
    const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(128, 128, 128)};
    for (int i = 0; i < 4; ++i) {
        CRect r(i * 20, 0, i * 20 + 20, 20);
        mem.FillSolidRect(&r, colours[i]);
    }
    mem.SelectBitmap(old);
    HIMAGELIST il = ImageList_Create(20, 20, ILC_COLOR32, 4, 0);
    ImageList_AddMasked(il, strip, CLR_NONE);
    return il;
}

TEST_F(Controls, BitmapButtonsTrackHoverAndPressAndClickOnlyWhenReleasedInside) {
    CButton button;
    ASSERT_TRUE(button.Create(parent, CRect(10, 10, 100, 40), "确定", WS_VISIBLE | BS_PUSHBUTTON, 0, 701));
    HIMAGELIST il = MakeStateImages();
    CImageButton image;
    ASSERT_TRUE(image.SubclassWindow(button));
    image.SetImageList(il);
    image.SetImages(0, 1, 2, 3);
    EXPECT_EQ(button.GetStyle() & BS_TYPEMASK, BS_OWNERDRAW);
    RECT rc;
    button.GetClientRect(&rc);
    EXPECT_EQ(rc.right, 20);  // sized to one image
    EXPECT_EQ(Testing::GetWindowPixel(button, 10, 10), RGB(255, 0, 0));
    Testing::SendMouse(button, WM_MOUSEMOVE, 10, 10);
    EXPECT_EQ(Testing::GetWindowPixel(button, 10, 10), RGB(0, 0, 255));
    Testing::SendMouse(button, WM_LBUTTONDOWN, 10, 10, MK_LBUTTON);
    EXPECT_EQ(GetCapture(), button.m_hWnd);
    EXPECT_EQ(Testing::GetWindowPixel(button, 10, 10), RGB(0, 255, 0));
    // Dragged out and released outside: no click.
    Testing::SendMouse(button, WM_MOUSEMOVE, 60, 60, MK_LBUTTON);
    EXPECT_EQ(Testing::GetWindowPixel(button, 10, 10), RGB(0, 0, 255));
    Testing::SendMouse(button, WM_LBUTTONUP, 60, 60, 0);
    EXPECT_EQ(GetCapture(), 0u);
    EXPECT_TRUE(parent.Commands(701).empty());
    Testing::Click(button, 10, 10);
    EXPECT_EQ(parent.Commands(701), std::vector<UINT>{BN_CLICKED});
    button.EnableWindow(FALSE);
    EXPECT_EQ(Testing::GetWindowPixel(button, 10, 10), RGB(128, 128, 128));
    button.DestroyWindow();
    ImageList_Destroy(il);
}

// Answers TCN_SELCHANGING with a refusal while `refuse` is set.
class CTabParent : public CRecorderWindow {
public:
    BEGIN_MSG_MAP(CTabParent)
        NOTIFY_CODE_HANDLER(TCN_SELCHANGING, OnChanging)
        CHAIN_MSG_MAP(CRecorderWindow)
    END_MSG_MAP()
    LRESULT OnChanging(int, NMHDR*, BOOL&) {
        selAtChanging = CTabCtrl(tab).GetCurSel();
        notifyCodes.push_back(TCN_SELCHANGING);
        return refuse ? TRUE : FALSE;
    }
    HWND tab = 0;
    bool refuse = false;
    int selAtChanging = -2;
};

TEST_F(Controls, TabsTreesAndUpDownsNotifyWithVetoes) {
    CTabParent host;
    ASSERT_TRUE(host.Create(parent, CRect(0, 0, 480, 380), "", WS_CHILD | WS_VISIBLE));
    CTabCtrl tab;
    ASSERT_TRUE(tab.Create(host, CRect(0, 0, 300, 100), "", WS_VISIBLE, 0, 401));
    host.tab = tab;
    tab.InsertItem(0, "行情", 10);
    tab.InsertItem(1, "委托", 11);
    EXPECT_EQ(tab.GetCurSel(), 0);
    RECT item;
    ASSERT_TRUE(tab.GetItemRect(1, &item));
    host.refuse = true;
    Testing::Click(tab, (item.left + item.right) / 2, (item.top + item.bottom) / 2);
    EXPECT_EQ(tab.GetCurSel(), 0);
    EXPECT_EQ(host.selAtChanging, 0);
    host.refuse = false;
    Testing::Click(tab, (item.left + item.right) / 2, (item.top + item.bottom) / 2);
    EXPECT_EQ(tab.GetCurSel(), 1);
    EXPECT_EQ(host.notifyCodes, (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGING, TCN_SELCHANGE}));
    TCITEM ti;
    ti.mask = TCIF_PARAM | TCIF_TEXT;
    tab.GetItem(1, &ti);
    EXPECT_EQ(ti.lParam, 11);
    EXPECT_EQ(ti.text, "委托");

    host.notifyCodes.clear();
    CTreeViewCtrl tree;
    ASSERT_TRUE(tree.Create(host, CRect(0, 110, 200, 300), "", WS_VISIBLE | TVS_HASBUTTONS, 0, 402));
    HTREEITEM root = tree.InsertItem("交易");
    HTREEITEM leaf = tree.InsertItem("下单", root, TVI_LAST, 5);
    tree.Expand(root);
    EXPECT_EQ(tree.GetChildItem(root), leaf);
    EXPECT_EQ(tree.GetParentItem(leaf), root);
    EXPECT_EQ(tree.GetItemData(leaf), 5);
    EXPECT_EQ(tree.GetCount(), 2u);
    tree.SelectItem(leaf);
    EXPECT_EQ(tree.GetSelectedItem(), leaf);
    EXPECT_EQ(host.notifyCodes, (std::vector<UINT>{TVN_SELCHANGING, TVN_SELCHANGED}));

    host.notifyCodes.clear();
    CEdit buddy;
    ASSERT_TRUE(buddy.Create(host, CRect(220, 110, 300, 134), "", WS_VISIBLE, 0, 403));
    CUpDownCtrl spin;
    ASSERT_TRUE(spin.Create(host, CRect(0, 0, 16, 24), "", WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT, 0, 404));
    spin.SetBuddy(buddy);
    spin.SetRange32(0, 10);
    spin.SetPos32(9);
    EXPECT_EQ(buddy.GetWindowText(), "9");
    RECT spinRect;
    spin.GetClientRect(&spinRect);
    for (int i = 0; i < 3; ++i) Testing::Click(spin, spinRect.right / 2, 2);  // the upper arrow
    EXPECT_EQ(spin.GetPos32(), 10);
    EXPECT_EQ(buddy.GetWindowText(), "10");
    EXPECT_EQ(std::count(host.notifyCodes.begin(), host.notifyCodes.end(), UDN_DELTAPOS), 3);
    EXPECT_GE(host.Count(WM_VSCROLL), 1);
}

TEST_F(Controls, ProgressTrackbarAndDateTimeKeepTheirValues) {
    CProgressBarCtrl progress;
    ASSERT_TRUE(progress.Create(parent, CRect(10, 10, 200, 30), "", WS_VISIBLE, 0, 501));
    progress.SetRange32(0, 200);
    EXPECT_EQ(progress.SetPos(50), 0);
    EXPECT_EQ(progress.OffsetPos(25), 50);
    EXPECT_EQ(progress.GetPos(), 75);

    CTrackBarCtrl track;
    ASSERT_TRUE(track.Create(parent, CRect(10, 40, 200, 70), "", WS_VISIBLE, 0, 502));
    track.SetRange(0, 230);
    track.SetPos(100);
    EXPECT_EQ(track.GetPos(), 100);
    EXPECT_EQ(parent.Count(WM_HSCROLL), 0);
    track.SetFocus();
    Testing::PressKey(track, VK_RIGHT);
    EXPECT_EQ(track.GetPos(), 101);
    ASSERT_NE(parent.Last(WM_HSCROLL), nullptr);
    EXPECT_EQ(static_cast<HWND>(parent.Last(WM_HSCROLL)->l), track.m_hWnd);

    CDateTimePickerCtrl date;
    ASSERT_TRUE(date.Create(parent, CRect(10, 80, 200, 104), "", WS_VISIBLE | DTS_SHOWNONE, 0, 503));
    SYSTEMTIME st;
    st.wYear = 2024, st.wMonth = 2, st.wDay = 29, st.wHour = 21, st.wMinute = 5;
    EXPECT_TRUE(date.SetSystemTime(GDT_VALID, &st));
    SYSTEMTIME back;
    EXPECT_EQ(date.GetSystemTime(&back), GDT_VALID);
    EXPECT_EQ(back.wYear, 2024);
    EXPECT_EQ(back.wMonth, 2);
    EXPECT_EQ(back.wDay, 29);
    date.SetSystemTime(GDT_NONE, nullptr);
    EXPECT_EQ(date.GetSystemTime(&back), GDT_NONE);
    EXPECT_TRUE(parent.notifyCodes.empty());
}

// A date typed whole into a date field takes, with or without separators; a text that
// is no date gives the shown one back; the date being typed is the one read.
TEST_F(Controls, ADateTypedWholeIntoTheFieldTakes) {
    const struct {
        const char* typed;
        UINT end;  // the key that ends the typing; 0: the date is read while typed
        int year, month, day;
    } cases[] = {
        {"20261216", 0, 2026, 12, 16},   {"2026/12/16", 0, 2026, 12, 16}, {"2026-1-5", VK_RETURN, 2026, 1, 5},
        {"2026.1.5", 0, 2026, 1, 5},     {"2026/1/5", VK_TAB, 2026, 1, 5}, {"20261345", 0, 2024, 3, 31},
        {"2026/2/30", VK_RETURN, 2024, 3, 31}, {"2026", 0, 2024, 3, 31}, {"2026/1/5", VK_ESCAPE, 2024, 3, 31},
    };
    int id = 900;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        CDateTimePickerCtrl date;
        ASSERT_TRUE(date.Create(parent, CRect(10, 10, 200, 34), "", WS_VISIBLE | WS_TABSTOP, 0, ++id));
        SYSTEMTIME st{};
        st.wYear = 2024, st.wMonth = 3, st.wDay = 31;
        date.SetSystemTime(GDT_VALID, &st);
        Testing::Click(date, 20, 10);  // the cursor lands in the year
        Testing::TypeText(date, c.typed);
        if (c.end) Testing::PressKey(date, c.end);
        SYSTEMTIME back{};
        EXPECT_EQ(date.GetSystemTime(&back), GDT_VALID);
        EXPECT_EQ(std::vector<int>({back.wYear, back.wMonth, back.wDay}), std::vector<int>({c.year, c.month, c.day}));
        EXPECT_EQ(date.GetWindowText(), std::to_string(c.year) + "/" + std::to_string(c.month) + "/" +
                                            std::to_string(c.day));
        date.DestroyWindow();
    }

    // Backspace takes a digit back; the date taken is reported to the parent. The field
    // starts from a date of its own, not today's, so the date typed is always a change.
    CDateTimePickerCtrl date;
    ASSERT_TRUE(date.Create(parent, CRect(10, 10, 200, 34), "", WS_VISIBLE | WS_TABSTOP, 0, 950));
    SYSTEMTIME start{};
    start.wYear = 2024, start.wMonth = 3, start.wDay = 31;
    date.SetSystemTime(GDT_VALID, &start);
    Testing::Click(date, 20, 10);
    parent.notifyCodes.clear();
    Testing::TypeText(date, "2026121");
    EXPECT_EQ(date.GetWindowText(), "2026121");  // shown as typed
    Testing::PressKey(date, VK_BACK);
    Testing::TypeText(date, "15");
    EXPECT_EQ(date.GetWindowText(), "2026/12/15");
    EXPECT_EQ(std::count(parent.notifyCodes.begin(), parent.notifyCodes.end(), DTN_DATETIMECHANGE), 1);

    // A date set while one is typed replaces it; the next digit begins a new one.
    Testing::TypeText(date, "2027");
    SYSTEMTIME set{};
    set.wYear = 2025, set.wMonth = 6, set.wDay = 30;
    date.SetSystemTime(GDT_VALID, &set);
    EXPECT_EQ(date.GetWindowText(), "2025/6/30");
    Testing::TypeText(date, "20250701");
    EXPECT_EQ(date.GetWindowText(), "2025/7/1");
}

// The calendar a date field drops down is in Chinese and its weeks begin on Monday; a
// day clicked in it is the field's date.
TEST_F(Controls, TheDateFieldsCalendarIsChineseFromMonday) {
    CDateTimePickerCtrl date;
    ASSERT_TRUE(date.Create(parent, CRect(10, 10, 200, 34), "", WS_VISIBLE | WS_TABSTOP, 0, 960));
    SYSTEMTIME st{};
    st.wYear = 2026, st.wMonth = 12, st.wDay = 14;
    date.SetSystemTime(GDT_VALID, &st);
    EXPECT_EQ(Testing::CalendarTexts(date),
              (std::vector<std::string>{"十二月", "2026", "周一", "周二", "周三", "周四", "周五", "周六", "周日"}));
    ASSERT_TRUE(Testing::ChooseCalendarDay(date, 2027, 1, 8));
    SYSTEMTIME back{};
    EXPECT_EQ(date.GetSystemTime(&back), GDT_VALID);
    EXPECT_EQ(std::vector<int>({back.wYear, back.wMonth, back.wDay}), std::vector<int>({2027, 1, 8}));
    EXPECT_EQ(date.GetWindowText(), "2027/1/8");
}

// An item of a narrow drop-down list is chosen with the mouse.
TEST_F(Controls, ANarrowDropDownListsItemIsChosenWithTheMouse) {
    CComboBox combo;
    ASSERT_TRUE(combo.Create(parent, CRect(10, 10, 50, 200), "", WS_VISIBLE | CBS_DROPDOWNLIST | WS_TABSTOP, 0, 701));
    for (const char* t : {"＞", "≥", "＜", "≤"}) combo.AddString(t);
    combo.SetCurSel(0);
    EXPECT_TRUE(Testing::ChooseComboItem(combo, "≤"));
    EXPECT_EQ(combo.GetCurSel(), 3);
}

// A click into a field takes the keyboard there, whatever had it before.
TEST_F(Controls, AClickFocusesTheFieldClicked) {
    CButton button;
    ASSERT_TRUE(button.Create(parent, CRect(10, 10, 100, 34), "查询", WS_VISIBLE | WS_TABSTOP, 0, 601));
    CDateTimePickerCtrl date;
    ASSERT_TRUE(date.Create(parent, CRect(10, 40, 200, 64), "", WS_VISIBLE | WS_TABSTOP, 0, 602));
    CEdit edit;
    ASSERT_TRUE(edit.Create(parent, CRect(10, 70, 200, 94), "", WS_VISIBLE | WS_BORDER | WS_TABSTOP, 0, 603));
    for (HWND field : {date.m_hWnd, edit.m_hWnd}) {
        button.SetFocus();
        Testing::Pump();
        Testing::Click(field, 30, 10);
        Testing::Pump();
        EXPECT_EQ(GetFocus(), field) << GetClassName(field);
    }
}

// Answers TTN_GETDISPINFO with a text naming the tool.
class CTipHolder : public CRecorderWindow {
public:
    BEGIN_MSG_MAP(CTipHolder)
        NOTIFY_CODE_HANDLER(TTN_GETDISPINFO, OnGetText)
        CHAIN_MSG_MAP(CRecorderWindow)
    END_MSG_MAP()
    LRESULT OnGetText(int, NMHDR* hdr, BOOL&) {
        reinterpret_cast<NMTTDISPINFO*>(hdr)->text = "涨停价 " + std::to_string(hdr->idFrom);
        return 0;
    }
};

TEST_F(Controls, TooltipsShowFixedTextsAndAskForDynamicOnes) {
    CTipHolder holder;
    ASSERT_TRUE(holder.Create(parent, CRect(0, 0, 300, 200), "", WS_CHILD | WS_VISIBLE));
    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(holder));
    TOOLINFO fixed;
    fixed.hwnd = holder;
    fixed.uId = 1;
    fixed.rect = CRect(0, 0, 100, 50);
    fixed.text = "买一价";
    tip.AddTool(&fixed);
    TOOLINFO dynamic;
    dynamic.hwnd = holder;
    dynamic.uId = 2;
    dynamic.rect = CRect(0, 100, 100, 150);
    dynamic.textCallback = true;
    tip.AddTool(&dynamic);
    EXPECT_EQ(Testing::HoverForToolTip(holder, 10, 10), "买一价");
    EXPECT_EQ(Testing::HoverForToolTip(holder, 10, 120), "涨停价 2");
    EXPECT_EQ(Testing::HoverForToolTip(holder, 200, 120), "");
    tip.Activate(FALSE);
    EXPECT_EQ(Testing::HoverForToolTip(holder, 10, 10), "");
    tip.DestroyWindow();
}

// A list-like window that scrolls by its own rules: lines and pages move the position,
// the thumb only while it is dragged and where it is let go.
class CScroller : public CRecorderWindow {
public:
    BEGIN_MSG_MAP(CScroller)
        MESSAGE_HANDLER(WM_VSCROLL, OnVScroll)
        CHAIN_MSG_MAP(CRecorderWindow)
    END_MSG_MAP()
    LRESULT OnVScroll(UINT, WPARAM w, LPARAM, BOOL&) {
        codes.push_back(LOWORD(w));
        SCROLLINFO si;
        si.fMask = SIF_ALL;
        GetScrollInfo(SB_VERT, &si);
        int pos = si.nPos;
        switch (LOWORD(w)) {
        case SB_LINEDOWN: ++pos; break;
        case SB_PAGEDOWN: pos += static_cast<int>(si.nPage); break;
        case SB_THUMBTRACK: tracked = si.nTrackPos; break;
        case SB_THUMBPOSITION: pos = static_cast<std::int16_t>(HIWORD(w)); break;
        default: break;
        }
        SetScrollPos(SB_VERT, pos);
        return 0;
    }
    std::vector<int> codes;
    int tracked = -1;
};

TEST_F(Controls, WindowScrollBarsReportActionsAndMoveOnlyWhenTold) {
    CScroller list;
    ASSERT_TRUE(list.Create(parent, CRect(0, 0, 200, 150), "", WS_CHILD | WS_VISIBLE | WS_VSCROLL));
    RECT before;
    list.GetClientRect(&before);
    EXPECT_LT(before.right, 200);  // the bar takes its width
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0, si.nMax = 99, si.nPage = 10, si.nPos = 0;
    list.SetScrollInfo(SB_VERT, &si);
    ASSERT_TRUE(Testing::ScrollBarAction(list, SB_VERT, SB_LINEDOWN));
    ASSERT_TRUE(Testing::ScrollBarAction(list, SB_VERT, SB_PAGEDOWN));
    EXPECT_EQ(list.GetScrollPos(SB_VERT), 11);
    ASSERT_TRUE(Testing::ScrollBarAction(list, SB_VERT, SB_THUMBTRACK, 50));
    EXPECT_EQ(list.tracked, 50);
    EXPECT_EQ(list.GetScrollPos(SB_VERT), 50);
    EXPECT_EQ(list.codes, (std::vector<int>{SB_LINEDOWN, SB_ENDSCROLL, SB_PAGEDOWN, SB_ENDSCROLL, SB_THUMBTRACK,
                                            SB_THUMBPOSITION, SB_ENDSCROLL}));
    si.fMask = SIF_POS;
    si.nPos = 500;  // clamped to the last page
    EXPECT_EQ(list.SetScrollInfo(SB_VERT, &si), 90);

    // A range that fits the page hides the bar and gives its room back.
    si.fMask = SIF_RANGE | SIF_PAGE;
    si.nMax = 5;
    list.SetScrollInfo(SB_VERT, &si);
    RECT after;
    list.GetClientRect(&after);
    EXPECT_EQ(after.right, 200);
    EXPECT_EQ(LOWORD(list.Last(WM_SIZE)->l), 200);
    EXPECT_FALSE(Testing::ScrollBarAction(list, SB_VERT, SB_LINEDOWN));
}

// An in-place editor that ends itself: Enter reports to the parent and destroys the
// window from inside its own key handling; losing the focus does the same.
class CCellEditor : public CWindowImpl<CCellEditor, CEdit> {
public:
    DECLARE_WND_SUPERCLASS("VxTestCellEdit", "Edit")
    BEGIN_MSG_MAP(CCellEditor)
        MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
        MESSAGE_HANDLER(WM_KILLFOCUS, OnKillFocus)
        MESSAGE_HANDLER(WM_GETDLGCODE, OnGetDlgCode)
    END_MSG_MAP()
    LRESULT OnGetDlgCode(UINT, WPARAM, LPARAM, BOOL&) { return DLGC_WANTALLKEYS; }
    LRESULT OnKeyDown(UINT, WPARAM w, LPARAM, BOOL& handled) {
        handled = w == VK_RETURN;
        if (handled) End();
        return 0;
    }
    LRESULT OnKillFocus(UINT, WPARAM, LPARAM, BOOL& handled) {
        handled = FALSE;
        End();
        return 0;
    }
    void End() {
        if (ending || !IsWindow()) return;
        ending = true;
        result = GetWindowText();
        DestroyWindow();
    }
    void OnFinalMessage(HWND) override { finished = true; }
    std::string result;
    bool ending = false;
    bool finished = false;
};

TEST_F(Controls, EditorsMayDestroyThemselvesInsideTheirOwnMessages) {
    for (int round = 0; round < 2; ++round) {
        CCellEditor editor;
        ASSERT_TRUE(editor.Create(parent, CRect(10, 10, 150, 34), "", WS_CHILD | WS_VISIBLE | WS_BORDER));
        editor.SetFocus();
        Testing::TypeText(editor, "3521");
        if (round == 0) {
            Testing::PressKey(editor, VK_RETURN);
        } else {
            CEdit other;
            ASSERT_TRUE(other.Create(parent, CRect(10, 50, 150, 74), "", WS_VISIBLE));
            other.SetFocus();
            Testing::Pump();
        }
        EXPECT_TRUE(editor.finished) << round;
        EXPECT_EQ(editor.result, "3521");
        EXPECT_FALSE(editor.IsWindow());
        Testing::Pump();
    }
}

TEST_F(Controls, TextAndHtmlViewsShowWhatTheyAreGiven) {
    CRichEditCtrl text;
    ASSERT_TRUE(text.Create(parent, CRect(10, 10, 300, 200), "", WS_VISIBLE | ES_READONLY | WS_VSCROLL, 0, 601));
    text.SetWindowText("第一行\r\n");
    text.AppendText("第二行");
    EXPECT_EQ(text.GetWindowText(), "第一行\r\n第二行");
    EXPECT_EQ(text.GetLineCount(), 2);

    CHtmlView html;
    ASSERT_TRUE(html.Create(parent, CRect(10, 210, 300, 380), "", WS_VISIBLE, 0, 602));
    html.SetHtml("<p>公告</p>");
    html.AppendHtml("<p><b>结算单</b></p>");
    EXPECT_NE(html.GetWindowText().find("结算单"), std::string::npos);
    EXPECT_FALSE(html.Navigate("/no/such/notice.html"));

    // A page with a picture, rewritten and shown again from the same file: the view
    // reads both afresh.
    VxTest::TempDir dir;
    auto pngOf = [](COLORREF color) {
        std::vector<std::uint32_t> pixels(40 * 40, 0xFF000000u | (GetRValue(color) << 16) | (GetGValue(color) << 8) |
                                                       GetBValue(color));
        HBITMAP bmp = CreateBitmap32(40, 40, pixels.data());
        std::string png;
        EXPECT_TRUE(EncodeBitmapPng(bmp, png));
        DeleteObject(bmp);
        return png;
    };
    auto write = [&](const std::string& text, COLORREF color) {
        ASSERT_TRUE(WriteFileAtomic(dir / "p.png", pngOf(color)));
        ASSERT_TRUE(WriteFileAtomic(dir / "page.html", "<p>" + text + "</p><img src=\"p.png\"/>"));
    };
    auto shows = [&](COLORREF color) {
        CBitmap picture(Testing::CaptureWindow(html));
        SIZE size{};
        picture.GetSize(size);
        for (int y = 0; y < size.cy; ++y)
            for (int x = 0; x < size.cx; ++x)
                if (GetBitmapPixel(picture, x, y) == color) return true;
        return false;
    };
    write("第一版", RGB(255, 0, 0));
    ASSERT_TRUE(html.Navigate(dir / "page.html"));
    EXPECT_NE(html.GetWindowText().find("第一版"), std::string::npos);
    EXPECT_TRUE(shows(RGB(255, 0, 0)));
    write("第二版", RGB(0, 0, 255));
    ASSERT_TRUE(html.Navigate(dir / "page.html"));
    EXPECT_NE(html.GetWindowText().find("第二版"), std::string::npos);
    EXPECT_TRUE(shows(RGB(0, 0, 255)));
    EXPECT_FALSE(shows(RGB(255, 0, 0)));

    // A page given as text shows the picture given from memory under its name, a new one
    // given later in its place, and none once it is taken away.
    html.SetPicture("curve.png", pngOf(RGB(0, 160, 0)));
    html.SetHtml("<p>曲线</p><img src=\"curve.png\"/>");
    EXPECT_TRUE(shows(RGB(0, 160, 0)));
    html.SetPicture("curve.png", pngOf(RGB(160, 0, 160)));
    html.SetHtml("<p>曲线</p><img src=\"curve.png\"/>");
    EXPECT_TRUE(shows(RGB(160, 0, 160)));
    EXPECT_FALSE(shows(RGB(0, 160, 0)));
    html.SetPicture("curve.png", std::string());
    html.SetHtml("<p>曲线</p><img src=\"curve.png\"/>");
    EXPECT_FALSE(shows(RGB(160, 0, 160)));
}

// A page's "control:" pictures are the desktop's own check boxes and radio buttons, at
// their full size (not a character's), and read as their marks.
TEST_F(Controls, HtmlViewsShowCheckBoxesAndRadioButtonsOfTheDesktop) {
    CHtmlView html;
    ASSERT_TRUE(html.Create(parent, CRect(10, 10, 300, 100), "", WS_VISIBLE, 0, 603));
    html.SetHtml(R"(<p><img src="control:checkbox-checked"/> 甲 <img src="control:radio"/> 乙</p>)");
    EXPECT_EQ(html.GetWindowText(), "■ 甲 ○ 乙");
    html.SetHtml("<p>空</p>");
    CBitmap empty(Testing::CaptureWindow(html));
    html.SetHtml(R"(<p><img src="control:checkbox-checked"/></p>)");
    CBitmap shown(Testing::CaptureWindow(html));
    // Where the picture differs from the empty page: the check box.
    SIZE size{};
    shown.GetSize(size);
    RECT box{size.cx, size.cy, 0, 0};
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x)
            if (GetBitmapPixel(shown, x, y) != GetBitmapPixel(empty, x, y)) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    EXPECT_GE(box.right - box.left, 12);
    EXPECT_GE(box.bottom - box.top, 12);
}

}  // namespace
}  // namespace UiTest
