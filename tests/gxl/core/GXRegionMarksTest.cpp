// The marks of region repair: strokes as swept discs, loops filled, marks taken away.
#include "gxl/core/GXRegionMarks.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The distance from P to the segment A-B.
double Distance(double Px, double Py, const TGXPoint& A, const TGXPoint& B) {
    const double dx = B.X - A.X, dy = B.Y - A.Y, lengthSq = dx * dx + dy * dy;
    double t = lengthSq > 0 ? ((Px - A.X) * dx + (Py - A.Y) * dy) / lengthSq : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(Px - (A.X + t * dx), Py - (A.Y + t * dy));
}

// A stroke marks exactly the pixels whose centres lie within half its size of the segment,
// whatever its direction and length, and says where it touched.
TEST(GXRegionMarks, ASegmentMarksExactlyTheSweptDisc) {
    struct TCase {
        TGXPoint From, To;
        std::int32_t Size;
    };
    for (const TCase& c : {TCase{{10, 40}, {110, 40}, 10}, TCase{{5, 5}, {100, 70}, 7},
                           TCase{{60, 10}, {62, 70}, 1}, TCase{{30, 30}, {30, 30}, 25},
                           TCase{{-20, 40}, {140, 35}, 30}, TCase{{90, 75}, {20, 2}, 4}}) {
        SCOPED_TRACE(testing::Message() << c.From.X << "," << c.From.Y << " -> " << c.To.X << ","
                                        << c.To.Y << " size " << c.Size);
        TGXRegionMarks marks;
        ASSERT_TRUE(marks.SetSize(120, 80));
        const TGXRect touched = marks.PaintSegment(c.From, c.To, c.Size, true);
        const double radius = c.Size / 2.0;
        for (std::int32_t y = 0; y < 80; ++y)
            for (std::int32_t x = 0; x < 120; ++x) {
                const double d = Distance(x, y, c.From, c.To);
                if (std::abs(d - radius) < 1e-6)
                    continue; // on the rim: either is right
                ASSERT_EQ(marks.At(x, y), d < radius) << x << ", " << y;
                if (marks.At(x, y)) {
                    ASSERT_TRUE(touched.Contains(x, y)) << x << ", " << y;
                }
            }
        EXPECT_TRUE(touched == marks.MarkedBounds());
    }
}

TEST(GXRegionMarks, UnmarkingTakesAwayOnlyItsStroke) {
    TGXRegionMarks marks;
    ASSERT_TRUE(marks.SetSize(50, 50));
    marks.PaintSegment({10, 25}, {40, 25}, 20, true);
    const std::int64_t before = marks.Count();
    marks.PaintSegment({25, 0}, {25, 49}, 4, false);
    EXPECT_FALSE(marks.At(25, 25));
    EXPECT_FALSE(marks.At(24, 20));
    EXPECT_TRUE(marks.At(22, 25));
    EXPECT_TRUE(marks.At(28, 25));
    EXPECT_LT(marks.Count(), before);
    marks.Clear();
    EXPECT_TRUE(marks.IsEmpty());
    EXPECT_EQ(marks.Count(), 0);
}

// A loop is closed from its last point to its first and filled inside, either way round and
// when it crosses itself; its outline is marked too.
TEST(GXRegionMarks, ALoopClosesAndFillsItsInside) {
    TGXRegionMarks marks;
    ASSERT_TRUE(marks.SetSize(100, 100));
    // Three sides drawn; the fourth (x = 20) is the closing one.
    const TGXRect area = marks.FillOutline({{20, 20}, {60, 20}, {60, 60}, {20, 60}}, true);
    for (std::int32_t y = 0; y < 100; ++y)
        for (std::int32_t x = 0; x < 100; ++x)
            ASSERT_EQ(marks.At(x, y), x >= 20 && x <= 60 && y >= 20 && y <= 60) << x << ", " << y;
    EXPECT_TRUE(area == (TGXRect{20, 20, 61, 61}));

    // Anticlockwise, and a figure of eight: both lobes are inside.
    marks.Clear();
    marks.FillOutline({{70, 70}, {70, 90}, {90, 90}, {90, 70}}, true);
    EXPECT_TRUE(marks.At(80, 80));
    marks.Clear();
    marks.FillOutline({{10, 10}, {40, 40}, {40, 10}, {10, 40}}, true);
    EXPECT_TRUE(marks.At(38, 25));
    EXPECT_TRUE(marks.At(12, 25));
    EXPECT_FALSE(marks.At(25, 12));

    // Taken away the same way; a loop reaching off the picture is clipped.
    marks.Clear();
    marks.PaintSegment({0, 50}, {99, 50}, 30, true);
    marks.FillOutline({{-10, -10}, {50, -10}, {50, 110}, {-10, 110}}, false);
    EXPECT_FALSE(marks.At(30, 50));
    EXPECT_TRUE(marks.At(70, 50));
}

} // namespace
