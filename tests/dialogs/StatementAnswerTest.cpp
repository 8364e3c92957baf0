// What the statement query shows for an answer without a statement: on a day the
// exchanges do not trade, that it is none and why; otherwise that the broker has none.
#include <gtest/gtest.h>

#include "ShippedCalendar.h"
#include "dialogs/data/StatementAnswer.h"

TEST(StatementAnswer, ADayWithoutTradingSaysWhyItHasNoStatement) {
    const Calendar::TradingCalendar calendar = VxTest::ShippedCalendar();
    const struct {
        const char* asked;
        const char* shown;
    } cases[] = {
        {"20270210", "20270210 不是交易日（春节），没有结算单。"},
        {"20261001", "20261001 不是交易日（国庆节），没有结算单。"},
        {"20261212", "20261212 不是交易日（星期六），没有结算单。"},
        {"20261213", "20261213 不是交易日（星期日），没有结算单。"},
        // A trading day, a month and a weekday of a year the calendar does not know.
        {"20261211", "经纪公司没有 20261211 的结算单。"},
        {"202701", "经纪公司没有 202701 的结算单。"},
        {"20290312", "经纪公司没有 20290312 的结算单。"},
    };
    for (const auto& c : cases) EXPECT_EQ(NoStatementText(c.asked, calendar), c.shown) << c.asked;
}
