/*
 * Checks the integer and colour helpers and the two pixel containers: TGXPixelBuffer, whose
 * memory, stride and bounds change through SetFormatAndBounds, Reallocate and SetBounds, and whose
 * copies work in image coordinates, and TGXPixelMask, whose bounds grow by Include and Merge. A
 * resize that fails must leave the buffer as it was.
 */
#include "gxl/core/GXPixels.h"

#include <climits>
#include <gtest/gtest.h>

namespace {

// MulDiv computes A × B / C with halves rounded away from zero: 8 / 3 = 2.67 gives 3 and −7 / −2 =
// 3.5 gives 4. A zero divisor, INT_MAX × 2 and INT_MIN / −1 all give −1, while INT_MAX × INT_MAX /
// INT_MAX gives INT_MAX, so the product does not overflow.
TEST(GXTypes, MulDivRoundsHalvesAwayFromZero) {
    struct TCase {
        std::int32_t A, B, C, Expected;
    };
    for (const TCase& c : {TCase{5, 1, 2, 3}, TCase{-5, 1, 2, -3}, TCase{5, -1, 2, -3},
                           TCase{7, 1, 3, 2}, TCase{8, 1, 3, 3}, TCase{1, 1, 0, -1},
                           TCase{INT_MAX, 2, 1, -1}, TCase{INT_MAX, INT_MAX, INT_MAX, INT_MAX},
                           TCase{INT_MIN, 1, -1, -1}, TCase{-7, 1, -2, 4}})
        EXPECT_EQ(MulDiv(c.A, c.B, c.C), c.Expected) << c.A << "*" << c.B << "/" << c.C;
}

TEST(GXTypes, IntersectionAndUnion) {
    TGXRect r;
    EXPECT_TRUE(IntersectRect(r, {10, 10, 20, 20}, {15, 0, 40, 12}));
    EXPECT_EQ(r, (TGXRect{15, 10, 20, 12}));
    // Rectangles that only share the edge x = 5 do not intersect, and the output is reset to
    // empty.
    EXPECT_FALSE(IntersectRect(r, {0, 0, 5, 5}, {5, 0, 9, 5}));
    EXPECT_EQ(r, TGXRect{});
    EXPECT_EQ(UnionRect({1, 1, 2, 2}, {}), (TGXRect{1, 1, 2, 2}));
    EXPECT_EQ(UnionRect({}, {5, 5, 6, 6}), (TGXRect{0, 0, 6, 6})) << "A's edges count";
}

TEST(GXColors, Helpers) {
    EXPECT_EQ(BitsPerPixel(fmtBGR24), 24);
    EXPECT_EQ(BitsPerPixel(fmtBGRA32), 32);
    EXPECT_EQ(BitsPerPixel(0x1110), 0) << "colour model 0";
    EXPECT_EQ(BitsPerPixel(0x1139), 0) << "colour model 9";
    EXPECT_EQ(BitsPerPixel(0x0021), 16);
    EXPECT_EQ(BitsPerPixel(0x0046), 128);

    // The first argument weights the first colour out of 255: 128 puts 200 and 100 at 150, 0 gives
    // the second colour and 255 the first. ScaleColor halves each channel with halves rounded up,
    // so 255 becomes 128 and 3 becomes 2.
    EXPECT_EQ(BlendColor(128, {200, 200, 200}, {100, 100, 100}), (TBGRPixel{150, 150, 150}));
    EXPECT_EQ(BlendColor(1, {0, 0, 0}, {10, 10, 10}), (TBGRPixel{9, 9, 9}));
    EXPECT_EQ(BlendColor(0, {1, 2, 3}, {4, 5, 6}), (TBGRPixel{4, 5, 6}));
    EXPECT_EQ(BlendColor(255, {1, 2, 3}, {4, 5, 6}), (TBGRPixel{1, 2, 3}));
    EXPECT_EQ(ScaleColor(1, 2, {255, 3, 0}), (TBGRPixel{128, 2, 0}));
    EXPECT_EQ(MakeBGR(1, 2, 3), (TBGRPixel{3, 2, 1}));
    EXPECT_EQ(ColorToInt({0x11, 0x22, 0x33}), 0x332211u);
    EXPECT_EQ(Constrain(5, 10, 0), 10) << "Lo is tested first";

    // FitSize scales a size into the box and keeps its aspect, shrinking 4000 × 3000 to 200 × 150
    // and enlarging 100 × 100 to 200 × 200; a zero box fails and leaves the outputs alone.
    std::int32_t w = -1, h = -1;
    ASSERT_TRUE(FitSize(4000, 3000, 200, 200, w, h));
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 150);
    ASSERT_TRUE(FitSize(100, 100, 200, 300, w, h));
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 200);
    w = h = -1;
    EXPECT_FALSE(FitSize(100, 100, 0, 300, w, h));
    EXPECT_EQ(w, -1);
}

