// The instrument input: the match list by kind of match and day volume, notifications
// while typing, picking rows with Enter and the arrow keys, configured short codes, the
// product list, and setting an id from the host.
#include "skin/InstrumentInput.h"

#include "FakeCore.h"
#include "SkinTestSupport.h"
#include "skin/InstrumentMatch.h"

namespace SkinTest {
namespace {

using VxDataType::CVxEnumProductClass;

// Instruments of three products and one combination, with day volumes.
void FillCore(FakeCore& core) {
    // The volumes 500, 900 and 5 put cu2406 before cu2405 before cu1205, an order that neither
    // sorting by code nor the order of these calls would give.
    core.Add("cu2405", "cu", "沪铜2405", 10, 500);
    core.Add("cu2406", "cu", "沪铜2406", 10, 900);
    core.Add("cu1205", "cu", "沪铜1205", 10, 5);
    core.Add("al1205", "al", "沪铝1205", 5, 50);
    core.Add("a1205", "a", "豆一1205", 1, 80);
    core.Add("SP a1205&a1209", "SP a&a", "豆一跨期", 1, 10, CVxEnumProductClass::Combination);
    // No volume is passed, so this instrument has no quote and the tests count its volume as 0.
    core.Add("IF1205", "IF", "沪深1205", 0.2);
    core.Add("c2105", "c", "玉米2105", 1, 1);
}

using ChangeMsg = std::pair<WPARAM, LPARAM>;
// Expected parameters of WM_INPUT_INSTRUMENT_CHANGED: `found` is 1 when the text is a listed
// instrument, `typed` is 1 when the change came from the keyboard and 0 for a picked row or a call
// by the host.
ChangeMsg Change(WPARAM found, LPARAM typed) { return ChangeMsg(found, typed); }

std::vector<std::string> Codes(const std::vector<const VxDataType::CVxStructInstrument*>& records) {
    std::vector<std::string> out;
    for (const auto* r : records) out.emplace_back(r->InstrumentID.View());
    return out;
}

class InstrumentInput : public SkinFixture {
protected:
    void SetUp() override {
        SkinFixture::SetUp();
        FillCore(core);
        // CConfig is one shared object, and tests below overwrite parts of it. The values are
        // saved before the first assertion, because TearDown also runs after a failed SetUp and
        // would otherwise restore empty defaults.
        CConfig& config = CConfig::GetInstance();
        saved_.m_ProductConfig = config.m_ProductConfig;
        saved_.ProductShortChinese = config.ProductShortChinese;
        saved_.ProductNameAlias = config.ProductNameAlias;
        saved_.m_InputInstrumentByMouse = config.m_InputInstrumentByMouse;
        saved_.m_InputInstrumentByShortName = config.m_InputInstrumentByShortName;
        ASSERT_TRUE(parent.Create(0, RECT{50, 50, 350, 150}, "", WS_POPUP | WS_VISIBLE));
        HWND placeholder = CreateWindowEx(0, "VxInstrumentIDCtrl", "", WS_CHILD | WS_VISIBLE, 10, 10, 120, 24, parent, 5002);
        ASSERT_TRUE(input.SubclassWindow(placeholder));
        ASSERT_TRUE(input.AttachToEdit());
        // Read after AttachToEdit; the tests type into this inner window, while row picks are sent
        // to `input` itself.
        edit = input.GetEditWindow();
        SetFocus(edit);
    }
    void TearDown() override {
        CConfig& config = CConfig::GetInstance();
        config.m_ProductConfig = saved_.m_ProductConfig;
        config.ProductShortChinese = saved_.ProductShortChinese;
        config.ProductNameAlias = saved_.ProductNameAlias;
        config.m_InputInstrumentByMouse = saved_.m_InputInstrumentByMouse;
        config.m_InputInstrumentByShortName = saved_.m_InputInstrumentByShortName;
        // The control goes before its parent, because destroying the parent window would take the
        // child windows with it.
        input.DestroyWindow();
        parent.DestroyWindow();
        SkinFixture::TearDown();
    }
    // Gives the notifications since the start of the test, in order. Nothing here clears them, so
    // tests look at the last one or compare the size with an earlier count.
    std::vector<std::pair<WPARAM, LPARAM>> Changes() const {
        std::vector<std::pair<WPARAM, LPARAM>> out;
        for (const auto& e : parent.Of(WM_INPUT_INSTRUMENT_CHANGED)) out.emplace_back(e.w, e.l);
        return out;
    }
    // The same soft keyboard window shows both matches and products; IsMatchList tells which of
    // the two it holds.
    bool ListShown() { return input.GetSoftKeyboard().IsWindowVisible() != FALSE; }

