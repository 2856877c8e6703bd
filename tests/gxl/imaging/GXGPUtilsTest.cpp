// Decoding and encoding picture files.
#include "gxl/imaging/GXGPUtils.h"

#include "gxl/imaging/GXLosslessJpeg.h"
#include "support/PictureFixtures.h"
#include "support/TempFolder.h"

#include <QColorSpace>
#include <cstdlib>
#include <functional>

namespace {

using namespace fixtures;

// GoogleTest calls each global environment's SetUp before any test, so the codecs are initialised
// once for the whole run.
class TCodecEnvironment : public testing::Environment {
public:
    void SetUp() override { GXInitializeCodecs(); }
};
// Registering during static initialisation needs no custom main; GoogleTest takes ownership of the
// environment, and the variable exists only to make the call.
[[maybe_unused]] testing::Environment* const kEnvironment =
    testing::AddGlobalTestEnvironment(new TCodecEnvironment);

// Each test gets a temporary folder, FFolder, from TTempFolderTest.
class GXGPUtils : public TTempFolderTest {};

// The largest difference of any one channel over A's width and height, with each buffer addressed
// from its own Left and Top. Buffers with different origins thus compare pixel by pixel; B must be
// at least as large as A. E.g. (10, 20, 30) against (12, 20, 25) gives 5.
int MaxDifference(const TGXPixels& A, const TGXPixels& B) {
    int worst = 0;
    for (std::int32_t y = 0; y < A.Height(); ++y)
        for (std::int32_t x = 0; x < A.Width(); ++x) {
            const TBGRPixel a = A.Pixel(A.Left() + x, A.Top() + y);
            const TBGRPixel b = B.Pixel(B.Left() + x, B.Top() + y);
            worst =
                std::max({worst, std::abs(a.B - b.B), std::abs(a.G - b.G), std::abs(a.R - b.R)});
        }
    return worst;
}

TEST_F(GXGPUtils, SavedPicturesReadBackInTheirFormat) {
    // The pixels come from inside a larger buffer, so rows are saved with a foreign stride.
    TGXPixelBuffer large;
    FillPattern(large, 90, 70);
    TGXPixels inner;
    // inner covers the rectangle from (5, 7) to (82, 58) and reaches its rows through large's
    // memory with large's stride, so each saved row must stop after 77 pixels.
    inner.Attach({5, 7, 5 + 77, 7 + 51}, large.PixelAddress(5, 7), fmtBGR24, large.Stride());

    struct TCase {
        const char* Name;
        std::int32_t Save;
        std::int32_t Quality;
        std::int32_t Format;
        int Tolerance;
    };
    // Tolerance is the largest channel error allowed: the lossless formats must be exact, JPEG
    // grows looser as quality drops, and the gxsJPEG100 case is given quality 3 yet must stay
    // within 4.
    const TCase cases[] = {
        {"a.png", gxsPNG, 0, gxfPNG, 0},      {"a.bmp", gxsBMP, 0, gxfBMP, 0},
        {"a.tif", gxsTIFF, 0, gxfTIFF, 0},    {"a.jpg", gxsJPEG, 92, gxfJPEG, 12},
        {"b.jpg", gxsJPEG100, 3, gxfJPEG, 4}, {"c.jpg", gxsJPEG, 0, gxfJPEG, 120},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string file = (FFolder / c.Name).string();
        ASSERT_TRUE(GXSavePicture(inner, file, c.Save, c.Quality));
        TGXPixelBuffer back;
        // -2 is none of the expected formats, so a load that never sets format fails the check.
        std::int32_t format = -2;
        TGXMetadata metadata;
        const TGXCodecResult loaded = GXLoadPicture(file, back, format, &metadata);
        ASSERT_TRUE(loaded) << loaded.Message;
        EXPECT_EQ(format, c.Format);
        // A saved picture comes back with its origin at 0,0, whatever inner's bounds were.
        ASSERT_EQ(back.GetBounds(), TGXRect::FromSize(0, 0, 77, 51));
        EXPECT_EQ(back.Format(), fmtBGR24);
        EXPECT_LE(MaxDifference(inner, back), c.Tolerance);
        // No metadata was passed to the save, so the read finds no entries.
        EXPECT_EQ(metadata.Count(), 0);
        EXPECT_EQ(metadata.XResolution(), 96); // stated by none of them
    }
    // Quality 0 is much smaller than quality 100.
    EXPECT_LT(std::filesystem::file_size(FFolder / "c.jpg") * 3,
              std::filesystem::file_size(FFolder / "b.jpg"));
}

TEST_F(GXGPUtils, TheStoredResolutionIsWrittenIntoEveryFormat) {
    TGXPixelBuffer pixels;
    FillPattern(pixels, 16, 8);
    TGXMetadata metadata;
    // The two resolutions differ, so a format that swaps or merges them fails.
    metadata.SetResolution(300, 150);
    for (std::int32_t save : {gxsJPEG, gxsTIFF, gxsPNG, gxsBMP}) {
        std::vector<std::uint8_t> encoded;
        // The resolution is read straight from the encoded bytes for each of the four formats,
        // with no file in between.
        ASSERT_TRUE(GXEncodePicture(pixels, save, 80, &metadata, encoded));
        TGXMetadata back;
        ASSERT_TRUE(GXReadMetadata(encoded, back));
        EXPECT_EQ(back.XResolution(), 300) << save;
        EXPECT_EQ(back.YResolution(), 150) << save;
    }
}

TEST_F(GXGPUtils, OnlyRgbColourProfilesTravel) {
    TGXPixelBuffer pixels;
    FillPattern(pixels, 16, 8);
    // Qt's built-in sRGB profile serves as a real RGB ICC profile.
    const QByteArray srgb = QColorSpace(QColorSpace::SRgb).iccProfile();
    TGXMetadata rgb;
    rgb.SetIccProfile({srgb.begin(), srgb.end()});
    // JPEG, TIFF and PNG must each return the profile byte for byte.
    for (std::int32_t save : {gxsJPEG, gxsTIFF, gxsPNG}) {
        std::vector<std::uint8_t> encoded;
        ASSERT_TRUE(GXEncodePicture(pixels, save, 80, &rgb, encoded));
        TGXMetadata back;
        ASSERT_TRUE(GXReadMetadata(encoded, back));
        EXPECT_EQ(back.IccProfile(), rgb.IccProfile()) << save;
    }
    // A CMYK profile (as a CMYK JPEG carries) would misdescribe the decoded RGB pixels.
    std::vector<std::uint8_t> cmyk = rgb.IccProfile();
    // Bytes 16 to 19 of an ICC header name the profile's colour space. Copying the four characters
    // CMYK there, without the terminating zero, turns the otherwise intact profile into a CMYK
    // one.
    std::copy_n("CMYK", 4, cmyk.begin() + 16);
    TGXMetadata other;
    other.SetIccProfile(cmyk);
    std::vector<std::uint8_t> encoded;
    ASSERT_TRUE(GXEncodePicture(pixels, gxsJPEG, 80, &other, encoded));
    TGXMetadata back;
    ASSERT_TRUE(GXReadMetadata(encoded, back));
    // The CMYK profile does not travel through the JPEG save, so none is read back.
    EXPECT_TRUE(back.IccProfile().empty());
}

// Red, green, half transparent blue, and a transparent entry.
TBytes PalettePngWithTransparency() {
    // One palette index per pixel for the 2 by 2 picture, indices 0 to 3 in reading order.
    TPng p{.Width = 2,
           .Height = 2,
           .ColourType = PNG_COLOR_TYPE_PALETTE,
           .BitDepth = 8,
           .Rows = {0, 1, 2, 3}};
    p.Palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}};
    // One opacity per palette entry: 128 makes blue half transparent, and 0 makes entry 3 fully
    // transparent.
    p.Transparency = {255, 255, 128, 0};
    return MakePng(p);
}

