/*
 * Builds the magnifier's square picture: GXMagnifierSide picks the cut's side, and GXMagnify sizes
 * the buffer and fills it through GXMagnifyPart.
 */
#include "gxl/core/GXMagnifier.h"

#include <algorithm>

namespace {

constexpr TBGRPixel kOutside{64, 64, 64};
constexpr std::int32_t kMaxZoom = 6;

} // namespace

std::int32_t GXMagnifierSide(std::int32_t BoxWidth, std::int32_t BrushSize) {
    // For a box width of 200 and a brush size of 20: 200 / 20 / 1.1 ≈ 9.09, which clamps to 6,
    // giving a side of 33. A brush size below 1 counts as 1.
    const std::int32_t zoom = std::clamp(
        static_cast<std::int32_t>(double(BoxWidth) / std::max(BrushSize, 1) / 1.1), 1, kMaxZoom);
    return std::max(BoxWidth / zoom, 1);
}

bool GXMagnify(const TGXPixels& Source, const TGXPoint& Origin, std::int32_t Side,
               TGXPixelBuffer& Picture) {
    Picture.SetFormat(fmtBGR24);
    if (Side < 1 || !Picture.Reallocate(TGXRect::FromSize(0, 0, Side, Side)))
        return false;
    GXMagnifyPart(Source, Origin, Picture.GetBounds(), Picture);
    return true;
}

void GXMagnifyPart(const TGXPixels& Source, const TGXPoint& Origin, const TGXRect& Square,
                   TGXPixelBuffer& Picture) {
    TGXRect area;
    // Only the part of Square inside the picture is drawn; nothing is drawn without overlap.
    if (!IntersectRect(area, Square, Picture.GetBounds()))
        return;
    const TGXRect source = Source.GetBounds();
    for (std::int32_t j = area.Top; j < area.Bottom; ++j)
        for (std::int32_t i = area.Left; i < area.Right; ++i) {
            const std::int32_t x = Origin.X + i, y = Origin.Y + j;
            Picture.Pixel(i, j) = source.Contains(x, y) ? Source.Pixel(x, y) : kOutside;
        }
}
