// The conditional-order dialog worked by keys alone: the Tab order through every control
// and both buttons, the radio group entered on the chosen kind, Enter in the trigger
// price submitting, and a condition that would be left unset asked about first.
#include "PanelFixture.h"
#include "orderentry/DialogOrderCondition.h"
#include "orderentry/ViewInsertOrderStand.h"

namespace OrderTest {
namespace {

class ConditionKeys : public PanelFixture {
protected:
    void SetUp() override {
        PanelFixture::SetUp();
        // Made once the thread's message loop is there: the panel's keys go through it.
        panel = std::make_unique<CViewInsertOrderStand>();
        Open(*panel);
        Type(panel->InstrumentInput().GetEditWindow(), "rb2410");
        Type(panel->PriceInput().GetEditWindow(), "3010");
        Type(panel->VolumeInput().GetEditWindow(), "2");
    }
    void TearDown() override {
        panel.reset();
        PanelFixture::TearDown();
    }
    // Opens the dialog with Enter on the panel's button and works it with `keys` inside its run.
    void Run(const std::function<void(HWND dialog)>& keys) {
        SetModalDialogHook([&](HWND dialog) {
            if (GetWindowText(dialog) != "设置触发条件") return;
            SetActiveWindow(dialog);  // the off-screen desktop does not activate it by itself
            ASSERT_TRUE(Testing::PumpUntil([&] { return IsChild(dialog, GetFocus()); })) << "the dialog has no keyboard";
            keys(dialog);
        });
        const HWND button = GetDlgItem(*panel, 3324);
        SetActiveWindow(host);
        ASSERT_TRUE(Testing::PumpUntil([&] {
            SetFocus(button);
            return GetFocus() == button;
        }));
        Press(VK_RETURN);
        SetModalDialogHook(nullptr);
    }
    static void Press(UINT vk, UINT mods = 0) {
        Testing::PressKey(GetFocus(), vk, mods);
        Testing::Pump();
    }
    // The control holding the keyboard (the trigger price for its edit field).
    static int Focused() { return GetDlgCtrlID(GetFocus()); }
    // Tab until the control has the keyboard (at most once round the dialog).
    static void TabTo(int id) {
        for (int i = 0; i < 8 && Focused() != id; ++i) Press(VK_TAB);
        ASSERT_EQ(Focused(), id);
    }
    // Down twice from the first kind: 条件 is chosen, and the condition shows.
    static void ChooseCondition(HWND dialog) {
        Press(VK_DOWN);
        Press(VK_DOWN);
        ASSERT_EQ(IsDlgButtonChecked(dialog, CDialogOrderCondition::IDC_CONDITION), BST_CHECKED);
        ASSERT_TRUE(IsWindowVisible(GetDlgItem(dialog, CDialogOrderCondition::IDC_TRIGGER)));
    }

