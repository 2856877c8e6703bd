/*
 * Checks the damage-repair engine against pictures whose correct repair is known in advance. The
 * squared distance transform is compared with a brute-force search, routing is checked by
 * inscribed radius, and the coherence-transport, smooth and membrane fills are each run on test
 * pictures. Each fill test builds an original from a colour function and paints the damaged pixels
 * green in a copy. It then runs a fill over every region of the mask built from the same shape and
 * compares the copy with the original. A fill with no undamaged pixel to work from must report
 * failure.
 */
#include "repair/engine/SmoothFill.h"

#include "repair/engine/CoherenceTransport.h"
#include "repair/engine/DamageRouting.h"
#include "repair/engine/DistanceTransform.h"
#include "repair/engine/MembraneFill.h"
#include "repair/engine/RepairJob.h"
#include "repair/engine/RepairWindow.h"
#include "support/RepairTestSupport.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

using TShape = std::function<bool(std::int32_t, std::int32_t)>;

// Asks the shape about every pixel and stores 1 for damaged and 0 otherwise. A failed SetSize
// counts as a test failure but is not returned to the caller.
TDamageMask MaskOf(std::int32_t Width, std::int32_t Height, const TShape& Damaged) {
    TDamageMask mask;
    EXPECT_TRUE(mask.SetSize(Width, Height));
    for (std::int32_t y = 0; y < Height; ++y)
        for (std::int32_t x = 0; x < Width; ++x)
            mask.At(x, y) = Damaged(x, y) ? 1 : 0;
    return mask;
}

// Scatters sources with a fixed seed so the layout is the same on every run. Every pixel must then
// equal exactly the smallest squared distance to any source. Exact equality holds because squared
// distances between grid points are whole numbers.
TEST(DistanceTransform, MatchesTheNearestSourceByBruteForce) {
    const std::int32_t w = 23, h = 17;
    std::mt19937 random(7);
    std::vector<std::uint8_t> source(std::size_t(w * h));
    for (auto& s : source)
        s = random() % 13 == 0;
    const std::vector<double> fast = SquaredDistanceTransform(source, w, h);
    ASSERT_EQ(fast.size(), source.size());
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            // The search starts at kFar, so a pixel with no source anywhere would expect kFar.
            double nearest = kFar;
            for (std::int32_t sy = 0; sy < h; ++sy)
                for (std::int32_t sx = 0; sx < w; ++sx)
                    if (source[std::size_t(sy * w + sx)])
                        nearest =
                            std::min(nearest, double((sx - x) * (sx - x) + (sy - y) * (sy - y)));
            EXPECT_EQ(fast[std::size_t(y * w + x)], nearest) << x << "," << y;
        }
    // With no source at all, every pixel of a 3 × 2 grid gets kFar.
    EXPECT_EQ(SquaredDistanceTransform(std::vector<std::uint8_t>(6, 0), 3, 2),
              std::vector<double>(6, kFar));
}

// With the default limits, a radius of up to 8.5 goes Thin and up to 128 goes Medium, both bounds
// inclusive. Anything larger, kFar included, goes Large.
TEST(DamageRouting, RoutesByInscribedRadius) {
    const struct {
        double Radius;
        TRepairRoute Route;
    } cases[] = {{0.0, TRepairRoute::Thin},     {1.0, TRepairRoute::Thin},
                 {8.5, TRepairRoute::Thin},     {8.6, TRepairRoute::Medium},
                 {128.0, TRepairRoute::Medium}, {128.1, TRepairRoute::Large},
                 {kFar, TRepairRoute::Large}};
    for (const auto& c : cases)
        EXPECT_EQ(RouteFor(c.Radius), c.Route) << c.Radius;
    // The second argument replaces the default limits, so 7 falls under 8 and 21 exceeds 20.
    EXPECT_EQ(RouteFor(7.0, {8.0, 20.0}), TRepairRoute::Thin);
    EXPECT_EQ(RouteFor(21.0, {8.0, 20.0}), TRepairRoute::Large);
}

