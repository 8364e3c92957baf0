// The list's ten 16 x 16 images, drawn from code: 0 grey up arrow, 1 grey down arrow,
// 2 empty check box, 3 box with a blue tick, 4 box with a green tick, 5 box with a red
// cross, 6 lock, 7 exclamation mark, 8 small ticked box, 9 small crossed box. Magenta
// marks the transparent pixels.
#include "skin/list/ListImages.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace ListCtrl {

using namespace Platform;

namespace {

constexpr int kSize = 16;
constexpr int kCount = 10;

class CStrip {
public:
    CStrip() : m_pixels(static_cast<std::size_t>(kSize * kSize * kCount), kMagenta) {}

    void Set(int image, int x, int y, std::uint32_t c) {
        if (x < 0 || y < 0 || x >= kSize || y >= kSize) return;
        m_pixels[static_cast<std::size_t>(y * kSize * kCount + image * kSize + x)] = c;
    }
    void Fill(int image, int l, int t, int r, int b, std::uint32_t c) {
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x) Set(image, x, y, c);
    }
    void Frame(int image, int l, int t, int r, int b, std::uint32_t c) {
        Fill(image, l, t, r, t + 1, c);
        Fill(image, l, b - 1, r, b, c);
        Fill(image, l, t, l + 1, b, c);
        Fill(image, r - 1, t, r, b, c);
    }
    // A line two pixels thick.
    void Line(int image, int x0, int y0, int x1, int y1, std::uint32_t c) {
        int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1, err = dx + dy;
        for (;;) {
            Set(image, x0, y0, c);
            Set(image, x0, y0 + 1, c);
            if (x0 == x1 && y0 == y1) break;
            int e2 = 2 * err;
            if (e2 >= dy) err += dy, x0 += sx;
            if (e2 <= dx) err += dx, y0 += sy;
        }
    }
    // Rows of a centred triangle, 9 pixels wide at its base.
    void Arrow(int image, bool up, std::uint32_t c) {
        for (int row = 0; row < 5; ++row) {
            int y = up ? 5 + row : 10 - row;
            Fill(image, 8 - row - 1, y, 8 + row, y + 1, c);
        }
    }
    void Box(int image, int l, int t, int size) {
        Fill(image, l, t, l + size, t + size, kWhite);
        Frame(image, l, t, l + size, t + size, kBorder);
    }
    HBITMAP Make() const { return CreateBitmap32(kSize * kCount, kSize, m_pixels.data()); }

    // Pixels as BGRA words.
    static constexpr std::uint32_t kMagenta = 0xFFFF00FF;
    static constexpr std::uint32_t kWhite = 0xFFFFFFFF;
    static constexpr std::uint32_t kBorder = 0xFF1C5180;

private:
    std::vector<std::uint32_t> m_pixels;
};

constexpr std::uint32_t kGrey = 0xFF808080;
constexpr std::uint32_t kBlue = 0xFF2050D0;
constexpr std::uint32_t kGreen = 0xFF20A020;
constexpr std::uint32_t kRed = 0xFFD02020;
constexpr std::uint32_t kGold = 0xFFC89600;
constexpr std::uint32_t kDark = 0xFF404040;

}  // namespace

HIMAGELIST CreateListImages() {
    CStrip s;
    s.Arrow(0, true, kGrey);
    s.Arrow(1, false, kGrey);
    for (int i = 2; i <= 5; ++i) s.Box(i, 1, 1, 14);
    s.Line(3, 4, 7, 6, 10, kBlue);
    s.Line(3, 6, 10, 11, 4, kBlue);
    s.Line(4, 4, 7, 6, 10, kGreen);
    s.Line(4, 6, 10, 11, 4, kGreen);
    s.Line(5, 4, 4, 11, 10, kRed);
    s.Line(5, 11, 4, 4, 10, kRed);
    // Lock: a shackle over a body.
    s.Frame(6, 5, 2, 11, 8, kDark);
    s.Fill(6, 3, 7, 13, 14, kGold);
    s.Frame(6, 3, 7, 13, 14, kDark);
    s.Fill(6, 7, 9, 9, 12, kDark);
    // Exclamation mark.
    s.Fill(7, 7, 2, 9, 10, kRed);
    s.Fill(7, 7, 12, 9, 14, kRed);
    s.Box(8, 3, 3, 10);
    s.Line(8, 5, 7, 7, 9, kGreen);
    s.Line(8, 7, 9, 10, 5, kGreen);
    s.Box(9, 3, 3, 10);
    s.Line(9, 5, 5, 10, 10, kRed);
    s.Line(9, 10, 5, 5, 10, kRed);

    HBITMAP strip = s.Make();
    HIMAGELIST images = ImageList_Create(kSize, kSize, ILC_COLOR32 | ILC_MASK, kCount, 0);
    if (images && strip) ImageList_AddMasked(images, strip, RGB(255, 0, 255));
    if (strip) DeleteObject(strip);
    if (images && ImageList_GetImageCount(images) != kCount) {
        ImageList_Destroy(images);
        images = nullptr;
    }
    return images;
}

}  // namespace ListCtrl
