// The order confirmation dialog as the order channel shows it: its size from the text,
// its place (centred first, then where the user left it), "以后不再确认" clearing only
// on OK, and the requests going out once confirmed.
#include "PanelFixture.h"
#include "orderentry/DialogConfirm.h"
#include "platform/TextCodec.h"

namespace OrderTest {
namespace {

class Confirmation : public PanelFixture {
protected:
    void SetUp() override {
        PanelFixture::SetUp();
        InstallOrderEntryUi();
        CDialogConfirm::ResetLastRect();
    }
    void TearDown() override {
        APP_STRATEGY_MakeOrderNormal::SetConfirmHandler(nullptr);
        PanelFixture::TearDown();
    }
    // Answers the next confirmation: ticks the check box when asked, moves it, then
    // presses the button; records its caption, place and size.
    void AnswerWith(int button, bool tick, POINT moveTo = POINT{0, 0}) {
        SetModalDialogHook([=](HWND dialog) {
            GetWindowRect(dialog, &shown);
            caption = GetWindowText(dialog);
            checkBoxShown = IsWindowVisible(GetDlgItem(dialog, CDialogConfirm::IDC_NEVER_AGAIN));
            GetWindowRect(GetDlgItem(dialog, CDialogConfirm::IDC_NEVER_AGAIN), &checkBox);
            GetWindowRect(GetDlgItem(dialog, IDOK), &okButton);
            GetWindowRect(GetDlgItem(dialog, IDCANCEL), &cancelButton);
            GetWindowRect(GetDlgItem(dialog, CDialogConfirm::IDC_BODY), &body);
            if (tick) Testing::ClickCenter(GetDlgItem(dialog, CDialogConfirm::IDC_NEVER_AGAIN));
            if (moveTo.x) MoveWindow(dialog, moveTo.x, moveTo.y, shown.right - shown.left, shown.bottom - shown.top, TRUE);
            Testing::ClickCenter(GetDlgItem(dialog, button));
        });
    }
    void PanelOrder(double lots) {
        service->MakeOrderByPanel("rb2410", CVxEnumDirection::Buy, CVxEnumOffsetFlag::Open, Limit(3000), Lots(lots), '1');
        Testing::Pump();
    }

