// Order state texts and predicates over every state combination, conditional orders,
// request texts and the splitting of inserts.
#include "datatype/VxOrder.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <string>

using namespace VxDataType;

namespace {

// A set of small codes as a bit mask; kAny matches everything.
constexpr unsigned kAny = ~0u;
// Code n becomes bit n, so Codes({0, 1}) is 3. Codes must stay within 0 to 31, the bits of an
// unsigned, or the shift is undefined.
constexpr unsigned Codes(std::initializer_list<int> codes) {
    unsigned mask = 0;
    for (int c : codes) mask |= 1u << c;
    return mask;
}
// Both ends are included: Range(1, 4) sets bits 1 to 4, which is 30.
constexpr unsigned Range(int from, int to) {
    unsigned mask = 0;
    for (int c = from; c <= to; ++c) mask |= 1u << c;
    return mask;
}

// One row of a state table: the first row matching (action, submit, status) wins; a
// text of "M" pieces is the status message spliced in.
struct Row {
    // A row matches only if all three masks contain their code.
    unsigned actions, submits, statuses;
    const char* text;
};

// The shift binds tighter than the &, so each test reads bit number "action", "submit" or "status"
// of its mask. A combination without a row gives an empty string, and the tables rely on this: it
// is the text expected for action 3 or submit 8 in the detail table.
std::string Lookup(std::initializer_list<Row> rows, int action, int submit, int status, const std::string& m) {
    for (const Row& r : rows) {
        if ((r.actions >> action & 1) && (r.submits >> submit & 1) && (r.statuses >> status & 1)) {
            std::string text = r.text;
            // Only the first {M} is replaced, and 3 is the length of that mark.
            std::size_t at = text.find("{M}");
            if (at != std::string::npos) text.replace(at, 3, m);
            return text;
        }
    }
    return std::string();
}

// States the expected text as a table, apart from the logic under test. Submit 0 is decided before
// the status is looked at, and so are submits 5 to 7. A cancel (action 2) has no row for statuses
// 5 and 6, so its text there must be empty, while actions 0 and 1 share the trigger texts.
std::string ExpectedDetail(int a, int s, int o, const std::string& m) {
    return Lookup({
        {Codes({0}), Codes({0}), kAny, "尚未发出"},
        {Codes({0}), Range(1, 4), Codes({0}), "经纪公司正往交易所报送"},
        {Codes({0}), Range(1, 4), Codes({1}), "全部成交, 非本机发送或重登录的客户端"},
        {Codes({0}), Range(1, 4), Codes({2}), "部分成交, 非本机发送或重登录的客户端"},
        {Codes({0}), Range(1, 4), Codes({3}), "未成交, 非本机发送或重登录的客户端"},
        {Codes({0}), Range(1, 4), Codes({4}), "已撤单, 非本机发送或重登录的客户端"},
        {Codes({0, 1}), Range(1, 4), Codes({5}), "当{M}时触发"},
        {Codes({0, 1}), Range(1, 4), Codes({6}), "在{M}时已触发"},
        {Codes({0, 1}), Range(5, 7), kAny, "下单, 已被经纪公司拒绝, 原因: {M}"},
        {Codes({1}), Codes({0}), kAny, "下单中, 等待回应"},
        {Codes({1}), Range(1, 4), Codes({0}), "下单中, 等待交易所回应"},
        {Codes({1}), Range(1, 4), Codes({1}), "委托单已全部成交"},
        {Codes({1}), Range(1, 4), Codes({2}), "委托单已部分成交"},
        {Codes({1}), Range(1, 4), Codes({3}), "委托单未成交"},
        {Codes({1}), Range(1, 4), Codes({4}), "下单失败, 委托单被交易所拒绝"},
        {Codes({2}), Codes({0}), kAny, "撤单中, 等待回应"},
        {Codes({2}), Range(1, 4), Codes({0}), "撤单中, 等待交易所回应"},
        {Codes({2}), Range(1, 4), Codes({1}), "撤单时, 委托单已全部成交"},
        {Codes({2}), Range(1, 4), Codes({2}), "撤单失败, 委托单仍处于部分成交状态"},
        {Codes({2}), Range(1, 4), Codes({3}), "撤单失败, 委托单仍处于未成交状态"},
        {Codes({2}), Range(1, 4), Codes({4}), "撤单成功"},
        {Codes({2}), Range(5, 7), kAny, "撤单失败, 原因: {M}"},
    }, a, s, o, m);
}

// Action 0 has a blank as its result, not an empty string, whatever the other codes are. An insert
// with submit 1 to 4 and status 5 or 6 matches no row, so a conditional order that rests or has
// triggered shows an empty result.
std::string ExpectedResult(int a, int s, int o) {
    return Lookup({
        {Codes({0}), kAny, kAny, " "},
        {Codes({1}), Codes({0}), kAny, "下单中"},
        {Codes({1}), Range(1, 4), Codes({0}), "下单中"},
        {Codes({1}), Range(1, 4), Range(1, 3), "下单成功"},
        {Codes({1}), Range(1, 4), Codes({4}), "下单失败"},
        {Codes({1}), Range(5, 7), kAny, "下单失败"},
        {Codes({2}), Codes({0}), kAny, "撤单中"},
        {Codes({2}), Range(1, 4), Codes({0}), "撤单中"},
        {Codes({2}), Range(1, 4), Range(1, 3), "撤单失败"},
        {Codes({2}), Range(1, 4), Codes({4}), "撤单成功"},
        {Codes({2}), Range(5, 7), kAny, "撤单失败"},
    }, a, s, o, "");
}

// The action plays no part in this text, and the submit status matters only while the order status
// is 0.
std::string ExpectedState(int s, int o, bool traded) {
    // Slots 0 and 4 are null because the two returns below answer them first. Those returns must
    // stay ahead of the lookup, since making a std::string from a null pointer is undefined.
    const char* texts[] = {nullptr, "全部成交", "部分成交", "未成交", nullptr, "条件未触发", "条件已触发"};
    if (o == 0) return s >= 5 && s <= 7 ? "错误" : " ";
    if (o == 4) return traded ? "已撤余单" : "已撤单";
    return o < 7 ? texts[o] : "";
}

// Fields not set here keep their defaults. In particular VolumeTraded stays unset, which matters
// for status 4, so callers that care must set it.
CVxStructOrder Order(int action, int submit, int status) {
    CVxStructOrder order;
    order.Action = action;
    order.SubmitStatus = submit;
    order.OrderStatus = status;
    order.StatusMsg.text = "M";
    return order;
}

}  // namespace