void Fill(TGXPixels& P, std::uint8_t Seed) {
    for (std::int32_t y = P.Top(); y < P.Top() + P.Height(); ++y)
        for (std::int32_t x = P.Left(); x < P.Left() + P.Width(); ++x)
            P.Pixel(x, y) = {static_cast<std::uint8_t>(x + Seed), static_cast<std::uint8_t>(y),
                             Seed};
}

TEST(GXPixelBuffer, StrideAndZeroFill) {
    TGXPixelBuffer buffer;
    ASSERT_TRUE(buffer.SetFormatAndBounds(fmtBGR24, {0, 0, 5, 1}));
    // Five 3-byte pixels take 15 bytes, padded to a stride of 16; four take 12, already a multiple
    // of 4. New memory reads as zero.
    EXPECT_EQ(buffer.Stride(), 16);
    EXPECT_EQ(buffer.Pixel(4, 0), TBGRPixel{});
    ASSERT_TRUE(buffer.Reallocate({0, 0, 4, 1}));
    EXPECT_EQ(buffer.Stride(), 12);
    ASSERT_TRUE(buffer.Reallocate({3, 3, 3, 9}));
    EXPECT_EQ(buffer.Data(), nullptr) << "no width: no memory";
    buffer.Clear();
    EXPECT_EQ(buffer.Format(), fmtBGR24) << "the format stays";
}

TEST(GXPixelBuffer, SetBoundsKeepsTheOverlap) {
    TGXPixelBuffer buffer;
    ASSERT_TRUE(buffer.SetFormatAndBounds(fmtBGR24, {0, 0, 8, 8}));
    Fill(buffer, 7);
    std::uint8_t* memory = buffer.Data();
    ASSERT_TRUE(buffer.SetBounds({0, 0, 8, 8}, false));
    EXPECT_EQ(buffer.Data(), memory) << "same rectangle: same memory and content";
    EXPECT_EQ(buffer.Pixel(3, 3).B, 10);

    // With true the overlap 4..7 keeps its pixels, so (5, 6) still reads {5 + 7, 6, 7}, while (9,
    // 9) is new memory and zero.
    ASSERT_TRUE(buffer.SetBounds({4, 4, 12, 12}, true));
    EXPECT_EQ(buffer.Pixel(5, 6), (TBGRPixel{12, 6, 7}));
    EXPECT_EQ(buffer.Pixel(9, 9), TBGRPixel{});
}

TEST(GXPixelBuffer, ImpossibleSizesFailAndLeaveTheBufferAsItWas) {
    TGXPixelBuffer buffer;
    ASSERT_TRUE(buffer.SetFormatAndBounds(fmtBGR24, {0, 0, 4, 4}));
    Fill(buffer, 1);
    // A width of INT_MAX needs a stride past 32 bits, and INT_MIN..INT_MAX a width past any int;
    // both fail, and the bounds and the pixel {2 + 1, 3, 1} stay as they were.
    EXPECT_FALSE(buffer.SetBounds({0, 0, INT_MAX, 2}, false)) << "stride over 32 bits";
    EXPECT_FALSE(buffer.SetBounds({INT_MIN, INT_MIN, INT_MAX, INT_MAX}, false));
    EXPECT_EQ(buffer.GetBounds(), (TGXRect{0, 0, 4, 4}));
    EXPECT_EQ(buffer.Pixel(2, 3), (TBGRPixel{3, 3, 1}));
}

