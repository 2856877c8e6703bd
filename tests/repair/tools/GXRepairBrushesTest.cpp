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
#include <algorithm>
#include <functional>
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
        Paint(Line, 0);
    }
    // The picture, its before-image and its original become the gradient with Texture added (a
    // fixed pattern of up to ± Texture), and the line.
    void Paint(bool Line, int Texture) {
        for (std::int32_t y = 0; y < 80; ++y)
            for (std::int32_t x = 0; x < 120; ++x) {
                const bool dark = Line && (y == 40 || y == 41);
                const int grain =
                    Texture == 0
                        ? 0
                        : int((x * 7919u + y * 104729u) % 97u) % (2 * Texture + 1) - Texture;
                const TBGRPixel p =
                    dark ? TBGRPixel{15, 15, 15}
                         : TBGRPixel{std::uint8_t(60 + x + grain), std::uint8_t(90 + y + grain),
                                     std::uint8_t(120 + (x + y) / 3 + grain)};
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
    // A drag as the pointer reports a quick one: from X0 to X1 along row Y, a report every 26
    // pixels (and at X1).
    void SparseDrag(TGXBrushToolControl& Control, std::int32_t X0, std::int32_t X1,
                    std::int32_t Y) {
        Control.MouseMove({}, At(X0, Y));
        Control.MouseDown(Qt::LeftButton, {}, {});
        for (std::int32_t x = X0 + 26;; x += 26) {
            Control.MouseMove({}, At(std::min(x, X1), Y));
            if (x >= X1)
                break;
        }
        Control.MouseUp(Qt::LeftButton, {}, {});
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

// A quick drag along a scratch, the pointer reporting every 26 pixels: not one pixel of the
// scratch is left along the way, on a smooth picture or a grainy one, at either end of the
// eraser's sizes; the drag is one step.
TEST_F(GXRepairBrushes, AQuickDragOfTheScratchEraserLeavesNoPieceOfTheScratch) {
    Show();
    auto& control = ControlOf(*Scratch);
    for (const int texture : {0, 6})
        for (const std::int32_t size : {10, 25, 50}) {
            SCOPED_TRACE(testing::Message() << "texture " << texture << ", size " << size);
            Paint(true, texture);
            Scratch->SetBrushSize(size);
            SparseDrag(control, 10, 110, 40);
            EXPECT_EQ(Steps(), 1);
            for (std::int32_t y = 40; y <= 41; ++y)
                for (std::int32_t x = 10; x <= 110; ++x) {
                    const TBGRPixel p = Image().Pixel(x, y);
                    // The line is 15 everywhere; the picture around it is at least 60 - 6.
                    ASSERT_GT(std::min({p.B, p.G, p.R}), 40) << "left at " << x << ", " << y;
                    ASSERT_NEAR(p.G, 90 + y, 12 + texture) << "at " << x << ", " << y;
                }
            Editor->Undo();
        }
}

// Quick drags of the concealer and of the undo brush paint a line without a gap: black at full
// coverage, or the original restored, all along the way.
TEST_F(GXRepairBrushes, QuickDragsOfTheConcealerAndTheUndoBrushLeaveNoGap) {
    Show(false);
    // A committed change for the undo brush to take back: the picture darkened.
    for (std::int32_t y = 0; y < 80; ++y)
        for (std::int32_t x = 0; x < 120; ++x)
            Image().Pixel(x, y) = Document().BeforeImage().Pixel(x, y) = {0, 0, 0};
    Colour->SetColor({250, 250, 250});
    Concealer->SetConcealerMode(0);
    struct TCase {
        const char* Name;
        TGXBrushTool* Tool;
        std::function<TBGRPixel(std::int32_t X, std::int32_t Y)> Expected;
    };
    const TCase cases[] = {
        {"concealer", Concealer,
         [](std::int32_t, std::int32_t) {
             return TBGRPixel{250, 250, 250};
         }},
        {"undo brush", Undo,
         [this](std::int32_t X, std::int32_t Y) {
             return Start.Pixel(X, Y);
         }},
    };
    // Stamps 1, 2 and 12 pixels apart.
    for (const TCase& c : cases)
        for (const std::int32_t size : {1, 10, 50}) {
            SCOPED_TRACE(testing::Message() << c.Name << ", size " << size);
            c.Tool->SetBrushSize(size);
            c.Tool->SetOpacity(255);
            c.Tool->SetHardness(255);
            auto& control = ControlOf(*c.Tool);
            SparseDrag(control, 5, 115, 30);
            EXPECT_EQ(Steps(), 1);
            for (std::int32_t x = 5; x <= 115; ++x)
                ASSERT_EQ(Image().Pixel(x, 30), c.Expected(x, 30)) << "gap at " << x;
            Editor->Undo();
        }
}

TEST_F(GXRepairBrushes, ARightStrokeOfTheScratchEraserOnlyMeasuresTheNoise) {
    Show();
    auto& control = ControlOf(*Scratch);
    Stroke(control, {{60, 40}}, Qt::RightButton);
    EXPECT_EQ(Steps(), 0);
    EXPECT_FALSE(Changed(60, 40));
    // The line's edges are strong: the measured noise is far above the slider's end, and kept.
    EXPECT_GT(Scratch->BackgroundNoise(), 100);

    // A measuring drag measures where the pointer reports, not between: one recorded value for
    // the press and one for each of the two moves, the last one of the smooth picture away from
    // the line.
    ASSERT_TRUE(Demo->Playback().StartRecording(-1));
    GXTakeRecordedLines(*Demo);
    Stroke(control, {{30, 40}, {60, 40}, {60, 15}}, Qt::RightButton);
    const QStringList lines = GXTakeRecordedLines(*Demo);
    Demo->Playback().StopRecording();
    EXPECT_EQ(lines.size(), 3) << lines.join('|').toStdString();
    for (const QString& line : lines)
        EXPECT_TRUE(line.startsWith("ScratchEraserBackgroundNoise ")) << line.toStdString();
    EXPECT_LT(Scratch->BackgroundNoise(), 100);
    EXPECT_EQ(Steps(), 0);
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
