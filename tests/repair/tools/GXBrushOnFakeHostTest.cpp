// A brush on a host of its own: the undo brush paints on an offscreen view without the main
// window, the editor or the tool panel, and what it asks of the window goes to the host.
#include "repair/tools/GXBrushFrame.h"
#include "repair/tools/GXDrawToolControl.h"
#include "repair/tools/GXUndoBrushTool.h"
#include "support/FakeToolHost.h"
#include "support/GuiTestSupport.h"

#include <QToolButton>
#include <gtest/gtest.h>

namespace {

TBGRPixel Gradient(std::int32_t X, std::int32_t Y) {
    return {std::uint8_t(60 + X), std::uint8_t(90 + Y), 140};
}

class GXBrushOnFakeHost : public testing::Test {
protected:
    void SetUp() override {
        Gui.Application().CreateModule(Undo);
        Stage.Open(60, 40, Gradient);
        Stage.Use(*Undo);
        Control = dynamic_cast<TGXBrushToolControl*>(Undo->Controls(0));
        ASSERT_NE(Control, nullptr);
        Undo->SetOpacity(255);
        Undo->SetHardness(255);
    }
    void Stroke(std::int32_t X, std::int32_t Y) {
        Control->MouseMove({}, Stage.At(X, Y));
        Control->MouseDown(Qt::LeftButton, {}, {});
        Control->MouseUp(Qt::LeftButton, {}, {});
    }
    int Steps() { return Stage.Document().History().Position(); }

    // The stage outlives the tools, as the views outlive them in the program.
    TFakeHostStage Stage;
    TGuiFixture Gui;
    TGXUndoBrushTool* Undo = nullptr;
    TGXBrushToolControl* Control = nullptr;
};

TEST_F(GXBrushOnFakeHost, AStrokeIsOneStepThatTheHostTakesBack) {
    Stroke(30, 20);
    EXPECT_EQ(Steps(), 0) << "the picture is its original: nothing to restore";

    const TBGRPixel dark{0, 0, 0};
    for (std::int32_t y = 10; y < 30; ++y)
        for (std::int32_t x = 20; x < 40; ++x)
            Stage.Image().Pixel(x, y) = Stage.Document().BeforeImage().Pixel(x, y) = dark;
    Stroke(30, 20);
    EXPECT_EQ(Stage.Image().Pixel(30, 20), Gradient(30, 20)) << "the original painted back";
    EXPECT_EQ(Steps(), 1);
    EXPECT_EQ(Stage.Host.CurrentTool(), Undo);

    Stage.Host.Undo();
    EXPECT_EQ(Steps(), 0);
    EXPECT_EQ(Stage.Image().Pixel(30, 20), dark);
}

TEST_F(GXBrushOnFakeHost, TheWindowsPartsAreAskedOfTheHost) {
    // The panel's link plays the brush's demonstration.
    Undo->UndoFrame()->DemoLinks[0]->click();
    EXPECT_EQ(Stage.Host.Played, QStringList{QStringLiteral("5")});

    // Scripts reach the options button and both of its commands by name.
    TFakeDemoRegistry& names = Stage.Host.Registry;
    EXPECT_EQ(names.Components[QStringLiteral("UNDOBRUSHOPTIONS")], Undo->UndoFrame()->ShowOptions);
    const struct {
        const char* Command;
        bool Shown;
    } cases[] = {{"UndoBrushShowOptions", true}, {"UndoBrushHideOptions", false}};
    for (const auto& c : cases) {
        ASSERT_TRUE(names.Run(QString::fromLatin1(c.Command))) << c.Command;
        EXPECT_EQ(Undo->OptionsShown(), c.Shown) << c.Command;
    }

    // Selecting the tool goes through the host; in a host program's picture a brush stays.
    Stage.Host.SetCurrentTool(nullptr);
    Undo->Select();
    EXPECT_EQ(Stage.Host.CurrentTool(), Undo);
    Stage.Host.Plugin = true;
    Undo->DocumentOpened(&Stage.Document());
    EXPECT_TRUE(Undo->Enabled());
    EXPECT_TRUE(Stage.Host.Errors.isEmpty());
}

} // namespace
