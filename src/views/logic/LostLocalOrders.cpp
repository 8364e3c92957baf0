// The verdicts on the local orders of an earlier session, and how they are told.
#include "views/logic/LostLocalOrders.h"

#include <cctype>

using namespace VxDataType;

namespace {

std::string AtTheBroker(const CVxStructOrder& order) {
    std::string state = order.GetStateText();
    if (order.SubmitStatus.IsRejected() && !order.StatusMsg.text.empty()) state = "已拒绝 (" + order.StatusMsg.text + ")";
    if (state == " ") state = "已报";
    const std::string number = order.OrderID.IsEmpty() ? std::string() : "委托 " + order.OrderID.ToString() + " ";
    return number + order.Volume.ToString() + "手 " + state;
}

// The lots an order asked for, as its description names them ("… 开仓 1200手 …"); 0 where
// it names none.
double AskedLots(const std::string& text) {
    static const std::string kLots = "手";
    for (std::size_t at = text.find(kLots); at != std::string::npos; at = text.find(kLots, at + 1)) {
        std::size_t begin = at;
        while (begin > 0 && std::isdigit(static_cast<unsigned char>(text[begin - 1]))) --begin;
        if (begin < at && (begin == 0 || text[begin - 1] == ' ')) return std::stod(text.substr(begin, at - begin));
    }
    return 0;
}

std::string Lots(double lots) { return CVxTypeVolume(lots).ToString() + "手"; }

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
            double held = 0;
            for (const CVxStructOrder* at : dayOrders) {
                if (!at || at->BusinessUnit.View() != order.mark) continue;
                verdict.atTheBroker.push_back(AtTheBroker(*at));
                if (at->Volume.volume.IsValid()) held += at->Volume.volume.value;
            }
            if (!verdict.atTheBroker.empty()) {
                verdict.verdict = CLostLocalOrder::Verdict::Sent;
                // Pieces of an order cut to the exchange's largest that never went out.
                const double asked = AskedLots(order.text);
                if (asked - held > 1e-6) verdict.lotsNotSent = asked - held;
            }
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
        case Verdict::Sent:
            sent += one.order.text + "\n    经纪公司已收到: " + Joined(one.atTheBroker) + "\n";
            if (one.lotsNotSent > 0) {
                sent += "    其余 " + Lots(one.lotsNotSent) + "未发出, 已失效\n";
                notSent += one.order.text + " 中的 " + Lots(one.lotsNotSent) + " (其余已发出)\n";
            }
            break;
        case Verdict::OtherDay:
            otherDay += one.order.text + " (交易日 " + one.order.goingOutDay + " 开始发出, " +
                        Lots(AskedLots(one.order.text)) + "是否发出无法核对)\n";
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
    part("上次运行结束前以下本地预埋单和条件单于另一交易日开始发出, 该日的委托今日无法查到, 无法确定是否发出:", otherDay,
         "请查看该交易日的结算单; 未发出的如仍需要, 请重新下达。\n");
    part("localorders.txt 中以下各行无法读取, 无法核对是否已发出, 已失效 (原文件已保留为 " + setAsideAs + "):", damaged,
         "如仍需要, 请重新下达。\n");
    title = !notSent.empty() || !damaged.empty() ? "本地预埋单和条件单已失效"
            : !otherDay.empty()                    ? "本地预埋单和条件单无法核对是否发出"
                                                   : "本地预埋单和条件单已发出";
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

std::string LostOrderLogLine(const CLostLocalOrder& judged) {
    switch (judged.verdict) {
    case CLostLocalOrder::Verdict::Sent:
        return "上次运行结束前已发出, 经纪公司已收到: " + judged.order.text + " (" + Joined(judged.atTheBroker) + ")" +
               (judged.lotsNotSent > 0 ? ", 其余 " + Lots(judged.lotsNotSent) + "未发出, 已失效" : std::string());
    case CLostLocalOrder::Verdict::OtherDay:
        return "上次运行结束前于交易日 " + judged.order.goingOutDay + " 开始发出, 今日无法核对是否发出: " + judged.order.text;
    case CLostLocalOrder::Verdict::Damaged:
        return "上次运行留下的无法读取的本地单, 已失效: " + judged.order.text;
    case CLostLocalOrder::Verdict::NotSent:
        break;
    }
    return "上次运行结束时未发出, 本地单已失效: " + judged.order.text;
}
