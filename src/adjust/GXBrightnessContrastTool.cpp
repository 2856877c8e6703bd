/*
 * Adjusts a picture's brightness and contrast, each kept in -127..127, by drawing the image again
 * from its saved before-copy through a two-point tone table whenever a value changes. Slider
 * moves, button clicks and demo-script commands all lead to SetBrightness, SetContrast,
 * AutoCorrection, Perform, Cancel or SetOptionsShown. When a recorder is present, these write the
 * matching script lines. Apply begins the document operation on first use; Perform and
 * AutoCorrection without options end it, and Cancel cancels it. Ending or cancelling puts both
 * values back to 0. Only the options-shown state is kept in the settings, inside a node tagged
 * with a fixed GUID.
 */
#include "adjust/GXBrightnessContrastTool.h"

#include "adjust/GXBrightnessContrastFrame.h"
#include "adjust/core/GXToneCurve.h"
#include "app/GXLocalText.h"
#include "editor/GXGraphicsDocument.h"
#include "editor/GXGraphicsView.h"
#include "editor/GXToolHost.h"
#include "gxl/core/GXSDFReader.h"
#include "gxl/core/GXSDFWriter.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

// Tags the settings node that LoadSettings enters and SaveSettings writes. Settings stored under
// another GUID are not read.
const TGXGuid TGXBrightnessContrastTool::kSettingsGuid =
    TGXGuid::FromString("{B395C67E-2462-4FDD-8BAD-8640A1A1EEDB}");

namespace {

// The value id of the options flag inside the settings node.
constexpr std::uint32_t kOptionsValue = 1;

} // namespace

TGXBrightnessContrastTool::TGXBrightnessContrastTool() {
    FScriptName = QStringLiteral("BrightnessContrast");
    FExclusive = true;
    AddToolButton(QStringLiteral("Contrast"), QKeySequence(Qt::Key_B));
    FToneFrame = CreateFrame<TGXBrightnessContrastFrame>();
    TGXBrightnessContrastFrame& frame = *FToneFrame;
    // The comparison skips calls whose value already matches, so a slider that merely echoes the
    // stored value neither draws again nor records a line.
    connect(frame.BrightnessTrackBar, &QSlider::valueChanged, this, [this](int Value) {
        if (Value != FBrightness)
            SetBrightness(Value);
    });
    connect(frame.ContrastTrackBar, &QSlider::valueChanged, this, [this](int Value) {
        if (Value != FContrast)
            SetContrast(Value);
    });
    // Recording comes before the action, so the script shows the pointer moving to the button
    // before the command runs.
    connect(frame.AutoCorrectionButton, &QPushButton::clicked, this, [this] {
        Record(QStringLiteral("AutoCorrection"), QStringLiteral("AutoCorrection"));
        AutoCorrection();
    });
    connect(frame.OkButton, &QPushButton::clicked, this, [this] {
        Record(QStringLiteral("Perform"), QStringLiteral("Perform"));
        Perform();
    });
    connect(frame.CancelButton, &QPushButton::clicked, this, [this] {
        Record(QStringLiteral("Cancel"), QStringLiteral("Cancel"));
        Cancel();
    });
    connect(frame.ShowOptions, &QToolButton::clicked, this,
            [this] { SetOptionsShown(!FOptionsShown); });
}

// Writes a pointer move to a target, then a command. For example, Target "Perform" gives
// "MouseCurvedMove BrightnessContrastPerform" and then "BrightnessContrastPerform". These are the
// component and command names that RegisterScriptNames registers.
void TGXBrightnessContrastTool::Record(const QString& Target, const QString& Command) {
    IGXScriptRecorder* recorder = Recorder();
    if (!recorder)
        return;
    recorder->InsertLine(QStringLiteral("MouseCurvedMove ") + FScriptName + Target);
    recorder->InsertLine(FScriptName + Command);
}

void TGXBrightnessContrastTool::ShowValues() {
    // While the sliders are blocked, setValue fires no valueChanged, neither into SetBrightness
    // and SetContrast nor into the frame's ShowNumbers. That is why ShowNumbers is called
    // explicitly below.
    const QSignalBlocker quietB(FToneFrame->BrightnessTrackBar);
    const QSignalBlocker quietC(FToneFrame->ContrastTrackBar);
    FToneFrame->BrightnessTrackBar->setValue(FBrightness);
    FToneFrame->ContrastTrackBar->setValue(FContrast);
    FToneFrame->ShowNumbers();
}

