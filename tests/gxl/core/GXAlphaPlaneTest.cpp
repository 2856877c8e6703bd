// The opacity plane: its transforms follow the colours', compositing on white, and resizing
// colours weighted by opacity.
#include "gxl/core/GXAlphaPlane.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

std::uint8_t Byte(std::int64_t V) {
    return static_cast<std::uint8_t>(V);
}

// A picture and an opacity that hold the same value at every pixel (all three colours), so
// that a transform of one can be compared with the same transform of the other.
void SetTwins(TGXLTBitmap& Picture, TGXAlphaPlane& Alpha, std::int32_t W, std::int32_t H) {
    ASSERT_TRUE(Picture.SetSize(W, H));
    ASSERT_TRUE(Alpha.SetSize(W, H));
    for (std::int32_t y = 0; y < H; ++y)
        for (std::int32_t x = 0; x < W; ++x) {
            // The (x*y)%5*40 term breaks the plain gradient, so a misplaced value is unlikely to
            // match by chance; for example, at 3,2 this gives 111 + 22 + 40 = 173.
            const std::uint8_t v = Byte(x * 37 + y * 11 + (x * y) % 5 * 40);
            // The picture is grey, and Twins compares only its blue byte with the opacity.
            Picture.GetPixels()->Pixel(x, y) = {v, v, v};
            Alpha.Row(y)[x] = v;
        }
}

// Whether the opacity holds the picture's blue channel, pixel for pixel.
::testing::AssertionResult Twins(const TGXLTBitmap& Picture, const TGXAlphaPlane& Alpha) {
    // Bounds are compared first, so At is never read outside a smaller plane.
    if (Alpha.GetBounds() != Picture.GetBounds())
        return ::testing::AssertionFailure()
               << "opacity " << Alpha.Width() << "x" << Alpha.Height() << ", picture "
               << Picture.GetWidth() << "x" << Picture.GetHeight();
    for (std::int32_t y = 0; y < Alpha.Height(); ++y)
        for (std::int32_t x = 0; x < Alpha.Width(); ++x)
            if (Alpha.At(x, y) != Picture.GetPixels()->Pixel(x, y).B)
                return ::testing::AssertionFailure()
                       << "at " << x << "," << y << ": " << int(Alpha.At(x, y)) << " against "
                       << int(Picture.GetPixels()->Pixel(x, y).B);
    return ::testing::AssertionSuccess();
}

TEST(GXAlphaPlane, TransformsMoveEveryValueAsTheColoursMove) {
    using enum TGXLTBitmap::TTurn;
    TGXLTBitmap picture;
    TGXAlphaPlane alpha;
    SetTwins(picture, alpha, 7, 4);
    for (const TGXLTBitmap::TTurn turn : {Left, Right, Horizontal, Vertical}) {
        SCOPED_TRACE(static_cast<int>(turn));
        TGXLTBitmap turned;
        TGXAlphaPlane turnedAlpha;
        ASSERT_TRUE(picture.TurnInto(turn, turned));
        ASSERT_TRUE(alpha.TurnInto(turn, turnedAlpha));
        EXPECT_TRUE(Twins(turned, turnedAlpha));
    }
    struct TCrop {
        TGXRect Rect;
        TGXRect Kept;
    };
    // Rectangles are clipped to the 7 × 4 picture and the result starts at 0,0: {-3, 2, 100, 100}
    // keeps columns 0 to 6 and rows 2 and 3, which is 7 × 2; {6, 3, 7, 4} keeps only the
    // bottom-right pixel.
    for (const TCrop& c :
         {TCrop{{2, 1, 5, 3}, {0, 0, 3, 2}}, TCrop{{-3, 2, 100, 100}, {0, 0, 7, 2}},
          TCrop{{6, 3, 7, 4}, {0, 0, 1, 1}}}) {
        TGXLTBitmap cropped;
        TGXAlphaPlane croppedAlpha;
        ASSERT_TRUE(picture.CropInto(c.Rect, cropped));
        ASSERT_TRUE(alpha.CropInto(c.Rect, croppedAlpha));
        EXPECT_EQ(croppedAlpha.GetBounds(), c.Kept);
        EXPECT_TRUE(Twins(cropped, croppedAlpha));
    }
    // Resampled like a grey picture, both smaller and larger.
    for (const auto [w, h] : {std::pair{3, 2}, std::pair{19, 9}, std::pair{1, 1}}) {
        // Twins demands exact equality, so the plane must resample with the same arithmetic as the
        // picture's blue channel, whether shrinking or enlarging.
        SCOPED_TRACE(w);
        TGXLTBitmap resized;
        TGXAlphaPlane resizedAlpha;
        ASSERT_TRUE(picture.ResizeInto(w, h, resized));
        ASSERT_TRUE(alpha.ResizeInto(w, h, resizedAlpha, 3));
        EXPECT_TRUE(Twins(resized, resizedAlpha));
    }
}

