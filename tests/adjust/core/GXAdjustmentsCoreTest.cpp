// The plain parts of the adjustments: the crop rectangle's geometry, the sizes a resize may ask
// for and the tone table.
#include "adjust/core/GXCropGeometry.h"
#include "adjust/core/GXResizeGeometry.h"
#include "adjust/core/GXToneCurve.h"

#include <gtest/gtest.h>

namespace {

// Checks the pure functions behind cropping, resizing and tone tables against this 100 by 80
// picture and small hand-filled buffers. Rectangles are written left, top, right, bottom, as the
// first span case shows. The crop tests cover drawing, dragging, hit-testing handles and
// darkening; the tone tests build lookup tables; the resize tests bound proportional sides.
const TGXRect kImage{0, 0, 100, 80};

TEST(GXCropGeometry, DrawingMovingAndResizingTheRectangle) {
    // The corners may come in either order; one past the picture is clipped, so (150, 120) becomes
    // (100, 80).
    EXPECT_EQ(GXCropSpan({10, 10}, {20, 30}, kImage), (TGXRect{10, 10, 20, 30}));
    EXPECT_EQ(GXCropSpan({20, 30}, {10, 10}, kImage), (TGXRect{10, 10, 20, 30}));
    EXPECT_EQ(GXCropSpan({90, 70}, {150, 120}, kImage), (TGXRect{90, 70, 100, 80}))
        << "clipped at the picture's edge";

    const TGXRect start{10, 10, 30, 40};
    struct TCase {
        const char* Name;
        int Handle;
        std::int32_t Dx, Dy;
        TGXRect Expected;
    };
    // Moving keeps the size: against the border the 20 by 30 rectangle stops with left 0 and
    // bottom 80. When an edge reaches or passes its opposite, as left 10 + 30 = 40 past right 30,
    // or top 10 + 30 = 40 onto bottom 40, the last argument comes back instead.
    const TCase cases[] = {
        {"moved", chInside, 5, 7, {15, 17, 35, 47}},
        {"moved against the border", chInside, -50, 100, {0, 50, 20, 80}},
        {"right edge", chRight, 10, 0, {10, 10, 40, 40}},
        {"top-left corner", chTopLeft, -4, 3, {6, 13, 30, 40}},
        {"bottom past the picture", chBottom, 0, 100, {10, 10, 30, 80}},
        {"left edge past the right one", chLeft, 30, 0, {12, 12, 25, 25}},
        {"top edge onto the bottom one", chTop, 0, 30, {12, 12, 25, 25}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(GXCropDrag(start, c.Handle, c.Dx, c.Dy, kImage, {12, 12, 25, 25}), c.Expected)
            << c.Name;
}

TEST(GXCropGeometry, HandlesAreHitInTheirOrderAndTheOutsideDarkens) {
    const TGXRect s{100, 100, 200, 160};
    EXPECT_EQ(GXCropHitTest(s, {100, 100}), chTopLeft);
    // With the default size the top handle still catches (150, 96), four pixels above the edge.
    EXPECT_EQ(GXCropHitTest(s, {150, 96}), chTop);
    EXPECT_EQ(GXCropHitTest(s, {204, 130}), chRight) << "a handle sticks out of the rectangle";
    EXPECT_EQ(GXCropHitTest(s, {150, 130}), chInside);
    EXPECT_EQ(GXCropHitTest(s, {50, 50}), chNone);
    // In a tiny rectangle the squares overlap: the corner tried first wins.
    EXPECT_EQ(GXCropHitTest({10, 10, 14, 14}, {12, 12}), chTopLeft);
    // At a scale above 1 the squares keep their size on the screen, odd so that they have a
    // middle: the hit area grows with them.
    EXPECT_EQ(GXCropHandleSide(1), kGXCropHandleSize);
    EXPECT_EQ(GXCropHandleSide(0), kGXCropHandleSize);
    EXPECT_EQ(GXCropHandleSide(1.25), 11);
    EXPECT_EQ(GXCropHandleSide(1.5), 15);
    EXPECT_EQ(GXCropHandleSide(2), 19);
    EXPECT_EQ(GXCropHitTest(s, {150, 92}), chNone);
    // With side 19 the top handle reaches nine pixels above the edge: rows 92 and 91 hit, row 90
    // does not.
    EXPECT_EQ(GXCropHitTest(s, {150, 92}, GXCropHandleSide(2)), chTop);
    EXPECT_EQ(GXCropHitTest(s, {150, 91}, GXCropHandleSide(2)), chTop);
    EXPECT_EQ(GXCropHitTest(s, {150, 90}, GXCropHandleSide(2)), chNone);

    TGXPixelBuffer canvas;
    ASSERT_TRUE(canvas.SetFormatAndBounds(fmtBGR24, {0, 0, 10, 10}));
    for (std::int32_t y = 0; y < 10; ++y)
        for (std::int32_t x = 0; x < 10; ++x)
            canvas.Pixel(x, y) = {200, 100, 0};
    // Blue 200 loses 200 · 92 / 256 truncated to 71, leaving 129; green 100 loses 35, leaving 65;
    // red 0 stays.
    GXDarkenOutside(canvas, {0, 0, 10, 10}, {2, 2, 8, 8}, {0, 0, 10, 10});
    EXPECT_EQ(canvas.Pixel(0, 0), (TBGRPixel{129, 65, 0})) << "c − c · 92 / 256";
    EXPECT_EQ(canvas.Pixel(5, 5), (TBGRPixel{200, 100, 0})) << "the rectangle stays";
}

TEST(GXToneCurve, TheTablesOfBrightnessAndContrast) {
    // Each table comes from the two points the brightness and contrast give; a return of 0 marks
    // success.
    const auto table = [](std::int32_t B, std::int32_t C) {
        TGXPoint p1, p2;
        GXBrightnessContrastPoints(B, C, p1, p2);
        TGXLUT lut;
        EXPECT_EQ(GXBuildLineTable({p1, p2}, 255, lut), 0);
        return lut;
    };
    const TGXLUT identity = table(0, 0);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(identity[std::size_t(i)], i);
    const TGXLUT brighter = table(50, 0);
    EXPECT_EQ(brighter[0], 50);
    EXPECT_EQ(brighter[205], 255);
    EXPECT_EQ(brighter[230], 255);
    // Contrast −127 squeezes every input to 127 or 128, while +127 jumps from 0 to 255 between 127
    // and 128.
    const TGXLUT flat = table(0, -127);
    EXPECT_EQ(flat[0], 127);
    EXPECT_EQ(flat[127], 127);
    EXPECT_EQ(flat[128], 128);
    EXPECT_EQ(flat[255], 128);
    const TGXLUT steep = table(0, 127);
    EXPECT_EQ(steep[127], 0);
    EXPECT_EQ(steep[128], 255);

    // Seeded with values so the check below shows that a failed build with three points clears the
    // table.
    TGXLUT lut{1, 2, 3};
    EXPECT_EQ(GXBuildLineTable({{0, 0}, {1, 1}, {2, 2}}, 255, lut), GX_E_FAIL);
    EXPECT_TRUE(lut.empty());
}

TEST(GXToneCurve, AutoCorrectionFindsTheRecordPixelsRange) {
    TGXPixelBuffer picture;
    ASSERT_TRUE(picture.SetFormatAndBounds(fmtBGR24, {0, 0, 2, 1}));
    picture.Pixel(0, 0) = {30, 20, 10}; // R 10, G 20, B 30
    picture.Pixel(1, 0) = {250, 230, 240};
    std::int32_t lo = 0, hi = 0;
    // The bounds are the smallest and largest channel values over every pixel, here red 10 and
    // blue 250.
    GXAutoCorrectionRange(picture, lo, hi);
    EXPECT_EQ(lo, 10);
    EXPECT_EQ(hi, 250);
    // What the tool makes of it.
    EXPECT_EQ(127 - (lo + hi) / 2, -3);
    EXPECT_EQ((lo - hi + 256) / 2, 8);

    // Black and white only: nothing found, the full range.
    picture.Pixel(0, 0) = {0, 0, 0};
    picture.Pixel(1, 0) = {255, 255, 255};
    GXAutoCorrectionRange(picture, lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 255);
}

TEST(GXResizeGeometry, TheProportionalSideAndTheLargestSideThatKeepsItInRange) {
    struct TCase {
        std::int32_t Side, Other, NewSide;
        std::int64_t Proportional;
    };
    const TCase proportional[] = {
        {4000, 3000, 1000, 750},
        {3000, 4000, 100, 133},        // 133.33 down
        {3, 2, 1, 1},                  // 0.67 up
        {400, 300, 2, 2},              // 1.5: halves go up
        {1000, 1, 1, 1},               // never below 1
        {100, 1000, 32767, 327670},    // beyond the largest side, told as it is
        {1, 40000, 32767, 1310680000}, // no overflow
    };
    // The result is other · new / side rounded half up and never below 1, so 4000 · 100 / 3000 =
    // 133.33 gives 133; sides past the largest come back unclamped.
    for (const TCase& c : proportional)
        EXPECT_EQ(GXProportionalSide(c.Side, c.Other, c.NewSide), c.Proportional)
            << c.Side << "x" << c.Other << " to " << c.NewSide;

    struct TLargest {
        std::int32_t Side, Other, Largest;
    };
    const TLargest largest[] = {
        {100, 1000, 3276},             // its other side 32760; 3277 would give 32770
        {1000, 100, kGXMaxResizeSide}, // a wide picture is held by its own side
        {1, 1, kGXMaxResizeSide},
        {1, 40000, 1}, // no side fits: the smallest
    };
    // The largest side is the biggest whose other side stays within kGXMaxResizeSide, or 1 when
    // none does; between those ends, n must fit and n + 1 must not.
    for (const TLargest& c : largest) {
        const std::int32_t n = GXLargestProportionalSide(c.Side, c.Other);
        EXPECT_EQ(n, c.Largest) << c.Side << "x" << c.Other;
        if (n > 1 && n < kGXMaxResizeSide) {
            EXPECT_LE(GXProportionalSide(c.Side, c.Other, n), kGXMaxResizeSide);
            EXPECT_GT(GXProportionalSide(c.Side, c.Other, n + 1), kGXMaxResizeSide);
        }
    }
}

} // namespace
