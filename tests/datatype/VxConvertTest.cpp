// Number formatting and the plain text/number conversions.
#include "datatype/VxConvert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using Utility::FormatNumber;
using namespace VxDataType;

namespace {

struct FormatCase {
    double value;
    int decimals;
    bool grouping;
    const char* text;
};

}  // namespace

TEST(FormatNumber, TableOfCases) {
    const FormatCase cases[] = {
        // Examples and edge cases of the formatter's rules.
        {1234567.891, 2, true, "1,234,567.89"},
        {-1234.5, 2, true, "-1,234.50"},
        {0.05, 2, true, "0.05"},
        {12.5, 0, false, "13"},
        {-12.5, 0, false, "-13"},
        {2.5, 0, false, "3"},
        {-0.4, 0, false, "0"},
        {3, 2, false, "3.00"},
        {1e50, 2, true, "-"},
        {1e50, 0, false, "-"},
        {-1e50, 2, false, "-"},
        {1e40 * 1.0001, 2, false, "-"},
        {1e-13, 2, false, "0.00"},
        {1e-13, 0, false, "0"},
        {-1e-13, 2, true, "0.00"},
        {1e9 - 0.4, 0, false, "1000000000"},
        {1e9, 0, false, "1000000000"},
        {-1e9, 0, false, "-1000000000"},
        {1234567, 0, true, "1,234,567"},
        {123, 0, true, "123"},
        {123456, 2, true, "123,456.00"},
        {-0.4, 2, true, "-0.40"},
        {-0.001, 2, true, "0.00"},  // rounds to nothing: no sign, in every way of writing it
        {-0.004, 2, false, "0.00"},
        {-0.04, 1, false, "0.0"},
        {-3e-9, 0, true, "0"},       // what is left of a margin after every order went
        {-0.3, -2, true, "0"},
        {-0.00004, 4, true, "0.0000"},
        {-0.005, 2, true, "-0.01"},
        {0.25, 1, false, "0.2"},     // printf rounds the exact binary value: a true half goes to even
        {0.35, 1, false, "0.3"},     // 0.35 is stored just below the half
        {2.675, 2, false, "2.67"},
        {1.005, 2, true, "1.00"},
        {3412.5, 1, false, "3412.5"},
        {1.23456, 3, false, "1.235"},
        {1.5, 4, true, "1.5000"},
        {12345678.123456789, 8, true, "12,345,678.12345679"},
        {0.1, 12, false, "0.100000000000"},
        {1234567, -2, true, "1,234,600"},
        {-5e9, 0, false, "-5000000000"},
        {1e40, 0, true, "10,000,000,000,000,000,303,786,028,427,003,666,890,752"},
    };
    for (const FormatCase& c : cases) {
        EXPECT_EQ(FormatNumber(c.value, c.decimals, c.grouping), c.text)
            << c.value << " decimals " << c.decimals << " grouping " << c.grouping;
    }
}

TEST(FormatNumber, NotANumberAndInfinityShowTheDash) {
    EXPECT_EQ(FormatNumber(std::numeric_limits<double>::quiet_NaN(), 2, false), "-");
    EXPECT_EQ(FormatNumber(std::numeric_limits<double>::infinity(), 2, true), "-");
    EXPECT_EQ(FormatNumber(-std::numeric_limits<double>::infinity(), 0, false), "-");
}

TEST(FormatNumber, ManyDecimalsAndLargeMagnitudesNeverOverflow) {
    // The largest value shown with many decimals: 41 integer digits, 13 separators.
    std::string text = FormatNumber(-1e40, 30, true);
    EXPECT_EQ(text.size(), 1 + 41 + 13 + 1 + 30u);
    EXPECT_EQ(text.substr(0, 4), "-10,");
    EXPECT_EQ(text.substr(text.size() - 31), "." + std::string(30, '0'));
    // Places past the exact expansion of the double are zeros.
    std::string tiny = FormatNumber(0.5, 200, false);
    EXPECT_EQ(tiny, "0.5" + std::string(199, '0'));
}

TEST(PlainConversions, TextToNumbers) {
    struct Case {
        const char* text;
        int asInt;
        double asDouble;
        unsigned short asUShort;
    };
    const Case cases[] = {
        {"42", 42, 42.0, 42},
        {"  -17 apples", -17, -17.0, 0},
        {"+8", 8, 8.0, 8},
        {"12abc", 12, 12.0, 12},
        {"1,234", 1, 1.0, 1},
        {"3.75", 3, 3.75, 3},
        {".5", 0, 0.5, 0},
        {"-.25", 0, -0.25, 0},
        {"1e3", 1, 1000.0, 1},
        {"", 0, 0.0, 0},
        {"-", 0, 0.0, 0},
        {"abc", 0, 0.0, 0},
        {"inf", 0, 0.0, 0},
        {"nan", 0, 0.0, 0},
        {"0x1A", 0, 0.0, 0},
        {"2147483647", 2147483647, 2147483647.0, 0},
        {"-2147483648", -2147483647 - 1, -2147483648.0, 0},
        {"2147483648", 0, 2147483648.0, 0},  // out of range: no number
        {"65535", 65535, 65535.0, 65535},
        {"65536", 65536, 65536.0, 0},
        {"1e400", 1, 0.0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextToInt(c.text), c.asInt) << '"' << c.text << '"';
        EXPECT_EQ(TextToDouble(c.text), c.asDouble) << '"' << c.text << '"';
        EXPECT_EQ(TextToUShort(c.text), c.asUShort) << '"' << c.text << '"';
    }
}

TEST(PlainConversions, IntToTextIsPlainDecimal) {
    EXPECT_EQ(IntToText(0), "0");
    EXPECT_EQ(IntToText(-1234567), "-1234567");
    EXPECT_EQ(IntToText(std::numeric_limits<int>::min()), "-2147483648");
}

TEST(PlainConversions, DoubleToTextReadsBackExactly) {
    EXPECT_EQ(DoubleToText(1234567), "1234567");  // not 1.23457e+06
    EXPECT_EQ(DoubleToText(0.01), "0.01");
    EXPECT_EQ(DoubleToText(1.0), "1");
    EXPECT_EQ(DoubleToText(-2.5), "-2.5");
    EXPECT_EQ(DoubleToText(1e50), "1e+50");
    const double values[] = {0.1, 1.0 / 3, 3412.57, 1234567.891, 5e-324, 1.7976931348623157e308, -1e-7, 99999.99};
    for (double v : values) EXPECT_EQ(TextToDouble(DoubleToText(v)), v) << DoubleToText(v);
}
