// The graphics document: its three pictures through whole-picture operations, the tool
// operation protocol and its undo steps.
#include "editor/GXGraphicsDocument.h"

#include "editor/GXGraphicsTool.h"
#include "editor/GXGraphicsView.h"
#include "gxl/imaging/GXGPUtils.h"
#include "gxl/imaging/GXLosslessJpeg.h"
#include "support/GuiTestSupport.h"
#include "support/PictureFixtures.h"
#include "support/PixelChecks.h"

#include <gtest/gtest.h>

namespace {

// A tool that paints a solid rectangle inside an operation.
class TPaintTool : public TGXGraphicsTool {
public:
    // Every area the document reports to this tool through AreaChanged, in order; the tests read
    // the last entry or count the entries.
    std::vector<TGXRect> Notified;
    void Paint(TGXGraphicsDocument& Document, const TGXRect& Rect, TBGRPixel Colour) {
        // A paint joins this tool's open operation on the document and begins one only when there
        // is none; when another tool holds the document, beginning here commits that tool's
        // operation first.
        if (OperationDocument() != &Document)
            BeginOperation(Document);
        for (std::int32_t y = Rect.Top; y < Rect.Bottom; ++y)
            for (std::int32_t x = Rect.Left; x < Rect.Right; ++x)
                Document.GetImagePixels()->Pixel(x, y) = Colour;
        // The step's saved copies follow the dirty rectangle, as the memory check below shows, so
        // a change painted without it would be left out of the undo step.
        AddDirtyRect(Rect);
    }
    void AreaChanged(TGXGraphicsDocument*, TGXGraphicsTool*, const TGXRect& Rect) override {
        Notified.push_back(Rect);
    }
};

class GXGraphicsDocumentTest : public testing::Test, public TGuiFixture {
protected:
    // Every test starts from a 40 × 24 pattern picture, with the paint tool created as an
    // application module.
    void SetUp() override {
        TGXPixelBuffer picture;
        fixtures::FillPattern(picture, 40, 24);
        ASSERT_TRUE(Document.SetLoadedPicture(picture));
        Application().CreateModule(Tool);
    }
    // The state checked after each whole-picture operation: original and before-image have the
    // image's bounds, and the before-image holds the current pixels, so no operation is left open.
    void ExpectEqualSizes() {
        EXPECT_EQ(Document.Original().GetBounds(), Document.GetImageRect());
        EXPECT_EQ(Document.BeforeImage().GetBounds(), Document.GetImageRect());
        EXPECT_TRUE(SamePixels(Document.BeforeImage(), *Document.GetImagePixels()));
    }

    TGXGraphicsDocument Document;
    TPaintTool* Tool = nullptr;
};

TEST_F(GXGraphicsDocumentTest, FourLeftTurnsGiveThePictureBackAndSizesStayEqual) {
    TGXPixelBuffer start;
    ASSERT_TRUE(Document.SavePictures(start, nullptr));
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(Document.RotateLeft());
        // The width alternates: 40 × 24 turned once is 24 wide (i = 0), turned twice 40 again, and
        // so on.
        EXPECT_EQ(Document.GetImageRect().Width(), i % 2 == 0 ? 24 : 40);
        ExpectEqualSizes();
    }
    EXPECT_TRUE(SamePixels(*Document.GetImagePixels(), start));
    // The original turns with the image, so four turns give it back unchanged too.
    EXPECT_TRUE(SamePixels(*Document.GetOriginalPixels(), start));

    ASSERT_TRUE(Document.FlipHorizontal());
    ASSERT_TRUE(Document.FlipVertical());
    // After two flips and a right turn the picture is 24 × 40.
    ASSERT_TRUE(Document.RotateRight());
    ExpectEqualSizes();
    // The crop is clipped to the picture: from (5, 3) to the edge leaves 24 − 5 = 19 by 40 − 3 =
    // 37.
    ASSERT_TRUE(Document.Crop({5, 3, 100, 100}));
    EXPECT_EQ(Document.GetImageRect(), (TGXRect{0, 0, 19, 37}));
    ExpectEqualSizes();
    // A crop outside the picture changes nothing.
    EXPECT_FALSE(Document.Crop({50, 50, 60, 60}));
    EXPECT_EQ(Document.GetImageRect(), (TGXRect{0, 0, 19, 37}));
}

