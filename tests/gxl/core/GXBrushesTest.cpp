// The brushes' pixel work against its formulas.
#include "gxl/core/GXBrushes.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A null address from ValueAddress reads as coverage 0.
std::uint8_t At(const TGXPixelMask& Mask, std::int32_t X, std::int32_t Y) {
    const std::uint8_t* value = Mask.ValueAddress(X, Y);
    return value ? *value : 0;
}

// The expected coverage at offset (Dx, Dy) from the centre, straight from the formula.
using TFormula = std::function<int(int Dx, int Dy)>;

// Checks the bounds first, then every pixel of the square against the formula. The formula gets
// absolute offsets, so it must be symmetric. Half is Size / 2 rounded down: sizes 10 and 11 both
// give the 11 × 11 square from −5 to 5, and sizes 0 and 1 a single pixel. ASSERT_EQ stops at the
// first wrong pixel, and the message names the size and position.
void ExpectStamp(const TGXPixelMask& Mask, std::int32_t Size, const TFormula& Formula) {
    const std::int32_t half = Size / 2;
    // The right and bottom edges are exclusive, so −half to half + 1 spans 2 · half + 1 pixels.
    ASSERT_EQ(Mask.GetBounds(), TGXRect(-half, -half, half + 1, half + 1));
    for (std::int32_t y = -half; y <= half; ++y)
        for (std::int32_t x = -half; x <= half; ++x)
            ASSERT_EQ(At(Mask, x, y), Formula(std::abs(x), std::abs(y)))
                << "size " << Size << " at " << x << ", " << y;
}

TEST(GXBrushes, StampsFollowTheirFormulas) {
    // The list holds the one-pixel sizes 0 and 1, an even and an odd pair, and a small and a large
    // stamp.
    for (const std::int32_t size : {0, 1, 2, 10, 11, 25, 100}) {
        SCOPED_TRACE(size);
        // The radius in pixels: size 11 gives 5.5, size 10 gives 5.
        const double e = size / 2.0;
        TGXPixelMask mask;
        ASSERT_TRUE(GXBuildHardDisc(mask, size, 200));
        // The squared radius is nudged and rounded. Size 10: 5.1² = 26.01 rounds to 26, so offset
        // (5, 1) at 26 is inside and (5, 2) at 29 is outside.
        const double r = std::nearbyint((e + 0.1) * (e + 0.1));
        ExpectStamp(mask, size, [&](int Dx, int Dy) {
            return size < 2 ? 200 : Dy == 0 || Dx * Dx + Dy * Dy <= r ? 200 : 0;
        });
        for (const std::int32_t hardness : {0, 128, 255}) {
            SCOPED_TRACE(hardness);
            ASSERT_TRUE(GXBuildSoftDisc(mask, size, 180, hardness));
            // The outer edge lies half a pixel beyond the radius, and hardness moves the inner
            // edge. Size 10 at hardness 128: inner = 5 − 5 · 127 / 255 − 0.5 ≈ 2.01. At hardness 0
            // the inner edge is −0.5, so no pixel reaches the full 180.
            const double outer = e + 0.5, inner = e - e * (1 - hardness / 255.0) - 0.5;
            ExpectStamp(mask, size, [&](int Dx, int Dy) {
                if (size < 2)
                    return 255; // one pixel: fully covered, whatever the opacity
                const double d = std::sqrt(double(Dx * Dx + Dy * Dy));
                if (d > outer)
                    return 0;
                // Between the edges, coverage falls linearly. Size 10 at hardness 255 puts the
                // edges at 4.5 and 5.5, so distance 5 gives 0.5 / 1 · 180 = 90.
                return d < inner ? 180 : int(std::nearbyint((outer - d) / (outer - inner) * 180));
            });
        }
        ASSERT_TRUE(GXBuildPowerDisc(mask, size, 255, 160));
        ExpectStamp(mask, size, [&](int Dx, int Dy) {
            if (size < 2)
                return 255;
            // Coverage is 255 · (1 − t¹⁰) for t = distance / radius. Size 10 at distance 4: t =
            // 0.8, 0.8¹⁰ ≈ 0.107, giving 227.6, which rounds to 228.
            const double t = 2 * std::sqrt(double(Dx * Dx + Dy * Dy)) / size;
            return t >= 1 ? 0 : int(std::nearbyint((1 - std::pow(t, 10)) * 255));
        });
    }
    // Sizes 10 and 11 make the same 11 × 11 stamp.
    TGXPixelMask ten, eleven;
    ASSERT_TRUE(GXBuildSoftDisc(ten, 10, 255, 128));
    ASSERT_TRUE(GXBuildSoftDisc(eleven, 11, 255, 128));
    EXPECT_EQ(ten.GetBounds(), eleven.GetBounds());
    EXPECT_EQ(ten.GetBounds().Width(), 11);
}

// This returns a value, and gtest's ASSERT macros only work in functions returning void, so a
// failed reshape is recorded with EXPECT_TRUE.
TGXPixelBuffer* Filled(TGXPixelBuffer& Pixels, TBGRPixel Colour) {
    EXPECT_TRUE(Pixels.SetFormatAndBounds(fmtBGR24, {0, 0, 4, 1}));
    for (std::int32_t x = 0; x < 4; ++x)
        Pixels.Pixel(x, 0) = Colour;
    return &Pixels;
}

