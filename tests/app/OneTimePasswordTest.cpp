// The one-time password asked for on a reconnection: the broker refuses the code the login
// box gave (the token has moved on), the terminal asks for the next one in the generic
// input dialog, whose field shows only a mask of the digits typed, and the code typed there
// is the one the terminal logs in with.
#include <gtest/gtest.h>

#include "SamePicture.h"
#include "TerminalFixture.h"
#include "api/ApiGateway.h"
#include "app/shell/GeneralInputDlg.h"
#include "platform/ui/Gdi.h"

namespace TerminalTest {
namespace {

// The simulated broker whose investor 000001 logs in only with this one-time password.
Sim::BrokerOptions WantingCode(const std::string& code) {
    Sim::BrokerOptions options;
    options.config.investors.at(0).oneTimePassword = code;
    return options;
}

class OneTimePassword : public Terminal {
protected:
    static void SetUpTestSuite() {
        StartTerminal([](const VxTest::TempDir&) { return WantingCode("246810"); });
    }
};

// The field's picture without the keyboard in it (no caret): Tab takes the keyboard on.
HBITMAP FieldPicture(HWND field) {
    Testing::PressKey(field, VK_TAB);
    return Testing::CaptureWindow(field);
}

// Types the text over what the field holds, as a trader does.
void TypeOver(HWND field, const std::string& text) {
    Testing::ClickCenter(field);
    Testing::PressKey(field, VK_END);
    for (std::size_t n = GetWindowText(field).size(); n > 0; --n) Testing::PressKey(field, VK_BACK);
    Testing::TypeText(field, text);
}

TEST_F(OneTimePassword, TheCodeAskedOnAReconnectionShowsOnlyAMaskAndLogsIn) {
    GeneralInputDlg::InstallOneTimePasswordPrompt();  // as the terminal's process does
    CVxManager manager;
    manager.CreateObjects();
    ASSERT_TRUE(manager.CreateWindows());
    manager.CreateServices();
    SetMessageBoxTestHook([](const std::string&, const std::string&, UINT) { return IDOK; });
    SetWindowText(manager.m_pDlgLogin->GetDlgItem(CDialogLogin::IDC_ONE_TIME_PASSWORD), "246810");
    std::string status;
    ASSERT_TRUE(LogInThroughTheDialog(manager, &status)) << status;
    const CThostApiGateway& gateway = *CVxCore::GetInstance().GetGateway();

    // The broker comes back on its ports wanting the token's next code.
    const int tradePort = broker->TradePort(), mdPort = broker->MdPort();
    broker->Stop();
    delete broker;
    Sim::BrokerOptions next = WantingCode("135790");
    next.tradePort = tradePort;
    next.mdPort = mdPort;
    broker = new Sim::Broker(next);
    std::string error;
    ASSERT_TRUE(broker->Start(error)) << error;

    int asked = 0;
    std::string shown;
    SetModalDialogHook([&](HWND dialog) {
        if (GetWindowText(dialog) != "正在登录...") return;
        ++asked;
        HWND field = 0;
        for (HWND child : GetChildWindows(dialog))
            if (GetClassName(child) == "Edit") field = child;
        ASSERT_NE(field, HWND(0));
        HBITMAP empty = FieldPicture(field);
        TypeOver(field, "111111");
        HBITMAP first = FieldPicture(field);
        TypeOver(field, "135790");
        shown = GetWindowText(field);
        HBITMAP second = FieldPicture(field);
        // A mask: the same for any six digits, and not what the empty field shows.
        EXPECT_TRUE(VxTest::SamePicture(first, second)) << "动态密码 shows the digits typed";
        EXPECT_FALSE(VxTest::SamePicture(first, empty)) << "动态密码 shows nothing of what was typed";
        if (!VxTest::SamePicture(first, second)) Testing::SaveWindowImage(dialog, "one-time-password-shown.png");
        for (HBITMAP picture : {empty, first, second}) DeleteObject(picture);
        Testing::PressKey(field, VK_RETURN);
    });
    // The code typed, not the one the login box gave, takes the terminal on line again.
    ASSERT_TRUE(Testing::PumpUntil([&] { return asked > 0 && gateway.IsTradeLoggedIn(); }, 60000))
        << "asked " << asked << " times";
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(shown, "135790");
    SetModalDialogHook(nullptr);

    SetMessageBoxTestHook([](const std::string&, const std::string&, UINT) { return IDOK; });
    manager.m_pMainFrame->SendMessage(WM_CLOSE);
    manager.Shutdown();
}

}  // namespace
}  // namespace TerminalTest
