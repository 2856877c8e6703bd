// The stamps of a stroke along the pointer's way: even spacing across pointer reports, no gaps
// whatever the reports, nothing repeated.
#include "gxl/core/GXStrokeSpacer.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace {

double Distance(const TGXPoint& A, const TGXPoint& B) {
    return std::hypot(double(A.X) - B.X, double(A.Y) - B.Y);
}

// The whole stroke through Points (the first is the press): every stamp, the last one included.
std::vector<TGXPoint> Stroke(const std::vector<TGXPoint>& Points, std::int32_t Spacing) {
    TGXStrokeSpacer spacer;
    spacer.Start(Points.front());
    std::vector<TGXPoint> all{Points.front()}, stamps;
    for (std::size_t i = 1; i < Points.size(); ++i) {
        spacer.MoveTo(Points[i], Spacing, stamps);
        all.insert(all.end(), stamps.begin(), stamps.end());
    }
    TGXPoint last;
    if (spacer.Finish(last))
        all.push_back(last);
    return all;
}

TEST(GXStrokeSpacer, TheSpacingIsAQuarterOfTheBrushAndAtLeastOnePixel) {
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {0, 1}, {1, 1}, {4, 1}, {7, 1}, {8, 2}, {10, 2}, {25, 6}, {50, 12}, {100, 25}};
    for (const auto& [size, spacing] : cases)
        EXPECT_EQ(GXStampSpacing(size), spacing) << "size " << size;
}

TEST(GXStrokeSpacer, StampsLieEvenlyAlongTheWayWhateverThePointerReports) {
    const std::vector<TGXPoint> expected = {{0, 0},  {6, 0},  {12, 0}, {18, 0}, {24, 0},
                                            {30, 0}, {36, 0}, {42, 0}, {45, 0}};
    // One far move, moves of every length, one pixel at a time: the same stamps.
    std::vector<TGXPoint> single = {{0, 0}, {45, 0}}, uneven = {{0, 0}}, pixels;
    for (const std::int32_t x : {1, 3, 11, 12, 26, 27, 40, 45})
        uneven.push_back({x, 0});
    for (std::int32_t x = 0; x <= 45; ++x)
        pixels.push_back({x, 0});
    for (const auto* points : {&single, &uneven, &pixels})
        EXPECT_EQ(Stroke(*points, 6), expected);

    // Upwards and at a slant, rounded to whole pixels.
    EXPECT_EQ(Stroke({{10, 20}, {10, 5}}, 5),
              (std::vector<TGXPoint>{{10, 20}, {10, 15}, {10, 10}, {10, 5}}));
    EXPECT_EQ(Stroke({{0, 0}, {30, 40}}, 10),
              (std::vector<TGXPoint>{{0, 0}, {6, 8}, {12, 16}, {18, 24}, {24, 32}, {30, 40}}));
}

TEST(GXStrokeSpacer, AMoveShorterThanTheSpacingWaitsAndTheEndGetsItsStamp) {
    TGXStrokeSpacer spacer;
    std::vector<TGXPoint> stamps{{99, 99}};
    spacer.Start({50, 50});
    spacer.MoveTo({53, 50}, 12, stamps);
    EXPECT_TRUE(stamps.empty()) << "emptied, and nothing yet";
    spacer.MoveTo({53, 50}, 12, stamps);
    EXPECT_TRUE(stamps.empty()) << "a report of the same place";
    spacer.MoveTo({60, 50}, 12, stamps);
    EXPECT_TRUE(stamps.empty());
    spacer.MoveTo({64, 50}, 12, stamps);
    EXPECT_EQ(stamps, (std::vector<TGXPoint>{{62, 50}}));
    TGXPoint last;
    ASSERT_TRUE(spacer.Finish(last));
    EXPECT_EQ(last, (TGXPoint{64, 50}));
    EXPECT_FALSE(spacer.Finish(last)) << "the end is stamped once";

    // A press without a move: the first stamp is the whole stroke.
    spacer.Start({5, 5});
    EXPECT_FALSE(spacer.Finish(last));
}

TEST(GXStrokeSpacer, WithoutSpacingOnlyThePointerIsStamped) {
    TGXStrokeSpacer spacer;
    std::vector<TGXPoint> stamps;
    spacer.Start({0, 0});
    spacer.MoveTo({40, 3}, 0, stamps);
    EXPECT_EQ(stamps, (std::vector<TGXPoint>{{40, 3}}));
    spacer.MoveTo({40, 3}, 0, stamps);
    EXPECT_TRUE(stamps.empty());
    TGXPoint last;
    EXPECT_FALSE(spacer.Finish(last));
}

// Random drags: sparse and dense reports, sharp turns, back and forth. Along the pointer's whole
// way no point is farther than half a spacing (and the rounding) from a stamp, consecutive stamps
// lie no farther apart than the spacing allows, and no stamp repeats the one before it.
TEST(GXStrokeSpacer, NoPointOfTheWayIsLeftWithoutAStampNearIt) {
    std::mt19937 random(20240611);
    for (const std::int32_t spacing : {1, 2, 6, 12, 25}) {
        for (int drag = 0; drag < 40; ++drag) {
            std::uniform_int_distribution<int> step(-3 * spacing - 40, 3 * spacing + 40),
                count(2, 30);
            std::vector<TGXPoint> points{{500, 500}};
            for (int i = count(random); i > 0; --i)
                points.push_back({points.back().X + step(random), points.back().Y + step(random)});
            const std::vector<TGXPoint> stamps = Stroke(points, spacing);
            SCOPED_TRACE(testing::Message() << "spacing " << spacing << ", drag " << drag);
            ASSERT_EQ(stamps.front(), points.front());
            ASSERT_EQ(stamps.back(), points.back());
            for (std::size_t i = 1; i < stamps.size(); ++i) {
                ASSERT_FALSE(stamps[i] == stamps[i - 1]) << "stamp " << i;
                ASSERT_LE(Distance(stamps[i], stamps[i - 1]), spacing + 1.5) << "stamp " << i;
            }
            for (std::size_t i = 1; i < points.size(); ++i) {
                const double length = Distance(points[i - 1], points[i]);
                for (double at = 0; at <= length; at += 0.25) {
                    const double t = length == 0 ? 0 : at / length;
                    const TGXPoint p{static_cast<std::int32_t>(std::lround(
                                         points[i - 1].X + (points[i].X - points[i - 1].X) * t)),
                                     static_cast<std::int32_t>(std::lround(
                                         points[i - 1].Y + (points[i].Y - points[i - 1].Y) * t))};
                    double nearest = 1e9;
                    for (const TGXPoint& s : stamps)
                        nearest = std::min(nearest, Distance(p, s));
                    ASSERT_LE(nearest, spacing / 2.0 + 1.5) << "at " << p.X << ", " << p.Y;
                }
            }
        }
    }
}

} // namespace
