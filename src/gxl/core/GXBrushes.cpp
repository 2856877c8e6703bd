/*
 * Builds the coverage masks of the brush stamps, paints a colour or an older picture through such
 * a mask, draws the brush preview, and averages a disc of pixels for blurring. Each stamp builder
 * sizes its mask through PrepareStamp, so mask coordinates run from -half to +half around (0, 0),
 * and fills one quarter of the disc, which PutMirrored copies into the other three. The painting
 * functions index the mask in picture coordinates, so a mask must be placed over the area it
 * covers. TGXBlurSampler keeps a hard-disc mask with its centre cleared and a BGRA cache whose
 * fourth byte marks means already computed.
 */
#include "gxl/core/GXBrushes.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounding to the nearest integer, halves to even (the default rounding mode).
std::int32_t RoundEven(double Value) {
    // std::nearbyint follows the current rounding mode; under the default, 2.5 gives 2 and 3.5
    // gives 4.
    return static_cast<std::int32_t>(std::nearbyint(Value));
}

// Sizes Mask to the stamp of Size and clears it; Half receives Size div 2.
bool PrepareStamp(TGXPixelMask& Mask, std::int32_t Size, std::int32_t& Half) {
    // The mask spans -Half..Half on both axes, so buffer row and column Half hold the centre pixel
    // (0, 0).
    Half = std::max(Size, 0) / 2;
    const TGXRect rect = GXBrushRect({0, 0}, Size);
    return Mask.SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height());
}

// Writes Value at the four mirror images of quarter offset (Dx, Dy) around the centre.
void PutMirrored(TGXPixelMask& Mask, std::int32_t Half, std::int32_t Dx, std::int32_t Dy,
                 std::uint8_t Value) {
    std::uint8_t* data = Mask.Data();
    const std::int32_t width = Mask.Width();
    // Buffer indices are offsets plus Half, since the buffer starts at -Half; with Dx or Dy at 0
    // two of the four places coincide and the same byte is written twice.
    for (const std::int32_t y : {Half - Dy, Half + Dy})
        for (const std::int32_t x : {Half - Dx, Half + Dx})
            data[std::ptrdiff_t{y} * width + x] = Value;
}

std::uint8_t Clamp255(std::int32_t Value) {
    return static_cast<std::uint8_t>(std::clamp(Value, 0, 255));
}

int Largest(std::int32_t R, std::int32_t G, std::int32_t B) {
    return std::max({R, G, B});
}

} // namespace

TGXRect GXBrushRect(const TGXPoint& Point, std::int32_t Size) {
    // Right and Bottom are exclusive, hence the + 1: for Point (20, 30) and Size 4, half is 2 and
    // the rect runs from (18, 28) up to (23, 33), five pixels each way.
    const std::int32_t half = Size / 2;
    return {Point.X - half, Point.Y - half, Point.X + half + 1, Point.Y + half + 1};
}

bool GXBuildHardDisc(TGXPixelMask& Mask, std::int32_t Size, std::uint8_t Value) {
    std::int32_t half = 0;
    if (!PrepareStamp(Mask, Size, half))
        return false;
    // Sizes 0 and 1 give half 0, a one-pixel mask.
    if (half == 0) {
        Mask.Data()[0] = Value;
        return true;
    }
    const double radius = Size / 2.0 + 0.1;
    // For Size 5 the radius is 2.6 and the limit is 7 (6.76 rounded), so quarter rows dy = 1 and 2
    // keep columns up to 2 and 1, giving row widths 3, 5, 5, 5, 3.
    const std::int64_t limit = RoundEven(radius * radius);
    // The centre row is filled whole, since half squared never exceeds the limit.
    std::fill_n(Mask.Data() + std::ptrdiff_t{half} * Mask.Width(), Mask.Width(), Value);
    for (std::int32_t dy = 1; dy <= half; ++dy) {
        std::int32_t w = 0;
        // j = 0 always fits because dy is at most half, so every row keeps at least its centre;
        // 64-bit products keep large sizes from overflowing.
        for (std::int32_t j = 0; j <= half; ++j)
            if (std::int64_t{j} * j + std::int64_t{dy} * dy <= limit)
                w = j;
        for (std::int32_t dx = 0; dx <= w; ++dx)
            PutMirrored(Mask, half, dx, dy, Value);
    }
    return true;
}