// The expected radius is the largest distance from a damaged pixel to its nearest undamaged one.
// For the disc of d² ≤ 400 around (60, 40), the nearest undamaged pixel to the centre is at d² =
// 401, for instance (80, 41). For the 4-wide spot, (0, 33) is 4 from column 4 and 4 from row 29,
// and the edge itself offers nothing nearer.
TEST(DamageRouting, InscribedRadiusOfShapes) {
    const struct {
        const char* Name;
        TShape Damaged;
        double Radius;
    } cases[] = {
        {"speck", [](auto x, auto y) { return x == 40 && y == 30; }, 1.0},
        {"3-px scratch", [](auto, auto y) { return y >= 29 && y <= 31; }, 2.0},
        {"diagonal hair", [](auto x, auto y) { return x == y; }, 1.0},
        {"disc of radius 20",
         [](auto x, auto y) { return (x - 60) * (x - 60) + (y - 40) * (y - 40) <= 400; },
         std::sqrt(401.0)},
        // The picture's edge is not good: a spot against it is as deep as its width.
        {"spot at the edge", [](auto x, auto y) { return x < 4 && y >= 30 && y < 38; }, 4.0},
    };
    for (const auto& c : cases) {
        // Each shape is drawn in a 120 × 80 picture and must form exactly one region.
        const TDamageMask mask = MaskOf(120, 80, c.Damaged);
        const auto regions = mask.Regions();
        ASSERT_EQ(regions.size(), 1u) << c.Name;
        // The 1e-9 tolerance allows for the square root in the disc case.
        EXPECT_NEAR(InscribedRadius(mask, regions[0]), c.Radius, 1e-9) << c.Name;
    }
    // With every pixel damaged there is no undamaged pixel to measure to, so the radius is kFar.
    const TDamageMask all = MaskOf(10, 10, [](auto, auto) { return true; });
    EXPECT_EQ(InscribedRadius(all, all.Regions()[0]), kFar);
}

// The pixels where two pictures of one size differ, as "x,y" for the first few.
std::string Differences(const TGXPixels& A, const TGXPixels& B) {
    // Returns an empty string for equal pictures, so EXPECT_EQ against "" prints the list only on
    // failure.
    std::string list;
    int count = 0;
    for (std::int32_t y = 0; y < A.Height(); ++y)
        for (std::int32_t x = 0; x < A.Width(); ++x)
            if (!(A.Pixel(x, y) == B.Pixel(x, y)) && ++count <= 5)
                list += std::to_string(x) + "," + std::to_string(y) + " ";
    return count ? std::to_string(count) + " differ: " + list : "";
}

// A picture's damaged pixels destroyed, filled by Fill, compared with the original.
struct TRepaired {
    // Filled is the conjunction of every region's result.
    std::unique_ptr<TGXPixelBuffer> Original, Picture;
    bool Filled = false;
};

// Damaged pixels are painted pure green (B 0, G 255, R 0), so any pixel a fill leaves alone shows
// up against the original.
TRepaired
Repair(std::int32_t Width, std::int32_t Height,
       const std::function<TBGRPixel(std::int32_t, std::int32_t)>& Colour, const TShape& Damaged,
       const std::function<bool(TGXPixels&, const TDamageMask&, const TDamageRegion&)>& Fill) {
    TRepaired r;
    r.Original = MakePicture(Width, Height, Colour);
    r.Picture = MakePicture(Width, Height, [&](auto x, auto y) {
        return Damaged(x, y) ? TBGRPixel{0, 255, 0} : Colour(x, y);
    });
    const TDamageMask mask = MaskOf(Width, Height, Damaged);
    // &= does not short-circuit, so every region is filled even after one fails. With no regions,
    // Filled stays true.
    r.Filled = true;
    for (const TDamageRegion& region : mask.Regions())
        r.Filled &= Fill(*r.Picture, mask, region);
    return r;
}