    Recorder requests;
    RECT shown{}, checkBox{}, okButton{}, cancelButton{}, body{};
    std::string caption;
    bool checkBoxShown = false;
};

TEST_F(Confirmation, SizedToTheTextPlacedWhereLeftAndClearsOnlyOnOK) {
    // One request: centred on the screen, as wide as its line or its title, one line high.
    AnswerWith(IDCANCEL, true);
    PanelOrder(2);
    EXPECT_EQ("确认下单: 价格 3000.00, 开仓 买 rb2410 2手", caption);
    CVxOrderAction request("rb2410", CVxEnumDirection::Buy, CVxEnumOffsetFlag::Open, CVxTypePrice(3000),
                           CVxTypeVolume(2.0), CVxEnumOrderPriceType::LimitPrice, '1');
    std::string line;
    request.GetDescription(line);
    // Wide enough for the line, and for the whole title in the desktop's title bar.
    EXPECT_GE(shown.right - shown.left, static_cast<long>(Platform::GbkLength(line) * 8 + 30));
    SIZE title{};
    HDC dc = GetDC(0);
    GetTextExtentPoint32(dc, caption, &title);
    ReleaseDC(0, dc);
    EXPECT_GE(shown.right - shown.left, title.cx + 100);
    EXPECT_EQ(106, shown.bottom - shown.top);
    EXPECT_TRUE(checkBoxShown);
    // The check box lies whole inside the narrowed dialog, left of the buttons.
    EXPECT_GE(checkBox.left, shown.left);
    EXPECT_LT(checkBox.right, okButton.left);
    EXPECT_LE(okButton.right, shown.right);
    EXPECT_TRUE(requests.sent.empty());
    EXPECT_TRUE(Config().m_OrderPanelNeedConfirm);  // ticked, but cancelled

    // Moved and confirmed with the box ticked: sent, the setting cleared, the place kept.
    AnswerWith(IDOK, true, POINT{200, 150});
    PanelOrder(2);
    ASSERT_EQ(1u, requests.sent.size());
    EXPECT_EQ(CVxEnumOrderAction::Insert, requests.sent[0].action);
    EXPECT_DOUBLE_EQ(2, requests.sent[0].order.Volume.volume.value);
    EXPECT_FALSE(Config().m_OrderPanelNeedConfirm);
    EXPECT_EQ(200, CDialogConfirm::LastRect().left);

    // Fifty lines are capped at 300 pixels, and the dialog opens where it was left.
    Config().m_OrderPanelNeedConfirm = true;
    Config().m_VolumeSplit = CVxTypeVolume(1.0);
    AnswerWith(IDCANCEL, false);
    service->MakeOrderByPanel("rb2410", CVxEnumDirection::Buy, CVxEnumOffsetFlag::Auto, Limit(3000), Lots(50), '1');
    Testing::Pump();
    EXPECT_EQ(300, shown.bottom - shown.top);
    EXPECT_EQ(200, shown.left);
    EXPECT_EQ(150, shown.top);

    // Cancels ask with their own setting; without a pointer there is no check box.
    Return(0xA001, "rb2410", CVxEnumDirection::Buy, CVxEnumOffsetFlag::Open, CVxEnumOrderStatus::NoTrade, 1, 2990);
    AnswerWith(IDOK, false);
    CVxDescriptorOrderAlive all;
    all.kind = CVxDescriptorOrderAlive::DescType::All;
    service->CancelOrderByDescriptor(all);
    Testing::Pump();
    EXPECT_EQ("确认撤单全部单", caption);
    ASSERT_EQ(2u, requests.sent.size());
    EXPECT_EQ(CVxEnumOrderAction::Cancel, requests.sent[1].action);
    CVxOrderActionPack pack;
    pack.m_Actions.emplace_back(core->FindOrder(0xA001));
    AnswerWith(IDCANCEL, false);
    bool* noFlag = nullptr;
    service->MakeOrderPack(pack, "撤单", noFlag, CVxEnumOrderPackAction::Parallel);
    EXPECT_FALSE(checkBoxShown);
}

// However high the text makes the dialog, the text takes the room, the buttons keep
// their distance to the bottom-right corner and the check box to the bottom edge.
TEST_F(Confirmation, ControlsKeepTheirDistanceToTheEdgesAtEverySize) {
    struct Margins {
        long okRight, okBottom, cancelRight, cancelBottom, checkLeft, checkBottom, bodyRight, bodyBottom;
    };
    auto measure = [&] {
        return Margins{shown.right - okButton.right, shown.bottom - okButton.bottom,
                       shown.right - cancelButton.right, shown.bottom - cancelButton.bottom,
                       checkBox.left - shown.left, shown.bottom - checkBox.bottom,
                       shown.right - body.right, shown.bottom - body.bottom};
    };
    AnswerWith(IDCANCEL, false);
    PanelOrder(2);
    ASSERT_EQ(106, shown.bottom - shown.top);
    const Margins oneLine = measure();
    const long oneLineBody = body.bottom - body.top;

    Config().m_VolumeSplit = CVxTypeVolume(1.0);
    AnswerWith(IDCANCEL, false);
    service->MakeOrderByPanel("rb2410", CVxEnumDirection::Buy, CVxEnumOffsetFlag::Auto, Limit(3000), Lots(50), '1');
    Testing::Pump();
    ASSERT_EQ(300, shown.bottom - shown.top);
    const Margins many = measure();
    EXPECT_EQ(oneLine.okRight, many.okRight);
    EXPECT_EQ(oneLine.okBottom, many.okBottom);
    EXPECT_EQ(oneLine.cancelRight, many.cancelRight);
    EXPECT_EQ(oneLine.cancelBottom, many.cancelBottom);
    EXPECT_EQ(oneLine.checkLeft, many.checkLeft);
    EXPECT_EQ(oneLine.checkBottom, many.checkBottom);
    EXPECT_EQ(oneLine.bodyRight, many.bodyRight);
    EXPECT_EQ(oneLine.bodyBottom, many.bodyBottom);
    EXPECT_EQ(oneLineBody + 300 - 106, body.bottom - body.top);
    // The bottom row stays below the text, OK left of Cancel.
    EXPECT_LE(body.bottom, okButton.top);
    EXPECT_LT(okButton.right, cancelButton.left);
    EXPECT_TRUE(requests.sent.empty());
}

}  // namespace
}  // namespace OrderTest
