// Option pages edited the way a trader does and applied with OK: default volumes with
// codes normalised by the core, the shortcut key input and the keyboard fast keys,
// volume multiples of 0 or less refused, custom instrument groups with the group limit
// and quote-block flags, the sound choices with their wave files, the general order
// page's save rules, the automatic offset page's layout and the cancel keys page.
#include <boost/function.hpp>
#include <functional>

#include "OptionTestSupport.h"
#include "SoundRecorder.h"
#include "datatype/MultiKey.h"
#include "options/OptionAdvanceListCtrl.h"
#include "options/OptionCustomInstrument.h"
#include "options/OptionCustomInstrumentGroup.h"
#include "options/OptionInstrument.h"
#include "options/OptionOrderActionKeyboard.h"
#include "options/OptionOrderAdvance.h"
#include "options/OptionOrderKeyboard.h"
#include "options/OptionOrderStopLoss.h"

namespace OptionTest {
namespace {

using VxDataType::CMultiKey;

std::string CellText(ListCtrl::CListImpl& list, int row, int column) { return list.GetItemText(row, column); }

// Presses an "增加" button, which opens an editor on the new row's first cell, and ends
// that edit, so that the test commits the cells it means.
void ClickAdd(HWND button, Skin::CSkinListCtrl& list) {
    Testing::ClickCenter(button);
    list.CancelEdit(0, false, -1);
}

TEST_F(OptionsFixture, DefaultVolumesTakeTheCodesTheCoreKnows) {
    Option::Sources().normalizeInstrumentID = [](VxDataType::CVxTypeInstrumentID& id) {
        for (const char* known : {"cu", "IF", "SR605"}) {
            if (strcasecmp(id.c_str(), known) == 0) {
                id = known;
                return true;
            }
        }
        return false;
    };
    Open("下单/常规/默认手数");
    auto* page = Current<Option::COptionInstrument>();
    ASSERT_TRUE(page);
    auto& list = page->GetList();
    for (const char* code : {"if", "zz9", "sr605"}) {
        ClickAdd(PageItem(1125), list);
        ClickAdd(PageItem(1125), list);  // the same empty row again, reset
        const int row = list.GetCount() - 1;
        EXPECT_EQ(CellText(list, row, 1), "1");
        CommitCell(list.m_hWnd, row, 1, "7");
        CommitCell(list.m_hWnd, row, 0, code);
    }
    ASSERT_TRUE(Testing::PumpUntil([&] { return CellText(list, 0, 0) == "IF" && CellText(list, 2, 0) == "SR605"; }));
    EXPECT_EQ(CellText(list, 1, 0), "zz9");  // unknown to the core: kept as typed
    ClickAdd(PageItem(1125), list);  // an empty row is not stored
    list.SelectItem(2, 0, 0);
    Testing::ClickCenter(PageItem(1190));       // up
    PressOK();
    ASSERT_EQ(live.m_ProductConfig.size(), 3u);
    EXPECT_EQ(live.m_ProductConfig[0].InstrumentID.ToString(), "IF");
    EXPECT_EQ(live.m_ProductConfig[1].InstrumentID.ToString(), "SR605");
    EXPECT_EQ(live.m_ProductConfig[2].InstrumentID.ToString(), "zz9");
    EXPECT_DOUBLE_EQ(live.m_ProductConfig[1].DefaultVolume.value, 7);
}

TEST_F(OptionsFixture, ShortcutInputAndKeyboardFastKeys) {
    live.m_bEnableOrderFastkey = false;
    Open("下单/常规");
    const HWND clearKey = PageItem(1368);
    struct Press {
        UINT vk;
        UINT mods;
        std::string shown;
    };
    const Press presses[] = {
        {VK_F1, MOD_CONTROL, CMultiKey(VK_F1, true, false, false).ToString()},
        {VK_BACK, 0, "无"},
        {VK_BACK, MOD_CONTROL, "Ctrl + 后退"},
        {VK_NUMPAD0 + 5, 0, "5"},  // the keypad's digits are the digits
        {VK_SHIFT, MOD_SHIFT, "Shift"},
        {VK_F1, MOD_CONTROL | MOD_ALT, CMultiKey(VK_F1, true, true, false).ToString()},
    };
    SetFocus(clearKey);
    for (const Press& p : presses) {
        Testing::PressKey(clearKey, p.vk, p.mods);
        EXPECT_EQ(GetWindowText(clearKey), p.shown) << p.vk;
        EXPECT_EQ(GetFocus(), clearKey);
    }
    // Tab is no key of the field: it goes on to the next control, Shift+Tab comes back,
    // and the field keeps its key.
    Testing::PressKey(clearKey, VK_TAB);
    EXPECT_NE(GetFocus(), clearKey);
    Testing::PressKey(GetFocus(), VK_TAB, MOD_SHIFT);
    EXPECT_EQ(GetFocus(), clearKey);
    EXPECT_EQ(GetWindowText(clearKey), CMultiKey(VK_F1, true, true, false).ToString());

    // The order panel's keys take digits without modifiers only.
    dialog->SelectPath("下单/下单板");
    const HWND buyKey = PageItem(1361);
    const std::string before = GetWindowText(buyKey);
    SetFocus(buyKey);
    Testing::PressKey(buyKey, 'A');
    Testing::PressKey(buyKey, VK_BACK);
    Testing::PressKey(buyKey, '1', MOD_SHIFT);
    EXPECT_EQ(GetWindowText(buyKey), before);
    Testing::PressKey(buyKey, VK_NUMPAD0 + 3);
    EXPECT_EQ(GetWindowText(buyKey), "3");

    // Keyboard fast keys: the list follows the switch; a key another row holds is refused.
    dialog->SelectPath("下单/键盘快速下单");
    auto* keyboard = Current<Option::COptionOrderKeyboard>();
    ASSERT_TRUE(keyboard);
    auto& list = keyboard->GetList();
    EXPECT_FALSE(list.IsWindowEnabled());
    Testing::ClickCenter(PageItem(1111));
    EXPECT_TRUE(list.IsWindowEnabled());
    CMessageBoxes boxes;
    const std::string ctrlA = CMultiKey('A', true, false, false).ToString();
    ClickAdd(PageItem(9201), list);
    ClickAdd(PageItem(9201), list);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(CellText(list, 0, 0), "未设置") << "a row without its key says so";
    EXPECT_EQ(CellText(list, 0, 4), "填单后光标到合约代码");
    EXPECT_EQ(CellText(list, 0, 5), "报价表");
    CommitCell(list.m_hWnd, 0, 0, ctrlA);
    CommitCell(list.m_hWnd, 0, 4, "发出报单(不带确认)");
    ClickAdd(PageItem(9201), list);
    CommitCell(list.m_hWnd, 1, 0, ctrlA);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, "字段重复，修改失败！");
    PressOK();