TEST(Order, TextsAndPredicatesOverEveryStateCombination) {
    // Each loop runs one code past the last one in the tables (action 3, submit 8, status 7), so
    // unknown codes are covered as well: 4 * 9 * 8 = 288 combinations.
    for (int a = 0; a <= 3; ++a) {
        for (int s = 0; s <= 8; ++s) {
            for (int o = 0; o <= 7; ++o) {
                SCOPED_TRACE("action " + std::to_string(a) + " submit " + std::to_string(s) + " status " + std::to_string(o));
                CVxStructOrder order = Order(a, s, o);
                // Needed for status 4: an unset traded volume would read as a cancelled remainder,
                // while the tables expect an order with nothing traded.
                order.VolumeTraded.value = 0;
                EXPECT_EQ(order.GetDetailText(), ExpectedDetail(a, s, o, "M"));
                EXPECT_EQ(order.GetResultText(), ExpectedResult(a, s, o));
                EXPECT_EQ(order.GetStateText(), ExpectedState(s, o, false));

                bool working = o == 2 || o == 3;
                // Besides working orders, a conditional order still waiting at the server (status
                // 5) is alive. An unanswered cancel (action 2, submit 0) takes that away, and as
                // IsCancelable follows the same rule, no second cancel is offered meanwhile.
                bool alive = (working || o == 5) && !(a == 2 && s == 0);
                // With nothing traded, status 4 cannot be a success for an insert, so statuses 1
                // to 3 remain. A cancel succeeds at status 4 alone.
                bool succeeded = (a == 1 && o >= 1 && o <= 4 && o != 4) || (a == 2 && o == 4);
                // Submits 5 and 6 fail an insert, while 5 to 7 fail a cancel. Success and failure
                // do not exclude each other: an insert with submit 5 and status 1 meets both
                // formulas.
                bool failed = (a == 1 && (o == 4 || s == 5 || s == 6)) || (a == 2 && s >= 5 && s <= 7);
                EXPECT_EQ(order.IsWorking(), working);
                EXPECT_EQ(order.IsPending(), working);
                EXPECT_EQ(order.IsAlive(), alive);
                EXPECT_EQ(order.IsCancelable(), alive);
                EXPECT_EQ(order.IsRequestSucceeded(), succeeded);
                EXPECT_EQ(order.IsRequestFailed(), failed);
                EXPECT_EQ(order.IsFailed(), failed);
                // Pending is whatever is neither succeeded nor failed. This includes action 0, for
                // which no request was made from here.
                EXPECT_EQ(order.IsRequestPending(), !succeeded && !failed);
            }
        }
    }
}

