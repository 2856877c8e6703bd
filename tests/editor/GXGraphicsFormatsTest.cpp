// The picture formats of the graphics editor: loading and saving every format with its
// metadata, project files, exchange files and the JPEG quality question.
#include "editor/GXGraphicsFormats.h"

#include "editor/GXGraphicsDocument.h"
#include "editor/core/GXExchangeFile.h"
#include "gxl/imaging/GXGPUtils.h"
#include "gxl/imaging/GXLosslessJpeg.h"
#include "support/GuiTestSupport.h"
#include "support/PictureFixtures.h"
#include "support/TempFolder.h"

#include <QString>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using fixtures::ReadBytes;
using fixtures::TBytes;

// Returns the largest difference of any one R, G or B channel over all pixels, ignoring alpha.
// Pictures of different bounds return 256, one more than any channel can differ, so every
// tolerance check fails. Example: (10,20,30) against (12,17,30) gives 3.
int MaxDifference(const TGXPixels& A, const TGXPixels& B) {
    if (A.GetBounds() != B.GetBounds())
        return 256;
    int worst = 0;
    for (std::int32_t y = 0; y < A.Height(); ++y)
        for (std::int32_t x = 0; x < A.Width(); ++x) {
            const TBGRPixel a = A.Pixel(x, y), b = B.Pixel(x, y);
            worst =
                std::max({worst, std::abs(a.R - b.R), std::abs(a.G - b.G), std::abs(a.B - b.B)});
        }
    return worst;
}

// Each test gets its own temporary folder FFolder and a GUI fixture. It also gets one
// TGXGraphicsFormats whose JPEG quality question is answered from Answer and recorded in Asked.
class GXGraphicsFormatsTest : public TTempFolderTest, public TGuiFixture {
protected:
    void SetUp() override {
        // The base fixture's SetUp runs first, then the codecs are initialised, before any test
        // saves or loads.
        TTempFolderTest::SetUp();
        GXInitializeCodecs();
        // The query first records the quality it is offered. A negative Answer then returns false,
        // which a save treats as cancel. Otherwise Quality is overwritten with Answer and true is
        // returned.
        Formats.SetQualityQuery([this](std::int32_t& Quality) {
            Asked.push_back(Quality);
            if (Answer < 0)
                return false;
            Quality = Answer;
            return true;
        });
    }
    QString Path(const std::string& Name) const {
        // Joins a bare file name to the temporary folder and converts it to the QString that the
        // Formats calls take.
        return QString::fromStdString((FFolder / Name).string());
    }
    // A document holding a 48 × 32 picture with camera metadata.
    void MakePicture(TGXGraphicsDocument& Document) {
        // FillPattern gives 48 × 32, whole 8 × 8 blocks, so a lossless JPEG turn needs no edge
        // handling.
        TGXPixelBuffer picture;
        fixtures::FillPattern(picture, 48, 32);
        ASSERT_TRUE(Document.SetLoadedPicture(picture));
        TGXMetadata& metadata = Document.Properties();
        // Lengths include the terminating zero: "Cam" is 4 bytes and "X1" is 3.
        metadata.SetValue(GXTag::Make, GXTagType::Ascii, "Cam", 4);
        metadata.SetValue(GXTag::Model, GXTagType::Ascii, "X1", 3);
        metadata.SetResolution(300, 300);
    }
    bool Load(TGXGraphicsDocument& Document, const QString& File, std::int32_t& Format) {
        // Format is an out value that receives the catalogue id of the loaded file's kind.
        return Formats.LoadDocument(Document, File, Format);
    }

    TGXGraphicsFormats Formats;
    // Every quality the query was offered, in order. Tests compare it to see how often the
    // question came and with which starting value.
    std::vector<std::int32_t> Asked;
    // The quality the query answers with; a negative value makes it cancel.
    std::int32_t Answer = 90;
};

