/*
 * Implements hand inpainting. A click stamps the brush over a defect, then moving the pointer
 * picks a source square whose pixels are previewed over the defect, until a second click accepts
 * the result or Cancel drops it. ClickAt opens a document operation and stamps the defect; in
 * DrawRect, with FPicking still false, that stamp builds an area correlator holding the defect
 * mask, and picking starts only if one exists. While picking, moves call ShowSource, which
 * transfers from the new source, and Accept ends the operation as one undo step. The frame's
 * boxes, saved settings and script commands all go through the same setters.
 */
#include "repair/tools/GXHandInpaintingTool.h"

#include "app/GXLocalText.h"
#include "editor/GXGraphicsDocument.h"
#include "editor/GXGraphicsView.h"
#include "editor/GXToolHost.h"
#include "gxl/core/GXMagnifier.h"
#include "gxl/core/GXSDFReader.h"
#include "gxl/core/GXSDFWriter.h"
#include "repair/tools/GXHandInpaintingFrame.h"
#include "repair/tools/GXInpaintingTool.h"
#include "repair/tools/GXMagnifierBox.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <algorithm>
#include <cmath>

// The settings node of this tool. LoadSettings returns at once when the reader holds no node with
// this id.
const TGXGuid TGXHandInpaintingTool::kSettingsGuid =
    TGXGuid::FromString("{558BB15D-20B2-4A1A-8197-520E66279571}");

namespace {

// After the brush's own values.
enum TValue : std::uint32_t {
    // The ids go on after the brush's last value, so both sets share one node. Saved files store
    // these numbers, so any new value belongs at the end, since an insertion would shift the ones
    // after it.
    kAdjustmentValue = TGXBrushTool::kHardnessValue + 1,
    kAutoReflectionValue,
    kAreaReflectionValue,
    kLongDefectValue,
    kAntiAliasingValue,
};

// Fixed arguments to the correlator's constructor, to TransferPatch and to RemoveRimOutliers
// below.
constexpr int kRimRadiusSq = 2;
constexpr int kDegree = 2;
constexpr double kOutlierShare = 0.2;
// The loupe rests after an accepted click until the pointer moves farther than this.
constexpr double kRestDistance = 3;

void SetChecked(QAbstractButton* Box, bool Value) {
    // Signals are blocked, so a setter mirroring its value into the frame never fires the toggled
    // handler, which would call the setter again and record a duplicate script line.
    const QSignalBlocker quiet(Box);
    Box->setChecked(Value);
}

} // namespace

TGXHandInpaintingTool::TGXHandInpaintingTool() {
    FMinBrushSize = 10;
    FMaxBrushSize = 100;
    FBrushSize = 25;
    FStrokeMode = TStrokeMode::Press;
    FScriptName = QStringLiteral("HandInpainting");
    FExclusive = true;
    SetControlClass<TGXHandInpaintingToolControl>();
    AddToolButton(QStringLiteral("HandInpainting"), QKeySequence(Qt::Key_P));
    FHandFrame = CreateFrame<TGXHandInpaintingFrame>();
    // The mask and the magnifier side both follow FBrushSize, so they are computed here for the
    // default of 25 before any stamp.
    UpdateBrushMask();
    UpdateMagnifierSize();

    TGXHandInpaintingFrame& frame = *FHandFrame;
    AttachSizeTrackBar(frame.SizeTrackBar);
    // Adjustment is stored as 2 for on and 0 for off, and the box shows only whether it equals 2.
    SetChecked(frame.AdjustmentCheckBox, FAdjustment == 2);
    SetChecked(frame.AutoReflectionCheckBox, FAutoReflection);
    SetChecked(frame.LongDefectCheckBox, FLongDefect);
    SetChecked(frame.ReflectionButtons[0], true);
    connect(frame.CancelButton, &QPushButton::clicked, this, [this] { Cancel(); });
    // The handler turns the check state into 2 or 0 before setting and recording it, so a script
    // replays the stored number.
    connect(frame.AdjustmentCheckBox, &QCheckBox::toggled, this, [this](bool Checked) {
        SetAdjustment(Checked ? 2 : 0);
        Record(QStringLiteral("Adjustment"), FAdjustment);
    });
    connect(frame.AutoReflectionCheckBox, &QCheckBox::toggled, this, [this](bool Checked) {
        SetAutoReflection(Checked);
        Record(QStringLiteral("AutoReflection"), Checked ? 1 : 0);
    });
    connect(frame.LongDefectCheckBox, &QCheckBox::toggled, this, [this](bool Checked) {
        SetLongDefect(Checked);
        Record(QStringLiteral("LongDefect"), Checked ? 1 : 0);
    });
    connect(frame.AntiAliasingCheckBox, &QCheckBox::toggled, this, [this](bool Checked) {
        SetAntiAliasing(Checked);
        Record(QStringLiteral("AntiAliasing"), Checked ? 1 : 0);
    });
    // idClicked gives the group id, which is the orientation 0..7. The recorder gets a pointer
    // move to that button's script name, then the AreaReflection command with the number.
    connect(frame.ReflectionGroup, &QButtonGroup::idClicked, this, [this](int Tag) {
        SetAreaReflection(Tag);
        if (IGXScriptRecorder* recorder = Recorder()) {
            recorder->InsertLine(QStringLiteral("MouseCurvedMove ") + FScriptName +
                                 QLatin1String(TGXHandInpaintingFrame::kReflectionNames[Tag]));
            recorder->InsertLine(QStringLiteral("%1AreaReflection %2").arg(FScriptName).arg(Tag));
        }
    });
}