// Pins the values a caller gets when it fills in only some fields.
TEST(Order, DefaultOrder) {
    CVxStructOrder order;
    EXPECT_EQ(order.GetDetailText(), "尚未发出");
    EXPECT_EQ(order.GetResultText(), " ");
    EXPECT_EQ(order.GetStateText(), " ");
    EXPECT_EQ(order.Direction, CVxEnumDirection::Buy);
    EXPECT_EQ(order.HedgeFlag, '1');
    EXPECT_EQ(order.PriceType, '1');
    EXPECT_EQ(order.TimeCondition, 1);
    EXPECT_EQ(order.OrderType, 1);
    EXPECT_EQ(order.StatusMsg.code, -1);
    // An unset price reads as a market price, while an unset volume on the next line reads "-".
    EXPECT_EQ(order.Price.ToString(), "市价");
    EXPECT_EQ(order.Volume.ToString(), "-");
    EXPECT_EQ(order.Instrument, nullptr);
    EXPECT_EQ(order.Quote, nullptr);
}

TEST(Order, CancelledAfterPartlyTradingIsNoRejection) {
    // An accepted insert that ended as cancelled. With 3 lots traded and 2 left over, the request
    // itself counts as successful, although the same codes with nothing traded mean a rejection.
    CVxStructOrder order = Order(1, 1, 4);
    order.VolumeTraded.value = 3;
    order.VolumeTotal.value = 2;
    EXPECT_TRUE(order.IsRequestSucceeded());
    EXPECT_FALSE(order.IsRequestFailed());
    EXPECT_FALSE(order.IsFailed());
    EXPECT_EQ(order.GetResultText(), "下单成功");
    EXPECT_EQ(order.GetDetailText(), "委托单部分成交, 余单已撤");
    EXPECT_EQ(order.GetStateText(), "已撤余单");
    // Nothing traded, or nothing known to have traded: a rejection.
    for (double traded : {0.0, kNoValue}) {
        order.VolumeTraded.value = traded;
        EXPECT_TRUE(order.IsRequestFailed()) << traded;
        EXPECT_EQ(order.GetResultText(), "下单失败") << traded;
        EXPECT_EQ(order.GetDetailText(), "下单失败, 委托单被交易所拒绝") << traded;
    }
    // This runs with the loop's last value, kNoValue. Changing the order of the values above would
    // change what is checked here.
    EXPECT_EQ(order.GetStateText(), "已撤余单");  // an unset traded volume reads as a remainder
}

