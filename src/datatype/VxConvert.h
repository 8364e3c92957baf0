// Plain conversions between text and numbers, the markers of missing values, and the
// number formatter behind the text of every typed number.
#pragma once

#include <cmath>
#include <string>
#include <string_view>

namespace VxDataType {

// A price, volume or amount that is not known or not set.
constexpr double kNoValue = 1e50;

// A usable number lies strictly between -1e20 and 1e20 (kNoValue does not). The tests
// compare the magnitude once: the price pass makes them for every record on every tick.
inline bool IsValidNumber(double value) { return std::fabs(value) < 1e20; }
// Zero for tests and divisions: magnitude below 1e-10.
inline bool IsZeroNumber(double value) { return std::fabs(value) < 1e-10; }

// The leading number of the text (white space skipped, classic "C" rules); 0 when none
// can be read or it does not fit the type. "12abc" reads 12, "1,234" reads 1.
int TextToInt(std::string_view text);
double TextToDouble(std::string_view text);
unsigned short TextToUShort(std::string_view text);

// Plain decimal, no separators.
std::string IntToText(int value);
// The shortest text that reads back as the same double ("0.01", "1234567", "1e+50").
std::string DoubleToText(double value);

}  // namespace VxDataType

namespace Utility {

// The one number formatter: "-" beyond +-1e40 (so kNoValue shows "-"), halves rounded
// away from zero on the integer path, "%.1f"/"%.2f" without grouping, otherwise the
// digits rounded to `decimals` places with optional thousands separators; a value that
// rounds to zero has no sign. Allocates nothing but the returned text.
std::string FormatNumber(double value, int decimals, bool grouping);

}  // namespace Utility