TEST_F(GXGraphicsDocumentTest, TheOriginalKeepsItsScaleThroughResizes) {
    // With the last argument false only the image is scaled: the original keeps 40 × 24 while the
    // before-image follows the image.
    ASSERT_TRUE(Document.Resize(20, 12, false));
    EXPECT_EQ(Document.GetImageRect(), (TGXRect{0, 0, 20, 12}));
    EXPECT_EQ(Document.Original().GetBounds(), (TGXRect{0, 0, 40, 24}));
    EXPECT_EQ(Document.BeforeImage().GetBounds(), Document.GetImageRect());
    // Original 40 × 24 against an image of 20 × 12: scaled by the same factors, rounded.
    ASSERT_TRUE(Document.Resize(7, 1, true));
    // 40 × 7 / 20 = 14 and 24 × 1 / 12 = 2.
    EXPECT_EQ(Document.Original().GetBounds(), (TGXRect{0, 0, 14, 2}));
    // Never below one pixel: an original of 1 × 1 beside an image of 7 × 1.
    TGXPixelBuffer image, tiny;
    ASSERT_TRUE(Document.SavePictures(image, nullptr));
    tiny.SetFormat(fmtBGR24);
    ASSERT_TRUE(tiny.Reallocate({0, 0, 1, 1}));
    // The second buffer replaces the original, so it is now 1 × 1 beside the 7 × 1 image.
    ASSERT_TRUE(Document.SetPictures(image, &tiny));
    ASSERT_TRUE(Document.Resize(2, 1, true));
    // The width factor 2 / 7 makes 0.29, which rounds to 0 and is raised to one pixel; the height
    // factor is 1.
    EXPECT_EQ(Document.Original().GetBounds(), (TGXRect{0, 0, 1, 1}));
    // A zero width is refused.
    EXPECT_FALSE(Document.Resize(0, 5, true));
}

TEST_F(GXGraphicsDocumentTest, TurnsTellTheLosslessComponentAndResetTheOrientation) {
    TGXPixelBuffer picture;
    fixtures::TBytes rows;
    for (std::int32_t y = 0; y < 48; ++y)
        for (std::int32_t x = 0; x < 64; ++x)
            rows.insert(rows.end(), {std::uint8_t(x * 4), std::uint8_t(y * 5), 128});
    // Library defaults: 4:2:0, a 16-pixel block grid.
    const fixtures::TBytes jpeg = fixtures::MakeJpeg(64, 48, 3, JCS_RGB, rows, 90);
    // The document's lossless component holds the JPEG while its decoded pixels become the
    // picture, so both must turn and crop together.
    ASSERT_TRUE(Document.Jpeg().LoadFromMemory(jpeg));
    ASSERT_TRUE(Document.Jpeg().ReadPixels(picture));
    ASSERT_TRUE(Document.SetLoadedPicture(picture));
    const std::uint8_t rightTop[2] = {6, 0};
    // Orientation 6 as a two-byte Short in little-endian order, with the same value in the XMP
    // text.
    Document.Properties().SetValue(GXTag::Orientation, GXTagType::Short, rightTop, 2);
    Document.Properties().SetXmp(
        R"(<x:xmpmeta><rdf:Description tiff:Orientation="6"/></x:xmpmeta>)");

    ASSERT_TRUE(Document.RotateRight());
    EXPECT_EQ(Document.Jpeg().Width(), 48);
    EXPECT_EQ(Document.Jpeg().Height(), 64);
    const TGXPropertyItem* item =
        Document.Properties().Items(Document.Properties().IndexOf(GXTag::Orientation));
    ASSERT_NE(item, nullptr);
    // After the turn the stored orientation reads upright, {1, 0}, in the tag and in the XMP, so
    // the picture isn't turned a second time when read again.
    EXPECT_EQ(item->Data, (std::vector<std::uint8_t>{1, 0}));
    EXPECT_NE(Document.Properties().Xmp().find(R"(tiff:Orientation="1")"), std::string::npos);

    // A crop from x = 13 on a 16-pixel grid: the component's window starts at 0, same width.
    ASSERT_EQ(Document.Jpeg().McuWidth(), 16);
    // In the turned 48 × 64 picture, x = 13 lies in the first 16-pixel block and y = 18 in the
    // second, so the window starts at (0, 16) yet keeps the requested 20 × 30.
    ASSERT_TRUE(Document.Crop({13, 18, 13 + 20, 18 + 30}));
    const TGXLosslessJpeg::TGeometry& g = Document.Jpeg().Geometry();
    EXPECT_EQ(g.Width, 20);
    EXPECT_EQ(g.Height, 30);
    // The expected geometry comes from a fresh component given the same turn and the snapped
    // window.
    TGXLosslessJpeg expected;
    ASSERT_TRUE(expected.LoadFromMemory(jpeg));
    expected.RotateRight();
    expected.SetRect(0, 16, 20, 46);
    EXPECT_EQ(g.B[0], expected.Geometry().B[0]);
    EXPECT_EQ(g.B[1], expected.Geometry().B[1]);
}

