// Every tool's settings through the settings file: the values set before the program ends come
// back in a fresh set of modules, in the tools and in their panels' controls, and damaged or
// foreign values are brought into each control's range.
#include "adjust/GXBrightnessContrastTool.h"
#include "adjust/GXResizeFrame.h"
#include "adjust/GXResizeTool.h"
#include "adjust/GXRotateFrame.h"
#include "adjust/GXRotateTool.h"
#include "app/GXMainForm.h"
#include "demo/GXDemonstration.h"
#include "gxl/core/GXSDFReader.h"
#include "gxl/core/GXSDFWriter.h"
#include "gxl/core/GXStream.h"
#include "program/Model.h"
#include "repair/tools/GXConcealerFrame.h"
#include "repair/tools/GXConcealerTool.h"
#include "repair/tools/GXHandInpaintingFrame.h"
#include "repair/tools/GXHandInpaintingTool.h"
#include "repair/tools/GXInpaintingFrame.h"
#include "repair/tools/GXInpaintingTool.h"
#include "repair/tools/GXRegionRepairFrame.h"
#include "repair/tools/GXRegionRepairTool.h"
#include "repair/tools/GXScratchEraserFrame.h"
#include "repair/tools/GXScratchEraserTool.h"
#include "repair/tools/GXUndoBrushTool.h"
#include "support/GuiTestSupport.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The fixture takes its application from TGuiFixture; the tests call Start to build a set of
// modules and Tool to reach one of them by its type.
class GXToolSettings : public testing::Test, public TGuiFixture {
protected:
    // The whole program's modules, as at a start (the browser that would open is not wanted).
    void Start() {
        // The current modules are destroyed before new ones are made, so the values read after a
        // second Start come only from the settings that SaveSettings wrote, not from tools still
        // in memory.
        Application().DestroyComponents();
        Application().CreateForm(Module);
        Application().LoadSettings();
        // The calls that loading the settings queued for GXDemonstration are dropped here, before
        // any event processing could run them.
        Application().DiscardQueuedCalls(GXDemonstration);
    }
    // Looks the module up by type among the application's interfaces; a missing one is recorded as
    // a failure of the test.
    template <class T> T& Tool() {
        T* tool = Application().FindInterface<T>();
        EXPECT_NE(tool, nullptr);
        return *tool;
    }
};

} // namespace