TGXHandInpaintingTool::~TGXHandInpaintingTool() = default;

TGXRect TGXHandInpaintingTool::BrushRectAt(const TGXPoint& Point) const {
    // Example: size 25 at point (100, 50) gives half = 13, so the square starts at (87, 37) and
    // covers x from 87 to 111 and y from 37 to 61.
    const std::int32_t half = (FBrushSize + 1) / 2;
    return TGXRect::FromSize(Point.X - half, Point.Y - half, FBrushSize, FBrushSize);
}

void TGXHandInpaintingTool::UpdateBrushMask() {
    (void)GXBuildPowerDisc(FBrushMask, FBrushSize, 255, 160);
    TGXMaskDrawTool::UpdateBrushMask();
}

void TGXHandInpaintingTool::SetBrushSize(std::int32_t Value) {
    TGXBrushTool::SetBrushSize(Value);
    // While picking, the defect and its magnifier stay fixed, so the side is left alone.
    // UpdateControls also disables the size controls then.
    if (FPicking)
        return;
    const std::int32_t side = FMagnifierSide;
    UpdateMagnifierSize();
    // The loupe is redrawn only when the side really changed and the magnifier box is on screen.
    if (side != FMagnifierSide && FHandFrame && FHandFrame->TargetImage->isVisible())
        ShowLoupe();
}

void TGXHandInpaintingTool::HostGiven() {
    Host()->RequestPanelWidth(IGXToolHost::kDefaultPanelWidth);
}

// ---------------------------------------------------------------------------------------------
// Picking

void TGXHandInpaintingTool::ClickAt() {
    TGXGraphicsView* view = CurrentView();
    if (!view)
        return;
    // A click while picking accepts the source being shown.
    if (FPicking) {
        Accept();
        return;
    }
    const TGXRect defect = BrushRectAt(FCursorPoint);
    TGXRect inside;
    // A square wholly outside the picture is ignored. One partly outside is kept whole, and
    // DrawRect later works from the correlator's clipped DefectRect.
    if (!IntersectRect(inside, defect, view->Document().GetImageRect()))
        return;
    FDefectArea = defect;
    // The source starts on the defect itself until the pointer moves.
    FSourceArea = defect;
    UpdateMagnifierSize();
    // A new operation starts only when this tool has none open on the view's document, so
    // operations never nest.
    if (FDocument != &view->Document() || !view->Document().OperationActive() ||
        view->Document().OperationTool() != this)
        BeginOperation(*view);
    // Not picking yet: the stamp makes the defect model and changes no pixel.
    DrawAt(FDefectArea);
    // Picking starts only if DrawRect built a correlator. Otherwise the operation opened above is
    // closed again at once.
    FPicking = FCorrelator != nullptr;
    if (!FPicking)
        EndOperation();
}

