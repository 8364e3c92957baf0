// The contrast of texts as a picture shows them: a window pictured as it is drawn and again
// with every text in a marker colour (Platform::Testing::CaptureWindowTextMarked). The
// pixels the two differ in are the texts'; grouped into spots (a word, a label), each
// spot's text colour is its pixel that stands out most from the spot's background (the
// commonest colour around it that is no text), and its contrast ratio is the one of the
// accessibility guidelines (Skin::ContrastRatio).
#pragma once

#include <algorithm>
#include <map>
#include <vector>

#include "platform/ui/Gdi.h"
#include "skin/ReadableColour.h"

namespace VxTest {

using Skin::ContrastRatio;

struct TextSpot {
    Platform::RECT box{};  // the text's pixels, in the picture
    Platform::COLORREF text = 0, background = 0;
    double ratio = 0;
};

// The texts of a picture and of its marked twin (the same size).
inline std::vector<TextSpot> FindTextSpots(Platform::HBITMAP plain, Platform::HBITMAP marked) {
    Platform::SIZE size{}, other{};
    if (!Platform::GetBitmapSize(plain, &size) || !Platform::GetBitmapSize(marked, &other) || size.cx != other.cx ||
        size.cy != other.cy)
        return {};
    const int w = size.cx, h = size.cy;
    std::vector<Platform::COLORREF> pixels(static_cast<std::size_t>(w) * h);
    std::vector<char> text(pixels.size(), 0), near(pixels.size(), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * w + x;
            pixels[at] = Platform::GetBitmapPixel(plain, x, y);
            text[at] = pixels[at] != Platform::GetBitmapPixel(marked, x, y);
        }
    // Text pixels closer than three pixels belong to one spot.
    constexpr int kReach = 3;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (text[static_cast<std::size_t>(y) * w + x])
                for (int dy = -kReach; dy <= kReach; ++dy)
                    for (int dx = -kReach; dx <= kReach; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx >= 0 && ny >= 0 && nx < w && ny < h) near[static_cast<std::size_t>(ny) * w + nx] = 1;
                    }
    std::vector<TextSpot> spots;
    std::vector<char> seen(pixels.size(), 0);
    std::vector<int> stack;
    for (int start = 0; start < w * h; ++start) {
        if (!text[start] || seen[start]) continue;
        // One spot: the text pixels connected through the reach around them.
        std::vector<int> members;
        stack.assign(1, start);
        seen[start] = 1;
        while (!stack.empty()) {
            const int at = stack.back();
            stack.pop_back();
            if (text[at]) members.push_back(at);
            const int x = at % w, y = at / w;
            for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                const int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                const int next = ny * w + nx;
                if (near[next] && !seen[next]) {
                    seen[next] = 1;
                    stack.push_back(next);
                }
            }
        }
        TextSpot spot;
        spot.box = {w, h, 0, 0};
        for (int at : members) {
            spot.box.left = std::min<int>(spot.box.left, at % w);
            spot.box.top = std::min<int>(spot.box.top, at / w);
            spot.box.right = std::max<int>(spot.box.right, at % w + 1);
            spot.box.bottom = std::max<int>(spot.box.bottom, at / w + 1);
        }
        // A spot drawn only along its box's edges (and their shaded corners), around an
        // empty inside taller than a line of text, is a control's plain frame (drawn in the
        // window-text colour, so the marker paints it too), not a text.
        constexpr int kEdge = 2, kLeastInside = 8;
        const bool frameOnly = std::all_of(members.begin(), members.end(), [&](int at) {
            const int x = at % w, y = at / w;
            return x < spot.box.left + kEdge || x >= spot.box.right - kEdge || y < spot.box.top + kEdge ||
                   y >= spot.box.bottom - kEdge;
        });
        if (frameOnly && spot.box.right - spot.box.left - 2 * kEdge > kLeastInside &&
            spot.box.bottom - spot.box.top - 2 * kEdge > kLeastInside)
            continue;
        std::map<Platform::COLORREF, int> around;
        for (int y = std::max<int>(0, spot.box.top - 2); y < std::min<int>(h, spot.box.bottom + 2); ++y)
            for (int x = std::max<int>(0, spot.box.left - 2); x < std::min<int>(w, spot.box.right + 2); ++x)
                if (!text[static_cast<std::size_t>(y) * w + x]) ++around[pixels[static_cast<std::size_t>(y) * w + x]];
        if (around.empty()) continue;
        spot.background = std::max_element(around.begin(), around.end(), [](const auto& a, const auto& b) {
                              return a.second < b.second;
                          })->first;
        for (int at : members) {
            const double ratio = ContrastRatio(pixels[at], spot.background);
            if (ratio > spot.ratio) {
                spot.ratio = ratio;
                spot.text = pixels[at];
            }
        }
        spots.push_back(spot);
    }
    return spots;
}

}  // namespace VxTest
