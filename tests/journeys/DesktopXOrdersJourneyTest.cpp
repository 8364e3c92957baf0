// Orders as a fast keyboard trader types them on a desktop with a window manager
// (openbox), worked only through the X server, with the broker's own records read after
// each step: 全撤 takes every resting order off however many there are (the requests the
// terminal makes on its own keep to the trading API's pace and none is dropped for it); a
// parked order to go out when its exchange trades again waits through a broker restart and
// goes out once at the next change into trading, and one of a product without a night
// session waits through its exchange's night open for its own; the headline after a
// log-in never shows a money figure as final while rates are still coming; a price off its
// instrument's tick is
// refused where it is typed, in the words a decimal on a tick of 1 is; and a 平今 on DCE
// is confirmed as the 平仓 it goes out as.
#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "Desk.h"
#include "TestSupport.h"
#include "Trader.h"
#include "XDesktop.h"
#include "XHand.h"
#include "api/ApiGateway.h"
#include "app/shell/VxManager.h"
#include "core/VxCore.h"
#include "login/DialogLogin.h"
#include "orderentry/DialogConfirm.h"
#include "orderentry/ViewInsertOrderStand.h"
#include "platform/AtomicFile.h"
#include "platform/TextCodec.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Window.h"
#include "sim/ChinaTime.h"
#include "views/ViewBanner.h"
#include "views/ViewOrderAlive.h"
#include "views/ViewOrderParked.h"

