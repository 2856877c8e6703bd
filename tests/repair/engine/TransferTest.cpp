/*
 * Checks the area correlator, which fills a defect from a matching patch elsewhere in the picture.
 * The first suite destroys the inner pixels of a disc in textures that repeat, mirror, or repeat
 * lifted by 20 levels. It expects a perfect match of the right orientation and an exact
 * restoration of every pixel. The other suites call TransferPatch directly on square defects to
 * check the transfer types, feathering, clipping, and the plain copy made when the rim is too
 * small. A last suite checks which clusters of odd rim pixels RemoveRimOutliers drops. Each
 * correlator is built over a picture and a separate before copy.
 */
#include "support/RepairTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Random colours repeated with a period, mirrored, or lifted: a hole in one copy must be
// filled from another, exactly.
struct TFillCase {
    const char* Name;
    std::function<TBGRPixel(std::int32_t, std::int32_t)> Colour;
    // The orientation the best candidate must report: 0 for the repeated and lifted textures, 1
    // for the mirrored one.
    int ExpectedOrientation;
};

// Hashes the coordinates into a colour, so the same coordinates always give the same colour and
// repeated copies match exactly.
TBGRPixel RandomColour(std::int32_t X, std::int32_t Y) {
    std::uint32_t h =
        static_cast<std::uint32_t>(X) * 73856093u ^ static_cast<std::uint32_t>(Y) * 19349663u;
    h = (h ^ (h >> 13)) * 0x5bd1e995u;
    h ^= h >> 15;
    // Kept within 30..220 so that a lift of 20 stays inside 0..255.
    return {static_cast<std::uint8_t>(30 + h % 191), static_cast<std::uint8_t>(30 + (h >> 8) % 191),
            static_cast<std::uint8_t>(30 + (h >> 16) % 191)};
}

// Random colours on a lattice of 6-pixel cells, blended in between: like a photograph, the
// correlation rises smoothly towards the match, so the climbs find it from the coarse grid.
TBGRPixel SmoothColour(std::int32_t X, std::int32_t Y) {
    // For X = 14, the cell is 2 and the offset within it is 2.
    const std::int32_t cx = X / 6, cy = Y / 6, fx = X % 6, fy = Y % 6;
    const TBGRPixel c00 = RandomColour(cx, cy), c10 = RandomColour(cx + 1, cy);
    const TBGRPixel c01 = RandomColour(cx, cy + 1), c11 = RandomColour(cx + 1, cy + 1);
    const auto mix = [&](std::uint8_t TBGRPixel::*channel) {
        // The horizontal weights sum to 6, as do the vertical ones, so the total divides by 36,
        // with + 18 rounding to nearest. Four corners of 100 give 3618 / 36 = 100. As a weighted
        // average, the result stays within the 30 to 220 of RandomColour.
        const int top = (c00.*channel) * (6 - fx) + (c10.*channel) * fx;
        const int bottom = (c01.*channel) * (6 - fx) + (c11.*channel) * fx;
        return static_cast<std::uint8_t>((top * (6 - fy) + bottom * fy + 18) / 36);
    };
    return {mix(&TBGRPixel::B), mix(&TBGRPixel::G), mix(&TBGRPixel::R)};
}

class FillFromTheMatchingPlace : public testing::TestWithParam<TFillCase> {};

// The disc of the same position and size is damaged and repaired in a 120 × 80 picture, and every
// pixel must then equal the original.
TEST_P(FillFromTheMatchingPlace, ExactlyRestoresThePicture) {
    const TFillCase& c = GetParam();
    auto original = MakePicture(120, 80, c.Colour);
    auto picture = ClonePicture(*original);
    const std::int32_t left = 85, top = 30, size = 20;
    TBadRegion bad;
    ASSERT_TRUE(bad.SetSize(120, 80));

    // Damage the pixels that nothing keeps: the interior away from the rim.
    auto damaged = ClonePicture(*original);
    {
        // This probe only learns which disc pixels are interior. It reads the damaged copy with
        // the original as its before image.
        TAreaCorrelator probe(DiscRect(*damaged, left, top, size), 4, &bad, *damaged, *original, 2);
        MarkDisc(probe, left, top, size);
        probe.BuildAreas();
        probe.ComputeWeights();
        // Interior pixels that touch the rim keep their values. Only the ones deeper in are
        // painted red.
        for (std::int32_t i = 0; i < probe.Interior().Count(); ++i)
            if (!probe.Interior().TouchesRim(i))
                damaged->Pixel(probe.Interior().Entry(i, 0).ImageX,
                               probe.Interior().Entry(i, 0).ImageY) = {0, 0, 255};
    }
    // The real correlator then works on the damaged picture with an unchanged damaged copy as its
    // before image.
    picture = ClonePicture(*damaged);
    auto before = ClonePicture(*damaged);
    TAreaCorrelator correlator(DiscRect(*picture, left, top, size), 4, &bad, *picture, *before, 2);
    MarkDisc(correlator, left, top, size);
    correlator.BuildAreas();
    ASSERT_TRUE(correlator.Search());
    ASSERT_GT(correlator.CandidateCount(), 0);
    EXPECT_EQ(correlator.Candidates()->Orientation(0), c.ExpectedOrientation);
    // A score of exactly 1 is expected even for the lifted texture, where the match differs by a
    // constant 20.
    EXPECT_FLOAT_EQ(correlator.Candidates()->Score(0), 1.0f);
    correlator.RemoveRimOutliers(0.2);
    // The per-channel correction is what removes the 20 levels in the lifted case.
    ASSERT_TRUE(correlator.ApplyCurrent(2, TTransferType::PerChannel, true));
    for (std::int32_t y = 0; y < 80; ++y)
        for (std::int32_t x = 0; x < 120; ++x)
            ASSERT_EQ(picture->Pixel(x, y), original->Pixel(x, y)) << x << "," << y;
}

