/*
 * Restores the opened picture over the current one under the soft brush, with a toggle that shows
 * or hides the tool's options panel. The constructor builds the frame and attaches its track bars
 * and preview; each stamp then goes through DrawRect, which needs the image, the before image and
 * the original pixels. The options' visibility is kept in FOptionsShown. It is mirrored to the
 * frame, recorded as script lines, exposed as script commands, and saved and loaded with the brush
 * settings under its own value just past the brush's.
 */
#include "repair/tools/GXUndoBrushTool.h"

#include "app/GXLocalText.h"
#include "gxl/core/GXBrushes.h"
#include "gxl/core/GXSDFReader.h"
#include "gxl/core/GXSDFWriter.h"
#include "repair/tools/GXBrushFrame.h"

#include <QAction>
#include <QToolButton>

const TGXGuid TGXUndoBrushTool::kSettingsGuid =
    TGXGuid::FromString("{F4389003-82F6-42DE-8590-E63FF2CA7BF6}");

namespace {

// After the brush's own values.
enum TValue : std::uint32_t { kOptionsValue = TGXBrushTool::kHardnessValue + 1 };

} // namespace

// The size track bar can go from 1 to 50 pixels, and hardness starts at its full 255.
TGXUndoBrushTool::TGXUndoBrushTool() {
    FMinBrushSize = 1;
    FMaxBrushSize = 50;
    FStrokeMode = TStrokeMode::Drag;
    FScriptName = QStringLiteral("UndoBrush");
    // The coverage of a stroke is the largest of its stamps: a second pass restores no more.
    FAccumulateStroke = true;
    AddToolButton(QStringLiteral("UndoBrush"), QKeySequence(Qt::Key_U));
    FUndoFrame = CreateFrame<TGXUndoBrushFrame>();
    AttachSizeTrackBar(FUndoFrame->SizeTrackBar);
    AttachOpacityTrackBar(FUndoFrame->OpacityTrackBar);
    AttachHardnessTrackBar(FUndoFrame->HardnessTrackBar);
    AttachPreview(FUndoFrame->PreviewPaintBox);
    connect(FUndoFrame->DemoLinks[0], &QToolButton::clicked, this, [this] { PlayDemo("5"); });
    // The button toggles, so each click flips the current visibility and goes through
    // SetOptionsShown like a script command would.
    connect(FUndoFrame->ShowOptions, &QToolButton::clicked, this,
            [this] { SetOptionsShown(!FOptionsShown); });
    // Brings the new frame into line with the field's starting value of hidden.
    FUndoFrame->SetOptionsShown(FOptionsShown);
    SetHardness(255);
}

// The recorded lines name the component and commands registered in RegisterScriptNames, so a
// replay finds them. Loading settings also calls this, so a recorder active then records the
// change too.
void TGXUndoBrushTool::SetOptionsShown(bool Value) {
    IGXScriptRecorder* recorder = Recorder();
    FOptionsShown = Value;
    FUndoFrame->SetOptionsShown(Value);
    if (recorder) {
        recorder->InsertLine(QStringLiteral("MouseCurvedMove UndoBrushOptions"));
        recorder->InsertLine(Value ? QStringLiteral("UndoBrushShowOptions")
                                   : QStringLiteral("UndoBrushHideOptions"));
    }
}

// If any of the three pixel buffers is missing, the stamp draws nothing and reports no change.
void TGXUndoBrushTool::DrawRect(const TGXRect& Rect) {
    if (!FImagePixels || !FBeforeImage || !FOriginalPixels) {
        FStampChanged = false;
        return;
    }
    // GXBlendTowards combines the current mask with the before image and the original pixels
    // inside Rect and writes into the image. Its result becomes FStampChanged.
    FStampChanged =
        GXBlendTowards(CurrentMask(), *FBeforeImage, *FOriginalPixels, Rect, *FImagePixels);
}

void TGXUndoBrushTool::RegisterScriptNames(IGXDemoRegistry& Names) {
    TGXBrushTool::RegisterScriptNames(Names);
    Names.RegisterComponent(QStringLiteral("UndoBrushOptions"), FUndoFrame->ShowOptions);
    Names.RegisterCommand(QStringLiteral("UndoBrushShowOptions"),
                          [this] { SetOptionsShown(true); });
    Names.RegisterCommand(QStringLiteral("UndoBrushHideOptions"),
                          [this] { SetOptionsShown(false); });
}

void TGXUndoBrushTool::UpdateControls() {
    TGXBrushTool::UpdateControls();
    FUndoFrame->ShowValues(FBrushSize, FOpacity, FHardness);
}

void TGXUndoBrushTool::Localize() {
    LocalizeButton(2002, "Undo Brush");
}

// A file without this tool's node leaves every setting as it is. A node without the options value
// keeps the current visibility.
void TGXUndoBrushTool::LoadSettings(TGXSDFReader& Reader) {
    if (!Reader.EnterNode(1, kSettingsGuid))
        return;
    ReadBrushSettings(Reader);
    std::int32_t value = 0;
    if (Reader.ReadInteger(kOptionsValue, value))
        SetOptionsShown(value != 0);
    Reader.LeaveNode();
}

void TGXUndoBrushTool::SaveSettings(TGXSDFWriter& Writer) {
    Writer.BeginNode(1, kSettingsGuid);
    WriteBrushSettings(Writer);
    Writer.WriteInteger(kOptionsValue, FOptionsShown ? 1 : 0);
    Writer.EndNode();
}