// Runs the coherence transport alone and writes the window's colours back. It returns false,
// without storing, if loading or filling fails. The window is loaded with 16 here and with 2 in
// Membrane.
bool TransportOnly(TGXPixels& Picture, const TDamageMask& Mask, const TDamageRegion& Region) {
    TRepairWindow window;
    if (!window.Load(Picture, Mask, Region, 16) || !CoherenceTransportFill(window))
        return false;
    window.Store(Picture, window.Colours());
    return true;
}

// Wraps SmoothFill in the TFill signature.
bool Smooth(TGXPixels& Picture, const TDamageMask& Mask, const TDamageRegion& Region) {
    return SmoothFill(Picture, Mask, Region);
}

using TFill = bool (*)(TGXPixels&, const TDamageMask&, const TDamageRegion&);
// Both fills run through the same tests below.
const struct {
    const char* Name;
    TFill Fill;
} kFills[] = {{"coherence transport", TransportOnly}, {"smooth fill", Smooth}};

// A constant and a ramp picture, each under a 3 × 50 scratch and under specks, must come back
// exactly everywhere except the corner (0, 0). The corner is damaged by the specks and only has to
// match within 3 levels per channel.
TEST(SmoothFill, ReproducesConstantsAndRampsExactly) {
    const TShape scratch = [](auto x, auto y) {
        return y >= 20 && y <= 22 && x >= 5 && x < 55;
    };
    const TShape specks = [](auto x, auto y) {
        // Damages (3, 4), (14, 4), (3, 13) and so on, plus the corner pixel.
        return (x % 11 == 3 && y % 9 == 4) || (x == 0 && y == 0);
    };
    const struct {
        const char* Name;
        std::function<TBGRPixel(std::int32_t, std::int32_t)> Colour;
    } pictures[] = {
        {"constant",
         [](auto, auto) {
             return TBGRPixel{40, 120, 210};
         }},
        // Rising along the scratch, so that its isophotes cross it.
        {"ramp",
         [](auto x, auto) {
             // Blue rises 3 levels per column, the steepest slope, hence the tolerance of 3 at the
             // corner. At x = 59 the channels are 177, 128 and 82, all within a byte.
             return TBGRPixel{std::uint8_t(3 * x), std::uint8_t(2 * x + 10),
                              std::uint8_t(200 - 2 * x)};
         }},
    };
    for (const auto& fill : kFills)
        for (const auto& picture : pictures)
            for (const TShape& shape : {scratch, specks}) {
                const TRepaired r = Repair(60, 44, picture.Colour, shape, fill.Fill);
                ASSERT_TRUE(r.Filled) << fill.Name << ", " << picture.Name;
                // At the picture's corner the surface lies flat against the edge rather than
                // extrapolating (which would amplify the grain): there a ramp is met to within
                // its slope.
                TBGRPixel& corner = r.Picture->Pixel(0, 0);
                const TBGRPixel& original = r.Original->Pixel(0, 0);
                EXPECT_NEAR(corner.B, original.B, 3) << fill.Name << ", " << picture.Name;
                EXPECT_NEAR(corner.G, original.G, 3) << fill.Name << ", " << picture.Name;
                EXPECT_NEAR(corner.R, original.R, 3) << fill.Name << ", " << picture.Name;
                // The corner is set back to the original so the exact comparison judges only the
                // other pixels.
                corner = original;
                EXPECT_EQ(Differences(*r.Picture, *r.Original), "")
                    << fill.Name << ", " << picture.Name;
            }
}