void TGXHandInpaintingTool::Accept() {
    // The source shown is kept: one undo step.
    if (FDocument)
        EndOperation();
    // The accepted point lets ShowLoupe keep the result on the magnifier until the pointer moves
    // more than kRestDistance away.
    FAcceptedPoint = FCursorPoint;
    FAccepted = true;
    FPicking = false;
    // Dropping the correlator makes the next click build a new defect model.
    FCorrelator.reset();
}

void TGXHandInpaintingTool::ShowSource() {
    if (!FPicking || !FCorrelator)
        return;
    TGXGraphicsView* view = CurrentView();
    if (!view)
        return;
    // The source square follows the pointer, while the defect stays where it was stamped.
    FSourceArea = BrushRectAt(FCursorPoint);
    // Reopened when needed, so that each preview draw happens inside this tool's operation on the
    // current document.
    if (FDocument != &view->Document() || !view->Document().OperationActive() ||
        view->Document().OperationTool() != this)
        BeginOperation(*view);
    // Stamping the defect area again, now with FPicking set, makes DrawRect transfer from the new
    // source.
    DrawAt(FDefectArea);
}

void TGXHandInpaintingTool::DrawRect(const TGXRect& Rect) {
    if (!FPicking) {
        // Not picking: a new correlator is built over Rect from the image pixels and the before
        // image.
        FCorrelator = std::make_unique<TAreaCorrelator>(Rect, 1, nullptr, *FImagePixels,
                                                        *FBeforeImage, kRimRadiusSq);
        // Each pixel in Rect that the brush mask gives as non-zero becomes a defect pixel. Pixels
        // where the mask gives no address are skipped.
        for (std::int32_t y = Rect.Top; y < Rect.Bottom; ++y)
            for (std::int32_t x = Rect.Left; x < Rect.Right; ++x)
                if (const std::uint8_t* c = FBrushMask.ValueAddress(x, y); c && *c)
                    FCorrelator->SetDefectPixel(x, y, 1);
        // The areas are built lazily on the first Transfer, so they are only marked stale here.
        FAreasStale = true;
        FStampChanged = false;
        // The whole magnifier is redrawn, margin included, to show the new defect's surroundings.
        DrawDefectMagnifier(true);
        return;
    }
    // Picking with no correlator draws nothing.
    if (!FCorrelator) {
        FStampChanged = false;
        return;
    }
    // The source moves with the defect's clipping at the picture's edge.
    const TGXRect defect = FCorrelator->DefectRect();
    // Example: a defect area starting at (-5, 10) that is clipped to a DefectRect starting at (0,
    // 10) and 20 wide, with the source area at (200, 40), gives a source starting at (205, 40)
    // that is 20 wide.
    const TGXRect source = TGXRect::FromSize(FSourceArea.Left + defect.Left - FDefectArea.Left,
                                             FSourceArea.Top + defect.Top - FDefectArea.Top,
                                             defect.Width(), defect.Height());
    // With Auto on, the correlator chooses the orientation on each redraw and the matching button
    // follows.
    if (FAutoReflection)
        SetAreaReflection(FCorrelator->BestOrientation(source));
    // An adjustment of 2 transfers per channel, and any other value copies.
    Transfer({source.Left, source.Top},
             FAdjustment == 2 ? TTransferType::PerChannel : TTransferType::Copy, FAreaReflection);
    // Only the brush part of the magnifier is redrawn, and the margin keeps what the first stamp
    // drew.
    DrawDefectMagnifier(false);
}

void TGXHandInpaintingTool::Transfer(const TGXPoint& Offset, TTransferType Type, int Orientation) {
    // Built areas are reused across source moves. A new defect, Long Defect or AntiAliasing marks
    // them stale, and the rebuild runs the optional steps in this order.
    if (FAreasStale) {
        FCorrelator->BuildAreas();
        if (FLongDefect)
            FCorrelator->RemoveRimOutliers(kOutlierShare);
        if (FAntiAliasing)
            FCorrelator->ComputeWeights();
        FAreasStale = false;
    }
    FCorrelator->TransferPatch(Offset, Orientation, FAntiAliasing, Type, kDegree);
}

