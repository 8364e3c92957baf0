// The price and volume inputs: text and descriptor both ways, stepping by the price tick
// (or one contract), typing rules with market price and plus mode, the soft keyboard's
// keys, and the messages to the parent.
#include "skin/PriceInput.h"
#include "skin/VolumeInput.h"

#include "FakeCore.h"
#include "SkinTestSupport.h"
#include "SoundRecorder.h"

namespace SkinTest {
namespace {

using VxDataType::CVxDescriptorPrice;
using VxDataType::CVxTypePrice;
using VxDataType::CVxTypeVolume;

class InputFixture : public SkinFixture {
protected:
    void SetUp() override {
        SkinFixture::SetUp();
        ASSERT_TRUE(parent.Create(0, RECT{50, 50, 350, 150}, "", WS_POPUP | WS_VISIBLE));
        CConfig& config = CConfig::GetInstance();
        savedPlus_ = config.m_bPriceInputPlus;
        savedVolumes_ = config.m_DefaultVolumes;
        savedByMouse_ = config.m_InputVolumeByMouse;
    }
    void TearDown() override {
        CConfig& config = CConfig::GetInstance();
        config.m_bPriceInputPlus = savedPlus_;
        config.m_DefaultVolumes = savedVolumes_;
        config.m_InputVolumeByMouse = savedByMouse_;
        parent.DestroyWindow();
        SkinFixture::TearDown();
    }
    // A placeholder of the parent's dialog template, taken over by the control.
    template <class Control>
    void Attach(Control& control, int id) {
        HWND placeholder = CreateWindowEx(0, "VxCustomCtrl", "", WS_CHILD | WS_VISIBLE, 10, 10, 120, 24, parent, id);
        ASSERT_TRUE(control.SubclassWindow(placeholder));
        ASSERT_TRUE(control.AttachToEdit());
    }
    // Clicks the up (+1) or down (-1) arrow of an up-down control.
    static void Arrow(HWND upDown, int direction) {
        RECT rc;
        GetClientRect(upDown, &rc);
        Testing::Click(upDown, rc.right / 2, direction > 0 ? 2 : rc.bottom - 3);
    }