// A step from 50 to 200 crosses the gap of rows 20 to 23, which spans the whole width. Pixels more
// than a pixel from the edge must land on the same side of 125, the midpoint. The transport alone
// must also come within 4 levels.
TEST(SmoothFill, AnEdgeCrossingAThinGapContinuesWithinOnePixel) {
    const struct {
        const char* Name;
        std::function<bool(double, double)> Right; // which side of the edge a point is on
        std::function<double(double)> EdgeX;       // where the edge crosses row y
    } edges[] = {
        {"upright", [](double x, double) { return x >= 30; },
         [](double) {
             return 30.0;
         }},
        {"diagonal", [](double x, double y) { return x - y >= 10; },
         [](double y) {
             // The edge lies at x = y + 10, so at x = 30 on row 20 and at x = 33 on row 23.
             return y + 10;
         }},
        {"steep", [](double x, double y) { return 2 * x - y >= 40; },
         [](double y) {
             // At row 20 the steep edge sits at x = 30, and at row 23 at x = 31.5.
             return (40 + y) / 2;
         }},
    };
    const TShape gap = [](auto, auto y) {
        return y >= 20 && y <= 23;
    };
    for (const auto& fill : kFills)
        for (const auto& edge : edges) {
            const auto colour = [&](std::int32_t x, std::int32_t y) {
                const std::uint8_t v = edge.Right(x, y) ? 200 : 50;
                return TBGRPixel{v, v, v};
            };
            const TRepaired r = Repair(64, 44, colour, gap, fill.Fill);
            ASSERT_TRUE(r.Filled);
            // These rows are exactly the gap.
            for (std::int32_t y = 20; y <= 23; ++y)
                for (std::int32_t x = 0; x < 64; ++x) {
                    // Away from the edge by more than a pixel, on the right side of it; the
                    // transport alone keeps the sides' values too (the biharmonic half softens
                    // the step).
                    if (std::abs(x - edge.EdgeX(y)) <= 1.0)
                        continue;
                    // Only green is compared because all three channels are equal.
                    const int filled = r.Picture->Pixel(x, y).G,
                              original = r.Original->Pixel(x, y).G;
                    EXPECT_EQ(filled > 125, original > 125)
                        << fill.Name << ", " << edge.Name << " at " << x << "," << y;
                    // Comparing the function pointer picks out the transport-only fill.
                    if (fill.Fill == TransportOnly) {
                        EXPECT_NEAR(filled, original, 4)
                            << fill.Name << ", " << edge.Name << " at " << x << "," << y;
                    }
                }
        }
}

// One scratch runs from row 20 to the bottom edge and the other from the left edge to x = 24.
// Every filled pixel must stay within the grain's own range of 116 to 140, so nothing overshoots
// where the scratch meets the edge.
TEST(SmoothFill, AScratchReachingTheEdgeOfAGrainyPictureGetsNoOutliers) {
    // Grain of +-12 levels: continuing the surface straight out of the edge would amplify it.
    std::mt19937 random(11);
    std::vector<std::uint8_t> grain(64 * 48);
    for (auto& g : grain)
        g = static_cast<std::uint8_t>(116 + random() % 25);
    const auto colour = [&](std::int32_t x, std::int32_t y) {
        // The index y · 64 + x matches the 64-wide grain array.
        const std::uint8_t g = grain[std::size_t(y * 64 + x)];
        return TBGRPixel{g, g, g};
    };
    for (const TShape& scratch :
         {TShape([](auto x, auto y) { return x >= 30 && x <= 32 && y >= 20; }),
          TShape([](auto x, auto y) { return y >= 10 && y <= 12 && x < 25; })}) {
        const TRepaired r = Repair(64, 48, colour, scratch, Smooth);
        ASSERT_TRUE(r.Filled);
        for (std::int32_t y = 0; y < 48; ++y)
            for (std::int32_t x = 0; x < 64; ++x)
                if (scratch(x, y)) {
                    EXPECT_GE(r.Picture->Pixel(x, y).G, 116) << x << "," << y;
                    EXPECT_LE(r.Picture->Pixel(x, y).G, 140) << x << "," << y;
                }
    }
}

// With the whole picture damaged, SmoothFill must return false and every pixel must keep the value
// in the clone taken beforehand.
TEST(SmoothFill, LeavesThePictureAsItWasWithNothingToFillFrom) {
    auto picture = MakePicture(8, 6, [](auto x, auto y) {
        // Every pixel has its own colour, so any write shows up in the comparison.
        return TBGRPixel{std::uint8_t(x), std::uint8_t(y), 9};
    });
    auto before = ClonePicture(*picture);
    const TDamageMask all = MaskOf(8, 6, [](auto, auto) { return true; });
    EXPECT_FALSE(SmoothFill(*picture, all, all.Regions()[0]));
    EXPECT_EQ(Differences(*picture, *before), "");
}

