#pragma once

#include "gxl/core/GXPixels.h"
#include "repair/engine/BadRegion.h"

// What the user marks as never to serve as a source shows inverted on the picture (each channel
// 255 − value) for as long as the marks are being painted.

// Marks the pixels of Rect that Mask (placed) covers and that were not marked yet, inverting
// them on Image. True when any pixel changed.
bool GXMarkBadPixels(TBadRegion& Region, const TGXPixelMask& Mask, const TGXRect& Rect,
                     TGXPixels& Image);
// Inverts every marked pixel of Rect on Image. True when any was.
bool GXInvertMarkedPixels(const TBadRegion& Region, const TGXRect& Rect, TGXPixels& Image);
