// Metadata items, and the metadata of a camera photograph surviving a save in each format.
#include "gxl/core/GXMetadata.h"

#include "gxl/imaging/GXGPUtils.h"
#include "support/PictureFixtures.h"
#include "support/TempFolder.h"

#include <QColorSpace>
#include <QFile>
#include <exiv2/exiv2.hpp>

namespace {

using namespace fixtures;

// These tests check how TGXMetadata's GetText cuts ASCII items and which items
// RemoveThumbnailItems drops. They then build a camera JPEG in the fixture with exiftool and pass
// its loaded metadata through GXSavePicture as JPEG, TIFF and PNG. Each saved file is checked
// twice: with Exiv2 against the original's raw tags, and by loading it again through
// GXLoadPicture. A last case saves to BMP, expects no items back and still reads 240 as the X
// resolution.
TEST(GXMetadata, TextStopsAtZeroOrTheItemsEnd) {
    TGXMetadata metadata;
    // The length 8 stores the zero byte and "cam" as well, so GetText has to stop at the first
    // zero to give "Lumi".
    metadata.SetValue(GXTag::Make, GXTagType::Ascii, "Lumi\0cam", 8);
    // Only the first three bytes are stored, so the text ends at the item's end rather than at a
    // terminator.
    metadata.SetValue(GXTag::Model, GXTagType::Ascii, "LX-100", 3); // no terminator
    EXPECT_EQ(metadata.GetText(GXTag::Make), "Lumi");
    EXPECT_EQ(metadata.GetText(GXTag::Model), "LX-");
    // A tag that was never set reads back as an empty string.
    EXPECT_EQ(metadata.GetText(GXTag::DateTime), "");
}

TEST(GXMetadata, ThumbnailItemsGoButTheTransferFunctionStays) {
    TGXMetadata metadata;
    // Per the expectation below, 0x5012, 0x5019, 0x501B and 0x503B are removed, while 0x5011,
    // 0x501A, 0x503C and 271 stay.
    for (std::int32_t id : {0x5011, 0x5012, 0x5019, 0x501A, 0x501B, 0x503B, 0x503C, 271})
        metadata.SetValue(id, GXTagType::Byte, "x", 1);
    // XMP and resolution are held apart from the item list and must survive the removal.
    metadata.SetXmp("<x/>");
    metadata.SetResolution(72, 72);
    TGXMetadata copy;
    // The removal runs on a copy, so the final check proves the source keeps all eight items after
    // Assign.
    copy.Assign(metadata);
    copy.RemoveThumbnailItems();
    std::vector<std::int32_t> left;
    for (int i = 0; i < copy.Count(); ++i)
        left.push_back(copy.Items(i)->Id);
    // The survivors keep their insertion order.
    EXPECT_EQ(left, (std::vector<std::int32_t>{0x5011, 0x501A, 0x503C, 271}));
    EXPECT_EQ(copy.Xmp(), "<x/>");
    EXPECT_EQ(copy.XResolution(), 72);
    EXPECT_EQ(metadata.Count(), 8);
}

class GXMetadataRoundTrip : public TTempFolderTest {
protected:
    void SetUp() override {
        TTempFolderTest::SetUp();
        TGXPixelBuffer pixels, small;
        // The main picture is 64x48; the thumbnail is a smaller 16x12 picture, so the two stay
        // distinct.
        FillPattern(pixels, 64, 48);
        FillPattern(small, 16, 12);
        FCamera = (FFolder / "camera.jpg").string();
        ASSERT_TRUE(GXSavePicture(pixels, FCamera, gxsJPEG, 90));
        ASSERT_TRUE(GXSavePicture(small, (FFolder / "thumb.jpg").string(), gxsJPEG, 80));
        // Qt's sRGB profile is kept in FProfile so every saved file's embedded profile can be
        // compared byte for byte.
        FProfile = QColorSpace(QColorSpace::SRgb).iccProfile();
        QFile icc(QString::fromStdString((FFolder / "srgb.icc").string()));
        ASSERT_TRUE(icc.open(QIODevice::WriteOnly));
        icc.write(FProfile);
        icc.close();
        // Running inside the folder lets exiftool resolve thumb.jpg and srgb.icc. With "<=" a
        // tag's value is read from that file, "#=" writes Orientation as the raw number 6, and
        // repeating -Keywords gives two IPTC entries.
        const std::string command =
            "cd '" + FFolder.string() +
            "' && exiftool -q -overwrite_original -Make=Lumicam '-Model=LX 100' "
            "'-ModifyDate=2021:05:06 07:08:09' '-DateTimeOriginal=2021:05:06 07:08:09' "
            "-ExposureTime=1/250 -FNumber=5.6 -Orientation#=6 -GPSLatitude=48.8583 "
            "-GPSLatitudeRef=N -GPSLongitude=2.2945 -GPSLongitudeRef=E -Keywords=tower "
            "-Keywords=paris -XMP-dc:Subject=landmark -XMP-xmp:Rating=4 -XResolution=240 "
            "-YResolution=240 -ResolutionUnit=inches '-ThumbnailImage<=thumb.jpg' "
            "'-ICC_Profile<=srgb.icc' camera.jpg";
        // A non-zero exit status, including when exiftool cannot be run, fails setup and prints
        // the command.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    std::string FCamera;
    QByteArray FProfile;
};

// These tags are compared between the exiftool original and each saved file.
const char* const kExifKeys[] = {"Exif.Image.Make",
                                 "Exif.Image.Model",
                                 "Exif.Image.DateTime",
                                 "Exif.Image.Orientation",
                                 "Exif.Photo.DateTimeOriginal",
                                 "Exif.Photo.ExposureTime",
                                 "Exif.Photo.FNumber",
                                 "Exif.GPSInfo.GPSLatitudeRef",
                                 "Exif.GPSInfo.GPSLatitude",
                                 "Exif.GPSInfo.GPSLongitude",
                                 "Exif.GPSInfo.GPSLongitudeRef"};

// The "(missing)" marker makes a tag absent on both sides compare equal, and makes a tag absent on
// one side show up clearly in the failure.
std::string ExifValue(const Exiv2::ExifData& Exif, const char* Key) {
    const auto found = Exif.findKey(Exiv2::ExifKey(Key));
    return found == Exif.end() ? "(missing)" : found->toString();
}

TEST_F(GXMetadataRoundTrip, ACameraPhotographKeepsItsMetadataWithoutTheThumbnail) {
    TGXPixelBuffer pixels;
    std::int32_t format = -1;
    TGXMetadata metadata;
    ASSERT_TRUE(GXLoadPicture(FCamera, pixels, format, &metadata));
    EXPECT_EQ(format, gxfJPEG);
    EXPECT_EQ(metadata.GetText(GXTag::Make), "Lumicam");
    EXPECT_EQ(metadata.GetText(GXTag::Model), "LX 100");
    EXPECT_EQ(metadata.GetText(GXTag::DateTime), "2021:05:06 07:08:09");
    const TGXPropertyItem* make = metadata.Items(metadata.IndexOf(GXTag::Make));
    ASSERT_NE(make, nullptr);
    EXPECT_EQ(make->DataType, GXTagType::Ascii);
    // The stored Make item keeps its trailing zero, unlike the text GetText returns.
    EXPECT_EQ(make->Data.back(), 0); // zero-terminated, as the file stores it
    const TGXPropertyItem* thumbnail = metadata.Items(metadata.IndexOf(GXTag::ThumbnailData));
    ASSERT_NE(thumbnail, nullptr);
    // Before any save, the loaded thumbnail matches thumb.jpg byte for byte.
    EXPECT_EQ(thumbnail->Data, ReadBytes(FFolder / "thumb.jpg"));
    EXPECT_GE(metadata.IndexOf(0x5023), 0); // the thumbnail's compression
    EXPECT_EQ(metadata.XResolution(), 240);
    EXPECT_NE(metadata.Xmp().find("landmark"), std::string::npos);
    EXPECT_FALSE(metadata.Iptc().empty());
    // Only the profile's size is checked here; its bytes are compared in each saved file below.
    EXPECT_EQ(metadata.IccProfile().size(), std::size_t(FProfile.size()));

    // The original is read once as the Exiv2 reference for all three formats.
    auto original = Exiv2::ImageFactory::open(FCamera);
    original->readMetadata();
    for (const char* name : {"saved.jpg", "saved.tif", "saved.png"}) {
        SCOPED_TRACE(name);
        const std::string file = (FFolder / name).string();
        // name[6] is the first character after "saved.", so 'j' picks JPEG, 't' picks TIFF and
        // anything else picks PNG.
        const std::int32_t save = name[6] == 'j' ? gxsJPEG : name[6] == 't' ? gxsTIFF : gxsPNG;
        const TGXCodecResult saved = GXSavePicture(pixels, file, save, 85, &metadata);
        ASSERT_TRUE(saved) << saved.Message;

        auto image = Exiv2::ImageFactory::open(file);
        image->readMetadata();
        const Exiv2::ExifData& exif = image->exifData();
        for (const char* key : kExifKeys)
            EXPECT_EQ(ExifValue(exif, key), ExifValue(original->exifData(), key)) << key;
        // The saved EXIF must have no Thumbnail group, and Exiv2 must find no thumbnail to
        // extract.
        for (const Exiv2::Exifdatum& datum : exif)
            EXPECT_NE(datum.groupName(), "Thumbnail") << datum.key();
        EXPECT_EQ(Exiv2::ExifThumbC(exif).copy().size_, 0);

        std::vector<std::string> keywords;
        for (const Exiv2::Iptcdatum& datum : image->iptcData())
            if (datum.key() == "Iptc.Application2.Keywords")
                keywords.push_back(datum.toString());
        // Both keywords must come back as separate IPTC entries, in the order exiftool wrote them.
        EXPECT_EQ(keywords, (std::vector<std::string>{"tower", "paris"}));
        const Exiv2::XmpData& xmp = image->xmpData();
        const auto subject = xmp.findKey(Exiv2::XmpKey("Xmp.dc.subject"));
        ASSERT_NE(subject, xmp.end());
        EXPECT_EQ(subject->toString(), "landmark");
        const auto rating = xmp.findKey(Exiv2::XmpKey("Xmp.xmp.Rating"));
        ASSERT_NE(rating, xmp.end());
        EXPECT_EQ(rating->toString(), "4");
        ASSERT_TRUE(image->iccProfileDefined());
        // The embedded profile must equal the sRGB bytes exactly.
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(image->iccProfile()->pData_),
                             image->iccProfile()->size_),
                  FProfile);

