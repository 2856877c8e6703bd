/*
 * Exercises the resampler through its kernel, the fixed-point mapping tables it builds and
 * ResampleRect on BGR24 buffers. MakeMappingTable turns a destination span, its clip and a source
 * span into one cluster per clipped destination pixel, each a list of source positions with
 * integer weights; ResampleRect applies those weights to the pixels. Results are checked with and
 * without vector units and with one or two threads. GXSetResamplerVectorUnits is a global switch,
 * and each test that turns it off sets it back to true.
 */
#include "gxl/core/GXPixelResampler.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

namespace {

// The expected values below come from a separate high-precision model of the same fixed-point
// arithmetic, written once for these tests.

std::vector<std::uint8_t> Bytes(const TGXPixels& P) {
    // Flattens the pixels row by row, taking 3 × Width bytes from each row start so any stride
    // padding is left out; this relies on the 3-byte BGR24 layout.
    std::vector<std::uint8_t> bytes;
    for (std::int32_t y = P.Top(); y < P.Top() + P.Height(); ++y)
        bytes.insert(bytes.end(), P.PixelAddress(P.Left(), y),
                     P.PixelAddress(P.Left(), y) + 3 * P.Width());
    return bytes;
}

// Gives every pixel a value that depends on x, y and Seed, so a shifted, mirrored or missing tap
// changes the output; where (x + y) % 3 == 0 the third channel is 255, which makes sharp edges.
void FillPattern(TGXPixels& P, int Seed) {
    for (std::int32_t y = 0; y < P.Height(); ++y)
        for (std::int32_t x = 0; x < P.Width(); ++x)
            P.Pixel(P.Left() + x, P.Top() + y) = {
                static_cast<std::uint8_t>((x * 53 + y * 29 + Seed * 7) % 256),
                static_cast<std::uint8_t>((x * x * 11 + y * 97 + Seed) % 256),
                static_cast<std::uint8_t>((x + y) % 3 == 0 ? 255 : (x * 71 + y * y * 13) % 256)};
}

// A BGR24 buffer over Rect; if SetFormatAndBounds fails, the test records a failure and goes on.
struct TBuffer : TGXPixelBuffer {
    explicit TBuffer(const TGXRect& Rect) { EXPECT_TRUE(SetFormatAndBounds(fmtBGR24, Rect)); }
};

TEST(GXPixelResampler, LanczosKernel) {
    // Sinc(0.5) = 2 / π shows the normalised sinc, sin(πx) / (πx); the kernel is 1 at 0, zero at 3
    // and beyond, even, and equals Sinc(x) × Sinc(x / 3), so at 1.5 it is Sinc(1.5) × Sinc(0.5).
    const TLanczosResampler lanczos;
    EXPECT_EQ(Sinc(0), 1.0);
    EXPECT_NEAR(Sinc(0.5), 2 / std::numbers::pi, 1e-16);
    EXPECT_TRUE(lanczos.ClampsResult());
    EXPECT_EQ(lanczos.Radius(), 3.0);
    EXPECT_EQ(lanczos.Evaluate(0), 1.0);
    EXPECT_EQ(lanczos.Evaluate(3), 0.0);
    EXPECT_EQ(lanczos.Evaluate(-3.5), 0.0);
    EXPECT_LT(std::fabs(lanczos.Evaluate(2)), 1e-17) << "a zero of the sinc";
    EXPECT_EQ(lanczos.Evaluate(-1.25), lanczos.Evaluate(1.25));
    EXPECT_NEAR(lanczos.Evaluate(1.5), Sinc(1.5) * Sinc(0.5), 1e-17);
}

TEST(GXPixelResampler, MappingTablesKnownAnswers) {
    const TLanczosResampler k;
    struct TCase {
        std::int32_t DstLo, DstHi, ClipLo, ClipHi, SrcLo, SrcHi;
        TMappingTable Expected;
    };
    // Each expected cluster lists {source position, weight}. In the 7 -> 4 reduction the first
    // cluster's weights, 4 − 2 − 22 + 33 + 135 + 115 + 9 − 20 + 2 + 2, add up to 256, and taps
    // left of the source are clamped to position 0, so 0 repeats, as 6 does on the right. The clip
    // 2..5 of a 0..10 span yields three clusters, a one-pixel source gives each destination pixel
    // that pixel at full weight, and an empty source, destination or clip yields no clusters.
    const TCase cases[] = {
        {0,
         4,
         0,
         4,
         0,
         7, // reduction: a stretched kernel, taps beyond the edges clamped
         {{{0, 4},
           {0, -2},
           {0, -22},
           {0, 33},
           {0, 135},
           {1, 115},
           {2, 9},
           {3, -20},
           {4, 2},
           {5, 2}},
          {{0, 4},
           {0, -8},
           {0, -18},
           {1, 60},
           {2, 147},
           {3, 89},
           {4, -8},
           {5, -15},
           {6, 4},
           {6, 1}},
          {{0, 1},
           {0, 4},
           {1, -15},
           {2, -8},
           {3, 91},
           {4, 145},
           {5, 60},
           {6, -18},
           {6, -8},
           {6, 4}},
          {{1, 2},
           {2, 2},
           {3, -20},
           {4, 9},
           {5, 116},
           {6, 134},
           {6, 33},
           {6, -22},
           {6, -2},
           {6, 4}}}},
        {0,
         8,
         0,
         8,
         0,
         3, // enlargement
         {{{0, 3}, {0, -22}, {0, 91}, {0, 213}, {1, -37}, {2, 8}},
          {{0, 3}, {0, -12}, {0, 255}, {1, 14}, {2, -4}},
          {{0, 7}, {0, -37}, {0, 178}, {1, 134}, {2, -31}, {2, 5}},
          {{0, 1}, {0, -12}, {0, 49}, {1, 240}, {2, -29}, {2, 7}},
          {{0, 7}, {0, -29}, {1, 240}, {2, 49}, {2, -12}, {2, 1}},
          {{0, 5}, {0, -31}, {1, 136}, {2, 176}, {2, -37}, {2, 7}},
          {{0, -4}, {1, 14}, {2, 255}, {2, -12}, {2, 3}},
          {{0, 8}, {1, -37}, {2, 214}, {2, 90}, {2, -22}, {2, 3}}}},
        {0,
         10,
         2,
         5,
         0,
         4, // only the clipped clusters
         {{{0, 6}, {0, -35}, {0, 158}, {1, 156}, {2, -35}, {3, 6}},
          {{0, -6}, {0, 24}, {1, 252}, {2, -18}, {3, 4}},
          {{0, 8}, {0, -36}, {1, 216}, {2, 86}, {3, -21}, {3, 3}}}},
        {0, 1, 0, 1, 0, 1000, {{{499, 256}}}}, // every rounded tap vanished
        {0, 5, 0, 5, 7, 8, {{{7, 256}}, {{7, 256}}, {{7, 256}}, {{7, 256}}, {{7, 256}}}},
        {0, 3, 0, 3, 4, 7, {{{4, 256}}, {{5, 256}}, {{6, 256}}}}, // equal sizes
        {0, 3, 0, 3, 5, 5, {}},                                   // no source
        {4, 4, 4, 6, 0, 5, {}},                                   // no destination
        {0, 5, 3, 3, 0, 5, {}},                                   // nothing clipped in
    };
    for (const TCase& c : cases)
        EXPECT_EQ(MakeMappingTable(c.DstLo, c.DstHi, c.ClipLo, c.ClipHi, c.SrcLo, c.SrcHi, k),
                  c.Expected)
            << c.SrcLo << ".." << c.SrcHi << " -> " << c.DstLo << ".." << c.DstHi << " clip "
            << c.ClipLo << ".." << c.ClipHi;
}

TEST(GXPixelResampler, WeightsAddUpTo256AndStayInTheSource) {
    const TLanczosResampler k;
    for (const auto& [src, dst] : {std::pair{1000, 10}, std::pair{1000, 999}, std::pair{7, 1000},
                                   std::pair{640, 480}, std::pair{3, 2}, std::pair{2, 3}}) {
        // Over reductions, enlargements and near-equal sizes, each destination pixel gets exactly
        // one cluster, and each position must lie in [0, src).
        const TMappingTable table = MakeMappingTable(0, dst, 0, dst, 0, src, k);
        ASSERT_EQ(table.size(), static_cast<std::size_t>(dst));
        for (const TCluster& cluster : table) {
            int sum = 0;
            for (const TClusterEntry& e : cluster) {
                sum += e.Weight;
                ASSERT_GE(e.Pos, 0);
                ASSERT_LT(e.Pos, src);
            }
            EXPECT_EQ(sum, 256) << src << " -> " << dst;
            // The reach is 3 source pixels each side, stretched by the reduction factor: for 1000
            // -> 10 it is 3 × 100 = 300, so a cluster may hold at most 602 entries; for 7 -> 1000
            // it stays 3, at most 8.
            const double reach = 3.0 * std::max(1.0, static_cast<double>(src) / dst);
            EXPECT_LE(cluster.size(), 2 * reach + 2) << "only the kernel's reach";
        }
    }
    // 1000 -> 10: of about 601 positions 162 keep a weight, and the outer pixels use the edge
    // columns over and over.
    const TMappingTable table = MakeMappingTable(0, 10, 0, 10, 0, 1000, k);
    for (const TCluster& cluster : table)
        EXPECT_EQ(cluster.size(), 162u);
    // The first destination pixel's kernel reaches left of column 0 and 32 of its taps are clamped
    // to it; the last pixel mirrors this at column 999.
    EXPECT_EQ(std::count_if(table.front().begin(), table.front().end(),
                            [](const TClusterEntry& e) { return e.Pos == 0; }),
              32);
    EXPECT_EQ(std::count_if(table.back().begin(), table.back().end(),
                            [](const TClusterEntry& e) { return e.Pos == 999; }),
              32);
}

TEST(GXPixelResampler, KnownAnswers) {
    struct TCase {
        std::int32_t SrcW, SrcH, DstW, DstH;
        int Seed;
        std::vector<std::uint8_t> Expected;
    };
    const TCase cases[] = {
        {7, 1, 4, 1, 1, {23, 1, 165, 129, 59, 163, 173, 126, 104, 42, 88, 174}},
        {3, 1, 8, 1, 2, {9,  1,  255, 15,  1,  246, 30,  3,  170, 54,  8,  92,
                         79, 18, 65,  102, 32, 92,  118, 44, 136, 124, 49, 155}},
        {5, 4, 3, 6, 3, {36,  0,   183, 123, 36,  145, 227, 156, 131, 47,  33,  89,  147, 99,
                         200, 148, 128, 123, 65,  125, 31,  186, 181, 236, 86,  83,  119, 84,
                         213, 121, 207, 199, 184, 117, 69,  134, 116, 136, 202, 186, 135, 120,
                         83,  132, 170, 140, 23,  226, 158, 71,  89,  27,  196, 196}},
        {6, 5, 11, 2, 4, {44,  80,  114, 59,  80,  113, 93,  87,  123, 119, 106, 149, 150, 123,
                          182, 201, 124, 208, 215, 116, 186, 160, 115, 110, 92,  111, 77,  61,
                          103, 130, 54,  98,  177, 120, 120, 181, 132, 121, 168, 164, 128, 147,
                          217, 146, 141, 233, 164, 147, 163, 169, 148, 73,  156, 160, 43,  134,
                          190, 69,  123, 217, 112, 132, 226, 140, 142, 226}},
    };
    const TLanczosResampler k;
    for (const TCase& c : cases) {
        TBuffer src({0, 0, c.SrcW, c.SrcH});
        FillPattern(src, c.Seed);
        // Each source is resampled four ways, vector units on and off with one and two threads,
        // and all four must give the same bytes.
        for (const bool vector : {true, false})
            for (const int threads : {1, 2}) {
                // The switch is global, so it is set before every run and restored to true after
                // the loop.
                GXSetResamplerVectorUnits(vector);
                TBuffer dst({0, 0, c.DstW, c.DstH});
                ASSERT_TRUE(ResampleRect(dst, dst.GetBounds(), dst.GetBounds(), src,
                                         src.GetBounds(), k, threads));
                EXPECT_EQ(Bytes(dst), c.Expected)
                    << c.SrcW << "x" << c.SrcH << " -> " << c.DstW << "x" << c.DstH << ", "
                    << threads << " threads, vector units " << vector;
            }
    }
    GXSetResamplerVectorUnits(true);
}

// Columns 0..2 are black and 3..5 white, an edge enlarged 6 -> 15; the 0 and 255 around it come
// from holding the totals at the ends, while 5, 3 before the edge and 251, 249 after it are
// ringing that stayed inside the range.
TEST(GXPixelResampler, OvershootIsClippedNotWrapped) {
    TBuffer src({0, 0, 6, 1});
    for (std::int32_t x = 3; x < 6; ++x)
        src.Pixel(x, 0) = {255, 255, 255};
    TBuffer dst({0, 0, 15, 1});
    ASSERT_TRUE(ResampleRect(dst, dst.GetBounds(), dst.GetBounds(), src, src.GetBounds(),
                             TLanczosResampler{}));
    // Unclipped, the totals reach below 0 and above 0xFF0000.
    const std::uint8_t expected[] = {0, 0, 5, 3, 0, 0, 17, 126, 237, 255, 255, 251, 249, 255, 255};
    for (std::int32_t x = 0; x < 15; ++x)
        EXPECT_EQ(dst.Pixel(x, 0), (TBGRPixel{expected[x], expected[x], expected[x]})) << x;
}

// A sharpening kernel: at equal sizes the taps are -64, 384, -64.
class TSharpenKernel : public TPixelResampler {
public:
    // ClampsResult hands back Clamps; the next test shows it deciding whether totals outside
    // 0..255 are held at the ends.
    explicit TSharpenKernel(bool Clamps) : FClamps(Clamps) {}
    bool ClampsResult() const override { return FClamps; }
    // The weights 1.5 within half a pixel and −0.25 out to 1.5 pixels become 384 and −64 when
    // scaled by 256, and 384 − 64 − 64 = 256, so flat areas keep their level.
    double Evaluate(double X) const override {
        const double a = std::fabs(X);
        return a < 0.5 ? 1.5 : a < 1.5 ? -0.25 : 0;
    }
    double Radius() const override { return 2; }

private:
    bool FClamps;
};

TEST(GXPixelResampler, TotalsOutsideTheByteRange) {
    TBuffer src({0, 0, 5, 1});
    src.Pixel(2, 0) = {255, 255, 255};
    struct TCase {
        bool Clamps;
        std::uint8_t Expected[3]; // columns 1, 2, 3
    };
    // A lone white pixel at column 2 gives it a total of 255 × 384 / 256 = 382.5 and each
    // neighbour 255 × −64 / 256 = −63.75; clamped these become 255 and 0, unclamped only the low
    // byte is left, so they read 126 (382 − 256) and 192 (256 − 64).
    for (const TCase& c : {TCase{true, {0, 255, 0}}, TCase{false, {192, 126, 192}}}) {
        TBuffer dst({0, 0, 5, 1});
        ASSERT_TRUE(ResampleRect(dst, dst.GetBounds(), dst.GetBounds(), src, src.GetBounds(),
                                 TSharpenKernel(c.Clamps)));
        for (std::int32_t x = 1; x <= 3; ++x)
            EXPECT_EQ(dst.Pixel(x, 0).G, c.Expected[x - 1]) << "clamps " << c.Clamps << " x " << x;
    }
}

// At equal sizes each cluster is one weight of 256 on the matching position, as the mapping table
// test shows, so the output is an exact copy.
TEST(GXPixelResampler, EqualSizesCopyAndThinSourcesSpread) {
    const TLanczosResampler k;
    TBuffer src({0, 0, 37, 23});
    FillPattern(src, 9);
    TBuffer same(src.GetBounds());
    ASSERT_TRUE(ResampleRect(same, same.GetBounds(), same.GetBounds(), src, src.GetBounds(), k));
    EXPECT_EQ(Bytes(same), Bytes(src));

    // One column (row) of the source fills the whole destination width (height).
    TBuffer wide({0, 0, 19, 23});
    // In a one-column source rectangle every tap clamps to column 5, so with weights totalling 256
    // every destination column equals it; the one-row rectangle at y = 4 does the same downwards.
    ASSERT_TRUE(ResampleRect(wide, wide.GetBounds(), wide.GetBounds(), src, {5, 0, 6, 23}, k));
    TBuffer tall({0, 0, 37, 11});
    ASSERT_TRUE(ResampleRect(tall, tall.GetBounds(), tall.GetBounds(), src, {0, 4, 37, 5}, k));
    for (std::int32_t y = 0; y < 23; ++y)
        for (std::int32_t x = 0; x < 19; ++x)
            ASSERT_EQ(wide.Pixel(x, y), src.Pixel(5, y)) << x << "," << y;
    for (std::int32_t y = 0; y < 11; ++y)
        for (std::int32_t x = 0; x < 37; ++x)
            ASSERT_EQ(tall.Pixel(x, y), src.Pixel(x, 4)) << x << "," << y;
}

// One destination shrinks the width and enlarges the height, the other does the reverse; each is
// resampled with one thread, with two threads and without vector units, and all must match byte
// for byte.
TEST(GXPixelResampler, ClipWritesOnlyItsPartAndEveryWayAgrees) {
    const TLanczosResampler k;
    TBuffer src({0, 0, 301, 157});
    FillPattern(src, 5);
    for (const TGXRect dstRect : {TGXRect{0, 0, 123, 211}, TGXRect{0, 0, 640, 97}}) {
        TBuffer whole(dstRect);
        ASSERT_TRUE(ResampleRect(whole, dstRect, dstRect, src, src.GetBounds(), k, 1));
        TBuffer two(dstRect);
        ASSERT_TRUE(ResampleRect(two, dstRect, dstRect, src, src.GetBounds(), k, 2));
        EXPECT_EQ(Bytes(two), Bytes(whole)) << "2 threads";
        GXSetResamplerVectorUnits(false);
        TBuffer portable(dstRect);
        ASSERT_TRUE(ResampleRect(portable, dstRect, dstRect, src, src.GetBounds(), k, 2));
        GXSetResamplerVectorUnits(true);
        EXPECT_EQ(Bytes(portable), Bytes(whole)) << "without vector units";

        const TGXRect clip{17, 30, 101, 77};
        TBuffer part(dstRect);
        // Every pixel is preset to {1, 2, 3} so any write outside the clip shows; inside the clip
        // the result must equal the unclipped one, so clipping does not shift the mapping.
        for (std::int32_t y = 0; y < dstRect.Bottom; ++y)
            for (std::int32_t x = 0; x < dstRect.Right; ++x)
                part.Pixel(x, y) = {1, 2, 3};
        ASSERT_TRUE(ResampleRect(part, dstRect, clip, src, src.GetBounds(), k, 2));
        for (std::int32_t y = 0; y < dstRect.Bottom; ++y)
            for (std::int32_t x = 0; x < dstRect.Right; ++x)
                ASSERT_EQ(part.Pixel(x, y),
                          (clip.Contains(x, y) ? whole.Pixel(x, y) : TBGRPixel{1, 2, 3}))
                    << x << "," << y;
    }
}

TEST(GXPixelResampler, RefusesWhatItCannotRead) {
    // ResampleRect returns false for a source rectangle outside the source's bounds and for a
    // BGRA32 source with a BGR24 destination, but true for a clip that misses the destination.
    const TLanczosResampler k;
    TBuffer src({0, 0, 4, 4});
    TBuffer dst({0, 0, 8, 8});
    EXPECT_FALSE(ResampleRect(dst, dst.GetBounds(), dst.GetBounds(), src, {0, 0, 5, 4}, k))
        << "source rectangle beyond the pixels";
    TGXPixelBuffer other;
    ASSERT_TRUE(other.SetFormatAndBounds(fmtBGRA32, {0, 0, 4, 4}));
    EXPECT_FALSE(ResampleRect(dst, dst.GetBounds(), dst.GetBounds(), other, other.GetBounds(), k));
    EXPECT_TRUE(ResampleRect(dst, dst.GetBounds(), {20, 20, 30, 30}, src, src.GetBounds(), k))
        << "nothing to write";
}

} // namespace