// The repeated texture has a period of 36 × 30. The mirrored one reflects x into 119 − x. The
// lifted one repeats the left half 20 levels higher.
INSTANTIATE_TEST_SUITE_P(
    Textures, FillFromTheMatchingPlace,
    testing::Values(
        TFillCase{"Repeated",
                  [](std::int32_t x, std::int32_t y) { return SmoothColour(x % 36, y % 30); }, 0},
        TFillCase{
            "Mirrored",
            [](std::int32_t x, std::int32_t y) { return SmoothColour(x < 60 ? x : 119 - x, y); },
            1},
        TFillCase{
            "LiftedBy20",
            [](std::int32_t x, std::int32_t y) {
                // x % 60 makes the right half a copy of the left. Since SmoothColour never exceeds
                // 220, adding 20 stays within a byte.
                TBGRPixel p = SmoothColour(x % 60, y);
                if (x >= 60)
                    p = {std::uint8_t(p.B + 20), std::uint8_t(p.G + 20), std::uint8_t(p.R + 20)};
                return p;
            },
            0}),
    [](const testing::TestParamInfo<TFillCase>& info) { return info.param.Name; });

// A square defect at (10, 10) filled from the same square at (60, 10), whose ring is
// RingValue and whose inside is InsideValue; everything else is 100.
struct TTransferCase {
    const char* Name;
    // RingValue fills the one-pixel border of the source square at x 60 to 69, y 10 to 19, and
    // InsideValue fills the rest of it.
    std::uint8_t RingValue, InsideValue;
    TTransferType Type;
    bool Feather;
    std::uint8_t Centre;    // the written centre pixel
    std::uint8_t FirstRing; // the written pixel next to the rim at (11, 11)
};

class TransferTypes : public testing::TestWithParam<TTransferCase> {};

// A 10 × 10 defect at (10, 10) is filled from the same-sized square at (60, 10) in a picture that
// is 100 elsewhere. The centre, the pixel next to the rim, and the rim corner are then checked.
TEST_P(TransferTypes, WriteTheCorrectedSource) {
    const TTransferCase& c = GetParam();
    auto before = MakePicture(80, 30, [&](std::int32_t x, std::int32_t y) {
        const bool inSource = x >= 60 && x < 70 && y >= 10 && y < 20;
        const bool ring = x == 60 || x == 69 || y == 10 || y == 19;
        const std::uint8_t v = !inSource ? 100 : ring ? c.RingValue : c.InsideValue;
        return TBGRPixel{v, v, v};
    });
    auto picture = ClonePicture(*before);
    // No bad-region map is passed here.
    TAreaCorrelator correlator({10, 10, 20, 20}, 4, nullptr, *picture, *before, 2);
    for (std::int32_t y = 10; y < 20; ++y)
        for (std::int32_t x = 10; x < 20; ++x)
            correlator.SetDefectPixel(x, y, 1);
    correlator.BuildAreas();
    correlator.ComputeWeights();
    // Transfers from the source origin directly, without a search.
    correlator.TransferPatch({60, 10}, 0, c.Feather, c.Type, 2);
    EXPECT_EQ(picture->Pixel(15, 15).G, c.Centre);
    EXPECT_EQ(picture->Pixel(11, 11).G, c.FirstRing);
    EXPECT_EQ(picture->Pixel(10, 10).G, 100) << "the rim keeps its pixels";
}

// FeatheredCopy uses the same weights with the copied 150: (100·7 + 150·1) / 8 = 106.25, which
// rounds to 106. Luminance matches PerChannel here because the picture is grey.
INSTANTIATE_TEST_SUITE_P(
    Cases, TransferTypes,
    testing::Values(
        // Ring 90 against the rim's 100: lifted by 10.
        TTransferCase{"PerChannelLifts", 90, 150, TTransferType::PerChannel, false, 160, 160},
        TTransferCase{"LuminanceLifts", 90, 150, TTransferType::Luminance, false, 160, 160},
        TTransferCase{"CopyDoesNot", 90, 150, TTransferType::Copy, false, 150, 150},
        // Ring 50: a lift of 50 takes 250 beyond the top.
        TTransferCase{"Clipped", 50, 250, TTransferType::PerChannel, false, 255, 255},
        // (11, 11) has rim weight 7 and inner weight 1: (100·7 + 160·1) / 8 = 107.5 → 108.
        TTransferCase{"Feathered", 90, 150, TTransferType::PerChannel, true, 160, 108},
        TTransferCase{"FeatheredCopy", 90, 150, TTransferType::Copy, true, 150, 106}),
    [](const testing::TestParamInfo<TTransferCase>& info) { return info.param.Name; });