    EXPECT_EQ(live.m_CleanAllPositionsKey, CMultiKey(VK_F1, true, true, false));
    EXPECT_EQ(live.m_OrderPanelFastKey.OrderPanelBuy, CMultiKey('3', false, false, false));
    EXPECT_TRUE(live.m_bEnableOrderFastkey);
    ASSERT_EQ(live.m_OrderFastKeys.size(), 1u);  // the row without a key is not stored
    const auto& stored = live.m_OrderFastKeys.begin()->second;
    EXPECT_EQ(stored.KeyCode, CMultiKey('A', true, false, false));
    EXPECT_EQ(stored.Action.code, VxDataType::CVxEnumUserAction::SendWithoutConfirm);
    EXPECT_EQ(stored.Direction.code, VxDataType::CVxEnumDirection::Buy);
}

TEST_F(OptionsFixture, VolumeMultiplesOfZeroOrLessAreRefused) {
    Open("下单/常规/数量倍率");
    auto* page = Current<Option::COptionOrderAdvance>();
    ASSERT_TRUE(page);
    auto& list = page->GetList();
    ClickAdd(PageItem(9201), list);
    CommitCell(list.m_hWnd, 0, 0, "F9");
    CMessageBoxes boxes;
    for (const char* text : {"0", "-2", "abc"}) CommitCell(list.m_hWnd, 0, 1, text);
    EXPECT_EQ(CellText(list, 0, 1), "1");
    ASSERT_EQ(boxes.shown.size(), 2u);  // unreadable text is refused without a word
    EXPECT_EQ(boxes.shown[0], std::make_pair(std::string("数量乘数必须大于0！"), std::string("错误")));
    CommitCell(list.m_hWnd, 0, 1, "2.5");
    EXPECT_EQ(CellText(list, 0, 1), "2.5");
    PressOK();
    ASSERT_EQ(live.m_VolumeMultipleFastKeys.size(), 1u);
    EXPECT_EQ(live.m_VolumeMultipleFastKeys.begin()->first, CMultiKey(VK_F9, false, false, false));
    EXPECT_DOUBLE_EQ(live.m_VolumeMultipleFastKeys.begin()->second.VolumeMultiple.value, 2.5);
}

TEST_F(OptionsFixture, CustomInstrumentGroupsAndTheirInstruments) {
    CFakeCore core;
    for (int i = 0; i < 19; ++i) core.Add("cu26" + std::to_string(10 + i), "cu", "沪铜" + std::to_string(i), 1);
    core.Add("sn2605", "sn", "沪锡2605", 1);
    core.Add("zn2605", "zn", "沪锌2605", 1);
    core.Add("m2605", "m", "豆粕2605", 2);
    core.Add("IO2606-C-4000", "IO", "沪深300期权", 4, VxDataType::CVxEnumProductClass::Options);
    VxDataType::CVxStructCustomInstrument main;
    main.GroupName = "主力合约";
    main.FastKey = CMultiKey('1', true, false, false);
    for (int i = 0; i < 19; ++i) main.Instruments.emplace_back("cu26" + std::to_string(10 + i));
    live.m_CustomInstruments.clear();
    live.m_CustomInstruments.Set(main);
    live.m_CurrentCustomGroup = "主力合约";
    std::vector<VxDataType::CVxTypeMsg> errors;
    Dispatcher::CDispatcherAgentWindow messages("TestMessages");
    messages.Subscribe(Dispatcher::CTopic(Dispatcher::Item("GUI_MESSAGEBOX", "ShowMsg", 2)),
                       boost::function<void(const VxDataType::CVxTypeMsg&)>(
                           [&errors](const VxDataType::CVxTypeMsg& m) { errors.push_back(m); }));

    // Groups: a new group with a key, the main group renamed (its instruments go with it);
    // deleting a group that holds instruments asks first.
    Open("自选合约/合约组设置");
    auto* groups = Current<Option::COptionCustomInstrumentGroup>();
    ASSERT_TRUE(groups);
    auto& groupList = groups->GetList();
    ClickAdd(PageItem(1125), groupList);
    CommitCell(groupList.m_hWnd, 1, 0, "夜盘");
    CommitCell(groupList.m_hWnd, 1, 1, "Ctrl + 2");
    CommitCell(groupList.m_hWnd, 0, 0, "主力");
    CMessageBoxes boxes;
    boxes.answer = IDCANCEL;
    groupList.SelectItem(0, 0, 0);
    Testing::ClickCenter(PageItem(1126));
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(groupList.GetCount(), 2);

    // Instruments: the current group no longer exists, so the smallest name is current.
    dialog->SelectPath("自选合约");
    auto* page = Current<Option::COptionCustomInstrument>();
    ASSERT_TRUE(page);
    auto& all = page->GetAllList();
    auto& mine = page->GetGroupList();
    EXPECT_EQ(mine.GetCount(), 19);
    ASSERT_EQ(all.GetCount(), 21);  // SHFE futures only
    all.SelectItem(all.GetItems().Find(VxDataType::CVxTypeInstrumentID("sn2605")), 0, 0);
    Testing::ClickCenter(PageItem(5003));
    EXPECT_EQ(mine.GetCount(), 20);
    all.SelectItem(all.GetItems().Find(VxDataType::CVxTypeInstrumentID("zn2605")), 0, 0);
    for (const char* front : {"tcp://10.0.0.1:41213", "UDP://10.0.0.1:41213"}) {
        mdFront = front;
        Testing::ClickCenter(PageItem(5003));
    }
    ASSERT_TRUE(Testing::PumpUntil([&] { return errors.size() == 2; }));
    EXPECT_EQ(errors[0].text, "每个自选组最多能有20个合约!");
    EXPECT_EQ(errors[0].code, 20000);
    mdFront = "udp://10.0.0.1:41213";
    Testing::ClickCenter(PageItem(5003));
    EXPECT_EQ(mine.GetCount(), 21);
    SendMessage(PageItem(1136), CB_SETCURSEL, 3, 0);
    SendMessage(dialog->GetCurrentPage()->GetPageWindow(), WM_COMMAND, MAKEWPARAM(1136, CBN_SELCHANGE),
                static_cast<LPARAM>(PageItem(1136)));
    EXPECT_EQ(all.GetCount(), 1);  // CFFEX: every product class

    // The quote-block flag survives a switch to another group and back.
    CommitCell(mine.m_hWnd, 0, 2, "0");
    CComboBox groupCombo(PageItem(1091));
    for (const char* name : {"夜盘", "主力"}) {
        groupCombo.SetCurSel(groupCombo.FindStringExact(-1, name));
        SendMessage(dialog->GetCurrentPage()->GetPageWindow(), WM_COMMAND, MAKEWPARAM(1091, CBN_SELCHANGE),
                    static_cast<LPARAM>(groupCombo.m_hWnd));
    }
    EXPECT_EQ(CellText(mine, 0, 2), "0");
    PressOK();

    ASSERT_EQ(live.m_CustomInstruments.size(), 2u);
    EXPECT_EQ(live.m_CurrentCustomGroup, "主力");
    const auto& renamed = live.m_CustomInstruments.At("主力");
    EXPECT_EQ(renamed.FastKey, CMultiKey('1', true, false, false));
    ASSERT_EQ(renamed.Instruments.size(), 21u);
    EXPECT_EQ(renamed.Instruments[19].ToString(), "sn2605");
    EXPECT_EQ(renamed.Exceptions, std::set<VxDataType::CVxTypeInstrumentID>{VxDataType::CVxTypeInstrumentID("cu2610")});
    EXPECT_EQ(live.m_CustomInstruments.At("夜盘").FastKey, CMultiKey('2', true, false, false));
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_TRUE(applied[0].bCustomInstruments);
}

// A table column page lists the user's columns first (ticked, in their order, a column
// the list no longer has included), then the list's other columns; only ticked ones are
// saved, and a list without a layout of its own keeps having none after a visit.
TEST_F(OptionsFixture, TableColumnPagesSaveTheTickedColumnsInOrder) {
    live.m_DefaultListCtrlColumns["ListCtrl持仓"] = {{"合约", 60}, {"买卖", 40}, {"持仓", 50}, {"均价", 60}};
    live.m_DefaultListCtrlColumns["ListCtrl委托"] = {{"合约", 60}};
    live.m_ListCtrlColumns["ListCtrl持仓"] = {{"持仓", 80}, {"旧列", 30}, {"合约", 70}};
    Open("表格设置/持仓");
    auto* page = Current<Option::COptionAdvanceListCtrl>();
    ASSERT_TRUE(page);
    auto& list = page->GetList();
    std::vector<std::string> shown;
    for (int row = 0; row < list.GetCount(); ++row) shown.push_back(CellText(list, row, 0) + CellText(list, row, 1));
    EXPECT_EQ(shown, (std::vector<std::string>{"持仓1", "旧列1", "合约1", "买卖0", "均价0"}));
    CommitCell(list.m_hWnd, 3, 1, "1");
    CommitCell(list.m_hWnd, 1, 1, "0");
    list.SelectItem(3, 0, 0);
    Testing::ClickCenter(PageItem(1190));
    dialog->SelectPath("表格设置/委托");
    PressOK();
    const std::vector<VxDataType::CVxListColumnDisplay> expected = {{"持仓", 80}, {"买卖", 40}, {"合约", 70}};
    EXPECT_EQ(live.m_ListCtrlColumns["ListCtrl持仓"], expected);
    EXPECT_FALSE(live.m_ListCtrlColumns.count("ListCtrl委托"));
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_TRUE(applied[0].bListColumns);
}

// "上移" moves every selected row one place up, together: rows 2 and 4 go to places 1 and
// 3, the selection following them; a block of selected rows at the top stays where it is.
TEST_F(OptionsFixture, TableColumnPagesMoveSelectedRowsUpTogether) {
    live.m_DefaultListCtrlColumns["ListCtrl持仓"] = {{"合约", 60}, {"买卖", 40}, {"持仓", 50}, {"均价", 60}};
    live.m_ListCtrlColumns["ListCtrl持仓"] = {{"持仓", 80}, {"旧列", 30}, {"合约", 70}};
    Open("表格设置/持仓");
    auto* page = Current<Option::COptionAdvanceListCtrl>();
    ASSERT_TRUE(page);
    auto& list = page->GetList();
    auto rows = [&] {
        std::vector<std::string> shown;
        for (int row = 0; row < list.GetCount(); ++row) shown.push_back(CellText(list, row, 0));
        return shown;
    };
    ASSERT_EQ(rows(), (std::vector<std::string>{"持仓", "旧列", "合约", "买卖", "均价"}));
    list.SelectItem(1, 0, 0);
    list.SelectItem(3, 0, MK_CONTROL);
    Testing::ClickCenter(PageItem(1190));
    EXPECT_EQ(rows(), (std::vector<std::string>{"旧列", "持仓", "买卖", "合约", "均价"}));
    EXPECT_EQ(list.GetSelectedItems(), (std::set<int>{0, 2}));
    // Rows 1 and 2 selected: the block at the top stays.
    list.SelectItem(0, 0, 0);
    list.SelectItem(1, 0, MK_CONTROL);
    ASSERT_EQ(list.GetSelectedItems(), (std::set<int>{0, 1}));
    Testing::ClickCenter(PageItem(1190));
    EXPECT_EQ(rows(), (std::vector<std::string>{"旧列", "持仓", "买卖", "合约", "均价"}));
    PressOK();
    const std::vector<VxDataType::CVxListColumnDisplay> expected = {{"旧列", 30}, {"持仓", 80}, {"合约", 70}};
    EXPECT_EQ(live.m_ListCtrlColumns["ListCtrl持仓"], expected);
}

TEST_F(OptionsFixture, SoundChoicesWithWaveFiles) {
    live.m_bSoundOrder = "0";
    live.m_bSoundTrade = "1";
    auto recorder = std::make_shared<CSoundRecorder>();
    SetSoundPlayer(recorder);
    std::vector<bool> answers = {false, true, true};
    std::vector<std::string> proposed;
    SetCommonDialogTestHook([&](CommonDialogRequest& request) {
        proposed.push_back(request.file->file);
        const bool ok = answers[proposed.size() - 1];
        if (ok) request.file->file = "/sounds/" + std::to_string(proposed.size()) + ".wav";
        return ok;
    });
    Open("提示及反馈");
    const HWND page = dialog->GetCurrentPage()->GetPageWindow();
    CComboBox order(PageItem(1349));
    EXPECT_EQ(order.GetCount(), 3);
    EXPECT_EQ(CComboBox(PageItem(1351)).GetCurSel(), 1);
    auto chooseFile = [&] {
        order.SetCurSel(order.GetCount() - 1);
        SendMessage(page, WM_COMMAND, MAKEWPARAM(1349, CBN_SELCHANGE), static_cast<LPARAM>(order.m_hWnd));
    };
    chooseFile();  // cancelled: the speaker
    EXPECT_EQ(order.GetCurSel(), 1);
    chooseFile();
    chooseFile();  // a second file replaces the first
    EXPECT_EQ(order.GetCount(), 4);
    EXPECT_EQ(order.GetLBText(2), "/sounds/3.wav");
    EXPECT_EQ(proposed[0], Utility::GetModulePath("sounds/*.wav"));
    SetCommonDialogTestHook(nullptr);
    PressOK();
    SetSoundPlayer(MakeSystemSoundPlayer());
    EXPECT_EQ(live.m_bSoundOrder, "/sounds/3.wav");
    EXPECT_EQ(live.m_bSoundTrade, "1");
    const auto events = recorder->Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].path, "/sounds/3.wav");
}