// A working order at the day's limit of its side rests in the queue of a market locked
// there, and says so; anywhere else, or not working, or at the market, it reads as usual.
TEST(Order, AnOrderRestingAtTheDaysLimitSaysItQueuesThere) {
    // The orders below only point to this quote, so it has to outlive them.
    CVxStructQuote quote;
    quote.UpperLimitPrice = CVxTypePrice(4200, 0);
    quote.LowerLimitPrice = CVxTypePrice(3800, 0);
    const struct {
        int direction, status;
        double price;
        int priceType;
        bool attached;
        const char* state;
    } cases[] = {
        {CVxEnumDirection::Sell, 3, 3800, CVxEnumOrderPriceType::LimitPrice, true, "未成交(跌停排队)"},
        {CVxEnumDirection::Sell, 2, 3800, CVxEnumOrderPriceType::LimitPrice, true, "部分成交(跌停排队)"},
        {CVxEnumDirection::Buy, 3, 4200, CVxEnumOrderPriceType::LimitPrice, true, "未成交(涨停排队)"},
        {CVxEnumDirection::Buy, 3, 3800, CVxEnumOrderPriceType::LimitPrice, true, "未成交"},  // the other side's limit
        {CVxEnumDirection::Sell, 3, 3801, CVxEnumOrderPriceType::LimitPrice, true, "未成交"},
        {CVxEnumDirection::Sell, 4, 3800, CVxEnumOrderPriceType::LimitPrice, true, "已撤单"},
        {CVxEnumDirection::Sell, 3, 3800, CVxEnumOrderPriceType::AnyPrice, true, "未成交"},
        {CVxEnumDirection::Sell, 3, 3800, CVxEnumOrderPriceType::LimitPrice, false, "未成交"},  // no quote
    };
    // The suffix needs all of these at once: status 2 or 3, a limit price order, an attached
    // quote, and a price equal to the limit of the order's own side, upper for Buy and lower for
    // Sell. One step off, 3801 against 3800, already drops it.
    for (const auto& c : cases) {
        CVxStructOrder order = Order(1, 1, c.status);
        order.Direction = c.direction;
        order.Price = CVxDescriptorPrice(CVxTypePrice(c.price, 0));
        order.PriceType = c.priceType;
        // Keeps the traded volume in line with the status: 1 lot for partly traded and 0
        // otherwise, so that status 4 reads as a plain cancel and not as a cancelled remainder.
        order.VolumeTraded.value = c.status == 2 ? 1 : 0;
        order.Quote = c.attached ? &quote : nullptr;
        EXPECT_EQ(order.GetStateText(), c.state) << c.direction << " " << c.status << " " << c.price;
    }
    // Without the day's limits in the quote nothing is said.
    quote.LowerLimitPrice.value = kNoValue;
    // The same order as the first row of the table. Only the unset lower limit differs, so the
    // missing suffix can come from nothing else.
    CVxStructOrder order = Order(1, 1, 3);
    order.Direction = CVxEnumDirection::Sell;
    order.Price = CVxDescriptorPrice(CVxTypePrice(3800, 0));
    order.PriceType = CVxEnumOrderPriceType::LimitPrice;
    order.Quote = &quote;
    EXPECT_EQ(order.GetStateText(), "未成交");
}

TEST(Order, FinishedAndAllTraded) {
    // The status "all traded" is not enough on its own: VolumeTotal, the volume still open, must
    // be known to be 0. A cancelled order is finished without that.
    CVxStructOrder order = Order(0, 1, 1);
    EXPECT_FALSE(order.IsAllTraded());  // VolumeTotal still unset
    EXPECT_FALSE(order.IsFinished());
    order.VolumeTotal.value = 0;
    EXPECT_TRUE(order.IsAllTraded());
    EXPECT_TRUE(order.IsFinished());
    EXPECT_TRUE(Order(0, 1, 4).IsFinished());
    EXPECT_FALSE(Order(0, 1, 2).IsFinished());
}

TEST(Order, CancelRequestAliveness) {
    CVxStructOrder order = Order(2, 0, 3);
    EXPECT_FALSE(order.IsAlive());  // a cancel not yet answered
    order.SubmitStatus = 1;
    EXPECT_TRUE(order.IsAlive());   // accepted: alive until the exchange cancels it
    order.OrderStatus = 4;
    EXPECT_FALSE(order.IsAlive());
    CVxStructOrder errorReply = Order(2, 1, 3);
    // Submit 1 and status 3 alone would leave the cancel pending, as the state table above has it.
    // The error code in the status message is what makes it failed.
    errorReply.StatusMsg.code = 26;
    EXPECT_TRUE(errorReply.IsRequestFailed());
}

TEST(Order, ParkedAndConditionalOrders) {
    CVxStructOrder order;
    // Discarding a parked order fails the request even though its action, submit and order status
    // are still at their defaults.
    order.ParkedStatus = CVxEnumParkedStatus::Discarded;
    EXPECT_TRUE(order.IsRequestFailed());
    EXPECT_EQ(order.GetParkedStateText(), "已废弃");

    struct Case {
        int kind, parked, status;
        bool waiting;
        const char* parkedText;
        const char* kindText;
    };
    // A local conditional order (kind 4) waits while its parked status is 1, but one at the server
    // (kind 5) waits while its order status is 5. Kind 5 also takes its parked text from the order
    // status: with parked status 3 and order status 3 it reads as sent. The last row shows unknown
    // codes as plain numbers.
    const Case cases[] = {
        {4, 1, 0, true, "未发送", "条件单(本地)"},
        {4, 2, 0, false, "已发送", "条件单(本地)"},
        {5, 0, 5, true, "服务器等待触发", "条件单(服务器)"},
        {5, 0, 6, false, "已发送", "条件单(服务器)"},
        {5, 3, 3, false, "已发送", "条件单(服务器)"},
        {1, 1, 0, false, "未发送", "预埋单"},
        {3, 1, 0, false, "未发送", "预埋撤单-123"},
        {0, 0, 0, false, "未知", "下单"},
        {9, 7, 0, false, "7", "9"},
    };
    for (const Case& c : cases) {
        CVxStructOrder o;
        o.OrderKind = c.kind;
        o.ParkedStatus = c.parked;
        o.OrderStatus = c.status;
        // The leading blanks must not reach the text: kind 3 reads "预埋撤单-123".
        o.OrderID = "   123";
        EXPECT_EQ(o.IsConditionWaiting(), c.waiting) << c.kind << ' ' << c.parked << ' ' << c.status;
        EXPECT_EQ(o.GetParkedStateText(), c.parkedText) << c.kind << ' ' << c.parked << ' ' << c.status;
        EXPECT_EQ(o.GetKindText(), c.kindText);
    }
}