        // Read back through the codec layer: the same items, the picture intact.
        TGXPixelBuffer back;
        TGXMetadata again;
        std::int32_t backFormat = -1;
        ASSERT_TRUE(GXLoadPicture(file, back, backFormat, &again));
        // Only the bounds are compared, because JPEG saving is lossy.
        EXPECT_EQ(back.GetBounds(), pixels.GetBounds());
        EXPECT_EQ(again.XResolution(), 240);
        // The lambda turns a missing item into an empty vector.
        const auto bytes = [](const TGXMetadata& M, std::int32_t Id) {
            const TGXPropertyItem* item = M.Items(M.IndexOf(Id));
            return item ? item->Data : std::vector<std::uint8_t>{};
        };
        for (std::int32_t id : {GXTag::Make, GXTag::Model, GXTag::DateTime, GXTag::Orientation}) {
            // Each item is checked for being non-empty first, so two missing items cannot pass the
            // equality check.
            EXPECT_FALSE(bytes(again, id).empty()) << id;
            EXPECT_EQ(bytes(again, id), bytes(metadata, id)) << id;
        }
        // No thumbnail tag may come back through the codec layer in any format.
        for (int i = 0; i < again.Count(); ++i)
            EXPECT_FALSE(TGXMetadata::IsThumbnailTag(again.Items(i)->Id)) << again.Items(i)->Id;
    }
}

TEST_F(GXMetadataRoundTrip, BmpCarriesNoMetadata) {
    TGXPixelBuffer pixels;
    std::int32_t format = -1;
    TGXMetadata metadata;
    ASSERT_TRUE(GXLoadPicture(FCamera, pixels, format, &metadata));
    const std::string file = (FFolder / "saved.bmp").string();
    // The quality is 0 here, and the loaded metadata is passed in.
    ASSERT_TRUE(GXSavePicture(pixels, file, gxsBMP, 0, &metadata));
    TGXMetadata back;
    ASSERT_TRUE(GXLoadPicture(file, pixels, format, &back));
    EXPECT_EQ(format, gxfBMP);
    // No items come back from the BMP, yet the X resolution still reads 240.
    EXPECT_EQ(back.Count(), 0);
    EXPECT_EQ(back.XResolution(), 240);
}

} // namespace