TEST(GXPixels, CopiesAtImageCoordinates) {
    TGXPixelBuffer a, b;
    ASSERT_TRUE(a.SetFormatAndBounds(fmtBGR24, {10, 10, 20, 20}));
    ASSERT_TRUE(b.SetFormatAndBounds(fmtBGR24, {15, 0, 40, 12}));
    Fill(a, 3);
    // Assign copies only where the bounds overlap, {15, 10, 20, 12}, at the same image
    // coordinates; the rest of b stays zero.
    b.Assign(a);
    EXPECT_EQ(b.Pixel(15, 10), a.Pixel(15, 10));
    EXPECT_EQ(b.Pixel(19, 11), a.Pixel(19, 11));
    EXPECT_EQ(b.Pixel(20, 11), TBGRPixel{});
    EXPECT_EQ(b.Pixel(15, 9), TBGRPixel{});

    TGXPixelBuffer source, target;
    ASSERT_TRUE(source.SetFormatAndBounds(fmtBGR24, {0, 0, 60, 60}));
    ASSERT_TRUE(target.SetFormatAndBounds(fmtBGR24, {0, 0, 30, 30}));
    Fill(source, 9);
    target.CopyRect(0, 0, source, {30, 20, 50, 40});
    EXPECT_EQ(target.Pixel(0, 0), source.Pixel(30, 20));
    EXPECT_EQ(target.Pixel(19, 19), source.Pixel(49, 39));
    EXPECT_EQ(target.Pixel(20, 20), TBGRPixel{});

    TGXPixelBuffer other;
    ASSERT_TRUE(other.SetFormatAndBounds(fmtBGRA32, {0, 0, 30, 30}));
    other.Assign(source); // formats differ: nothing
    EXPECT_EQ(other.PixelAddress(0, 0)[0], 0);
}

TEST(GXPixelMask, BoundsIncludeAndMerge) {
    TGXPixelMask mask;
    EXPECT_EQ(mask.ValueAddress(0, 0), nullptr);
    // Include grows an empty mask to the rectangle; Merge takes the union of the bounds and keeps
    // each mask's values.
    ASSERT_TRUE(mask.Include({5, 5, 6, 6}));
    EXPECT_EQ(mask.GetBounds(), (TGXRect{5, 5, 6, 6}));
    *mask.ValueAddress(5, 5) = 7;

    TGXPixelMask other;
    ASSERT_TRUE(other.SetBounds(0, 0, 3, 3));
    *other.ValueAddress(1, 1) = 200;
    ASSERT_TRUE(mask.Merge(other));
    EXPECT_EQ(mask.GetBounds(), (TGXRect{0, 0, 6, 6}));
    EXPECT_EQ(*mask.ValueAddress(5, 5), 7);
    EXPECT_EQ(*mask.ValueAddress(1, 1), 200);
    EXPECT_EQ(*mask.ValueAddress(4, 4), 0);
    EXPECT_EQ(mask.ValueAddress(6, 0), nullptr) << "Left + Width is outside";

    ASSERT_TRUE(other.SetBounds(0, 0, 3, 3));
    *other.ValueAddress(0, 0) = 3;
    ASSERT_TRUE(mask.Merge(other));
    EXPECT_EQ(*mask.ValueAddress(1, 1), 200) << "only larger values win";

    // SetBounds takes left, top, width and height; a negative width leaves no width and no memory.
    ASSERT_TRUE(mask.SetBounds(2, 2, -4, 5));
    EXPECT_EQ(mask.Width(), 0);
    EXPECT_EQ(mask.Data(), nullptr);
}

} // namespace
