/*
 * Scratch eraser brush: for each stamp it builds a TScratchStamp from the brush mask over the
 * stamp's rect, sorts its cells against the background-noise threshold, repairs them and writes
 * the result into the picture. The right button measures the texture under the brush and sets the
 * threshold from it instead of repairing. In Trial Mode only the latest stamp of a stroke stays,
 * because the one before is first put back from the before-image. The setters keep the frame's
 * controls and the recorded script settings in step, and the noise value and Trial Mode are saved
 * in a settings node after the brush's own values.
 */
#include "repair/tools/GXScratchEraserTool.h"

#include "app/GXLocalText.h"
#include "demo/core/GXScriptParams.h"
#include "editor/GXGraphicsDocument.h"
#include "gxl/core/GXSDFReader.h"
#include "gxl/core/GXSDFWriter.h"
#include "repair/engine/ScratchStamp.h"
#include "repair/tools/GXScratchEraserFrame.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>

// Names this tool's node in the settings file; LoadSettings leaves every setting unchanged when
// the node is absent.
const TGXGuid TGXScratchEraserTool::kSettingsGuid =
    TGXGuid::FromString("{F406BAB2-468A-48FE-9CC9-FB12A8C2E2C2}");

namespace {

// After the brush's own values.
enum TValue : std::uint32_t {
    // Numbered on from the brush's last value id, so these and the brush's values share one node
    // without clashing.
    kNoiseValue = TGXBrushTool::kHardnessValue + 1,
    kTrialModeValue,
};

} // namespace

TGXScratchEraserTool::TGXScratchEraserTool() {
    FMinBrushSize = 5;
    FBrushSize = 25;
    FMaxBrushSize = 50;
    FStrokeMode = TStrokeMode::Drag;
    FScriptName = QStringLiteral("ScratchEraser");
    AddToolButton(QStringLiteral("ScratchEraser"), QKeySequence(Qt::Key_S));
    FScratchFrame = CreateFrame<TGXScratchEraserFrame>();
    UpdateBrushMask();
    TGXScratchEraserFrame& frame = *FScratchFrame;
    AttachSizeTrackBar(frame.SizeTrackBar);
    // The flags are copied from the check boxes so the tool and the frame agree before any toggle.
    FCumulativeEffect = frame.CumulativeEffectCheckBox->isChecked();
    FOnlyShow = frame.OnlyShowCheckBox->isChecked();
    FTrialMode = frame.TrialModeCheckBox->isChecked();
    connect(frame.BackgroundNoiseTrackBar, &QSlider::valueChanged, this,
            [this](int Value) { SetBackgroundNoise(Value); });
    connect(frame.TrialModeCheckBox, &QCheckBox::toggled, this,
            [this](bool Checked) { SetTrialMode(Checked); });
    connect(frame.CumulativeEffectCheckBox, &QCheckBox::toggled, this,
            [this](bool Checked) { SetCumulativeEffect(Checked); });
    connect(frame.OnlyShowCheckBox, &QCheckBox::toggled, this,
            [this](bool Checked) { SetOnlyShow(Checked); });
    // Runs after the frame exists, because it moves the frame's slider.
    SetBackgroundNoise(kDefaultNoise);
}

void TGXScratchEraserTool::UpdateBrushMask() {
    (void)GXBuildPowerDisc(FBrushMask, FBrushSize, 255, 160);
    TGXMaskDrawTool::UpdateBrushMask();
}

void TGXScratchEraserTool::RecordFlag(const char* Word, std::int32_t Value) {
    RecordSetting(Word, Value);
}

// Not clamped: a measured or scripted value may lie beyond the slider's end and is clamped only
// when saved or loaded.
void TGXScratchEraserTool::SetBackgroundNoise(std::int32_t Value) {
    FBackgroundNoise = Value;
    MoveTrackBar(FScratchFrame->BackgroundNoiseTrackBar, Value);
    RecordFlag("BackgroundNoise", Value);
}

void TGXScratchEraserTool::SetCumulativeEffect(bool Value) {
    FCumulativeEffect = Value;
    // Blocking the box's signals stops setChecked from calling this setter again through the
    // toggled connection.
    const QSignalBlocker quiet(FScratchFrame->CumulativeEffectCheckBox);
    FScratchFrame->CumulativeEffectCheckBox->setChecked(Value);
    RecordFlag("CumulativeEffect", Value ? 1 : 0);
}

void TGXScratchEraserTool::SetOnlyShow(bool Value) {
    FOnlyShow = Value;
    const QSignalBlocker quiet(FScratchFrame->OnlyShowCheckBox);
    FScratchFrame->OnlyShowCheckBox->setChecked(Value);
    RecordFlag("OnlyShow", Value ? 1 : 0);
}

void TGXScratchEraserTool::SetTrialMode(bool Value) {
    FTrialMode = Value;
    const QSignalBlocker quiet(FScratchFrame->TrialModeCheckBox);
    FScratchFrame->TrialModeCheckBox->setChecked(Value);
    RecordFlag("TrialMode", Value ? 1 : 0);
}

bool TGXScratchEraserTool::BeginDraw(TGXDrawToolControl& Control, Qt::MouseButton Button,
                                     Qt::KeyboardModifiers Shift) {
    // A new stroke has nothing to restore, so the previous stroke's last trial rect is not put
    // back.
    FTrialSet = false;
    return TGXBrushTool::BeginDraw(Control, Button, Shift);
}