TEST_F(GXGraphicsDocumentTest, ASecondOperationCommitsTheFirstAsOneStep) {
    Tool->Paint(Document, {2, 2, 6, 6}, {255, 0, 0});
    Tool->Paint(Document, {10, 2, 12, 4}, {255, 0, 0});
    EXPECT_TRUE(Document.OperationActive());
    // Both paints belong to one operation: {2, 2, 6, 6} and {10, 2, 12, 4} join to {2, 2, 12, 6},
    // and nothing is in the history yet.
    EXPECT_EQ(Document.DirtyRect(), (TGXRect{2, 2, 12, 6}));
    EXPECT_EQ(Document.History().Count(), 0);

    TPaintTool* other = nullptr;
    Application().CreateModule(other);
    // The second tool's first paint begins its own operation, which commits the first tool's as
    // one step and reports that step's whole area to the first tool.
    other->Paint(Document, {20, 10, 22, 12}, {0, 255, 0});
    ASSERT_EQ(Document.History().Count(), 1);
    EXPECT_EQ(Tool->Notified.back(), (TGXRect{2, 2, 12, 6}));
    EXPECT_EQ(Document.OperationTool(), other);
    other->EndOperation();
    EXPECT_EQ(Document.History().Count(), 2);
    EXPECT_FALSE(Document.OperationActive());
    ExpectEqualSizes();
}

TEST_F(GXGraphicsDocumentTest, UndoAndRedoRestoreTheStepsPixelsExactly) {
    TGXPixelBuffer before, after;
    ASSERT_TRUE(Document.SavePictures(before, nullptr));
    Tool->Paint(Document, {3, 4, 9, 8}, {1, 2, 3});
    Tool->EndOperation();
    ASSERT_TRUE(Document.SavePictures(after, nullptr));
    ASSERT_TRUE(Document.History().Undo());
    EXPECT_TRUE(SamePixels(*Document.GetImagePixels(), before));
    ExpectEqualSizes();
    ASSERT_TRUE(Document.History().Redo());
    EXPECT_TRUE(SamePixels(*Document.GetImagePixels(), after));
    ExpectEqualSizes();
    // Three area notices in all, across the commit, the undo and the redo.
    EXPECT_EQ(Tool->Notified.size(), 3u);
    // The step holds two copies of its rectangle.
    EXPECT_EQ(Document.History().MemoryUsed(), 2u * 20 * 4); // 6 pixels pad to 20 bytes
}

TEST_F(GXGraphicsDocumentTest, CancelPutsTheBeforeImageBack) {
    TGXPixelBuffer before;
    ASSERT_TRUE(Document.SavePictures(before, nullptr));
    Tool->Paint(Document, {0, 0, 40, 24}, {9, 9, 9});
    // Cancelling puts the before-image back over the whole painted picture and records no step.
    Tool->CancelOperation();
    EXPECT_TRUE(SamePixels(*Document.GetImagePixels(), before));
    EXPECT_FALSE(Document.OperationActive());
    EXPECT_EQ(Document.History().Count(), 0);
}

TEST_F(GXGraphicsDocumentTest, AChangedPixelAt800PercentInvalidatesEightViewPixelsAndARim) {
    TGXMapMode map;
    map.ViewportExtX = map.ViewportExtY = 8;
    map.ViewportOrgX = 5;
    // At 8 view pixels per picture pixel and origin 5, column 3 covers 29 to 37 and row 2 covers
    // 16 to 24; a one-pixel rim on each side gives 28..38 by 15..25.
    EXPECT_EQ(TGXGraphicsDocument::InvalidRect(map, {3, 2, 4, 3}),
              (TGXRect{5 + 24 - 1, 16 - 1, 5 + 32 + 1, 24 + 1}));
}