// A 3 × 3 defect has a single interior pixel with inner weight 0. A feathered transfer from the
// uniform 10-level region at x ≥ 20 must therefore leave its colour as it was.
TEST(Transfer, APixelSurroundedByRimKeepsItsColourWhenFeathered) {
    auto before = MakePicture(30, 30, [](std::int32_t x, std::int32_t y) {
        return x >= 20 ? TBGRPixel{10, 10, 10}
                       : TBGRPixel{std::uint8_t(x * 5), 90, std::uint8_t(y * 5)};
    });
    auto picture = ClonePicture(*before);
    TAreaCorrelator correlator({5, 5, 8, 8}, 4, nullptr, *picture, *before, 2);
    for (std::int32_t y = 5; y < 8; ++y)
        for (std::int32_t x = 5; x < 8; ++x)
            correlator.SetDefectPixel(x, y, 1);
    correlator.BuildAreas();
    correlator.ComputeWeights();
    // The test expects one interior pixel, and it checks (6, 6).
    ASSERT_EQ(correlator.Interior().Count(), 1);
    EXPECT_EQ(correlator.Interior().InnerWeight(0), 0);
    correlator.TransferPatch({22, 22}, 0, true, TTransferType::PerChannel, 2);
    EXPECT_EQ(picture->Pixel(6, 6), before->Pixel(6, 6));
}

TEST(Transfer, ThreeRimPixelsAreTooFewForACorrection) {
    // The picture's corner 2 × 2: (0, 0) is interior, the other three the rim.
    auto before = MakePicture(30, 30, [](std::int32_t x, std::int32_t) {
        // The source around (25, 25) is 40 and the rim is 90. A per-channel lift of 50 would write
        // 90, so 40 shows that nothing was corrected.
        return x >= 20 ? TBGRPixel{40, 40, 40} : TBGRPixel{90, 90, 90};
    });
    auto picture = ClonePicture(*before);
    TAreaCorrelator correlator({0, 0, 2, 2}, 4, nullptr, *picture, *before, 2);
    for (std::int32_t y = 0; y < 2; ++y)
        for (std::int32_t x = 0; x < 2; ++x)
            correlator.SetDefectPixel(x, y, 1);
    correlator.BuildAreas();
    // Only three rim pixels lie inside the picture at its corner.
    ASSERT_EQ(correlator.Rim().Count(), 3);
    correlator.ComputeWeights();
    correlator.TransferPatch({25, 25}, 0, false, TTransferType::PerChannel, 2);
    EXPECT_EQ(picture->Pixel(0, 0), (TBGRPixel{40, 40, 40})) << "a plain copy";
}

// A 27 × 25 rectangular defect: its rim is the 100 pixels of its edge.
struct TOutlierCase {
    int Odd;     // rim pixels of another colour
    int Removed; // rim pixels dropped
};

class RimOutliers : public testing::TestWithParam<TOutlierCase> {};

// Recolours the first Odd rim entries of a uniform picture after BuildAreas has listed the rim.
// With 0.2, the test expects clusters of 15 and 20 of the 100 to be dropped entirely and one of 25
// to stay.
TEST_P(RimOutliers, DropASmallClusterOnly) {
    auto picture = MakePicture(60, 60, [](std::int32_t, std::int32_t) {
        return TBGRPixel{80, 90, 100};
    });
    auto before = ClonePicture(*picture);
    TAreaCorrelator correlator({10, 10, 37, 35}, 4, nullptr, *picture, *before, 2);
    for (std::int32_t y = 10; y < 35; ++y)
        for (std::int32_t x = 10; x < 37; ++x)
            correlator.SetDefectPixel(x, y, 1);
    correlator.BuildAreas();
    ASSERT_EQ(correlator.Rim().Count(), 100);
    for (int i = 0; i < GetParam().Odd; ++i) {
        const TPlace8Entry& p = correlator.Rim().Entry(i, 0);
        picture->Pixel(p.ImageX, p.ImageY) = {250, 10, 200};
    }
    correlator.RemoveRimOutliers(0.2);
    EXPECT_EQ(correlator.Rim().Count(), 100 - GetParam().Removed);
}

INSTANTIATE_TEST_SUITE_P(Splits, RimOutliers,
                         testing::Values(TOutlierCase{0, 0}, TOutlierCase{15, 15},
                                         TOutlierCase{20, 20}, TOutlierCase{25, 0}),
                         [](const testing::TestParamInfo<TOutlierCase>& info) {
                             // Names each instance by its count, for example Odd15.
                             return "Odd" + std::to_string(info.param.Odd);
                         });

} // namespace
