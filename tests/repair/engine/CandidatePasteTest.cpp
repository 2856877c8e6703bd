#include "repair/engine/CandidatePaste.h"

#include "repair/engine/BorderArea8.h"
#include "repair/engine/RepairJob.h"
#include "support/RepairTestSupport.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t kWidth = 200, kHeight = 150, kPeriod = 24;

// A high-contrast texture repeating every kPeriod pixels across, under a linear shading: a
// copy one period away differs from the original by a constant, which the membrane takes up.
TBGRPixel Textured(std::int32_t X, std::int32_t Y) {
    const int texture = ((X % kPeriod) / 3 + (Y % 10) / 5) % 2 ? 70 : 0;
    const int shade = 60 + X / 4;
    return {std::uint8_t(shade + texture), std::uint8_t(shade + texture / 2),
            std::uint8_t(120 - Y / 3 + texture)};
}

struct TDamaged {
    std::unique_ptr<TGXPixelBuffer> Original, Picture;
    TDamageMask Mask;
    std::vector<TDamageRegion> Regions;
};

// The picture with the discs (centre x, centre y, radius) destroyed.
TDamaged Damage(const std::vector<std::array<std::int32_t, 3>>& Discs) {
    TDamaged d;
    d.Original = MakePicture(kWidth, kHeight, Textured);
    d.Picture = MakePicture(kWidth, kHeight, Textured);
    EXPECT_TRUE(d.Mask.SetSize(kWidth, kHeight));
    for (std::int32_t y = 0; y < kHeight; ++y)
        for (std::int32_t x = 0; x < kWidth; ++x)
            for (const auto& disc : Discs)
                if ((x - disc[0]) * (x - disc[0]) + (y - disc[1]) * (y - disc[1]) <=
                    disc[2] * disc[2]) {
                    d.Mask.At(x, y) = 1;
                    d.Picture->Pixel(x, y) = {0, 255, 0};
                }
    d.Regions = d.Mask.Regions();
    return d;
}

int LargestDifference(const TGXPixels& A, const TGXPixels& B) {
    int largest = 0;
    for (std::int32_t y = 0; y < A.Height(); ++y)
        for (std::int32_t x = 0; x < A.Width(); ++x) {
            const TBGRPixel a = A.Pixel(x, y), b = B.Pixel(x, y);
            largest =
                std::max({largest, std::abs(a.B - b.B), std::abs(a.G - b.G), std::abs(a.R - b.R)});
        }
    return largest;
}

TPasteOptions ExactOptions() {
    TPasteOptions options;
    options.MaxTransport = 0; // the transport would soften the texture's steps
    return options;
}

TEST(PasteSources, MapsPixelsAsTheSearchsOrientationsDo) {
    const TGXRect box{10, 20, 17, 29}; // 7 x 9: every symmetry tells the sides apart
    for (int k = 0; k < 8; ++k)
        for (const TGXPoint p : {TGXPoint{10, 20}, TGXPoint{16, 28}, TGXPoint{12, 25},
                                 TGXPoint{4, 31}}) { // the last one in the band, outside the box
            const TPlace8Entry e = TBorderArea8::MakePlace(p.X - 10, p.Y - 20, box)[std::size_t(k)];
            const TGXPoint s = PasteSourceOf({{100, 200}, k}, box, p.X, p.Y);
            EXPECT_EQ(s.X, 100 + e.X) << k;
            EXPECT_EQ(s.Y, 200 + e.Y) << k;
        }
}

TEST(PasteSources, RestoresATextureUnderShadingFromPlacesWholePeriodsAway) {
    for (const int count : {1, 3}) {
        TDamaged d = Damage({{70, 70, 14}});
        ASSERT_EQ(d.Regions.size(), 1u);
        const TGXRect& box = d.Regions[0].Rect;
        std::vector<TPasteSource> sources;
        for (int k = 1; k <= count; ++k)
            sources.push_back({{box.Left + 2 * k * kPeriod, box.Top}, 0});
        ASSERT_TRUE(PasteSources(*d.Picture, d.Mask, d.Regions[0], box, sources, ExactOptions()));
        EXPECT_LE(LargestDifference(*d.Picture, *d.Original), 1) << count << " sources";
    }
}

