// The local orders an earlier session left waiting or going out, judged at the log-in by
// the broker's orders of the day, and the message that tells them.
#include "views/logic/LostLocalOrders.h"

#include <gtest/gtest.h>

using namespace VxDataType;

namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

CVxStructOrder AtTheBroker(const char* mark, const char* orderId, double lots, int status) {
    CVxStructOrder order;
    order.BusinessUnit = mark;
    order.OrderID = orderId;
    order.Volume = CVxDescriptorVolume(CVxTypeVolume(lots));
    order.OrderStatus = status;
    return order;
}

TEST(LostLocalOrders, EachIsJudgedByTheBrokersOrdersOfTheDay) {
    const std::vector<CKeptLocalOrder> lost{
        {"条件单(本地) rb2705 卖 平今 2手", "VxL00000000000000a1", "20261214", false},  // both pieces reached it
        {"条件单(本地) m2705 买 开仓 1手", "VxL00000000000000a2", "20261214", false},   // held in the door
        {"预埋单 c2705 买 开仓 1手", "VxL00000000000000a3", "", false},                // waiting, never sent
        {"条件单(本地) i2705 卖 平仓 1手", "VxL00000000000000a4", "", false},          // sent before the file said so
        {"条件单(本地) j2705 卖 平仓 1手", "VxL00000000000000a5", "20261211", false},  // another trading day
        {"预埋单 p2705 买 开仓 1手", "", "", false},                                   // a file of an earlier version
        {"条件单(本地) y2705␀ 卖", "", "", true},
        // Cut 500/500/200 when it went out: only its first piece reached the broker.
        {"条件单(本地) rb2705 买 开仓 1200手 4000 当最新价＞3990时发出", "VxL00000000000000a6", "20261214", false},
    };
    const CVxStructOrder one = AtTheBroker("VxL00000000000000a1", "101", 1, CVxEnumOrderStatus::AllTraded);
    const CVxStructOrder two = AtTheBroker("VxL00000000000000a1", "102", 1, CVxEnumOrderStatus::NoTrade);
    const CVxStructOrder late = AtTheBroker("VxL00000000000000a4", "", 1, CVxEnumOrderStatus::NoStatus);
    const CVxStructOrder other = AtTheBroker("VxL00000000000000ff", "103", 1, CVxEnumOrderStatus::NoTrade);
    const CVxStructOrder piece = AtTheBroker("VxL00000000000000a6", "65695", 500, CVxEnumOrderStatus::NoTrade);
    const std::vector<CLostLocalOrder> judged = JudgeLostOrders(lost, {&one, &two, &late, &other, &piece}, "20261214");
    using Verdict = CLostLocalOrder::Verdict;
    const std::vector<Verdict> verdicts{Verdict::Sent,     Verdict::NotSent, Verdict::NotSent, Verdict::Sent,
                                        Verdict::OtherDay, Verdict::NotSent, Verdict::Damaged, Verdict::Sent};
    ASSERT_EQ(judged.size(), verdicts.size());
    for (std::size_t i = 0; i < verdicts.size(); ++i) EXPECT_EQ(judged[i].verdict, verdicts[i]) << lost[i].text;
    EXPECT_EQ(judged[0].atTheBroker, (std::vector<std::string>{"委托 101 1手 全部成交", "委托 102 1手 未成交"}));
    EXPECT_EQ(judged[3].atTheBroker, (std::vector<std::string>{"1手 已报"}));
    for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(judged[i].lotsNotSent, 0) << lost[i].text;
    EXPECT_EQ(judged[7].lotsNotSent, 700);

    std::string title;
    const std::string text = LostOrdersMessage(judged, "/home/t/VxTerminal/localorders.txt.bad", title);
    EXPECT_EQ(title, "本地预埋单和条件单已失效");
    EXPECT_EQ(text.rfind("上次运行结束时以下本地预埋单和条件单尚未发出, 已失效:\n条件单(本地) m2705 买 开仓 1手\n"
                         "预埋单 c2705 买 开仓 1手\n预埋单 p2705 买 开仓 1手\n"
                         "条件单(本地) rb2705 买 开仓 1200手 4000 当最新价＞3990时发出 中的 700手 (其余已发出)\n"
                         "如仍需要, 请重新下达。\n",
                         0),
              0u)
        << text;
    EXPECT_TRUE(Contains(text, "已发出, 不会再次发出:\n条件单(本地) rb2705 卖 平今 2手\n    经纪公司已收到: 委托 101 1手 全部成交; "
                               "委托 102 1手 未成交\n"))
        << text;
    EXPECT_TRUE(Contains(text, "条件单(本地) rb2705 买 开仓 1200手 4000 当最新价＞3990时发出\n    经纪公司已收到: 委托 65695 "
                               "500手 未成交\n    其余 700手未发出, 已失效\n"))
        << text;
    // Gone out on another day: whether it was sent cannot be told, and it is never called sent.
    const std::string otherDay = "条件单(本地) j2705 卖 平仓 1手 (交易日 20261211 开始发出, 1手是否发出无法核对)\n"
                                 "请查看该交易日的结算单; 未发出的如仍需要, 请重新下达。\n";
    EXPECT_TRUE(Contains(text, "无法确定是否发出:\n" + otherDay)) << text;
    EXPECT_EQ(LostOrdersMessage({judged[4]}, "", title).find("已发出"), std::string::npos);
    EXPECT_EQ(title, "本地预埋单和条件单无法核对是否发出");
    EXPECT_TRUE(Contains(text, "(原文件已保留为 /home/t/VxTerminal/localorders.txt.bad):\n条件单(本地) y2705␀ 卖\n")) << text;
    for (const CLostLocalOrder& one : judged) EXPECT_FALSE(LostOrderLogLine(one).empty());

    // Only orders the broker has: nothing lost.
    LostOrdersMessage({judged[0]}, "", title);
    EXPECT_EQ(title, "本地预埋单和条件单已发出");
}

}  // namespace
