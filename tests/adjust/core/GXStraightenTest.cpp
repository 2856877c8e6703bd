// Straightening's plain parts: the leveling angle of a drawn line, the largest upright
// rectangle in a turned picture, the Lanczos turn itself, and the crop ratios' whole sizes.
#include "adjust/core/GXStraighten.h"

#include "adjust/core/GXCropGeometry.h"
#include "support/HorizonPicture.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

// Used only to turn degrees into radians, in CornersInside and in the slopes of the leveling
// cases.
constexpr double kPi = std::numbers::pi;

// Independently of the code under test: the four corners of a W × H rectangle centred on the
// turned picture, turned back, lie within the picture's half sides.
bool CornersInside(int SW, int SH, double Degrees, int W, int H) {
    // The angle is converted once; c and s serve all four corners.
    const double a = Degrees * kPi / 180, c = std::cos(a), s = std::sin(a);
    for (const int sx : {-1, 1})
        for (const int sy : {-1, 1}) {
            // sx and sy give the four signs, so (qx, qy) runs over the corners of the W × H
            // rectangle centred on the origin.
            const double qx = sx * W / 2.0, qy = sy * H / 2.0;
            // Turns the corner back by the angle. At 0 degrees, c = 1 and s = 0, so a 640 × 480
            // corner stays at (±320, ±240), exactly on the half sides.
            const double px = c * qx + s * qy, py = -s * qx + c * qy;
            // The 1e-7 slack lets a corner lying exactly on an edge count as inside, so a
            // full-size rectangle at angle 0 passes despite floating-point rounding.
            if (std::fabs(px) > SW / 2.0 + 1e-7 || std::fabs(py) > SH / 2.0 + 1e-7)
                return false;
        }
    return true;
}

// GXLevelingAngle is expected to return the turn that makes the drawn line level or upright,
// whichever is nearer, with the sign opposite to the line's own slope in these coordinates.
TEST(GXStraighten, LevelingAngleOfDrawnLines) {
    struct TCase {
        double X1, Y1, X2, Y2, Expected;
    };
    // With t = tan 2.7°, a run of 100 and a rise of 100·t is a line exactly 2.7° off level, and
    // 100·t across for 100 down is exactly 2.7° off upright.
    const double t = std::tan(2.7 * kPi / 180);
    const TCase cases[] = {
        {0, 0, 100, 0, 0},           // level already
        {0, 0, 100, 100 * t, -2.7},  // falls to the right: turned back
        {100, 100 * t, 0, 0, -2.7},  // drawn the other way: the same line
        {0, 0, 100, -100 * t, 2.7},  // rises to the right
        {0, 0, 100 * t, 100, 2.7},   // nearer upright: made upright
        {0, 0, -100 * t, 100, -2.7}, // leaning the other way
        {0, 0, 0, -50, 0},           // upright already
        {0, 0, 100, 100, -45},       // exactly diagonal: level wins
        {5, 5, 5, 5, 0},             // no length
    };
    // The streamed points identify which case failed. Swapping the end points must give the same
    // answer, and a zero-length line must give 0.
    for (const TCase& c : cases)
        EXPECT_NEAR(GXLevelingAngle(c.X1, c.Y1, c.X2, c.Y2), c.Expected, 1e-9)
            << c.X1 << "," << c.Y1 << " to " << c.X2 << "," << c.Y2;
}

