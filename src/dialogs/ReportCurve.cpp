// Drawing the equity curve into an off-screen bitmap and encoding it as PNG.
#include "dialogs/ReportCurve.h"

#include <cmath>

#include "platform/ui/Gdi.h"

using namespace Platform;

namespace {

constexpr int kWidth = 600;
constexpr int kHeight = 280;
// The plot area; the axis spans its height, the days its width.
constexpr RECT kPlot{96, 16, kWidth - 24, kHeight - 44};
// About this many steps between the lowest and the highest amount.
constexpr double kSteps = 4;

const COLORREF kBackground = RGB(255, 255, 255);
const COLORREF kGrid = RGB(214, 214, 214);
const COLORREF kFrame = RGB(150, 150, 150);
const COLORREF kCurve = RGB(200, 30, 30);
const COLORREF kText = RGB(60, 60, 60);

std::string Amount(double value) { return VxDataType::CVxTypeMoney(value, 0, true).ToString(); }

// "%Y%m%d" as "YYYY/MM/DD".
std::string SlashDate(const std::string& day) {
    return day.size() == 8 ? day.substr(0, 4) + "/" + day.substr(4, 2) + "/" + day.substr(6, 2) : day;
}

void DrawLabel(CDC& dc, const std::string& text, RECT rc, UINT format) {
    dc.DrawText(text, -1, &rc, format | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
}

}  // namespace

EquityAxis RoundEquityAxis(double min, double max) {
    EquityAxis axis;
    const double span = max > min ? max - min : 1.0;
    // The step: the first of 1, 2, 5 times a power of ten that makes at most kSteps
    // steps of the span, but never less than one.
    const double magnitude = std::pow(10.0, std::floor(std::log10(span / kSteps)));
    axis.step = 10 * magnitude;
    for (double factor : {1.0, 2.0, 5.0}) {
        if (span / (factor * magnitude) <= kSteps) {
            axis.step = factor * magnitude;
            break;
        }
    }
    if (axis.step < 1) axis.step = 1;
    axis.low = std::floor(min / axis.step) * axis.step;
    axis.high = std::ceil(max / axis.step) * axis.step;
    if (axis.high <= axis.low) axis.high = axis.low + axis.step;
    return axis;
}

EquityCurveLayout LayOutEquityCurve(const ReportDataSet& data) {
    EquityCurveLayout layout;
    layout.width = kWidth;
    layout.height = kHeight;
    layout.plot = kPlot;
    const std::vector<double>& values = data.CurveValues();
    if (data.Accounts().empty() || values.empty()) return layout;
    const EquityAxis axis = RoundEquityAxis(data.EquityMin(), data.EquityMax());
    const double plotHeight = kPlot.bottom - kPlot.top, plotWidth = kPlot.right - kPlot.left;
    auto yOf = [&](double value) {
        return kPlot.top + static_cast<LONG>(std::lround((axis.high - value) / (axis.high - axis.low) * plotHeight));
    };
    const long steps = std::lround((axis.high - axis.low) / axis.step);
    for (long i = 0; i <= steps; ++i) {
        EquityCurveLayout::Tick tick;
        tick.value = axis.high - static_cast<double>(i) * axis.step;
        tick.label = Amount(tick.value);
        tick.y = yOf(tick.value);
        tick.labelRect = RECT{0, tick.y - 8, kPlot.left - 6, tick.y + 8};
        layout.ticks.push_back(tick);
    }
    // The days spread over the width: the first day's start at the left edge, the last
    // day's end at the right.
    const double last = static_cast<double>(values.size() > 1 ? values.size() - 1 : 1);
    for (std::size_t i = 0; i < values.size(); ++i)
        layout.points.push_back({kPlot.left + static_cast<LONG>(std::lround(static_cast<double>(i) / last * plotWidth)),
                                 yOf(values[i])});
    return layout;
}

bool DrawEquityCurve(const ReportDataSet& data, std::string& png) {
    const EquityCurveLayout layout = LayOutEquityCurve(data);
    if (layout.points.empty()) return false;

    CDC dc;
    CBitmap picture;
    if (!dc.CreateCompatibleDC() || !picture.CreateCompatibleBitmap(dc, kWidth, kHeight)) return false;
    const HGDIOBJ oldBitmap = dc.SelectBitmap(picture);
    dc.FillSolidRect(0, 0, kWidth, kHeight, kBackground);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(kText);

    // A grid line for each round amount, with the amount at its left.
    CPen grid, frame, curve;
    grid.CreatePen(PS_SOLID, 1, kGrid);
    frame.CreatePen(PS_SOLID, 1, kFrame);
    curve.CreatePen(PS_SOLID, 2, kCurve);
    const HGDIOBJ oldPen = dc.SelectPen(grid);
    for (const EquityCurveLayout::Tick& tick : layout.ticks) {
        dc.MoveTo(kPlot.left, tick.y);
        dc.LineTo(kPlot.right, tick.y);
        DrawLabel(dc, tick.label, tick.labelRect, DT_RIGHT | DT_VCENTER);
    }
    dc.SelectPen(frame);
    dc.MoveTo(kPlot.left, kPlot.top);
    dc.LineTo(kPlot.left, kPlot.bottom);
    dc.LineTo(kPlot.right, kPlot.bottom);
    DrawLabel(dc, SlashDate(data.FirstDateText()), RECT{kPlot.left - 40, kPlot.bottom + 10, kPlot.left + 120, kHeight},
              DT_LEFT | DT_TOP);
    DrawLabel(dc, SlashDate(data.LastDateText()), RECT{kPlot.right - 120, kPlot.bottom + 10, kPlot.right + 20, kHeight},
              DT_RIGHT | DT_TOP);

    // The curve with a mark on each point.
    dc.SelectPen(curve);
    dc.Polyline(layout.points.data(), static_cast<int>(layout.points.size()));
    CBrush mark;
    mark.CreateSolidBrush(kCurve);
    for (const POINT& p : layout.points) {
        const RECT dot{p.x - 3, p.y - 3, p.x + 4, p.y + 4};
        dc.FillRect(&dot, mark);
    }
    dc.SelectPen(oldPen);
    dc.SelectObject(oldBitmap);
    return EncodeBitmapPng(picture, png);
}
