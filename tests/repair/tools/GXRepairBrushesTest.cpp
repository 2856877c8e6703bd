// The scratch eraser, the concealer with the colour module, and the undo brush on the offscreen
// platform, driven through their view controls on small pictures.
#include "adjust/GXColorTool.h"
#include "repair/tools/GXConcealerTool.h"
#include "repair/tools/GXDrawToolControl.h"
#include "repair/tools/GXScratchEraserTool.h"
#include "repair/tools/GXUndoBrushTool.h"
#include "support/ScriptNames.h"
#include "support/ToolFixture.h"

#include <QColorDialog>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class GXRepairBrushes : public TToolFixture {
protected:
    void SetUp() override {
        TToolFixture::SetUp();
        Application().CreateModule(Demo);
        Application().CreateModule(Scratch);
        Application().CreateModule(Colour);
        Application().CreateModule(Concealer);
        Application().CreateModule(Undo);
        HandHost();
        Colour->SetHost(Editor->ToolHost());
        Application().LoadSettings();
    }
    // A picture of 120 × 80: a smooth gradient, with a dark line 2 pixels high at y = 40.
    void Show(bool Line = true) {
        ShowWithPicture(120, 80);
        ASSERT_NE(View, nullptr);
        Editor->Zoom().ActualSize();
        for (std::int32_t y = 0; y < 80; ++y)
            for (std::int32_t x = 0; x < 120; ++x) {
                const bool dark = Line && (y == 40 || y == 41);
                const TBGRPixel p = dark ? TBGRPixel{15, 15, 15}
                                         : TBGRPixel{std::uint8_t(60 + x), std::uint8_t(90 + y),
                                                     std::uint8_t(120 + (x + y) / 3)};
                Image().Pixel(x, y) = Document().BeforeImage().Pixel(x, y) =
                    Document().GetOriginalPixels()->Pixel(x, y) = p;
            }
        ASSERT_TRUE(Document().SavePictures(Start, nullptr));
    }
    TGXBrushToolControl& ControlOf(TGXGraphicsTool& Tool) {
        Editor->Tools().SetCurrentTool(&Tool);
        return *dynamic_cast<TGXBrushToolControl*>(Tool.Controls(0));
    }
    TGXPoint At(std::int32_t X, std::int32_t Y) const {
        const QPoint p = View->ImageToView({X, Y});
        return {p.x(), p.y()};
    }
    // A stroke through the points, with Button.
    void Stroke(TGXBrushToolControl& Control, std::initializer_list<TGXPoint> Points,
                Qt::MouseButton Button = Qt::LeftButton) {
        const TGXPoint first = *Points.begin();
        Control.MouseMove({}, At(first.X, first.Y));
        Control.MouseDown(Button, {}, {});
        for (const TGXPoint& p : Points)
            Control.MouseMove({}, At(p.X, p.Y));
        Control.MouseUp(Button, {}, {});
    }
    int Steps() const { return Document().History().Position(); }
    bool Changed(std::int32_t X, std::int32_t Y) const {
        return !(Image().Pixel(X, Y) == Start.Pixel(X, Y));
    }

    TGXScratchEraserTool* Scratch = nullptr;
    TGXDemonstrationModule* Demo = nullptr;
    TGXColorModule* Colour = nullptr;
    TGXConcealerTool* Concealer = nullptr;
    TGXUndoBrushTool* Undo = nullptr;
    TGXPixelBuffer Start;
};

TEST_F(GXRepairBrushes, TheScratchEraserRemovesALineAndTrialModeKeepsOnlyTheLastStamp) {
    Show();
    auto& control = ControlOf(*Scratch);
    Stroke(control, {{30, 40}, {40, 40}, {50, 40}, {60, 40}});
    EXPECT_EQ(Steps(), 1);
    const TBGRPixel repaired = Image().Pixel(45, 40);
    EXPECT_NEAR(repaired.G, 90 + 40, 4) << "the line took the gradient's colour";

    Editor->Undo();
    Scratch->SetTrialMode(true);
    Stroke(control, {{30, 40}, {60, 40}, {90, 40}});
    EXPECT_FALSE(Changed(30, 40)) << "the earlier stamps went back";
    EXPECT_FALSE(Changed(60, 40));
    EXPECT_TRUE(Changed(90, 40));
    EXPECT_EQ(Steps(), 1);
}

TEST_F(GXRepairBrushes, ARightStrokeOfTheScratchEraserOnlyMeasuresTheNoise) {
    Show();
    auto& control = ControlOf(*Scratch);
    Stroke(control, {{60, 40}}, Qt::RightButton);
    EXPECT_EQ(Steps(), 0);
    EXPECT_FALSE(Changed(60, 40));
    // The line's edges are strong: the measured noise is far above the slider's end, and kept.
    EXPECT_GT(Scratch->BackgroundNoise(), 100);
}

TEST_F(GXRepairBrushes, WithoutCumulativeEffectTheStampReadsTheOriginal) {
    Show(false);
    // A committed change: a bright square the original does not have.
    for (std::int32_t y = 20; y < 30; ++y)
        for (std::int32_t x = 20; x < 30; ++x)
            Image().Pixel(x, y) = Document().BeforeImage().Pixel(x, y) = {250, 250, 250};
    Scratch->SetCumulativeEffect(false);
    auto& control = ControlOf(*Scratch);
    Stroke(control, {{25, 25}});
    EXPECT_EQ(Image().Pixel(25, 25), Start.Pixel(25, 25));
}

