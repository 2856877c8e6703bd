/*
 * Records brushed pixels as bad and shows each newly marked pixel by inverting its colour. Because
 * inversion undoes itself, GXInvertMarkedPixels can toggle the display of every marked pixel in a
 * rectangle. Both functions work only where the rectangle, the region and the image overlap, and
 * both report whether any pixel changed.
 */
#include "repair/engine/BadRegionMarks.h"

namespace {

void Invert(TBGRPixel& Pixel) {
    Pixel = {std::uint8_t(255 - Pixel.B), std::uint8_t(255 - Pixel.G), std::uint8_t(255 - Pixel.R)};
}

// Rect within the region and the image.
bool Clip(const TBadRegion& Region, const TGXPixels& Image, const TGXRect& Rect, TGXRect& Area) {
    // Area becomes Rect cut to the region and then to the image's bounds.
    return IntersectRect(Area, Rect, TGXRect::FromSize(0, 0, Region.Width(), Region.Height())) &&
           IntersectRect(Area, Area, Image.GetBounds());
}

} // namespace

bool GXMarkBadPixels(TBadRegion& Region, const TGXPixelMask& Mask, const TGXRect& Rect,
                     TGXPixels& Image) {
    TGXRect area;
    if (!Clip(Region, Image, Rect, area))
        return false;
    bool changed = false;
    for (std::int32_t y = area.Top; y < area.Bottom; ++y)
        for (std::int32_t x = area.Left; x < area.Right; ++x) {
            const std::uint8_t* coverage = Mask.ValueAddress(x, y);
            std::uint8_t& mark = Region.At(x, y);
            // Pixels already carrying any mark are skipped, so none is inverted twice by repeated
            // brushing.
            if (!coverage || *coverage == 0 || mark != 0)
                continue;
            mark |= TBadRegion::kMarked;
            Invert(Image.Pixel(x, y));
            changed = true;
        }
    return changed;
}

bool GXInvertMarkedPixels(const TBadRegion& Region, const TGXRect& Rect, TGXPixels& Image) {
    TGXRect area;
    if (!Clip(Region, Image, Rect, area))
        return false;
    bool changed = false;
    for (std::int32_t y = area.Top; y < area.Bottom; ++y) {
        const std::uint8_t* row = Region.Row(y);
        for (std::int32_t x = area.Left; x < area.Right; ++x)
            if (row[x] != 0) {
                Invert(Image.Pixel(x, y));
                changed = true;
            }
    }
    return changed;
}
