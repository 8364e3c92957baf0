// Whether a statement shown in an edit keeps its columns in line: the edit drawn with the
// statement and then with only its "|" bars; every bar pixel must be dark in both.
#pragma once

#include <string>

#include "TestSupport.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/Window.h"

namespace TestStatement {

// The text with only its "|" left: every other character becomes as many blanks as the
// columns it takes (two for a character outside ASCII).
inline std::string OnlyBars(const std::string& utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c == '|' || c == '\r' || c == '\n') {
            out += static_cast<char>(c);
        } else if (c < 0x80) {
            out += ' ';
        } else if ((c & 0xC0) == 0xC0) {
            out += "  ";  // a lead byte; its continuation bytes add nothing
        }
    }
    return out;
}

inline bool Dark(Platform::COLORREF c) {
    return Platform::GetRValue(c) + Platform::GetGValue(c) + Platform::GetBValue(c) < 3 * 160;
}

// Draws the edit's statement and then only its bars (putting the statement back), and
// counts the pixels of the bars that the statement's picture does not have at the same
// place; barPixels says how many bar pixels were seen at all.
inline int MisplacedBarPixels(Platform::HWND edit, const std::string& statement, int& barPixels) {
    using namespace Platform;
    HBITMAP text = Testing::CaptureWindow(edit);
    SetWindowText(edit, OnlyBars(statement));
    HBITMAP bars = Testing::CaptureWindow(edit);
    SetWindowText(edit, statement);
    RECT r;
    GetClientRect(edit, &r);
    int misplaced = 0;
    barPixels = 0;
    for (int y = 0; text && bars && y < r.bottom; ++y) {
        for (int x = 0; x < r.right; ++x) {
            if (!Dark(GetBitmapPixel(bars, x, y))) continue;
            ++barPixels;
            misplaced += !Dark(GetBitmapPixel(text, x, y));
        }
    }
    DeleteObject(text);
    DeleteObject(bars);
    return misplaced;
}

}  // namespace TestStatement
