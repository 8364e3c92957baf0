// The report's equity curve as a picture the report page shows: the points of the
// account history (over 10..110 across and 10..90 down, the highest equity at the top)
// drawn over the equity range, with the range's amounts at the left and the first and
// last dates below.
#pragma once

#include <string>

#include "dialogs/data/ReportDataSet.h"

// The file name of the picture beside Report_User.xml; the style sheet shows it.
inline constexpr const char* kReportCurveFile = "ReportCurve.png";

// The curve of a computed data set as the bytes of a PNG file. False when the data set
// has no account (no curve) or the picture cannot be made.
bool DrawEquityCurve(const ReportDataSet& data, std::string& png);