bool GXBuildSoftDisc(TGXPixelMask& Mask, std::int32_t Size, std::int32_t Opacity,
                     std::int32_t Hardness) {
    std::int32_t half = 0;
    if (!PrepareStamp(Mask, Size, half))
        return false;
    if (half == 0) {
        Mask.Data()[0] = 255;
        return true;
    }
    const double e = Size / 2.0;
    const double outer = e + 0.5;
    // This equals e · Hardness / 255 − 0.5: for Size 10 and Hardness 255 the full core reaches 4.5
    // and the ramp runs to 5.5; with Hardness 0 it is −0.5, so even the centre gets 5.5 / 6 of
    // Opacity.
    const double inner = e - e * (1 - Hardness / 255.0) - 0.5;
    for (std::int32_t dy = 0; dy <= half; ++dy)
        for (std::int32_t dx = 0; dx <= half; ++dx) {
            const double d = std::sqrt(double(dx) * dx + double(dy) * dy);
            if (d > outer)
                break; // the rest of this row of the quarter stays clear
            // Linear from Opacity at inner to 0 at outer, clamped because Opacity itself may lie
            // outside 0..255.
            const std::int32_t value =
                d < inner ? Opacity : RoundEven((outer - d) / (outer - inner) * Opacity);
            PutMirrored(Mask, half, dx, dy, Clamp255(value));
        }
    return true;
}

bool GXBuildPowerDisc(TGXPixelMask& Mask, std::int32_t Size, std::uint8_t Value, std::int32_t P16) {
    std::int32_t half = 0;
    if (!PrepareStamp(Mask, Size, half))
        return false;
    if (half == 0) {
        Mask.Data()[0] = Value;
        return true;
    }
    // P16 holds the exponent in sixteenths: 32 is t squared, 160 is t to the tenth.
    const double exponent = P16 / 16.0;
    for (std::int32_t dy = 0; dy <= half; ++dy)
        for (std::int32_t dx = 0; dx <= half; ++dx) {
            // For Size 10, Value 255 and P16 32, pixel (3, 0) has t = 0.6 and gets (1 − 0.36) ·
            // 255 = 163.2, rounded to 163; pixels with t of 1 or more stay clear.
            const double t = 2 * std::sqrt(double(dx) * dx + double(dy) * dy) / Size;
            if (t >= 1)
                continue;
            PutMirrored(Mask, half, dx, dy,
                        Clamp255(RoundEven((1 - std::pow(t, exponent)) * Value)));
        }
    return true;
}