void TGXBrightnessContrastTool::SetBrightness(std::int32_t Value) {
    IGXScriptRecorder* recorder = Recorder();
    // Values outside the range are clamped: 200 becomes 127 and -300 becomes -127.
    Value = std::clamp(Value, -127, 127);
    // An unchanged value neither draws again nor records a line.
    if (Value == FBrightness)
        return;
    FBrightness = Value;
    ShowValues();
    Apply(false);
    if (recorder)
        recorder->InsertLine(QStringLiteral("%1Brightness %2").arg(FScriptName).arg(Value));
}

void TGXBrightnessContrastTool::SetContrast(std::int32_t Value) {
    IGXScriptRecorder* recorder = Recorder();
    Value = std::clamp(Value, -127, 127);
    if (Value == FContrast)
        return;
    FContrast = Value;
    ShowValues();
    Apply(false);
    if (recorder)
        recorder->InsertLine(QStringLiteral("%1Contrast %2").arg(FScriptName).arg(Value));
}

void TGXBrightnessContrastTool::Apply(bool Auto) {
    TGXGraphicsView* view = CurrentView();
    if (!view)
        return;
    TGXGraphicsDocument& document = view->Document();
    // A new operation begins when there is none, when another tool owns it, or when this tool's
    // operation belongs to another document.
    if (!document.OperationActive() || document.OperationTool() != this || FDocument != &document)
        BeginOperation(*view);
    // If either image is still missing after that, there is nothing to draw from or into.
    if (!FImagePixels || !FBeforeImage)
        return;
    TGXPoint p1, p2;
    if (Auto) {
        std::int32_t lo = 0, hi = 255;
        GXAutoCorrectionRange(*FBeforeImage, lo, hi);
        if (lo >= hi) {
            // One flat tone: nothing to stretch, the picture stays as it is.
            lo = 0;
            hi = 255;
        }
        // For example, lo = 20 and hi = 220 give brightness 127 - 120 = 7 and contrast (20 - 220 +
        // 256) / 2 = 28. The flat case, lo = 0 and hi = 255, gives 0 and 0.
        FBrightness = 127 - (lo + hi) / 2;
        FContrast = (lo - hi + 256) / 2;
        // The line maps lo to 0 and hi to 255, stretching the picture's tones over the full range.
        p1 = {lo, 0};
        p2 = {hi, 255};
    } else {
        GXBrightnessContrastPoints(FBrightness, FContrast, p1, p2);
    }
    TGXLUT table;
    // The table follows the line through the two points. A nonzero result leaves the picture as it
    // was last drawn.
    if (GXBuildLineTable({p1, p2}, 255, table) != 0)
        return;
    // The table is always applied to the before-copy, so repeated changes never build on one
    // another.
    GXApplyToneTable(table, *FBeforeImage, *FImagePixels);
    AddDirtyRect(FImagePixels->GetBounds());
}

void TGXBrightnessContrastTool::AutoCorrection() {
    Apply(true);
    // Brings the sliders into line with the values AutoCorrection just computed.
    ShowValues();
    // Without the sliders there is nothing more to choose: the result stays at once.
    if (!FOptionsShown)
        EndOperation();
}

void TGXBrightnessContrastTool::Perform() {
    EndOperation();
}

void TGXBrightnessContrastTool::Cancel() {
    // The values are cleared before the operation is cancelled, so the sliders already read 0 when
    // the picture reverts.
    FBrightness = 0;
    FContrast = 0;
    ShowValues();
    CancelOperation();
}

void TGXBrightnessContrastTool::EndOperation() {
    // The reset comes after the base class ends the operation, so the next operation starts at 0
    // and 0.
    TGXGraphicsTool::EndOperation();
    FBrightness = 0;
    FContrast = 0;
    ShowValues();
}

void TGXBrightnessContrastTool::SetOptionsShown(bool Value) {
    // Only a user's toggle lands here and is recorded. LoadSettings sets the frame directly,
    // without recording.
    FOptionsShown = Value;
    FToneFrame->SetOptionsShown(Value);
    Record(QStringLiteral("Options"),
           Value ? QStringLiteral("ShowOptions") : QStringLiteral("HideOptions"));
}