struct TPixelCheck {
    std::int32_t X, Y;
    TBGRPixel Expected;
};

// Make builds the file bytes and is given a path for builders that need a file on disk. Format,
// Width and Height are what probe and decode must report, and Tolerance bounds each channel's
// error at the Checks.
struct TDecodeCase {
    const char* Name;
    std::function<TBytes(const std::filesystem::path&)> Make;
    std::int32_t Format, Width, Height;
    int Tolerance;
    std::vector<TPixelCheck> Checks;
};

// PNG, TIFF and JPEG layouts, plus a GIF and a run-length BMP whose names mark them as read
// through Qt. The GIF reports gxfOther while the BMP still reports gxfBMP.
std::vector<TDecodeCase> DecodeCases() {
    // TBGRPixel lists blue, green, red, so red is {0, 0, 255}.
    constexpr TBGRPixel red{0, 0, 255}, green{0, 255, 0}, blue{255, 0, 0}, white{255, 255, 255},
        black{0, 0, 0};
    // Straight alpha over white, rounded.
    const auto over = [](int C, int A) {
        // E.g. over(0, 128) = (0 + 255 × 127 + 127) / 255 = 127, and over(255, 128) = 255.
        return std::uint8_t((C * A + 255 * (255 - A) + 127) / 255);
    };
    return {
        {"palette PNG with transparency",
         [](auto) { return PalettePngWithTransparency(); },
         gxfPNG,
         2,
         2,
         0,
         {{0, 0, red}, {1, 0, green}, {0, 1, {255, over(0, 128), over(0, 128)}}, {1, 1, white}}},
        {"2-bit palette PNG",
         [](auto) {
             // A 2-bit row packs four indices into one byte, most significant first: 0b00011011
             // holds 0, 1, 2, 3.
             TPng p{.Width = 4,
                    .Height = 1,
                    .ColourType = PNG_COLOR_TYPE_PALETTE,
                    .BitDepth = 2,
                    .Rows = {0b00011011}};
             p.Palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}};
             return MakePng(p);
         },
         gxfPNG,
         4,
         1,
         0,
         {{0, 0, red}, {1, 0, green}, {2, 0, blue}, {3, 0, black}}},
        {"16-bit PNG",
         [](auto) {
             // Each 16-bit sample is stored high byte first and reduced to its high byte: 0x1234
             // gives 18, 0x8080 gives 128, 0xFFFF gives 255, 0x0080 gives 0 and 0x7F7F gives 127.
             return MakePng(
                 {.Width = 2,
                  .Height = 1,
                  .ColourType = PNG_COLOR_TYPE_RGB,
                  .BitDepth = 16,
                  .Rows = {0x12, 0x34, 0x80, 0x80, 0xFF, 0xFF, 0, 0, 0, 0x80, 0x7F, 0x7F}});
         },
         gxfPNG,
         2,
         1,
         0,
         {{0, 0, {255, 128, 18}}, {1, 0, {127, 0, 0}}}},
        {"grey PNG with alpha",
         [](auto) {
             // Grey and opacity pairs: 100 opaque, 0 fully transparent so it shows as white, and
             // 200 at opacity 100, which blends to 233.
             return MakePng({.Width = 3,
                             .Height = 1,
                             .ColourType = PNG_COLOR_TYPE_GRAY_ALPHA,
                             .BitDepth = 8,
                             .Rows = {100, 255, 0, 0, 200, 100}});
         },
         gxfPNG,
         3,
         1,
         0,
         {{0, 0, {100, 100, 100}},
          {1, 0, white},
          {2, 0, {over(200, 100), over(200, 100), over(200, 100)}}}},
        {"1-bit grey PNG",
         [](auto) {
             // One bit per pixel, most significant first, across two bytes: pixels 0 and 2 are
             // set, then pixel 8 from the second byte, and set bits decode as white.
             return MakePng({.Width = 9,
                             .Height = 1,
                             .ColourType = PNG_COLOR_TYPE_GRAY,
                             .BitDepth = 1,
                             .Rows = {0b10100000, 0b10000000}});
         },
         gxfPNG,
         9,
         1,
         0,
         {{0, 0, white}, {1, 0, black}, {2, 0, white}, {8, 0, white}}},
        {"interlaced PNG with alpha",
         [](auto) {
             TPng p{.Width = 9,
                    .Height = 9,
                    .ColourType = PNG_COLOR_TYPE_RGB_ALPHA,
                    .BitDepth = 8,
                    .Interlaced = true};
             // Pixel i has red and opacity i × 3, so (4, 3) is pixel 31 with 93, and (8, 8) is
             // pixel 80 with 240.
             for (int i = 0; i < 81; ++i)
                 p.Rows.insert(p.Rows.end(), {std::uint8_t(i * 3), 0, 200, std::uint8_t(i * 3)});
             return MakePng(p);
         },
         gxfPNG,
         9,
         9,
         0,
         {{0, 0, white},
          {8, 8, {over(200, 240), over(0, 240), over(240, 240)}},
          {4, 3, {over(200, 93), over(0, 93), over(93, 93)}}}},
        {"48-bit TIFF",
         [](auto Path) {
             TTiff t{
                 .Width = 2, .Height = 1, .Samples = 3, .Bits = 16, .Photometric = PHOTOMETRIC_RGB};
             const std::uint16_t samples[] = {0x1234, 0x8080, 0xFFFF, 0, 0x8000, 0x7FFF};
             // The 16-bit samples are laid out in the machine's own byte order; the expected
             // values take each one's high byte, so 0x8000 gives 128 and 0x7FFF gives 127.
             t.Rows.assign(reinterpret_cast<const std::uint8_t*>(samples),
                           reinterpret_cast<const std::uint8_t*>(samples) + sizeof samples);
             return MakeTiff(Path, t);
         },
         gxfTIFF,
         2,
         1,
         0,
         {{0, 0, {255, 128, 18}}, {1, 0, {127, 128, 0}}}},
        {"16-bit grey TIFF, white is zero",
         [](auto Path) {
             // MINISWHITE inverts grey, so sample 0 decodes as white and 0xFFFF as black.
             TTiff t{.Width = 2,
                     .Height = 1,
                     .Samples = 1,
                     .Bits = 16,
                     .Photometric = PHOTOMETRIC_MINISWHITE};
             const std::uint16_t samples[] = {0, 0xFFFF};
             t.Rows.assign(reinterpret_cast<const std::uint8_t*>(samples),
                           reinterpret_cast<const std::uint8_t*>(samples) + sizeof samples);
             return MakeTiff(Path, t);
         },
         gxfTIFF,
         2,
         1,
         0,
         {{0, 0, white}, {1, 0, black}}},
        {"RGBA TIFF, LZW",
         [](auto Path) {
             TTiff t{.Width = 2,
                     .Height = 1,
                     .Samples = 4,
                     .Bits = 8,
                     .Photometric = PHOTOMETRIC_RGB,
                     .Compression = COMPRESSION_LZW};
             // Unassociated opacity means straight colour, so the second pixel (0, 0, 200) at
             // opacity 100 is blended onto white for the 24-bit result.
             t.Extra = EXTRASAMPLE_UNASSALPHA;
             t.Rows = {255, 0, 0, 255, 0, 0, 200, 100};
             return MakeTiff(Path, t);
         },
         gxfTIFF,
         2,
         1,
         0,
         {{0, 0, red}, {1, 0, {over(200, 100), over(0, 100), over(0, 100)}}}},
        {"tiled TIFF",
         [](auto Path) {
             TTiff t{.Width = 20,
                     .Height = 18,
                     .Samples = 3,
                     .Bits = 8,
                     .Photometric = PHOTOMETRIC_RGB};
             // 16-pixel tiles over 20 by 18 pixels make a 2 by 2 grid whose right and bottom tiles
             // lie partly outside the picture. Pixel (x, y) has red x × 10 and green y × 10, so
             // (17, 3) is red 170, green 30.
             t.Tile = 16;
             for (int y = 0; y < 18; ++y)
                 for (int x = 0; x < 20; ++x)
                     t.Rows.insert(t.Rows.end(), {std::uint8_t(x * 10), std::uint8_t(y * 10), 7});
             return MakeTiff(Path, t);
         },
         gxfTIFF,
         20,
         18,
         0,
         {{0, 0, {7, 0, 0}}, {19, 17, {7, 170, 190}}, {17, 3, {7, 30, 170}}}},
        {"palette TIFF",
         [](auto Path) {
             TTiff t{.Width = 3,
                     .Height = 1,
                     .Samples = 1,
                     .Bits = 8,
                     .Photometric = PHOTOMETRIC_PALETTE};
             // Indices 2, 0, 1 give blue, red, green. The map holds three planes of 256 entries,
             // red then green then blue, so entry n's green sits at 256 + n.
             t.Rows = {2, 0, 1};
             t.ColourMap.assign(3 * 256, 0);
             t.ColourMap[0] = 65535;       // 0 red
             t.ColourMap[256 + 1] = 65535; // 1 green
             t.ColourMap[512 + 2] = 65535; // 2 blue
             return MakeTiff(Path, t);
         },
         gxfTIFF,
         3,
         1,
         0,
         {{0, 0, blue}, {1, 0, red}, {2, 0, green}}},
        {"CMYK JPEG (Adobe, inverted)",
         [](auto) {
             // Sixteen by sixteen pixels of four samples: the first 128 pixels, eight rows, are
             // red and the rest grey, so (3, 2) falls in the red half and (12, 12) in the grey
             // half.
             TBytes rows;
             // Stored inverted: 255 means no ink. Red, then 50 % grey.
             for (int i = 0; i < 128; ++i)
                 rows.insert(rows.end(), {255, 0, 0, 255});
             for (int i = 0; i < 128; ++i)
                 rows.insert(rows.end(), {255, 255, 255, 128});
             return MakeJpeg(16, 16, 4, JCS_CMYK, rows);
         },
         gxfJPEG,
         16,
         16,
         3,
         {{3, 2, red}, {12, 12, {128, 128, 128}}}},
        {"grey JPEG",
         [](auto) { return MakeJpeg(8, 8, 1, JCS_GRAYSCALE, TBytes(64, 77)); },
         gxfJPEG,
         8,
         8,
         1,
         {{5, 5, {77, 77, 77}}}},
        {"GIF (through Qt)",
         [](auto) { return Gif(); },
         gxfOther,
         3,
         2,
         0,
         {{0, 0, red}, {1, 0, blue}, {1, 1, red}, {2, 1, green}}},
        {"run-length BMP (through Qt)",
         [](auto) { return Rle8Bmp(); },
         gxfBMP,
         4,
         2,
         0,
         {{0, 0, black}, {1, 0, black}, {2, 0, white}, {0, 1, white}, {3, 1, white}}},
    };
}