// Replaces the text of an edit by typing, as a trader does.
void Retype(HWND edit, const std::string& text) {
    SetFocus(edit);
    SendMessage(edit, EM_SETSEL, 0, -1);
    if (text.empty()) Testing::PressKey(edit, VK_DELETE);
    else Testing::TypeText(edit, text);
}

// 下单/常规 on OK: a split volume below 10 is stored as 10 (0 stays "no split"), and "市价"
// stores the market price without a tick adjustment whatever the adjustment field holds.
TEST_F(OptionsFixture, TheOrderPageSplitsAtTenAtLeastAndMarketPricesHaveNoAdjustment) {
    const struct {
        const char* typed;
        double stored;
    } splits[] = {{"5", 10}, {"1", 10}, {"0", 0}, {"", 0}, {"10", 10}, {"500", 500}};
    for (const auto& split : splits) {
        Open("下单/常规");
        Retype(PageItem(1325), split.typed);
        PressOK();
        EXPECT_DOUBLE_EQ(live.m_VolumeSplit.value, split.stored) << "typed \"" << split.typed << "\"";
    }

    using Kind = VxDataType::CVxDescriptorPrice::DescType;
    live.m_StopLossOrderPrice.kind = Kind::Opposite;
    live.m_StopLossOrderPrice.adjustment = 2;
    Open("下单/常规");
    const HWND kind = PageItem(1364), adjustment = PageItem(1901);
    EXPECT_EQ(GetWindowText(kind), "买卖价");
    EXPECT_TRUE(IsWindowVisible(adjustment));
    Retype(adjustment, "5");
    ASSERT_TRUE(Testing::ChooseComboItem(kind, "市价"));
    for (int id : {1901, 1323, 1318, 1319}) EXPECT_FALSE(IsWindowVisible(PageItem(id))) << id;
    PressOK();
    EXPECT_EQ(live.m_StopLossOrderPrice.kind.code, Kind::Market);
    EXPECT_EQ(live.m_StopLossOrderPrice.adjustment.value, 0);

    Open("下单/常规");
    ASSERT_TRUE(Testing::ChooseComboItem(kind, "最新价"));
    EXPECT_TRUE(IsWindowVisible(adjustment));
    Retype(adjustment, "3");
    PressOK();
    EXPECT_EQ(live.m_StopLossOrderPrice.kind.code, Kind::Last);
    EXPECT_EQ(live.m_StopLossOrderPrice.adjustment.value, 3);

    // A kind the page does not offer (买一价) shows as "市价" and is stored as that.
    live.m_StopLossOrderPrice.kind = Kind::Bid1;
    Open("下单/常规");
    EXPECT_EQ(GetWindowText(kind), "市价");
    EXPECT_FALSE(IsWindowVisible(adjustment));
    PressOK();
    EXPECT_EQ(live.m_StopLossOrderPrice.kind.code, Kind::Market);
    EXPECT_EQ(live.m_StopLossOrderPrice.adjustment.value, 0);
}