namespace {

using namespace Journey;
using namespace Platform;

// The broker's lines of the investor's day's orders ("instrument status traded total
// price") whose status is one of `statuses`.
std::vector<std::string> BrokerOrders(Trader& trader, const std::string& statuses) {
    std::vector<std::string> lines;
    std::istringstream all(trader.AskDesk("Orders", {"000001"}));
    for (std::string line; std::getline(all, line);) {
        std::istringstream fields(line);
        std::string instrument, status;
        fields >> instrument >> status;
        if (!status.empty() && statuses.find(status) != std::string::npos) lines.push_back(line);
    }
    return lines;
}

// The instrument typed into the standard panel as a trader types it (in lower case; the
// panel takes it as the exchange spells it), then Enter.
void TypeInstrument(XHand& hand, HWND panel, std::string instrument) {
    for (char& c : instrument) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ASSERT_TRUE(hand.TypeInto(GetDlgItem(panel, kPanelInstrument), instrument));
    hand.Press(XK_Return);
}

// Orders working at the broker: not traded yet, or part traded.
std::size_t Resting(Trader& trader) { return BrokerOrders(trader, "13").size(); }

// A buy that rests well below the market, typed into the standard panel: the instrument,
// Enter, the price, Ctrl+Enter. Back once the broker holds it.
void TypeRestingBuy(Trader& trader, XHand& hand, const std::string& instrument) {
    HWND panel = trader.App().m_pViewOrderStand->m_hWnd;
    const std::size_t before = Resting(trader);
    const Trader::BrokerQuote q = trader.Quote(instrument);
    ASSERT_NO_FATAL_FAILURE(TypeInstrument(hand, panel, instrument));
    ASSERT_TRUE(hand.TypeInto(GetDlgItem(panel, kPanelPrice), Trader::PriceText(q.bid - 30 * q.tick, q.tick)));
    hand.Press(XK_Return, {XK_Control_L});
    ASSERT_TRUE(trader.WaitFor([&] { return Resting(trader) == before + 1; }, 10000))
        << "the order did not reach the broker: " << trader.ShownMessage();
    // Typed as a trader types, a few a second: the API's pace is the terminal's own
    // business only where the terminal sends on its own.
    trader.Wait(250);
}

// A buy of the instrument 30 ticks below its bid, typed into the standard panel and kept
// in 预埋单 to go out "当重新进入交易状态时" (设置触发条件, opened by 预埋/条件).
void ParkUntilTradingResumes(Trader& trader, XHand& hand, const std::string& instrument) {
    HWND panel = trader.App().m_pViewOrderStand->m_hWnd;
    const Trader::BrokerQuote q = trader.Quote(instrument);
    ASSERT_NO_FATAL_FAILURE(TypeInstrument(hand, panel, instrument));
    ASSERT_TRUE(hand.TypeInto(GetDlgItem(panel, kPanelPrice), Trader::PriceText(q.bid - 30 * q.tick, q.tick)));
    trader.WhenDialog([&](HWND dialog) {
        ASSERT_TRUE(trader.WaitFor([&] { return InFront(hand, dialog, trader.MainFrame()); }, 10000))
            << "设置触发条件 did not open in front with the keyboard";
        hand.ClickButton(dialog, "预埋(本地)，当重新进入交易状态时");
        hand.ClickToClose(dialog, "确定");
    });
    auto& kept = trader.App().m_pViewOrderParked->List();
    const int before = kept.GetItemCount();
    hand.ClickButton(panel, "预埋/条件");
    ASSERT_TRUE(trader.WaitFor([&] { return kept.GetItemCount() == before + 1; }, 10000)) << "no parked order";
    EXPECT_EQ(Trader::Cell(kept, Trader::FindRow(kept, "合约", instrument), "状态"), "未发送");
}

// The panel's confirmation is ticked off ("以后不再确认") at the first order.
void StopConfirmingPanelOrders(Trader& trader, XHand& hand) {
    trader.WhenDialog([&](HWND dialog) {
        ASSERT_TRUE(trader.WaitFor([&] { return InFront(hand, dialog, trader.MainFrame()); }, 10000))
            << "the confirmation did not open in front with the keyboard";
        hand.Click(GetDlgItem(dialog, CDialogConfirm::IDC_NEVER_AGAIN));
        hand.ClickToClose(dialog, "确定");
    });
}

// A column the trader chose to show in a list before (kept in the settings): first in it.
void ShowColumnFirst(Desk& desk, const std::string& list, const std::string& caption) {
    const std::string settings = desk.UserFile("config/default.xml");
    std::string text;
    ASSERT_TRUE(ReadWholeFile(settings, text));
    const std::string sequence = Utf8ToGbk("<sequence _key=\"" + list + "\">");
    const std::size_t at = text.find(sequence);
    ASSERT_NE(at, std::string::npos) << list;
    text.insert(at + sequence.size(), Utf8ToGbk("\n            <item Name=\"" + caption + "\" Width=\"76\" />"));
    ASSERT_TRUE(WriteFileAtomic(settings, text));
}

// 全撤 with 8 and then 20 orders resting on four exchanges: the client library lets six
// orders and cancels out a second; the terminal sends the rest in turn, the orders whose
// cancels wait reading as being cancelled, and none stays working at the broker.
TEST(DesktopXOrders, CancelAllTakesEveryRestingOrderOffHoweverManyThereAre) {
    EXPECT_TRUE(RunLoggedInOnDesktop([](Trader& trader, XHand& hand) {
        ASSERT_NO_FATAL_FAILURE(ReadTheLoginsNotices(trader, hand));
        StopConfirmingPanelOrders(trader, hand);
        const char* instruments[] = {"rb2705", "m2705", "SR705", "IF2703"};
        auto& working = trader.App().m_pViewOrderAlive->List();
        for (int count : {8, 20}) {
            SCOPED_TRACE(std::to_string(count) + " resting orders");
            for (int i = 0; i < count; ++i) ASSERT_NO_FATAL_FAILURE(TypeRestingBuy(trader, hand, instruments[i % 4]));
            ASSERT_EQ(Resting(trader), static_cast<std::size_t>(count));
            ASSERT_TRUE(trader.WaitFor([&] { return working.GetItemCount() == count; })) << working.GetItemCount();

            ASSERT_NO_FATAL_FAILURE(CancelAllByItsKey(trader, hand));
            // While cancels wait for the pace, their orders read as being cancelled, not as
            // a cancel that failed.
            CThostApiGateway& gateway = *CVxCore::GetInstance().GetGateway();
            const auto reads = [&](const std::string& detail) {
                for (int row = 0; row < working.GetItemCount(); ++row)
                    if (Trader::Cell(working, row, "详细状态") == detail) return true;
                return false;
            };
            EXPECT_TRUE(trader.WaitFor([&] { return gateway.PacedRequestCount() > 0 && reads("撤单中, 等待回应"); }, 5000))
                << "no cancel waits, or none reads so";
            for (int row = 0; row < working.GetItemCount(); ++row)
                EXPECT_EQ(Trader::Cell(working, row, "详细状态").rfind("撤单失败", 0), std::string::npos)
                    << Trader::Cell(working, row, "详细状态");
            EXPECT_TRUE(trader.WaitFor([&] { return Resting(trader) == 0; }, 20000))
                << "orders still working at the broker after 全撤:\n"
                << trader.AskDesk("Orders", {"000001"}) << trader.ShownMessage();
            EXPECT_TRUE(trader.WaitFor([&] { return working.GetItemCount() == 0; }, 5000)) << working.GetItemCount();
            for (const std::string& message : trader.ReadMessages())
                EXPECT_EQ(message.find("发送请求过快"), std::string::npos) << message;
            trader.CloseMessages();
        }
        hand.Quit();
    }));
}

// A parked order "当重新进入交易状态时发出" made while its exchange trades: a broker
// restart and the automatic log-in after it tell each exchange's status as it stands,
// which sends nothing; the exchange's next change into trading sends it, once.
TEST(DesktopXOrders, AParkedOrderWaitsThroughABrokerRestartForTheNextOpen) {
    EXPECT_TRUE(RunLoggedInOnDesktop([](Trader& trader, XHand& hand) {
        ASSERT_NO_FATAL_FAILURE(ReadTheLoginsNotices(trader, hand));
        ASSERT_NO_FATAL_FAILURE(ParkUntilTradingResumes(trader, hand, "rb2705"));
        auto& kept = trader.App().m_pViewOrderParked->List();

        // The broker restarts; the terminal logs in again by itself.
        CThostApiGateway& gateway = *CVxCore::GetInstance().GetGateway();
        EXPECT_EQ(trader.AskDesk("StopBroker"), "ok");
        ASSERT_TRUE(trader.WaitFor([&] { return !gateway.IsTradeLoggedIn(); }, 20000)) << "the lost front went unnoticed";
        EXPECT_EQ(trader.AskDesk("StartBroker"), "ok");
        ASSERT_TRUE(trader.WaitFor([&] { return gateway.IsTradeLoggedIn(); }, 60000)) << "no log-in after the restart";
        trader.Wait(3000);
        EXPECT_TRUE(BrokerOrders(trader, "0123456abc").empty()) << "sent at the log-in:\n" << trader.AskDesk("Orders", {"000001"});
        EXPECT_EQ(Trader::Cell(kept, 0, "状态"), "未发送");

        // SHFE stops trading and opens again: the order goes out, once.
        EXPECT_EQ(trader.AskDesk("ExchangeStatus", {"SHFE", "1"}), "ok");
        trader.Wait(1000);
        EXPECT_TRUE(BrokerOrders(trader, "0123456abc").empty()) << "sent while SHFE was not trading";
        EXPECT_EQ(trader.AskDesk("ExchangeStatus", {"SHFE", "2"}), "ok");
        EXPECT_TRUE(trader.WaitFor([&] { return !BrokerOrders(trader, "0123456abc").empty(); }, 10000))
            << "not sent when SHFE traded again";
        EXPECT_TRUE(trader.WaitFor([&] { return Trader::Cell(kept, 0, "状态") == "已发送"; }, 5000))
            << Trader::Cell(kept, 0, "状态");
        trader.Wait(2000);
        EXPECT_EQ(BrokerOrders(trader, "0123456abc").size(), 1u) << trader.AskDesk("Orders", {"000001"});
        trader.CloseMessages();
        hand.Quit();
    }));
}

// The exchanges keep their hours: on a Monday evening at 20:59 parked orders "当重新进入
// 交易状态时" of jd (no night session) and of m wait. At 21:00 DCE opens its night session
// and the broker's returns say jd stays closed: m's order goes, jd's waits through the
// night and goes at 9:00, jd's own open, once. With both resting, the trader locks jd's by
// a click on its 撤单锁定 in 未成交单: 全撤 leaves it working; unlocked by a second click,
// the next 全撤 takes it.
TEST(DesktopXOrders, AParkedOrderWaitsForItsOwnProductsOpenNotItsExchanges) {
    Desk::Options options = WithWindowManager();
    options.tradingDay = "20261215";
    options.tradingHours = true;
    options.marketClock = Sim::FromChina(2026, 12, 14, 20, 59, 0);
    Desk desk(options);
    GuideFinished(desk);
    ShowColumnFirst(desk, "ListCtrl未成交单", "撤单锁定");
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        XHand hand(trader);
        hand.LogIn();
        ASSERT_NO_FATAL_FAILURE(ReadTheLoginsNotices(trader, hand));
        for (const char* instrument : {"jd2705", "m2705"})
            ASSERT_NO_FATAL_FAILURE(ParkUntilTradingResumes(trader, hand, instrument));
        auto& kept = trader.App().m_pViewOrderParked->List();
        const auto state = [&](const char* instrument) {
            return Trader::Cell(kept, Trader::FindRow(kept, "合约", instrument), "状态");
        };
        const auto sentOf = [&](const char* instrument) {
            std::size_t n = 0;
            for (const std::string& line : BrokerOrders(trader, "0123456abc")) n += line.rfind(instrument, 0) == 0;
            return n;
        };
        trader.Wait(1000);
        EXPECT_TRUE(BrokerOrders(trader, "0123456abc").empty()) << "sent before the open:\n"
                                                                << trader.AskDesk("Orders", {"000001"});

        // 21:01: DCE trades at night, jd does not.
        EXPECT_EQ(trader.AskDesk("AdvanceTime", {"120"}), "ok");
        EXPECT_TRUE(trader.WaitFor([&] { return sentOf("m2705") == 1; }, 10000)) << "m's order did not go at 21:00";
        EXPECT_TRUE(trader.WaitFor([&] { return state("m2705") == "已发送"; }, 5000)) << state("m2705");
        trader.Wait(3000);
        EXPECT_EQ(sentOf("jd2705"), 0u) << "jd's order went at DCE's night open:\n" << trader.AskDesk("Orders", {"000001"});
        EXPECT_EQ(state("jd2705"), "未发送");

        // 23:01, the night session over; 9:01 the next morning, jd's own open.
        EXPECT_EQ(trader.AskDesk("AdvanceTime", {"7200"}), "ok");
        trader.Wait(1500);
        EXPECT_EQ(sentOf("jd2705"), 0u) << trader.AskDesk("Orders", {"000001"});
        EXPECT_EQ(trader.AskDesk("AdvanceTime", {"36000"}), "ok");
        EXPECT_TRUE(trader.WaitFor([&] { return sentOf("jd2705") == 1; }, 10000)) << "jd's order did not go at 9:00";
        EXPECT_TRUE(trader.WaitFor([&] { return state("jd2705") == "已发送"; }, 5000)) << state("jd2705");
        trader.Wait(2000);
        EXPECT_EQ(sentOf("jd2705"), 1u);
        EXPECT_EQ(sentOf("m2705"), 1u);
        ASSERT_EQ(BrokerOrders(trader, "13").size(), 2u) << "not both resting:\n" << trader.AskDesk("Orders", {"000001"});

        ASSERT_NO_FATAL_FAILURE(ShowPane(trader, hand, "未成交单"));
        auto& working = trader.App().m_pViewOrderAlive->List();
        ASSERT_TRUE(trader.WaitFor([&] { return working.GetItemCount() == 2; }, 5000)) << working.GetItemCount();
        const auto lockOfJd = [&] { return Trader::Cell(working, Trader::FindRow(working, "合约", "jd2705"), "撤单锁定"); };
        const auto clickLockOfJd = [&] {
            const RECT cell = Trader::CellRect(working, Trader::FindRow(working, "合约", "jd2705"), "撤单锁定");
            hand.Click(working.m_hWnd, POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
        };
        EXPECT_EQ(lockOfJd(), "0");
        clickLockOfJd();
        EXPECT_TRUE(trader.WaitFor([&] { return lockOfJd() == "1"; }, 5000)) << lockOfJd();
        ASSERT_NO_FATAL_FAILURE(CancelAllByItsKey(trader, hand));
        EXPECT_TRUE(trader.WaitFor([&] { return Resting(trader) == 1; }, 10000)) << trader.AskDesk("Orders", {"000001"});
        trader.Wait(1000);
        const std::vector<std::string> left = BrokerOrders(trader, "13");
        ASSERT_EQ(left.size(), 1u) << trader.AskDesk("Orders", {"000001"});
        EXPECT_EQ(left[0].rfind("jd2705", 0), 0u) << left[0];
        clickLockOfJd();
        EXPECT_TRUE(trader.WaitFor([&] { return lockOfJd() == "0"; }, 5000)) << lockOfJd();
        ASSERT_NO_FATAL_FAILURE(CancelAllByItsKey(trader, hand));
        EXPECT_TRUE(trader.WaitFor([&] { return Resting(trader) == 0; }, 10000)) << trader.AskDesk("Orders", {"000001"});
        trader.CloseMessages();
        hand.Quit();
    }));
}