// Loads the window with 2, runs only the membrane, and stores the colours. It returns false
// without storing if either step fails.
bool Membrane(TGXPixels& Picture, const TDamageMask& Mask, const TDamageRegion& Region) {
    TRepairWindow window;
    if (!window.Load(Picture, Mask, Region, 2) || !MembraneFill(window))
        return false;
    window.Store(Picture, window.Colours());
    return true;
}

// Harmonic functions are what the membrane is made of: it gives them back from their frame. At
// the picture's edge it lies flat, so there only a function that does not change across the
// edge comes back.
TEST(MembraneFill, ReproducesHarmonicFunctionsFromTheirFrame) {
    using TColour = std::function<TBGRPixel(std::int32_t, std::int32_t)>;
    // A disc of radius 8 around (30, 20), inside the picture.
    const TShape disc = [](auto x, auto y) {
        return (x - 30) * (x - 30) + (y - 20) * (y - 20) <= 64;
    };
    // Columns 0 to 5 of rows 10 to 29, lying against the left edge.
    const TShape atEdge = [](auto x, auto y) {
        return x < 6 && y >= 10 && y < 30;
    };
    const TColour plane = [](auto x, auto y) {
        // A linear function is harmonic, so the tolerance is 0. Its values stay within a byte,
        // peaking at 161 at (59, 43).
        return TBGRPixel{std::uint8_t(2 * x + y), std::uint8_t(100 + x - y), std::uint8_t(90)};
    };
    // x^2 - y^2 is harmonic on the grid too; the frame's rounding to whole levels stays.
    const TColour saddle = [](auto x, auto y) {
        // At (59, 20), v is 128 + 841 / 8 = 233.125, which rounds to 233. Rounding the frame is
        // why this case allows 1 level.
        const double v = 128 + ((x - 30) * (x - 30) - (y - 20) * (y - 20)) / 8.0;
        const auto level = static_cast<std::uint8_t>(std::lround(v));
        return TBGRPixel{level, level, level};
    };
    const TColour alongEdge = [](auto, auto y) {
        // Depends on y alone, so the colour does not change across the left edge, where the
        // membrane lies flat.
        return TBGRPixel{std::uint8_t(60 + 3 * y), std::uint8_t(200 - y), 7};
    };
    const struct {
        const char* Name;
        TShape Hole;
        TColour Colour;
        int Tolerance;
    } cases[] = {{"plane in a disc", disc, plane, 0},
                 {"saddle in a disc", disc, saddle, 1},
                 {"ramp along the edge", atEdge, alongEdge, 0}};
    // Every channel of every pixel is compared, and ASSERT stops at the first mismatch.
    for (const auto& c : cases) {
        const TRepaired r = Repair(60, 44, c.Colour, c.Hole, Membrane);
        ASSERT_TRUE(r.Filled) << c.Name;
        for (std::int32_t y = 0; y < 44; ++y)
            for (std::int32_t x = 0; x < 60; ++x)
                for (std::uint8_t TBGRPixel::*channel :
                     {&TBGRPixel::B, &TBGRPixel::G, &TBGRPixel::R})
                    ASSERT_NEAR(r.Picture->Pixel(x, y).*channel, r.Original->Pixel(x, y).*channel,
                                c.Tolerance)
                        << c.Name << " at " << x << "," << y;
    }
    // With all pixels damaged there is no frame, so Membrane must fail.
    const TDamageMask all = MaskOf(8, 6, [](auto, auto) { return true; });
    auto picture = MakePicture(8, 6, [](auto, auto) { return TBGRPixel{}; });
    EXPECT_FALSE(Membrane(*picture, all, all.Regions()[0]));
}

} // namespace