// The stored pixels as a viewer shows them for EXIF orientation Orientation, turned by hand:
// shown pixel (x, y) comes from stored pixel At(x, y).
std::unique_ptr<TGXPixelBuffer> Upright(const TGXPixels& Stored, int Orientation) {
    const std::int32_t w = Stored.Width(), h = Stored.Height();
    // Orientations 5 to 8 turn by a quarter, so the shown picture has width and height exchanged.
    // Orientation 6 on a 48 × 32 picture shows 32 × 48.
    const bool swapped = Orientation >= 5;
    auto shown = std::make_unique<TGXPixelBuffer>();
    EXPECT_TRUE(shown->SetFormatAndBounds(fmtBGR24, {0, 0, swapped ? h : w, swapped ? w : h}));
    for (std::int32_t y = 0; y < shown->Height(); ++y)
        for (std::int32_t x = 0; x < shown->Width(); ++x) {
            std::int32_t sx = x, sy = y;
            // Orientation 1 and any value outside 2 to 8 take the default branch and copy pixels
            // unchanged.
            switch (Orientation) {
            case 2:
                sx = w - 1 - x;
                break;
            case 3:
                sx = w - 1 - x, sy = h - 1 - y;
                break;
            case 4:
                sy = h - 1 - y;
                break;
            case 5:
                sx = y, sy = x;
                break;
            case 6:
                // Orientation 6, stored 48 × 32: shown (0,0) takes stored (0,31), and shown (31,0)
                // takes stored (0,0).
                sx = y, sy = h - 1 - x;
                break;
            case 7:
                sx = w - 1 - y, sy = h - 1 - x;
                break;
            case 8:
                sx = w - 1 - y, sy = x;
                break;
            default:
                break;
            }
            shown->Pixel(x, y) = Stored.Pixel(sx, sy);
        }
    return shown;
}

// A phone photograph is stored as the sensor saw it, with an orientation saying how to turn it:
// every orientation opens upright, and saves upright with orientation 1 and all its blocks kept.
TEST_F(GXGraphicsFormatsTest, EveryExifOrientationOpensUprightAndSavesAsStored) {
    TGXPixelBuffer stored;
    // FillPattern is 48 × 32 here, the same size MakePicture uses.
    fixtures::FillPattern(stored, 48, 32); // whole 8 × 8 blocks, no two alike
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        TGXMetadata metadata;
        // The Short value sits in the first byte with zero in the second.
        const std::uint8_t value[2] = {std::uint8_t(orientation), 0};
        metadata.SetValue(GXTag::Orientation, GXTagType::Short, value, 2);
        // The XMP packet repeats the orientation, so both the EXIF and XMP copies must be
        // rewritten to 1 on save.
        metadata.SetXmp(
            "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/"
            "1999/02/22-rdf-syntax-ns#\"><rdf:Description xmlns:tiff=\"http://ns.adobe"
            ".com/tiff/1.0/\" tiff:Orientation=\"" +
            std::to_string(orientation) + "\"/></rdf:RDF></x:xmpmeta>");
        std::vector<std::uint8_t> jpeg;
        // Quality 100 keeps the encoding close to the pattern, but the reference below is still
        // the decoded picture, not the stored one.
        ASSERT_TRUE(GXEncodePicture(stored, gxsJPEG100, 100, &metadata, jpeg));
        const QString file = Path("phone.jpg");
        fixtures::WriteBytes(FFolder / "phone.jpg", jpeg);
        TGXPixelBuffer decoded;
        // Comparisons use this decoded picture because the JPEG's own pixels, not the pattern, are
        // what the loader turns.
        ASSERT_TRUE(GXDecodePicture(jpeg, decoded));

        TGXGraphicsDocument document;
        std::int32_t format = -1;
        ASSERT_TRUE(Load(document, file, format)) << Formats.LastError().toStdString();
        // Both the editable image and the kept original must come out turned, with no difference
        // at all.
        EXPECT_EQ(MaxDifference(*document.GetImagePixels(), *Upright(decoded, orientation)), 0);
        EXPECT_EQ(MaxDifference(*document.GetOriginalPixels(), *Upright(decoded, orientation)), 0);
        // Once the pixels are turned, the metadata must no longer ask a viewer to turn them again.
        EXPECT_EQ(document.Properties().StoredOrientation(), 1);

        const QString saved = Path("saved.jpg");
        ASSERT_TRUE(Formats.SaveDocument(document, saved, TGXGraphicsFormats::kJpeg));
        // Zero encoded MCUs means the save wrote the loaded blocks turned rather than encoding new
        // ones.
        EXPECT_EQ(document.Jpeg().LastStatistics().EncodedMcus, 0) << "every block kept";
        TGXPixelBuffer back;
        std::int32_t backFormat = 0;
        TGXMetadata backMetadata;
        ASSERT_TRUE(GXLoadPicture(saved.toStdString(), back, backFormat, &backMetadata));
        EXPECT_EQ(backMetadata.StoredOrientation(), 1);
        EXPECT_NE(backMetadata.Xmp().find("tiff:Orientation=\"1\""), std::string::npos);
        // Turned blocks decode a rounding step apart from turned pixels, as any lossless turn.
        EXPECT_LE(MaxDifference(back, *Upright(decoded, orientation)), 2);
    }
}

