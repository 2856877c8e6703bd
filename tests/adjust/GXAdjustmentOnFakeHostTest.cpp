// Adjustments on a host of their own: turns and resizes on an offscreen view without the main
// window, the editor or the tool panel; their Edit-menu entries, messages and status come from
// and go to the host.
#include "adjust/GXResizeTool.h"
#include "adjust/GXRotateTool.h"
#include "support/FakeToolHost.h"
#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace {

constexpr std::int32_t kWidth = 60;
constexpr std::int32_t kHeight = 40;

TBGRPixel Pattern(std::int32_t X, std::int32_t Y) {
    return {std::uint8_t(X), std::uint8_t(Y), std::uint8_t(X ^ Y)};
}

class GXAdjustmentOnFakeHost : public testing::Test {
protected:
    void SetUp() override {
        Gui.Application().CreateModule(Rotation);
        Gui.Application().CreateModule(Resize);
        Stage.Open(kWidth, kHeight, Pattern);
    }
    int Steps() { return Stage.Document().History().Position(); }
    bool AsOpened() {
        if (Stage.Image().Width() != kWidth || Stage.Image().Height() != kHeight)
            return false;
        for (std::int32_t y = 0; y < kHeight; ++y)
            for (std::int32_t x = 0; x < kWidth; ++x)
                if (!(Stage.Image().Pixel(x, y) == Pattern(x, y)))
                    return false;
        return true;
    }

    // The stage outlives the tools, as the views outlive them in the program.
    TFakeHostStage Stage;
    TGuiFixture Gui;
    TGXRotateTool* Rotation = nullptr;
    TGXResizeTool* Resize = nullptr;
};

TEST_F(GXAdjustmentOnFakeHost, TheRotationsEditMenuEntriesTurnThePictureOneUndoStepEach) {
    Stage.Use(*Rotation);
    ASSERT_EQ(Stage.Host.EditMenu.size(), 4u);
    EXPECT_EQ(Stage.Host.Separators, 1) << "one separator before the four";
    // Each entry: its key, the picture's size after it, and where its new top-left pixel was.
    const struct {
        QKeySequence Key;
        std::int32_t Width, Height;
        TGXPoint From;
    } cases[] = {
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L), kHeight, kWidth, {kWidth - 1, 0}},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), kHeight, kWidth, {0, kHeight - 1}},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H), kWidth, kHeight, {kWidth - 1, 0}},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V), kWidth, kHeight, {0, kHeight - 1}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        QAction* entry = Stage.Host.EditMenu[i];
        EXPECT_EQ(entry->shortcut(), c.Key) << i;
        entry->trigger();
        EXPECT_EQ(Stage.Image().Width(), c.Width) << i;
        EXPECT_EQ(Stage.Image().Height(), c.Height) << i;
        EXPECT_EQ(Stage.Image().Pixel(0, 0), Pattern(c.From.X, c.From.Y)) << i;
        EXPECT_EQ(Steps(), 1) << i;
        Stage.Host.Undo();
        EXPECT_TRUE(AsOpened()) << i;
    }

    // While another tool holds the picture the entries wait.
    Stage.Host.SetCurrentTool(Resize);
    Stage.Host.LockTools();
    Stage.Host.EditMenu[0]->trigger();
    EXPECT_TRUE(AsOpened());
    EXPECT_EQ(Steps(), 0);
    EXPECT_TRUE(Stage.Host.Errors.isEmpty());
}

TEST_F(GXAdjustmentOnFakeHost, AResizeTellsTheHostItsSizeAndWhyItWasRefused) {
    Stage.Use(*Resize);
    Resize->DocumentOpened(&Stage.Document());
    ASSERT_FALSE(Stage.Host.ShownSizes.empty());
    EXPECT_EQ(Stage.Host.ShownSizes.back(), std::make_pair(kWidth, kHeight));

    Resize->SetProportional(false);
    Resize->SetNewWidth(30);
    Resize->SetNewHeight(10);
    Resize->SetMemoryProbe([] { return std::int64_t{1}; });
    Resize->Perform();
    ASSERT_EQ(Stage.Host.Errors.size(), 1);
    EXPECT_TRUE(Stage.Host.Errors[0].contains(QStringLiteral("30 × 10")))
        << Stage.Host.Errors[0].toStdString();
    EXPECT_TRUE(AsOpened()) << "a refused resize leaves the picture";
    EXPECT_EQ(Steps(), 0);

    Resize->SetMemoryProbe({});
    Resize->Perform();
    EXPECT_EQ(Stage.Host.Errors.size(), 1);
    EXPECT_EQ(Stage.Image().Width(), 30);
    EXPECT_EQ(Stage.Image().Height(), 10);
    EXPECT_EQ(Steps(), 1);

    // In a host program's picture the adjustments are not offered.
    Stage.Host.Plugin = true;
    Resize->DocumentOpened(&Stage.Document());
    EXPECT_FALSE(Resize->Enabled());
}

} // namespace