TEST_F(GXGraphicsDocumentTest, AScaledCopyFitsTheSquareKeepingProportions) {
    // 40 × 24 into a 20-pixel square: the longer side becomes 20 and the height 24 × 20 / 40 = 12.
    const std::unique_ptr<TGXLTBitmap> copy = Document.ScaledCopy(20);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetWidth(), 20);
    EXPECT_EQ(copy->GetHeight(), 12);
}

TEST_F(GXGraphicsDocumentTest, BrushStepsLeaveTheOpacityAloneAndTurnsUprightTurnIt) {
    TGXPixelBuffer picture;
    fixtures::FillPattern(picture, 40, 24);
    TGXAlphaPlane alpha;
    ASSERT_TRUE(alpha.SetSize(40, 24));
    for (std::int32_t y = 0; y < 24; ++y)
        for (std::int32_t x = 0; x < 40; ++x)
            alpha.Row(y)[x] = std::uint8_t(x * 6 + y);
    TGXAlphaPlane start;
    // A copy is kept because the document takes the plane it is given.
    ASSERT_TRUE(alpha.CopyTo(start));
    ASSERT_TRUE(Document.SetLoadedPicture(picture, &alpha));
    EXPECT_TRUE(alpha.IsEmpty()) << "taken";
    ASSERT_TRUE(Document.HasAlpha());
    const auto sameAsStart = [&] {
        for (std::int32_t y = 0; y < 24; ++y)
            for (std::int32_t x = 0; x < 40; ++x)
                if (Document.Alpha().At(x, y) != start.At(x, y))
                    return false;
        return Document.Alpha().GetBounds() == start.GetBounds();
    };
    // A brush operation over most of the picture changes colour only: the opacity must be the same
    // after the commit, the undo and the redo.
    Tool->Paint(Document, {3, 4, 30, 20}, {1, 2, 3});
    Tool->EndOperation();
    EXPECT_TRUE(sameAsStart());
    ASSERT_TRUE(Document.History().Undo());
    EXPECT_TRUE(sameAsStart());
    ASSERT_TRUE(Document.History().Redo());
    EXPECT_TRUE(sameAsStart());

    // A phone's sideways picture is turned upright, its opacity with it.
    const std::uint8_t rightTop[2] = {6, 0};
    Document.Properties().SetValue(GXTag::Orientation, GXTagType::Short, rightTop, 2);
    // Orientation 6 turns the picture right to stand upright; the 40 × 24 opacity becomes 24 × 40
    // and must match the start turned the same way, pixel by pixel.
    ASSERT_TRUE(Document.ApplyStoredOrientation());
    TGXAlphaPlane turned;
    ASSERT_TRUE(start.TurnInto(TGXLTBitmap::TTurn::Right, turned));
    ASSERT_EQ(Document.Alpha().GetBounds(), (TGXRect{0, 0, 24, 40}));
    for (std::int32_t y = 0; y < 40; ++y)
        for (std::int32_t x = 0; x < 24; ++x)
            ASSERT_EQ(Document.Alpha().At(x, y), turned.At(x, y)) << x << "," << y;

    // A new picture without one has none; an opacity of another size is not taken.
    fixtures::FillPattern(picture, 10, 10);
    // A 9 × 10 plane beside a 10 × 10 picture is not taken, and the earlier picture's opacity
    // doesn't carry over.
    ASSERT_TRUE(alpha.SetSize(9, 10, 0));
    ASSERT_TRUE(Document.SetLoadedPicture(picture, &alpha));
    EXPECT_FALSE(Document.HasAlpha());
}

TEST_F(GXGraphicsDocumentTest, TheScaledCopyShowsTransparentPartsOnWhite) {
    TGXPixelBuffer picture;
    ASSERT_TRUE(picture.SetFormatAndBounds(fmtBGR24, {0, 0, 40, 20})); // black
    TGXAlphaPlane alpha;
    // Zero: every pixel fully transparent.
    ASSERT_TRUE(alpha.SetSize(40, 20, 0));
    ASSERT_TRUE(Document.SetLoadedPicture(picture, &alpha));
    const std::unique_ptr<TGXLTBitmap> copy = Document.ScaledCopy(20);
    ASSERT_NE(copy, nullptr);
    // With the whole picture transparent, the middle of the 20 × 10 copy is white rather than the
    // picture's black.
    EXPECT_EQ(copy->GetPixels()->Pixel(10, 5), (TBGRPixel{255, 255, 255}));
}

} // namespace