// Each newly opened document starts with both values at 0.
void TGXBrightnessContrastTool::DocumentOpened(TGXGraphicsDocument* Document) {
    FBrightness = 0;
    FContrast = 0;
    ShowValues();
    TGXGraphicsTool::DocumentOpened(Document);
}

void TGXBrightnessContrastTool::DocumentClosing(TGXGraphicsDocument* Document) {
    // Pending changes are kept, not discarded, when their document closes.
    if (Document && Document->OperationActive() && FDocument == Document)
        EndOperation();
}

void TGXBrightnessContrastTool::RegisterScriptNames(IGXDemoRegistry& Names) {
    TGXGraphicsTool::RegisterScriptNames(Names);
    TGXBrightnessContrastFrame& frame = *FToneFrame;
    Names.RegisterComponent(QStringLiteral("BrightnessContrastAutoCorrection"),
                            frame.AutoCorrectionButton);
    Names.RegisterComponent(QStringLiteral("BrightnessContrastBrightness"),
                            frame.BrightnessTrackBar);
    Names.RegisterComponent(QStringLiteral("BrightnessContrastContrast"), frame.ContrastTrackBar);
    Names.RegisterComponent(QStringLiteral("BrightnessContrastPerform"), frame.OkButton);
    Names.RegisterComponent(QStringLiteral("BrightnessContrastCancel"), frame.CancelButton);
    Names.RegisterComponent(QStringLiteral("BrightnessContrastOptions"), frame.ShowOptions);
    // Commands click the buttons, so a script takes the same path as the user, recording included.
    Names.RegisterCommand(QStringLiteral("BrightnessContrastAutoCorrection"),
                          [this] { FToneFrame->AutoCorrectionButton->click(); });
    Names.RegisterCommand(QStringLiteral("BrightnessContrastPerform"),
                          [this] { FToneFrame->OkButton->click(); });
    Names.RegisterCommand(QStringLiteral("BrightnessContrastCancel"),
                          [this] { FToneFrame->CancelButton->click(); });
    Names.RegisterIntegerCommand(QStringLiteral("BrightnessContrastBrightness"), 0,
                                 [this](std::int32_t V) { SetBrightness(V); });
    Names.RegisterIntegerCommand(QStringLiteral("BrightnessContrastContrast"), 0,
                                 [this](std::int32_t V) { SetContrast(V); });
    Names.RegisterBooleanCommand(QStringLiteral("BrightnessContrastShowOptions"), true,
                                 [this](bool V) { SetOptionsShown(V); });
    Names.RegisterBooleanCommand(QStringLiteral("BrightnessContrastHideOptions"), false,
                                 [this](bool V) { SetOptionsShown(V); });
}

void TGXBrightnessContrastTool::UpdateControls() {
    TGXGraphicsTool::UpdateControls();
    const TGXGraphicsDocument* document = CurrentDocument();
    // OK and Cancel are enabled only while the tool's button is enabled and the current document
    // has an active operation owned by this tool.
    const bool pending = FButton && FButton->isEnabled() && document &&
                         document->OperationActive() && document->OperationTool() == this;
    FToneFrame->OkButton->setEnabled(pending);
    FToneFrame->CancelButton->setEnabled(pending);
}

void TGXBrightnessContrastTool::Localize() {
    LocalizeButton(2021, "Brightness && Contrast");
}

void TGXBrightnessContrastTool::LoadSettings(TGXSDFReader& Reader) {
    // Without the node, the current state stays as it is.
    if (!Reader.EnterNode(1, kSettingsGuid))
        return;
    bool shown = FOptionsShown;
    // The flag changes only if it was actually read.
    if (Reader.ReadBoolean(kOptionsValue, shown)) {
        FOptionsShown = shown;
        FToneFrame->SetOptionsShown(shown);
    }
    // LeaveNode is reached only after EnterNode succeeded, so the node calls stay paired.
    Reader.LeaveNode();
}

void TGXBrightnessContrastTool::SaveSettings(TGXSDFWriter& Writer) {
    // Writes the same node and value that LoadSettings reads.
    Writer.BeginNode(1, kSettingsGuid);
    Writer.WriteBoolean(kOptionsValue, FOptionsShown);
    Writer.EndNode();
}
