/*
 * Tests the file-format catalogue and the dialog filters and save names derived from it. A small
 * subclass serves a fixed array, so the base class's derived lists can be checked. The open list
 * adds an entry joining every mask and an all-files entry, while the save list is the catalogue
 * alone. Filter entries spell each pattern in lower and upper case, and save-name resolution lets
 * a typed extension override the chosen format. Ids are looked up by first match, and the base
 * class offers no file information or thumbnail.
 */
#include "gxl/core/GXFileFormats.h"

#include "app/core/GXLocalizer.h"

#include <gtest/gtest.h>

namespace {

// A catalogue over a fixed list, as a kind of document would have.
class TListFormats : public TGXFileFormats {
public:
    explicit TListFormats(TGXFileFormatArray Formats) : FFormats(std::move(Formats)) {}
    std::int32_t FormatCount() const override { return std::int32_t(FFormats.size()); }
    const TGXFileFormatInfo* GetFormat(std::int32_t Index) const override {
        return Index >= 0 && Index < FormatCount() ? &FFormats[std::size_t(Index)] : nullptr;
    }

private:
    TGXFileFormatArray FFormats;
};

const TGXFileFormatInfo Jpeg = MakeFormatInfo(1, "JPEG", "*.JPG;*.JPEG", ".jpg");
const TGXFileFormatInfo Png = MakeFormatInfo(2, "PNG", "*.PNG", ".png");

TEST(GXFileFormats, OpenFormatsEndWithAllSupportedAndAllFiles) {
    TListFormats catalogue({Jpeg, Png});
    TGXFileFormatArray formats;
    catalogue.GetOpenFormats(formats);
    ASSERT_EQ(formats.size(), 4u);
    EXPECT_EQ(formats[0].Description, "JPEG");
    EXPECT_EQ(formats[1].Description, "PNG");
    const TGXFileFormatInfo& all = formats[2];
    // Both added entries carry Id 0, which no catalogue format has, so looking up 0 finds nothing.
    EXPECT_EQ(all.Id, 0);
    EXPECT_EQ(all.Description, GetLocalString(146, "All Supported Images"));
    // The masks are joined with ';' in catalogue order.
    EXPECT_EQ(all.Mask, "*.JPG;*.JPEG;*.PNG");
    EXPECT_EQ(all.DefaultExt, "");
    const TGXFileFormatInfo& any = formats[3];
    EXPECT_EQ(any.Id, 0);
    EXPECT_EQ(any.Description, GetLocalString(147, "All Files"));
    EXPECT_EQ(any.Mask, "*.*");
    EXPECT_EQ(any.DefaultExt, "");

    // Save formats are the catalogue alone, and the array is replaced, not appended to.
    catalogue.GetSaveFormats(formats);
    ASSERT_EQ(formats.size(), 2u);
    EXPECT_EQ(formats[1].Mask, "*.PNG");
}

TEST(GXFileFormats, EmptyCatalogueOffersOnlyAllFiles) {
    TListFormats catalogue({});
    // The array starts non-empty to show that it is replaced. With no formats, there is no
    // all-supported entry either.
    TGXFileFormatArray formats{Jpeg};
    catalogue.GetOpenFormats(formats);
    ASSERT_EQ(formats.size(), 1u);
    EXPECT_EQ(formats[0].Mask, "*.*");
}

TEST(GXFileFormats, FilterEntries) {
    struct TCase {
        const char* Mask;
        bool BothCases;
        const char* Expected;
    };
    // With BothCases, each pattern appears in lower case and then upper case. Patterns are
    // trimmed, empty parts are dropped, and a pattern that repeats in another case is listed once.
    const TCase cases[] = {
        {"*.JPG;*.JPEG", true, "JPEG (*.jpg *.JPG *.jpeg *.JPEG)"},
        {"*.JPG;*.JPEG", false, "JPEG (*.JPG *.JPEG)"},
        {"*.*", true, "JPEG (*.*)"},                                   // no case to double
        {"*.jpg;*.JPG", true, "JPEG (*.jpg *.JPG)"},                   // repeats appear once
        {" *.Tif ;;*.TIFF", true, "JPEG (*.tif *.TIF *.tiff *.TIFF)"}, // blanks and empty parts
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(BuildFilterEntry(MakeFormatInfo(1, "JPEG", c.Mask, ".jpg"), c.BothCases),
                  c.Expected)
            << c.Mask;
    }
}

TEST(GXFileFormats, FilterJoinsEntriesInOrder) {
    // Entries are joined with ";;", and an empty array gives an empty string.
    EXPECT_EQ(BuildFilter({}, true), "");
    EXPECT_EQ(BuildFilter({Png}, true), "PNG (*.png *.PNG)");
    TListFormats catalogue({Jpeg, Png});
    TGXFileFormatArray formats;
    catalogue.GetOpenFormats(formats);
    const std::string all = GetLocalString(146, "All Supported Images");
    const std::string any = GetLocalString(147, "All Files");
    EXPECT_EQ(BuildFilter(formats, true), "JPEG (*.jpg *.JPG *.jpeg *.JPEG);;PNG (*.png *.PNG);;" +
                                              all + " (*.jpg *.JPG *.jpeg *.JPEG *.png *.PNG);;" +
                                              any + " (*.*)");
    EXPECT_EQ(BuildFilterList(formats, false).size(), formats.size());
}

TEST(GXFileFormats, IndexOfTheFirstMatchingId) {
    // A second format with Id 1 after the first: lookups must return index 1, never 2.
    const TGXFileFormatInfo jpegAgain = MakeFormatInfo(1, "JPEG 2", "*.JPE", ".jpe");
    TListFormats catalogue({Png, Jpeg, jpegAgain});
    const TGXFileFormatArray formats{Png, Jpeg, jpegAgain};
    struct TCase {
        std::int32_t Id, Index;
    };
    for (const TCase c : {TCase{2, 0}, TCase{1, 1}, TCase{7, -1}, TCase{0, -1}}) {
        EXPECT_EQ(catalogue.IndexOfFormat(c.Id), c.Index) << c.Id;
        EXPECT_EQ(IndexOfFormatId(formats, c.Id), c.Index) << c.Id;
    }
    EXPECT_EQ(IndexOfFormatId({}, 1), -1);
    EXPECT_EQ(catalogue.GetFormat(3), nullptr);
    EXPECT_EQ(catalogue.GetFormat(-1), nullptr);
}

TEST(GXFileFormats, BaseCatalogueHasNoPreview) {
    TListFormats catalogue({Jpeg});
    // The pointer starts non-null, so the test shows that GetFileInfo resets it when it fails.
    std::unique_ptr<TGXFileInfo> info = std::make_unique<TGXFileInfo>("x.jpg");
    std::unique_ptr<TGXThumbnail> thumbnail;
    EXPECT_FALSE(catalogue.GetFileInfo("x.jpg", info));
    EXPECT_EQ(info, nullptr);
    EXPECT_FALSE(catalogue.GetThumbnail("x.jpg", 64, 64, thumbnail));
    EXPECT_EQ(thumbnail, nullptr);

    // A stale value shows that GetDescription clears the text rather than appending to it.
    std::string text = "stale";
    TGXFileInfo("x.jpg").GetDescription(text);
    EXPECT_EQ(text, "");
}

} // namespace

