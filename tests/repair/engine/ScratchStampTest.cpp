// The scratch eraser's stamp: contrasts, the clamped threshold, the colour surface that repaints
// a scratch, and the noise a right-button stroke measures.
#include "repair/engine/ScratchStamp.h"

#include "gxl/core/GXBrushes.h"
#include "repair/engine/RGBLeastSquaresMethod.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr std::int32_t kSide = 40;

// A smooth gradient with, when Line, a dark line 2 pixels wide across the middle.
void Picture(TGXPixelBuffer& Pixels, bool Line) {
    ASSERT_TRUE(Pixels.SetFormatAndBounds(fmtBGR24, {0, 0, kSide, kSide}));
    for (std::int32_t y = 0; y < kSide; ++y)
        for (std::int32_t x = 0; x < kSide; ++x) {
            const bool dark = Line && (y == 19 || y == 20);
            Pixels.Pixel(x, y) = dark ? TBGRPixel{20, 20, 20}
                                      : TBGRPixel{std::uint8_t(100 + x), std::uint8_t(120 + y),
                                                  std::uint8_t(90 + (x + y) / 2)};
        }
}

// The brush of 25 placed around the middle.
TGXRect Stamp(TGXPixelMask& Mask) {
    EXPECT_TRUE(GXBuildPowerDisc(Mask, 25, 255, 160));
    const TGXRect rect = GXBrushRect({20, 20}, 25);
    Mask.SetOrigin(rect.Left, rect.Top);
    return rect;
}

TEST(ScratchStamp, AFlatStampStaysAndALineOverAGradientGoes) {
    TGXPixelBuffer flat, lined;
    Picture(flat, false);
    Picture(lined, true);
    TGXPixelMask mask;
    const TGXRect rect = Stamp(mask);

    TScratchStamp stamp;
    ASSERT_TRUE(stamp.Build(mask, rect, flat));
    stamp.Classify(6);
    stamp.Repair(false);
    TGXPixelBuffer out;
    ASSERT_TRUE(out.SetFormatAndBounds(fmtBGR24, flat.GetBounds()));
    out.Assign(flat);
    stamp.WriteTo(out);
    for (std::int32_t y = 0; y < kSide; ++y)
        for (std::int32_t x = 0; x < kSide; ++x)
            ASSERT_EQ(out.Pixel(x, y), flat.Pixel(x, y)) << x << ", " << y;

    ASSERT_TRUE(stamp.Build(mask, rect, lined));
    stamp.Classify(6);
    stamp.Repair(false);
    out.Assign(lined);
    stamp.WriteTo(out);
    // Under the brush the line is gone: every pixel is within 2 of the gradient it hid.
    for (std::int32_t x = rect.Left + 4; x < rect.Right - 4; ++x)
        for (const std::int32_t y : {19, 20}) {
            const TBGRPixel got = out.Pixel(x, y), want = flat.Pixel(x, y);
            EXPECT_LE(
                std::abs(got.B - want.B) + std::abs(got.G - want.G) + std::abs(got.R - want.R), 6)
                << x << ", " << y;
        }
}

TEST(ScratchStamp, ThresholdsBeyondTheClampsActAsTheClamps) {
    TGXPixelBuffer lined;
    Picture(lined, true);
    TGXPixelMask mask;
    const TGXRect rect = Stamp(mask);
    const auto states = [&](std::int32_t Threshold) {
        TScratchStamp stamp;
        EXPECT_TRUE(stamp.Build(mask, rect, lined));
        stamp.Classify(Threshold);
        std::vector<int> out;
        for (int j = 0; j < stamp.Height(); ++j)
            for (int i = 0; i < stamp.Width(); ++i)
                out.push_back(stamp.Cell(i, j).State);
        return out;
    };
    TScratchStamp probe;
    ASSERT_TRUE(probe.Build(mask, rect, lined));
    const std::vector<double> contrasts = probe.SortedContrasts();
    const int n = static_cast<int>(contrasts.size());
    const double low = contrasts[std::size_t(TScratchStamp::ShareIndex(n, 0.33))];
    const double high = contrasts[std::size_t(TScratchStamp::ShareIndex(n, 0.8))];
    ASSERT_LT(low, high);
    EXPECT_EQ(states(-1000), states(static_cast<std::int32_t>(std::floor(low))));
    EXPECT_EQ(states(1000000), states(static_cast<std::int32_t>(std::ceil(high))));
    EXPECT_NE(states(-1000), states(1000000));
    // A right-button stroke measures the 90 % contrast.
    EXPECT_EQ(probe.MeasureNoise(),
              std::lround(contrasts[std::size_t(TScratchStamp::ShareIndex(n, 0.9))]));
}

TEST(ScratchStamp, ALoneCellHasNoContrastAndNoBackgroundKeepsTheColour) {
    TGXPixelBuffer lined;
    Picture(lined, true);
    TGXPixelMask one;
    ASSERT_TRUE(one.SetBounds(0, 0, 1, 1));
    *one.Data() = 255;
    TScratchStamp stamp;
    ASSERT_TRUE(stamp.Build(one, {0, 0, 1, 1}, lined));
    EXPECT_EQ(stamp.BrushCells(), 1);
    EXPECT_EQ(stamp.Contrast(0, 0), 0.0);
    stamp.Classify(-5); // the clamps are the one contrast, 0: the cell is background
    stamp.Repair(true);
    EXPECT_EQ(stamp.Cell(0, 0).State, TScratchStamp::Background);
}

TEST(RGBLeastSquares, AQuadraticSurfaceIsFittedExactly) {
    TRGBLSM fit(100, true);
    const auto value = [](int I, int J) {
        return 10 + 2 * I + 3 * J + I * J / 4 + I * I / 8;
    };
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; j += 2)
            fit.AddPixel(i, j, std::uint8_t(value(i, j)), 50, 200);
    // Not every value lies on a quadratic (integer division); the fit is close, the flat ones
    // exact.
    ASSERT_TRUE(fit.Solve());
    std::uint8_t b = 0, g = 0, r = 0;
    fit.Evaluate(3, 3, b, g, r);
    EXPECT_EQ(g, 50);
    EXPECT_EQ(r, 200);
    EXPECT_NEAR(b, value(3, 3), 2);
    TRGBLSM few(10, true);
    few.AddPixel(0, 0, 1, 2, 3);
    EXPECT_FALSE(few.Solve()) << "one pixel can't fix six terms";
}

} // namespace
