// The PNG writer: whatever the size, the bands and the threads, the file decodes to the very
// pixels written, and it is the same file however many threads wrote it.
#include "gxl/imaging/GXPngEncoder.h"

#include "gxl/core/GXMetadata.h"

#include <QColorSpace>
#include <cstring>
#include <gtest/gtest.h>
#include <random>

namespace {

// Smooth rows with noise, so every filter gets its turn.
TGXPixelBuffer* Picture(std::int32_t Width, std::int32_t Height, unsigned Seed) {
    // The buffer is static, so each call refills and returns the same object, and a reference
    // taken from an earlier call shows the latest picture; each case therefore takes its picture
    // just before encoding it.
    static TGXPixelBuffer pixels;
    EXPECT_TRUE(pixels.SetFormatAndBounds(fmtBGR24, {0, 0, Width, Height}));
    // A fixed seed gives the same noise on every run; the caller derives it from the picture's
    // size.
    std::mt19937 random(Seed);
    for (std::int32_t y = 0; y < Height; ++y)
        for (std::int32_t x = 0; x < Width; ++x)
            pixels.Pixel(x, y) = {std::uint8_t(x * 3 + (random() & 7)), std::uint8_t(y * 5),
                                  std::uint8_t((x ^ y) + (random() & 3))};
    return &pixels;
}

TEST(GXPngEncoder, EverySizeDecodesToThePixelsWrittenWhateverTheThreads) {
    GXInitializeCodecs();
    struct TCase {
        std::int32_t Width, Height;
        std::int64_t BandBytes;
    };
    // Band sizes run from far below one row to above the whole picture. At 7 × 5, a row of pixels
    // is 21 bytes against bands of 10. At 333 × 211, 210,789 bytes fit within 1 << 20. The 70000
    // columns give very long rows and the 2048 rows give many bands.
    const TCase cases[] = {{1, 1, 1 << 20},  {1, 300, 64},        {7, 5, 10},
                           {333, 211, 5000}, {333, 211, 1 << 20}, {70000, 3, 1000},
                           {64, 2048, 40000}};
    for (const TCase& c : cases)
        for (const bool withAlpha : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height << ", bands of "
                                            << c.BandBytes << (withAlpha ? ", RGBA" : ", RGB"));
            const TGXPixelBuffer& pixels =
                *Picture(c.Width, c.Height, unsigned(c.Width * c.Height));
            // An opacity with steps and noise, never opaque everywhere.
            TGXAlphaPlane alpha;
            ASSERT_TRUE(alpha.SetSize(c.Width, c.Height));
            // The cast keeps x × 7 + y × 3 + (x × y) % 11 modulo 256, and at (0, 0) the sum is 0,
            // so every case has at least one fully transparent pixel.
            for (std::int32_t y = 0; y < c.Height; ++y)
                for (std::int32_t x = 0; x < c.Width; ++x)
                    alpha.Row(y)[x] = std::uint8_t(x * 7 + y * 3 + (x * y) % 11);
            std::vector<std::uint8_t> first;
            // The count 1 must come first, because its file becomes the reference that every later
            // thread count is compared against byte for byte.
            for (int threads : {1, 2, 3}) {
                TGXPngOptions options;
                options.Threads = threads;
                options.BandBytes = c.BandBytes;
                options.Alpha = withAlpha ? &alpha : nullptr;
                std::vector<std::uint8_t> file;
                ASSERT_TRUE(GXEncodePngFile(pixels, options, file));
                if (threads == 1)
                    first = file;
                EXPECT_EQ(file, first) << "threads " << threads;
            }
            TGXPixelBuffer back;
            TGXAlphaPlane backAlpha;
            ASSERT_TRUE(GXDecodePictureWithAlpha(first, back, backAlpha));
            ASSERT_EQ(back.GetBounds(), pixels.GetBounds());
            // An RGB file must come back with no opacity plane, and an RGBA file with one.
            ASSERT_EQ(backAlpha.IsEmpty(), !withAlpha);
            for (std::int32_t y = 0; y < c.Height; ++y) {
                // Rows are compared one at a time from each row's own address, so the two buffers'
                // strides need not match; only Width × 3 bytes of pixels per row count.
                ASSERT_EQ(std::memcmp(back.PixelAddress(0, y), pixels.PixelAddress(0, y),
                                      std::size_t(c.Width) * 3),
                          0)
                    << "row " << y;
                if (withAlpha)
                    ASSERT_EQ(std::memcmp(backAlpha.Row(y), alpha.Row(y), std::size_t(c.Width)), 0)
                        << "opacity row " << y;
            }
        }
}

TEST(GXPngEncoder, ResolutionAndColourProfileGoAlong) {
    GXInitializeCodecs();
    const TGXPixelBuffer& pixels = *Picture(20, 10, 3);
    TGXPngOptions options;
    options.XDpi = 300, options.YDpi = 150;
    const QByteArray srgb = QColorSpace(QColorSpace::SRgb).iccProfile();
    options.IccProfile.assign(srgb.begin(), srgb.end());
    std::vector<std::uint8_t> file;
    ASSERT_TRUE(GXEncodePngFile(pixels, options, file));
    TGXPictureInfo info;
    ASSERT_TRUE(GXProbePicture(file, info));
    // 300 dots per inch is 11811.02 per metre, stored as 11811, which reads back as about
    // 299.9994, well inside the tolerance.
    EXPECT_NEAR(info.XDpi, 300, 0.05); // whole dots per metre
    EXPECT_NEAR(info.YDpi, 150, 0.05);
    TGXMetadata metadata;
    GXReadMetadata(file, metadata);
    EXPECT_EQ(metadata.IccProfile(), options.IccProfile);

    // A profile readers would refuse the file for is left out.
    options.IccProfile.assign(200, 7);
    // Two hundred bytes of 7 do not form an ICC profile, so the file is still written, without
    // one.
    ASSERT_TRUE(GXEncodePngFile(pixels, options, file));
    // This read must succeed, so an empty profile below means none was written rather than a
    // failed read.
    ASSERT_TRUE(GXReadMetadata(file, metadata));
    EXPECT_TRUE(metadata.IccProfile().empty());
}

} // namespace