// What a load or save tells the status bar.
class TRecordedProgress : public IGXProgressDisplay {
public:
    std::vector<std::string> Calls;
    std::vector<double> Fractions;
    void Begin() override { Calls.push_back("begin"); }
    void Show(double Fraction) override { Fractions.push_back(Fraction); }
    void End() override { Calls.push_back("end"); }
};

TEST_F(GXGraphicsFormatsTest, LoadsAndSavesTellHowFarTheyHaveCome) {
    TRecordedProgress progress;
    Formats.SetProgressDisplay(&progress);
    TGXGraphicsDocument source;
    TGXPixelBuffer picture;
    // 1200 × 900 is large enough that each save and load reports several steps.
    fixtures::FillPattern(picture, 1200, 900); // a few PNG bands
    ASSERT_TRUE(source.SetLoadedPicture(picture));
    struct TCase {
        const char* File;
        std::int32_t Format;
    };
    for (const TCase& c :
         {TCase{"p.jpg", TGXGraphicsFormats::kJpeg}, TCase{"p.png", TGXGraphicsFormats::kPng},
          TCase{"p.tif", TGXGraphicsFormats::kTiff}}) {
        SCOPED_TRACE(c.File);
        // Save comes first, so the load that follows reads the file just written.
        for (const bool save : {true, false}) {
            // Each run starts with empty records, so the checks cover one operation only.
            progress = {};
            if (save) {
                ASSERT_TRUE(Formats.SaveDocument(source, Path(c.File), c.Format));
            } else {
                TGXGraphicsDocument document;
                std::int32_t format = 0;
                ASSERT_TRUE(Load(document, Path(c.File), format));
            }
            // Exactly one begin and one end, with no nesting or repeat.
            EXPECT_EQ(progress.Calls, (std::vector<std::string>{"begin", "end"}));
            ASSERT_GE(progress.Fractions.size(), 2u) << (save ? "save" : "load");
            // Fractions never go back, start at or above 0 and end at or below 1.
            EXPECT_TRUE(std::is_sorted(progress.Fractions.begin(), progress.Fractions.end()));
            EXPECT_GE(progress.Fractions.front(), 0.0);
            EXPECT_LE(progress.Fractions.back(), 1.0);
        }
    }
}

TEST_F(GXGraphicsFormatsTest, TheCatalogueHasFiveFormats) {
    // Valid indices are 0 to 4. Index 5 and -1 return null rather than failing.
    ASSERT_EQ(Formats.FormatCount(), 5);
    EXPECT_EQ(Formats.GetFormat(4)->Description, "GXI");
    EXPECT_EQ(Formats.GetFormat(3)->Mask, "*.BMP;*.RLE;*.DIB");
    EXPECT_EQ(Formats.GetFormat(5), nullptr);
    EXPECT_EQ(Formats.GetFormat(-1), nullptr);
}

