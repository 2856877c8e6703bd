/*
 * Tests TGXLTBitmap, a 24-bit BGR picture whose pixels live in a block reached through GetPixels.
 * The tests cover sizing and clearing, turns and flips on one or two threads, cropping,
 * resampling, and copying and cloning. The helpers fill pictures with letters or a coordinate
 * pattern and read them back. Snapshot packs the size and the unpadded rows into one byte vector,
 * so two pictures compare equal only when their size and every pixel match. Failure cases check
 * that a refused call keeps both the block's address and its contents.
 */
#include "gxl/core/GXBitmap.h"

#include <climits>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Rows of the blue channel as letters: a small picture at a glance.
std::vector<std::string> Letters(const TGXLTBitmap& B) {
    // Each blue byte becomes a char, so a picture filled by SetLetters reads back as its letters;
    // green and red are ignored.
    std::vector<std::string> rows;
    for (std::int32_t y = 0; y < B.GetHeight(); ++y) {
        std::string row;
        for (std::int32_t x = 0; x < B.GetWidth(); ++x)
            row += static_cast<char>(B.GetPixels()->Pixel(x, y).B);
        rows.push_back(row);
    }
    return rows;
}

void SetLetters(TGXLTBitmap& B, const std::vector<std::string>& Rows) {
    // The width comes from the first row, so every row must be as long as that one. Green and red
    // are set to the letter plus 1 and plus 2, so the three channels differ.
    ASSERT_TRUE(B.SetSize(static_cast<std::int32_t>(Rows[0].size()),
                          static_cast<std::int32_t>(Rows.size())));
    for (std::int32_t y = 0; y < B.GetHeight(); ++y)
        for (std::int32_t x = 0; x < B.GetWidth(); ++x) {
            const auto c = static_cast<std::uint8_t>(Rows[y][x]);
            B.GetPixels()->Pixel(x, y) = {c, static_cast<std::uint8_t>(c + 1),
                                          static_cast<std::uint8_t>(c + 2)};
        }
}

std::uint8_t Byte(std::int64_t V) {
    return static_cast<std::uint8_t>(V);
}

void SetPattern(TGXLTBitmap& B, std::int32_t W, std::int32_t H) {
    ASSERT_TRUE(B.SetSize(W, H));
    // Blue and green hold x and y modulo 256, and red mixes both; for example, the pixel at 3,2 is
    // {3, 2, 21 + 26 = 47}.
    for (std::int32_t y = 0; y < H; ++y)
        for (std::int32_t x = 0; x < W; ++x)
            B.GetPixels()->Pixel(x, y) = {Byte(x), Byte(y), Byte(x * 7 + y * 13)};
}

// Every pixel row without padding, with the size in front.
std::vector<std::uint8_t> Snapshot(const TGXLTBitmap& B) {
    // Width and height take two little-endian bytes each, so 203 is stored as 203, 0; only the low
    // 16 bits are kept, which covers every size used here.
    std::vector<std::uint8_t> bytes{Byte(B.GetWidth()), Byte(B.GetWidth() >> 8),
                                    Byte(B.GetHeight()), Byte(B.GetHeight() >> 8)};
    for (std::int32_t y = 0; y < B.GetHeight(); ++y) {
        const std::uint8_t* row = B.GetPixels()->PixelAddress(0, y);
        // Copying 3 × width bytes leaves out the row padding, so pictures with different strides
        // can still compare equal.
        bytes.insert(bytes.end(), row, row + 3 * B.GetWidth());
    }
    return bytes;
}

using TTransform = bool (TGXLTBitmap::*)(int);