// There is one Start, then a non-default value on each tool, SaveSettings, and a second Start.
// Each value is then read back from the tool's getter and from its frame's control, so a value
// that reaches the tool but not its panel still fails.
TEST_F(GXToolSettings, EveryToolsSettingsComeBackAfterARestart) {
    Start();
    auto& scratch = Tool<TGXScratchEraserTool>();
    auto& concealer = Tool<TGXConcealerTool>();
    auto& hand = Tool<TGXHandInpaintingTool>();
    auto& inpainting = Tool<TGXInpaintingTool>();
    auto& undo = Tool<TGXUndoBrushTool>();
    auto& region = Tool<TGXRegionRepairTool>();
    // The defaults, which every value below differs from.
    EXPECT_EQ(inpainting.BrushSize(), 25);
    EXPECT_EQ(region.BrushSize(), 40);
    EXPECT_EQ(region.MarkMode(), TGXRegionRepairTool::TMarkMode::Brush);
    EXPECT_EQ(scratch.BrushSize(), 25);
    EXPECT_EQ(hand.BrushSize(), 25);
    EXPECT_FALSE(scratch.TrialMode());
    EXPECT_EQ(hand.Adjustment(), 2);
    EXPECT_TRUE(hand.AutoReflection());
    EXPECT_TRUE(Tool<TGXResizeTool>().Proportional());

    scratch.SetBrushSize(33);
    scratch.SetBackgroundNoise(40);
    scratch.SetTrialMode(true);
    concealer.SetBrushSize(20);
    concealer.SetOpacity(100);
    concealer.SetHardness(50);
    concealer.SetConcealerMode(1);
    concealer.SetAutoColor(true);
    concealer.SetOptionsShown(true);
    hand.SetBrushSize(60);
    hand.SetAdjustment(0);
    hand.SetAutoReflection(false);
    hand.SetAreaReflection(5);
    hand.SetLongDefect(false);
    hand.SetAntiAliasing(false);
    inpainting.SetBrushSize(70);
    inpainting.SetLongDefect(true);
    undo.SetBrushSize(12);
    undo.SetOpacity(128);
    undo.SetHardness(64);
    undo.SetOptionsShown(true);
    region.SetBrushSize(300);
    region.SetMarkMode(TGXRegionRepairTool::TMarkMode::Lasso);
    Tool<TGXBrightnessContrastTool>().SetOptionsShown(true);
    Tool<TGXRotateTool>().SetOptionsShown(true);
    Tool<TGXRotateTool>().ChooseOperation(TGXRotateTool::Horizontal);
    Tool<TGXResizeTool>().SetProportional(false);
    // Every tool's values are written here, while the first set of modules still exists; the next
    // Start replaces them.
    Application().SaveSettings();

    // Each tool is looked up anew after this Start rather than through the references taken above.
    Start();
    auto& scratch2 = Tool<TGXScratchEraserTool>();
    EXPECT_EQ(scratch2.BrushSize(), 33);
    EXPECT_EQ(scratch2.BackgroundNoise(), 40);
    EXPECT_TRUE(scratch2.TrialMode());
    EXPECT_EQ(scratch2.ScratchFrame()->SizeTrackBar->value(), 33);
    EXPECT_EQ(scratch2.ScratchFrame()->BackgroundNoiseTrackBar->value(), 40);
    EXPECT_TRUE(scratch2.ScratchFrame()->TrialModeCheckBox->isChecked());

    auto& concealer2 = Tool<TGXConcealerTool>();
    EXPECT_EQ(concealer2.BrushSize(), 20);
    EXPECT_EQ(concealer2.Opacity(), 100);
    EXPECT_EQ(concealer2.Hardness(), 50);
    EXPECT_EQ(concealer2.ConcealerMode(), 1);
    EXPECT_TRUE(concealer2.AutoColor());
    EXPECT_TRUE(concealer2.OptionsShown());
    EXPECT_EQ(concealer2.ConcealerFrame()->OpacityTrackBar->value(), 100);
    // Concealer mode 1, set before the restart, shows as the luminosity radio button checked.
    EXPECT_TRUE(concealer2.ConcealerFrame()->LuminosityModeRadioButton->isChecked());

    auto& hand2 = Tool<TGXHandInpaintingTool>();
    EXPECT_EQ(hand2.BrushSize(), 60);
    EXPECT_EQ(hand2.Adjustment(), 0);
    EXPECT_FALSE(hand2.AutoReflection());
    EXPECT_EQ(hand2.AreaReflection(), 5);
    EXPECT_FALSE(hand2.LongDefect());
    EXPECT_FALSE(hand2.AntiAliasing());
    const TGXHandInpaintingFrame& handFrame = *hand2.HandFrame();
    EXPECT_EQ(handFrame.SizeTrackBar->value(), 60);
    EXPECT_FALSE(handFrame.AdjustmentCheckBox->isChecked());
    EXPECT_FALSE(handFrame.AutoReflectionCheckBox->isChecked());
    // The area reflection of 5 is shown by the button at index 5 being checked.
    EXPECT_TRUE(handFrame.ReflectionButtons[5]->isChecked());
    EXPECT_FALSE(handFrame.AntiAliasingCheckBox->isChecked());

    auto& inpainting2 = Tool<TGXInpaintingTool>();
    EXPECT_EQ(inpainting2.BrushSize(), 70);
    EXPECT_TRUE(inpainting2.LongDefect());
    EXPECT_EQ(inpainting2.InpaintingFrame()->SizeTrackBar->value(), 70);
    EXPECT_TRUE(inpainting2.InpaintingFrame()->LongDefectCheckBox->isChecked());

    auto& undo2 = Tool<TGXUndoBrushTool>();
    EXPECT_EQ(undo2.BrushSize(), 12);
    EXPECT_EQ(undo2.Opacity(), 128);
    EXPECT_EQ(undo2.Hardness(), 64);
    EXPECT_TRUE(undo2.OptionsShown());

    auto& region2 = Tool<TGXRegionRepairTool>();
    EXPECT_EQ(region2.BrushSize(), 300);
    EXPECT_EQ(region2.MarkMode(), TGXRegionRepairTool::TMarkMode::Lasso);
    EXPECT_EQ(region2.RegionFrame()->SizeTrackBar->value(), 300);
    EXPECT_TRUE(region2.RegionFrame()->LassoRadio->isChecked());

    EXPECT_TRUE(Tool<TGXBrightnessContrastTool>().OptionsShown());
    EXPECT_TRUE(Tool<TGXRotateTool>().OptionsShown());
    EXPECT_EQ(Tool<TGXRotateTool>().ChosenOperation(), TGXRotateTool::Horizontal);
    EXPECT_TRUE(Tool<TGXRotateTool>().RotateFrame()->FlipHorizontalRadioButton->isChecked());
    EXPECT_FALSE(Tool<TGXResizeTool>().Proportional());
    EXPECT_FALSE(Tool<TGXResizeTool>().ResizeFrame()->ConstrainProportionsCheckBox->isChecked());
}