TEST_F(GXRepairBrushes, ConcealerModesOnKnownPixels) {
    ShowWithPicture(60, 20);
    Editor->Zoom().ActualSize();
    // A bright and a dark pixel of one hue.
    const TBGRPixel bright{50, 100, 200}, dark{10, 20, 40};
    for (std::int32_t y = 0; y < 20; ++y)
        for (std::int32_t x = 0; x < 60; ++x)
            Image().Pixel(x, y) = Document().BeforeImage().Pixel(x, y) = x < 30 ? bright : dark;
    Concealer->SetBrushSize(5);
    Concealer->SetHardness(255);
    Colour->SetColor({128, 128, 128});
    struct TCase {
        std::int32_t Mode;
        TBGRPixel Bright, Dark;
    };
    const TCase cases[] = {
        {0, {128, 128, 128}, {128, 128, 128}},
        // Luminosity: the pixel's own colour at the grey's brightness, hue kept.
        {1, {32, 64, 128}, {32, 64, 128}},
        // Color: the grey at the pixel's brightness.
        {2, {200, 200, 200}, {40, 40, 40}},
    };
    auto& control = ControlOf(*Concealer);
    for (const TCase& c : cases) {
        Concealer->SetConcealerMode(c.Mode);
        Stroke(control, {{10, 10}});
        Stroke(control, {{50, 10}});
        EXPECT_EQ(Image().Pixel(10, 10), c.Bright) << "mode " << c.Mode;
        EXPECT_EQ(Image().Pixel(50, 10), c.Dark) << "mode " << c.Mode;
        Editor->Undo();
        Editor->Undo();
    }
}

TEST_F(GXRepairBrushes, ConcealerStrokesNeverBuildUpAndTheRightButtonOnlyPicks) {
    Show(false);
    Concealer->SetOpacity(128);
    Concealer->SetHardness(255);
    Colour->SetColor({0, 0, 0});
    auto& control = ControlOf(*Concealer);
    Stroke(control, {{40, 40}, {45, 40}, {40, 40}, {45, 40}});
    const TBGRPixel start = Start.Pixel(42, 40), got = Image().Pixel(42, 40);
    EXPECT_EQ(got.G, start.G + ((0 - start.G) * 128 >> 8)) << "one pass's worth, however many";
    EXPECT_EQ(Steps(), 1);

    // The right button takes the colour around the brush and changes nothing else.
    Stroke(control, {{100, 20}}, Qt::RightButton);
    EXPECT_EQ(Steps(), 1);
    EXPECT_NEAR(Colour->Color().G, Start.Pixel(100, 20).G, 2);

    // With Auto, every stroke starts with the colour around it.
    Concealer->SetAutoColor(true);
    Stroke(control, {{10, 10}});
    const TBGRPixel first = Colour->Color();
    Stroke(control, {{110, 70}});
    EXPECT_NEAR(first.G, Start.Pixel(10, 10).G, 2);
    EXPECT_NEAR(Colour->Color().G, Start.Pixel(110, 70).G, 2);
}

TEST_F(GXRepairBrushes, TheColourModuleNotifiesEveryTimeAndACancelledDialogChangesNothing) {
    int told = 0;
    Colour->SetOnColorChange([&] { ++told; });
    Colour->SetColor({1, 2, 3});
    Colour->SetColor({1, 2, 3});
    EXPECT_EQ(told, 2);

    ASSERT_TRUE(Demo->Playback().StartRecording(-1));
    // The script's CLOSECOLORDIALOG closes the open dialog as cancelled.
    QTimer::singleShot(0, [this] { EXPECT_TRUE(GXTestDispatch(*Demo, "CLOSECOLORDIALOG")); });
    EXPECT_FALSE(Colour->SelectColor());
    EXPECT_EQ(Colour->Color(), (TBGRPixel{1, 2, 3}));
    EXPECT_TRUE(GXTakeRecordedLines(*Demo).isEmpty());
    QTimer::singleShot(0, [this] {
        Colour->Dialog()->setCurrentColor(QColor(10, 20, 30));
        Colour->Dialog()->accept();
    });
    EXPECT_TRUE(Colour->SelectColor());
    EXPECT_EQ(Colour->Color(), (TBGRPixel{30, 20, 10}));
    EXPECT_EQ(GXTakeRecordedLines(*Demo),
              (QStringList{"OpenColorDialog", "Message \"Select Color\"", "CloseColorDialog",
                           "Color 10, 20, 30"}));
    Demo->Playback().StopRecording();
    Colour->SetOnColorChange({});
}

TEST_F(GXRepairBrushes, TheUndoBrushRestoresTheOriginalOncePerStroke) {
    Show(false);
    auto& control = ControlOf(*Undo);
    Stroke(control, {{60, 40}});
    EXPECT_EQ(Steps(), 0) << "an unchanged picture stays unchanged";

    // A committed change: the picture darker than its original around (60, 40).
    for (std::int32_t y = 20; y < 60; ++y)
        for (std::int32_t x = 40; x < 80; ++x)
            Image().Pixel(x, y) = Document().BeforeImage().Pixel(x, y) = {0, 0, 0};
    Undo->SetOpacity(255);
    Undo->SetHardness(255);
    Stroke(control, {{60, 40}});
    EXPECT_EQ(Image().Pixel(60, 40), Start.Pixel(60, 40)) << "exact at the centre";
    Editor->Undo();

    Undo->SetOpacity(128);
    Stroke(control, {{60, 40}, {62, 40}, {60, 40}});
    const TBGRPixel once = Image().Pixel(60, 40);
    EXPECT_EQ(once.G, (Start.Pixel(60, 40).G * 128) >> 8) << "two passes restore one's worth";
}

} // namespace
