// The verdicts on the local orders of an earlier session, and how they are told.
#include "views/logic/LostLocalOrders.h"

using namespace VxDataType;

namespace {

std::string AtTheBroker(const CVxStructOrder& order) {
    std::string state = order.GetStateText();
    if (order.SubmitStatus.IsRejected() && !order.StatusMsg.text.empty()) state = "已拒绝 (" + order.StatusMsg.text + ")";
    if (state == " ") state = "已报";
    const std::string number = order.OrderID.IsEmpty() ? std::string() : "委托 " + order.OrderID.ToString() + " ";
    return number + order.Volume.ToString() + "手 " + state;
}

std::string Joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : "; ") + part;
    return text;
}

}  // namespace

std::vector<CLostLocalOrder> JudgeLostOrders(const std::vector<CKeptLocalOrder>& lost,
                                             const std::vector<const CVxStructOrder*>& dayOrders,
                                             const std::string& tradingDay) {
    std::vector<CLostLocalOrder> judged;
    for (const CKeptLocalOrder& order : lost) {
        CLostLocalOrder verdict{order, CLostLocalOrder::Verdict::NotSent, {}};
        if (order.damaged) {
            verdict.verdict = CLostLocalOrder::Verdict::Damaged;
        } else if (!order.mark.empty()) {
            for (const CVxStructOrder* at : dayOrders)
                if (at && at->BusinessUnit.View() == order.mark) verdict.atTheBroker.push_back(AtTheBroker(*at));
            if (!verdict.atTheBroker.empty()) verdict.verdict = CLostLocalOrder::Verdict::Sent;
            else if (!order.goingOutDay.empty() && order.goingOutDay != tradingDay)
                verdict.verdict = CLostLocalOrder::Verdict::OtherDay;
        }
        judged.push_back(std::move(verdict));
    }
    return judged;
}

std::string LostOrdersMessage(const std::vector<CLostLocalOrder>& judged, const std::string& setAsideAs,
                              std::string& title) {
    using Verdict = CLostLocalOrder::Verdict;
    std::string notSent, sent, otherDay, damaged;
    for (const CLostLocalOrder& one : judged) {
        switch (one.verdict) {
        case Verdict::NotSent: notSent += one.order.text + "\n"; break;
        case Verdict::Sent: sent += one.order.text + "\n    经纪公司已收到: " + Joined(one.atTheBroker) + "\n"; break;
        case Verdict::OtherDay:
            otherDay += one.order.text + " (交易日 " + one.order.goingOutDay + " 发出)\n";
            break;
        case Verdict::Damaged: damaged += one.order.text + "\n"; break;
        }
    }
    std::string text;
    const auto part = [&text](const std::string& head, const std::string& lines, const std::string& tail) {
        if (lines.empty()) return;
        if (!text.empty()) text += "\n";
        text += head + "\n" + lines + tail;
    };
    part("上次运行结束时以下本地预埋单和条件单尚未发出, 已失效:", notSent, "如仍需要, 请重新下达。\n");
    part("上次运行结束前以下本地预埋单和条件单已发出, 不会再次发出:", sent, std::string());
    part("以下本地单在上次运行结束前已于另一交易日发出, 今日的委托中无法查到, 请查看该日的结算单:", otherDay,
         std::string());
    part("localorders.txt 中以下各行无法读取, 无法核对是否已发出, 已失效 (原文件已保留为 " + setAsideAs + "):", damaged,
         "如仍需要, 请重新下达。\n");
    title = notSent.empty() && damaged.empty() ? "本地预埋单和条件单已发出" : "本地预埋单和条件单已失效";
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

std::string LostOrderLogLine(const CLostLocalOrder& judged) {
    switch (judged.verdict) {
    case CLostLocalOrder::Verdict::Sent:
        return "上次运行结束前已发出, 经纪公司已收到: " + judged.order.text + " (" + Joined(judged.atTheBroker) + ")";
    case CLostLocalOrder::Verdict::OtherDay:
        return "上次运行结束前已于交易日 " + judged.order.goingOutDay + " 发出, 今日无法核对: " + judged.order.text;
    case CLostLocalOrder::Verdict::Damaged:
        return "上次运行留下的无法读取的本地单, 已失效: " + judged.order.text;
    case CLostLocalOrder::Verdict::NotSent:
        break;
    }
    return "上次运行结束时未发出, 本地单已失效: " + judged.order.text;
}
