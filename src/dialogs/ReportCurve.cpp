// Drawing the equity curve into an off-screen bitmap and encoding it as PNG.
#include "dialogs/ReportCurve.h"

#include <cstdio>
#include <vector>

#include "platform/ui/Gdi.h"

using namespace Platform;

namespace {

constexpr int kWidth = 600;
constexpr int kHeight = 280;
// The plot area; the curve's 10..110 and 10..90 are stretched over it.
constexpr RECT kPlot{96, 16, kWidth - 24, kHeight - 44};
constexpr int kGridLines = 5;

const COLORREF kBackground = RGB(255, 255, 255);
const COLORREF kGrid = RGB(214, 214, 214);
const COLORREF kFrame = RGB(150, 150, 150);
const COLORREF kCurve = RGB(200, 30, 30);
const COLORREF kText = RGB(60, 60, 60);

// The "x,y " pairs of the curve text.
std::vector<POINT> PlotPoints(const std::string& curve) {
    std::vector<POINT> points;
    const char* p = curve.c_str();
    double x = 0, y = 0;
    int used = 0;
    while (std::sscanf(p, " %lf,%lf%n", &x, &y, &used) == 2) {
        p += used;
        const double across = (x - 10) / 100, down = (y - 10) / 80;
        points.push_back({kPlot.left + static_cast<LONG>(across * (kPlot.right - kPlot.left) + 0.5),
                          kPlot.top + static_cast<LONG>(down * (kPlot.bottom - kPlot.top) + 0.5)});
    }
    return points;
}

std::string Amount(double value) { return VxDataType::CVxTypeMoney(value, 0, true).ToString(); }

// "%Y%m%d" as "YYYY/MM/DD".
std::string SlashDate(const std::string& day) {
    return day.size() == 8 ? day.substr(0, 4) + "/" + day.substr(4, 2) + "/" + day.substr(6, 2) : day;
}

void DrawLabel(CDC& dc, const std::string& text, RECT rc, UINT format) {
    dc.DrawText(text, -1, &rc, format | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
}

}  // namespace

bool DrawEquityCurve(const ReportDataSet& data, std::string& png) {
    const std::vector<POINT> points = PlotPoints(data.CurveText());
    if (data.Accounts().empty() || points.empty()) return false;

    CDC dc;
    CBitmap picture;
    if (!dc.CreateCompatibleDC() || !picture.CreateCompatibleBitmap(dc, kWidth, kHeight)) return false;
    const HGDIOBJ oldBitmap = dc.SelectBitmap(picture);
    dc.FillSolidRect(0, 0, kWidth, kHeight, kBackground);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(kText);

    // Grid lines from the highest equity (top) to the lowest, each with its amount.
    CPen grid, frame, curve;
    grid.CreatePen(PS_SOLID, 1, kGrid);
    frame.CreatePen(PS_SOLID, 1, kFrame);
    curve.CreatePen(PS_SOLID, 2, kCurve);
    const HGDIOBJ oldPen = dc.SelectPen(grid);
    const double range = data.EquityMax() - data.EquityMin();
    for (int i = 0; i < kGridLines; ++i) {
        const int y = kPlot.top + i * (kPlot.bottom - kPlot.top) / (kGridLines - 1);
        dc.MoveTo(kPlot.left, y);
        dc.LineTo(kPlot.right, y);
        DrawLabel(dc, Amount(data.EquityMax() - range * i / (kGridLines - 1)), RECT{0, y - 8, kPlot.left - 6, y + 8},
                  DT_RIGHT | DT_VCENTER);
    }
    dc.SelectPen(frame);
    dc.MoveTo(kPlot.left, kPlot.top);
    dc.LineTo(kPlot.left, kPlot.bottom);
    dc.LineTo(kPlot.right, kPlot.bottom);
    DrawLabel(dc, SlashDate(data.FirstDateText()), RECT{kPlot.left - 40, kPlot.bottom + 6, kPlot.left + 120, kHeight},
              DT_LEFT | DT_TOP);
    DrawLabel(dc, SlashDate(data.LastDateText()), RECT{kPlot.right - 120, kPlot.bottom + 6, kPlot.right + 20, kHeight},
              DT_RIGHT | DT_TOP);

    // The curve with a mark on each point.
    dc.SelectPen(curve);
    dc.Polyline(points.data(), static_cast<int>(points.size()));
    CBrush mark;
    mark.CreateSolidBrush(kCurve);
    for (const POINT& p : points) {
        const RECT dot{p.x - 3, p.y - 3, p.x + 4, p.y + 4};
        dc.FillRect(&dot, mark);
    }
    dc.SelectPen(oldPen);
    dc.SelectObject(oldBitmap);
    return EncodeBitmapPng(picture, png);
}