// Tolerance is the largest channel difference allowed: 12 for lossy JPEG, 4 for the project file,
// 0 for the rest. KeepsItems is false only for BMP, which loses Make but still keeps the
// resolution.
TEST_F(GXGraphicsFormatsTest, EveryFormatRoundTripsWithItsMetadata) {
    struct TCase {
        std::int32_t Format;
        const char* File;
        int Tolerance;
        bool KeepsItems;
    };
    for (const TCase& c : {TCase{TGXGraphicsFormats::kJpeg, "a.jpg", 12, true},
                           TCase{TGXGraphicsFormats::kTiff, "a.tif", 0, true},
                           TCase{TGXGraphicsFormats::kPng, "a.png", 0, true},
                           TCase{TGXGraphicsFormats::kBmp, "a.bmp", 0, false},
                           TCase{TGXGraphicsFormats::kProject, "a.gxi", 4, true}}) {
        SCOPED_TRACE(c.File);
        TGXGraphicsDocument source, loaded;
        MakePicture(source);
        ASSERT_TRUE(Formats.SaveDocument(source, Path(c.File), c.Format));
        // -99 is not a catalogue id, so the check below sees that Load set it.
        std::int32_t format = -99;
        ASSERT_TRUE(Load(loaded, Path(c.File), format));
        EXPECT_EQ(format, c.Format);
        EXPECT_LE(MaxDifference(*loaded.GetImagePixels(), *source.GetImagePixels()), c.Tolerance);
        EXPECT_EQ(loaded.Properties().GetText(GXTag::Make), c.KeepsItems ? "Cam" : "");
        EXPECT_EQ(loaded.Properties().XResolution(), 300);
        const TBytes bytes = ReadBytes(FFolder / c.File);
        ASSERT_GT(bytes.size(), 16u);
        if (c.Format == TGXGraphicsFormats::kProject) {
            // FF D8 is the JPEG start-of-image marker; a project file must not begin with it.
            EXPECT_FALSE(bytes[0] == 0xFF && bytes[1] == 0xD8)
                << "a project file looks like a JPEG";
        }
    }
    // The question came once, for the JPEG, with the first quality.
    EXPECT_EQ(Asked, (std::vector<std::int32_t>{TGXGraphicsFormats::kDefaultJpegQuality}));
    EXPECT_EQ(Formats.JpegQuality(), 90);
}

TEST_F(GXGraphicsFormatsTest, AJpegOpenedLosslesslySavesWithoutTheQuestionAndUnchanged) {
    // The source is saved at quality 75 and opened losslessly. It is then saved as JPEG and as a
    // project file without a second question.
    TGXGraphicsDocument source, opened, again;
    MakePicture(source);
    Answer = 75;
    ASSERT_TRUE(Formats.SaveDocument(source, Path("camera.jpg"), TGXGraphicsFormats::kJpeg));
    ASSERT_EQ(Asked.size(), 1u);
    std::int32_t format = -99;
    ASSERT_TRUE(Load(opened, Path("camera.jpg"), format));
    ASSERT_EQ(format, TGXGraphicsFormats::kJpeg);
    // IsLoaded shows the opened JPEG kept its compressed data, which is what lets a JPEG save skip
    // the question.
    EXPECT_TRUE(opened.Jpeg().IsLoaded());
    for (std::int32_t f : {TGXGraphicsFormats::kJpeg, TGXGraphicsFormats::kProject})
        ASSERT_TRUE(Formats.SaveDocument(opened, Path(f == 0 ? "copy.jpg" : "copy.gxi"), f));
    // Still one question: only the first save of unedited pixels asked.
    EXPECT_EQ(Asked.size(), 1u);
    ASSERT_TRUE(Load(again, Path("copy.gxi"), format));
    EXPECT_EQ(format, TGXGraphicsFormats::kProject);
    // Both copies must load back to exactly the opened pixels, so neither save re-encoded lossily.
    EXPECT_EQ(MaxDifference(*again.GetImagePixels(), *opened.GetImagePixels()), 0);
    ASSERT_TRUE(Load(again, Path("copy.jpg"), format));
    EXPECT_EQ(MaxDifference(*again.GetImagePixels(), *opened.GetImagePixels()), 0);
}

