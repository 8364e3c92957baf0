// Every shipped dialog and pane is readable in both shipped colour schemes: pictured as the
// screen shows it, each text stands out from its own background at a contrast ratio of at
// least 4.5:1 (the accessibility guidelines' level for normal text), the text of a disabled
// control at least 3:1, and the dark scheme draws its texts lighter than their backgrounds
// (no light patches in it). The tab strips are pictured in every state a label takes (the
// selected and the other tabs, with and without the keyboard in the pane, under the
// pointer), and each check box shows its state: the mark of a checked box stands out from
// the unchecked box at 3:1. The test goes over every dialog template of the program folder,
// logged in with positions and orders in the lists, and over the calendars the date fields
// drop down. Pictures of a window that fails land in the test's working folder
// ("contrast-<scheme>-<window>.png", and the same with "-texts" with the texts marked).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TerminalFixture.h"
#include "TextContrast.h"
#include "app/docking/Pane.h"
#include "app/docking/SplitPane.h"
#include "app/layout/VxSplitLayout.h"
#include "app/shell/AutoLock.h"
#include "app/shell/ConfigSnapshots.h"
#include "app/shell/GeneralInputDlg.h"
#include "app/shell/MainMenu.h"
#include "dialogs/DialogChangePassword.h"
#include "dialogs/DialogGuide.h"
#include "dialogs/DialogHTML.h"
#include "dialogs/DialogMessageBox.h"
#include "dialogs/DialogQuerySettlementInfo.h"
#include "dialogs/DialogReport.h"
#include "dialogs/DialogSettlementInfo.h"
#include "dialogs/DialogTextBox.h"
#include "dialogs/DialogTransferMoney.h"
#include "app/shell/DialogConnecting.h"
#include "login/DialogServerConfig.h"
#include "options/DialogOption.h"
#include "options/OptionAdvanceListCtrl.h"
#include "options/OptionCustomInstrument.h"
#include "options/OptionCustomInstrumentGroup.h"
#include "options/OptionDisplay.h"
#include "options/OptionInstrument.h"
#include "options/OptionListSkin.h"
#include "options/OptionOrderActionGeneral.h"
#include "options/OptionOrderActionKeyboard.h"
#include "options/OptionOrderAdvance.h"
#include "options/OptionOrderAuto.h"
#include "options/OptionOrderGeneral.h"
#include "options/OptionOrderKeyboard.h"
#include "options/OptionOrderMouse.h"
#include "options/OptionOrderPanel.h"
#include "options/OptionOrderStopLoss.h"
#include "options/OptionPrompt.h"
#include "options/OptionRisk.h"
#include "options/SchemeFile.h"
#include "orderentry/DialogConfirm.h"
#include "orderentry/DialogOrderCondition.h"
#include "orderentry/ViewInsertOrderHorizon.h"
#include "orderentry/ViewInsertOrderStand.h"
#include "orderentry/ViewInsertOrderVertical.h"
#include "views/ViewBanner.h"
#include "views/ViewInstrument.h"
#include "views/ViewLog.h"
#include "views/ViewOrderAlive.h"
#include "views/ViewOrderAll.h"
#include "views/ViewOrderParked.h"
#include "views/ViewPosition.h"
#include "views/ViewQuoteBlock.h"
#include "views/ViewQuoteDeep.h"
#include "views/ViewQuoteList.h"
#include "views/ViewScriptInstance.h"
#include "views/ViewStatusbar.h"
#include "views/ViewTrade.h"

