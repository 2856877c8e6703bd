#pragma once

#include "gxl/core/GXPixels.h"

// Whether every pixel has equal red, green and blue.
inline bool IsGray(const TGXPixels& Picture) {
    for (std::int32_t y = 0; y < Picture.Height(); ++y)
        for (std::int32_t x = 0; x < Picture.Width(); ++x) {
            const TBGRPixel& p = Picture.Pixel(x, y);
            if (p.R != p.G || p.G != p.B)
                return false;
        }
    return true;
}

// Whether the two cover the same rectangle with the same pixels.
inline bool SamePixels(const TGXPixels& A, const TGXPixels& B) {
    if (A.GetBounds() != B.GetBounds())
        return false;
    for (std::int32_t y = A.Top(); y < A.Top() + A.Height(); ++y)
        for (std::int32_t x = A.Left(); x < A.Left() + A.Width(); ++x)
            if (!(A.Pixel(x, y) == B.Pixel(x, y)))
                return false;
    return true;
}