// The result must contain no point outside the picture, must fail to fit if one pixel wider or
// taller, and must match a brute-force search for the largest area.
TEST(GXStraighten, LargestUprightRectangleIsInsideAndMaximal) {
    const std::pair<int, int> sizes[] = {{640, 480}, {480, 640}, {1000, 90}, {90, 1000},
                                         {50, 50},   {7, 3},     {1, 1}};
    // Tiny angles, both signs and exactly ±45° are included, since ±45° is where a square
    // picture's inner rectangle is smallest.
    const double angles[] = {0, 0.1, -0.1, 2.7, -3, 10, -17.5, 30, 44.9, 45, -45};
    for (const auto& [sw, sh] : sizes)
        for (const double angle : angles) {
            SCOPED_TRACE(testing::Message() << sw << "x" << sh << " at " << angle);
            int w = 0, h = 0;
            GXLargestUprightSize(sw, sh, angle, w, h);
            // With no turn, the whole picture is the answer.
            if (angle == 0) {
                EXPECT_EQ(w, sw);
                EXPECT_EQ(h, sh);
            }
            // An empty result is accepted only when sw·sh ≤ 1, i.e. the 1 × 1 picture. The size
            // checks that follow would be meaningless for it, hence the continue.
            if (w == 0 || h == 0) {
                // Only a picture too small for any whole pixel at that angle.
                EXPECT_LE(sw * sh, 1);
                continue;
            }
            EXPECT_TRUE(CornersInside(sw, sh, angle, w, h)) << w << "x" << h;
            // Per-side maximality: neither side can grow by one pixel.
            EXPECT_FALSE(CornersInside(sw, sh, angle, w + 1, h)) << "one wider fits";
            EXPECT_FALSE(CornersInside(sw, sh, angle, w, h + 1)) << "one taller fits";
            // Maximal by area, searched the other way round: every height with its widest width.
            long best = 0;
            // For each height from 1, the width is grown while the rectangle still fits. The
            // search stops at the first height with no width, and twice the longer side bounds the
            // loop.
            for (int hh = 1; hh <= std::max(sw, sh) * 2; ++hh) {
                int ww = 0;
                while (CornersInside(sw, sh, angle, ww + 1, hh))
                    ++ww;
                // Areas are kept in long so the products can't overflow int.
                best = std::max<long>(best, long(ww) * hh);
                if (ww == 0)
                    break;
            }
            // Equal areas show that the function is maximal by area, not just locally on each
            // side.
            EXPECT_EQ(long(w) * h, best);
        }
}

// GXProportionalUprightSize keeps the picture's own ratio. The test checks that it fits, is exact
// or nearly exact in proportion, and is never larger than the unconstrained largest rectangle.
TEST(GXStraighten, TheRectangleOfThePicturesProportionsIsInsideAndAsLargeAsItsScaleAllows) {
    const std::pair<int, int> sizes[] = {{640, 480}, {480, 640}, {1000, 90},
                                         {90, 1000}, {50, 50},   {4001, 3000}};
    const double angles[] = {0, 0.1, 2.7, -3, 17.5, 45, -45};
    for (const auto& [sw, sh] : sizes)
        for (const double angle : angles) {
            SCOPED_TRACE(testing::Message() << sw << "x" << sh << " at " << angle);
            int w = 0, h = 0;
            GXProportionalUprightSize(sw, sh, angle, w, h);
            if (angle == 0) {
                EXPECT_EQ(w, sw);
                EXPECT_EQ(h, sh);
            }
            // ASSERT rather than EXPECT: a zero side would make the checks below meaningless.
            ASSERT_GT(w, 0);
            ASSERT_GT(h, 0);
            EXPECT_TRUE(CornersInside(sw, sh, angle, w, h)) << w << "x" << h;
            // The picture's ratio in lowest terms; for example, 640 × 480 reduces to 4:3. Which
            // branch applies depends on whether both terms are within kGXExactRatioTerm.
            const TGXCropRatio r = GXReducedRatio({sw, sh});
            if (r.Width <= kGXExactRatioTerm && r.Height <= kGXExactRatioTerm) {
                // Exactly the proportion, and one step more does not fit.
                EXPECT_EQ(long(w) * sh, long(h) * sw) << w << "x" << h;
                // The next exact size adds one reduced step to each side, and that must no longer
                // fit.
                EXPECT_FALSE(CornersInside(sw, sh, angle, w + r.Width, h + r.Height));
            } else {
                // The proportion to within the rounding of each side.
                EXPECT_LE(std::abs(long(w) * sh - long(h) * sw), long(std::max(sw, sh)))
                    << w << "x" << h;
                // The larger-terms branch can only be tested for one pixel more on both sides.
                EXPECT_FALSE(CornersInside(sw, sh, angle, w + 1, h + 1)) << "one larger fits";
            }
            int largestW = 0, largestH = 0;
            GXLargestUprightSize(sw, sh, angle, largestW, largestH);
            // Areas compared in long, because 4001 × 3000 products exceed int range.
            EXPECT_LE(long(w) * h, long(largestW) * largestH) << "never more than the largest";
        }
}