    CRecorder parent;

private:
    bool savedPlus_ = false;
    std::vector<int> savedVolumes_;
    bool savedByMouse_ = false;
};

using PriceInput = InputFixture;
using VolumeInput = InputFixture;

TEST_F(PriceInput, DescriptorTextBothWays) {
    CControlPriceInput price;
    Attach(price, 1251);
    HWND edit = price.GetEditWindow();
    EXPECT_EQ("0", GetWindowText(edit));

    CVxDescriptorPrice opposite;
    opposite.kind = CVxDescriptorPrice::DescType::Opposite;
    price.SetPrice(opposite);
    EXPECT_EQ("对手价", GetWindowText(edit));
    ASSERT_FALSE(parent.Of(WM_INPUT_PRICE_CHANGED).empty());
    EXPECT_EQ(0u, parent.Of(WM_INPUT_PRICE_CHANGED).back().w) << "set by the host, not typed";
    EXPECT_EQ(CVxDescriptorPrice::DescType::Opposite, price.GetPriceDescriptor().kind.code);
    EXPECT_FALSE(price.GetPriceDescriptor().fixed);

    // A descriptor with an adjustment reads back as itself, not as a limit at 0.
    opposite.adjustment = 2;
    price.SetPrice(opposite);
    EXPECT_EQ("对手价+2T", GetWindowText(edit));
    const CVxDescriptorPrice& same = price.GetPriceDescriptor();
    EXPECT_EQ(CVxDescriptorPrice::DescType::Opposite, same.kind.code);
    EXPECT_EQ(2, same.adjustment.value);
    EXPECT_FALSE(same.fixed);

    // Kind texts and numbers typed over it.
    struct Case {
        const char* text;
        int kind;
        bool fixed;
        double value;
    } cases[] = {
        {"最新价", CVxDescriptorPrice::DescType::Last, false, 0},
        {"12.5", CVxDescriptorPrice::DescType::Limit, true, 12.5},
        {"1,234.5", CVxDescriptorPrice::DescType::Limit, true, 1234.5},
        {"", CVxDescriptorPrice::DescType::Limit, false, VxDataType::kNoValue},
        {"-", CVxDescriptorPrice::DescType::Limit, false, VxDataType::kNoValue},
        {"3.2.1", CVxDescriptorPrice::DescType::Limit, false, VxDataType::kNoValue},
    };
    for (const Case& c : cases) {
        SetWindowText(edit, c.text);
        const CVxDescriptorPrice& d = price.GetPriceDescriptor();
        EXPECT_EQ(c.kind, d.kind.code) << c.text;
        EXPECT_EQ(c.fixed, d.fixed) << c.text;
        EXPECT_DOUBLE_EQ(c.value, d.price.value) << c.text;
    }
}

TEST_F(PriceInput, StepsByThePriceTick) {
    FakeCore core;
    core.Add("ag2406", "ag", "白银2406", 0.2);
    core.Add("zz2406", "zz", "无跳价", 0.0);
    std::string instrument = "ag2406";
    CControlPriceInput price;
    Attach(price, 1251);
    HWND edit = price.GetEditWindow();

    // Without an instrument: one unit, two decimals.
    Arrow(price.GetUpDownWindow(), +1);
    EXPECT_EQ("1.00", GetWindowText(edit));
    EXPECT_EQ(1u, parent.Of(WM_INPUT_PRICE_CHANGED).back().w) << "a step counts as typed";

    price.m_InstrumentSource = [&instrument] { return VxDataType::CVxTypeInstrumentID(instrument); };
    struct Case {
        double from;
        int direction;
        const char* shown;
    } cases[] = {{3.1, +1, "3.2"}, {3.1, -1, "2.8"}, {3.2, +1, "3.4"}, {3.4, -1, "3.2"}, {0, -1, "-0.2"}};
    for (const Case& c : cases) {
        price.SetPriceValue(CVxTypePrice(c.from, 1));
        Arrow(price.GetUpDownWindow(), c.direction);
        EXPECT_EQ(c.shown, GetWindowText(edit)) << c.from << " " << c.direction;
    }
    EXPECT_EQ(0, SendMessage(price.GetUpDownWindow(), UDM_GETPOS32, 0, 0)) << "ready for the next press";

    // A text that is no number steps from 0; a tick of 0 steps by one unit.
    SetWindowText(edit, "-");
    Arrow(price.GetUpDownWindow(), +1);
    EXPECT_EQ("0.2", GetWindowText(edit));
    instrument = "zz2406";
    price.SetPriceValue(CVxTypePrice(5, 0));
    Arrow(price.GetUpDownWindow(), +1);
    EXPECT_DOUBLE_EQ(6.0, price.GetPrice().value);

    // The wheel over the focused field steps once per notch.
    instrument = "ag2406";
    price.SetPriceValue(CVxTypePrice(3.2, 1));
    SetFocus(edit);
    PointAt(edit);
    Testing::SendWheel(edit, WHEEL_DELTA, 5, 5);
    EXPECT_EQ("3.4", GetWindowText(edit));
}

TEST_F(PriceInput, TypingRules) {
    CControlPriceInput price;
    Attach(price, 1251);
    HWND edit = price.GetEditWindow();
    SetFocus(edit);
    SendMessage(edit, EM_SETSEL, 0, -1);
    const auto speaker = std::make_shared<CSoundRecorder>();
    SetSoundPlayer(speaker);
    // A letter is refused with a beep and a tip, and nothing typed after it joins the price.
    Testing::TypeText(edit, "12a.5");
    EXPECT_EQ("12", GetWindowText(edit));
    EXPECT_EQ("价格只能输入数字、小数点和负号", EditBalloonTipText(edit));
    EXPECT_EQ(3u, speaker->Events().size()) << "a beep for the letter and each character after it";
    SetSoundPlayer(nullptr);
    Testing::PressKey(edit, VK_BACK);
    EXPECT_EQ("", EditBalloonTipText(edit)) << "Backspace takes up the typing again";
    Testing::TypeText(edit, "2.5");
    EXPECT_EQ("12.5", GetWindowText(edit));
    EXPECT_EQ(1u, parent.Of(WM_INPUT_PRICE_CHANGED).back().w);

    Testing::TypeText(edit, "*");
    EXPECT_EQ("市价", GetWindowText(edit));
    int start = -1, end = -1;
    SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(0, start);
    EXPECT_EQ(2, end) << "the whole text selected";
    EXPECT_EQ(CVxDescriptorPrice::DescType::Market, price.GetPriceDescriptor().kind.code);

    Testing::PressKey(edit, VK_RETURN);
    ASSERT_EQ(1, parent.Count(WM_EDIT_KEY_END));
    EXPECT_EQ(13u, parent.Of(WM_EDIT_KEY_END)[0].w);
    EXPECT_EQ(static_cast<LPARAM>(price.m_hWnd), parent.Of(WM_EDIT_KEY_END)[0].l);

    // Without market prices "*" is an ordinary character, and dropped.
    CControlPriceInput limitOnly;
    limitOnly.m_bNoMarketPrice = true;
    Attach(limitOnly, 1252);
    EXPECT_EQ(14u, limitOnly.GetKeyValues().size()) << "no 市价 key";
    SetFocus(limitOnly.GetEditWindow());
    SendMessage(limitOnly.GetEditWindow(), EM_SETSEL, 0, -1);
    Testing::TypeText(limitOnly.GetEditWindow(), "8*");
    EXPECT_EQ("8", GetWindowText(limitOnly.GetEditWindow()));
    EXPECT_FALSE(EditBalloonTipText(limitOnly.GetEditWindow()).empty()) << "refused in silence";
}

// A digit past the decimals of the instrument's price tick is refused and says why; so is
// an eighth character. Enter while the refusal shows only closes it.
TEST_F(PriceInput, DecimalsBeyondTheTickAndTheLengthAreRefusedVisibly) {
    FakeCore core;
    core.Add("ag2406", "ag", "白银2406", 0.2);
    core.Add("rb2410", "rb", "螺纹钢2410", 1);
    core.Add("sc2406", "sc", "原油2406", 0.05);
    std::string instrument = "ag2406";
    CControlPriceInput price;
    Attach(price, 1251);
    price.m_InstrumentSource = [&instrument] { return VxDataType::CVxTypeInstrumentID(instrument); };
    HWND edit = price.GetEditWindow();
    const struct Case {
        const char* instrument;
        const char* typed;
        const char* shown;
        const char* tip;
    } cases[] = {
        {"ag2406", "3.2", "3.2", ""},
        {"ag2406", "3.25", "3.2", "价格最多1位小数 (最小变动价位 0.2)"},
        // Every decimal of the tick typed: the price is complete and must be on the tick.
        {"ag2406", "3516.3", "3516.", "价格不是最小变动价位的整数倍 (最小变动价位 0.2)"},
        {"ag2406", "3516.4", "3516.4", ""},
        {"sc2406", "478.35", "478.35", ""},
        {"sc2406", "478.33", "478.3", "价格不是最小变动价位的整数倍 (最小变动价位 0.05)"},
        {"rb2410", "3800.5", "3800.", "价格不能有小数 (最小变动价位 1)"},
        {"rb2410", "12345678", "1234567", "价格最多7个字符"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        instrument = c.instrument;
        price.SetPriceValue(CVxTypePrice(0, 0));
        SetFocus(edit);
        SendMessage(edit, EM_SETSEL, 0, -1);
        Testing::TypeText(edit, c.typed);
        EXPECT_EQ(c.shown, GetWindowText(edit));
        EXPECT_EQ(c.tip, EditBalloonTipText(edit));
        const int ends = parent.Count(WM_EDIT_KEY_END);
        Testing::PressKey(edit, VK_RETURN);
        EXPECT_EQ(parent.Count(WM_EDIT_KEY_END), ends + (*c.tip ? 0 : 1)) << "Enter went on past a refusal";
        EXPECT_EQ("", EditBalloonTipText(edit));
    }
}

TEST_F(PriceInput, PlusModeReplacesTrailingDigits) {
    CConfig::GetInstance().m_bPriceInputPlus = true;
    CControlPriceInput price;
    Attach(price, 1251);
    HWND edit = price.GetEditWindow();
    price.SetPriceValue(CVxTypePrice(3456.2, 1));
    SetFocus(edit);
    ASSERT_TRUE(price.IsPlusMode());
    int start = -1, end = -1;
    SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(5, start);
    EXPECT_EQ(6, end) << "the last character selected on entry";

    const char* expected[] = {"3456.7", "3457.8", "3478.9"};
    for (int i = 0; i < 3; ++i) {
        Testing::TypeText(edit, std::string(1, static_cast<char>('7' + i)));
        EXPECT_EQ(expected[i], GetWindowText(edit));
    }
    // A point keeps the replaced digits and ends plus mode.
    price.SetPriceValue(CVxTypePrice(3456.2, 1));
    SetFocus(edit);
    Testing::TypeText(edit, "78.");
    EXPECT_EQ("78.", GetWindowText(edit));
    EXPECT_FALSE(price.IsPlusMode());
    // A minus sign starts anew.
    price.SetPriceValue(CVxTypePrice(3456.2, 1));
    SetFocus(edit);
    Testing::TypeText(edit, "-");
    EXPECT_EQ("-", GetWindowText(edit));
}

// In plus mode the replaced characters are drawn in red at their own place (0x4040FF
// while the field has the focus, dark red 0x000080 after it left), the others as the field
// draws them, with silver and red bars under the two parts.
TEST_F(PriceInput, PlusModeDrawsTheReplacedDigitsInRed) {
    CConfig::GetInstance().m_bPriceInputPlus = true;
    CControlPriceInput price;
    Attach(price, 1251);
    HWND edit = price.GetEditWindow();
    LOGFONT lf;
    lf.lfHeight = -16;
    lf.lfFaceName = "宋体";
    CFont font;
    font.CreateFontIndirect(&lf);
    SendMessage(edit, WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(font.m_hObject)), TRUE);
    price.SetPriceValue(CVxTypePrice(3456.2, 1));
    SetFocus(edit);
    Testing::TypeText(edit, "78");
    ASSERT_EQ("3457.8", GetWindowText(edit));  // "7.8" replaced
    auto x = [&](int index) { return static_cast<short>(LOWORD(SendMessage(edit, EM_POSFROMCHAR, static_cast<WPARAM>(index), 0))); };
    RECT rc;
    GetClientRect(edit, &rc);
    // Columns [from, to) of the text rows (above the bars) holding a pixel of the kind.
    auto count = [&](int from, int to, const std::function<bool(COLORREF)>& kind) {
        int n = 0;
        const Testing::WindowPicture shown(edit);
        for (int px = from; px < to; ++px) {
            for (int py = 0; py < rc.bottom - 4; ++py) n += kind(shown.Pixel(px, py)) ? 1 : 0;
        }
        return n;
    };
    auto near = [](COLORREF c, int r, int g, int b) {
        return std::abs(GetRValue(c) - r) < 40 && std::abs(GetGValue(c) - g) < 40 && std::abs(GetBValue(c) - b) < 40;
    };
    auto dark = [](COLORREF c) { return GetRValue(c) < 90 && GetGValue(c) < 90 && GetBValue(c) < 90; };
    auto bright = [&](COLORREF c) { return near(c, 255, 64, 64); };
    auto dim = [&](COLORREF c) { return near(c, 128, 0, 0) && !dark(c); };
    EXPECT_GT(count(x(0), x(3), dark), 20) << "3, 4, 5 as the field draws them";
    EXPECT_EQ(count(x(0), x(3), bright), 0);
    EXPECT_GT(count(x(3), x(6), bright), 10) << "7, . and 8 in red";
    EXPECT_EQ(count(x(3), x(6), dark), 0) << "no trace of the digits they replaced";
    // The bars: silver under 345, red under 7.8.
    const int bar = rc.bottom - 2;
    EXPECT_TRUE(near(Testing::GetWindowPixel(edit, (x(0) + x(3)) / 2, bar), 0xC0, 0xC0, 0xC0));
    EXPECT_TRUE(bright(Testing::GetWindowPixel(edit, (x(3) + x(6)) / 2, bar)));

    SetFocus(parent);
    EXPECT_GT(count(x(3), x(6), dim), 10) << "without the focus the replaced digits turn dark red";
    EXPECT_EQ(count(x(3), x(6), bright), 0);
}

TEST_F(PriceInput, KeyboardKeys) {
    CControlPriceInput price;
    Attach(price, 1251);
    HWND edit = price.GetEditWindow();
    const std::vector<std::string>& values = price.GetKeyValues();
    ASSERT_EQ(15u, values.size());
    auto key = [&](const std::string& value) {
        auto at = std::find(values.begin(), values.end(), value) - values.begin();
        SendMessage(price, WM_SOFTKEYBD_KEY, static_cast<WPARAM>(at), 0);
    };
    SendMessage(edit, EM_SETSEL, 0, -1);
    key("4");
    key(".");
    key("5");
    EXPECT_EQ("4.5", GetWindowText(edit));
    key("backspace");
    EXPECT_EQ("4.", GetWindowText(edit));
    key("clear");
    EXPECT_EQ("0", GetWindowText(edit));
    key("市价");
    EXPECT_EQ("市价", GetWindowText(edit));
    SendMessage(price, WM_SOFTKEYBD_KEY, 99, 0);
    EXPECT_EQ("市价", GetWindowText(edit)) << "a key outside the list does nothing";
}

TEST_F(PriceInput, CreatedAsWindowsOfTheirOwnClasses) {
    CControlPriceInput price;
    CControlVolumeInput volume;
    ASSERT_TRUE(price.Create(parent, RECT{0, 0, 100, 22}, "", 0, 0, 11));
    ASSERT_TRUE(volume.Create(parent, RECT{0, 30, 80, 52}, "", 0, 0, 12));
    EXPECT_EQ("VxPriceControl", GetClassName(price));
    EXPECT_EQ("VxVolumeControl", GetClassName(volume));
    for (HWND edit : {price.GetEditWindow(), volume.GetEditWindow()}) {
        ASSERT_TRUE(IsWindow(edit));
        EXPECT_EQ("0", GetWindowText(edit));
        RECT rc;
        GetWindowRect(edit, &rc);
        EXPECT_GT(rc.right - rc.left, 40) << "the edit fills the control beside its arrows";
    }
}

TEST_F(VolumeInput, PresetKeysStepsAndTyping) {
    CConfig& config = CConfig::GetInstance();
    config.m_InputVolumeByMouse = true;
    config.m_DefaultVolumes = {1, 2, 5, 10};
    CControlVolumeInput volume;
    Attach(volume, 3001);
    HWND edit = volume.GetEditWindow();
    EXPECT_EQ("0", GetWindowText(edit));
    EXPECT_EQ(0, volume.GetVolumeDescriptor().kind.code);
    EXPECT_TRUE(volume.GetVolumeDescriptor().fixed);
    EXPECT_DOUBLE_EQ(0, volume.GetVolumeDescriptor().volume.value);

    PointAt(edit);
    Testing::Click(edit, 5, 5);
    EXPECT_EQ((std::vector<std::string>{"1", "2", "5", "10", "1", "1", "1", "1", "1"}), volume.GetKeyTexts());
    EXPECT_TRUE(volume.GetSoftKeyboard().IsWindowVisible());
    const int changes = parent.Count(WM_INPUT_VOLUME_CHANGED);
    SendMessage(volume, WM_SOFTKEYBD_KEY, 2, 0);
    EXPECT_EQ("5", GetWindowText(edit));
    EXPECT_EQ(changes + 1, parent.Count(WM_INPUT_VOLUME_CHANGED));
    EXPECT_FALSE(volume.GetSoftKeyboard().IsWindowVisible());

    config.m_DefaultVolumes = {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25};
    Testing::Click(edit, 5, 5);
    EXPECT_EQ(9u, volume.GetKeyTexts().size());
    EXPECT_EQ("19", volume.GetKeyTexts().back());

    // Steps of one contract, never below 0.
    volume.SetVolume(CVxTypeVolume(3));
    const int steps[] = {+1, +1, -1};
    const char* shown[] = {"4", "5", "4"};
    for (int i = 0; i < 3; ++i) {
        Arrow(volume.GetUpDownWindow(), steps[i]);
        EXPECT_EQ(shown[i], GetWindowText(edit));
    }
    volume.SetVolume(CVxTypeVolume(0));
    SetFocus(edit);
    PointAt(edit);
    Testing::SendWheel(edit, -WHEEL_DELTA, 5, 5);
    EXPECT_EQ("0", GetWindowText(edit));
    Testing::SendWheel(edit, WHEEL_DELTA, 5, 5);
    EXPECT_EQ("1", GetWindowText(edit));

    // Digits only, at most five; Enter goes to the parent too.
    SendMessage(edit, EM_SETSEL, 0, -1);
    Testing::TypeText(edit, "12345");
    EXPECT_DOUBLE_EQ(12345, volume.GetVolumeDescriptor().volume.value);
    Testing::PressKey(edit, VK_RETURN);
    ASSERT_EQ(1, parent.Count(WM_EDIT_KEY_END));
    EXPECT_EQ(13u, parent.Of(WM_EDIT_KEY_END)[0].w);
}

// What the field cannot take is refused with a beep and a tip, and nothing typed after it
// joins the volume: "3.7" stays 3, never 37; a sixth digit is refused likewise. Enter or
// Esc while the tip shows only closes it; Backspace takes up the typing again.
TEST_F(VolumeInput, WhatTheFieldCannotTakeIsRefusedVisiblyNeverTurnedIntoAnotherNumber) {
    CControlVolumeInput volume;
    Attach(volume, 3001);
    HWND edit = volume.GetEditWindow();
    const struct Case {
        const char* typed;
        const char* shown;
        const char* tip;
    } cases[] = {
        {"3.7", "3", "只能输入整数手数"},
        {"1e50", "1", "只能输入整数手数"},
        {"-5", "", "只能输入整数手数"},
        {"123456", "12345", "手数最多5位数 (99999手)"},
        {"37", "37", ""},
    };
    const auto speaker = std::make_shared<CSoundRecorder>();
    SetSoundPlayer(speaker);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        SetFocus(edit);
        SetWindowText(edit, "");
        speaker->Clear();
        Testing::TypeText(edit, c.typed);
        EXPECT_EQ(c.shown, GetWindowText(edit));
        EXPECT_EQ(c.tip, EditBalloonTipText(edit));
        EXPECT_EQ(*c.tip != 0, !speaker->Events().empty()) << "a refusal beeps";
        for (UINT key : {VK_RETURN, VK_ESCAPE}) {
            const int ends = parent.Count(WM_EDIT_KEY_END);
            Testing::PressKey(edit, key);
            EXPECT_EQ(parent.Count(WM_EDIT_KEY_END), ends + (*c.tip && key == VK_RETURN ? 0 : 1))
                << "went on past the refusal";
            EXPECT_EQ("", EditBalloonTipText(edit));
        }
        EXPECT_EQ(c.shown, GetWindowText(edit));
    }
    SetSoundPlayer(nullptr);

    // Backspace closes the tip and the trader types on.
    SetWindowText(edit, "");
    Testing::TypeText(edit, "3.");
    Testing::PressKey(edit, VK_BACK);
    EXPECT_EQ("", EditBalloonTipText(edit));
    Testing::TypeText(edit, "7");
    EXPECT_EQ("7", GetWindowText(edit));
}

}  // namespace
}  // namespace SkinTest