// Each fixture is probed first, then decoded. Probe and decode must agree on format and size, and
// every layout ends as 24-bit BGR with its origin at 0,0.
TEST_F(GXGPUtils, EveryLayoutDecodesTo24BitRows) {
    for (const TDecodeCase& c : DecodeCases()) {
        SCOPED_TRACE(c.Name);
        const TBytes data = c.Make(FFolder / "fixture");
        TGXPictureInfo probed;
        ASSERT_TRUE(GXProbePicture(data, probed));
        EXPECT_EQ(probed.Format, c.Format);
        EXPECT_EQ(probed.Width, c.Width);
        EXPECT_EQ(probed.Height, c.Height);

        TGXPixelBuffer pixels;
        TGXPictureInfo info;
        const TGXCodecResult result = GXDecodePicture(data, pixels, &info);
        ASSERT_TRUE(result) << result.Message;
        EXPECT_EQ(info.Format, c.Format);
        ASSERT_EQ(pixels.GetBounds(), TGXRect::FromSize(0, 0, c.Width, c.Height));
        ASSERT_EQ(pixels.Format(), fmtBGR24);
        for (const TPixelCheck& check : c.Checks) {
            const TBGRPixel p = pixels.Pixel(check.X, check.Y);
            EXPECT_NEAR(p.B, check.Expected.B, c.Tolerance) << check.X << "," << check.Y;
            EXPECT_NEAR(p.G, check.Expected.G, c.Tolerance) << check.X << "," << check.Y;
            EXPECT_NEAR(p.R, check.Expected.R, c.Tolerance) << check.X << "," << check.Y;
        }
    }
}