void GXPaintColorThroughMask(const TGXPixelMask& Mask, const TGXPixels& Source, TGXPaintMode Mode,
                             std::uint32_t Colour, const TGXRect& Rect, TGXPixels& Target) {
    // The work area is Rect clipped by the mask, the target and the source; nothing is painted
    // when any step leaves it empty.
    TGXRect area;
    if (!IntersectRect(area, Rect, Mask.GetBounds()) ||
        !IntersectRect(area, area, Target.GetBounds()) ||
        !IntersectRect(area, area, Source.GetBounds()))
        return;
    const std::int32_t colour[3] = {std::int32_t(Colour & 0xFF), std::int32_t(Colour >> 8 & 0xFF),
                                    std::int32_t(Colour >> 16 & 0xFF)}; // B, G, R
    const std::int32_t colourLargest = Largest(colour[2], colour[1], colour[0]);
    // Each step moves the mask by one byte and both pictures by three, reading them as 3-byte B,
    // G, R pixels so that colour[i] pairs with byte i.
    for (std::int32_t y = area.Top; y < area.Bottom; ++y) {
        const std::uint8_t* coverage = Mask.ValueAddress(area.Left, y);
        const std::uint8_t* source = Source.PixelAddress(area.Left, y);
        std::uint8_t* target = Target.PixelAddress(area.Left, y);
        for (std::int32_t x = area.Left; x < area.Right;
             ++x, ++coverage, source += 3, target += 3) {
            const std::int32_t c = *coverage;
            if (c == 0)
                continue;
            std::int32_t fresh[3];
            if (Mode == TGXPaintMode::Normal) {
                std::copy_n(colour, 3, fresh);
            } else if (Mode == TGXPaintMode::Luminosity) {
                // Luminosity scales the target's current pixel, not the source's: colour
                // brightness 200 over a target (B 10, G 20, R 40) of brightness 40 gives (50, 100,
                // 200).
                const std::int32_t largest = Largest(target[2], target[1], target[0]);
                if (largest == 0)
                    continue; // black has no colour to scale
                for (int i = 0; i < 3; ++i)
                    fresh[i] = MulDiv(target[i], colourLargest, largest);
            } else {
                if (colourLargest == 0)
                    continue;
                // Colour (R 200, G 100, B 50) over a source pixel of brightness 100 gives R 100, G
                // 50, B 25.
                const std::int32_t largest = Largest(source[2], source[1], source[0]);
                for (int i = 0; i < 3; ++i)
                    fresh[i] = MulDiv(colour[i], largest, colourLargest);
            }
            for (int i = 0; i < 3; ++i) {
                // Coverage 255 takes the new colour exactly, as the shift would stop one short:
                // source 100, fresh 200 and c 255 give 100 + (25500 >> 8) = 199, while c 128 gives
                // 150.
                const std::int32_t value =
                    c == 255 ? fresh[i] : source[i] + ((fresh[i] - source[i]) * c >> 8);
                target[i] = Clamp255(value);
            }
        }
    }
}

bool GXBlendTowards(const TGXPixelMask& Mask, const TGXPixels& Before, const TGXPixels& Original,
                    const TGXRect& Rect, TGXPixels& Target) {
    TGXRect area;
    if (!IntersectRect(area, Rect, Target.GetBounds()) ||
        !IntersectRect(area, area, Before.GetBounds()) ||
        !IntersectRect(area, area, Original.GetBounds()))
        return false;
    bool changed = false;
    for (std::int32_t y = area.Top; y < area.Bottom; ++y) {
        const std::uint8_t* before = Before.PixelAddress(area.Left, y);
        const std::uint8_t* original = Original.PixelAddress(area.Left, y);
        std::uint8_t* target = Target.PixelAddress(area.Left, y);
        for (std::int32_t x = area.Left; x < area.Right;
             ++x, before += 3, original += 3, target += 3) {
            // The area is not clipped to the mask; where the mask gives no address the coverage
            // counts as 0 and Before is written.
            const std::uint8_t* coverage = Mask.ValueAddress(x, y);
            const std::int32_t c = coverage ? *coverage : 0;
            for (int i = 0; i < 3; ++i) {
                // A partial blend lies between Before and Original, so it fits the byte it is cast
                // to.
                const std::uint8_t value =
                    c == 0     ? before[i]
                    : c == 255 ? original[i]
                               : static_cast<std::uint8_t>(before[i] +
                                                           ((original[i] - before[i]) * c >> 8));
                // Changed compares with what Target held, so rewriting equal bytes reports no
                // change.
                changed |= value != target[i];
                target[i] = value;
            }
        }
    }
    return changed;
}

bool GXRenderBrushPreview(const TGXPixelMask& Stamp, bool Enabled, std::int32_t Width,
                          std::int32_t Height, TGXPixelBuffer& Picture) {
    Picture.SetFormat(fmtBGR24);
    // Sizes below 1 return false before any memory is asked for.
    if (Width < 1 || Height < 1 || !Picture.Reallocate(TGXRect::FromSize(0, 0, Width, Height)))
        return false;
    for (std::int32_t y = 0; y < Height; ++y)
        std::fill_n(Picture.PixelAddress(0, y), std::size_t(Width) * 3, std::uint8_t{255});
    // The stamp's values, moved to the centre.
    TGXPixelMask placed;
    // Centred by integer division: a 64-pixel side and an 11-pixel stamp put the stamp at 26,
    // leaving 26 pixels before it and 27 after.
    if (!placed.SetBounds((Width - Stamp.Width()) / 2, (Height - Stamp.Height()) / 2, Stamp.Width(),
                          Stamp.Height()))
        return false;
    if (Stamp.Data())
        std::copy_n(Stamp.Data(), std::size_t(Stamp.Width()) * std::size_t(Stamp.Height()),
                    placed.Data());
    // Picture is both source and target, white under the stamp, so Normal mode moves it towards
    // black or grey by the coverage.
    GXPaintColorThroughMask(placed, Picture, TGXPaintMode::Normal, Enabled ? 0x000000 : 0xC0C0C0,
                            placed.GetBounds(), Picture);
    // The frame is drawn last and so covers any stamp pixels on the outer rows and columns.
    const TBGRPixel frame{128, 128, 128};
    for (std::int32_t x = 0; x < Width; ++x)
        Picture.Pixel(x, 0) = Picture.Pixel(x, Height - 1) = frame;
    for (std::int32_t y = 0; y < Height; ++y)
        Picture.Pixel(0, y) = Picture.Pixel(Width - 1, y) = frame;
    return true;
}