TEST(GXBrushes, PaintingThroughAMaskBlendsFromTheSourcePixel) {
    // Four pixels covered 255, 128, 1 and 0.
    TGXPixelMask mask;
    ASSERT_TRUE(mask.SetBounds(0, 0, 4, 1));
    const std::uint8_t coverage[4] = {255, 128, 1, 0};
    std::copy_n(coverage, 4, mask.Data());
    struct TCase {
        const char* Name;
        TGXPaintMode Mode;
        TBGRPixel Source, Target;
        std::uint32_t Colour; // 0x00RRGGBB
        TBGRPixel Full, Half; // the results at coverage 255 and 128
    };
    // TBGRPixel lists blue first, so 0x6E5A46 is blue 70, green 90, red 110. In the normal case,
    // coverage 128 moves source blue 10 about halfway to 70, giving 40.
    const TCase cases[] = {
        {"normal",
         TGXPaintMode::Normal,
         {10, 20, 30},
         {10, 20, 30},
         0x6E5A46,
         {70, 90, 110},
         {40, 55, 70}},
        // The target's colour brought to the colour's brightness (largest channel 110 of 60).
        {"luminosity",
         TGXPaintMode::Luminosity,
         {10, 20, 30},
         {20, 40, 60},
         0x6E0000,
         {37, 73, 110},
         {23, 46, 70}},
        // The colour brought to the source's brightness (30 of 220).
        {"colour",
         TGXPaintMode::Color,
         {10, 20, 30},
         {10, 20, 30},
         0xDC6E00,
         {0, 15, 30},
         {5, 17, 30}},
        // A zero divisor leaves the pixel as it is: black stays black.
        {"luminosity of black",
         TGXPaintMode::Luminosity,
         {0, 0, 0},
         {0, 0, 0},
         0x808080,
         {0, 0, 0},
         {0, 0, 0}},
        {"colour of black",
         TGXPaintMode::Color,
         {10, 20, 30},
         {10, 20, 30},
         0x000000,
         {10, 20, 30},
         {10, 20, 30}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TGXPixelBuffer source, target;
        Filled(source, c.Source);
        Filled(target, c.Target);
        // Half results start from the source, not the target. In the luminosity case, source blue
        // 10 and full blue 37 give 23, well below the target's 20 → 37 path.
        GXPaintColorThroughMask(mask, source, c.Mode, c.Colour, {0, 0, 4, 1}, target);
        EXPECT_EQ(target.Pixel(0, 0), c.Full);
        EXPECT_EQ(target.Pixel(1, 0), c.Half);
        EXPECT_EQ(target.Pixel(3, 0), c.Target) << "no coverage: untouched";
    }
}

TEST(GXBrushes, TheBlurSamplerAveragesTheDiscWithoutItsCentreAndKeepsResults) {
    TGXPixelBuffer picture;
    ASSERT_TRUE(picture.SetFormatAndBounds(fmtBGR24, {0, 0, 9, 9}));
    for (std::int32_t y = 0; y < 9; ++y)
        for (std::int32_t x = 0; x < 9; ++x)
            picture.Pixel(x, y) = {std::uint8_t(x * 10), 0, 0};
    picture.Pixel(4, 4) = {255, 255, 255}; // left out of its own mean
    TGXBlurSampler sampler;
    ASSERT_TRUE(sampler.SetRadius(3));
    ASSERT_TRUE(sampler.Prepare({0, 0, 9, 9}));
    // The 3 × 3 disc without its centre: columns 3, 4, 5 evenly, and 4 × 10 on average.
    EXPECT_EQ(sampler.Colour(picture, 4, 4), (TBGRPixel{40, 0, 0}));
    // The answer stays 40 after a pixel inside the disc is darkened, so the sampler hands back its
    // stored result for (4, 4) instead of reading the picture again.
    picture.Pixel(3, 4) = {0, 0, 0};
    EXPECT_EQ(sampler.Colour(picture, 4, 4), (TBGRPixel{40, 0, 0})) << "kept";
    // A disc that covers no pixel of the picture gives the pixel itself.
    TGXBlurSampler none;
    // This sampler is never prepared.
    ASSERT_TRUE(none.SetRadius(1));
    EXPECT_EQ(none.Colour(picture, 2, 2), picture.Pixel(2, 2));
}

} // namespace

TEST(GXBlendTowards, TheCoverageMovesTheBeforePixelTowardsTheOriginal) {
    TGXPixelBuffer before, original, target;
    for (TGXPixelBuffer* p : {&before, &original, &target})
        ASSERT_TRUE(p->SetFormatAndBounds(fmtBGR24, {0, 0, 4, 1}));
    TGXPixelMask mask;
    ASSERT_TRUE(mask.SetBounds(0, 0, 4, 1));
    const std::uint8_t coverage[4] = {0, 255, 128, 64};
    for (std::int32_t x = 0; x < 4; ++x) {
        before.Pixel(x, 0) = {100, 200, 10};
        original.Pixel(x, 0) = {20, 220, 10};
        mask.Data()[x] = coverage[x];
    }
    target.Assign(before);
    EXPECT_TRUE(GXBlendTowards(mask, before, original, {0, 0, 4, 1}, target));
    EXPECT_EQ(target.Pixel(0, 0), (TBGRPixel{100, 200, 10}));
    EXPECT_EQ(target.Pixel(1, 0), (TBGRPixel{20, 220, 10}));
    // 100 + ⌊−80 · 128 / 256⌋ = 60; 200 + ⌊20 · 128 / 256⌋ = 210; 100 + ⌊−80 · 64 / 256⌋ = 80.
    EXPECT_EQ(target.Pixel(2, 0), (TBGRPixel{60, 210, 10}));
    // Green at coverage 64: 200 + ⌊20 · 64 / 256⌋ = 205. The third channel stays 10 because before
    // and original agree there.
    EXPECT_EQ(target.Pixel(3, 0), (TBGRPixel{80, 205, 10}));
    // Where the picture is the original already, nothing changes.
    EXPECT_FALSE(GXBlendTowards(mask, original, original, {0, 0, 4, 1}, original));
}