TEST(Order, ConditionTexts) {
    CVxStructOrder order;
    // Slot 0 is a filler so that the index equals the order kind, and the loop starts at 1.
    const char* fixed[] = {nullptr, "手动发出", "当重新进入交易状态时发出", "当重新进入交易状态时撤销"};
    for (int kind = 1; kind <= 3; ++kind) {
        order.OrderKind = kind;
        EXPECT_EQ(order.GetConditionText(), fixed[kind]);
    }
    order.OrderKind = 4;
    order.ConditionPriceSource = 0;
    order.ConditionCompare = 1;
    // The text joins price source, comparison and trigger price. Nothing has set the decimals yet,
    // so the default of 2 gives "3500.00".
    order.SetConditionPrice("3500");
    EXPECT_EQ(order.GetConditionText(), "当最新价≥3500.00时发出");
    order.ConditionPriceSource = 2;
    order.ConditionCompare = 2;
    order.ConditionPrice.decimals = 1;
    // Only the leading number is read and the words after it are ignored. The decimals set before
    // stay in force, so 3412.56 is shown rounded as 3412.6.
    order.SetConditionPrice("3412.56 more");
    EXPECT_EQ(order.GetConditionText(), "当买一价＜3412.6时发出");
}

TEST(Order, ConditionMetForEachSourceAndComparison) {
    struct Case {
        int source, compare;
        double condition;
        bool met;
    };
    // Last 100, ask 101, bid 99; limits 110 / 90; previous settlement 95.
    const Case cases[] = {
        {0, 0, 100, false}, {0, 0, 99.99, true},
        {0, 1, 100, true},  {0, 1, 100 + 1e-11, true}, {0, 1, 100.01, false},
        {0, 2, 100, false}, {0, 2, 100.01, true},
        {0, 3, 100, true},  {0, 3, 100 - 1e-11, true}, {0, 3, 99.99, false},
        {1, 1, 101, true},  {1, 0, 101, false},
        {2, 3, 99, true},   {2, 2, 99, false},
        {3, 1, 0, false},   // no such source
        {0, 4, 0, false},   // no such comparison
        // An unset or unusable trigger is never met, whichever way it compares.
        {0, 0, kNoValue, false}, {0, 1, kNoValue, false}, {0, 2, kNoValue, false}, {0, 3, kNoValue, false},
        {1, 2, kNoValue, false}, {2, 3, kNoValue, false}, {0, 0, -kNoValue, false}, {0, 2, 1e20, false},
        {0, 3, std::numeric_limits<double>::quiet_NaN(), false},
    };
    // Both sides have a price and a volume, so ask and bid are used as they stand and no fall-back
    // price enters this test.
    CVxStructQuote quote;
    quote.LastPrice.value = 100;
    quote.AskPrice1.value = 101;
    quote.AskVolume1.value = 5;
    quote.BidPrice1.value = 99;
    quote.BidVolume1.value = 7;
    quote.UpperLimitPrice.value = 110;
    quote.LowerLimitPrice.value = 90;
    quote.PreSettlementPrice.value = 95;
    quote.Volume.value = 1000;
    for (const Case& c : cases) {
        CVxStructOrder order;
        order.Quote = &quote;
        order.ConditionPriceSource = c.source;
        order.ConditionCompare = c.compare;
        order.ConditionPrice.value = c.condition;
        EXPECT_EQ(order.IsConditionMet(), c.met) << c.source << ' ' << c.compare << ' ' << c.condition;
    }
}

