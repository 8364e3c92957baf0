// What the order panel and dialog tests share (off-screen): a private program folder,
// the application with the thread's message loop and the shipped dialog templates, the
// core of the logic tests with the order service, a host window, message boxes answered
// from a queue, tasks run inside modal loops, and a shell that records what the panels
// ask of the application manager.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>

#include "OrderFixture.h"
#include "ProgramFolder.h"
#include "TestSupport.h"
#include "orderentry/OrderEntryShellUi.h"
#include "orderentry/ServiceUserOrderAction.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Shell.h"
#include "platform/ui/WindowImpl.h"
#include "settings/Folders.h"

namespace OrderTest {

using namespace Platform;

using VxTest::ProgramFolder;

// A top-level window the panels live in; also runs tasks posted to it.
class CHostWindow : public CWindowImpl<CHostWindow> {
public:
    DECLARE_WND_CLASS("VxOrderTestHost")
    BEGIN_MSG_MAP(CHostWindow)
        MESSAGE_HANDLER(WM_APP, OnTask)
    END_MSG_MAP()

    void Post(std::function<void()> task) {
        Platform::PostMessage(m_hWnd, WM_APP, 0, 0, std::make_shared<std::function<void()>>(std::move(task)));
    }
    LRESULT OnTask(UINT, WPARAM, LPARAM, BOOL&) {
        auto task = std::static_pointer_cast<std::function<void()>>(CurrentPayload());
        if (task) (*task)();
        return 0;
    }
};

// Records what the panels ask of the application manager.
struct RecordingShell : COrderEntryShellUi {
    std::vector<VxDataType::CVxStructOrder> parked;
    std::vector<std::string> options;
    Platform::HWND current = 0;
    void AddParkedOrder(const VxDataType::CVxStructOrder& order) override { parked.push_back(order); }
    void OpenOptionsPage(const std::string& page) override { options.push_back(page); }
    void SetCurrentOrderPanel(Platform::HWND panel) override { current = panel; }
    Platform::HWND GetCurrentOrderPanel() const override { return current; }
};

class PanelFixture : public CoreFixture {
protected:
    void SetUp() override {
        ProgramFolder();
        ASSERT_TRUE(InitUiApplication());
        static CMessageLoop loop;
        static const bool registered = [] {
            AppModule().AddMessageLoop(&loop);
            AddDialogTemplateFolder(std::string(VX_SOURCE_DIR) + "/resources/ui/dialogs");
            return true;
        }();
        (void)registered;
        CoreFixture::SetUp();
        // Today 3 more long rb2410: 3 today and 2 from yesterday.
        TradedToday(0x4001, "rb2410", CVxEnumDirection::Buy, CVxEnumOffsetFlag::Open, 3, 3000);
        CConfig& config = Config();
        for (const char* pane : {"标准下单板", "横条下单板", "竖条下单板", "预埋单"}) {
            CVxStructPaneConfig entry;
            entry.PaneName = pane;
            entry.IsVisible = true;
            config.m_PaneConfig.Set(entry);
        }
        config.m_SwitchInstFillVolume = true;
        config.m_bAutoPriceFollow = false;
        config.m_13MoveNext = false;
        config.m_PriceReturnMakeOrder = false;
        config.m_PriceLimit = 0;
        config.m_VolumeLimit = CVxTypeVolume(0.0);
        config.m_ClearOrderPanelSelector = 0;
        config.m_OffsetAutoOrderPanel = false;
        config.m_bEnableOrderFastkey = false;
        config.m_ReturnToQuoteListAfterMakeOrder = false;
        config.m_LocalConditionOrder = true;
        config.m_VPanelItems.clear();
        OrderEntry::SetShell(&shell);
        service = std::make_unique<ServiceUserOrderAction>();
        ASSERT_TRUE(host.Create(0, RECT{40, 40, 1240, 640}, "", WS_POPUP | WS_VISIBLE));
        SetMessageBoxTestHook([this](const std::string& text, const std::string& caption, UINT) {
            boxes.push_back(caption + ":" + text);
            if (answers.empty()) return static_cast<int>(IDOK);
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    void TearDown() override {
        SetMessageBoxTestHook(nullptr);
        SetModalDialogHook(nullptr);
        service.reset();
        if (host.IsWindow()) host.DestroyWindow();
        Testing::Pump();
        CoreFixture::TearDown();
    }
    // Creates a panel in the host, shows it and applies the settings.
    template <class Panel>
    void Open(Panel& panel) {
        ASSERT_TRUE(panel.Create(host));
        panel.MoveWindow(0, 0, 1100, 320, TRUE);
        panel.ShowWindow(SW_SHOW);
        panel.BroadcastApplySettings(nullptr);
        Testing::Pump();
    }
    // Types into an input's edit, replacing what it shows.
    static void Type(HWND edit, const std::string& text) {
        SetFocus(edit);
        SendMessage(edit, EM_SETSEL, 0, -1);
        Testing::TypeText(edit, text);
        Testing::Pump();
    }

    CHostWindow host;
    RecordingShell shell;
    std::unique_ptr<ServiceUserOrderAction> service;
    std::vector<std::string> boxes;
    std::deque<int> answers;
};

}  // namespace OrderTest