TEST_F(GXGPUtils, BrokenFilesFailCleanly) {
    TGXPixelBuffer pattern;
    FillPattern(pattern, 64, 48);
    // Encodes the 64 by 48 pattern at quality 80 without metadata in the given save format.
    const auto encoded = [&](std::int32_t Save) {
        std::vector<std::uint8_t> bytes;
        EXPECT_TRUE(GXEncodePicture(pattern, Save, 80, nullptr, bytes));
        return bytes;
    };
    // Keeps the first half of the bytes, cutting the file inside its data.
    const auto half = [](TBytes Bytes) {
        Bytes.resize(Bytes.size() / 2);
        return Bytes;
    };
    // A JPEG whose header claims 60000 × 60000 pixels.
    TBytes huge = encoded(gxsJPEG);
    // 0xFF 0xC0 marks the baseline frame header, followed by a two-byte length and one precision
    // byte. So i + 5 and i + 7 begin the two-byte height and width, both set to 0xEA60.
    for (std::size_t i = 2; i + 9 < huge.size(); ++i)
        if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
            huge[i + 5] = huge[i + 7] = 0xEA, huge[i + 6] = huge[i + 8] = 0x60;
            break;
        }
    TBytes garbage(5000);
    for (std::size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = std::uint8_t(i * 7919 >> 3);
    // A little-endian TIFF header whose directory at offset 8 claims 0xFFFF entries, while the
    // data ends right after that count.
    TBytes fakeTiff = {'I', 'I', 42, 0, 8, 0, 0, 0, 0xFF, 0xFF};
    // A small tiled TIFF whose directory then claims tiles of 65520 × 65520 pixels, and one
    // claiming 40000 samples per pixel.
    TTiff tiled{32, 32};
    tiled.Tile = 16;
    tiled.Rows.assign(32 * 32 * 3, 0x55);
    const TBytes hugeTiles =
        PatchTiffTags(MakeTiff(FFolder / "t.tif", tiled), {{322, 0xFFF0}, {323, 0xFFF0}});
    const TBytes manySamples = PatchTiffTags(MakeTiff(FFolder / "t.tif", tiled), {{277, 40000}});
    TBytes fakePng = half(encoded(gxsPNG));
    // 40 bytes keep the 8-byte signature and the 25-byte IHDR chunk but stop 7 bytes into the next
    // chunk.
    fakePng.resize(40);

    struct TCase {
        const char* Name;
        TBytes Data;
        TGXCodecStatus Status;
    };
    const TCase cases[] = {
        {"empty", {}, TGXCodecStatus::NotAPicture},
        {"garbage", garbage, TGXCodecStatus::NotAPicture},
        {"cut PNG", half(encoded(gxsPNG)), TGXCodecStatus::Damaged},
        {"PNG header only", fakePng, TGXCodecStatus::Damaged},
        {"cut TIFF", half(encoded(gxsTIFF)), TGXCodecStatus::Damaged},
        {"TIFF with a broken directory", fakeTiff, TGXCodecStatus::Damaged},
        {"TIFF with tiles far larger than the picture", hugeTiles, TGXCodecStatus::Damaged},
        {"TIFF with 40000 samples per pixel", manySamples, TGXCodecStatus::Damaged},
        {"cut BMP", half(encoded(gxsBMP)), TGXCodecStatus::Damaged},
        {"huge JPEG", huge, TGXCodecStatus::TooLarge},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TGXPixelBuffer pixels;
        // The buffer starts full, so the check below shows that a failed decode empties it.
        FillPattern(pixels, 4, 4);
        const TGXCodecResult result = GXDecodePicture(c.Data, pixels);
        EXPECT_EQ(result.Status, c.Status) << result.Message;
        // Each failure comes with a message.
        EXPECT_FALSE(result.Message.empty());
        EXPECT_EQ(pixels.Data(), nullptr);
        TGXMetadata metadata;
        GXReadMetadata(c.Data, metadata); // must not crash or throw
    }

    // The pixel limit is checked before anything is allocated.
    TGXDecodeOptions small;
    // 1000 pixels is below 64 × 48 = 3072, so every format must refuse with TooLarge.
    small.MaxPixels = 1000;
    for (std::int32_t save : {gxsJPEG, gxsPNG, gxsTIFF, gxsBMP}) {
        TGXPixelBuffer pixels;
        EXPECT_EQ(GXDecodePicture(encoded(save), pixels, nullptr, small).Status,
                  TGXCodecStatus::TooLarge)
            << save;
    }
}

