#pragma once

#include "gxl/core/GXAlphaPlane.h"
#include "gxl/core/GXBitmap.h"

#include <optional>

class QPainter;
class QPrinter;

// Paints and prints image bitmaps (fmtBGR24) through Qt. Draw scales SourceRect of the
// picture (the whole picture when absent) to fill DestRect exactly, nearest neighbour, and
// paints only inside ClipRect (everywhere when absent); destination pixels whose source falls
// outside the picture are left alone. False when there is nothing to paint from: an empty
// bitmap, an empty DestRect or SourceRect, or another format.
class TGXBitmapPainter {
public:
    // Rectangles in the painter's coordinates; the picture's rows are read in place.
    static bool Draw(QPainter& Painter, const TGXBitmap& Bitmap, const TGXRect& DestRect,
                     const std::optional<TGXRect>& SourceRect = {},
                     const std::optional<TGXRect>& ClipRect = {});
    // Rectangles in the canvas's image coordinates; writes only inside its bounds. With Alpha
    // (the bitmap's opacity, of its size) the colours are composited over a checkerboard of
    // white and light grey squares of kCheckerSide canvas pixels, which shows where the
    // picture is transparent.
    static bool Draw(const TGXCanvasPixels& Canvas, const TGXBitmap& Bitmap,
                     const TGXRect& DestRect, const std::optional<TGXRect>& SourceRect = {},
                     const std::optional<TGXRect>& ClipRect = {},
                     const TGXAlphaPlane* Alpha = nullptr);
    static constexpr std::int32_t kCheckerSide = 8;
    static constexpr std::uint8_t kCheckerGrey = 204;
    // Prints the whole picture into Rect (printer device pixels from the printable area's
    // top left) as a job of one page; false when the printer can't be started or finished.
    static bool Print(QPrinter& Printer, const TGXBitmap& Bitmap, const TGXRect& Rect);
};