TEST(GXLTBitmap, NewAndEmptyBitmaps) {
    TGXLTBitmap bitmap;
    EXPECT_EQ(bitmap.GetWidth(), 0);
    EXPECT_EQ(bitmap.GetHeight(), 0);
    // A new bitmap has no pixel block at all, and every transform, crop and resize on it fails.
    EXPECT_EQ(bitmap.GetPixels(), nullptr);
    for (const TTransform t : {&TGXLTBitmap::RotateLeft, &TGXLTBitmap::RotateRight,
                               &TGXLTBitmap::FlipHorizontal, &TGXLTBitmap::FlipVertical})
        EXPECT_FALSE((bitmap.*t)(1));
    EXPECT_FALSE(bitmap.Crop({0, 0, 5, 5}));
    EXPECT_FALSE(bitmap.Resize(5, 5));

    ASSERT_TRUE(bitmap.SetSize(5, 3));
    const TGXPixels& p = *bitmap.GetPixels();
    EXPECT_EQ(bitmap.GetBounds(), (TGXRect{0, 0, 5, 3}));
    EXPECT_EQ(p.GetBounds(), bitmap.GetBounds());
    EXPECT_EQ(p.Format(), fmtBGR24);
    // 5 pixels × 3 bytes = 15, which is rounded up to 16.
    EXPECT_EQ(p.Stride(), 16) << "rows padded to 4 bytes";
    for (std::int32_t y = 0; y < 3; ++y)
        for (std::int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(p.Pixel(x, y), TBGRPixel{}) << "black";

    EXPECT_FALSE(bitmap.SetSize(-1, 3));
    EXPECT_FALSE(bitmap.SetSize(3, 3, 0x1110)) << "a format of no bits";
    EXPECT_EQ(bitmap.GetWidth(), 5);
    // A zero width is accepted and leaves no pixel block, unlike the negative width refused above.
    ASSERT_TRUE(bitmap.SetSize(0, 3));
    EXPECT_EQ(bitmap.GetPixels(), nullptr);
    bitmap.Clear();
    EXPECT_EQ(bitmap.GetWidth(), 0);
}

TEST(GXLTBitmap, TurnsAndFlipsOfASmallPicture) {
    struct TCase {
        TTransform Transform;
        std::vector<std::string> Expected;
    };
    // Turning {"ABC", "DEF"} left brings the right column, C and F, to the top row, so the 3 × 2
    // picture becomes 2 × 3.
    const TCase cases[] = {
        {&TGXLTBitmap::RotateLeft, {"CF", "BE", "AD"}},
        {&TGXLTBitmap::RotateRight, {"DA", "EB", "FC"}},
        {&TGXLTBitmap::FlipHorizontal, {"CBA", "FED"}},
        {&TGXLTBitmap::FlipVertical, {"DEF", "ABC"}},
    };
    for (const TCase& c : cases) {
        TGXLTBitmap bitmap;
        SetLetters(bitmap, {"ABC", "DEF"});
        ASSERT_TRUE((bitmap.*c.Transform)(1));
        EXPECT_EQ(Letters(bitmap), c.Expected);
        // Red is blue plus 2 from SetLetters, so the corner's red shows that the whole pixel
        // moved, not just its blue byte.
        EXPECT_EQ(bitmap.GetPixels()->Pixel(0, 0).R, c.Expected[0][0] + 2) << "all three bytes";
    }
}

// Tiles of 64 are crossed on both axes, with padded rows; the mapping is checked pixel by pixel.
TEST(GXLTBitmap, TurnsAndFlipsOfALargerPictureOnOneAndTwoThreads) {
    // 131 = 2·64 + 3 and 70 = 64 + 6, so both axes end in a partial tile; 131 × 3 = 393 bytes pads
    // to 396 per row.
    const std::int32_t w = 131, h = 70;
    struct TCase {
        TTransform Transform;
        bool Swaps;
        // Where old (x, y) goes.
        TGXPoint (*Target)(std::int32_t x, std::int32_t y);
    };
    const TCase cases[] = {
        {&TGXLTBitmap::RotateLeft, true,
         [](std::int32_t x, std::int32_t y) {
             // Turning left sends old column 0 to the bottom row, y = w − 1, and old row y to
             // column y.
             return TGXPoint{y, w - 1 - x};
         }},
        {&TGXLTBitmap::RotateRight, true,
         [](std::int32_t x, std::int32_t y) {
             return TGXPoint{h - 1 - y, x};
         }},
        {&TGXLTBitmap::FlipHorizontal, false,
         [](std::int32_t x, std::int32_t y) {
             return TGXPoint{w - 1 - x, y};
         }},
        {&TGXLTBitmap::FlipVertical, false,
         [](std::int32_t x, std::int32_t y) {
             return TGXPoint{x, h - 1 - y};
         }},
    };
    TGXLTBitmap original;
    SetPattern(original, w, h);
    for (const TCase& c : cases)
        for (const int threads : {1, 2}) {
            // Each case works on a clone, so original stays untouched as the reference for the
            // pixel check.
            const auto bitmap = original.Clone();
            ASSERT_TRUE(bitmap);
            ASSERT_TRUE((*bitmap.*c.Transform)(threads));
            ASSERT_EQ(bitmap->GetWidth(), c.Swaps ? h : w);
            ASSERT_EQ(bitmap->GetHeight(), c.Swaps ? w : h);
            for (std::int32_t y = 0; y < h; ++y)
                for (std::int32_t x = 0; x < w; ++x) {
                    const TGXPoint to = c.Target(x, y);
                    ASSERT_EQ(bitmap->GetPixels()->Pixel(to.X, to.Y),
                              original.GetPixels()->Pixel(x, y))
                        << x << "," << y << " on " << threads << " threads";
                }
        }
}

TEST(GXLTBitmap, TransformsUndoEachOther) {
    TGXLTBitmap bitmap;
    // 97 × 131 is not square, and 97 × 3 = 291 bytes is not a multiple of 4, so every turn changes
    // both the size and the padding.
    SetPattern(bitmap, 97, 131);
    const auto before = Snapshot(bitmap);
    const std::vector<std::vector<TTransform>> sequences = {
        {&TGXLTBitmap::RotateLeft, &TGXLTBitmap::RotateLeft, &TGXLTBitmap::RotateLeft,
         &TGXLTBitmap::RotateLeft},
        {&TGXLTBitmap::RotateRight, &TGXLTBitmap::RotateRight, &TGXLTBitmap::RotateRight,
         &TGXLTBitmap::RotateRight},
        {&TGXLTBitmap::RotateLeft, &TGXLTBitmap::RotateRight},
        {&TGXLTBitmap::FlipHorizontal, &TGXLTBitmap::FlipHorizontal},
        {&TGXLTBitmap::FlipVertical, &TGXLTBitmap::FlipVertical},
        // A half turn is both flips.
        {&TGXLTBitmap::RotateLeft, &TGXLTBitmap::RotateLeft, &TGXLTBitmap::FlipHorizontal,
         &TGXLTBitmap::FlipVertical},
    };
    // The sequences run one after another on the same bitmap, so each must end exactly where it
    // began, or every later check fails too.
    for (const auto& sequence : sequences) {
        for (const TTransform t : sequence)
            ASSERT_TRUE((bitmap.*t)(2));
        EXPECT_EQ(Snapshot(bitmap), before) << sequence.size() << " steps";
    }
}

TEST(GXLTBitmap, Crop) {
    TGXLTBitmap bitmap;
    SetLetters(bitmap, {"ABCD", "EFGH", "IJKL"});
    // {2, -5, 10, 2} is clipped to columns 2 and 3 and rows 0 and 1, which gives CD and GH.
    ASSERT_TRUE(bitmap.Crop({2, -5, 10, 2}));
    EXPECT_EQ(Letters(bitmap), (std::vector<std::string>{"CD", "GH"}));

    const TGXPixels* pixels = bitmap.GetPixels();
    const auto before = Snapshot(bitmap);
    // None of these covers a pixel of the 2 × 2 picture: {2, 0, 4, 2} starts at its right edge,
    // {-3, -3, 0, 0} ends at its top-left corner, and {1, 1, 1, 2} has no width.
    for (const TGXRect outside : {TGXRect{2, 0, 4, 2}, TGXRect{-3, -3, 0, 0}, TGXRect{1, 1, 1, 2}})
        EXPECT_FALSE(bitmap.Crop(outside));
    EXPECT_EQ(bitmap.GetPixels(), pixels) << "the block is kept";
    EXPECT_EQ(Snapshot(bitmap), before);
}

TEST(GXLTBitmap, Resize) {
    // A known answer: 7 × 1 to 4 × 1 (the resampler's own table has more).
    TGXLTBitmap row;
    ASSERT_TRUE(row.SetSize(7, 1));
    for (std::int32_t x = 0; x < 7; ++x)
        row.GetPixels()->Pixel(x, 0) = {Byte((x * 53 + 7) % 256), Byte((x * x * 11 + 1) % 256),
                                        Byte(x % 3 == 0 ? 255 : x * 71 % 256)};
    ASSERT_TRUE(row.Resize(4, 1));
    const std::vector<std::uint8_t> expected{4,  0,   1,   0,   23,  1,  165, 129,
                                             59, 163, 173, 126, 104, 42, 88,  174};
    EXPECT_EQ(Snapshot(row), expected);

    TGXLTBitmap bitmap;
    SetPattern(bitmap, 203, 101);
    const auto before = Snapshot(bitmap);
    ASSERT_TRUE(bitmap.Resize(203, 101));
    EXPECT_EQ(Snapshot(bitmap), before) << "the same size is an exact copy";

    // Each size enlarges one axis and shrinks the other, in both directions, and the results on 1
    // and 2 threads must agree byte for byte.
    for (const auto& [width, height] : {std::pair{97, 250}, std::pair{411, 33}}) {
        const auto one = bitmap.Clone();
        const auto two = bitmap.Clone();
        ASSERT_TRUE(one && two);
        ASSERT_TRUE(one->Resize(width, height, 1));
        ASSERT_TRUE(two->Resize(width, height, 2));
        EXPECT_EQ(one->GetBounds(), (TGXRect{0, 0, width, height}));
        EXPECT_EQ(Snapshot(*one), Snapshot(*two)) << "1 and 2 threads";
    }
}

TEST(GXLTBitmap, FailuresChangeNothing) {
    TGXLTBitmap bitmap;
    SetPattern(bitmap, 9, 5);
    const TGXPixels* pixels = bitmap.GetPixels();
    const auto before = Snapshot(bitmap);
    // Beyond 32-bit strides, beyond 64-bit sizes, beyond any address space (210 TB).
    EXPECT_FALSE(bitmap.SetSize(INT_MAX, 1));
    EXPECT_FALSE(bitmap.SetSize(INT_MAX / 4, INT_MAX));
    EXPECT_FALSE(bitmap.Resize(700'000'000, 100'000));
    EXPECT_FALSE(bitmap.Resize(0, 5));
    // After the refused calls the same block stays in place with the same contents.
    EXPECT_EQ(bitmap.GetPixels(), pixels);
    EXPECT_EQ(Snapshot(bitmap), before);

    TGXLTBitmap wide;
    ASSERT_TRUE(wide.SetSize(3, 2, fmtBGRA32));
    // 3 × 4 bytes = 12 is already a multiple of 4, so the rows need no padding.
    EXPECT_EQ(wide.GetPixels()->Stride(), 12);
    for (const TTransform t : {&TGXLTBitmap::RotateLeft, &TGXLTBitmap::RotateRight,
                               &TGXLTBitmap::FlipHorizontal, &TGXLTBitmap::FlipVertical})
        EXPECT_FALSE((wide.*t)(1)) << "24-bit pictures only";
    // Resize also refuses the 32-bit format, and the size stays 3 × 2.
    EXPECT_FALSE(wide.Resize(6, 4));
    EXPECT_EQ(wide.GetBounds(), (TGXRect{0, 0, 3, 2}));
}

TEST(GXLTBitmap, AssignCopyAndClone) {
    TGXPixelBuffer source;
    // The source covers x 2 to 5 and y 1 to 3, so it does not start at 0,0.
    ASSERT_TRUE(source.SetFormatAndBounds(fmtBGR24, {2, 1, 6, 4}));
    source.Pixel(3, 2) = {7, 8, 9};
    source.Pixel(5, 3) = {4, 5, 6};
    TGXLTBitmap bitmap;
    ASSERT_TRUE(bitmap.AssignPixels(source));
    // The bitmap takes the source's 4 × 3 size at origin 0,0, yet pixel 3,2 is found at the same
    // coordinates as in the source.
    EXPECT_EQ(bitmap.GetBounds(), (TGXRect{0, 0, 4, 3})) << "the source's size";
    EXPECT_EQ(bitmap.GetPixels()->Pixel(3, 2), (TBGRPixel{7, 8, 9})) << "same image coordinates";
    EXPECT_EQ(bitmap.GetPixels()->Pixel(2, 1), TBGRPixel{});

    TGXPixelBuffer copy;
    ASSERT_TRUE(bitmap.CopyTo(copy));
    EXPECT_EQ(copy.GetBounds(), bitmap.GetBounds());
    EXPECT_EQ(copy.Pixel(3, 2), (TBGRPixel{7, 8, 9}));

    const auto clone = bitmap.Clone();
    ASSERT_TRUE(clone);
    EXPECT_EQ(Snapshot(*clone), Snapshot(bitmap));
    clone->GetPixels()->Pixel(3, 2) = {};
    EXPECT_EQ(bitmap.GetPixels()->Pixel(3, 2), (TBGRPixel{7, 8, 9})) << "a copy of its own";

    // Assigning the bitmap's own pixel block must succeed and keep the pixel.
    ASSERT_TRUE(bitmap.AssignPixels(*bitmap.GetPixels())) << "its own pixels";
    EXPECT_EQ(bitmap.GetPixels()->Pixel(3, 2), (TBGRPixel{7, 8, 9}));
    // Cloning an empty bitmap succeeds and gives one with no pixel block.
    const auto empty = TGXLTBitmap().Clone();
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->GetPixels(), nullptr);
}

} // namespace