// A picture not opened as JPEG asks at every JPEG save. The first question offers 80 and the next
// offers the last answer, 65. Cancelling returns false with no error text and no file.
TEST_F(GXGraphicsFormatsTest, ATiffSavedAsJpegAsksWithTheLastQualityAndCancelWritesNothing) {
    TGXGraphicsDocument source, tiff;
    MakePicture(source);
    ASSERT_TRUE(Formats.SaveDocument(source, Path("scan.tif"), TGXGraphicsFormats::kTiff));
    std::int32_t format = -99;
    ASSERT_TRUE(Load(tiff, Path("scan.tif"), format));
    Answer = 65;
    ASSERT_TRUE(Formats.SaveDocument(tiff, Path("one.jpg"), TGXGraphicsFormats::kJpeg));
    Answer = -1;
    EXPECT_FALSE(Formats.SaveDocument(tiff, Path("two.jpg"), TGXGraphicsFormats::kJpeg));
    // A cancel is not an error, so LastError stays empty.
    EXPECT_TRUE(Formats.LastError().isEmpty());
    EXPECT_FALSE(std::filesystem::exists(FFolder / "two.jpg"));
    EXPECT_EQ(Asked, (std::vector<std::int32_t>{80, 65}));
}

TEST_F(GXGraphicsFormatsTest, OpeningAProjectFileNeverChangesItEvenReadOnlyOrDamaged) {
    TGXGraphicsDocument source, opened;
    MakePicture(source);
    ASSERT_TRUE(Formats.SaveDocument(source, Path("p.gxi"), TGXGraphicsFormats::kProject));
    const TBytes stored = ReadBytes(FFolder / "p.gxi");
    // The file is made read-only (0444). Loading must still succeed, which shows the load needs no
    // write access.
    ASSERT_EQ(::chmod((FFolder / "p.gxi").c_str(), 0444), 0);
    std::int32_t format = -99;
    ASSERT_TRUE(Load(opened, Path("p.gxi"), format));
    EXPECT_EQ(format, TGXGraphicsFormats::kProject);
    EXPECT_EQ(ReadBytes(FFolder / "p.gxi"), stored);

    // The header unmasks, but the rest is not a picture.
    TBytes damaged(stored.begin(), stored.begin() + 40);
    damaged.resize(200, 0x11);
    fixtures::WriteBytes(FFolder / "d.gxi", damaged);
    TGXGraphicsDocument failed;
    EXPECT_FALSE(Load(failed, Path("d.gxi"), format));
    EXPECT_FALSE(Formats.LastError().isEmpty());
    // A failed load also leaves the damaged file byte for byte as it was.
    EXPECT_EQ(ReadBytes(FFolder / "d.gxi"), damaged);
}

TEST_F(GXGraphicsFormatsTest, SavingDropsTheEmbeddedThumbnailOnly) {
    TGXGraphicsDocument source, loaded;
    MakePicture(source);
    // FF D8 FF D9 are the JPEG start and end markers, a minimal thumbnail blob.
    const std::uint8_t thumbnail[4] = {0xFF, 0xD8, 0xFF, 0xD9};
    const std::uint8_t transfer[2] = {1, 0};
    source.Properties().SetValue(GXTag::ThumbnailData, GXTagType::Undefined, thumbnail, 4);
    source.Properties().SetValue(GXTag::ColorTransferFunction, GXTagType::Short, transfer, 2);
    ASSERT_TRUE(Formats.SaveDocument(source, Path("t.png"), TGXGraphicsFormats::kPng));
    // The save removes the thumbnail from the source document's own metadata, not only from the
    // written file. The transfer function stays.
    EXPECT_LT(source.Properties().IndexOf(GXTag::ThumbnailData), 0);
    EXPECT_GE(source.Properties().IndexOf(GXTag::ColorTransferFunction), 0);
    std::int32_t format = -99;
    ASSERT_TRUE(Load(loaded, Path("t.png"), format));
    EXPECT_LT(loaded.Properties().IndexOf(GXTag::ThumbnailData), 0);
}

