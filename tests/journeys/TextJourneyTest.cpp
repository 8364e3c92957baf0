// Journeys of the texts a trader reads on the way: the titles of the order and cancel
// confirmations, the options dialog's tip line when the page changes, and the list font
// button's caption with a long font name.
#include <gtest/gtest.h>

#include "Desk.h"
#include "TestSupport.h"
#include "Trader.h"
#include "app/shell/VxManager.h"
#include "dialogs/DialogHTML.h"
#include "options/DialogOption.h"
#include "options/OptionCustomInstrument.h"
#include "platform/ui/Window.h"
#include "skin/SkinBmpBtn.h"
#include "views/ViewOrderAlive.h"
#include "views/ViewQuoteList.h"

namespace {

using namespace Journey;
using namespace Platform;

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

TEST(Texts, TheConfirmationsTitlesReadAsSentences) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        const Trader::BrokerQuote q = trader.Quote("rb2705");
        const std::string price = Trader::PriceText(q.bid - 20 * q.tick, q.tick);
        std::string confirmation;
        trader.OrderByPanel("rb2705", "买入", "开仓", 2, price, &confirmation);
        EXPECT_EQ(FirstLine(confirmation), "确认下单: 价格 " + price + ", 开仓 买 rb2705 2手");
        EXPECT_NE(confirmation.find("下单: 开仓 买 rb2705 2手 于价格 " + price), std::string::npos) << confirmation;

        auto& working = trader.App().m_pViewOrderAlive->List();
        ASSERT_TRUE(trader.WaitFor([&] { return working.GetItemCount() == 1; })) << "no working order";
        trader.ShowPane("未成交单");
        const RECT cell = Trader::CellRect(working, 0, "合约");
        std::string question;
        trader.ConfirmNext(&question);
        trader.DoubleClickAt(working.m_hWnd, (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
        ASSERT_TRUE(trader.WaitFor([&] { return !question.empty(); })) << "no question before the cancel";
        const std::string title = FirstLine(question);
        ASSERT_EQ(title.rfind("确认撤单: ", 0), 0u) << title;
        EXPECT_NE(title.back(), ',') << title;
        const std::string number = Trader::Cell(working, 0, "报单编号");
        if (!number.empty()) {
            EXPECT_EQ(title, "确认撤单: " + number);
        }
        trader.Quit();
    }));
}

TEST(Texts, TheOptionsTipLineSpeaksOfTheShownPageAndTheFontButtonShowsItsFontWhole) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        HWND options = trader.OpenOptions({"下单", "常规"});
        HWND tipLine = GetDlgItem(options, 1154);
        // The box for short instrument names (its tip tells the trader how they work).
        HWND shortNames = GetDlgItem(trader.App().m_pDlgOption->GetCurrentPage()->GetPageWindow(), 1183);
        ASSERT_NE(shortNames, 0);
        Testing::PostMouse(shortNames, WM_MOUSEMOVE, 5, 5, 0);
        EXPECT_TRUE(trader.WaitFor([&] { return Trader::Text(tipLine) == "◆比如：玉米可以输入ym回车"; }, 5000))
            << "no tip for the hovered box: " << Trader::Text(tipLine);

        // Another page from the tree: its controls have not been hovered, so no tip shows.
        HWND tree = GetDlgItem(options, 1152);
        Testing::PostMouse(tree, WM_MOUSEMOVE, 20, 20, 0);
        trader.ChooseInTree(tree, {"显示", "表格字体颜色"});
        trader.HandleQueued();  // the page has changed, with all the moves of the mouse
        EXPECT_EQ(Trader::Text(tipLine), "") << "the tip line kept the other page's tip";

        // A font with a long name: the caption stands on one line of the button, the size
        // still shown.
        HWND page = trader.App().m_pDlgOption->GetCurrentPage()->GetPageWindow();
        HWND fontButton = GetDlgItem(page, 1320);
        ASSERT_NE(fontButton, 0);
        trader.AnswerNextFontDialog("WenQuanYi Micro Hei Mono", 16);
        trader.Click(fontButton);
        EXPECT_TRUE(trader.WaitFor([&] { return Trader::Text(fontButton).rfind("字体: WenQuanYi", 0) == 0; }, 5000));
        const std::string caption = Trader::Text(fontButton);
        EXPECT_EQ(caption.rfind("字体: WenQuanYi", 0), 0u) << caption;
        EXPECT_EQ(caption.substr(caption.size() - 4), "(12)") << caption;
        RECT button{};
        GetClientRect(fontButton, &button);
        EXPECT_LE(Skin::PushCaptionWidth(fontButton, caption), button.right) << "\"" << caption << "\" overflows";
        trader.Picture(options, "font-button");
        trader.ClickButton(options, "取消");
        trader.Quit();
    }));
}

// The instrument names read whole: in the quote table and in both lists of the custom
// instruments' page, beside its scroll bar.
TEST(Texts, InstrumentNamesReadWholeInTheQuoteTableAndTheOptionsLists) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        trader.ShowPane("报价表");
        auto& quotes = trader.App().m_pViewQuoteList->List();
        ASSERT_TRUE(trader.WaitFor([&] { return quotes.GetItemCount() > 0; }));
        EXPECT_EQ(Trader::CutTexts(quotes), "");
        HWND options = trader.OpenOptions({"自选合约"});
        auto* page = dynamic_cast<Option::COptionCustomInstrument*>(trader.App().m_pDlgOption->GetCurrentPage());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Trader::CutTexts(page->GetAllList()), "");
        EXPECT_EQ(Trader::CutTexts(page->GetGroupList()), "");
        trader.ClickButton(options, "取消");
        trader.Quit();
    }));
}

// At the log-in the broker's notices come in front of the main window, their 关闭 button
// inside the box; the window's title keeps the account's name through 选项设置 → 确定.
TEST(Texts, TheNoticeComesInFrontAndTheTitleKeepsTheAccount) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        HWND frame = trader.MainFrame();
        HWND notice = trader.App().m_pDlgHTML->m_hWnd;
        ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(notice) != FALSE; }, 5000)) << "no notice at the log-in";
        // The desktop keeps it above the main window (its transient parent there).
        EXPECT_EQ(Testing::DesktopOwner(notice), frame) << "the notice can go behind the main window";
        RECT client{};
        GetClientRect(notice, &client);
        const RECT close = WindowRectIn(Trader::FindChildByText(notice, "关闭"), notice);
        EXPECT_LE(close.bottom, client.bottom - 4) << "the 关闭 button sits on the box's bottom edge";

        // The name comes with the broker's answer about the investor, which can follow the notice.
        std::string title;
        EXPECT_TRUE(trader.WaitFor([&] { return Trader::TitleNamesTheHolder(title = Trader::Text(frame)); }, 10000))
            << "no account name in the title: " << title;
        HWND options = trader.OpenOptions({"显示", "常规"});
        trader.ClickButton(options, "确定");
        EXPECT_EQ(Trader::Text(frame), title);
        trader.Quit();
    }));
}

}  // namespace
