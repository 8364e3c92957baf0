// The report's equity curve as a picture: its axis stands at round amounts, each drawn
// at its grid line, and the curve starts at the money the first day started trading
// with (an account opened with a deposit starts at the deposit, not at 0).
#include <gtest/gtest.h>

#include "TempDir.h"
#include "dialogs/ReportCurve.h"
#include "dialogs/data/SettlementTextParser.h"
#include "platform/AtomicFile.h"
#include "platform/ui/Application.h"
#include "platform/ui/Gdi.h"

using namespace Platform;

namespace {

const COLORREF kCurveColour = RGB(200, 30, 30);
const COLORREF kLabelColour = RGB(60, 60, 60);

// A day's statement with its balances and the money moved.
void MergeDay(ReportDataSet& data, const std::string& day, const std::string& start, const std::string& moved,
              const std::string& end) {
    SettlementTextParser parser(std::vector<VxDataType::CVxStructProductAlias>{});
    parser.Parse("日期：" + day + "\n资金状况\n期初结存： " + start + " 出 入 金： " + moved + " 期末结存： " + end + "\n");
    data.MergeStatement(parser);
}

// The label as the picture draws it, alone on a white picture of the same size.
HBITMAP LabelAlone(const EquityCurveLayout& layout, const EquityCurveLayout::Tick& tick) {
    CDC dc;
    dc.CreateCompatibleDC();
    HBITMAP bitmap = CreateCompatibleBitmap(dc, layout.width, layout.height);
    const HGDIOBJ old = dc.SelectBitmap(bitmap);
    dc.FillSolidRect(0, 0, layout.width, layout.height, RGB(255, 255, 255));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(kLabelColour);
    RECT rc = tick.labelRect;
    dc.DrawText(tick.label, -1, &rc, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    dc.SelectObject(old);
    return bitmap;
}

}  // namespace

TEST(ReportCurve, TheAxisStandsAtRoundAmounts) {
    const struct {
        double min, max;
        double low, high, step;
    } cases[] = {
        {998500, 1004200, 998000, 1006000, 2000},   // a week's equity
        {500, 650, 500, 650, 50},                    // one day, widened to a range of 100 and more
        {0, 1005732, 0, 1500000, 500000},            // from an empty account
        {-1234, 5678, -2000, 6000, 2000},            // through zero
        {1000000, 1000100, 1000000, 1000100, 50},
    };
    for (const auto& c : cases) {
        const EquityAxis axis = RoundEquityAxis(c.min, c.max);
        EXPECT_EQ(std::vector<double>({axis.low, axis.high, axis.step}), std::vector<double>({c.low, c.high, c.step}))
            << c.min << " " << c.max;
    }
}

TEST(ReportCurve, TheCurveStartsAtTheFirstDaysMoneyOnAnAxisOfRoundAmounts) {
    InitUiApplication();
    // The account opened with its deposit, then three days of trading.
    ReportDataSet data;
    MergeDay(data, "20261211", "0.00", "1,000,000.00", "1,000,000.00");
    MergeDay(data, "20261214", "1,000,000.00", "0.00", "1,003,000.00");
    MergeDay(data, "20261215", "1,003,000.00", "0.00", "998,500.00");
    MergeDay(data, "20261216", "998,500.00", "0.00", "1,004,200.00");
    data.Compute(nullptr);

    const EquityCurveLayout layout = LayOutEquityCurve(data);
    std::vector<std::string> labels;
    for (const auto& tick : layout.ticks) labels.push_back(tick.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"1,006,000", "1,004,000", "1,002,000", "1,000,000", "998,000"}));
    ASSERT_EQ(layout.points.size(), 5u);
    // The first point: the left edge, at the grid line of 1,000,000.
    EXPECT_EQ(layout.points[0].x, layout.plot.left);
    EXPECT_EQ(layout.points[0].y, layout.ticks[3].y);
    EXPECT_EQ(layout.points[4].x, layout.plot.right);

    // The picture as the page shows it.
    std::string png;
    ASSERT_TRUE(DrawEquityCurve(data, png));
    VxTest::TempDir folder;
    ASSERT_TRUE(WriteFileAtomic(folder / "curve.png", png));
    HBITMAP picture = LoadBitmapFile(folder / "curve.png");
    ASSERT_NE(picture, nullptr);
    for (const auto& p : layout.points) EXPECT_EQ(GetBitmapPixel(picture, p.x, p.y), kCurveColour) << p.x << "," << p.y;
    for (const auto& tick : layout.ticks) {
        SCOPED_TRACE(tick.label);
        // Its grid line across the plot, and its amount beside it as written alone.
        EXPECT_NE(GetBitmapPixel(picture, (layout.plot.left + layout.plot.right) / 2 + 7, tick.y), RGB(255, 255, 255));
        HBITMAP alone = LabelAlone(layout, tick);
        int differing = 0, inked = 0;
        for (int y = tick.labelRect.top; y < tick.labelRect.bottom; ++y) {
            for (int x = tick.labelRect.left; x < tick.labelRect.right; ++x) {
                const COLORREF expected = GetBitmapPixel(alone, x, y);
                differing += GetBitmapPixel(picture, x, y) != expected;
                inked += expected != RGB(255, 255, 255);
            }
        }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(inked, 20);
        DeleteObject(alone);
    }
    DeleteObject(picture);
}