TEST_F(GXGraphicsFormatsTest, ExchangeFilesOpenOnlyWhenAllowedAndAreWrittenBack) {
    TGXPixelBuffer picture;
    fixtures::FillPattern(picture, 7, 5);
    const std::string file = (FFolder / "host.tmp").string();
    // The host creates the file empty first, then WriteExchange fills it with the 7 × 5 picture.
    fixtures::WriteBytes(FFolder / "host.tmp", {}); // the host makes the file
    ASSERT_TRUE(WriteExchange(file, picture));
    TGXGraphicsDocument refused, document;
    std::int32_t format = -99;
    // By default an exchange file is refused with an error message.
    EXPECT_FALSE(Load(refused, Path("host.tmp"), format));
    EXPECT_FALSE(Formats.LastError().isEmpty());

    Formats.SetExchangeAllowed(true);
    ASSERT_TRUE(Load(document, Path("host.tmp"), format));
    EXPECT_EQ(format, TGXGraphicsFormats::kExchange);
    EXPECT_EQ(MaxDifference(*document.GetImagePixels(), picture), 0);
    // One pixel is changed so the written-back file can be told apart from the original.
    document.GetImagePixels()->Pixel(3, 2) = {1, 2, 3};
    ASSERT_TRUE(Formats.SaveDocument(document, Path("host.tmp"), TGXGraphicsFormats::kExchange));
    TGXPixelBuffer back;
    // Reading the host file again must give the edited pixels exactly.
    ASSERT_TRUE(ReadExchange(file, back));
    EXPECT_EQ(MaxDifference(back, *document.GetImagePixels()), 0);
}

TEST_F(GXGraphicsFormatsTest, TheOpenDialogPreviewsPicturesAndProjectFiles) {
    TGXGraphicsDocument source;
    MakePicture(source);
    ASSERT_TRUE(Formats.SaveDocument(source, Path("p.gxi"), TGXGraphicsFormats::kProject));
    ASSERT_TRUE(Formats.SaveDocument(source, Path("p.png"), TGXGraphicsFormats::kPng));
    // A project file and a PNG of the same 48 × 32 picture must both give a description and a
    // thumbnail.
    for (const auto& [name, kind] : {std::pair{"p.gxi", "Lumivex project"}, {"p.png", "PNG"}}) {
        SCOPED_TRACE(name);
        std::unique_ptr<TGXFileInfo> info;
        ASSERT_TRUE(Formats.GetFileInfo((FFolder / name).string(), info));
        std::string text;
        info->GetDescription(text);
        // The description holds a "Format:" line naming the kind, the size as "48 x 32", and Make
        // and Model joined as "Cam X1".
        EXPECT_NE(text.find(std::string("Format: ") + kind + "\n"), std::string::npos) << text;
        EXPECT_NE(text.find("48 x 32"), std::string::npos) << text;
        EXPECT_NE(text.find("Cam X1"), std::string::npos) << text;
        std::unique_ptr<TGXThumbnail> thumbnail;
        ASSERT_TRUE(Formats.GetThumbnail((FFolder / name).string(), 24, 24, thumbnail));
        TGXPixelBuffer canvas;
        ASSERT_TRUE(canvas.SetFormatAndBounds(fmtBGR24, {0, 0, 24, 24}));
        TGXRect drawn;
        ASSERT_TRUE(thumbnail->Draw(canvas, {0, 0, 24, 24}, drawn));
        // Rects are left, top, right, bottom. 48 × 32 fitted into 24 × 24 scales by one half to 24
        // × 16, centred with (24 − 16) / 2 = 4 above and below.
        EXPECT_EQ(drawn, (TGXRect{0, 4, 24, 20}));
    }
    std::unique_ptr<TGXThumbnail> none;
    // A file that does not exist gives false rather than a thumbnail.
    EXPECT_FALSE(Formats.GetThumbnail((FFolder / "missing.png").string(), 24, 24, none));
}