    std::unique_ptr<CViewInsertOrderStand> panel;
};

TEST_F(ConditionKeys, TabVisitsEveryControlAndEnterInTheTriggerPriceSubmits) {
    std::vector<int> forward, backward;
    int start = 0;
    Run([&](HWND dialog) {
        start = Focused();
        ChooseCondition(dialog);
        for (int i = 0; i < 6; ++i) {
            Press(VK_TAB);
            forward.push_back(Focused());
        }
        for (int i = 0; i < 6; ++i) {
            Press(VK_TAB, MOD_SHIFT);
            backward.push_back(Focused());
        }
        // Into the trigger price backwards from 条件, a price typed over the last one, Enter.
        Press(VK_TAB, MOD_SHIFT);
        Press(VK_TAB, MOD_SHIFT);
        Press(VK_TAB, MOD_SHIFT);
        ASSERT_EQ(Focused(), CDialogOrderCondition::IDC_TRIGGER);
        SendMessage(GetFocus(), EM_SETSEL, 0, -1);
        Testing::TypeText(GetFocus(), "3001");
        Press(VK_RETURN);  // the run ends with OK
    });
    using C = CDialogOrderCondition;
    EXPECT_EQ(start, C::IDC_PARKED) << "the keyboard starts on the chosen kind";
    EXPECT_EQ(forward, (std::vector<int>{C::IDC_SELECTOR, C::IDC_COMPARE, C::IDC_TRIGGER, IDOK, IDCANCEL, C::IDC_CONDITION}));
    EXPECT_EQ(backward, (std::vector<int>{IDCANCEL, IDOK, C::IDC_TRIGGER, C::IDC_COMPARE, C::IDC_SELECTOR, C::IDC_CONDITION}));
    ASSERT_EQ(shell.parked.size(), 1u);
    EXPECT_EQ(shell.parked[0].OrderKind.code, CVxEnumOrderKind::LocalCondition);
    EXPECT_DOUBLE_EQ(shell.parked[0].ConditionPrice.value, 3001);
}

// Leaving with the condition chosen, by each key that leaves: the question says that no
// conditional order will exist; No stays in the dialog with the keyboard, Yes leaves and
// nothing is kept. Leaving with a parked kind chosen asks nothing.
TEST_F(ConditionKeys, LeavingWithTheConditionChosenSaysNothingWasSetAndStaysUnlessConfirmed) {
    struct Case {
        const char* name;
        std::function<void()> leave;  // from the trigger price
    };
    const Case cases[] = {
        {"Esc in the trigger price", [] { Press(VK_ESCAPE); }},
        {"Enter on 取消", [] {
             TabTo(IDCANCEL);
             Press(VK_RETURN);
         }},
        {"Space on 取消", [] {
             TabTo(IDCANCEL);
             Press(VK_SPACE);
         }},
    };
    for (const Case& c : cases) {
        boxes.clear();
        bool stayed = false, keptKeyboard = false;
        Run([&](HWND dialog) {
            ChooseCondition(dialog);
            TabTo(CDialogOrderCondition::IDC_TRIGGER);
            answers = {IDNO};
            c.leave();
            stayed = IsWindowVisible(dialog) != FALSE;
            keptKeyboard = IsChild(dialog, GetFocus()) != FALSE;
            TabTo(CDialogOrderCondition::IDC_TRIGGER);
            answers = {IDYES};
            c.leave();  // the run ends
        });
        EXPECT_TRUE(stayed) << c.name;
        EXPECT_TRUE(keptKeyboard) << c.name;
        ASSERT_EQ(boxes.size(), 2u) << c.name;
        EXPECT_NE(boxes[0].find("条件单还未设置"), std::string::npos) << boxes[0];
        EXPECT_TRUE(shell.parked.empty()) << c.name;
    }

    boxes.clear();
    Run([](HWND) { Press(VK_ESCAPE); });
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    EXPECT_TRUE(shell.parked.empty());
}

// Where the condition waits follows the settings: with local conditional orders off the
// choice names the server, and the order made is the broker's conditional order, its
// state unknown until the broker answers; with them on, a local one waiting in 预埋单. The
// summary line says the order that waits, as the panel set it up.
TEST_F(ConditionKeys, TheServerModeNamesTheServerAndTheSummarySaysTheOrder) {
    struct Case {
        bool local;
        const char* choice;
        int kind, state;
    };
    const Case cases[] = {
        {false, "条件(服务器)，当行情满足以下条件时", CVxEnumOrderKind::ServerCondition,
         CVxEnumParkedStatus::UnknownState},
        {true, "条件(本地)，当行情满足以下条件时", CVxEnumOrderKind::LocalCondition, CVxEnumParkedStatus::NotSent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        Config().m_LocalConditionOrder = c.local;
        shell.parked.clear();
        std::string choice, summary;
        Run([&](HWND dialog) {
            choice = GetWindowText(GetDlgItem(dialog, CDialogOrderCondition::IDC_CONDITION));
            summary = GetWindowText(GetDlgItem(dialog, CDialogOrderCondition::IDC_SUMMARY));
            ChooseCondition(dialog);
            TabTo(CDialogOrderCondition::IDC_TRIGGER);
            Testing::TypeText(GetFocus(), "3100");
            Press(VK_RETURN);
        });
        EXPECT_EQ(choice.rfind(c.choice, 0), 0u) << choice;
        EXPECT_EQ(summary, "按3010价格, 买　 rb2410 开仓 2手");  // the direction's list text
        ASSERT_EQ(shell.parked.size(), 1u);
        EXPECT_EQ(shell.parked[0].OrderKind.code, c.kind);
        EXPECT_EQ(shell.parked[0].ParkedStatus.code, c.state);
        EXPECT_DOUBLE_EQ(shell.parked[0].ConditionPrice.value, 3100);
    }
}

}  // namespace
}  // namespace OrderTest