// 下单/常规 shows whether local conditional orders are used but does not change it: the
// box cannot be ticked, and OK saves what the settings held, either way.
TEST_F(OptionsFixture, TheGeneralOrderPageKeepsTheLocalConditionalOrdersChoice) {
    for (const bool local : {false, true}) {
        SCOPED_TRACE(local);
        live.m_LocalConditionOrder = local;
        Open("下单/常规");
        const HWND box = PageItem(1107);
        EXPECT_EQ(IsDlgButtonChecked(GetParent(box), 1107), local ? BST_CHECKED : BST_UNCHECKED);
        EXPECT_FALSE(IsWindowEnabled(box));
        Testing::ClickCenter(box);
        EXPECT_EQ(IsDlgButtonChecked(GetParent(box), 1107), local ? BST_CHECKED : BST_UNCHECKED);
        PressOK();
        EXPECT_EQ(live.m_LocalConditionOrder, local);
    }
}

// 下单/自动止损 in server mode (stops go to the broker as its conditional orders, as the
// settings hold it; the page cannot change it): "平仓前先撤销原平仓单" (1366) and the
// trailing stop column go and the close price adjusts by at most 3 ticks; otherwise they
// are there and 20 ticks are allowed. The hidden choice keeps its value.
TEST_F(OptionsFixture, TheStopLossPagesServerModeHidesWhatOnlyLocalStopsDo) {
    for (const bool server : {true, false}) {
        SCOPED_TRACE(server);
        live.m_bStopLossToServer = server;
        live.m_bCancelOrderBeforeStopLoss = true;
        Open("下单/自动止损");
        auto* page = Current<Option::COptionOrderStopLoss>();
        ASSERT_TRUE(page);
        EXPECT_EQ(IsDlgButtonChecked(GetParent(PageItem(1107)), 1107), server ? BST_CHECKED : BST_UNCHECKED);
        EXPECT_FALSE(IsWindowEnabled(PageItem(1107)));
        EXPECT_EQ(IsWindowVisible(PageItem(1366)) != FALSE, !server);
        EXPECT_EQ(page->GetList().GetColumnCount(), server ? 3 : 4);
        int lower = 0, upper = 0;
        CUpDownCtrl(PageItem(1323)).GetRange32(lower, upper);
        EXPECT_EQ(upper, server ? 3 : 20);
        PressOK();
        EXPECT_EQ(live.m_bStopLossToServer, server);
        EXPECT_TRUE(live.m_bCancelOrderBeforeStopLoss);
    }
}

