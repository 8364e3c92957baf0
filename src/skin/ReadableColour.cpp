// Readable signal colours.
#include "skin/ReadableColour.h"

#include <cmath>

#include "platform/ui/Window.h"
#include "skin/SkinGdi.h"

namespace Skin {

namespace {

constexpr double kLeastContrast = 4.5;
// Aimed at when a colour is adjusted: something to spare for a background a shade off the
// one known here (Qt's window colour beside the system's button face) and for the smoothed
// edges of thin strokes, which never reach the full colour.
constexpr double kAimedContrast = 5.5;

// Relative luminance and contrast ratio as the accessibility guidelines (WCAG 2) define them.
double Luminance(Platform::COLORREF c) {
    auto channel = [](unsigned v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(Platform::GetRValue(c)) + 0.7152 * channel(Platform::GetGValue(c)) +
           0.0722 * channel(Platform::GetBValue(c));
}

Platform::COLORREF Mix(Platform::COLORREF from, Platform::COLORREF to, double t) {
    auto channel = [t](unsigned a, unsigned b) { return static_cast<unsigned>(std::lround(a + (double(b) - a) * t)); };
    return Platform::RGB(channel(Platform::GetRValue(from), Platform::GetRValue(to)),
                         channel(Platform::GetGValue(from), Platform::GetGValue(to)),
                         channel(Platform::GetBValue(from), Platform::GetBValue(to)));
}

}  // namespace

double ContrastRatio(Platform::COLORREF a, Platform::COLORREF b) {
    const double la = Luminance(a), lb = Luminance(b);
    return la > lb ? (la + 0.05) / (lb + 0.05) : (lb + 0.05) / (la + 0.05);
}

Platform::COLORREF ReadableOn(Platform::COLORREF colour, Platform::COLORREF background) {
    if (ContrastRatio(colour, background) >= kLeastContrast) return colour;
    // Towards black on a light background, towards white on a dark one.
    const Platform::COLORREF end = Luminance(background) > 0.18 ? Platform::RGB(0, 0, 0) : Platform::RGB(255, 255, 255);
    for (int step = 1; step <= 40; ++step) {
        const Platform::COLORREF mixed = Mix(colour, end, step / 40.0);
        if (ContrastRatio(mixed, background) >= kAimedContrast) return mixed;
    }
    return end;
}

Platform::COLORREF ControlBackground(Platform::HBRUSH brush, int dialogId) {
    Platform::COLORREF colour = 0;
    if (Platform::GetBrushColor(brush, &colour)) return colour;
    Platform::HBRUSH dialog = nullptr;
    if (FindBrushInElements(CSkinElement::FindChildById(dialogId), "bgbrush", dialog, FindSection("dialog")) &&
        Platform::GetBrushColor(dialog, &colour))
        return colour;
    return Platform::GetSysColor(Platform::COLOR_BTNFACE);
}

}  // namespace Skin
