/*
 * Tests the repair engine's defect model: the eight-way orientation of places and the area list
 * that holds them, the split of a marked defect into rim and interior with neighbour weights, the
 * bounded best-score list, the correlation value, and candidate navigation and thumbnails. Each
 * defect test builds a TModel, marks defect pixels, and calls BuildAreas before reading Rim or
 * Interior. The navigation and thumbnail tests also need a successful Search before any candidate
 * can be selected or drawn.
 */
#include "repair/engine/BorderArea8.h"
#include "repair/engine/Correlator.h"
#include "repair/engine/Elite.h"
#include "support/RepairTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(BorderArea8, EightOrientationsOfAPlace) {
    const TGXRect rect{100, 50, 105, 53}; // 5 × 3
    // In a 5 × 3 rectangle the mirrored coordinates of (1, 2) are 5 − 1 − 1 = 3 across and 3 − 1 −
    // 2 = 0 down. The eight expected places combine these with the original values, with and
    // without swapping the axes. Image coordinates add the rectangle's left and top, 100 and 50.
    const TPlace8 place = TBorderArea8::MakePlace(1, 2, rect);
    const std::int32_t expected[8][2] = {{1, 2}, {3, 2}, {2, 3}, {2, 1},
                                         {3, 0}, {1, 0}, {0, 3}, {0, 1}};
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(place[k].X, expected[k][0]) << k;
        EXPECT_EQ(place[k].Y, expected[k][1]) << k;
        EXPECT_EQ(place[k].ImageX, expected[k][0] + 100) << k;
        EXPECT_EQ(place[k].ImageY, expected[k][1] + 50) << k;
    }

    TBorderArea8 list(rect);
    list.Add(0, 0);
    list.Add(1, 2);
    list.Add(4, 1);
    // IndexOf takes image coordinates. (101, 52) is the local place (1, 2), added second, so its
    // index is 1. (0, 0) lies outside the rectangle at (100, 50), so the result is −1.
    EXPECT_EQ(list.IndexOf(101, 52), 1);
    EXPECT_EQ(list.IndexOf(0, 0), -1);
    // SetRemoved only marks entry 0; Compact then drops it and keeps the other two in the order
    // they were added.
    list.SetRemoved(0);
    list.Compact();
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Entry(0, 0).X, 1);
    EXPECT_EQ(list.Entry(1, 0).X, 4);
}

struct TModel {
    // Members initialise in declaration order, so Before clones the already built Picture. The
    // constructor body sizes Bad before the correlator receives its address.
    std::unique_ptr<TGXPixelBuffer> Picture = NoisyPicture(40, 30, 1);
    std::unique_ptr<TGXPixelBuffer> Before = ClonePicture(*Picture);
    TBadRegion Bad;
    std::unique_ptr<TAreaCorrelator> Correlator;

    explicit TModel(const TGXRect& Rect) {
        EXPECT_TRUE(Bad.SetSize(40, 30));
        Correlator = std::make_unique<TAreaCorrelator>(Rect, 4, &Bad, *Picture, *Before, 2);
    }
};

TEST(DefectModel, RimIsTheEdgeAndInteriorTheInside) {
    TModel model({10, 10, 15, 15});
    for (std::int32_t y = 10; y < 15; ++y)
        for (std::int32_t x = 10; x < 15; ++x)
            model.Correlator->SetDefectPixel(x, y, 1);
    model.Correlator->BuildAreas();
    // A 5 × 5 block has 16 edge pixels (25 − 9); the 3 × 3 inside holds the remaining 9.
    EXPECT_EQ(model.Correlator->Rim().Count(), 16);
    ASSERT_EQ(model.Correlator->Interior().Count(), 9);
    // Column by column: the first interior pixel is (11, 11), the second (11, 12).
    EXPECT_EQ(model.Correlator->Interior().Entry(1, 0).ImageX, 11);
    EXPECT_EQ(model.Correlator->Interior().Entry(1, 0).ImageY, 12);

    model.Correlator->ComputeWeights();
    model.Correlator->ComputeWeights(); // a second run must not add up
    const TBorderArea8& interior = model.Correlator->Interior();
    const int corner = interior.IndexOf(11, 11), side = interior.IndexOf(12, 11);
    const int centre = interior.IndexOf(12, 12);
    // The sums fit 2 per side neighbour and 1 per diagonal one. The corner (11, 11) has rim pixels
    // on two sides and three diagonals. InnerWeight counts only the centre, the one interior pixel
    // that does not touch the rim: it is diagonal to the corner and a side neighbour of (12, 11).
    EXPECT_EQ(interior.RimWeight(corner), 2 + 2 + 1 + 1 + 1);
    EXPECT_EQ(interior.InnerWeight(corner), 1) << "the centre, diagonally";
    EXPECT_EQ(interior.RimWeight(side), 2 + 1 + 1);
    EXPECT_EQ(interior.InnerWeight(side), 2);
    EXPECT_FALSE(interior.TouchesRim(centre));
    EXPECT_EQ(interior.InnerWeight(centre), 0);
}

TEST(DefectModel, ThinDefectHasNoInterior) {
    TModel model({5, 5, 8, 6});
    for (std::int32_t x = 5; x < 8; ++x)
        model.Correlator->SetDefectPixel(x, 5, 1);
    model.Correlator->BuildAreas();
    // A defect one pixel high has every pixel on its edge, so all 3 are rim.
    EXPECT_EQ(model.Correlator->Rim().Count(), 3);
    EXPECT_EQ(model.Correlator->Interior().Count(), 0);
}