void TGXHandInpaintingTool::Cancel() {
    IGXScriptRecorder* recorder = Recorder();
    // Outside picking there is nothing to cancel, so nothing is recorded.
    if (!FPicking)
        return;
    FPicking = false;
    // The preview goes exactly as it came: no step is made and none is taken back.
    CancelOperation();
    FCorrelator.reset();
    if (recorder) {
        recorder->InsertLine(QStringLiteral("MouseCurvedMove HandInpaintingCancelButton"));
        recorder->InsertLine(QStringLiteral("HandInpaintingCancelButton"));
    }
    // FPicking is false by now, so the loupe again follows the pointer.
    ShowLoupe();
}

void TGXHandInpaintingTool::StepReflection(int Delta) {
    // With Auto on, the correlator picks the orientation and stepping is ignored. Stepping stops
    // at 0 and 7 without wrapping: 7 with Delta 1 stays 7, yet the source is still redrawn.
    if (FAutoReflection)
        return;
    if (Delta > 0 && FAreaReflection < 7)
        SetAreaReflection(FAreaReflection + 1);
    else if (Delta < 0 && FAreaReflection > 0)
        SetAreaReflection(FAreaReflection - 1);
    ShowSource();
}

// ---------------------------------------------------------------------------------------------
// Settings

void TGXHandInpaintingTool::SetAreaReflection(int Value) {
    // Out-of-range values, for example from scripts, are clamped, so 9 becomes 7. Checking a
    // button in the exclusive group unchecks the others.
    FAreaReflection = std::clamp(Value, 0, 7);
    if (FHandFrame)
        SetChecked(FHandFrame->ReflectionButtons[std::size_t(FAreaReflection)], true);
}

void TGXHandInpaintingTool::SetAdjustment(std::int32_t Value) {
    // Any number is stored, but the box shows checked only for 2, and DrawRect transfers per
    // channel only for 2.
    FAdjustment = Value;
    if (FHandFrame)
        SetChecked(FHandFrame->AdjustmentCheckBox, Value == 2);
}

void TGXHandInpaintingTool::SetAutoReflection(bool Value) {
    FAutoReflection = Value;
    if (FHandFrame)
        SetChecked(FHandFrame->AutoReflectionCheckBox, Value);
}

void TGXHandInpaintingTool::SetLongDefect(bool Value) {
    FLongDefect = Value;
    // The next Transfer rebuilds the areas with the new choice.
    FAreasStale = true;
    if (FHandFrame)
        SetChecked(FHandFrame->LongDefectCheckBox, Value);
}

void TGXHandInpaintingTool::SetAntiAliasing(bool Value) {
    FAntiAliasing = Value;
    FAreasStale = true;
    if (FHandFrame)
        SetChecked(FHandFrame->AntiAliasingCheckBox, Value);
}

void TGXHandInpaintingTool::SetOptionsShown(bool Value) {
    if (FHandFrame)
        FHandFrame->OptionsPanel->setVisible(Value);
}

void TGXHandInpaintingTool::Record(const QString& Key, std::int32_t Value) {
    IGXScriptRecorder* recorder = Recorder();
    if (!recorder)
        return;
    // Example: Key "Adjustment" with value 2 gives "MouseCurvedMove HandInpaintingAdjustment",
    // then "HandInpaintingAdjustment 2". The first name is the one RegisterScriptNames gives the
    // box.
    recorder->InsertLine(QStringLiteral("MouseCurvedMove ") + FScriptName + Key);
    recorder->InsertLine(QStringLiteral("%1%2 %3").arg(FScriptName, Key).arg(Value));
}

// ---------------------------------------------------------------------------------------------
// The magnifier

void TGXHandInpaintingTool::UpdateMagnifierSize() {
    FMagnifierSide = GXMagnifierSide(TGXMagnifierBox::kSide, FBrushSize);
}