// The one-key clear's price adjustment keeps what it shows: a number typed beyond the
// page's range is refused where it is typed, with a tip naming the range, and the field
// keeps the text before it; a stored adjustment beyond another page's range is shown and
// kept as it is.
TEST_F(OptionsFixture, TheClosePriceAdjustmentKeepsWhatItShows) {
    using Kind = VxDataType::CVxDescriptorPrice::DescType;
    live.m_StopLossOrderPrice.kind = Kind::Opposite;
    live.m_StopLossOrderPrice.adjustment = 2;
    Open("下单/常规");
    const HWND adjustment = PageItem(1901);
    Retype(adjustment, "50");
    EXPECT_EQ(GetWindowText(adjustment), "5");
    EXPECT_EQ(EditBalloonTipText(adjustment), "调整价位的范围是 0 到 30 个价位");
    PressOK();
    EXPECT_EQ(live.m_StopLossOrderPrice.adjustment.value, 5);

    Open("下单/常规");
    Retype(adjustment, "30");
    EXPECT_EQ(GetWindowText(adjustment), "30");
    PressOK();
    EXPECT_EQ(live.m_StopLossOrderPrice.adjustment.value, 30);

    // The stop-loss page allows 20: it shows the stored 30 and keeps it.
    Open("下单/自动止损");
    EXPECT_EQ(GetWindowText(PageItem(1901)), "30");
    EXPECT_TRUE(EditBalloonTipText(PageItem(1901)).empty());
    PressOK();
    EXPECT_EQ(live.m_StopLossOrderPrice.adjustment.value, 30);
}

