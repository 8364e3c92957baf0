// The list's image list: sort arrows, check boxes and a few marks (ten 16 x 16 images).
#pragma once

#include "platform/ui/Gdi.h"

namespace ListCtrl {

enum : int {
    IMAGE_SORT_UP = 0,
    IMAGE_SORT_DOWN = 1,
    IMAGE_CHECK_EMPTY = 2,
    IMAGE_CHECK_BLUE = 3,
    IMAGE_CHECK_GREEN = 4,
    IMAGE_CHECK_CROSS = 5,
    IMAGE_LOCK = 6,
    IMAGE_EXCLAMATION = 7,
    IMAGE_SMALL_TICK = 8,
    IMAGE_SMALL_CROSS = 9,
};

// A new image list owned by the caller; null when it cannot be made.
Platform::HIMAGELIST CreateListImages();

}  // namespace ListCtrl