TEST(GXAlphaPlane, FailuresLeaveTheTargetAsItWas) {
    TGXAlphaPlane alpha, target, empty;
    ASSERT_TRUE(alpha.SetSize(4, 3, 9));
    ASSERT_TRUE(target.SetSize(2, 2, 77));
    // A crop wholly outside the 4 × 3 plane, a zero width, an empty source and a negative size
    // each fail; the checks below show that target keeps its 2 × 2 of 77 and alpha keeps its 9s.
    EXPECT_FALSE(alpha.CropInto({10, 10, 20, 20}, target));
    EXPECT_FALSE(alpha.ResizeInto(0, 5, target));
    EXPECT_FALSE(empty.TurnInto(TGXLTBitmap::TTurn::Left, target));
    EXPECT_FALSE(alpha.SetSize(-1, 3));
    EXPECT_EQ(target.GetBounds(), (TGXRect{0, 0, 2, 2}));
    EXPECT_EQ(target.At(1, 1), 77);
    EXPECT_EQ(alpha.At(3, 2), 9);
    // A copy of an empty plane empties the target.
    ASSERT_TRUE(empty.CopyTo(target));
    EXPECT_TRUE(target.IsEmpty());
}

TEST(GXAlphaPlane, OnlyAPlaneOf255EverywhereIsOpaque) {
    TGXAlphaPlane alpha;
    // An empty plane counts as opaque, and so does a freshly sized one, so SetSize without a fill
    // value gives 255.
    EXPECT_TRUE(alpha.IsOpaque());
    ASSERT_TRUE(alpha.SetSize(5, 5));
    EXPECT_TRUE(alpha.IsOpaque());
    // A single 254 in the last pixel is enough, so the check reaches the plane's final value.
    alpha.Row(4)[4] = 254;
    EXPECT_FALSE(alpha.IsOpaque());
}

TEST(GXAlphaPlane, FlatteningCompositesStraightColoursOnWhite) {
    struct TCase {
        std::uint8_t Colour, Alpha, Expected;
    };
    // On white each result is C·A/255 + 255·(255−A)/255: for colour 100 at opacity 51 that is 20 +
    // 204 = 224, and for 0 at 128 it is 0 + 127 = 127.
    const TCase cases[] = {
        {0, 0, 255}, {200, 0, 255}, {17, 255, 17}, {0, 128, 127}, {100, 51, 224}, {255, 7, 255},
    };
    TGXPixelBuffer pixels;
    TGXAlphaPlane alpha;
    const auto n = static_cast<std::int32_t>(std::size(cases));
    // The buffer starts at 3,5 while the plane starts at 0,0, so the plane is matched to the
    // pixels by offset from the buffer's origin, not by absolute coordinates.
    ASSERT_TRUE(pixels.SetFormatAndBounds(fmtBGR24, TGXRect::FromSize(3, 5, n, 1)));
    ASSERT_TRUE(alpha.SetSize(n, 1));
    for (std::int32_t i = 0; i < n; ++i) {
        // Blue carries the test colour and red is 255, which must stay 255 at any opacity, since
        // 255·A/255 + 255·(255−A)/255 = 255.
        pixels.Pixel(3 + i, 5) = {cases[i].Colour, 0, 255};
        alpha.Row(0)[i] = cases[i].Alpha;
    }
    TGXPixelBuffer flat;
    ASSERT_TRUE(GXFlattenOnWhite(pixels, alpha, flat));
    EXPECT_EQ(flat.GetBounds(), pixels.GetBounds());
    for (std::int32_t i = 0; i < n; ++i) {
        EXPECT_EQ(flat.Pixel(3 + i, 5).B, cases[i].Expected) << i;
        EXPECT_EQ(flat.Pixel(3 + i, 5).R, 255) << i;
    }
    // An opacity smaller than the pixels is refused.
    TGXAlphaPlane small;
    ASSERT_TRUE(small.SetSize(n - 1, 1));
    EXPECT_FALSE(GXFlattenOnWhite(pixels, small, flat));
}

