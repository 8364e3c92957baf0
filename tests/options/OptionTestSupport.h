// Shared pieces of the options tests: a private program folder, the UI application with
// the dialog templates, a live settings record filled from the shipped defaults, a stand-in
// for the trading core's instrument services, message boxes and common dialogs answered
// by hooks, and a cell edit committed the way the list's editors commit it.
#pragma once

#include <gtest/gtest.h>

#include <boost/function.hpp>
#include <climits>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "ProgramFolder.h"
#include "TestSupport.h"
#include "dispatcher/DispatcherAgent.h"
#include "options/DialogOption.h"
#include "options/OptionSources.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Shell.h"
#include "settings/Config.h"
#include "settings/Folders.h"
#include "skin/CoreQueries.h"
#include "skin/list/ListTypes.h"

namespace OptionTest {

using namespace Platform;

using VxTest::ProgramFolder;

inline void WriteProgramFile(const std::string& name, const std::string& text) {
    std::ofstream(ProgramFolder() / name, std::ios::binary) << text;
}

// Answers the instrument services of the trading core from a list of its own.
class CFakeCore {
public:
    CFakeCore() {
        m_Agent.Subscribe(Service("GetInstruemntListPtr"),
                          boost::function<void(const Skin::CVxInstrumentList**)>(
                              [this](const Skin::CVxInstrumentList** out) { *out = &instruments; }));
        m_Agent.Subscribe(Service("GetInstrumentPtr"),
                          boost::function<void(const VxDataType::CVxTypeInstrumentID&, const VxDataType::CVxStructInstrument**)>(
                              [this](const VxDataType::CVxTypeInstrumentID& id, const VxDataType::CVxStructInstrument** out) {
                                  auto it = instruments.find(id);
                                  *out = it == instruments.end() ? nullptr : &it->second;
                              }));
    }
    void Add(const std::string& id, const std::string& product, const std::string& name, int exchange,
             int productClass = VxDataType::CVxEnumProductClass::Futures) {
        VxDataType::CVxStructInstrument record;
        record.InstrumentID = id;
        record.ProductID = product;
        record.InstrumentName = name;
        record.ExchangeID = exchange;
        record.ProductClass = productClass;
        instruments.Set(record);
    }
    Skin::CVxInstrumentList instruments;

private:
    static Dispatcher::CTopic Service(const char* name) {
        return Dispatcher::CTopic(Dispatcher::Item("CORE_DATA", name, INT_MIN));
    }
    Dispatcher::CDispatcherAgentWindow m_Agent{"CVxCore"};
};

// Message boxes answered with a fixed button and remembered.
struct CMessageBoxes {
    std::vector<std::pair<std::string, std::string>> shown;  // text, caption
    int answer = IDOK;
    CMessageBoxes() {
        SetMessageBoxTestHook([this](const std::string& text, const std::string& caption, UINT) {
            shown.emplace_back(text, caption);
            return answer;
        });
    }
    ~CMessageBoxes() { SetMessageBoxTestHook(nullptr); }
};

// The lines of b that a lacks and of a that b lacks ("-" and "+" marked), for short
// failure messages when two settings images differ.
inline std::string DiffLines(const std::string& a, const std::string& b) {
    auto lines = [](const std::string& text) {
        std::multiset<std::string> out;
        std::size_t start = 0;
        for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            out.insert(text.substr(start, end - start));
        return out;
    };
    const auto x = lines(a), y = lines(b);
    std::string diff;
    for (const auto& line : x) if (!y.count(line)) diff += "-" + line + "\n";
    for (const auto& line : y) if (!x.count(line)) diff += "+" + line + "\n";
    return diff;
}

// Ends an in-place edit of a cell the way the list's editors do (the -1505 record).
inline void CommitCell(HWND list, int row, int position, const std::string& text) {
    ListCtrl::CListNotify n;
    n.hdr.hwndFrom = list;
    n.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(list));
    n.hdr.code = static_cast<UINT>(ListCtrl::LCN_ENDEDIT);
    n.item = row;
    n.subItem = position;
    n.exitKey = ListCtrl::EXIT_ENTER;
    n.text = text.c_str();
    SendMessage(list, WM_NOTIFY, n.hdr.idFrom, reinterpret_cast<LPARAM>(&n));
}

// The options dialog over a live record of its own (the shipped defaults), created
// under a shown main window, with the shell's hooks recorded.
class OptionsFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ProgramFolder();
        InitUiApplication();
        static CMessageLoop loop;
        if (!AppModule().GetMessageLoop()) AppModule().AddMessageLoop(&loop);
        AddDialogTemplateFolder(std::string(VX_SOURCE_DIR) + "/resources/ui/dialogs");
    }
    void SetUp() override {
        ASSERT_TRUE(live.LoadFile(std::string(VX_SOURCE_DIR) + "/resources/config/default.xml"));
        live.m_DefaultVolumes = {1, 2, 3, 5, 10, 20, 50, 100, 200};
        Option::Sources() = Option::COptionSources();
        Option::Sources().paneNames = [] { return std::vector<std::string>{"报价表", "未成交单", "持仓"}; };
        Option::Sources().firstMarketDataFront = [this] { return mdFront; };
        ASSERT_TRUE(frame.Create(0, RECT{0, 0, 1000, 700}, "main", WS_OVERLAPPEDWINDOW));
        frame.ShowWindow(SW_SHOW);
    }
    void TearDown() override {
        dialog.reset();
        if (frame.IsWindow()) frame.DestroyWindow();
        Option::Sources() = Option::COptionSources();
        Testing::Pump();
    }
    // Makes the dialog (after the test has set up the live record) and shows a path.
    void Open(const std::string& path) {
        if (!dialog) {
            dialog = std::make_unique<CDialogOption>(live);
            CDialogOption::CHooks hooks;
            hooks.saveSettings = [this](CSettingsChangeFlags*) { ++saves; };
            hooks.applySettings = [this](CSettingsChangeFlags* flags) { applied.push_back(*flags); };
            dialog->SetHooks(hooks);
            ASSERT_TRUE(dialog->Create(frame.m_hWnd));
        }
        dialog->ShowPage(path);
        ASSERT_TRUE(Testing::PumpUntil([this] { return dialog->IsWindowVisible() != FALSE; }));
    }
    // The page shown, when it is of that class (else null).
    template <class Page>
    Page* Current() {
        return dynamic_cast<Page*>(dialog->GetCurrentPage());
    }
    HWND PageItem(int id) { return GetDlgItem(dialog->GetCurrentPage()->GetPageWindow(), id); }
    void PressOK() { Testing::ClickCenter(GetDlgItem(dialog->m_hWnd, IDOK)); }
    std::string SelectedCaption() { return dialog->GetTree().GetItemText(dialog->GetTree().GetSelectedItem()); }

    class CFrame : public CWindowImpl<CFrame, CWindow, CFrameWinTraits> {
    public:
        DECLARE_WND_CLASS("VxOptionTestFrame")
        BEGIN_MSG_MAP(CFrame)
        END_MSG_MAP()
    };

    CConfig live{false};
    CFrame frame;
    std::unique_ptr<CDialogOption> dialog;
    std::string mdFront = "tcp://127.0.0.1:41213";
    int saves = 0;
    std::vector<CSettingsChangeFlags> applied;
};

}  // namespace OptionTest