// Runs the whole path: a line drawn on a horizon tilted 2.7°, the leveling angle, the largest crop
// at that angle, then the turn, which must leave the edge level.
TEST(GXStraighten, ALineAlongATiltedHorizonMakesItLevel) {
    const int w = 400, h = 300;
    TGXPixelBuffer tilted;
    fixtures::Horizon(w, h, 2.7, tilted);
    // The fixture's measure is first checked on the tilted picture, so that its later reading on
    // the level picture can be relied on.
    EXPECT_NEAR(fixtures::EdgeAngle(tilted), 2.7, 0.05) << "the measure itself";
    // The line as the user would draw it: two points on the edge, near its ends.
    const double angle = GXLevelingAngle(40, fixtures::HorizonAt(w, h, 2.7, 40), 360,
                                         fixtures::HorizonAt(w, h, 2.7, 360));
    // Both points lie exactly on the tilted edge, so the angle is exact to 1e-9.
    EXPECT_NEAR(angle, -2.7, 1e-9);
    int cw = 0, ch = 0;
    // The crop size comes from the same angle that is passed to the turn below.
    GXLargestUprightSize(w, h, angle, cw, ch);
    TGXPixelBuffer level;
    std::vector<std::uint8_t> outside;
    // outside receives one mark per output pixel, 1 where its sample fell off the source. The last
    // argument is the thread count, as the 1- and 2-thread comparison below shows.
    ASSERT_TRUE(GXTurnPixels(tilted, angle, cw, ch, level, &outside, 2));
    EXPECT_EQ(level.Width(), cw);
    // The looser 0.1 tolerance allows for resampling blur on the turned edge.
    EXPECT_NEAR(fixtures::EdgeAngle(level), 0.0, 0.1);
    // A crop from GXLargestUprightSize must sample only inside the source.
    EXPECT_EQ(std::count(outside.begin(), outside.end(), 1), 0)
        << "the largest upright rectangle lies wholly on the picture";
}

// Checks three things: a turn of 0° at the same size copies pixels unchanged, off-picture corners
// are marked, and thread count does not change the result.
TEST(GXStraighten, TurnCopiesExactlyAtZeroAndMarksTheCorners) {
    TGXPixelBuffer source;
    // 37 × 23 with distinct channels (x·7, y·11, x^y), so any shifted or blended pixel would
    // differ from its source.
    ASSERT_TRUE(source.SetFormatAndBounds(fmtBGR24, {0, 0, 37, 23}));
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x)
            source.Pixel(x, y) = {std::uint8_t(x * 7), std::uint8_t(y * 11), std::uint8_t(x ^ y)};
    TGXPixelBuffer same;
    // No interpolation must happen at 0°; every pixel must match exactly.
    ASSERT_TRUE(GXTurnPixels(source, 0, 37, 23, same, nullptr, 1));
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x)
            ASSERT_EQ(same.Pixel(x, y), source.Pixel(x, y)) << x << "," << y;
    // The canvas kept: the corners are outside, the middle inside; the same for any threads.
    std::vector<std::uint8_t> one, two;
    TGXPixelBuffer a, b;
    // The same 20° turn on one thread and on two threads; the marks and the pixels must be
    // identical.
    ASSERT_TRUE(GXTurnPixels(source, 20, 37, 23, a, &one, 1));
    ASSERT_TRUE(GXTurnPixels(source, 20, 37, 23, b, &two, 2));
    EXPECT_EQ(one, two);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x)
            ASSERT_EQ(a.Pixel(x, y), b.Pixel(x, y));
    // Index 0 is the top-left pixel and the last index is the bottom-right; at 20° on the full
    // canvas both fall off the picture.
    EXPECT_EQ(one[0], 1);
    EXPECT_EQ(one[one.size() - 1], 1);
    // 11·37 + 18 is row 11, column 18, the centre of 37 × 23, which always stays on the picture.
    EXPECT_EQ(one[11 * 37 + 18], 0);
    TGXPixelBuffer none;
    // An empty source fails. The outside vector and thread count are left to their defaults here.
    EXPECT_FALSE(GXTurnPixels(none, 3, 10, 10, a)) << "no pixels";
    // The opacity turns the same way; the corners become transparent.
    TGXAlphaPlane alpha, turned;
    // Every pixel starts fully opaque, so any 0 after the turn comes from the turn alone.
    ASSERT_TRUE(alpha.SetSize(37, 23, 255));
    ASSERT_TRUE(GXTurnAlpha(alpha, 20, 37, 23, turned, 1));
    // The corner fell off the picture, so it becomes transparent; the centre stays 255.
    EXPECT_EQ(turned.At(0, 0), 0);
    EXPECT_EQ(turned.At(18, 11), 255);
}

