// What the dialog tests share: a private program folder holding brokers.xml, the
// application with a registered message loop (so the dialogs' key filters run), the
// shipped dialog templates, a trading core, a node manager that knows the stand-in login
// graph, message boxes answered from a queue, and tasks that run inside modal loops.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LoginTestSupport.h"
#include "ProgramFolder.h"
#include "TaskWindow.h"
#include "TestSupport.h"
#include "core/VxCore.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Shell.h"
#include "platform/ui/WindowImpl.h"
#include "settings/Config.h"
#include "settings/Folders.h"
#include "vxnodes/VxNodeManager.h"

namespace LoginTest {

using namespace Platform;

using VxTest::ProgramFolder;

using VxTest::CTaskWindow;

struct MessageBoxCall {
    std::string text;
    std::string caption;
    UINT type;
};

class DialogFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ProgramFolder();
        ASSERT_TRUE(InitUiApplication());
        static CMessageLoop loop;  // the dialogs' message filters live in the thread's loop
        static const bool registered = [] {
            AppModule().AddMessageLoop(&loop);
            AddDialogTemplateFolder(std::string(VX_SOURCE_DIR) + "/resources/ui/dialogs");
            CVxCore::CreateInstance(nullptr, "");
            return true;
        }();
        (void)registered;
        CConfig& config = CConfig::GetInstance();
        config.m_ServerGroupID = 0;
        config.m_bLoginSaveUser = false;
        config.m_LoginUserID = "";
        config.m_ProxyUseProxy = 0;
        config.m_ProxyProtocol = config.m_ProxyIP = config.m_ProxyPort = "";
        config.m_ProxyUsername = config.m_ProxyPassword = "";
        SetMessageBoxTestHook([this](const std::string& text, const std::string& caption, UINT type) {
            boxes.push_back({text, caption, type});
            if (answers.empty()) return static_cast<int>(IDOK);
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    void TearDown() override {
        SetMessageBoxTestHook(nullptr);
        Testing::Pump();
    }

    std::string BrokersPath() const { return ProgramFolder() / "brokers.xml"; }
    void WriteBrokers(const std::string& items, const std::string& rootAttributes = std::string()) {
        WriteGbkFile(BrokersPath(), BrokerFileText(items, rootAttributes));
    }

    std::vector<MessageBoxCall> boxes;
    std::deque<int> answers;  // IDOK for every box beyond them
    CTaskWindow tasks;
};

// Two brokers: 甲 shows its name (groups 一区 with two trading fronts, 二区 with none),
// 乙 hides it (group 主站).
inline const char kTwoBrokers[] =
    "<item BrokerID=\"0001\" BrokerName=\"甲\" Hide=\"0\" TitleBarText=\"甲期货\">"
    "<FloatProfitAlgorithm>浮盈浮亏都不计算</FloatProfitAlgorithm><MarginAlgorithm>按最新价计算</MarginAlgorithm>"
    "<IsDiscountCZCE>1</IsDiscountCZCE><IsOldRiskAlg>1</IsOldRiskAlg>"
    "<Servers><item><Name>一区</Name><Trading><item>tcp://10.0.0.1:41205</item><item>udp://10.0.0.2:41205</item>"
    "</Trading><MarketData><item>tcp://10.0.0.1:41213</item><item>udp://10.0.0.3:41213</item></MarketData></item>"
    "<item><Name>二区</Name></item></Servers></item>\n"
    "<item BrokerID=\"0002\" BrokerName=\"乙\" Hide=\"1\"><Servers><item><Name>主站</Name>"
    "<Trading><item>10.0.1.1:1</item></Trading></item></Servers></item>\n";

}  // namespace LoginTest