namespace TerminalTest {
namespace {

constexpr double kLeastContrast = 4.5;
constexpr double kLeastDisabledContrast = 3.0;  // also a check box's mark against its box
constexpr COLORREF kMarker = RGB(255, 0, 255);
constexpr int kMarkHeight = 5, kMarkWidth = 4;

std::string Hex(COLORREF c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

// The deepest shown window under a point of `window`'s client area (of overlapping
// siblings, such as a group box and the controls in it, the smallest).
HWND ControlAt(HWND window, POINT pt) {
    HWND found = window;
    for (bool deeper = true; deeper;) {
        deeper = false;
        long smallest = 0;
        HWND inner = 0;
        for (HWND child : GetChildWindows(found)) {
            if (!IsWindowVisible(child)) continue;
            const RECT rc = WindowRectIn(child, window);
            const long area = static_cast<long>(rc.right - rc.left) * (rc.bottom - rc.top);
            if (pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom && (!inner || area < smallest)) {
                inner = child;
                smallest = area;
            }
        }
        if (inner) {
            found = inner;
            deeper = true;
        }
    }
    return found;
}

// The check boxes among a window's descendants, shown ones only (a skinned box draws
// itself, but answers as a check box to the dialog's keyboard handling).
std::vector<HWND> CheckBoxes(HWND window) {
    std::vector<HWND> boxes;
    for (HWND child : GetChildWindows(window)) {
        if (!IsWindowVisible(child)) continue;
        if (GetClassName(child) == "Button" && SendMessage(child, WM_GETDLGCODE, 0, 0) == DLGC_BUTTON)
            boxes.push_back(child);
        const std::vector<HWND> inner = CheckBoxes(child);
        boxes.insert(boxes.end(), inner.begin(), inner.end());
    }
    return boxes;
}

double Luminance(COLORREF c) { return Skin::ContrastRatio(c, RGB(0, 0, 0)); }

// What the pictures of the windows showed, scheme by scheme.
class Readings {
public:
    Readings(std::string scheme, bool dark) : scheme_(std::move(scheme)), dark_(dark) {}

    // The texts of a window as the screen shows it; a pane is coloured by the scheme
    // throughout (so the dark scheme shows no light patch in it).
    void Window(HWND window, const std::string& name, bool pane = false) {
        ASSERT_TRUE(IsWindow(window)) << name;
        Testing::PumpUntil([] { return false; }, 50);
        Judge(name, Testing::CaptureWindow(window), Testing::CaptureWindowTextMarked(window, kMarker), window, pane);
        for (HWND box : CheckBoxes(window)) JudgeCheckBox(name, box);
    }
    // The texts of the popup open now (a calendar).
    void Popup(const std::string& name) {
        HBITMAP plain = Testing::CaptureOpenPopup();
        ASSERT_NE(plain, nullptr) << name << ": no popup is open";
        Judge(name, plain, Testing::CaptureOpenPopupTextMarked(kMarker), 0, false);
    }
    void Covered(int templateId) { covered_.insert(templateId); }

    const std::vector<std::string>& Faults() const { return faults_; }
    const std::set<int>& CoveredTemplates() const { return covered_; }

private:
    void Judge(const std::string& name, HBITMAP plain, HBITMAP marked, HWND window, bool pane) {
        const std::vector<VxTest::TextSpot> spots = VxTest::FindTextSpots(plain, marked);
        bool failed = false;
        for (const VxTest::TextSpot& spot : spots) {
            // Marks thinner or lower than a character (the arrows of a tree or a drop-down)
            // are no text.
            const long width = spot.box.right - spot.box.left, height = spot.box.bottom - spot.box.top;
            if (height <= kMarkHeight || width <= kMarkWidth) continue;
            HWND control = 0;
            if (window)
                control = ControlAt(window, POINT{(spot.box.left + spot.box.right) / 2, (spot.box.top + spot.box.bottom) / 2});
            // A disabled control's text reads dimmer, yet still stands out.
            const double least = control && !IsWindowEnabled(control) ? kLeastDisabledContrast : kLeastContrast;
            const bool lighter = Luminance(spot.text) > Luminance(spot.background);
            if (spot.ratio >= least && (!dark_ || !pane || lighter)) continue;
            std::ostringstream fault;
            fault << scheme_ << " / " << name << ": ";
            if (control && control != window)
                fault << "control " << GetDlgCtrlID(control) << " \"" << GetWindowText(control) << "\" ";
            fault << "text " << Hex(spot.text) << " on " << Hex(spot.background) << " at " << spot.box.left << ","
                  << spot.box.top << " " << spot.box.right - spot.box.left << "x" << spot.box.bottom - spot.box.top
                  << ": " << spot.ratio << ":1" << (spot.ratio >= least ? ", darker than its background" : "");
            faults_.push_back(fault.str());
            failed = true;
        }
        if (spots.empty()) faults_.push_back(scheme_ + " / " + name + ": no text found");
        if (failed) {
            SaveBitmapFile(plain, "contrast-" + scheme_ + "-" + name + ".png");
            SaveBitmapFile(marked, "contrast-" + scheme_ + "-" + name + "-texts.png");
        }
        DeleteObject(plain);
        DeleteObject(marked);
    }

    // The box pictured as it is and with its state turned over (and back): where the two
    // differ is the mark, which must stand out from the unchecked box.
    void JudgeCheckBox(const std::string& name, HWND box) {
        const LRESULT state = SendMessage(box, BM_GETCHECK, 0, 0);
        HBITMAP as = Testing::CaptureWindow(box);
        SendMessage(box, BM_SETCHECK, state == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
        HBITMAP turned = Testing::CaptureWindow(box);
        SendMessage(box, BM_SETCHECK, static_cast<WPARAM>(state), 0);
        HBITMAP checked = state == BST_CHECKED ? as : turned, unchecked = state == BST_CHECKED ? turned : as;
        SIZE size{};
        GetBitmapSize(checked, &size);
        double best = 1;
        for (int y = 0; y < size.cy; ++y)
            for (int x = 0; x < size.cx; ++x)
                best = std::max(best, Skin::ContrastRatio(GetBitmapPixel(checked, x, y), GetBitmapPixel(unchecked, x, y)));
        if (best < kLeastDisabledContrast) {
            std::ostringstream fault;
            fault << scheme_ << " / " << name << ": check box " << GetDlgCtrlID(box) << " \"" << GetWindowText(box)
                  << "\" shows its state at " << best << ":1";
            faults_.push_back(fault.str());
            SaveBitmapFile(checked, "contrast-" + scheme_ + "-" + name + "-box-" + std::to_string(GetDlgCtrlID(box)) + ".png");
        }
        DeleteObject(as);
        DeleteObject(turned);
    }

    std::string scheme_;
    bool dark_;
    std::vector<std::string> faults_;
    std::set<int> covered_;
};

// The template of the options page shown now.
template <class... Pages>
int PageTemplate(Option::CVxOptionPageBase* page) {
    int id = 0;
    ((id = id ? id : (dynamic_cast<Pages*>(page) ? Pages::IDD : 0)), ...);
    return id;
}

// Every item of a tree, depth first.
void EachTreeItem(CTreeViewCtrl& tree, HTREEITEM item, const std::function<void(HTREEITEM)>& visit) {
    for (; item; item = tree.GetNextSiblingItem(item)) {
        visit(item);
        EachTreeItem(tree, tree.GetChildItem(item), visit);
    }
}

// The date fields of a window drop their calendars down; each is pictured.
void Calendars(Readings& readings, HWND window, const std::string& name) {
    for (HWND child : GetChildWindows(window)) {
        if (GetClassName(child) != "SysDateTimePick32" || !IsWindowVisible(child) || !IsWindowEnabled(child)) continue;
        RECT rc{};
        GetClientRect(child, &rc);
        Testing::Click(child, rc.right - 6, rc.bottom / 2);  // its drop-down button
        readings.Popup(name + " calendar " + std::to_string(GetDlgCtrlID(child)));
        Testing::CloseOpenPopup();
    }
}

// The pane's tab brought to the front; a pane the layout does not hold now is shown where
// it last was (false: hide it again afterwards).
bool BringPaneForward(CVxManager& manager, HWND view) {
    if (DockSplitTab::Pane* pane = manager.m_pSplitLayout->GetSplitPane()->PaneOfView(view)) {
        pane->SelectView(view);
        Testing::PumpUntil([&] { return IsWindowVisible(view) != FALSE; }, 2000);
        return true;
    }
    ShowWindow(view, SW_SHOW);
    return false;
}

TEST_F(Terminal, EveryDialogAndPaneReadsInBothSchemes) {
    CVxManager manager;
    std::string status;
    ASSERT_TRUE(OpenAndLogIn(manager, &status)) << status;
    CMainFrame& frame = *manager.m_pMainFrame;

    // Lists with rows: quotes of a group, a position and a working order.
    CConfig& config = CConfig::GetInstance();
    const std::vector<VxDataType::CVxTypeInstrumentID> ids = ShowQuotesAndOneTrade(manager, 8);
    ASSERT_FALSE(ids.empty());

    std::map<std::string, std::string> schemes;
    ASSERT_TRUE(Option::ReadSkinFileSchemes(Utility::GetModulePath("config/skinfiles.xml"), schemes));
    ASSERT_EQ(schemes.size(), 2u);
    std::set<int> templates;
    for (const auto& entry : fs::directory_iterator(Utility::GetModulePath("ui/dialogs")))
        if (entry.path().extension() == ".xml") templates.insert(std::stoi(entry.path().stem().string()));
    const Skin::CSkinElement shipped = config.m_SkinElement;
    std::vector<std::string> faults;
    for (const auto& [schemeName, file] : schemes) {
        ASSERT_TRUE(config.m_SkinElement.LoadFile(Utility::GetModulePath("config/" + file))) << schemeName;
        manager.ApplySettings(nullptr);
        Testing::PumpUntil([] { return false; }, 300);
        Readings readings(fs::path(file).stem().string(), file == "skin_dark.xml");

        // The panes, each in front.
        const std::map<std::string, int> paneTemplates = {
            {"资金账户", CViewBanner::IDD},          {"报价表", CViewQuoteList::IDD},
            {"报价块", CViewQuoteBlock::IDD},        {"多档行情", CViewQuoteDeep::IDD},
            {"标准下单板", CViewInsertOrderStand::IDD}, {"横条下单板", CViewInsertOrderHorizon::IDD},
            {"竖条下单板", CViewInsertOrderVertical::IDD}, {"持仓", CViewPosition::IDD},
            {"未成交单", CViewOrderAlive::IDD},      {"所有委托单", CViewOrderAll::IDD},
            {"预埋单", CViewOrderParked::IDD},       {"成交记录", CViewTrade::IDD},
            {"合约列表", CViewInstrument::IDD},      {"状态栏", CViewStatusbar::IDD},
        };
        for (const auto& [pane, id] : paneTemplates) {
            HWND view = manager.PaneWindow(pane);
            const bool docked = BringPaneForward(manager, view);
            readings.Window(view, pane, true);
            readings.Covered(id);
            if (!docked) ShowWindow(view, SW_HIDE);
        }
        readings.Window(frame, "main");
        // Each tab strip with the keyboard in its pane, and with the pointer over each tab.
        for (const auto& [window, pane] : manager.m_pSplitLayout->GetSplitPane()->GetPanes()) {
            DockSplitTab::TabControl& tabs = pane->GetTabControl();
            if (!tabs.IsWindowVisible() || tabs.GetItemCount() == 0) continue;
            const std::string strip = "tabs of " + tabs.GetItem(0)->GetText();
            SetFocus(pane->GetSelectedView());
            ASSERT_TRUE(IsChild(*pane, GetFocus())) << strip;
            readings.Window(tabs, strip + " with the keyboard", true);
            for (int i = 0; i < tabs.GetItemCount(); ++i) {
                RECT tab{};
                ASSERT_TRUE(tabs.GetItemRect(i, tab));
                Testing::SendMouse(tabs, WM_MOUSEMOVE, (tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
                readings.Window(tabs, strip + " pointer over " + tabs.GetItem(i)->GetText(), true);
            }
            Testing::SendMouse(tabs, WM_MOUSELEAVE, 0, 0);
        }
        SetFocus(frame);

        // The dialogs the manager keeps, shown one at a time.
        auto shown = [&](Skin::CSkinDialogBase* dialog, HWND window, const std::string& name, int id) {
            (void)dialog;
            const bool wasVisible = IsWindowVisible(window) != FALSE;
            ShowWindow(window, SW_SHOW);
            Testing::PumpUntil([&] { return IsWindowVisible(window) != FALSE; }, 2000);
            readings.Window(window, name);
            Calendars(readings, window, name);
            readings.Covered(id);
            if (!wasVisible) ShowWindow(window, SW_HIDE);
        };
        shown(manager.m_pViewLog, manager.m_pViewLog->m_hWnd, "日志记录", CViewLog::IDD);
        shown(manager.m_pDlgLogin, manager.m_pDlgLogin->m_hWnd, "login", CDialogLogin::IDD);
        shown(manager.m_pDlgMessageBox, manager.m_pDlgMessageBox->m_hWnd, "message box", CDialogMessageBox::IDD);
        shown(manager.m_pDlgTextBox, manager.m_pDlgTextBox->m_hWnd, "text box", CDialogTextBox::IDD);
        shown(manager.m_pDlgChangePassword, manager.m_pDlgChangePassword->m_hWnd, "password", CDialogChangePassword::IDD);
        shown(manager.m_pDlgConnecting, manager.m_pDlgConnecting->m_hWnd, "connecting", CDialogConnecting::IDD);
        shown(manager.m_pDlgSettlementInfo, manager.m_pDlgSettlementInfo->m_hWnd, "settlement", CDialogSettlementInfo::IDD);
        shown(manager.m_pDlgQuerySettlementInfo, manager.m_pDlgQuerySettlementInfo->m_hWnd, "settlement query",
              CDialogQuerySettlementInfo::IDD);
        shown(manager.m_pDlgTransferMoney, manager.m_pDlgTransferMoney->m_hWnd, "transfer", CDialogTransferMoney::IDD);
        shown(manager.m_pDlgReport, manager.m_pDlgReport->m_hWnd, "report", CDialogReport::IDD);
        shown(manager.m_pDlgHTML, manager.m_pDlgHTML->m_hWnd, "notice", CDialogHTML::IDD);
        shown(manager.m_pDlgGuide, manager.m_pDlgGuide->m_hWnd, "guide", CDialogGuide::IDD);

        // The options dialog and every page of its tree.
        manager.ShowOptionsPage("自选合约");
        HWND options = manager.m_pDlgOption->m_hWnd;
        ASSERT_TRUE(Testing::PumpUntil([&] { return IsWindowVisible(options) != FALSE; }));
        readings.Window(options, "options");
        readings.Covered(CDialogOption::IDD);
        CTreeViewCtrl& tree = manager.m_pDlgOption->GetTree();
        EachTreeItem(tree, tree.GetRootItem(), [&](HTREEITEM item) {
            tree.SelectItem(item);
            Testing::Pump();
            Option::CVxOptionPageBase* page = manager.m_pDlgOption->GetCurrentPage();
            if (!page) return;
            const int id = PageTemplate<Option::COptionAdvanceListCtrl, Option::COptionCustomInstrument,
                                        Option::COptionCustomInstrumentGroup, Option::COptionDisplay,
                                        Option::COptionInstrument, Option::COptionListSkin,
                                        Option::COptionOrderActionGeneral, Option::COptionOrderActionKeyboard,
                                        Option::COptionOrderAdvance, Option::COptionOrderAuto,
                                        Option::COptionOrderGeneral, Option::COptionOrderKeyboard,
                                        Option::COptionOrderMouse, Option::COptionOrderPanel,
                                        Option::COptionOrderStopLoss, Option::COptionPrompt, Option::COptionRisk>(page);
            readings.Window(options, "options page " + tree.GetItemText(item));
            readings.Covered(id);
        });
        Testing::ClickCenter(GetDlgItem(options, IDCANCEL));

        // The modal dialogs, pictured in their own loops.
        auto modal = [&](const std::string& name, int id, const std::function<void()>& open) {
            bool seen = false;
            SetModalDialogHook([&](HWND dialog) {
                seen = true;
                Testing::PumpUntil([] { return false; }, 100);
                readings.Window(dialog, name);
                // The lock screen ends only with the login's password.
                if (id == CDialogAutoLock::IDD) {
                    SetWindowText(GetWindow(GetDlgItem(dialog, CDialogAutoLock::IDC_LOCK_PASSWORD), GW_CHILD), "123456");
                    PostMessage(dialog, WM_COMMAND, IDOK, 0);
                } else {
                    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
                }
            });
            open();
            SetModalDialogHook(nullptr);
            EXPECT_TRUE(seen) << name << " did not show";
            readings.Covered(id);
        };
        modal("about", 9000, [&] { frame.SendMessage(WM_COMMAND, MainMenu::ID_APP_ABOUT, 0); });
        modal("save configuration", CDialogSaveConfig::IDD,
              [&] { frame.SendMessage(WM_COMMAND, MainMenu::ID_SAVE_CONFIG, 0); });
        modal("server configuration", CDialogServerConfig::IDD, [&] {
            CDialogServerConfig servers;
            servers.DoModal(frame);
        });
        modal("input", GeneralInputDlg::CDialogInput::IDD, [&] {
            std::string value = "123456";
            GeneralInputDlg::CDialogInput input("动态口令");
            input.AddEdit("动态口令", &value);
            input.Run(frame);
        });
        modal("condition", CDialogOrderCondition::IDD, [&] {
            VxDataType::CVxStructOrder order = OneLotBuyAt3500(ids.front());
            CDialogOrderCondition condition(&order);
            condition.DoModal(frame);
        });
        modal("order confirmation", CDialogConfirm::IDD, [&] {
            config.m_OrderPanelNeedConfirm = true;
            VxDataType::CVxDescriptorPrice counter;
            counter.kind = VxDataType::CVxDescriptorPrice::DescType::Opposite;
            manager.m_pOrderService->MakeOrderByPanel(ids.front(), VxDataType::CVxEnumDirection::Buy,
                                                      VxDataType::CVxEnumOffsetFlag::Open, counter,
                                                      VxDataType::CVxDescriptorVolume(VxDataType::CVxTypeVolume(1)),
                                                      VxDataType::CVxEnumHedgeFlag::Speculation);
            config.m_OrderPanelNeedConfirm = false;
        });
        modal("lock", CDialogAutoLock::IDD, [&] { frame.SendMessage(WM_COMMAND, MainMenu::ID_LOCK, 0); });
        {
            // A pane the program makes no use of today, pictured all the same.
            CViewScriptInstance tasks("任务");
            ASSERT_TRUE(tasks.Create(frame));
            tasks.ShowWindow(SW_SHOW);
            readings.Window(tasks, "tasks");
            readings.Covered(CViewScriptInstance::IDD);
            tasks.DestroyWindow();
        }

        EXPECT_EQ(readings.CoveredTemplates(), templates) << readings.Faults().size();
        faults.insert(faults.end(), readings.Faults().begin(), readings.Faults().end());
    }
    config.m_SkinElement = shipped;
    manager.ApplySettings(nullptr);
    std::string all;
    for (const std::string& fault : faults) all += fault + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " texts do not stand out:\n" << all;

    frame.SendMessage(WM_CLOSE);
    manager.Shutdown();
}

}  // namespace
}  // namespace TerminalTest