TEST_F(GXGraphicsFormatsTest, AllSupportedListsEveryKindThatOpens) {
    TGXFileFormatArray formats;
    Formats.GetOpenFormats(formats);
    ASSERT_EQ(formats.size(), 7u);
    // Entry 5 of the 7 open formats is the all-supported mask. Wrapping it in ';' lets each search
    // match only a whole pattern.
    const std::string all = ";" + formats[5].Mask + ";";
    for (const char* pattern : {"*.JPG", "*.GXI", "*.GIF", "*.PPM", "*.PGM"})
        EXPECT_NE(all.find(std::string(";") + pattern + ";"), std::string::npos) << pattern;
    // Searching again from just past the first ";*.PNG;" must find nothing, so PNG appears once.
    EXPECT_EQ(all.find(";*.PNG;", all.find(";*.PNG;") + 1), std::string::npos) << "once each";
}

TEST_F(GXGraphicsFormatsTest, APictureOfNoneOfTheFiveFormatsGetsAnIdOfItsOwn) {
    fixtures::WriteBytes(FFolder / "a.gif", fixtures::Gif());
    TGXGraphicsDocument document;
    std::int32_t format = -99;
    ASSERT_TRUE(Load(document, Path("a.gif"), format));
    // A GIF is none of the five catalogue formats, so it loads with kOther.
    EXPECT_EQ(format, TGXGraphicsFormats::kOther);
    EXPECT_EQ(document.GetImageRect(), (TGXRect{0, 0, 3, 2}));
    fixtures::WriteBytes(FFolder / "junk.jpg", {1, 2, 3, 4, 5});
    // Loading a file that is not a picture fails and leaves the document's previous 3 × 2 picture
    // in place.
    EXPECT_FALSE(Load(document, Path("junk.jpg"), format));
    EXPECT_EQ(document.GetImageRect(), (TGXRect{0, 0, 3, 2}));
}

// A 6 × 4 RGBA PNG whose opacities run from 0 to 230, its transparent pixels coloured.
fixtures::TPng RgbaPng() {
    fixtures::TPng p{
        .Width = 6, .Height = 4, .ColourType = PNG_COLOR_TYPE_RGB_ALPHA, .BitDepth = 8};
    // Pixel i has R = 9i, G = 250 − i, B = i mod 5, A = 10i. Only pixel 0 is fully transparent,
    // coloured (0,250,0); pixel 23 has alpha 230.
    for (std::uint32_t i = 0; i < 24; ++i)
        p.Rows.insert(p.Rows.end(), {std::uint8_t(i * 9), std::uint8_t(250 - i),
                                     std::uint8_t(i % 5), std::uint8_t(i * 10)});
    return p;
}

