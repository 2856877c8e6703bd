/*
 * Tests TKMean colour clustering. AddColor builds a histogram of distinct 24-bit colours in
 * first-seen order, with each entry starting in cluster 0. Centroids are then added as active,
 * which move, or fixed, which only attract. Iterate reassigns each entry to its nearest centroid,
 * moves active centroids to their pixel-weighted mean, and returns how many entries changed
 * cluster. IterateUntilStable repeats passes up to an optional cap and returns the number of
 * passes run.
 */
#include "repair/engine/KMean.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Copies the level into all three bytes, so blue, green and red are equal.
std::uint32_t Grey(int Level) {
    return Level * 0x010101u;
}

// The outputs start at −1 so a channel the call leaves unwritten fails the check.
void ExpectPosition(const TKMean& Means, int Centroid, float Blue, float Green, float Red) {
    float b = -1, g = -1, r = -1;
    Means.CentroidPosition(Centroid, b, g, r);
    EXPECT_EQ(b, Blue);
    EXPECT_EQ(g, Green);
    EXPECT_EQ(r, Red);
}

TEST(KMean, HistogramKeepsDistinctColoursInFirstSeenOrder) {
    TKMean means(4);
    for (std::uint32_t color : {0x102030u, 0x405060u, 0x102030u, 0x708090u, 0x405060u,
                                0xFF102030u}) // the top byte is not part of the colour
        means.AddColor(color);
    // Six additions give three entries. 0xFF102030 merges with 0x102030 because the top byte is
    // ignored, which gives the first colour 3 pixels.
    ASSERT_EQ(means.EntryCount(), 3);
    const std::vector<std::uint32_t> colors = {0x102030, 0x405060, 0x708090};
    const std::vector<int> pixels = {3, 2, 1};
    for (int e = 0; e < 3; ++e) {
        EXPECT_EQ(means.EntryColor(e), colors[e]);
        EXPECT_EQ(means.EntryPixels(e), pixels[e]);
        EXPECT_EQ(means.EntryCluster(e), 0);
    }
}

TEST(KMean, DistanceIsEuclideanTimesPixelCount) {
    TKMean means(1);
    means.AddColor(0x000000);
    means.AddColor(0x000000);
    // The low byte is blue. Black lies √(3² + 4²) = 5 from centroid 0 and 12 from centroid 1. Its
    // two pixels double these to 10 and 24.
    means.AddCentroid(true, 0x000403); // blue 3, green 4, red 0
    means.AddCentroid(true, 0x0C0000); // red 12
    ExpectPosition(means, 0, 3, 4, 0);
    EXPECT_DOUBLE_EQ(means.Distance(0, 0), 10.0);
    EXPECT_DOUBLE_EQ(means.Distance(0, 1), 24.0);
}

TEST(KMean, TwoColourRimsSplitIntoTheirColours) {
    const std::uint32_t dark = 0x281E14;   // red 40, green 30, blue 20
    const std::uint32_t bright = 0xB4C8DC; // red 180, green 200, blue 220
    for (int minority : {15, 25, 50}) {
        SCOPED_TRACE(minority);
        TKMean means(100);
        // Interleaved as along a rim that crosses an edge twice.
        for (int i = 0; i < 100; ++i)
            means.AddColor(i % (100 / minority) == 1 && i / (100 / minority) < minority ? bright
                                                                                        : dark);
        ASSERT_EQ(means.EntryCount(), 2);
        means.AddCentroid(true, means.EntryColor(0));
        means.AddCentroid(true, means.EntryColor(1));

        EXPECT_EQ(means.IterateUntilStable(), 2); // one pass moves, the next confirms
        EXPECT_EQ(means.EntryCluster(0), 0);
        EXPECT_EQ(means.EntryCluster(1), 1);
        EXPECT_EQ(means.CentroidPixels(0), 100 - minority);
        EXPECT_EQ(means.CentroidPixels(1), minority);
        ExpectPosition(means, 0, 20, 30, 40);
        ExpectPosition(means, 1, 220, 200, 180);
    }
}

TEST(KMean, ActiveCentroidsMoveToTheWeightedMean) {
    TKMean means(3);
    for (std::uint32_t color : {Grey(10), Grey(10), Grey(10), Grey(20), Grey(200)})
        means.AddColor(color);
    means.AddCentroid(true, Grey(0));
    means.AddCentroid(false, Grey(255)); // attracts but stays put
    // Grey 200 is 55 from the fixed 255 and 200 from 0, so it is the one entry that changes.
    // Cluster 0 keeps 3 × 10 + 20 over 4 pixels, which is 12.5.
    EXPECT_EQ(means.Iterate(), 1);
    ExpectPosition(means, 0, 12.5f, 12.5f, 12.5f);
    ExpectPosition(means, 1, 255, 255, 255);
    EXPECT_EQ(means.EntryCluster(2), 1);
    EXPECT_EQ(means.CentroidPixels(0), 4);
    EXPECT_EQ(means.CentroidPixels(1), 1);
}

TEST(KMean, TiesKeepTheEarlierChoice) {
    struct TCase {
        std::vector<int> Centroids; // grey levels
        int Cluster;                // where a grey-10 entry goes from cluster 0
    };
    const std::vector<TCase> cases = {
        {{0, 20}, 0},      // equal to the current cluster: it stays
        {{40, 5, 15}, 1},  // two strictly nearer and equal: the first of them
        {{40, 30, 12}, 2}, // strictly nearest wins
    };
    // Case 1: the two centroids are both 10 away, and the entry stays in its current cluster. Case
    // 2: 40 is 30 away while 5 and 15 are both 5 away, and the first of the tied centroids is
    // taken. Case 3: 12 is only 2 away.
    for (const TCase& test : cases) {
        TKMean means(1);
        means.AddColor(Grey(10));
        for (int level : test.Centroids)
            means.AddCentroid(false, Grey(level));
        EXPECT_EQ(means.Iterate(), test.Cluster == 0 ? 0 : 1);
        EXPECT_EQ(means.EntryCluster(0), test.Cluster);
    }
}

TEST(KMean, FewCentroidsAreHandled) {
    // With no centroids nothing can move, yet IterateUntilStable still counts the one pass it ran.
    TKMean none(2);
    none.AddColor(Grey(1));
    none.AddColor(Grey(2));
    EXPECT_EQ(none.Iterate(), 0);
    EXPECT_EQ(none.IterateUntilStable(), 1);

    TKMean one(2); // a rim of one colour gives the caller only one centroid
    for (int i = 0; i < 5; ++i)
        one.AddColor(Grey(7));
    one.AddCentroid(true, one.EntryColor(0));
    EXPECT_EQ(one.IterateUntilStable(), 1);
    EXPECT_EQ(one.CentroidPixels(0), 5);
    ExpectPosition(one, 0, 7, 7, 7);
}

TEST(KMean, IterationStopsAtTheCap) {
    TKMean means(2);
    means.AddColor(Grey(0));
    means.AddColor(Grey(255));
    means.AddCentroid(true, Grey(0));
    means.AddCentroid(true, Grey(255));
    // A cap of 1 stops after the pass that moves grey 255 to cluster 1, and a cap of 0 runs none.
    // Either way the earlier assignment stays.
    EXPECT_EQ(means.IterateUntilStable(1), 1);
    EXPECT_EQ(means.IterateUntilStable(0), 0);
    EXPECT_EQ(means.EntryCluster(1), 1);
}

} // namespace