// With opacity weighting, a fully transparent colour must not tint visible pixels near the seam.
// The same turn without weighting serves as a control that shows the tint.
TEST(GXStraighten, ColoursOfTransparentPixelsDoNotBleedIntoWhatShows) {
    // Opaque blue on the left, fully transparent red on the right.
    TGXPixelBuffer source;
    ASSERT_TRUE(source.SetFormatAndBounds(fmtBGR24, {0, 0, 40, 30}));
    TGXAlphaPlane alpha;
    ASSERT_TRUE(alpha.SetSize(40, 30));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool shown = x < 20;
            // TBGRPixel lists blue first, so {255, 0, 0} is blue and {0, 0, 255} is red.
            source.Pixel(x, y) = shown ? TBGRPixel{255, 0, 0} : TBGRPixel{0, 0, 255};
            alpha.Row(y)[x] = shown ? 255 : 0;
        }
    TGXPixelBuffer turned, plain;
    TGXAlphaPlane turnedAlpha, plainAlpha;
    // Turned three ways from the same source: colour weighted by opacity, opacity alone, and
    // colour without opacity.
    ASSERT_TRUE(GXTurnWithAlpha(source, alpha, 10, 40, 30, turned, turnedAlpha, nullptr, 1));
    ASSERT_TRUE(GXTurnAlpha(alpha, 10, 40, 30, plainAlpha, 1));
    ASSERT_TRUE(GXTurnPixels(source, 10, 40, 30, plain, nullptr, 1));
    int edge = 0, bled = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            // Weighting the colour must not change the turned opacity.
            ASSERT_EQ(turnedAlpha.At(x, y), plainAlpha.At(x, y)) << x << "," << y;
            if (turnedAlpha.At(x, y) == 0)
                continue;
            // Any pixel that shows at all may carry at most 1 of red, allowing for rounding.
            EXPECT_LE(turned.Pixel(x, y).R, 1) << "red bleeds in at " << x << "," << y;
            // Partly transparent pixels form the seam; edge counts them, and bled counts those
            // where the unweighted turn took up red.
            if (turnedAlpha.At(x, y) < 255) {
                ++edge;
                bled += plain.Pixel(x, y).R > 1;
            }
        }
    // Guards against a seam so thin that the red check above would pass trivially.
    EXPECT_GT(edge, 20) << "the edge is there";
    // If the unweighted turn showed no red either, the weighted check would prove nothing.
    EXPECT_GT(bled, edge / 2) << "unweighted, the red would show: the test sees it";
    TGXAlphaPlane wrong;
    ASSERT_TRUE(wrong.SetSize(10, 10));
    // The 10 × 10 opacity does not match the 40 × 30 picture, so the call fails.
    EXPECT_FALSE(GXTurnWithAlpha(source, wrong, 10, 40, 30, turned, turnedAlpha))
        << "an opacity of another size";
}

// GXRatioSize turns a dragged size into a whole size of the ratio within a bound. Small reduced
// ratios give exact multiples; large ones give the nearest rounded height.
TEST(GXCropRatio, WholeSizesForPicturesAndRatios) {
    const std::pair<int, int> pictures[] = {{640, 480}, {480, 640}, {100, 100},
                                            {37, 1000}, {1000, 37}, {4001, 3000}};
    const TGXCropRatio ratios[] = {{1, 1}, {3, 2}, {4, 3},  {5, 4},       {16, 9}, {2, 3},
                                   {3, 4}, {4, 5}, {9, 16}, {4001, 3000}, {8, 6}};
    for (const auto& [pw, ph] : pictures)
        for (const TGXCropRatio& ratio : ratios) {
            SCOPED_TRACE(testing::Message()
                         << pw << "x" << ph << " at " << ratio.Width << ":" << ratio.Height);
            // For example, {8, 6} reduces to {4, 3}; the {4001, 3000} case stays as it is, since
            // those terms share no factor.
            const TGXCropRatio r = GXReducedRatio(ratio);
            int w = 0, h = 0;
            // Dragged over the whole picture: the largest of the ratio that fits.
            GXRatioSize(ratio, pw, ph, pw, ph, w, h);
            ASSERT_GT(w, 0);
            EXPECT_LE(w, pw);
            EXPECT_LE(h, ph);
            if (r.Width <= kGXExactRatioTerm && r.Height <= kGXExactRatioTerm) {
                // Exact ratio by cross-multiplication, in 64 bits. Together with w % r.Width == 0,
                // this means the size is a whole number of reduced steps.
                EXPECT_EQ(std::int64_t{w} * r.Height, std::int64_t{h} * r.Width) << w << "x" << h;
                EXPECT_EQ(w % r.Width, 0);
                EXPECT_TRUE(w + r.Width > pw || h + r.Height > ph) << "one step more fits";
            } else {
                // The nearest height, halves up.
                EXPECT_LE(std::fabs(h - double(w) * r.Height / r.Width), 0.5);
                // Growth stops only when one side reaches its bound.
                EXPECT_TRUE(w == pw || h == ph || h + 1 > ph) << w << "x" << h;
            }
        }
    EXPECT_EQ(GXReducedRatio({8, 6}), (TGXCropRatio{4, 3}));
    int w = 0, h = 0;
    // The dragged size 10 × 2 is under one 16 × 9 step, yet one whole step is still returned.
    GXRatioSize({16, 9}, 10, 2, 1000, 1000, w, h);
    EXPECT_EQ(std::pair(w, h), std::pair(16, 9)) << "at least one step";
    // 100 / 16 = 6.25, so 6 steps are taken: 6·16 = 96 and 6·9 = 54.
    GXRatioSize({16, 9}, 100, 10, 1000, 1000, w, h);
    EXPECT_EQ(std::pair(w, h), std::pair(96, 54)) << "the wider side decides, to the nearest step";
    // A bound 10 wide can't hold a 16-wide step, so both sides are 0.
    GXRatioSize({16, 9}, 100, 100, 10, 1000, w, h);
    EXPECT_EQ(std::pair(w, h), std::pair(0, 0)) << "not one step fits";
    // An empty ratio keeps the dragged width of 30 and clamps the height of 500 to the bound of
    // 100.
    GXRatioSize({}, 30, 500, 100, 100, w, h);
    EXPECT_EQ(std::pair(w, h), std::pair(30, 100)) << "free: only bounded";
}