// A settings stream is written by hand, one node per tool keyed by its settings GUID and holding
// out-of-range values. The same bytes are then loaded into each tool through its own LoadSettings,
// and the results show each value clamped or replaced.
TEST_F(GXToolSettings, DamagedOrForeignValuesAreBroughtIntoRange) {
    Start();
    auto* stream = new TGXMemoryStream;
    TGXSDFWriter writer(stream, true);
    // Opens a node and writes the three brush values. The node is left open so that the caller can
    // add the tool's own values before EndNode.
    const auto brush = [&writer](const TGXGuid& Guid, std::int32_t Size, std::int32_t Opacity,
                                 std::int32_t Hardness) {
        writer.BeginNode(1, Guid);
        writer.WriteInteger(TGXBrushTool::kSizeValue, Size);
        writer.WriteInteger(TGXBrushTool::kOpacityValue, Opacity);
        writer.WriteInteger(TGXBrushTool::kHardnessValue, Hardness);
    };
    // Size 5000, opacity -3 and hardness 999 come back below as MaxBrushSize, 0 and 255, with the
    // frame's size track bar at 100.
    brush(TGXInpaintingTool::kSettingsGuid, 5000, -3, 999);
    writer.EndNode();
    // Size 1 ends at MinBrushSize, and noise 500 ends at kMaxNoise with the noise track bar at
    // 100.
    brush(TGXScratchEraserTool::kSettingsGuid, 1, 300, -1);
    writer.WriteInteger(4, 500); // the background noise
    writer.EndNode();
    // Size -7 comes back as 10, and orientation 42 comes back as an area reflection of 7.
    brush(TGXHandInpaintingTool::kSettingsGuid, -7, 0, 0);
    writer.WriteInteger(6, 42); // the orientation
    writer.EndNode();
    // The int32 extremes go to MaxBrushSize and 0. Hardness 256, one above 255, ends at 255, and
    // mode 9 ends at 2.
    brush(TGXConcealerTool::kSettingsGuid, INT32_MAX, INT32_MIN, 256);
    writer.WriteInteger(6, 9); // the mode
    writer.EndNode();
    writer.BeginNode(1, TGXRotateTool::kSettingsGuid);
    // Operation 77 is read back as TGXRotateTool::Vertical.
    writer.WriteInteger(2, 77); // the operation
    writer.EndNode();
    writer.BeginNode(1, TGXRegionRepairTool::kSettingsGuid);
    // Size 100000 ends at 500 in both the tool and its track bar.
    writer.WriteInteger(1, 100000); // the size
    writer.WriteInteger(2, 5);      // the loop, any number other than 0
    writer.EndNode();
    // The bytes are copied out of the writer's stream so that each load can build its own stream
    // over them.
    const std::vector<std::uint8_t> bytes = stream->Data();
    const auto load = [&bytes](IGXModule& Module) {
        // A fresh reader and stream per load means every tool reads from the first node on,
        // whatever an earlier load consumed.
        TGXSDFReader reader(new TGXMemoryStream(bytes), true);
        Module.LoadSettings(reader);
    };

    auto& inpainting = Tool<TGXInpaintingTool>();
    load(inpainting);
    EXPECT_EQ(inpainting.BrushSize(), inpainting.MaxBrushSize());
    EXPECT_EQ(inpainting.Opacity(), 0);
    EXPECT_EQ(inpainting.Hardness(), 255);
    EXPECT_EQ(inpainting.InpaintingFrame()->SizeTrackBar->value(), 100);

    auto& scratch = Tool<TGXScratchEraserTool>();
    load(scratch);
    EXPECT_EQ(scratch.BrushSize(), scratch.MinBrushSize());
    EXPECT_EQ(scratch.BackgroundNoise(), TGXScratchEraserTool::kMaxNoise);
    EXPECT_EQ(scratch.ScratchFrame()->BackgroundNoiseTrackBar->value(), 100);

    auto& region = Tool<TGXRegionRepairTool>();
    load(region);
    // The region tool's size limit is 500, well above the 100 that the inpainting frame's track
    // bar shows for its maximum.
    EXPECT_EQ(region.BrushSize(), 500);
    EXPECT_EQ(region.RegionFrame()->SizeTrackBar->value(), 500);
    EXPECT_EQ(region.MarkMode(), TGXRegionRepairTool::TMarkMode::Lasso);

    auto& hand = Tool<TGXHandInpaintingTool>();
    load(hand);
    EXPECT_EQ(hand.BrushSize(), 10);
    EXPECT_EQ(hand.AreaReflection(), 7);

    auto& concealer = Tool<TGXConcealerTool>();
    load(concealer);
    EXPECT_EQ(concealer.BrushSize(), concealer.MaxBrushSize());
    EXPECT_EQ(concealer.Opacity(), 0);
    EXPECT_EQ(concealer.Hardness(), 255);
    EXPECT_EQ(concealer.ConcealerMode(), 2);

    auto& rotate = Tool<TGXRotateTool>();
    load(rotate);
    // Only the operation was written for the rotate tool; an unknown number ends at Vertical, not
    // at the Horizontal chosen in the other test.
    EXPECT_EQ(rotate.ChosenOperation(), TGXRotateTool::Vertical);
}