// Damaged JPEG data decodes as far as it goes, and says so: the window shows it with a warning,
// the command-line tool refuses it.
TEST_F(GXGPUtils, DamagedJpegDataDecodesAndSaysSo) {
    TGXPixelBuffer pattern;
    FillPattern(pattern, 64, 48);
    std::vector<std::uint8_t> whole;
    ASSERT_TRUE(GXEncodePicture(pattern, gxsJPEG, 90, nullptr, whole));
    const TBytes endMarker{0xFF, 0xD9};
    // The encoded JPEG must end with the 0xFF 0xD9 end-of-image marker for the cut cases to mean
    // anything.
    ASSERT_TRUE(std::equal(endMarker.begin(), endMarker.end(), whole.end() - 2));
    // Keeps the first Size bytes and, when WithEnd is set, appends the end marker again, so a cut
    // file can look complete at its tail.
    const auto cut = [&](std::size_t Size, bool WithEnd) {
        TBytes bytes(whole.begin(), whole.begin() + std::ptrdiff_t(Size));
        if (WithEnd)
            bytes.insert(bytes.end(), endMarker.begin(), endMarker.end());
        return bytes;
    };
    struct TCase {
        const char* Name;
        TBytes Data;
        bool Incomplete;
    };
    // A progressive file whose data ends after a whole scan, before the last one: every row
    // decodes, but without the later scans' detail.
    TBytes rows(64 * 48 * 3);
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = static_cast<std::uint8_t>(i * 7 % 251);
    TJpegSettings progression;
    progression.Progressive = true;
    const TBytes progressive = MakeJpeg(64, 48, 3, JCS_RGB, rows, progression);
    std::size_t lastScan = 0;
    // 0xFF 0xDA starts each scan; the loop keeps the last one's offset, so cutting there drops
    // only the final scan.
    for (std::size_t i = 0; i + 1 < progressive.size(); ++i)
        if (progressive[i] == 0xFF && progressive[i + 1] == 0xDA)
            lastScan = i;
    ASSERT_GT(lastScan, 0u);
    const auto head = [](const TBytes& Bytes, std::size_t Size) {
        return TBytes(Bytes.begin(), Bytes.begin() + std::ptrdiff_t(Size));
    };
    // Incomplete is expected exactly where image data is missing; losing only the end marker
    // counts as complete, for baseline and progressive files alike.
    const TCase cases[] = {
        {"whole", whole, false},
        {"second half missing, end marker kept", cut(whole.size() / 2, true), true},
        {"second half missing", cut(whole.size() / 2, false), true},
        {"only the end marker missing", cut(whole.size() - 2, false), false},
        {"progressive, only the end marker missing", head(progressive, progressive.size() - 2),
         false},
        {"progressive, the last scan missing", head(progressive, lastScan), true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TGXPixelBuffer pixels;
        TGXPictureInfo info;
        const TGXCodecResult decoded = GXDecodePicture(c.Data, pixels, &info);
        ASSERT_TRUE(decoded) << decoded.Message;
        // Even the half files decode to the full 64-pixel width.
        EXPECT_EQ(pixels.Width(), 64);
        EXPECT_EQ(info.Incomplete, c.Incomplete);
        // Coefficients with scans missing are refused outright; anything else loads as shown.
        TGXLosslessJpeg lossless;
        const TGXCodecResult loaded = lossless.LoadFromMemory(c.Data);
        if (loaded)
            EXPECT_EQ(lossless.Incomplete(), c.Incomplete);
        else
            EXPECT_TRUE(c.Incomplete) << loaded.Message;
    }
}

TEST_F(GXGPUtils, AFailedSaveLeavesTheOldFile) {
    const std::filesystem::path target = FFolder / "keep.jpg";
    // A target with known contents that every failed save below must leave untouched.
    WriteBytes(target, {'o', 'l', 'd'});
    TGXPixelBuffer tooWide;
    // 70000 columns exceed JPEG's limit of 65535 pixels per side, so the JPEG save reports
    // Unsupported.
    ASSERT_TRUE(tooWide.SetFormatAndBounds(fmtBGR24, {0, 0, 70000, 1}));
    const TGXCodecResult wide = GXSavePicture(tooWide, target.string(), gxsJPEG);
    EXPECT_EQ(wide.Status, TGXCodecStatus::Unsupported);
    TGXPixelBuffer empty;
    // A buffer with no pixels cannot be saved.
    EXPECT_FALSE(GXSavePicture(empty, target.string(), gxsPNG));
    TGXPixelBuffer fine;
    FillPattern(fine, 4, 4);
    // 7 is not accepted as a save format.
    EXPECT_FALSE(GXSavePicture(fine, target.string(), 7));
    // The target is a file, so a path below it cannot be opened: CantOpen.
    EXPECT_EQ(GXSavePicture(fine, (target / "sub.png").string(), gxsPNG).Status,
              TGXCodecStatus::CantOpen);
    EXPECT_EQ(ReadBytes(target), (TBytes{'o', 'l', 'd'}));
    // Only the target is ever left in the folder: no temporary files.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FFolder), {}), 1);

    std::int32_t format = 0;
    TGXPixelBuffer pixels;
    // Loading a file that does not exist reports CantOpen too.
    EXPECT_EQ(GXLoadPicture((FFolder / "missing.png").string(), pixels, format).Status,
              TGXCodecStatus::CantOpen);
}

TEST_F(GXGPUtils, JpegDecodesScaledDownForSmallSizes) {
    TGXPixelBuffer pattern;
    FillPattern(pattern, 800, 600);
    std::vector<std::uint8_t> jpeg;
    ASSERT_TRUE(GXEncodePicture(pattern, gxsJPEG, 90, nullptr, jpeg));
    struct TCase {
        std::int32_t MinWidth, MinHeight, Width, Height;
    };
    // Each result is the smallest size among the cases that meets both minimums. 100 by 50 is met
    // by one eighth (100 by 75). A minimum width of 101 rules that out, giving one quarter (200 by
    // 150). A minimum height of 600 needs full size, and minimums above the file's size never
    // enlarge it.
    for (const TCase& c : {TCase{100, 50, 100, 75}, TCase{101, 0, 200, 150},
                           TCase{0, 600, 800, 600}, TCase{5000, 5000, 800, 600}}) {
        TGXDecodeOptions options;
        options.MinWidth = c.MinWidth, options.MinHeight = c.MinHeight;
        TGXPixelBuffer pixels;
        TGXPictureInfo info;
        ASSERT_TRUE(GXDecodePicture(jpeg, pixels, &info, options));
        EXPECT_EQ(pixels.Width(), c.Width);
        EXPECT_EQ(pixels.Height(), c.Height);
        EXPECT_EQ(info.Width, 800); // the file's own size
        // The bottom-right pixel stays near 255 in blue and green at every scale, so a scaled
        // decode still reaches the picture's far corner.
        const TBGRPixel corner = pixels.Pixel(c.Width - 1, c.Height - 1);
        EXPECT_NEAR(corner.B, 255, 12);
        EXPECT_NEAR(corner.G, 255, 12);
    }
}

// A pixel as a decode with alpha gives it: straight colour and opacity.
struct TRgbaCheck {
    std::int32_t X, Y;
    std::uint8_t R, G, B, A;
};

// Like TDecodeCase, but Bits is the bits per sample that probe and decode must report, and each
// check's opacity must match exactly.
struct TAlphaCase {
    const char* Name;
    std::function<TBytes(const std::filesystem::path&)> Make;
    std::int32_t Bits;
    int Tolerance; // 0: the file's own 8-bit samples come back exactly
    std::vector<TRgbaCheck> Checks;
};

std::vector<TAlphaCase> AlphaCases() {
    // Pixel i has red i × 3, green 90 + i, blue 200 and opacity i × 37 cut to 8 bits. E.g. pixel
    // 12 has opacity 444 − 256 = 188, and pixel 0 is fully transparent yet coloured.
    const auto rgba = [](std::uint32_t Width, std::uint32_t Height, bool Interlaced) {
        TPng p{.Width = Width,
               .Height = Height,
               .ColourType = PNG_COLOR_TYPE_RGB_ALPHA,
               .BitDepth = 8,
               .Interlaced = Interlaced};
        for (std::uint32_t i = 0; i < Width * Height; ++i)
            p.Rows.insert(p.Rows.end(),
                          {std::uint8_t(i * 3), std::uint8_t(90 + i), 200, std::uint8_t(i * 37)});
        return MakePng(p);
    };
    // Checks name pixels by x and y. In the 5 by 3 picture, (4, 0) is pixel 4 with red 12, green
    // 94 and opacity 148; in the 9 by 9 one, (8, 8) is pixel 80 with red 240 and green 170.
    return {
        {"RGBA PNG",
         [&](auto) { return rgba(5, 3, false); },
         8,
         0,
         // Fully transparent (alpha 0) but coloured, nearly transparent, half, opaque-ish.
         {{0, 0, 0, 90, 200, 0},
          {1, 0, 3, 91, 200, 37},
          {4, 0, 12, 94, 200, 148},
          {2, 2, 36, 102, 200, std::uint8_t(12 * 37)}}},
        {"interlaced RGBA PNG",
         [&](auto) { return rgba(9, 9, true); },
         8,
         0,
         {{0, 0, 0, 90, 200, 0}, {8, 8, 240, 170, 200, std::uint8_t(80 * 37)}}},
        {"grey PNG with alpha",
         [](auto) {
             // The transparent second pixel keeps its grey 60 rather than turning white, because a
             // decode with alpha gives straight colour.
             return MakePng({.Width = 3,
                             .Height = 1,
                             .ColourType = PNG_COLOR_TYPE_GRAY_ALPHA,
                             .BitDepth = 8,
                             .Rows = {100, 255, 60, 0, 200, 100}});
         },
         8,
         0,
         {{0, 0, 100, 100, 100, 255}, {1, 0, 60, 60, 60, 0}, {2, 0, 200, 200, 200, 100}}},
        {"palette PNG with transparent entries",
         [](auto) { return PalettePngWithTransparency(); },
         8,
         0,
         {{0, 0, 255, 0, 0, 255}, {0, 1, 0, 0, 255, 128}, {1, 1, 9, 9, 9, 0}}},
        {"16-bit RGBA PNG",
         [](auto) {
             // Opacity is 16-bit too: 0x8000 reduces to 128 and 0 stays 0, while colours reduce to
             // their high byte as in the 24-bit decode.
             return MakePng({.Width = 2,
                             .Height = 1,
                             .ColourType = PNG_COLOR_TYPE_RGB_ALPHA,
                             .BitDepth = 16,
                             .Rows = {0x12, 0x34, 0x80, 0x80, 0xFF, 0xFF, 0x80, 0x00, //
                                      0, 0, 0, 0x80, 0x7F, 0x7F, 0, 0}});
         },
         16,
         0,
         {{0, 0, 18, 128, 255, 128}, {1, 0, 0, 0, 127, 0}}},
        {"RGBA TIFF, unassociated alpha",
         [](auto Path) {
             TTiff t{.Width = 3,
                     .Height = 1,
                     .Samples = 4,
                     .Bits = 8,
                     .Photometric = PHOTOMETRIC_RGB,
                     .Compression = COMPRESSION_LZW};
             t.Extra = EXTRASAMPLE_UNASSALPHA;
             t.Rows = {255, 0, 0, 255, 0, 7, 200, 100, 30, 40, 50, 0};
             return MakeTiff(Path, t);
         },
         8,
         0,
         {{0, 0, 255, 0, 0, 255}, {1, 0, 0, 7, 200, 100}, {2, 0, 30, 40, 50, 0}}},
        {"RGBA TIFF, associated alpha",
         [](auto Path) {
             TTiff t{
                 .Width = 2, .Height = 1, .Samples = 4, .Bits = 8, .Photometric = PHOTOMETRIC_RGB};
             t.Extra = EXTRASAMPLE_ASSOCALPHA;
             // Stored premultiplied: 100 and 50 at opacity 200 give straight 100 × 255 / 200 =
             // 127.5 and 63.75, read as 128 and 64 within tolerance 1; the fully transparent pixel
             // stays 0.
             t.Rows = {100, 50, 0, 200, 0, 0, 0, 0};
             return MakeTiff(Path, t);
         },
         8,
         1,
         {{0, 0, 128, 64, 0, 200}, {1, 0, 0, 0, 0, 0}}},
        {"tiled RGBA TIFF",
         [](auto Path) {
             TTiff t{.Width = 20,
                     .Height = 18,
                     .Samples = 4,
                     .Bits = 8,
                     .Photometric = PHOTOMETRIC_RGB};
             t.Extra = EXTRASAMPLE_UNASSALPHA;
             t.Tile = 16;
             for (int y = 0; y < 18; ++y)
                 for (int x = 0; x < 20; ++x)
                     t.Rows.insert(t.Rows.end(), {200, 100, 50, std::uint8_t(x < 10 ? 255 : 128)});
             return MakeTiff(Path, t);
         },
         8,
         1,
         {{0, 0, 200, 100, 50, 255}, {19, 17, 200, 100, 50, 128}}},
    };
}

TEST_F(GXGPUtils, TransparencyComesStraightWithItsOpacityAndGoesBackExactly) {
    for (const TAlphaCase& c : AlphaCases()) {
        SCOPED_TRACE(c.Name);
        const TBytes data = c.Make(FFolder / "fixture");
        TGXPictureInfo probed;
        ASSERT_TRUE(GXProbePicture(data, probed));
        // Probing reports the opacity and the sample depth before any decode.
        EXPECT_TRUE(probed.HasAlpha);
        EXPECT_EQ(probed.BitsPerSample, c.Bits);

        TGXPixelBuffer pixels;
        TGXAlphaPlane alpha;
        TGXPictureInfo info;
        const TGXCodecResult result = GXDecodePictureWithAlpha(data, pixels, alpha, &info);
        ASSERT_TRUE(result) << result.Message;
        EXPECT_TRUE(info.HasAlpha);
        EXPECT_EQ(info.BitsPerSample, c.Bits);
        // The opacity plane covers exactly the pixel bounds.
        ASSERT_EQ(alpha.GetBounds(), pixels.GetBounds());
        for (const TRgbaCheck& check : c.Checks) {
            SCOPED_TRACE(testing::Message() << check.X << "," << check.Y);
            const TBGRPixel p = pixels.Pixel(check.X, check.Y);
            EXPECT_NEAR(p.R, check.R, c.Tolerance);
            EXPECT_NEAR(p.G, check.G, c.Tolerance);
            EXPECT_NEAR(p.B, check.B, c.Tolerance);
            EXPECT_EQ(alpha.At(check.X, check.Y), check.A);
        }

        // Saved with its opacity and read again: every colour and opacity exactly as it was,
        // the fully transparent pixels' colours too.
        for (const std::int32_t save : {gxsPNG, gxsTIFF}) {
            SCOPED_TRACE(GXFormatName(save));
            std::vector<std::uint8_t> encoded;
            // Passing the decoded opacity plane makes PNG and TIFF store it alongside the colours.
            ASSERT_TRUE(GXEncodePicture(pixels, save, 0, nullptr, encoded, {}, &alpha));
            TGXPixelBuffer back;
            TGXAlphaPlane backAlpha;
            TGXPictureInfo backInfo;
            ASSERT_TRUE(GXDecodePictureWithAlpha(encoded, back, backAlpha, &backInfo));
            // 16-bit inputs are saved with 8 bits per sample, so every round trip reports 8.
            EXPECT_EQ(backInfo.BitsPerSample, 8);
            EXPECT_EQ(MaxDifference(pixels, back), 0);
            ASSERT_EQ(backAlpha.GetBounds(), alpha.GetBounds());
            for (std::int32_t y = 0; y < alpha.Height(); ++y)
                for (std::int32_t x = 0; x < alpha.Width(); ++x)
                    ASSERT_EQ(backAlpha.At(x, y), alpha.At(x, y)) << x << "," << y;
        }
    }
}

TEST_F(GXGPUtils, AnOpaqueAlphaChannelIsNoTransparency) {
    TPng p{.Width = 3, .Height = 2, .ColourType = PNG_COLOR_TYPE_RGB_ALPHA, .BitDepth = 8};
    for (int i = 0; i < 6; ++i)
        p.Rows.insert(p.Rows.end(), {std::uint8_t(i * 40), 0, 9, 255});
    TGXPixelBuffer pixels;
    TGXAlphaPlane alpha;
    ASSERT_TRUE(alpha.SetSize(2, 2)); // whatever it held goes
    TGXPictureInfo info;
    ASSERT_TRUE(GXDecodePictureWithAlpha(MakePng(p), pixels, alpha, &info));
    EXPECT_TRUE(info.HasAlpha);
    // The file has an alpha channel, so HasAlpha is true, but every pixel is opaque and the plane
    // stays empty.
    EXPECT_TRUE(alpha.IsEmpty());
    // (2, 1) is pixel 5: red 200, green 0, blue 9.
    EXPECT_EQ(pixels.Pixel(2, 1), (TBGRPixel{9, 0, 200}));

    // A picture without any opacity, and a failed decode, leave it empty too.
    ASSERT_TRUE(alpha.SetSize(2, 2));
    ASSERT_TRUE(GXDecodePictureWithAlpha(Gif(), pixels, alpha, &info));
    EXPECT_FALSE(info.HasAlpha);
    EXPECT_TRUE(alpha.IsEmpty());
    ASSERT_TRUE(alpha.SetSize(2, 2));
    EXPECT_FALSE(GXDecodePictureWithAlpha(TBytes{1, 2, 3}, pixels, alpha));
    EXPECT_TRUE(alpha.IsEmpty());
}

TEST_F(GXGPUtils, SamplesOfMoreThan8BitsAreReported) {
    // A one-pixel PNG whose row is RowBytes bytes of 0x40: 6 for 16-bit RGB, 2 for 16-bit grey, 3
    // for 8-bit RGB, 1 for 1-bit grey.
    const auto pngOf = [](int ColourType, int Depth, std::size_t RowBytes) {
        return MakePng({.Width = 1,
                        .Height = 1,
                        .ColourType = ColourType,
                        .BitDepth = Depth,
                        .Rows = TBytes(RowBytes, 0x40)});
    };
    TTiff rgb48{.Width = 1, .Height = 1, .Samples = 3, .Bits = 16};
    rgb48.Rows.assign(6, 0x40);
    TTiff rgb24{.Width = 1, .Height = 1, .Samples = 3, .Bits = 8};
    rgb24.Rows.assign(3, 0x40);
    struct TCase {
        const char* Name;
        TBytes Data;
        std::int32_t Bits;
    };
    const TCase cases[] = {
        {"16-bit RGB PNG", pngOf(PNG_COLOR_TYPE_RGB, 16, 6), 16},
        {"16-bit grey PNG", pngOf(PNG_COLOR_TYPE_GRAY, 16, 2), 16},
        {"8-bit RGB PNG", pngOf(PNG_COLOR_TYPE_RGB, 8, 3), 8},
        {"1-bit grey PNG", pngOf(PNG_COLOR_TYPE_GRAY, 1, 1), 1},
        {"48-bit TIFF", MakeTiff(FFolder / "a.tif", rgb48), 16},
        {"24-bit TIFF", MakeTiff(FFolder / "b.tif", rgb24), 8},
        {"JPEG", MakeJpeg(8, 8, 1, JCS_GRAYSCALE, TBytes(64, 77)), 8},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TGXPixelBuffer pixels;
        TGXPictureInfo info;
        ASSERT_TRUE(GXDecodePicture(c.Data, pixels, &info));
        EXPECT_EQ(info.BitsPerSample, c.Bits);
        EXPECT_FALSE(info.HasAlpha);
        // For a PNG save, GXSaveLosses flags a depth loss exactly when the source had more than 8
        // bits per sample.
        EXPECT_EQ(GXSaveLosses(false, info.BitsPerSample, gxsPNG).Depth, c.Bits > 8);
    }
}

TEST_F(GXGPUtils, FormatsWithoutAnAlphaChannelGetThePictureOnWhite) {
    TGXPixelBuffer pixels;
    FillPattern(pixels, 16, 16);
    TGXAlphaPlane alpha;
    ASSERT_TRUE(alpha.SetSize(16, 16));
    for (std::int32_t y = 0; y < 16; ++y)
        for (std::int32_t x = 8; x < 16; ++x)
            alpha.Row(y)[x] = 0; // the right half transparent
    struct TCase {
        std::int32_t Save;
        bool KeepsAlpha;
        int Tolerance;
    };
    // PNG and TIFF keep the opacity; BMP and JPEG flatten onto white, with JPEG's tolerance
    // widening as its quality drops.
    for (const TCase& c : {TCase{gxsPNG, true, 0}, TCase{gxsTIFF, true, 0}, TCase{gxsBMP, false, 0},
                           TCase{gxsJPEG100, false, 6}, TCase{gxsJPEG, false, 40}}) {
        SCOPED_TRACE(c.Save);
        EXPECT_EQ(GXSaveFormatKeepsAlpha(c.Save), c.KeepsAlpha);
        std::vector<std::uint8_t> encoded;
        ASSERT_TRUE(GXEncodePicture(pixels, c.Save, 90, nullptr, encoded, {}, &alpha));
        TGXPixelBuffer back;
        TGXAlphaPlane backAlpha;
        ASSERT_TRUE(GXDecodePictureWithAlpha(encoded, back, backAlpha));
        EXPECT_EQ(backAlpha.IsEmpty(), !c.KeepsAlpha);
        // (2, 5) lies in the opaque left half and must keep its red; (13, 5) lies in the
        // transparent right half.
        const TBGRPixel left = back.Pixel(2, 5), right = back.Pixel(13, 5);
        EXPECT_NEAR(left.R, pixels.Pixel(2, 5).R, c.Tolerance);
        if (!c.KeepsAlpha) {
            // Without an alpha channel the transparent half must come out white within the
            // tolerance.
            EXPECT_GE(std::min({right.B, right.G, right.R}), 255 - c.Tolerance);
        }
    }
    // An opacity of another size is refused.
    TGXAlphaPlane other;
    // 15 by 16 does not match the 16 by 16 pixels, so the encode reports Unsupported.
    ASSERT_TRUE(other.SetSize(15, 16));
    std::vector<std::uint8_t> encoded;
    EXPECT_EQ(GXEncodePicture(pixels, gxsPNG, 0, nullptr, encoded, {}, &other).Status,
              TGXCodecStatus::Unsupported);
}

TEST(GXSaveLosses, WhatEachFormatLosesAndTheNoteThatSaysIt) {
    struct TCase {
        bool HasAlpha;
        std::int32_t Bits, Save;
        const char* Note;
    };
    // An empty note means nothing is lost; when two losses apply, they are joined with "; ",
    // transparency before depth.
    const TCase cases[] = {
        {false, 8, gxsJPEG, ""},
        {true, 8, gxsPNG, ""},
        {true, 8, gxsTIFF, ""},
        {true, 8, gxsJPEG, "JPEG keeps no transparency: the transparent parts are saved on white"},
        {true, 8, gxsBMP, "BMP keeps no transparency: the transparent parts are saved on white"},
        {false, 16, gxsPNG, "the picture has 16 bits per channel: it is saved with 8"},
        {true, 16, gxsJPEG100,
         "JPEG keeps no transparency: the transparent parts are saved on white; the picture has "
         "16 bits per channel: it is saved with 8"},
    };
    for (const TCase& c : cases) {
        const TGXSaveLosses losses = GXSaveLosses(c.HasAlpha, c.Bits, c.Save);
        // The losses convert to true exactly when the expected note is non-empty.
        EXPECT_EQ(static_cast<bool>(losses), *c.Note != '\0');
        // gxsJPEG100 is named JPEG in the note, and every other case uses GXFormatName.
        EXPECT_EQ(
            GXSaveLossNote(losses, c.Save == gxsJPEG100 ? "JPEG" : GXFormatName(c.Save), c.Bits),
            c.Note);
    }
}

} // namespace