// 下单/常规/自动开平: the Alt check box shows only under "按默认手数平仓, 超出可平量部分不处理";
// otherwise the third choice moves up into its place. "更多..." reveals the cancel-before
// switch, which stays shown once it is on.
TEST_F(OptionsFixture, TheAutomaticOffsetPageShowsTheAltSwitchOnlyWithTheDefaultVolumeChoice) {
    live.m_DefualtCloseVolumeSelect = 0;
    live.m_bAltSwitchAutoClose = true;
    live.m_bCancelBeforeInsert = false;
    Open("下单/常规/自动开平");
    const HWND whole = PageItem(1155), capped = PageItem(1156), reverse = PageItem(1157), alt = PageItem(1315);
    auto top = [](HWND control) {
        RECT rc{};
        GetWindowRect(control, &rc);
        return rc.top;
    };
    const int altTop = top(alt);
    EXPECT_EQ(IsDlgButtonChecked(GetParent(whole), 1155), BST_CHECKED);
    EXPECT_FALSE(IsWindowVisible(alt));
    EXPECT_EQ(top(reverse), altTop) << "the third choice takes the Alt switch's place";

    Testing::ClickCenter(capped);
    EXPECT_TRUE(IsWindowVisible(alt));
    EXPECT_GT(top(reverse), top(alt)) << "the third choice goes back below the Alt switch";
    Testing::ClickCenter(reverse);
    EXPECT_FALSE(IsWindowVisible(alt));
    EXPECT_EQ(top(reverse), altTop);

    EXPECT_TRUE(IsWindowVisible(PageItem(1327)));
    EXPECT_FALSE(IsWindowVisible(PageItem(1326)));
    Testing::ClickCenter(PageItem(1327));
    EXPECT_FALSE(IsWindowVisible(PageItem(1327)));
    ASSERT_TRUE(IsWindowVisible(PageItem(1326)));
    EXPECT_EQ(IsDlgButtonChecked(GetParent(whole), 1326), BST_UNCHECKED);
    Testing::ClickCenter(PageItem(1326));
    PressOK();
    EXPECT_EQ(live.m_DefualtCloseVolumeSelect, 2);
    EXPECT_TRUE(live.m_bAltSwitchAutoClose) << "the hidden Alt switch keeps its value";
    EXPECT_TRUE(live.m_bCancelBeforeInsert);

    Open("下单/常规/自动开平");
    EXPECT_FALSE(IsWindowVisible(PageItem(1327)));
    EXPECT_TRUE(IsWindowVisible(PageItem(1326)));
    EXPECT_EQ(top(PageItem(1157)), altTop);
}