TEST(PasteSources, PassesOverSourcesOutsideThePictureOrOnDamage) {
    // A second damaged disc lies where the first source would read.
    TDamaged d = Damage({{70, 70, 14}, {70 + kPeriod, 70, 6}});
    ASSERT_EQ(d.Regions.size(), 2u);
    const TDamageRegion& area = d.Regions[0];
    const TGXRect& box = area.Rect;
    const TPasteSource onDamage{{box.Left + kPeriod, box.Top}, 0};
    const TPasteSource outside{{kWidth - 5, box.Top}, 0};
    const TPasteSource mirrored{{box.Left, box.Top}, 1}; // reads the area itself
    const TPasteSource good{{box.Left + 4 * kPeriod, box.Top}, 0};
    TPasteOptions options = ExactOptions();
    options.MaxSources = 1;

    const auto before =
        MakePicture(kWidth, kHeight, [&](auto x, auto y) { return d.Picture->Pixel(x, y); });
    EXPECT_FALSE(
        PasteSources(*d.Picture, d.Mask, area, box, {onDamage, outside, mirrored}, options));
    EXPECT_EQ(LargestDifference(*d.Picture, *before), 0);

    ASSERT_TRUE(
        PasteSources(*d.Picture, d.Mask, area, box, {onDamage, outside, mirrored, good}, options));
    for (const TGXPoint& p : area.Pixels)
        EXPECT_LE(std::abs(d.Picture->Pixel(p.X, p.Y).G - d.Original->Pixel(p.X, p.Y).G), 1)
            << p.X << "," << p.Y;
}

// The automatic mode on medium areas: the rest of the picture bit-identical, every area filled
// by pasting, also when the search runs at a coarser scale, close to the texture it replaces.
TEST(RepairJobAuto, PastesMediumAreasAtFullAndCoarserScale) {
    for (const double work : {2e10, 1e6}) {
        TDamaged d = Damage({{60, 60, 12}, {150, 100, 10}});
        TRepairJob::TOptions options;
        options.Mode = TRepairJob::TMode::Auto;
        options.FullSearchWork = work;
        TRepairJob job(*d.Picture, options);
        ASSERT_TRUE(job.Run(d.Regions));
        double error = 0;
        std::size_t count = 0;
        for (std::int32_t y = 0; y < kHeight; ++y)
            for (std::int32_t x = 0; x < kWidth; ++x) {
                const TBGRPixel a = d.Picture->Pixel(x, y), b = d.Original->Pixel(x, y);
                if (!d.Mask.At(x, y)) {
                    ASSERT_TRUE(a == b) << x << "," << y;
                    continue;
                }
                error += std::abs(a.G - b.G);
                ++count;
            }
        for (const TRepairJob::TRegionReport& report : job.Reports()) {
            EXPECT_EQ(report.Route, TRepairRoute::Medium);
            EXPECT_EQ(report.Outcome, TRepairJob::TOutcome::Filled);
            EXPECT_EQ(report.Fill, TRepairJob::TFill::Paste);
            EXPECT_EQ(report.CoarseLevel > 0, work < 2e10);
        }
        // The texture's steps are 35 levels high in green: a smear would miss by about that.
        EXPECT_LT(error / double(count), 6.0) << "work " << work;
    }
}

TEST(RepairJobAuto, FillsAnAreaNoPlaceFitsAndSaysHow) {
    // No place of the disc's size lies clear of it, at any scale: the search finds nothing.
    TDamaged search = Damage({{100, 75, 45}});
    TRepairJob::TOptions options;
    TRepairJob searchJob(*search.Picture, options);
    ASSERT_TRUE(searchJob.Run(search.Regions));
    EXPECT_FALSE(searchJob.Reports()[0].Applied());

    TDamaged d = Damage({{100, 75, 45}});
    options.Mode = TRepairJob::TMode::Auto;
    TRepairJob job(*d.Picture, options);
    ASSERT_TRUE(job.Run(d.Regions));
    const TRepairJob::TRegionReport& report = job.Reports()[0];
    EXPECT_EQ(report.Outcome, TRepairJob::TOutcome::Filled);
    EXPECT_EQ(report.Fill, TRepairJob::TFill::Smooth);
    EXPECT_GT(report.RimCount, 0);
    for (const TGXPoint& p : d.Regions[0].Pixels)
        ASSERT_FALSE(d.Picture->Pixel(p.X, p.Y) == TBGRPixel({0, 255, 0})) << p.X << "," << p.Y;

    // Deeper than the smooth fill's bound (64 pixels) the membrane continues the surroundings:
    // filled too, and nothing outside the area changes.
    TDamaged deep = Damage({{100, 75, 70}});
    TRepairJob deepJob(*deep.Picture, options);
    ASSERT_TRUE(deepJob.Run(deep.Regions));
    EXPECT_EQ(deepJob.Reports()[0].Outcome, TRepairJob::TOutcome::Filled);
    EXPECT_EQ(deepJob.Reports()[0].Fill, TRepairJob::TFill::Smooth);
    for (std::int32_t y = 0; y < deep.Picture->Height(); ++y)
        for (std::int32_t x = 0; x < deep.Picture->Width(); ++x) {
            if (deep.Mask.At(x, y))
                ASSERT_FALSE(deep.Picture->Pixel(x, y) == TBGRPixel({0, 255, 0})) << x << "," << y;
            else
                ASSERT_TRUE(deep.Picture->Pixel(x, y) == deep.Original->Pixel(x, y))
                    << x << "," << y;
        }
}

} // namespace