TEST(Order, ConditionOnAnEmptyBook) {
    CVxStructQuote quote;
    quote.PreSettlementPrice.value = 95;
    quote.UpperLimitPrice.value = 110;
    quote.LowerLimitPrice.value = 90;
    CVxStructOrder order;
    order.ConditionPriceSource = COptionEnumPriceSelector::Bid;
    order.ConditionCompare = CVxEnumCompareType::GreaterEqual;
    order.ConditionPrice.value = 95;
    // An order without a quote has no market price, so its condition is simply not met.
    EXPECT_FALSE(order.IsConditionMet());  // no quote attached
    order.Quote = &quote;
    // The condition is worked out anew from the attached quote on each call, so changing the quote
    // is enough to change the answer. The bid side is never filled here, and the day's volume
    // decides which fall-back price stands in for it.
    quote.Volume.value = 0;
    EXPECT_TRUE(order.IsConditionMet());   // no trade today: previous settlement 95
    quote.Volume.value = 10;
    EXPECT_FALSE(order.IsConditionMet());  // after the first trade: lower limit 90
    order.ConditionPrice.value = 90;
    EXPECT_TRUE(order.IsConditionMet());

    // The last price unset: nothing to compare.
    order.ConditionPriceSource = COptionEnumPriceSelector::Last;
    order.ConditionCompare = CVxEnumCompareType::Less;
    order.ConditionPrice.value = 1e30;
    EXPECT_FALSE(order.IsConditionMet());

    // A zero fall-back price with no volume on the side never triggers.
    quote.PreSettlementPrice.value = 0;
    quote.Volume.value = 0;
    quote.AskPrice1.value = 0;
    quote.AskVolume1.value = 0;
    order.ConditionPriceSource = COptionEnumPriceSelector::Ask;
    order.ConditionCompare = CVxEnumCompareType::LessEqual;
    order.ConditionPrice.value = 5;
    EXPECT_FALSE(order.IsConditionMet());
}

TEST(OrderUniqueID, GroupAndSequence) {
    // The group sits above the lowest 14 bits and the sequence within them: 3 * 16384 + 17 =
    // 49169. A sequence of 0x4000 or more would run into the group. Ids compare by value, so a
    // higher group sorts after a lower one.
    CVxOrderUniqueID id = CVxOrderUniqueID::FromGroup(3, 17);
    EXPECT_EQ(id.value, 3u * 0x4000 + 17);
    EXPECT_EQ(id.GetGroup(), 3u);
    EXPECT_EQ(id.GetSequence(), 17u);
    EXPECT_TRUE(CVxOrderUniqueID(16385) < CVxOrderUniqueID(16386));
    // 16385 is 1 * 16384 + 1, the first sequence number after 0 in group 1.
    EXPECT_EQ(CVxOrderUniqueID(16385).GetGroup(), 1u);
    EXPECT_EQ(CVxOrderUniqueID(16385).ToString(), "16385");
    CVxStructOrder order;
    order.UniqueID = id;
    EXPECT_EQ(order.GetKey(), id);
}