TEST(DefectModel, PixelsAtThePictureEdgeAreInteriorUnlessAGoodPixelIsNear) {
    // The defect fills the picture's corner 4 × 4.
    TModel model({0, 0, 4, 4});
    for (std::int32_t y = 0; y < 4; ++y)
        for (std::int32_t x = 0; x < 4; ++x)
            model.Correlator->SetDefectPixel(x, y, 1);
    model.Correlator->BuildAreas();
    // The top and left edges lie on the picture's border and don't count as rim. The right column
    // and bottom row give 4 + 4 − 1 shared corner = 7, so (0, 0) is interior and (3, 0) is rim.
    EXPECT_EQ(model.Correlator->Rim().Count(), 7) << "only the right and bottom edges";
    EXPECT_TRUE(model.Correlator->Interior().Contains(0, 0));
    EXPECT_TRUE(model.Correlator->Rim().Contains(3, 0));
}

TEST(Elite, KeepsTheBestInOrderAndTheFirstOfEquals) {
    // With room for 3, the scores 0.5, 0.9, 0.5 and 0.7 leave 0.9, 0.7 and the 0.5 added first at
    // X 0. The later equal 0.5 does not displace it. Delete(0) shifts the rest up.
    TElite list(3);
    const float scores[] = {0.5f, 0.9f, 0.5f, 0.7f};
    for (int i = 0; i < 4; ++i)
        list.Add({i, 0}, 0, scores[i]);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Score(0), 0.9f);
    EXPECT_EQ(list.Score(1), 0.7f);
    EXPECT_EQ(list.Position(2).X, 0) << "the first 0.5";
    list.Delete(0);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Score(0), 0.7f);
}

TEST(Correlator, UniformRimCorrelatesZeroAndALinearOneFully) {
    // Pairing with a constant second series gives 0 rather than a division by zero. An exactly
    // linear relation gives 1. Reset clears the sums between the two runs.
    TCorrelator c;
    for (int i = 0; i < 10; ++i)
        c.Add(i, 7);
    EXPECT_EQ(c.Value(), 0.0);
    c.Reset();
    for (int i = 0; i < 10; ++i)
        c.Add(2 * i + 3, i);
    EXPECT_DOUBLE_EQ(c.Value(), 1.0);
}

TEST(DefectModel, NavigationFollowsTheSelectors) {
    TModel model({10, 10, 20, 20});
    // Before Search there is no candidate list, so even index 0 is refused.
    EXPECT_FALSE(model.Correlator->CanSelect(0)) << "no list before a search";
    MarkDisc(*model.Correlator, 10, 10, 10);
    model.Correlator->BuildAreas();
    ASSERT_TRUE(model.Correlator->Search());
    ASSERT_GE(model.Correlator->CandidateCount(), 3);
    TAreaCorrelator& c = *model.Correlator;
    // Right after Search the current index is 0, so First and Previous have nowhere to go.
    EXPECT_FALSE(c.CanSelect(CandidateSelect::Previous));
    EXPECT_FALSE(c.CanSelect(CandidateSelect::First));
    EXPECT_TRUE(c.CanSelect(CandidateSelect::Next));
    c.Select(CandidateSelect::Last);
    EXPECT_EQ(c.CurrentIndex(), c.CandidateCount() - 1);
    EXPECT_FALSE(c.CanSelect(CandidateSelect::Next));
    c.Select(CandidateSelect::Previous);
    EXPECT_EQ(c.CurrentIndex(), c.CandidateCount() - 2);
    EXPECT_FALSE(c.CanSelect(c.CandidateCount()));
    // DeleteCurrent is refused once one candidate is left, so this loop ends with exactly one.
    while (c.CanSelect(CandidateSelect::DeleteCurrent))
        c.Select(CandidateSelect::DeleteCurrent);
    EXPECT_EQ(c.CandidateCount(), 1) << "the last candidate can't be deleted";
    EXPECT_EQ(c.CurrentIndex(), 0);
    EXPECT_EQ(model.Bad.At(10, 15) & TBadRegion::kSearchRim, 0) << "the rim mark is cleared";
}

TEST(DefectModel, ThumbnailShowsThePictureAroundTheDefect) {
    // The defect sits at the picture's corner, so part of a 10-pixel thumbnail falls outside the
    // picture and is drawn white.
    TModel model({0, 0, 6, 6});
    MarkDisc(*model.Correlator, 0, 0, 6);
    model.Correlator->BuildAreas();
    ASSERT_TRUE(model.Correlator->Search());
    model.Correlator->SetThumbnailSize(10);
    const TGXPixelBuffer* thumbnail = model.Correlator->CandidateThumbnail(-1);
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(thumbnail->Width(), 10);
    EXPECT_EQ(thumbnail->Pixel(0, 0), (TBGRPixel{255, 255, 255})) << "outside the picture";
    EXPECT_EQ(thumbnail->Pixel(2, 2), model.Picture->Pixel(0, 0));
    // A repeated request returns the same buffer, and an index past the list returns null.
    EXPECT_EQ(model.Correlator->CandidateThumbnail(-1), thumbnail) << "cached";
    EXPECT_EQ(model.Correlator->CandidateThumbnail(9999), nullptr);
}

} // namespace