void TGXHandInpaintingTool::DrawDefectMagnifier(bool WholePicture) {
    TGXGraphicsDocument* document = CurrentDocument();
    if (!FHandFrame || !document || !document->GetImagePixels())
        return;
    // Example: a side of 41 and a brush of 25 give a margin of 8, so the defect sits centred in
    // the magnifier.
    const std::int32_t margin = (FMagnifierSide - FBrushSize) / 2;
    const TGXPoint origin{FDefectArea.Left - margin, FDefectArea.Top - margin};
    TGXMagnifierBox& box = *FHandFrame->TargetImage;
    const TGXPixels& image = *document->GetImagePixels();
    // Only the first stamp magnifies the whole square. Previews redraw just the brush part at
    // (margin, margin).
    if (WholePicture)
        (void)GXMagnify(image, origin, FMagnifierSide, box.Picture());
    else
        GXMagnifyPart(image, origin, TGXRect::FromSize(margin, margin, FBrushSize, FBrushSize),
                      box.Picture());
    box.PictureChanged();
}

void TGXHandInpaintingTool::ShowLoupe() {
    TGXGraphicsDocument* document = CurrentDocument();
    // During picking the magnifier shows the defect, so the loupe leaves it alone.
    if (FPicking || !FLoupe || !FHandFrame || !document)
        return;
    if (FAccepted) {
        // Example: accepted at (100, 100) with the pointer at (102, 102) gives about 2.83, so the
        // result stays shown. Beyond 3 pixels the loupe resumes.
        const double distance = std::hypot(double(FCursorPoint.X - FAcceptedPoint.X),
                                           double(FCursorPoint.Y - FAcceptedPoint.Y));
        if (distance <= kRestDistance)
            return;
        FAccepted = false;
    }
    // Puts the pointer at the middle of the loupe.
    const TGXPoint origin{FCursorPoint.X - FMagnifierSide / 2, FCursorPoint.Y - FMagnifierSide / 2};
    TGXMagnifierBox& box = *FHandFrame->TargetImage;
    // PictureChanged is called only when GXMagnify returns true.
    if (GXMagnify(document->BeforeImage(), origin, FMagnifierSide, box.Picture()))
        box.PictureChanged();
}

// ---------------------------------------------------------------------------------------------
// Framework

void TGXHandInpaintingTool::DocumentOpened(TGXGraphicsDocument* Document) {
    // A new document drops any picking state and blanks the magnifier before the base class takes
    // the document.
    FPicking = false;
    FCorrelator.reset();
    FAccepted = false;
    UpdateMagnifierSize();
    if (FHandFrame) {
        FHandFrame->TargetImage->Picture().Clear();
        FHandFrame->TargetImage->PictureChanged();
    }
    TGXBrushTool::DocumentOpened(Document);
}

void TGXHandInpaintingTool::DocumentClosing(TGXGraphicsDocument* Document) {
    // A preview the user has not accepted goes with the picture; the model holds its pixels.
    if (FDocument && FDocument == Document)
        CancelOperation();
    // Picking state is dropped whichever document closes; the preview is cancelled only when it
    // belongs to the closing one.
    FPicking = false;
    FCorrelator.reset();
    if (FHandFrame) {
        FHandFrame->TargetImage->Picture().Clear();
        FHandFrame->TargetImage->PictureChanged();
    }
}

void TGXHandInpaintingTool::CommitPending(TGXGraphicsDocument& Document) {
    // A pending preview on this document is accepted and so becomes the tool's undo step.
    // Otherwise the brush's own commit runs.
    if (FPicking && FDocument == &Document)
        Accept();
    else
        TGXBrushTool::CommitPending(Document);
}

void TGXHandInpaintingTool::UpdateControls() {
    TGXBrushTool::UpdateControls();
    if (!FHandFrame)
        return;
    TGXHandInpaintingFrame& frame = *FHandFrame;
    const bool enabled = frame.FrameEnabled();
    frame.SizeLabel->setText(LocalPlainText(154, "Size") + QStringLiteral(": ") +
                             QString::number(FBrushSize));
    // The size controls are off while picking, because the defect's size is fixed then. Cancel is
    // on only while picking.
    frame.SizeLabel->setEnabled(enabled && !FPicking);
    frame.SizeTrackBar->setEnabled(enabled && !FPicking);
    frame.CancelButton->setEnabled(enabled && FPicking);
}

