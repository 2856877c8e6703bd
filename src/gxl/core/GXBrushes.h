#pragma once

// The pixel work of the brushes: the stamp masks, painting a colour through a mask, and the
// averaged colour of a neighbourhood. Coverage masks hold one byte a pixel, 0 to 255.
#include "gxl/core/GXColors.h"
#include "gxl/core/GXPixels.h"
#include "gxl/core/GXTypes.h"

#include <cstdint>

// The square a brush of Size covers around Point: 2·(Size div 2) + 1 pixels wide, so a stamp is
// always an odd number of pixels across (sizes 10 and 11 cover the same 11 × 11).
TGXRect GXBrushRect(const TGXPoint& Point, std::int32_t Size);

// The stamps, each sized to GXBrushRect((0, 0), Size) and symmetric in both axes. False when the
// mask's memory can't be had.
// Value inside a disc of radius Size / 2 + 0.1, nothing outside.
[[nodiscard]] bool GXBuildHardDisc(TGXPixelMask& Mask, std::int32_t Size, std::uint8_t Value);
// Opacity inside a core that grows with Hardness (0..255), falling linearly to nothing over the
// rim; a brush of one pixel covers it fully whatever the opacity.
[[nodiscard]] bool GXBuildSoftDisc(TGXPixelMask& Mask, std::int32_t Size, std::int32_t Opacity,
                                   std::int32_t Hardness);
// (1 − t^(P16 / 16)) · Value at relative radius t: with P16 = 160 almost fully covered up to the
// rim.
[[nodiscard]] bool GXBuildPowerDisc(TGXPixelMask& Mask, std::int32_t Size, std::uint8_t Value,
                                    std::int32_t P16);

// How GXPaintColorThroughMask makes the new colour of a pixel from the given one.
enum class TGXPaintMode : int {
    Normal = 0,     // the colour itself
    Luminosity = 1, // the pixel's own colour, scaled to the brightness of the colour
    Color = 2,      // the colour, scaled to the brightness of the source pixel
};

// Paints Colour (0x00RRGGBB) through Mask (placed where it covers Rect) over Rect of Target:
// where the coverage c is 255 the pixel becomes the new colour, elsewhere it moves from the
// Source pixel towards it by c / 256. Brightness is the largest channel; a scaling whose divisor
// is 0 (a black pixel, or a black colour) leaves the pixel as it is. Source and Target may be the
// same picture.
void GXPaintColorThroughMask(const TGXPixelMask& Mask, const TGXPixels& Source, TGXPaintMode Mode,
                             std::uint32_t Colour, const TGXRect& Rect, TGXPixels& Target);

// The undo brush: over Rect, each Target pixel moves from the Before pixel towards the Original
// one by the coverage c of Mask (placed): Before where c is 0, Original where it is 255, else
// Before + ⌊(Original − Before) · c / 256⌋ per channel. True when any pixel of Target changed.
bool GXBlendTowards(const TGXPixelMask& Mask, const TGXPixels& Before, const TGXPixels& Original,
                    const TGXRect& Rect, TGXPixels& Target);

// The brush preview: Picture becomes Width × Height of white with Stamp centred on it in black
// (light grey when the brush can't be used now), framed in grey. False without memory.
[[nodiscard]] bool GXRenderBrushPreview(const TGXPixelMask& Stamp, bool Enabled, std::int32_t Width,
                                        std::int32_t Height, TGXPixelBuffer& Picture);

// The mean colour of a disc around a pixel, leaving the pixel itself out, from a picture that does
// not change while it is asked (the before-image during a stroke); computed colours are kept.
class TGXBlurSampler {
public:
    // The disc's diameter; clears what was kept. False without memory.
    [[nodiscard]] bool SetRadius(std::int32_t Radius);
    std::int32_t Radius() const { return FRadius; }
    // Room for the colours of Area; clears what was kept. False without memory.
    [[nodiscard]] bool Prepare(const TGXRect& Area);
    void Free();

    // The mean of Picture's pixels under the disc at (X, Y) inside Picture; the pixel itself when
    // the disc covers none (then nothing is kept).
    TBGRPixel Colour(const TGXPixels& Picture, std::int32_t X, std::int32_t Y);

    const TGXPixelMask& Mask() const { return FMask; }

private:
    std::int32_t FRadius = 0;
    TGXPixelMask FMask;
    TGXPixelBuffer FCache; // B, G, R, and A = 255 once computed
};
