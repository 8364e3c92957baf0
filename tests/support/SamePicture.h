// Whether two pictures (of a window, as Platform::Testing::CaptureWindow takes them) are the
// same size and show the same pixels.
#pragma once

#include "platform/ui/Gdi.h"

namespace VxTest {

inline bool SamePicture(Platform::HBITMAP a, Platform::HBITMAP b) {
    Platform::SIZE sa{}, sb{};
    if (!Platform::GetBitmapSize(a, &sa) || !Platform::GetBitmapSize(b, &sb) || sa.cx != sb.cx || sa.cy != sb.cy)
        return false;
    for (int y = 0; y < sa.cy; ++y)
        for (int x = 0; x < sa.cx; ++x)
            if (Platform::GetBitmapPixel(a, x, y) != Platform::GetBitmapPixel(b, x, y)) return false;
    return true;
}

}  // namespace VxTest