bool TGXBlurSampler::SetRadius(std::int32_t Radius) {
    // Colour only tests coverage for non-zero, so 255 just marks the pixels that count.
    if (!GXBuildHardDisc(FMask, Radius, 255))
        return false;
    // The pixel itself does not count towards its own mean (the stamp is centred on 0, 0).
    if (std::uint8_t* centre = FMask.ValueAddress(0, 0))
        *centre = 0;
    FRadius = Radius;
    // Means kept for the old radius no longer hold; reallocating the same bounds zeroes them.
    if (FCache.Data())
        return Prepare(FCache.GetBounds());
    return true;
}

bool TGXBlurSampler::Prepare(const TGXRect& Area) {
    FCache.SetFormat(fmtBGRA32);
    return FCache.Reallocate(Area); // zero-filled: nothing computed yet
}

void TGXBlurSampler::Free() {
    FCache.Clear();
}

TBGRPixel TGXBlurSampler::Colour(const TGXPixels& Picture, std::int32_t X, std::int32_t Y) {
    // Only points inside the cache's bounds are looked up or stored; elsewhere each call
    // recomputes.
    const bool cached = FCache.Data() && FCache.GetBounds().Contains(X, Y);
    std::uint8_t* kept = cached ? FCache.PixelAddress(X, Y) : nullptr;
    if (kept && kept[3] == 255)
        return {kept[0], kept[1], kept[2]};
    // disc has FMask's extent, both coming from GXBrushRect with FRadius, so mask offsets are
    // measured from disc.Top and disc.Left.
    const TGXRect disc = GXBrushRect({X, Y}, FRadius);
    TGXRect area;
    std::int64_t sum[3] = {0, 0, 0}, count = 0;
    if (IntersectRect(area, disc, Picture.GetBounds())) {
        for (std::int32_t y = area.Top; y < area.Bottom; ++y) {
            // When clipping moves area inside disc, the mask pointer skips the clipped columns: a
            // Size 5 disc at X = 1 starts at -1, so one column is skipped.
            const std::uint8_t* coverage = FMask.Data() +
                                           std::ptrdiff_t{y - disc.Top} * FMask.Width() +
                                           (area.Left - disc.Left);
            const std::uint8_t* pixel = Picture.PixelAddress(area.Left, y);
            for (std::int32_t x = area.Left; x < area.Right; ++x, ++coverage, pixel += 3)
                if (*coverage != 0) {
                    sum[0] += pixel[0], sum[1] += pixel[1], sum[2] += pixel[2];
                    ++count;
                }
        }
    }
    // Radius 0 or 1 leaves only the cleared centre, so count is 0 and the pixel itself comes back
    // uncached.
    if (count == 0)
        return Picture.Pixel(X, Y);
    // A sum of 5 over 2 pixels is 2.5 and rounds to 2, halves going to even.
    const auto mean = [count](std::int64_t Sum) {
        return static_cast<std::uint8_t>(std::nearbyint(double(Sum) / double(count)));
    };
    const TBGRPixel result{mean(sum[0]), mean(sum[1]), mean(sum[2])};
    if (kept) {
        kept[0] = result.B, kept[1] = result.G, kept[2] = result.R;
        kept[3] = 255;
    }
    return result;
}