TEST(GXAlphaPlane, ResizingDoesNotBleedTheColourOfTransparentPixels) {
    // Opaque red on the left, transparent black on the right: a resampled edge pixel is partly
    // transparent, but red.
    TGXLTBitmap picture;
    TGXAlphaPlane alpha;
    ASSERT_TRUE(picture.SetSize(40, 6));
    // A fill of 0 makes the whole plane transparent; the loop then makes columns 0 to 19 opaque
    // red and leaves the right half black.
    ASSERT_TRUE(alpha.SetSize(40, 6, 0));
    for (std::int32_t y = 0; y < 6; ++y)
        for (std::int32_t x = 0; x < 20; ++x) {
            picture.GetPixels()->Pixel(x, y) = {0, 0, 255};
            alpha.Row(y)[x] = 255;
        }
    TGXLTBitmap resized;
    TGXAlphaPlane resizedAlpha;
    // Shrinking 40 columns to 13 puts the boundary at 20 × 13 / 40 = 6.5, inside an output pixel,
    // so at least one column mixes both halves.
    ASSERT_TRUE(GXResizeWithAlpha(picture, alpha, 13, 6, resized, resizedAlpha));
    ASSERT_EQ(resized.GetBounds(), (TGXRect{0, 0, 13, 6}));
    ASSERT_EQ(resizedAlpha.GetBounds(), resized.GetBounds());
    int edges = 0;
    for (std::int32_t x = 0; x < 13; ++x) {
        const std::uint8_t a = resizedAlpha.At(x, 3);
        const TBGRPixel p = resized.GetPixels()->Pixel(x, 3);
        if (a > 0 && a < 255)
            ++edges;
        // Only pixels with an opacity of 16 or more are checked for red.
        if (a >= 16)
            EXPECT_GE(p.R, 240) << x << " opacity " << int(a);
    }
    EXPECT_GT(edges, 0);

    // An opaque picture comes out as the plain resampling gives it.
    TGXLTBitmap pattern, plain;
    TGXAlphaPlane opaque;
    ASSERT_TRUE(pattern.SetSize(30, 20));
    ASSERT_TRUE(opaque.SetSize(30, 20));
    for (std::int32_t y = 0; y < 20; ++y)
        for (std::int32_t x = 0; x < 30; ++x)
            pattern.GetPixels()->Pixel(x, y) = {Byte(x * 8), Byte(y * 12), Byte(x * y)};
    ASSERT_TRUE(pattern.ResizeInto(17, 33, plain));
    // The plane opaque is only sized, so it is all 255, and weighting by opacity must then drop
    // out exactly for the result to match plain resampling byte for byte.
    ASSERT_TRUE(GXResizeWithAlpha(pattern, opaque, 17, 33, resized, resizedAlpha));
    EXPECT_TRUE(resizedAlpha.IsOpaque());
    for (std::int32_t y = 0; y < 33; ++y)
        for (std::int32_t x = 0; x < 17; ++x)
            ASSERT_EQ(resized.GetPixels()->Pixel(x, y), plain.GetPixels()->Pixel(x, y))
                << x << "," << y;
}

} // namespace