namespace {

// The typed name against the entry chosen in the save dialog.
TEST(GXFileFormats, ATypedExtensionDecidesTheFormat) {
    // The indices are JPEG 0, PNG 1 and TIFF 2.
    const TGXFileFormatArray formats = {Jpeg, MakeFormatInfo(2, "PNG", "*.PNG", ".png"),
                                        MakeFormatInfo(3, "TIFF", "*.TIF;*.TIFF", ".tif")};
    struct TCase {
        const char* Typed;
        std::int32_t Selected;
        const char* Name;
        std::int32_t Format;
    };
    const TCase cases[] = {
        {"photo.jpg", 1, "photo.jpg", 0},           // typed JPEG beats the PNG entry
        {"photo.JPEG", 1, "photo.JPEG", 0},         // in any case
        {"photo.tiff", 0, "photo.tiff", 2},         // the second pattern of a mask
        {"photo", 1, "photo.png", 1},               // nothing typed: the entry's
        {"photo.2024", 2, "photo.2024.tif", 2},     // unknown: the entry's added
        {"dir.jpg/photo", 1, "dir.jpg/photo.png", 1}, // a folder's dot is no extension
        {".png", 0, ".png.jpg", 0},                 // a hidden name has no extension
        {"photo.", 1, "photo..png", 1},             // an empty one neither
    };
    for (const TCase& c : cases) {
        // The selection is both read and rewritten by the call, so each case works on its own
        // copy.
        std::int32_t selected = c.Selected;
        EXPECT_EQ(GXResolveSaveName(c.Typed, formats, selected), c.Name) << c.Typed;
        EXPECT_EQ(selected, c.Format) << c.Typed;
    }
}

} // namespace
