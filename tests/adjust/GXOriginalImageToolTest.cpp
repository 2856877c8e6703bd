// Holding the O key or the Original button shows the picture as it was opened, then gives the
// view back to the tool that was current.
#include "adjust/GXOriginalImageTool.h"

#include "repair/tools/GXDrawTool.h"
#include "support/ToolFixture.h"

#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <set>

namespace {

// Drives the original-image tool through a fixture whose SetUp has the application create it and a
// brush tool into the two fields, so the tests can compare them with the editor's current tool.
// Each test grabs the view and reads colours at image points three times: with the brush current,
// while O or the toolbar button is held, and after letting go.
class GXOriginalImageTool : public TToolFixture {
protected:
    void SetUp() override {
        TToolFixture::SetUp();
        Application().CreateModule(Original);
        Application().CreateModule(Brush);
        HandHost();
    }
    // The colour the view shows at image point (X, Y).
    QColor Shown(std::int32_t X, std::int32_t Y) const {
        // Grabs the whole view on each call and maps the image point through ImageToView, so it
        // reads whatever was last painted at that spot.
        return View->grab().toImage().pixelColor(View->ImageToView({X, Y}));
    }

    TGXOriginalImageTool* Original = nullptr;
    TGXBrushTool* Brush = nullptr;
};

TEST_F(GXOriginalImageTool, TheOKeyAndTheButtonShowTheOriginalWhileHeld) {
    const TBGRPixel grey{100, 100, 100};
    Form->show();
    // The button's enabled state is only refreshed by UpdateControls, so it is called by hand
    // before each check of it.
    Original->UpdateControls();
    EXPECT_FALSE(Original->OriginalImageToolButton->isEnabled()) << "no picture yet";

    ShowWithPicture(60, 40, &grey);
    Editor->Tools().SetCurrentTool(Brush);
    // TBGRPixel lists blue, green, red, so {0, 0, 255} is pure red; it is written straight into
    // the image, which is why the next line invalidates the whole rectangle before the view is
    // grabbed.
    Image().Pixel(10, 10) = {0, 0, 255};
    Document().InvalidateImageRect(Document().GetImageRect());
    EXPECT_EQ(Shown(10, 10), QColor(255, 0, 0));

    SendKey(*View, QEvent::KeyPress, Qt::Key_O);
    EXPECT_EQ(Editor->Tools().CurrentTool(), Original);
    // While O is held the red pixel is gone and the grey the picture was opened with shows again.
    EXPECT_EQ(Shown(10, 10), QColor(100, 100, 100));
    SendKey(*View, QEvent::KeyRelease, Qt::Key_O, true); // held: repeats don't let go
    SendKey(*View, QEvent::KeyPress, Qt::Key_O, true);
    EXPECT_EQ(Editor->Tools().CurrentTool(), Original);
    // Only this plain release, without the repeat flag, hands the view back to the brush.
    SendKey(*View, QEvent::KeyRelease, Qt::Key_O);
    EXPECT_EQ(Editor->Tools().CurrentTool(), Brush);
    EXPECT_EQ(Shown(10, 10), QColor(255, 0, 0));

    Original->UpdateControls();
    ASSERT_TRUE(Original->OriginalImageToolButton->isEnabled());
    // Mouse events must go to the toolbar's widget for the action, not to the action itself.
    auto* button = qobject_cast<QToolButton*>(
        Editor->StandardToolbar->widgetForAction(Original->OriginalImageToolButton));
    ASSERT_NE(button, nullptr);
    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_EQ(Editor->Tools().CurrentTool(), Original);
    EXPECT_TRUE(Original->OriginalImageToolButton->isChecked());
    EXPECT_EQ(Shown(10, 10), QColor(100, 100, 100));
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_EQ(Editor->Tools().CurrentTool(), Brush);
    EXPECT_FALSE(Original->OriginalImageToolButton->isChecked());
    // Letting go while the picture shows does nothing.
    Original->ShowCorrected();
    EXPECT_EQ(Editor->Tools().CurrentTool(), Brush);
}

TEST_F(GXOriginalImageTool, ATransparentPictureAndItsOriginalShowTheCheckerboard) {
    // Grey, transparent except a quarter: the window shows the checkerboard, never the
    // transparent pixels' own grey.
    const TBGRPixel grey{100, 100, 100};
    TGXAlphaPlane alpha;
    ASSERT_TRUE(alpha.SetSize(60, 40, 0));
    for (std::int32_t y = 0; y < 20; ++y)
        for (std::int32_t x = 0; x < 30; ++x)
            alpha.Row(y)[x] = 255;
    ShowWithPicture(60, 40, &grey, &alpha);
    Editor->Zoom().ActualSize();
    Editor->Tools().SetCurrentTool(Brush);
    // Collects every colour shown across the fully transparent bottom-right quarter and passes
    // only when exactly white and 204 grey appear, so a single grey-100 pixel fails it.
    const auto checkerboard = [&] {
        const QImage shot = View->grab().toImage();
        std::set<QRgb> seen;
        for (std::int32_t y = 20; y < 40; ++y)
            for (std::int32_t x = 30; x < 60; ++x)
                seen.insert(shot.pixel(View->ImageToView({x, y})));
        return seen == std::set<QRgb>{qRgb(255, 255, 255), qRgb(204, 204, 204)};
    };
    EXPECT_TRUE(checkerboard());
    // Point (5, 5) lies in the opaque top-left quarter, so it keeps its grey.
    EXPECT_EQ(Shown(5, 5), QColor(100, 100, 100));
    SendKey(*View, QEvent::KeyPress, Qt::Key_O);
    ASSERT_EQ(Editor->Tools().CurrentTool(), Original);
    EXPECT_TRUE(checkerboard());
    EXPECT_EQ(Shown(5, 5), QColor(100, 100, 100));
    SendKey(*View, QEvent::KeyRelease, Qt::Key_O);
}

} // namespace