// Positions on all four exchanges, the terminal restarted after a kill (no rates kept):
// from the log-in until the last rate came, the headline's margin never reads as final
// unless it is the broker's, and the figures built on it are marked alike; at the end it
// is the broker's and final.
TEST(DesktopXOrders, TheHeadlineNeverShowsAFinalFigureFromPartOfTheRates) {
    Desk desk(WithWindowManager());
    GuideFinished(desk);
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        ASSERT_NO_FATAL_FAILURE(trader.BuyALotOfEach({"rb2705", "m2705", "SR705", "IF2703"}));
        trader.Wait(500);
        ASSERT_FALSE(::testing::Test::HasFailure());
        trader.AskDesk(kKillTerminal);
    }));
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        XHand hand(trader);
        HWND login = trader.LoginDialog();
        ASSERT_TRUE(trader.WaitFor([&] { return Testing::ShownByDesktop(login); }, 30000)) << "no login box";
        ASSERT_TRUE(hand.TypeInto(GetDlgItem(login, CDialogLogin::IDC_USER), "000001"));
        ASSERT_TRUE(hand.TypeInto(GetDlgItem(login, CDialogLogin::IDC_PASSWORD), "123456"));
        hand.Press(XK_Return);

        // Every state of the headline from the log-in on, until its margin is final.
        int provisionalSeen = 0;
        std::string wrong;
        const auto final = [&] {
            std::string margin, available;
            for (const auto& [caption, text] : trader.App().m_pViewBanner->GetFieldTexts()) {
                if (caption == "占用保证金") margin = text;
                if (caption == "可用资金") available = text;
            }
            if (margin.empty() || !CVxCore::HasInstance() || !CVxCore::GetInstance().IsAllInited()) return false;
            const bool provisional = margin.find("(待费率)") != std::string::npos;
            if (provisional) {
                ++provisionalSeen;
                if (available.find("(待费率)") == std::string::npos && wrong.size() < 2000)
                    wrong += "可用资金 " + available + " beside 占用保证金 " + margin + "\n";
                return false;
            }
            std::string digits;
            for (char c : margin)
                if (c != ',') digits += c;
            const double shown = std::atof(digits.c_str());
            const double brokerMargin = trader.BrokerFunds("000001", "currMargin");
            if (std::fabs(shown - brokerMargin) >= 1) {
                if (wrong.size() < 2000) wrong += "占用保证金 " + margin + " (broker " + std::to_string(brokerMargin) + ")\n";
                return false;
            }
            return true;
        };
        EXPECT_TRUE(trader.WaitFor(final, 90000)) << "the margin never became final";
        EXPECT_TRUE(wrong.empty()) << "figures shown as final but not the broker's:\n" << wrong;
        EXPECT_GT(provisionalSeen, 0) << "no rate was awaited: the journey shows nothing";
        EXPECT_TRUE(trader.BannerMatchesBroker());
        trader.CloseMessages();
        hand.Quit();
    }));
}