void TGXScratchEraserTool::DrawAt(const TGXRect& Rect) {
    if (FTrialMode && FImagePixels && FBeforeImage) {
        // Only the latest stamp of a trial stroke stays: the one before goes back first.
        if (FTrialSet) {
            FImagePixels->CopyRect(FTrialRect.Left, FTrialRect.Top, *FBeforeImage, FTrialRect);
            if (FDocument)
                FDocument->InvalidateImageRect(FTrialRect);
        }
        TGXRect inside;
        // When the stamp lies wholly outside the picture the intersection is empty, FTrialSet is
        // false and the next stamp restores nothing.
        FTrialSet = IntersectRect(inside, Rect, FImagePixels->GetBounds());
        FTrialRect = inside;
    }
    TGXBrushTool::DrawAt(Rect);
}

std::int32_t TGXScratchEraserTool::StampSpacing() const {
    // Trial mode and right-button measuring use a spacing of 0 instead of the brush's own.
    return FTrialMode || FDrawButton == Qt::RightButton ? 0 : TGXBrushTool::StampSpacing();
}

void TGXScratchEraserTool::DrawRect(const TGXRect& Rect) {
    // With Cumulative Effect on, stamps read the before-image; with it off, they read
    // FOriginalPixels.
    const TGXPixels* source = FCumulativeEffect ? FBeforeImage : FOriginalPixels;
    TScratchStamp stamp;
    // With no source, a failed build or no brush cells, the stamp changes nothing and nothing is
    // written.
    if (!source || !stamp.Build(FBrushMask, Rect, *source) || stamp.BrushCells() == 0) {
        FStampChanged = false;
        return;
    }
    // The right button measures the picture's texture; it repairs nothing.
    if (FDrawButton == Qt::RightButton) {
        // The measured noise becomes the new threshold for the stamps that follow.
        SetBackgroundNoise(stamp.MeasureNoise());
        FStampChanged = false;
        return;
    }
    // Classify must come first: the repair works on the cells it sorted by the threshold, and only
    // then is the stamp written into the picture.
    stamp.Classify(FBackgroundNoise);
    stamp.Repair(FOnlyShow);
    stamp.WriteTo(*FImagePixels);
}

void TGXScratchEraserTool::UpdateControls() {
    TGXBrushTool::UpdateControls();
    TGXScratchEraserFrame& frame = *FScratchFrame;
    // Labels are rebuilt after the base update so they show the current size and noise, for
    // example "Size: 25".
    frame.SizeLabel->setText(LocalPlainText(154, "Size") + QStringLiteral(": ") +
                             QString::number(FBrushSize));
    frame.BackgroundNoiseLabel->setText(LocalPlainText(2031, "Background Noise") +
                                        QStringLiteral(": ") + QString::number(FBackgroundNoise));
}

void TGXScratchEraserTool::Localize() {
    LocalizeButton(2050, "Scratch Eraser");
}

void TGXScratchEraserTool::LoadSettings(TGXSDFReader& Reader) {
    // Values missing from the node keep their current settings; a stored noise is clamped to 0
    // through kMaxNoise.
    if (!Reader.EnterNode(1, kSettingsGuid))
        return;
    ReadBrushSettings(Reader);
    std::int32_t value = 0;
    if (Reader.ReadInteger(kNoiseValue, value))
        SetBackgroundNoise(std::clamp(value, std::int32_t{0}, kMaxNoise));
    bool trial = FTrialMode;
    if (Reader.ReadBoolean(kTrialModeValue, trial))
        SetTrialMode(trial);
    Reader.LeaveNode();
}

void TGXScratchEraserTool::SaveSettings(TGXSDFWriter& Writer) {
    Writer.BeginNode(1, kSettingsGuid);
    WriteBrushSettings(Writer);
    // A measured value beyond the track bar's end is kept as its end.
    Writer.WriteInteger(kNoiseValue, std::clamp(FBackgroundNoise, std::int32_t{0}, kMaxNoise));
    Writer.WriteBoolean(kTrialModeValue, FTrialMode);
    Writer.EndNode();
}

void TGXScratchEraserTool::RegisterScriptNames(IGXDemoRegistry& Names) {
    TGXBrushTool::RegisterScriptNames(Names);
    Names.RegisterScriptCommand(FScriptName + QLatin1String("BackgroundNoise"),
                                [this](const TGXCustomProperties& Params) {
                                    std::int32_t value = 0;
                                    // A script call without a numeric first parameter fails and
                                    // leaves the threshold unchanged.
                                    if (!GXNumericParam(Params, 0, value))
                                        return false;
                                    SetBackgroundNoise(value);
                                    return true;
                                });
    const std::pair<const char*, void (TGXScratchEraserTool::*)(bool)> modes[] = {
        {"TrialMode", &TGXScratchEraserTool::SetTrialMode},
        {"CumulativeEffect", &TGXScratchEraserTool::SetCumulativeEffect},
        {"OnlyShow", &TGXScratchEraserTool::SetOnlyShow},
    };
    // Each flag command turns its flag on only for a nonzero numeric parameter; a missing one
    // turns it off, and the command always succeeds.
    for (const auto& [word, set] : modes)
        Names.RegisterScriptCommand(
            FScriptName + QLatin1String(word), [this, set](const TGXCustomProperties& Params) {
                std::int32_t value = 0;
                (this->*set)(GXNumericParam(Params, 0, value) && value != 0);
                return true;
            });
    // Only the noise slider and Trial Mode box are registered as components; the hidden boxes are
    // reached through their commands only.
    Names.RegisterComponent(FScriptName + QLatin1String("BackgroundNoise"),
                            FScratchFrame->BackgroundNoiseTrackBar);
    Names.RegisterComponent(FScriptName + QLatin1String("TrialMode"),
                            FScratchFrame->TrialModeCheckBox);
}
