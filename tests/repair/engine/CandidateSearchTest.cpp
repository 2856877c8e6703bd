// The fast search must find exactly what the plain search finds.
#include "repair/engine/SearchKernels.h"
#include "support/RepairTestSupport.h"

#include <gtest/gtest.h>

namespace {

// One parameterised case. The defect is a disc of diameter-like Size at Left, Top when RectHeight
// is 0, or otherwise a Size × RectHeight rectangle. PlanesPerTile is the search statistic the fast
// method must report; it defaults to true, and only the last case expects false.
struct TSearchCase {
    const char* Name;
    std::int32_t Width, Height;
    std::int32_t Left, Top, Size;
    int GridStep;
    int BadPixels; // a block of marks of about this many pixels
    bool PlanesPerTile = true;
    std::int32_t RectHeight = 0; // a Size × RectHeight rectangle instead of a disc
};

// Candidates as (x, y, orientation, score) in the order Candidates() lists them. The defaulted
// equality compares the tuples element by element, float scores exactly, so fast and reference
// searches must agree in order and score to the bit.
struct TFound {
    std::vector<std::tuple<std::int32_t, std::int32_t, int, float>> List;
    bool operator==(const TFound&) const = default;
};

// For rectangles the box is clipped to the picture bounds; discs get their box from DiscRect.
TGXRect DefectRect(const TSearchCase& c, const TGXPixels& Picture) {
    if (c.RectHeight == 0)
        return DiscRect(Picture, c.Left, c.Top, c.Size);
    TGXRect rect;
    IntersectRect(rect, TGXRect::FromSize(c.Left, c.Top, c.Size, c.RectHeight),
                  Picture.GetBounds());
    return rect;
}

// Marks the same shape DefectRect boxes, with defect value 1 for every pixel.
void MarkDefect(TAreaCorrelator& Correlator, const TSearchCase& c) {
    if (c.RectHeight == 0) {
        MarkDisc(Correlator, c.Left, c.Top, c.Size);
        return;
    }
    for (std::int32_t y = c.Top; y < c.Top + c.RectHeight; ++y)
        for (std::int32_t x = c.Left; x < c.Left + c.Size; ++x)
            Correlator.SetDefectPixel(x, y, 1);
}

// Runs one full search on a fresh correlator: construct, mark the defect, BuildAreas, then Search,
// in that order. The bad-region map is shared across calls, so every search must leave it as it
// found it; the check at the end of the test relies on that.
TFound SearchWith(const TSearchCase& c, TAreaCorrelator::TSearchMethod Method, int Threads,
                  TBadRegion& Bad, TGXPixelBuffer& Picture, bool* PlanesPerTile = nullptr) {
    // The clone is the correlator's second picture, taken before anything is searched.
    auto before = ClonePicture(Picture);
    TAreaCorrelator correlator(DefectRect(c, Picture), c.GridStep, &Bad, Picture, *before, 2);
    MarkDefect(correlator, c);
    correlator.BuildAreas();
    EXPECT_TRUE(correlator.Search(nullptr, Threads, Method));
    // The statistic is copied out only when the caller asks for it.
    if (PlanesPerTile)
        *PlanesPerTile = correlator.SearchStatistics().PlanesPerTile;
    TFound found;
    const TElite* list = correlator.Candidates();
    for (int i = 0; i < list->Count(); ++i)
        found.List.emplace_back(list->Position(i).X, list->Position(i).Y, list->Orientation(i),
                                list->Score(i));
    return found;
}

class CandidateSearch : public testing::TestWithParam<TSearchCase> {};

TEST_P(CandidateSearch, FastEqualsReference) {
    const TSearchCase& c = GetParam();
    auto picture = NoisyPicture(c.Width, c.Height, 7 + c.Size);
    TBadRegion bad;
    ASSERT_TRUE(bad.SetSize(c.Width, c.Height));
    // The marked block is a square of side floor(sqrt(BadPixels)): 120 gives side 10, so 100
    // pixels are marked, and 0 marks nothing.
    const std::int32_t side = static_cast<std::int32_t>(std::sqrt(double(c.BadPixels)));
    // The block's left edge is at a third of the width, and it is centred on half the height. For
    // WithMarks (120 × 90, side 10) that is x 40..49, y 40..49.
    for (std::int32_t y = 0; y < side; ++y)
        for (std::int32_t x = 0; x < side; ++x)
            bad.At(c.Width / 3 + x, c.Height / 2 + y - side / 2) = TBadRegion::kMarked;

    // A single-threaded reference is the baseline every fast run is compared with.
    const TFound reference =
        SearchWith(c, TAreaCorrelator::TSearchMethod::Reference, 1, bad, *picture);
    EXPECT_GT(reference.List.size(), 0u);
    // One to three threads split the work differently; the list and its order must not change.
    for (int threads : {1, 2, 3}) {
        bool perTile = false;
        const TFound fast =
            SearchWith(c, TAreaCorrelator::TSearchMethod::Fast, threads, bad, *picture, &perTile);
        EXPECT_TRUE(fast == reference) << "threads " << threads;
        EXPECT_EQ(perTile, c.PlanesPerTile);
    }

    // No candidate's rim or interior lies on a marked pixel, and the marks are all that is left.
    auto before = ClonePicture(*picture);
    // A separate correlator, searched with Search()'s default arguments, checks where the
    // candidates' footprints fall.
    TAreaCorrelator correlator(DefectRect(c, *picture), c.GridStep, &bad, *picture, *before, 2);
    MarkDefect(correlator, c);
    correlator.BuildAreas();
    ASSERT_TRUE(correlator.Search());
    for (int i = 0; i < correlator.CandidateCount(); ++i) {
        const TElite& list = *correlator.Candidates();
        // Rim and interior entries are taken for the candidate's own orientation, then offset by
        // its position.
        for (const TBorderArea8* area : {&correlator.Rim(), &correlator.Interior()})
            for (std::int32_t r = 0; r < area->Count(); ++r) {
                const TPlace8Entry& e = area->Entry(r, list.Orientation(i));
                const std::int32_t x = list.Position(i).X + e.X, y = list.Position(i).Y + e.Y;
                // Footprint positions past the right or bottom edge are not looked up.
                if (x < c.Width && y < c.Height) {
                    EXPECT_EQ(bad.At(x, y), 0);
                }
            }
    }
    // No kSearchRim bit may remain anywhere in the map once the searches are done.
    for (std::int32_t y = 0; y < c.Height; ++y)
        for (std::int32_t x = 0; x < c.Width; ++x)
            ASSERT_EQ(bad.At(x, y) & TBadRegion::kSearchRim, 0);
}

// Each case's Name becomes the test's suffix; fields left out take their defaults.
INSTANTIATE_TEST_SUITE_P(
    Pictures, CandidateSearch,
    testing::Values(TSearchCase{"Middle", 120, 90, 50, 40, 16, 4, 0},
                    TSearchCase{"LargeDisc", 140, 100, 30, 20, 25, 4, 0},
                    TSearchCase{"WithMarks", 120, 90, 60, 10, 12, 4, 120},
                    TSearchCase{"ManyMarks", 90, 70, 10, 10, 10, 4, 1600},
                    TSearchCase{"ClippedAtTheLeftTop", 100, 80, -5, -3, 14, 4, 0},
                    TSearchCase{"ClippedAtTheRightBottom", 100, 80, 92, 70, 16, 4, 30},
                    TSearchCase{"OddGridStep", 110, 70, 40, 30, 12, 3, 0},
                    // A wide defect on a height of whole bad-pixel tiles: the turned footprint
                    // of a climb near the bottom edge reaches below the last tile row.
                    TSearchCase{"NearTheBottomOfWholeTiles", 256, 192, 100, 150, 40, 4, 100, true,
                                35},
                    TSearchCase{"NarrowPicture", 30, 120, 5, 50, 20, 4, 0},
                    // Several coarse tiles each way, a width that is no multiple of the step.
                    TSearchCase{"ManyTiles", 538, 401, 300, 200, 16, 4, 200},
                    TSearchCase{"ManyTilesOddStep", 403, 310, 100, 200, 12, 3, 0},
                    // A defect so large that the whole picture is split into planes once.
                    TSearchCase{"WholePicturePlanes", 320, 260, 40, 30, 88, 2, 100, false}),
    [](const testing::TestParamInfo<TSearchCase>& info) { return info.param.Name; });

// A real photograph: the same candidates whatever the threads, discs and places.
TEST(CandidateSearchPhotograph, FastEqualsReference) {
    // The photograph is shared by every disc below; it was not made for these positions.
    auto photo = ReadPpm(LUMIVEX_TEST_DATA "/stream-240x180.ppm");
    ASSERT_NE(photo, nullptr);
    TBadRegion bad;
    ASSERT_TRUE(bad.SetSize(photo->Width(), photo->Height()));
    struct TDisc {
        std::int32_t Left, Top, Size;
    };
    // Three discs: one inside the picture, one low on the left, and a small one near the top
    // right.
    for (const TDisc& d : {TDisc{100, 80, 25}, TDisc{20, 130, 32}, TDisc{200, 10, 12}}) {
        const TSearchCase c{"Photo", photo->Width(), photo->Height(), d.Left, d.Top, d.Size, 4, 0};
        const TFound reference =
            SearchWith(c, TAreaCorrelator::TSearchMethod::Reference, 1, bad, *photo);
        // A real picture must give several candidates, not just a few.
        EXPECT_GT(reference.List.size(), 3u);
        for (int threads : {1, 2})
            EXPECT_TRUE(SearchWith(c, TAreaCorrelator::TSearchMethod::Fast, threads, bad, *photo) ==
                        reference)
                << d.Left << "," << d.Top << " threads " << threads;
    }
}

// Every level of vector instructions the processor has finds the same.
TEST(CandidateSearchPhotograph, EveryKernelLevelEqualsReference) {
    auto photo = ReadPpm(LUMIVEX_TEST_DATA "/stream-240x180.ppm");
    ASSERT_NE(photo, nullptr);
    TBadRegion bad;
    ASSERT_TRUE(bad.SetSize(photo->Width(), photo->Height()));
    const TSearchCase c{"Photo", photo->Width(), photo->Height(), 60, 50, 28, 4, 0};
    const TFound reference =
        SearchWith(c, TAreaCorrelator::TSearchMethod::Reference, 1, bad, *photo);
    // Levels above what the processor supports are skipped, going by the enum's order.
    const TKernelLevel supported = SupportedKernelLevel();
    for (TKernelLevel level : {TKernelLevel::Portable, TKernelLevel::Avx2, TKernelLevel::Avx512,
                               TKernelLevel::Avx512Vnni}) {
        if (level > supported)
            continue;
        // The kernel level is process-wide state, so it is set before each search and restored
        // afterwards.
        SetKernelLevel(level);
        EXPECT_TRUE(SearchWith(c, TAreaCorrelator::TSearchMethod::Fast, 2, bad, *photo) ==
                    reference)
            << "level " << int(level);
    }
    // Later tests run at the full supported level again.
    SetKernelLevel(supported);
}

// Rows split into column phases: every length around the vector widths, at every level.
TEST(SearchKernels, SplitPhasesPlacesEveryPixel) {
    // 300 three-byte pixels filled with i * 7 + 3, which wraps modulo 256, so neighbouring bytes
    // differ and a misplaced byte shows.
    std::vector<std::uint8_t> pixels(3 * 300);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>(i * 7 + 3);
    const TKernelLevel supported = SupportedKernelLevel();
    for (TKernelLevel level : {TKernelLevel::Portable, supported}) {
        SetKernelLevel(level);
        for (std::int32_t step : {1, 3, 4})
            for (std::int32_t count : {0, 1, 2, 63, 64, 65, 127, 128, 129, 191, 192, 193, 300}) {
                // Each phase has room for 320 four-byte pixels, more than the 300 any count
                // writes.
                const std::ptrdiff_t phaseBytes = 4 * 320;
                // 0xEE marks bytes that were never written.
                std::vector<std::uint8_t> out(std::size_t(phaseBytes) * step, 0xEE);
                SplitPhases(pixels.data(), count, step, out.data(), phaseBytes);
                for (std::int32_t i = 0; i < count; ++i) {
                    // Pixel i goes to phase i % step at slot i / step, four bytes each, with a
                    // zero fourth byte. For example, step 3 and i = 7 land at phaseBytes + 8.
                    const std::uint8_t* got = &out[(i % step) * phaseBytes + (i / step) * 4];
                    ASSERT_EQ(got[0], pixels[3 * i]) << step << " " << count << " " << i;
                    ASSERT_EQ(got[1], pixels[3 * i + 1]);
                    ASSERT_EQ(got[2], pixels[3 * i + 2]);
                    ASSERT_EQ(got[3], 0);
                }
                // Nothing past the last pixel of each phase is written.
                for (std::int32_t phase = 0; phase < step; ++phase) {
                    // A phase holds ceil((count − phase) / step) pixels. Count 65, step 4, phase 1
                    // gives 16 (pixels 1, 5, …, 61), so the sentinel must survive at slot 16.
                    const std::int32_t filled =
                        count > phase ? (count - phase + step - 1) / step : 0;
                    ASSERT_EQ(out[phase * phaseBytes + filled * 4], 0xEE)
                        << step << " " << count << " " << phase;
                }
            }
    }
    // The global level is restored for later tests.
    SetKernelLevel(supported);
}

// The defect covers the full width for rows 10 to 29 of a 20 × 60 picture.
TEST(CandidateSearchEdges, NoRoomForASourceMeansNoCandidates) {
    auto picture = NoisyPicture(20, 60, 3);
    auto before = ClonePicture(*picture);
    TBadRegion bad;
    ASSERT_TRUE(bad.SetSize(20, 60));
    TAreaCorrelator correlator({0, 10, 20, 30}, 4, &bad, *picture, *before, 2);
    for (std::int32_t y = 10; y < 30; ++y)
        for (std::int32_t x = 0; x < 20; ++x)
            correlator.SetDefectPixel(x, y, 1);
    correlator.BuildAreas();
    for (auto method :
         {TAreaCorrelator::TSearchMethod::Fast, TAreaCorrelator::TSearchMethod::Reference}) {
        // Both methods run in turn on the same built correlator.
        ASSERT_TRUE(correlator.Search(nullptr, 2, method));
        EXPECT_EQ(correlator.CandidateCount(), 0);
        // A pixel inside the defect stays unmarked in the bad-region map after either search.
        EXPECT_EQ(bad.At(5, 10), 0);
    }
}

// A one-pixel defect with no bad-region map at all.
TEST(CandidateSearchEdges, ARimOfOnePixelStillSearches) {
    auto picture = NoisyPicture(40, 40, 5);
    auto before = ClonePicture(*picture);
    // The box {20, 20, 21, 21} holds exactly that one pixel, so its rim has a single entry.
    TAreaCorrelator correlator({20, 20, 21, 21}, 4, nullptr, *picture, *before, 2);
    correlator.SetDefectPixel(20, 20, 1);
    correlator.BuildAreas();
    ASSERT_EQ(correlator.Rim().Count(), 1);
    ASSERT_TRUE(correlator.Search());
    // A single pixel's three channels correlate with any source; the search ends.
    EXPECT_GT(correlator.CandidateCount(), 0);
}

} // namespace