void TGXHandInpaintingTool::Localize() {
    LocalizeButton(2450, "Hand Inpainting");
}

void TGXHandInpaintingTool::LoadSettings(TGXSDFReader& Reader) {
    if (!Reader.EnterNode(1, kSettingsGuid))
        return;
    ReadBrushSettings(Reader);
    std::int32_t value = 0;
    // The check box sets 2 or 0.
    if (Reader.ReadInteger(kAdjustmentValue, value))
        SetAdjustment(value != 0 ? 2 : 0);
    if (Reader.ReadInteger(kAreaReflectionValue, value))
        SetAreaReflection(std::clamp(value, std::int32_t{0}, std::int32_t{7}));
    bool flag = false;
    if (Reader.ReadBoolean(kAutoReflectionValue, flag))
        SetAutoReflection(flag);
    if (Reader.ReadBoolean(kLongDefectValue, flag))
        SetLongDefect(flag);
    if (Reader.ReadBoolean(kAntiAliasingValue, flag))
        SetAntiAliasing(flag);
    Reader.LeaveNode();
}

void TGXHandInpaintingTool::SaveSettings(TGXSDFWriter& Writer) {
    // Writes the same ids that LoadSettings reads, inside one node under kSettingsGuid.
    Writer.BeginNode(1, kSettingsGuid);
    WriteBrushSettings(Writer);
    Writer.WriteInteger(kAdjustmentValue, FAdjustment);
    Writer.WriteBoolean(kAutoReflectionValue, FAutoReflection);
    Writer.WriteInteger(kAreaReflectionValue, FAreaReflection);
    Writer.WriteBoolean(kLongDefectValue, FLongDefect);
    Writer.WriteBoolean(kAntiAliasingValue, FAntiAliasing);
    Writer.EndNode();
}

void TGXHandInpaintingTool::RegisterScriptNames(IGXDemoRegistry& Names) {
    TGXBrushTool::RegisterScriptNames(Names);
    // Run answers whether the command takes the line (the number settings need a number).
    const auto command = [&](const char* Word, std::function<bool(bool, std::int32_t)> Run) {
        RegisterNumberCommand(Names, Word, std::move(Run));
    };
    // Adjustment and AreaReflection need a number and refuse a bare command. A script's adjustment
    // is stored as given, so 1 leaves the box unchecked.
    command("Adjustment", [this](bool N, std::int32_t V) {
        if (N)
            SetAdjustment(V);
        return N;
    });
    command("AreaReflection", [this](bool N, std::int32_t V) {
        if (N)
            SetAreaReflection(V);
        return N;
    });
    // The flags treat a missing number as off, so a bare "AutoReflection" clears it.
    command("AutoReflection", [this](bool N, std::int32_t V) {
        SetAutoReflection(N && V != 0);
        return true;
    });
    command("LongDefect", [this](bool N, std::int32_t V) {
        SetLongDefect(N && V != 0);
        return true;
    });
    command("AntiAliasing", [this](bool N, std::int32_t V) {
        SetAntiAliasing(N && V != 0);
        return true;
    });
    // Always accepted. Cancel itself does nothing outside picking.
    command("CancelButton", [this](bool, std::int32_t) {
        Cancel();
        return true;
    });
    // Widgets are registered as FScriptName plus the word, which are the names Record moves the
    // pointer to.
    TGXHandInpaintingFrame& frame = *FHandFrame;
    const std::pair<const char*, QWidget*> targets[] = {
        {"TargetImage", frame.TargetImage},       {"CancelButton", frame.CancelButton},
        {"Adjustment", frame.AdjustmentCheckBox}, {"AutoReflection", frame.AutoReflectionCheckBox},
        {"LongDefect", frame.LongDefectCheckBox}, {"AntiAliasing", frame.AntiAliasingCheckBox},
    };
    for (const auto& [word, widget] : targets)
        Names.RegisterComponent(FScriptName + QLatin1String(word), widget);
    // The orientation buttons are registered by their script names, which match the lines recorded
    // by the group's handler.
    for (std::size_t k = 0; k < frame.ReflectionButtons.size(); ++k)
        Names.RegisterComponent(FScriptName +
                                    QLatin1String(TGXHandInpaintingFrame::kReflectionNames[k]),
                                frame.ReflectionButtons[k]);
}