TEST(OrderAction, RequestsAndTheirTexts) {
    CVxOrderAction insert(CVxTypeInstrumentID("SP m1709&m1801"), CVxEnumDirection::Sell, CVxEnumOffsetFlag::CloseToday,
                          CVxTypePrice(3500), CVxTypeVolume(2), CVxEnumOrderPriceType::LimitPrice,
                          CVxEnumHedgeFlag::Speculation);
    EXPECT_EQ(insert.Action, CVxEnumOrderAction::Insert);
    EXPECT_EQ(insert.Order, nullptr);
    // -1 stands for no result yet, the same start value as the status message of an order.
    EXPECT_EQ(insert.Result.code, -1);
    std::string text;
    insert.GetDescription(text);
    // A combination is named by its two legs joined with "/", without the "SP " in front.
    EXPECT_EQ(text, "下单: 平今 卖 m1709/m1801 2手 于价格 3500.00, 投机");
    // The price type decides what is shown: the price field still holds 3500 but is no longer
    // printed.
    insert.PriceType = CVxEnumOrderPriceType::AnyPrice;
    insert.GetDescription(text);
    EXPECT_EQ(text, "下单: 平今 卖 m1709/m1801 2手 于价格 市价, 投机");

    struct Case {
        int offset;
        const char* summary;
    };
    // Only open, close and close today have a summary. Other offsets leave the caller's string
    // alone, so a caller that reuses a string would show the old text again.
    const Case cases[] = {{3, "平今2手"}, {1, "平仓2手"}, {0, "开仓2手"}, {4, "unchanged"}, {2, "unchanged"}, {5, "unchanged"}};
    for (const Case& c : cases) {
        insert.Offset = c.offset;
        std::string summary = "unchanged";
        insert.GetSummary(true, summary);
        EXPECT_EQ(summary, c.summary) << c.offset;
    }

    CVxStructOrder order;
    order.OrderID = "     4711";
    order.Offset = CVxEnumOffsetFlag::Close;
    order.InstrumentID = "rb2410";
    order.VolumeTotal.value = 3;
    order.Price = CVxDescriptorPrice(CVxTypePrice(3612, 0));
    order.HedgeFlag = CVxEnumHedgeFlag::Hedge;
    // A cancel only points to its order and copies none of its fields: its own instrument and
    // volume stay empty. The description is read from the order when asked for, so the order has
    // to live at least as long as the request.
    CVxOrderAction cancel(&order);
    EXPECT_EQ(cancel.Action, CVxEnumOrderAction::Cancel);
    EXPECT_EQ(cancel.Order, &order);
    EXPECT_TRUE(cancel.InstrumentID.IsEmpty());
    EXPECT_EQ(cancel.Volume.value, kNoValue);
    cancel.GetDescription(text);
    // The 3 lots are VolumeTotal, the volume still open. The direction was never set above and is
    // Buy by default, and the blanks before the order id are dropped.
    EXPECT_EQ(text, "撤单 4711: 平仓 买 rb2410 3手 于价格 3612, 保值");
    cancel.GetSummary(true, text);
    // With true the summary names the offset of the order, with false it uses a general wording.
    EXPECT_EQ(text, "撤原平仓单");
    cancel.GetSummary(false, text);
    EXPECT_EQ(text, "撤原挂单");
    // A cancel without an order is allowed and describes itself by the bare word.
    CVxOrderAction orphan(nullptr);
    orphan.GetDescription(text);
    EXPECT_EQ(text, "撤单");
}

TEST(OrderAction, OrderableVolumesAreWholeLotsTheApiCanCarry) {
    // A volume may miss a whole number by rounding: 2.99999999995 is off by 5e-11 and passes,
    // while 2.9999999 is off by 1e-7 and fails. The upper bound is the largest 32-bit signed int,
    // 2147483647, because one more would not fit.
    const struct {
        double volume;
        bool orderable;
    } cases[] = {{1, true},          {3, true},           {2.99999999995, true}, {3.00000000005, true},
                 {2147483647, true}, {2147483648, false}, {0, false},            {-1, false},
                 {0.5, false},       {2.5, false},        {2.9999999, false},    {kNoValue, false},
                 {-kNoValue, false}, {std::numeric_limits<double>::quiet_NaN(), false}};
    for (const auto& c : cases) EXPECT_EQ(IsOrderableVolume(CVxTypeVolume(c.volume)), c.orderable) << c.volume;
}

TEST(OrderAction, SplitInsertVolume) {
    struct Case {
        double total, maximum;
        const char* pieces;  // volumes joined by ",", or the error text
    };
    // Full pieces of the maximum come first and the rest last: 10 by 3 gives three pieces of 3 and
    // one of 1, and 6 by 3 leaves no empty piece at the end. The last two rows bracket the cap on
    // the number of requests: 10000 pieces are still made, while a billion are refused as a whole.
    const Case cases[] = {
        {10, 3, "3,3,3,1"},
        {6, 3, "3,3"},
        {7, 3, "3,3,1"},
        {3, 3, "3"},
        {2, 3, "2"},
        {10, 0, "10"},           // no split
        {10, -2, "10"},          // a negative maximum also means no split
        {10, kNoValue, "10"},
        {kNoValue, 3, "下单手数错误!"},  // an unset total appends nothing
        {0, 3, "下单手数错误!"},
        {-4, 3, "下单手数错误!"},
        {1e9, 1, "下单手数错误!"},  // would need a billion requests
        {10000, 1, "10000 pieces"},
    };
    for (const Case& c : cases) {
        // A new pack for each case, because the split appends to what is already there.
        CVxOrderActionPack pack;
        SplitInsertVolume(pack, CVxTypeInstrumentID("IF2412"), CVxEnumDirection::Buy, CVxEnumOffsetFlag::Open,
                          CVxTypePrice(3500), CVxTypeVolume(c.total), CVxTypeVolume(c.maximum),
                          CVxEnumOrderPriceType::LimitPrice, CVxEnumHedgeFlag::Speculation);
        std::string got;
        if (!pack.m_ErrorText.empty()) {
            got = pack.m_ErrorText;
            // An error must not come with part of the pieces, otherwise a caller could send an
            // incomplete order.
            EXPECT_TRUE(pack.m_Actions.empty());
        } else if (pack.m_Actions.size() == 10000) {
            got = "10000 pieces";
        } else {
            for (const CVxOrderAction& a : pack.m_Actions) got += (got.empty() ? "" : ",") + a.Volume.ToString();
        }
        EXPECT_EQ(got, c.pieces) << c.total << " by " << c.maximum;
        for (const CVxOrderAction& a : pack.m_Actions) {
            EXPECT_EQ(a.Action, CVxEnumOrderAction::Insert);
            EXPECT_EQ(a.InstrumentID.ToString(), "IF2412");
            EXPECT_EQ(a.PriceType, CVxEnumOrderPriceType::LimitPrice);
        }
    }
}