TEST(GXCropRatio, DrawingAndDraggingKeepTheRatio) {
    const TGXRect image{0, 0, 200, 100};
    const TGXCropRatio r{3, 2};
    // Rectangles are left, top, right, bottom. Dragging from (10, 10) to (70, 20) gives width 60,
    // so 3:2 makes the height 40 and the bottom 50.
    EXPECT_EQ(GXCropRatioSpan({10, 10}, {70, 20}, image, r), (TGXRect{10, 10, 70, 50}));
    // The top edge limits the height to 50, so the width is 75 and the left edge is 100 − 75 = 25.
    EXPECT_EQ(GXCropRatioSpan({100, 50}, {0, 0}, image, r), (TGXRect{25, 0, 100, 50}))
        << "up and left, stopped by the top edge";
    // With a free ratio, the drawn span is kept as it is.
    EXPECT_EQ(GXCropRatioSpan({10, 10}, {70, 20}, image, {}), (TGXRect{10, 10, 70, 20}));
    const TGXRect start{30, 30, 90, 70}; // 60 × 40
    struct TCase {
        const char* Name;
        int Handle;
        int Dx, Dy;
    };
    const TCase cases[] = {{"bottom-right out", chBottomRight, 30, 0},
                           {"top-left in", chTopLeft, 12, 12},
                           {"top-right past the top", chTopRight, 40, -60},
                           {"bottom-left", chBottomLeft, -20, 5},
                           {"right edge", chRight, 15, 0},
                           {"left edge", chLeft, -9, 0},
                           {"bottom edge", chBottom, 0, 20},
                           {"top edge", chTop, 0, -8}};
    for (const TCase& c : cases) {
        // Whichever handle is dragged, the result must keep exactly 3:2 (width·2 = height·3) and
        // lie wholly on the image.
        const TGXRect got = GXCropRatioDrag(start, c.Handle, c.Dx, c.Dy, image, start, r);
        EXPECT_EQ(got.Width() * 2, got.Height() * 3) << c.Name;
        TGXRect inside;
        // Containment is tested as: the intersection with the image exists and equals the
        // rectangle.
        EXPECT_TRUE(IntersectRect(inside, got, image) && inside == got) << c.Name;
    }
    // The inside handle moves the rectangle by (5, 5) without changing its size.
    EXPECT_EQ(GXCropRatioDrag(start, chInside, 5, 5, image, start, r), (TGXRect{35, 35, 95, 75}));
    // Dragging the right edge 70 left, past the left edge 60 away, would turn the rectangle inside
    // out, so the starting rectangle comes back.
    EXPECT_EQ(GXCropRatioDrag(start, chRight, -70, 0, image, start, r), start)
        << "inside out keeps the last shape";
}

} // namespace
