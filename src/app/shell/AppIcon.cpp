// The program's icon, drawn pixel by pixel.
#include "app/shell/AppIcon.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/ui/Gdi.h"

namespace AppShell {

Platform::HBITMAP CreateAppIcon(int size) {
    size = std::max(size, 8);
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(size) * size * 4, 0);
    const double s = size;
    // The price line through these points (fractions of the tile), left to right.
    const double line[][2] = {{0.15, 0.75}, {0.4, 0.5}, {0.6, 0.62}, {0.85, 0.25}};
    auto distanceToLine = [&](double x, double y) {
        double best = 1e9;
        for (int i = 0; i < 3; ++i) {
            const double ax = line[i][0] * s, ay = line[i][1] * s, bx = line[i + 1][0] * s, by = line[i + 1][1] * s;
            const double dx = bx - ax, dy = by - ay;
            const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
            best = std::min(best, std::hypot(x - ax - t * dx, y - ay - t * dy));
        }
        return best;
    };
    const double radius = s * 0.18;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double cx = x + 0.5, cy = y + 0.5;
            // Rounded corners: outside the corner circles the pixel stays transparent.
            const double qx = std::max({radius - cx, cx - (s - radius), 0.0});
            const double qy = std::max({radius - cy, cy - (s - radius), 0.0});
            if (std::hypot(qx, qy) > radius) continue;
            std::uint8_t* p = &bgra[(static_cast<std::size_t>(y) * size + x) * 4];
            const bool onLine = distanceToLine(cx, cy) < std::max(1.0, s / 14.0);
            p[0] = onLine ? 255 : 40;   // blue
            p[1] = onLine ? 255 : 30;   // green
            p[2] = onLine ? 255 : 170;  // red
            p[3] = 255;
        }
    }
    return Platform::CreateBitmap32(size, size, bgra.data());
}

}  // namespace AppShell