TEST(OrderAction, SplitKeepsEarlierRequestsAndTheirFormats) {
    CVxOrderActionPack pack;
    // A null order pointer makes this a cancel request. It stands for requests gathered before the
    // split, which have to stay in front.
    pack.m_Actions.emplace_back(nullptr);
    SplitInsertVolume(pack, CVxTypeInstrumentID("a"), CVxEnumDirection::Sell, CVxEnumOffsetFlag::Close,
                      CVxTypePrice(1), CVxTypeVolume(5, 1), CVxTypeVolume(2, 2), CVxEnumOrderPriceType::AnyPrice,
                      CVxEnumHedgeFlag::Hedge);
    // The earlier cancel plus three inserts, as 5 by 2 gives 2, 2 and 1.
    ASSERT_EQ(pack.m_Actions.size(), 4u);
    EXPECT_EQ(pack.m_Actions[0].Action, CVxEnumOrderAction::Cancel);
    EXPECT_EQ(pack.m_Actions[1].Volume.ToString(), "2.00");  // the maximum's format
    EXPECT_EQ(pack.m_Actions[3].Volume.ToString(), "1.0");   // the total's format
}

TEST(OrderAliveDescriptor, KindsAndMakers) {
    CVxDescriptorOrderAlive d;
    EXPECT_EQ(d.kind, 0);
    EXPECT_EQ(d.direction, CVxEnumDirection::Buy);
    EXPECT_TRUE(d.ids.empty() && d.orders.empty() && d.instrument.IsEmpty());
    // The position in this array is the kind code. Codes 0 and 7 share one text, so reading it
    // back below gives the smaller, 0.
    const char* texts[] = {"指定单", "全部单", "指定合约", "指定买卖", "指定合约+买卖", "最早一个单", "最后一个单", "指定单",
                           "指定合约+买卖+平仓"};
    for (int code = 0; code <= 8; ++code) EXPECT_EQ(CVxDescriptorOrderAlive::KindToString(code), texts[code]);
    int code = -1;
    EXPECT_TRUE(CVxDescriptorOrderAlive::DescType::FromString("指定单", code));
    EXPECT_EQ(code, 0);

    // Each maker has to pick the kind that fits the fields it fills: 2 for instrument, 3 for
    // direction, 4 for both. Code reading the descriptor can then tell by the kind which fields
    // count, since direction is Buy even when nobody set it.
    CVxDescriptorOrderAlive a = CVxDescriptorOrderAlive::ByInstrument("rb2410");
    EXPECT_EQ(a.kind, 2);
    EXPECT_EQ(a.instrument.ToString(), "rb2410");
    CVxDescriptorOrderAlive b = CVxDescriptorOrderAlive::ByDirection(CVxEnumDirection::Sell);
    EXPECT_EQ(b.kind, 3);
    EXPECT_EQ(b.direction, CVxEnumDirection::Sell);
    CVxDescriptorOrderAlive c = CVxDescriptorOrderAlive::ByInstrumentAndDirection("rb2410", CVxEnumDirection::Sell);
    EXPECT_EQ(c.kind, 4);
    EXPECT_EQ(c.instrument.ToString(), "rb2410");
    EXPECT_EQ(c.direction, CVxEnumDirection::Sell);
}