// IF2703 (tick 0.2) at an odd tenth: the price field refuses the digit at once, in the
// words a decimal on rb2705 (tick 1) is refused with, and Ctrl+Enter sends nothing.
TEST(DesktopXOrders, APriceOffTheTickIsRefusedWhereItIsTypedAndNothingIsSent) {
    EXPECT_TRUE(RunLoggedInOnDesktop([](Trader& trader, XHand& hand) {
        ASSERT_NO_FATAL_FAILURE(ReadTheLoginsNotices(trader, hand));
        HWND panel = trader.App().m_pViewOrderStand->m_hWnd;
        HWND price = GetDlgItem(panel, kPanelPrice);
        const struct {
            const char* instrument;
            const char* refusal;
        } cases[] = {{"IF2703", "价格不是最小变动价位的整数倍 (最小变动价位 0.2)"},
                     {"rb2705", "价格不能有小数 (最小变动价位 1)"}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.instrument);
            const Trader::BrokerQuote q = trader.Quote(c.instrument);
            const std::string whole = std::to_string(static_cast<long>(std::floor(q.bid)) - 20);
            ASSERT_NO_FATAL_FAILURE(TypeInstrument(hand, panel, c.instrument));
            hand.Click(XHand::Edit(price));
            hand.TypeOver(whole + ".3");
            EXPECT_TRUE(hand.Reads(price, whole + ".")) << "the digit off the tick was taken";
            EXPECT_EQ(EditBalloonTipText(XHand::Edit(price)), c.refusal);
            // The order key while the refusal shows only closes it.
            hand.Press(XK_Return, {XK_Control_L});
            hand.Settle();
            trader.Wait(1500);
            EXPECT_TRUE(BrokerOrders(trader, "0123456abc").empty()) << trader.AskDesk("Orders", {"000001"});
            hand.Press(XK_Escape);
        }
        trader.CloseMessages();
        hand.Quit();
    }));
}