// Every static text of every page shows whole in its control, in the control's font: one
// line fits its width, a text of several lines (a control two lines tall or more) fits its
// height once wrapped at its width.
TEST_F(OptionsFixture, EveryPagesStaticTextsFitTheirControls) {
    Open("自选合约");
    CTreeViewCtrl& tree = dialog->GetTree();
    std::vector<HTREEITEM> items;
    std::function<void(HTREEITEM)> collect = [&](HTREEITEM item) {
        for (; item; item = tree.GetNextSiblingItem(item)) {
            items.push_back(item);
            collect(tree.GetChildItem(item));
        }
    };
    collect(tree.GetRootItem());
    ASSERT_GE(items.size(), 20u);
    HDC dc = GetDC(0);
    int measured = 0;
    for (HTREEITEM item : items) {
        tree.SelectItem(item);
        Testing::Pump();
        if (!dialog->GetCurrentPage()) continue;
        const HWND page = dialog->GetCurrentPage()->GetPageWindow();
        for (HWND child : GetChildWindows(page)) {
            const std::string text = GetWindowText(child);
            if (GetClassName(child) != "Static" || !IsWindowVisible(child) || text.empty()) continue;
            RECT client{};
            GetClientRect(child, &client);
            HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessage(child, WM_GETFONT, 0, 0)));
            SIZE line{};
            GetTextExtentPoint32(dc, "国", &line);
            RECT wrapped{0, 0, client.right, 0};
            DrawText(dc, text, -1, &wrapped, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
            SIZE whole{};
            GetTextExtentPoint32(dc, text, &whole);
            SelectObject(dc, old);
            const bool oneLine = client.bottom < 2 * line.cy && text.find('\n') == std::string::npos;
            ++measured;
            EXPECT_TRUE(oneLine ? whole.cx <= client.right : wrapped.bottom <= client.bottom)
                << tree.GetItemText(item) << ": \"" << text << "\" takes " << whole.cx << "x" << wrapped.bottom
                << " in " << client.right << "x" << client.bottom;
        }
    }
    ReleaseDC(0, dc);
    EXPECT_GT(measured, 50) << "the pages' texts were not found";
}

