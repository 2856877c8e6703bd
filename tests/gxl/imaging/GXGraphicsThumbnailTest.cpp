// Thumbnails and the file-information lines of the open dialog's preview.
#include "gxl/imaging/GXGraphicsThumbnail.h"

#include "app/core/GXLocalizer.h"
#include "gxl/imaging/GXGPUtils.h"
#include "gxl/imaging/GXGraphicsFileInfo.h"
#include "support/PictureFixtures.h"
#include "support/TempFolder.h"

#include <thread>

namespace {

using namespace fixtures;

// Each case scales the picture by one factor to fill the box on its limiting side, rounds the size
// down and centres what is left over. For example, 400 × 200 into 100 × 100 scales by 0.25 to 100
// × 50, and the spare 50 rows split as (100 - 50) / 2 = 25, giving {0, 25, 100, 75}. For 3 × 1,
// the height 33.3 becomes 33 and the top becomes (100 - 33) / 2 = 33, so the bottom is 66.
TEST(GXFitRect, KeepsProportionsAndCentres) {
    struct TCase {
        std::int32_t Width, Height;
        TGXRect Box, Expected;
    };
    const TCase cases[] = {
        {400, 200, {0, 0, 100, 100}, {0, 25, 100, 75}},
        {200, 400, {0, 0, 100, 100}, {25, 0, 75, 100}},
        {400, 200, {10, 20, 210, 120}, {10, 20, 210, 120}}, // exactly the box's shape
        {10, 5, {0, 0, 100, 100}, {0, 25, 100, 75}},        // small pictures grow
        {0, 0, {0, 0, 30, 20}, {5, 0, 25, 20}},             // no size counts as 1 × 1
        {3, 1, {0, 0, 100, 100}, {0, 33, 100, 66}},         // 33.3 rounds down, centred
        {1, 1000, {0, 0, 100, 100}, {50, 0, 50, 100}},      // too thin: empty
    };
    // On a failure, the stream adds the case's size so the failing row can be told apart.
    for (const TCase& c : cases)
        EXPECT_EQ(GXFitRect(c.Width, c.Height, c.Box), c.Expected) << c.Width << "x" << c.Height;
}

// The left half of the picture is one colour and the right half the other, so corner pixels show
// the thumbnail was scaled without mirroring or swapping sides.
TEST(GXGraphicsThumbnail, FitsTheBoxAndDrawsCentred) {
    TGXPixelBuffer image;
    ASSERT_TRUE(image.SetFormatAndBounds(fmtBGR24, {0, 0, 400, 200}));
    for (std::int32_t y = 0; y < 200; ++y)
        for (std::int32_t x = 0; x < 400; ++x)
            image.Pixel(x, y) = x < 200 ? TBGRPixel{255, 0, 0} : TBGRPixel{0, 0, 255};
    // Fitting 400 × 200 into a 100 × 100 limit keeps the 2:1 shape, so the thumbnail must be 100 ×
    // 50 and not fill the square.
    const auto thumbnail = TGXGraphicsThumbnail::Create(image, 100, 100);
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(thumbnail->Width(), 100);
    EXPECT_EQ(thumbnail->Height(), 50);
    EXPECT_EQ(thumbnail->Pixels().Pixel(0, 0), (TBGRPixel{255, 0, 0}));
    EXPECT_EQ(thumbnail->Pixels().Pixel(99, 49), (TBGRPixel{0, 0, 255}));

    // Pixels outside the rectangle that Draw reports are expected to keep the default TBGRPixel{}
    // value.
    TGXPixelBuffer canvas;
    ASSERT_TRUE(canvas.SetFormatAndBounds(fmtBGR24, {0, 0, 100, 100}));
    TGXRect drawn;
    // Draw places the thumbnail by the same fitting rule as GXFitRect and returns the rectangle it
    // used in drawn.
    EXPECT_TRUE(thumbnail->Draw(canvas, {0, 0, 100, 100}, drawn));
    EXPECT_EQ(drawn, (TGXRect{0, 25, 100, 75}));
    // Rows 24 and 75 lie just outside the drawn rows 25 to 74, so these four checks pin both edges
    // exactly.
    EXPECT_EQ(canvas.Pixel(0, 24), (TBGRPixel{}));
    EXPECT_EQ(canvas.Pixel(0, 25), (TBGRPixel{255, 0, 0}));
    EXPECT_EQ(canvas.Pixel(99, 74), (TBGRPixel{0, 0, 255}));
    EXPECT_EQ(canvas.Pixel(99, 75), (TBGRPixel{}));
    // A box with zero width has no room for a thumbnail, so Create returns no object.
    EXPECT_EQ(TGXGraphicsThumbnail::Create(image, 0, 100), nullptr);
}

// Save fills a picture with the fixture pattern, writes it into the test's temporary folder in the
// given format at quality 90, and returns the path.
class GXGraphicsFiles : public TTempFolderTest {
protected:
    std::string Save(const char* Name, std::int32_t Width, std::int32_t Height,
                     std::int32_t Format) {
        TGXPixelBuffer pixels;
        FillPattern(pixels, Width, Height);
        const std::string file = (FFolder / Name).string();
        EXPECT_TRUE(GXSavePicture(pixels, file, Format, 90));
        return file;
    }
};

TEST_F(GXGraphicsFiles, ThumbnailsFromTwoThreadsAtOnce) {
    const std::string files[] = {Save("a.jpg", 1600, 1200, gxsJPEG),
                                 Save("b.png", 300, 500, gxsPNG), Save("c.tif", 640, 80, gxsTIFF)};
    struct TExpected {
        std::int32_t Width, Height;
        std::vector<std::uint8_t> Bytes;
    };
    std::vector<TExpected> expected;
    // Each file's thumbnail is first made alone, and its size and raw rows (Stride × Height bytes)
    // are kept as the reference.
    for (const std::string& file : files) {
        std::unique_ptr<TGXGraphicsThumbnail> thumbnail;
        ASSERT_TRUE(MakeThumbnail(file, 160, 120, thumbnail)) << file;
        const TGXPixelBuffer& p = thumbnail->Pixels();
        expected.push_back({p.Width(), p.Height(), {p.Data(), p.Data() + p.Stride() * p.Height()}});
    }
    // Each picture is fitted into 160 × 120. 1600 × 1200 scales by 0.1 to 160 × 120, 300 × 500 by
    // 0.24 to 72 × 120, and 640 × 80 by 0.25 to 160 × 20.
    EXPECT_EQ(expected[0].Width, 160);
    EXPECT_EQ(expected[0].Height, 120);
    EXPECT_EQ(expected[1].Width, 72);
    EXPECT_EQ(expected[1].Height, 120);
    EXPECT_EQ(expected[2].Width, 160);
    EXPECT_EQ(expected[2].Height, 20);

    // Both threads go through every file; each result must equal the one made alone.
    std::atomic<int> mismatches{0};
    // Index i = (Start + round) % 3 gives each thread every file twice in six rounds, and the
    // different Start values make the two threads mostly work on different files at the same
    // moment.
    const auto work = [&](int Start) {
        for (int round = 0; round < 6; ++round) {
            const std::size_t i = std::size_t(Start + round) % 3;
            std::unique_ptr<TGXGraphicsThumbnail> thumbnail;
            // A thumbnail that fails to load counts as a mismatch too, so a failure under load
            // cannot pass unnoticed.
            if (!MakeThumbnail(files[i], 160, 120, thumbnail)) {
                ++mismatches;
                continue;
            }
            const TGXPixelBuffer& p = thumbnail->Pixels();
            if (p.Width() != expected[i].Width || p.Height() != expected[i].Height ||
                !std::equal(expected[i].Bytes.begin(), expected[i].Bytes.end(), p.Data()))
                ++mismatches;
        }
    };
    // The second thread starts before the main thread runs its own share. It is joined before
    // mismatches is read, so every count is in.
    std::thread other(work, 1);
    work(0);
    other.join();
    EXPECT_EQ(mismatches.load(), 0);

    // The file that cannot be decoded and the missing file both make MakeThumbnail fail, and it
    // must leave the output pointer empty.
    std::unique_ptr<TGXGraphicsThumbnail> none;
    WriteBytes(FFolder / "bad.jpg", {0xFF, 0xD8, 0xFF, 0});
    EXPECT_FALSE(MakeThumbnail((FFolder / "bad.jpg").string(), 100, 100, none));
    EXPECT_FALSE(MakeThumbnail((FFolder / "missing.jpg").string(), 100, 100, none));
    EXPECT_EQ(none, nullptr);
}

// The global GXLocalizer points at this local object for the test's length and is cleared again at
// the end.
TEST_F(GXGraphicsFiles, InformationLinesInTheUsersLanguage) {
    TGXLocalizer localizer(LUMIVEX_SOURCE_LANGUAGES, 1033);
    GXLocalizer = &localizer;
    const std::string camera = Save("camera.jpg", 40, 30, gxsJPEG);
    // The camera fields are written with the external exiftool program, so that program must be on
    // the path for this test to run.
    const std::string command = "exiftool -q -overwrite_original -Make=Lumicam '-Model=LX 100' "
                                "'-ModifyDate=2021:05:06 07:08:09' '" +
                                camera + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    WriteBytes(FFolder / "g.gif", Gif());
    WriteBytes(FFolder / "junk.png", {'j', 'u', 'n', 'k'});

    struct TCase {
        std::string File, Text;
    };
    // The Date and Camera lines appear only when the file carries them. Camera joins the make and
    // the model with one space. The GIF case expects only a Dimensions line, and unreadable or
    // missing files give an empty string.
    const TCase cases[] = {
        {Save("plain.png", 640, 480, gxsPNG), "Format: PNG\nDimensions: 640 x 480"},
        {camera,
         "Format: JPEG\nDimensions: 40 x 30\nDate: 2021:05:06 07:08:09\nCamera: Lumicam LX 100"},
        {Save("plain.bmp", 3, 2, gxsBMP), "Format: BMP\nDimensions: 3 x 2"},
        {(FFolder / "g.gif").string(), "Dimensions: 3 x 2"},
        {(FFolder / "junk.png").string(), ""},
        {(FFolder / "missing.png").string(), ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TGXGraphicsFileInfo(c.File).Text(), c.Text) << c.File;
    // The pointer is cleared before the local localizer is destroyed, so later code does not reach
    // a dead object through it.
    GXLocalizer = nullptr;
}

} // namespace