TEST_F(GXGraphicsFormatsTest, AnUneditedPngWithTransparencySavesBackTheSameRgbaPixels) {
    const fixtures::TPng source = RgbaPng();
    fixtures::WriteBytes(FFolder / "in.png", fixtures::MakePng(source));
    TGXGraphicsDocument document;
    std::int32_t format = -99;
    ASSERT_TRUE(Load(document, Path("in.png"), format));
    ASSERT_TRUE(document.HasAlpha());
    // The source depth is 8 bits, so no notes about bits apply here.
    EXPECT_EQ(document.SourceBitsPerSample(), 8);
    struct TCase {
        std::int32_t Format;
        const char* File;
        bool KeepsAlpha;
    };
    // PNG and TIFF must keep colour and alpha exactly. BMP, project and JPEG drop alpha and
    // flatten onto white.
    for (const TCase& c : {TCase{TGXGraphicsFormats::kPng, "out.png", true},
                           TCase{TGXGraphicsFormats::kTiff, "out.tif", true},
                           TCase{TGXGraphicsFormats::kBmp, "out.bmp", false},
                           TCase{TGXGraphicsFormats::kProject, "out.gxi", false},
                           TCase{TGXGraphicsFormats::kJpeg, "out.jpg", false}}) {
        SCOPED_TRACE(c.File);
        ASSERT_TRUE(Formats.SaveDocument(document, Path(c.File), c.Format));
        TGXGraphicsDocument back;
        ASSERT_TRUE(Load(back, Path(c.File), format));
        EXPECT_EQ(back.HasAlpha(), c.KeepsAlpha);
        const TGXPixels& pixels = *back.GetImagePixels();
        for (std::uint32_t i = 0; i < 24; ++i) {
            const std::int32_t x = std::int32_t(i % 6), y = std::int32_t(i / 6);
            // The source row is R, G, B, A, so the expected TBGRPixel takes the three colour bytes
            // in reverse order.
            const std::uint8_t* rgba = &source.Rows[i * 4];
            const TBGRPixel p = pixels.Pixel(x, y);
            if (c.KeepsAlpha) {
                ASSERT_EQ(p, (TBGRPixel{rgba[2], rgba[1], rgba[0]})) << x << "," << y;
                ASSERT_EQ(back.Alpha().At(x, y), rgba[3]) << x << "," << y;
            } else if (rgba[3] == 0) {
                // Never the transparent pixel's own colour: white, as it showed.
                EXPECT_GE(std::min({p.R, p.G, p.B}),
                          c.Format == TGXGraphicsFormats::kBmp ? 255 : 200)
                    << x << "," << y;
            }
        }
    }
}

TEST_F(GXGraphicsFormatsTest, TheSaveNoteSaysWhatEachFormatLoses) {
    fixtures::WriteBytes(FFolder / "alpha.png", fixtures::MakePng(RgbaPng()));
    // A 2 × 1 16-bit RGB picture needs 2 × 3 × 2 = 12 bytes, all 0x70.
    fixtures::WriteBytes(FFolder / "deep.png", fixtures::MakePng({.Width = 2,
                                                                  .Height = 1,
                                                                  .ColourType = PNG_COLOR_TYPE_RGB,
                                                                  .BitDepth = 16,
                                                                  .Rows = TBytes(12, 0x70)}));
    TGXGraphicsDocument alpha, deep, plain;
    std::int32_t format = -99;
    ASSERT_TRUE(Load(alpha, Path("alpha.png"), format));
    ASSERT_TRUE(Load(deep, Path("deep.png"), format));
    EXPECT_EQ(deep.SourceBitsPerSample(), 16);
    MakePicture(plain);
    const std::string transparent =
        " keeps no transparency: the transparent parts are saved on white.";
    const std::string bits = "The picture has 16 bits per channel: it is saved with 8.";
    struct TCase {
        TGXGraphicsDocument* Document;
        std::int32_t Format;
        std::string Note;
    };
    // PNG and TIFF keep alpha, so they have no note. Each other format names itself before the
    // transparency text. Any save of the 16-bit picture, PNG included, gets the bits note, and a
    // plain picture gets none.
    const TCase cases[] = {
        {&alpha, TGXGraphicsFormats::kPng, ""},
        {&alpha, TGXGraphicsFormats::kTiff, ""},
        {&alpha, TGXGraphicsFormats::kJpeg, "JPEG" + transparent},
        {&alpha, TGXGraphicsFormats::kBmp, "BMP" + transparent},
        {&alpha, TGXGraphicsFormats::kProject, "Lumivex project" + transparent},
        {&deep, TGXGraphicsFormats::kPng, bits},
        {&deep, TGXGraphicsFormats::kJpeg, bits},
        {&plain, TGXGraphicsFormats::kJpeg, ""},
        {&plain, TGXGraphicsFormats::kPng, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Format);
        EXPECT_EQ(Formats.SaveNote(*c.Document, c.Format).toStdString(), c.Note);
    }
    // The English text names the project as "a project file" and, by cutting the last character,
    // ends without the full stop.
    EXPECT_EQ(Formats.SaveNoteInEnglish(alpha, TGXGraphicsFormats::kProject),
              "a project file" + transparent.substr(0, transparent.size() - 1));
}

} // namespace