// The first step of both keyboard pages names the key that brings the pane forward; a
// pane without a key reads "(未设置)", never "1. 按　　键进入".
TEST_F(OptionsFixture, TheKeyboardPagesNameThePaneKeyOrSayThatNoneIsSet) {
    struct Case {
        std::string page, pane;
        CMultiKey key;
        std::string shown;
    };
    const Case cases[] = {
        {"下单/键盘快速下单", "报价表", CMultiKey(VK_F3, false, false, false), CMultiKey(VK_F3, false, false, false).ToString()},
        {"下单/键盘快速下单", "报价表", CMultiKey(), "(未设置)"},
        {"撤单及改单/键盘快速撤改单", "未成交单", CMultiKey(VK_F4, true, false, false),
         CMultiKey(VK_F4, true, false, false).ToString()},
        {"撤单及改单/键盘快速撤改单", "未成交单", CMultiKey(), "(未设置)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page + " " + c.shown);
        VxDataType::CVxStructPaneConfig pane;
        pane.PaneName = c.pane;
        pane.FastKey = c.key;
        live.m_PaneConfig.Set(pane);
        Open(c.page);
        EXPECT_EQ(GetWindowText(PageItem(1204)), c.shown);
        dialog.reset();
    }
}

// 撤单及改单/键盘快速撤改单: the working-orders pane's key is named, "增加" makes one row
// without a key however often it is pressed, a row without a key is not stored, a key
// another row holds is refused, and the switch enables the list but rows are kept either way.
TEST_F(OptionsFixture, TheCancelKeysPageStoresOnlyRowsWithAKey) {
    VxDataType::CVxStructPaneConfig working;
    working.PaneName = "未成交单";
    working.FastKey = CMultiKey(VK_F4, false, false, false);
    live.m_PaneConfig.Set(working);
    live.m_bEnableOrderActionFastkey = false;
    live.m_OrderActionFastKeys.clear();
    VxDataType::CVxStructOrderActionFastKey all;
    all.KeyCode = CMultiKey(VK_ESCAPE, false, false, false);
    all.Action = VxDataType::CVxEnumUserOrderAction(7);
    live.m_OrderActionFastKeys.Set(all);
    Open("撤单及改单/键盘快速撤改单");
    auto* page = Current<Option::COptionOrderActionKeyboard>();
    ASSERT_TRUE(page);
    auto& list = page->GetList();
    EXPECT_EQ(GetWindowText(PageItem(1204)), CMultiKey(VK_F4, false, false, false).ToString());
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(CellText(list, 0, 1), "全部撤单");
    for (int id : {1158, 9201, 9202, 1189}) EXPECT_FALSE(IsWindowEnabled(PageItem(id))) << id;
    Testing::ClickCenter(PageItem(1166));
    for (int id : {1158, 9201, 9202, 1189}) EXPECT_TRUE(IsWindowEnabled(PageItem(id))) << id;

    ClickAdd(PageItem(9201), list);
    ClickAdd(PageItem(9201), list);
    ASSERT_EQ(list.GetCount(), 2) << "one row without a key";
    const int fresh = CellText(list, 0, 0) == CMultiKey(VK_ESCAPE, false, false, false).ToString() ? 1 : 0;
    CommitCell(list.m_hWnd, fresh, 1, "改价格");
    CMessageBoxes boxes;
    CommitCell(list.m_hWnd, fresh, 0, CMultiKey(VK_ESCAPE, false, false, false).ToString());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0], std::make_pair(std::string("字段重复，修改失败！"), std::string("错误")));
    PressOK();
    ASSERT_EQ(live.m_OrderActionFastKeys.size(), 1u) << "the row without a key is not stored";
    EXPECT_EQ(live.m_OrderActionFastKeys.begin()->second.Action.code, 7);
    EXPECT_TRUE(live.m_bEnableOrderActionFastkey);

    Open("撤单及改单/键盘快速撤改单");
    ClickAdd(PageItem(9201), list);
    const int added = CellText(list, 0, 0) == CMultiKey(VK_ESCAPE, false, false, false).ToString() ? 1 : 0;
    CommitCell(list.m_hWnd, added, 0, CMultiKey('M', true, false, false).ToString());
    Testing::ClickCenter(PageItem(1166));  // switched off: the rows are still kept
    PressOK();
    EXPECT_FALSE(live.m_bEnableOrderActionFastkey);
    ASSERT_EQ(live.m_OrderActionFastKeys.size(), 2u);
    VxDataType::CVxStructOrderActionFastKey stored;
    ASSERT_TRUE(live.m_OrderActionFastKeys.Find(CMultiKey('M', true, false, false), stored));
    EXPECT_EQ(stored.Action.code, 0) << "a key with the blank action is stored as it is";
}

}  // namespace
}  // namespace OptionTest
