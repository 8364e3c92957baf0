// The report's equity curve as a picture the report page shows: the first day's start
// and each day's end equity, drawn over an axis of round amounts (1, 2 or 5 times a power
// of ten apart) that covers the equity range, with the amounts at the left and the first
// and last dates below.
#pragma once

#include <string>
#include <vector>

#include "dialogs/data/ReportDataSet.h"
#include "platform/ui/WinTypes.h"

// The file name of the picture beside Report_User.xml; the style sheet shows it.
inline constexpr const char* kReportCurveFile = "ReportCurve.png";

// The vertical axis: from low to high, step apart, low <= min and max <= high.
struct EquityAxis {
    double low = 0, high = 0, step = 0;
};
EquityAxis RoundEquityAxis(double min, double max);

// Where the picture shows what: each round amount with its label and grid line (from the
// top down), and the curve's points, in pixels of the picture.
struct EquityCurveLayout {
    struct Tick {
        double value = 0;
        std::string label;
        int y = 0;
        Platform::RECT labelRect{};
    };
    int width = 0, height = 0;
    Platform::RECT plot{};
    std::vector<Tick> ticks;
    std::vector<Platform::POINT> points;
};
// Empty (no points) when the data set has no account.
EquityCurveLayout LayOutEquityCurve(const ReportDataSet& data);

// The curve of a computed data set as the bytes of a PNG file. False when the data set
// has no account (no curve) or the picture cannot be made.
bool DrawEquityCurve(const ReportDataSet& data, std::string& png);