    // Declared before `input`, so it is destroyed after the control that queries it.
    FakeCore core;
    CRecorder parent;
    CControlInstrumentInput input;
    HWND edit = 0;

private:
    struct Saved {
        std::vector<VxDataType::CVxStructInstrumentConfig> m_ProductConfig;
        std::vector<VxDataType::CVxStructProductAlias> ProductShortChinese, ProductNameAlias;
        bool m_InputInstrumentByMouse = false;
        bool m_InputInstrumentByShortName = false;
    } saved_;
};

TEST_F(InstrumentInput, MatchListOrder) {
    // An instrument without a quote counts as 0, which puts IF1205 behind the others whose codes
    // end with 1205.
    auto volume = [this](const VxDataType::CVxTypeInstrumentID& id) {
        auto it = core.quotes.find(id);
        return it == core.quotes.end() ? 0.0 : it->second.Volume.value;
    };
    // For "1205", the codes ending with it have volumes 80, 50, 5 and 0, giving a, al, cu, IF; the
    // combination ends with 1209 and merely holds the digits, so it follows. For "c05", c2105
    // leads with a volume of 1 because its product is exactly "c", ahead of cu2405 with 500.
    // cu2406 is left out, having no 5.
    struct Case {
        const char* typed;
        std::vector<std::string> expected;
    } cases[] = {
        // Digits alone: codes ending with them (most traded first), then codes starting
        // with them, then codes holding them in order.
        {"1205", {"a1205", "al1205", "cu1205", "IF1205", "SP a1205&a1209"}},
        // Product equal to the letters and code ending with the digits first.
        {"CU1205", {"cu1205"}},
        {"cu", {"cu2406", "cu2405", "cu1205"}},
        {"a1205", {"a1205", "al1205", "SP a1205&a1209"}},
        {"c05", {"c2105", "cu2405", "cu1205"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, Codes(Skin::MatchInstruments(c.typed, core.instruments, nullptr, volume))) << c.typed;
    }
    // Aliases: the alias's products, plain contracts before combinations.
    std::vector<VxDataType::CVxStructProductAlias> aliases{{"a", "douyi豆一"}, {"cu", "tong铜"}};
    // "douyi" occurs only in the alias of product a. The combination is found through it as well,
    // although its own product is "SP a&a".
    EXPECT_EQ((std::vector<std::string>{"a1205", "SP a1205&a1209"}),
              Codes(Skin::MatchInstruments("douyi", core.instruments, &aliases, volume)));

    // At most 41 rows.
    FakeCore many;
    // Makes x1000 to x1059, so 60 codes match and the cut to 41 shows. The null volume function is
    // accepted too.
    for (int i = 0; i < 60; ++i) many.Add("x" + std::to_string(1000 + i), "x", "X");
    EXPECT_EQ(41u, Skin::MatchInstruments("x", many.instruments, nullptr, nullptr).size());
}

TEST_F(InstrumentInput, TypingACodeShowsTheListUntilItIsAnInstrument) {
    Testing::TypeText(edit, "cu24");
    EXPECT_TRUE(ListShown());
    EXPECT_TRUE(input.IsMatchList());
    EXPECT_EQ((std::vector<std::string>{"cu2406", "cu2405"}), input.GetRowValues()) << "codes starting with the text";
    Testing::TypeText(edit, "05");
    EXPECT_FALSE(ListShown());
    const auto changes = Changes();
    // One notification per keystroke: four for "cu24" and two for "05". The first five texts are
    // no instrument; only the sixth, "cu2405", is.
    ASSERT_EQ(6u, changes.size());
    for (std::size_t i = 0; i + 1 < changes.size(); ++i) EXPECT_EQ(Change(0, 1), changes[i]);
    EXPECT_EQ(Change(1, 1), changes.back());
    EXPECT_EQ("cu2405", std::string(input.GetInstrumentID().View()));

    // Backspace counts as typed too.
    Testing::PressKey(edit, VK_BACK);
    EXPECT_EQ("cu240", GetWindowText(edit));
    // "cu240" is no listed code, so the found flag falls back to 0 while the change still counts
    // as typed.
    EXPECT_EQ(Change(0, 1), Changes().back());
}

TEST_F(InstrumentInput, EnterPicksTheFirstRowAndArrowsWrap) {
    Testing::TypeText(edit, "CU1205");
    EXPECT_EQ(Change(0, 1), Changes().back()) << "upper case is no listed code";
    ASSERT_TRUE(ListShown());
    ASSERT_FALSE(input.GetRowValues().empty());
    // Matching ignores case but the check for a listed code does not, so "CU1205" leaves the list
    // open. Enter then replaces the text with the row's own spelling.
    EXPECT_EQ("cu1205", input.GetRowValues()[0]);
    Testing::PressKey(edit, VK_RETURN);
    EXPECT_EQ("cu1205", GetWindowText(edit));
    EXPECT_EQ(Change(1, 0), Changes().back()) << "a picked row is not typed";
    EXPECT_FALSE(ListShown());

    // Typing would otherwise add to the "cu1205" left by the picked row.
    SetWindowText(edit, "");
    Testing::TypeText(edit, "1205");
    CControlSoftKeybd& list = input.GetSoftKeyboard();
    const int rows = static_cast<int>(input.GetRowValues().size());
    ASSERT_EQ(5, rows);
    EXPECT_EQ(0, list.GetSelectedKey());
    Testing::PressKey(edit, VK_UP);
    // The first row is selected as soon as the list opens, so Up wraps from row 0 to row 4 and
    // Down returns to 0.
    EXPECT_EQ(rows - 1, list.GetSelectedKey());
    Testing::PressKey(edit, VK_DOWN);
    EXPECT_EQ(0, list.GetSelectedKey());
    EXPECT_EQ("1205", GetWindowText(edit)) << "the arrows stay with the list";
}

TEST_F(InstrumentInput, ShortCodeBecomesItsInstrument) {
    VxDataType::CVxStructInstrumentConfig entry;
    entry.InstrumentID = "cu2406";
    entry.ShortCode = "tt";
    CConfig::GetInstance().m_ProductConfig = {entry};
    Testing::TypeText(edit, "t");
    // Counted after the first "t", so that the check below covers the second keystroke alone. That
    // key changes the text twice, to "tt" and then to the instrument, yet the parent may hear of
    // it only once.
    const std::size_t before = Changes().size();
    Testing::TypeText(edit, "t");
    EXPECT_EQ("cu2406", GetWindowText(edit));
    const auto changes = Changes();
    ASSERT_EQ(before + 1, changes.size()) << "one notification for the keystroke";
    EXPECT_EQ(Change(1, 1), changes.back());
    // Starting at -1 makes the checks fail if the edit does not fill in the positions. "cu2406"
    // has six characters, so 6 and 6 mean a caret at the end with nothing selected.
    int start = -1, end = -1;
    SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(6, start);
    EXPECT_EQ(6, end);
}

TEST_F(InstrumentInput, ProductListAndHostChanges) {
    CConfig& config = CConfig::GetInstance();
    config.m_InputInstrumentByMouse = true;
    config.ProductShortChinese = {{"a", "豆一"}, {"cu", "沪铜"}, {"al", "沪铝"}};
    VxDataType::CVxStructInstrumentConfig preferred;
    // The InstrumentID field holds a product code here, not a contract, and this is what moves
    // "al" to the front of the product list.
    preferred.InstrumentID = "al";
    config.m_ProductConfig = {preferred};
    PointAt(edit);  // a list opened by the mouse closes when the pointer leaves
    Testing::Click(edit, 5, 5);
    EXPECT_TRUE(ListShown());
    EXPECT_FALSE(input.IsMatchList());
    // The table's order is a, cu, al. The configured al comes first and the others keep their
    // places behind it.
    EXPECT_EQ((std::vector<std::string>{"al", "a", "cu"}), input.GetRowValues()) << "configured products first";
    // The row shows the Chinese name, while its value stays the product code.
    EXPECT_EQ("沪铝", input.GetSoftKeyboard().GetKeys()[0].caption);
    Testing::PressKey(edit, VK_RETURN);
    EXPECT_EQ("", GetWindowText(edit)) << "Enter picks from matches only";

    // A product picked with the mouse leads to its contracts.
    SendMessage(input, WM_SOFTKEYBD_KEY, 2, 0);
    // The 2 in the key message is a row index counted from 0: al, a, cu. The picked product
    // becomes the text, and its contracts then replace the products, ordered by volumes 900, 500
    // and 5.
    EXPECT_EQ("cu", GetWindowText(edit));
    EXPECT_TRUE(input.IsMatchList());
    EXPECT_EQ((std::vector<std::string>{"cu2406", "cu2405", "cu1205"}), input.GetRowValues());

    // The text is "cu" at this point, so setting "cu" again must leave the count unchanged.
    const std::size_t before = Changes().size();
    input.SetInstrumentID("cu");
    EXPECT_EQ(before, Changes().size()) << "the text shown already: nothing to report";
    input.SetInstrumentID("al1205");
    // A real change by the host is reported: found, because al1205 is listed, but not typed.
    EXPECT_EQ(Change(1, 0), Changes().back());
}

}  // namespace
}  // namespace SkinTest