// A 平今 of a DCE (and a CZCE) position goes out as the 平仓 the exchange takes it for: the
// confirmation's title and body say 平仓, and so does the broker's trade.
TEST(DesktopXOrders, ACloseTodayOnDceIsConfirmedAsTheCloseItGoesOutAs) {
    EXPECT_TRUE(RunLoggedInOnDesktop([](Trader& trader, XHand& hand) {
        ASSERT_NO_FATAL_FAILURE(ReadTheLoginsNotices(trader, hand));
        HWND panel = trader.App().m_pViewOrderStand->m_hWnd;
        for (const char* instrument : {"m2705", "SR705"}) {
            SCOPED_TRACE(instrument);
            for (const char* side : {"买入", "卖出"}) {
                const bool closing = std::string(side) == "卖出";
                const Trader::BrokerQuote q = trader.Quote(instrument);
                ASSERT_NO_FATAL_FAILURE(TypeInstrument(hand, panel, instrument));
                hand.ClickButton(panel, side);
                hand.ClickButton(panel, closing ? "平今" : "开仓");
                ASSERT_TRUE(hand.TypeInto(GetDlgItem(panel, kPanelVolume), "1"));
                ASSERT_TRUE(hand.TypeInto(GetDlgItem(panel, kPanelPrice),
                                          Trader::PriceText(closing ? q.SellThrough() : q.BuyThrough(), q.tick)));
                std::string title, body;
                trader.WhenDialog([&](HWND dialog) {
                    ASSERT_TRUE(trader.WaitFor([&] { return InFront(hand, dialog, trader.MainFrame()); }, 10000))
                        << "the confirmation did not open in front with the keyboard";
                    title = Trader::Text(dialog);
                    body = GetDlgItemText(dialog, CDialogConfirm::IDC_BODY);
                    hand.Press(XK_Return);
                });
                const std::string trades = trader.AskDesk("Trades", {"000001"});
                hand.Press(XK_Return, {XK_Control_L});
                ASSERT_TRUE(trader.WaitFor([&] { return trader.AskDesk("Trades", {"000001"}) != trades; }, 10000))
                    << "no trade at the broker";
                if (!closing) continue;
                EXPECT_EQ(title.find("平今"), std::string::npos) << title;
                EXPECT_NE(title.find("平仓 卖 " + std::string(instrument) + " 1手"), std::string::npos) << title;
                EXPECT_EQ(body.find("平今"), std::string::npos) << body;
                EXPECT_NE(body.find("平仓"), std::string::npos) << body;
                const std::string last = trader.AskDesk("Trades", {"000001"}).substr(trades.size());
                EXPECT_EQ(last.rfind(std::string(instrument) + " 1 1 ", 0), 0u) << "the broker's trade: " << last;
            }
        }
        trader.CloseMessages();
        hand.Quit();
    }));
}

}  // namespace