// ---------------------------------------------------------------------------------------------
// TGXHandInpaintingToolControl

bool TGXHandInpaintingToolControl::MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers,
                                             const TGXPoint& Point) {
    if (!FActive)
        return false;
    // Any press moves the tool's cursor point, but only the left button clicks. Every press is
    // claimed while active.
    Hand().SetCursorPoint(View().ViewToImage(QPoint(Point.X, Point.Y)));
    if (Button == Qt::LeftButton)
        Hand().ClickAt();
    return true;
}

bool TGXHandInpaintingToolControl::MouseMove(Qt::KeyboardModifiers Shift, const TGXPoint& Point) {
    if (!FActive)
        return false;
    TGXHandInpaintingTool& tool = Hand();
    tool.SetCursorPoint(View().ViewToImage(QPoint(Point.X, Point.Y)));
    if (tool.Picking())
        tool.ShowSource();
    else
        tool.ShowLoupe();
    // The base move then puts the brush outline at the pointer.
    return TGXBrushToolControl::MouseMove(Shift, Point);
}

bool TGXHandInpaintingToolControl::MouseUp(Qt::MouseButton, Qt::KeyboardModifiers,
                                           const TGXPoint&) {
    // Releases are claimed while active, so the base's release stamping never runs here.
    return FActive;
}

bool TGXHandInpaintingToolControl::MouseWheel(Qt::KeyboardModifiers Shift, int Delta,
                                              const TGXPoint& Point) {
    if (!FActive)
        return false;
    // While picking, the wheel steps the orientation one at a time. Otherwise it sizes the brush
    // through the base.
    if (Hand().Picking()) {
        Hand().StepReflection(Delta > 0 ? 1 : -1);
        return true;
    }
    return TGXBrushToolControl::MouseWheel(Shift, Delta, Point);
}

bool TGXHandInpaintingToolControl::KeyDown(int Key, Qt::KeyboardModifiers Shift) {
    if (!FActive)
        return false;
    TGXHandInpaintingTool& tool = Hand();
    const bool control = Shift & Qt::ControlModifier;
    // Ctrl+A, Ctrl+N and Ctrl+R toggle Adjustment, AntiAliasing and Auto. The preview is then
    // redrawn, which ShowSource skips outside picking.
    if (control && (Key == Qt::Key_A || Key == Qt::Key_N || Key == Qt::Key_R)) {
        if (Key == Qt::Key_A)
            tool.SetAdjustment(tool.Adjustment() == 2 ? 0 : 2);
        else if (Key == Qt::Key_N)
            tool.SetAntiAliasing(!tool.AntiAliasing());
        else
            tool.SetAutoReflection(!tool.AutoReflection());
        tool.ShowSource();
        return true;
    }
    // Ctrl+Z and Escape cancel only a preview; outside picking they are not taken.
    if ((control && Key == Qt::Key_Z) || Key == Qt::Key_Escape) {
        if (!tool.Picking())
            return false;
        tool.Cancel();
        return true;
    }
    // Enter acts like a click at the last cursor point, starting or accepting a pick.
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
        tool.ClickAt();
        return true;
    }
    const bool arrow =
        Key == Qt::Key_Left || Key == Qt::Key_Right || Key == Qt::Key_Up || Key == Qt::Key_Down;
    // While picking, Ctrl with an arrow steps the orientation, Up and Right forward. Otherwise it
    // sizes the brush through the base.
    if (control && arrow) {
        if (!tool.Picking())
            return TGXBrushToolControl::KeyDown(Key, Shift);
        tool.StepReflection(Key == Qt::Key_Up || Key == Qt::Key_Right ? 1 : -1);
        return true;
    }
    // Other keys, plain arrows included, go to GXNudgePointer, whose result says whether the key
    // was taken.
    return GXNudgePointer(Key, Shift);
}
