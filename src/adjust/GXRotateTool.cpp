/*
 * Implements the rotation tool: quarter turns and mirrors, either run at once or chosen by radio
 * button with a thumbnail preview, plus straightening by a small angle. A quarter turn changes the
 * document in place between BeginOperation and EndOperation. Commit then adds a
 * TGXRotateCommandState that stores only the operation and undoes it by applying the inverse.
 * Straightening first adds a TGXStraightenCommandState holding copies of the pictures, then turns
 * them with Straighten, and undoes at once on failure. TGXRotateToolControl draws the turned
 * picture over each view with the kept area and a grid, and in horizon mode turns a dragged line
 * into an angle. ShowAngle pushes the tool's state into the frame under FShowingAngle, so the
 * signal handlers ignore those changes. Every user action also goes to the script recorder through
 * Record.
 */
#include "adjust/GXRotateTool.h"

#include "adjust/GXRotateFrame.h"
#include "adjust/GXStraightenFill.h"
#include "adjust/core/GXCropGeometry.h"
#include "adjust/core/GXStraighten.h"
#include "app/GXBusyCursor.h"
#include "app/GXLocalText.h"
#include "app/GXPaintBox.h"
#include "editor/GXGraphicsView.h"
#include "editor/GXToolHost.h"
#include "gxl/core/GXProperties.h"
#include "gxl/core/GXSDFReader.h"
#include "gxl/core/GXSDFWriter.h"
#include "gxl/imaging/GXLosslessJpeg.h"
#include "gxl/view/GXView.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <algorithm>
#include <cmath>

// Identifies the tool's node, at version 1, in the settings that LoadSettings and SaveSettings
// read and write.
const TGXGuid TGXRotateTool::kSettingsGuid =
    TGXGuid::FromString("{6A9BBD0E-3B8B-4C2D-86AF-56FF8BCBC638}");

namespace {

// Ids of the values inside the settings node. Saved settings store these numbers, so changing them
// would read old values into the wrong fields.
enum TValue : std::uint32_t {
    kOptionsValue = 1,
    kOperationValue,
    kFillCornersValue,
    kKeepProportionsValue
};

// The preview's longest side at most, in pixels: larger views show it scaled up.
constexpr std::int32_t kMaxPreviewSide = 2400;

// A real number at Position of a script line; false for anything else.
bool RealParam(const TGXCustomProperties& Params, int Position, double& Value) {
    // A negative index means the script line has no parameter at that position.
    const int index = Params.IndexOf(Position);
    if (index < 0)
        return false;
    const TGXVariant v = Params.GetVariant(index);
    // Both an integer and a real are accepted, so "RotationAngle 3" gives 3.0.
    if (const auto* i = std::get_if<std::int32_t>(&v))
        Value = *i;
    else if (const auto* d = std::get_if<double>(&v))
        Value = *d;
    else
        return false;
    // An infinite or NaN value is stored in Value, but the call still reports failure.
    return std::isfinite(Value);
}

// Indexed by TOperation: 0 is None, then Left, Right, Horizontal and Vertical, the same order as
// the radios table in ChooseOperation. The text is appended to FScriptName, so Left records
// "RotationLeft".
const char* const kSuffixes[] = {"", "Left", "Right", "Horizontal", "Vertical"};

} // namespace

TGXRotateTool::TGXRotateTool() {
    FScriptName = QStringLiteral("Rotation");
    SetControlClass<TGXRotateToolControl>();
    AddToolButton(QStringLiteral("Right"), QKeySequence(Qt::Key_T));
    FRotateFrame = CreateFrame<TGXRotateFrame>();
    TGXRotateFrame& frame = *FRotateFrame;
    // Each direct button records a pointer move to its component and then the command of the same
    // name, and only after that runs the operation.
    const auto direct = [this](QPushButton* Button, TOperation Operation) {
        connect(Button, &QPushButton::clicked, this, [this, Operation] {
            const QString suffix = QLatin1String(kSuffixes[Operation]);
            Record(suffix, suffix);
            Run(Operation);
        });
    };
    direct(frame.RotateLeftButton, Left);
    direct(frame.RotateRightButton, Right);
    direct(frame.FlipHorizontalButton, Horizontal);
    direct(frame.FlipVerticalButton, Vertical);
    const std::pair<QRadioButton*, const char*> radios[] = {
        {frame.RotateLeftRadioButton, "LeftOption"},
        {frame.RotateRightRadioButton, "RightOption"},
        {frame.FlipHorizontalRadioButton, "HorizontalOption"},
        {frame.FlipVerticalRadioButton, "VerticalOption"}};
    // Only the radio button that becomes checked acts. The one unchecked at the same moment sends
    // toggled(false) and is ignored, so one switch gives one caption change, one recorded line and
    // one preview rebuild.
    for (const auto& [radio, word] : radios)
        connect(radio, &QRadioButton::toggled, this, [this, radio, word](bool Checked) {
            if (!Checked)
                return;
            FRotateFrame->RotateButton->setText(radio->text());
            const QString option = QLatin1String(word);
            Record(option, option);
            RebuildPreview();
        });
    connect(frame.RotateButton, &QPushButton::clicked, this, [this] {
        Record(QStringLiteral("Perform"), QStringLiteral("Perform"));
        PerformChosen();
    });
    connect(frame.ShowOptions, &QToolButton::clicked, this,
            [this] { SetOptionsShown(!FOptionsShown); });
    connect(frame.DemoLink, &QToolButton::clicked, this, [this] { PlayDemo("6"); });
    // ShowAngle sets the field while FShowingAngle is true. Without this guard, that change would
    // re-enter SetAngle and record a line no user made. The recorded value is FAngle after
    // clamping, not the raw entry.
    connect(frame.AngleEdit, &QDoubleSpinBox::valueChanged, this, [this](double Value) {
        if (FShowingAngle)
            return;
        SetAngle(Value);
        if (IGXScriptRecorder* recorder = Recorder())
            recorder->InsertLine(QStringLiteral("%1Angle %2").arg(FScriptName).arg(FAngle));
    });
    // Converts slider steps back to degrees, the inverse of the rounding in ShowAngle.
    connect(frame.AngleSlider, &QSlider::valueChanged, this, [this](int Tenths) {
        if (FShowingAngle)
            return;
        SetAngle(Tenths * kGXStraightenStep);
        if (IGXScriptRecorder* recorder = Recorder())
            recorder->InsertLine(QStringLiteral("%1Angle %2").arg(FScriptName).arg(FAngle));
    });
    // Like the angle handlers, the three toggles ignore changes made by ShowAngle and record one
    // command line with 1 or 0.
    connect(frame.HorizonButton, &QPushButton::toggled, this, [this](bool Checked) {
        if (FShowingAngle)
            return;
        SetHorizonMode(Checked);
        Record(QStringLiteral("Horizon"),
               Checked ? QStringLiteral("HorizonMode 1") : QStringLiteral("HorizonMode 0"));
    });
    connect(frame.FillCornersCheckBox, &QCheckBox::toggled, this, [this](bool Checked) {
        if (FShowingAngle)
            return;
        SetFillCorners(Checked);
        Record(QStringLiteral("FillCorners"),
               Checked ? QStringLiteral("FillCorners 1") : QStringLiteral("FillCorners 0"));
    });
    connect(frame.KeepProportionsCheckBox, &QCheckBox::toggled, this, [this](bool Checked) {
        if (FShowingAngle)
            return;
        SetKeepProportions(Checked);
        Record(QStringLiteral("KeepProportions"),
               Checked ? QStringLiteral("KeepProportions 1") : QStringLiteral("KeepProportions 0"));
    });
    connect(frame.StraightenButton, &QPushButton::clicked, this, [this] {
        Record(QStringLiteral("Straighten"), QStringLiteral("Straighten"));
        StraightenNow();
    });
    // Reset is recorded as an "Angle 0" command, which a script replays through RotationAngle.
    connect(frame.ResetAngleButton, &QPushButton::clicked, this, [this] {
        Record(QStringLiteral("ResetAngle"), QStringLiteral("Angle 0"));
        SetAngle(0);
    });
    // Puts the starting angle and options into the frame. FShowingAngle keeps this from being
    // recorded.
    ShowAngle();
    // Draws a one-pixel border, then centres the preview. For example, a 148×100 preview in the
    // 176×150 box lands at (14, 25). The QImage wraps the preview's pixel rows without copying
    // them, as three bytes per pixel in blue, green, red order.
    frame.ThumbnailView->SetPaintHandler([this](QPainter& Painter) {
        const QRect box = FRotateFrame->ThumbnailView->rect();
        Painter.drawRect(box.adjusted(0, 0, -1, -1));
        const TGXPixels* pixels = FPreview ? FPreview->GetPixels() : nullptr;
        if (!pixels)
            return;
        const QImage image(pixels->Data(), pixels->Width(), pixels->Height(), pixels->Stride(),
                           QImage::Format_BGR888);
        Painter.drawImage((box.width() - pixels->Width()) / 2,
                          (box.height() - pixels->Height()) / 2, image);
    });
}

void TGXRotateTool::HostGiven() {
    // The quarter turns and mirrors from the keyboard, whatever tool is current.
    const auto item = [this](int Text, const char* Default, QKeySequence Key,
                             std::function<void()> Handler) {
        // The third argument is true only for the first item added. Items whose action comes back
        // null are not kept, so UpdateControls and Localize touch only actions that exist.
        QAction* action = Host()->AddEditMenuItem(LocalText(Text, Default), Key, FMenuItems.empty(),
                                                  std::move(Handler));
        if (action)
            FMenuItems.push_back({action, Text, Default});
    };
    item(2026, "Rotate &Left", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L),
         [this] { RotateLeftNow(); });
    item(2025, "Rotate &Right", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R),
         [this] { RotateRightNow(); });
    item(2110, "Flip Hori&zontal", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H),
         [this] { FlipHorizontalNow(); });
    item(2109, "Flip Ver&tical", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V),
         [this] { FlipVerticalNow(); });
}

// Records two lines: a pointer move to the component named FScriptName plus Target, then
// FScriptName plus Command. Nothing is recorded while no recorder is attached.
void TGXRotateTool::Record(const QString& Target, const QString& Command) {
    IGXScriptRecorder* recorder = Recorder();
    if (!recorder)
        return;
    recorder->InsertLine(QStringLiteral("MouseCurvedMove ") + FScriptName + Target);
    recorder->InsertLine(FScriptName + Command);
}

// Returns the document's own result for the four operations. None or any other value leaves the
// document untouched and gives false. The undo step uses this same function with the inverse
// operation.
bool TGXRotateTool::Transform(TGXGraphicsDocument& Document, int Operation) {
    switch (Operation) {
    case Left:
        return Document.RotateLeft();
    case Right:
        return Document.RotateRight();
    case Horizontal:
        return Document.FlipHorizontal();
    case Vertical:
        return Document.FlipVertical();
    default:
        return false;
    }
}

void TGXRotateTool::Run(TOperation Operation) {
    IGXToolHost* host = Host();
    TGXGraphicsView* view = CurrentView();
    // Not in a host's window: the host's picture keeps its shape.
    if (!view || !host->CanUseTool(this) || !Enabled())
        return;
    // The busy cursor lasts until the end of the method.
    const TGXBusyCursor busy;
    // FOperation and FTransformed are set inside the operation bracket, and Commit reads them to
    // add the undo step. A failed turn leaves FTransformed false, so no step is added for it.
    BeginOperation(*view);
    FOperation = Operation;
    FTransformed = Transform(view->Document(), Operation);
    if (!FTransformed)
        host->ShowError(LocalText(1066, "There is not enough memory to turn the picture."));
    // The thumbnail is made again from the changed picture, and the preview then applies the
    // chosen operation to that new thumbnail.
    RebuildThumbnail(&view->Document());
    RebuildPreview();
    EndOperation();
}

// Clearing FTransformed afterwards keeps a second Commit from adding the same step twice.
void TGXRotateTool::Commit() {
    // The step is the operation itself; its pixels are never copied.
    if (FDocument && FTransformed && FOperation != None)
        (void)FDocument->AddCommandState(
            std::make_unique<TGXRotateCommandState>(this, *FDocument, FOperation));
    FTransformed = false;
}

// The first checked radio button wins. None comes back only when none is checked.
TGXRotateTool::TOperation TGXRotateTool::ChosenOperation() const {
    const TGXRotateFrame& frame = *FRotateFrame;
    if (frame.RotateLeftRadioButton->isChecked())
        return Left;
    if (frame.RotateRightRadioButton->isChecked())
        return Right;
    if (frame.FlipHorizontalRadioButton->isChecked())
        return Horizontal;
    if (frame.FlipVerticalRadioButton->isChecked())
        return Vertical;
    return None;
}

// The table is indexed by TOperation, and None maps to null, so choosing None changes nothing.
// Operation must lie within None..Vertical, which is why LoadSettings clamps. Checking a radio
// button fires its toggled handler, which records the choice and rebuilds the preview.
void TGXRotateTool::ChooseOperation(TOperation Operation) {
    const TGXRotateFrame& frame = *FRotateFrame;
    QRadioButton* const radios[] = {nullptr, frame.RotateLeftRadioButton,
                                    frame.RotateRightRadioButton, frame.FlipHorizontalRadioButton,
                                    frame.FlipVerticalRadioButton};
    if (QRadioButton* radio = radios[Operation])
        radio->setChecked(true);
}

// The preview is rebuilt even when no operation was chosen.
void TGXRotateTool::PerformChosen() {
    if (const TOperation operation = ChosenOperation(); operation != None)
        Run(operation);
    RebuildPreview();
}

// The preview is built only when the group becomes visible, because both rebuilds skip a hidden
// preview. The change is recorded whatever the caller, so loaded settings and script commands are
// recorded too.
void TGXRotateTool::SetOptionsShown(bool Value) {
    FOptionsShown = Value;
    FRotateFrame->SetOptionsShown(Value);
    if (Value)
        RebuildPreview();
    Record(QStringLiteral("Options"),
           Value ? QStringLiteral("ShowOptions") : QStringLiteral("HideOptions"));
}

// Clearing first means an inactive tool or a hidden preview keeps no stale thumbnail.
// RebuildPreview makes it again when it is next needed. The side asked for is 148: two less than
// the smaller of 176 and 150, which leaves room for the one-pixel border.
void TGXRotateTool::RebuildThumbnail(const TGXGraphicsDocument* Document) {
    FThumbnail.reset();
    if (!Document || !FActive || !FRotateFrame->PreviewControl->isVisibleTo(FRotateFrame))
        return;
    const int side = std::min(TGXRotateFrame::kViewWidth, TGXRotateFrame::kViewHeight) - 2;
    FThumbnail = Document->ScaledCopy(side);
}

// While the tool is inactive or the preview is hidden, the old preview is left as it is and
// nothing repaints.
void TGXRotateTool::RebuildPreview() {
    if (!FActive || !FRotateFrame->PreviewControl->isVisibleTo(FRotateFrame))
        return;
    FPreview.reset();
    if (!FThumbnail) {
        RebuildThumbnail(CurrentDocument());
    }
    if (FThumbnail) {
        // The preview is a copy of the thumbnail with the chosen operation applied. If the copy or
        // the operation fails, the preview is dropped and the box shows only its border.
        FPreview = FThumbnail->Clone();
        bool done = true;
        if (FPreview)
            switch (ChosenOperation()) {
            case Left:
                done = FPreview->RotateLeft();
                break;
            case Right:
                done = FPreview->RotateRight();
                break;
            case Horizontal:
                done = FPreview->FlipHorizontal();
                break;
            case Vertical:
                done = FPreview->FlipVertical();
                break;
            default:
                break;
            }
        if (!done)
            FPreview.reset();
    }
    FRotateFrame->ThumbnailView->update();
}

// After the base activation, the thumbnail is made from the current document. It is not made while
// the tool is inactive.
void TGXRotateTool::Activate() {
    TGXGraphicsTool::Activate();
    RebuildThumbnail(CurrentDocument());
    RebuildPreview();
}

void TGXRotateTool::DocumentOpened(TGXGraphicsDocument* Document) {
    // Drops each view control's cached scaled and turned picture before the new document is shown.
    AreaChanged(Document, nullptr, {});
    RebuildThumbnail(Document);
    TGXGraphicsTool::DocumentOpened(Document);
}

// Component names let recorded pointer moves find their widgets. The option and Perform commands
// click the real widgets, so their handlers record and rebuild the preview as a user's click
// would. The direct commands call the RotateLeftNow family of methods instead.
void TGXRotateTool::RegisterScriptNames(IGXDemoRegistry& Names) {
    TGXGraphicsTool::RegisterScriptNames(Names);
    TGXRotateFrame& frame = *FRotateFrame;
    Names.RegisterComponent(QStringLiteral("RotationView"), frame.ThumbnailView);
    Names.RegisterComponent(QStringLiteral("RotationRightOption"), frame.RotateRightRadioButton);
    Names.RegisterComponent(QStringLiteral("RotationLeftOption"), frame.RotateLeftRadioButton);
    Names.RegisterComponent(QStringLiteral("RotationHorizontalOption"),
                            frame.FlipHorizontalRadioButton);
    Names.RegisterComponent(QStringLiteral("RotationVerticalOption"),
                            frame.FlipVerticalRadioButton);
    Names.RegisterComponent(QStringLiteral("RotationRight"), frame.RotateRightButton);
    Names.RegisterComponent(QStringLiteral("RotationLeft"), frame.RotateLeftButton);
    Names.RegisterComponent(QStringLiteral("RotationHorizontal"), frame.FlipHorizontalButton);
    Names.RegisterComponent(QStringLiteral("RotationVertical"), frame.FlipVerticalButton);
    Names.RegisterComponent(QStringLiteral("RotationPerform"), frame.RotateButton);
    Names.RegisterComponent(QStringLiteral("RotationOptions"), frame.ShowOptions);
    Names.RegisterCommand(QStringLiteral("RotationRightOption"),
                          [this] { FRotateFrame->RotateRightRadioButton->click(); });
    Names.RegisterCommand(QStringLiteral("RotationLeftOption"),
                          [this] { FRotateFrame->RotateLeftRadioButton->click(); });
    Names.RegisterCommand(QStringLiteral("RotationHorizontalOption"),
                          [this] { FRotateFrame->FlipHorizontalRadioButton->click(); });
    Names.RegisterCommand(QStringLiteral("RotationVerticalOption"),
                          [this] { FRotateFrame->FlipVerticalRadioButton->click(); });
    Names.RegisterCommand(QStringLiteral("RotationPerform"),
                          [this] { FRotateFrame->RotateButton->click(); });
    Names.RegisterCommand(QStringLiteral("RotationRight"), [this] { RotateRightNow(); });
    Names.RegisterCommand(QStringLiteral("RotationLeft"), [this] { RotateLeftNow(); });
    Names.RegisterCommand(QStringLiteral("RotationHorizontal"), [this] { FlipHorizontalNow(); });
    Names.RegisterCommand(QStringLiteral("RotationVertical"), [this] { FlipVerticalNow(); });
    Names.RegisterBooleanCommand(QStringLiteral("RotationShowOptions"), true,
                                 [this](bool V) { SetOptionsShown(V); });
    Names.RegisterBooleanCommand(QStringLiteral("RotationHideOptions"), false,
                                 [this](bool V) { SetOptionsShown(V); });
    Names.RegisterComponent(QStringLiteral("RotationAngle"), frame.AngleEdit);
    Names.RegisterComponent(QStringLiteral("RotationAngleSlider"), frame.AngleSlider);
    Names.RegisterComponent(QStringLiteral("RotationHorizon"), frame.HorizonButton);
    Names.RegisterComponent(QStringLiteral("RotationFillCorners"), frame.FillCornersCheckBox);
    Names.RegisterComponent(QStringLiteral("RotationKeepProportions"),
                            frame.KeepProportionsCheckBox);
    Names.RegisterComponent(QStringLiteral("RotationStraighten"), frame.StraightenButton);
    Names.RegisterComponent(QStringLiteral("RotationResetAngle"), frame.ResetAngleButton);
    // Returns the reason as text when the angle is missing or outside the limit, and an empty
    // string when it was taken. For example, "RotationAngle 50" is refused with its value in the
    // message.
    Names.RegisterCheckedScriptCommand(
        QStringLiteral("RotationAngle"), [this](const TGXCustomProperties& Params) {
            double degrees = 0;
            if (!RealParam(Params, 0, degrees))
                return QStringLiteral("RotationAngle needs the angle in degrees.");
            if (std::fabs(degrees) > kGXMaxStraightenAngle)
                return QStringLiteral("The straightening angle must be -45 to 45 degrees, not %1.")
                    .arg(degrees);
            SetAngle(degrees);
            return QString();
        });
    Names.RegisterBooleanCommand(QStringLiteral("RotationHorizonMode"), true,
                                 [this](bool V) { SetHorizonMode(V); });
    Names.RegisterBooleanCommand(QStringLiteral("RotationFillCorners"), true,
                                 [this](bool V) { SetFillCorners(V); });
    Names.RegisterBooleanCommand(QStringLiteral("RotationKeepProportions"), true,
                                 [this](bool V) { SetKeepProportions(V); });
    Names.RegisterCommand(QStringLiteral("RotationStraighten"), [this] { StraightenNow(); });
}

void TGXRotateTool::UpdateControls() {
    TGXGraphicsTool::UpdateControls();
    IGXToolHost* host = Host();
    // Menu items stay visible while the tool is enabled, but they are enabled only when the host
    // can use the tool as well.
    const bool usable = host && Enabled() && host->CanUseTool(this);
    for (const TMenuItem& item : FMenuItems) {
        item.Action->setEnabled(usable);
        item.Action->setVisible(Enabled());
    }
}

void TGXRotateTool::Localize() {
    LocalizeButton(2024, "Rotation && Flip");
    // Each menu item's text is looked up again from its stored text number and default.
    for (const TMenuItem& item : FMenuItems)
        item.Action->setText(LocalText(item.Text, item.Default));
}

// A value missing from the node keeps its current setting. A missing node leaves every setting as
// it is.
void TGXRotateTool::LoadSettings(TGXSDFReader& Reader) {
    if (!Reader.EnterNode(1, kSettingsGuid))
        return;
    bool shown = FOptionsShown;
    if (Reader.ReadBoolean(kOptionsValue, shown))
        SetOptionsShown(shown);
    bool fill = FFillCorners;
    if (Reader.ReadBoolean(kFillCornersValue, fill))
        SetFillCorners(fill);
    bool proportions = FKeepProportions;
    if (Reader.ReadBoolean(kKeepProportionsValue, proportions))
        SetKeepProportions(proportions);
    std::int32_t operation = None;
    // Clamping keeps a stored number from indexing past the radios table in ChooseOperation. For
    // example, 9 becomes Vertical, and -3 becomes None, which changes nothing.
    if (Reader.ReadInteger(kOperationValue, operation))
        ChooseOperation(
            static_cast<TOperation>(std::clamp<std::int32_t>(operation, None, Vertical)));
    Reader.LeaveNode();
}

void TGXRotateTool::SaveSettings(TGXSDFWriter& Writer) {
    Writer.BeginNode(1, kSettingsGuid);
    Writer.WriteBoolean(kOptionsValue, FOptionsShown);
    // Stores the chosen radio button, not the operation last carried out.
    Writer.WriteInteger(kOperationValue, ChosenOperation());
    Writer.WriteBoolean(kFillCornersValue, FFillCorners);
    Writer.WriteBoolean(kKeepProportionsValue, FKeepProportions);
    Writer.EndNode();
}

void TGXRotateTool::ShowAngle() {
    FShowingAngle = true;
    TGXRotateFrame& frame = *FRotateFrame;
    frame.AngleEdit->setValue(FAngle);
    // Rounds to the nearest slider step. With 0.1° steps, 2.46° puts the slider at 25.
    frame.AngleSlider->setValue(static_cast<int>(std::lround(FAngle / kGXStraightenStep)));
    frame.HorizonButton->setChecked(FHorizonMode);
    frame.FillCornersCheckBox->setChecked(FFillCorners);
    frame.KeepProportionsCheckBox->setChecked(FKeepProportions);
    // A kept canvas is not cut.
    frame.KeepProportionsCheckBox->setEnabled(!FFillCorners);
    // A zero angle has nothing to straighten or reset, so both buttons are off.
    frame.StraightenButton->setEnabled(FAngle != 0);
    frame.ResetAngleButton->setEnabled(FAngle != 0);
    FShowingAngle = false;
}

void TGXRotateTool::AreaChanged(TGXGraphicsDocument*, TGXGraphicsTool*, const TGXRect&) {
    // Casts each control to TGXRotateToolControl, the control class set in the constructor.
    for (TGXGraphicsToolControl* control : FControls)
        static_cast<TGXRotateToolControl*>(control)->ForgetPicture();
}

void TGXRotateTool::RefreshViews() {
    for (TGXGraphicsToolControl* control : FControls)
        static_cast<TGXRotateToolControl*>(control)->Refresh();
}

void TGXRotateTool::SetAngle(double Degrees) {
    if (!std::isfinite(Degrees))
        return;
    // Out-of-range angles are clamped rather than refused; with a 45° limit, 60 becomes 45. NaN
    // and infinities are ignored and leave the angle as it was.
    FAngle = std::clamp(Degrees, -kGXMaxStraightenAngle, kGXMaxStraightenAngle);
    // A whole zero: -0 and rounding leftovers straighten nothing.
    if (std::fabs(FAngle) < 1e-9)
        FAngle = 0;
    ShowAngle();
    // Repaints each view so its overlay shows the turned picture at the new angle.
    RefreshViews();
}

void TGXRotateTool::SetFillCorners(bool Value) {
    FFillCorners = Value;
    ShowAngle();
    RefreshViews();
}

void TGXRotateTool::SetKeepProportions(bool Value) {
    FKeepProportions = Value;
    ShowAngle();
    RefreshViews();
}

TGXRotateTool::TStraightenFit TGXRotateTool::Fit() const {
    // Filling the corners takes precedence over keeping proportions. ShowAngle disables the
    // proportions box in that case.
    return FFillCorners       ? TStraightenFit::Fill
           : FKeepProportions ? TStraightenFit::Proportional
                              : TStraightenFit::Largest;
}

void TGXRotateTool::StraightenedSize(std::int32_t Width, std::int32_t Height, double Degrees,
                                     TStraightenFit Fit, std::int32_t& NewWidth,
                                     std::int32_t& NewHeight) {
    // Fill keeps the picture's own size; the other two fits shrink it to an upright rectangle
    // inside the turned picture.
    NewWidth = Width, NewHeight = Height;
    if (Fit == TStraightenFit::Largest)
        GXLargestUprightSize(Width, Height, Degrees, NewWidth, NewHeight);
    else if (Fit == TStraightenFit::Proportional)
        GXProportionalUprightSize(Width, Height, Degrees, NewWidth, NewHeight);
}

void TGXRotateTool::SetHorizonMode(bool Value) {
    FHorizonMode = Value;
    ShowAngle();
    RefreshViews();
}

void TGXRotateTool::LevelLine(double X1, double Y1, double X2, double Y2) {
    // Leaves horizon mode before setting the angle, so the overlay stops taking drags and shows
    // the turned picture. SetAngle unchecks the horizon button under FShowingAngle, so no separate
    // HorizonMode line is recorded.
    FHorizonMode = false;
    SetAngle(GXLevelingAngle(X1, Y1, X2, Y2));
    if (IGXScriptRecorder* recorder = Recorder())
        recorder->InsertLine(QStringLiteral("%1Angle %2").arg(FScriptName).arg(FAngle));
}

void TGXRotateTool::StraightenNow() {
    IGXToolHost* host = Host();
    TGXGraphicsView* view = CurrentView();
    // A zero angle is no operation, and nothing is recorded for it.
    if (!view || !host || !host->CanUseTool(this) || !Enabled() || FAngle == 0)
        return;
    TGXGraphicsDocument& document = view->Document();
    const TGXBusyCursor busy;
    BeginOperation(*view);
    // The step first: it keeps the pictures as they are now, so that a failure can go back.
    int unfilled = 0;
    // Create gives null when the pictures can't be saved, and the step not being added leads to
    // the same memory message.
    if (document.AddCommandState(
            TGXStraightenCommandState::Create(this, document, FAngle, Fit()))) {
        if (!Straighten(document, FAngle, Fit(), &unfilled)) {
            // Undoes the step just added, which puts back the pictures it saved.
            document.History().Undo();
            host->ShowError(
                LocalText(1455, "There is not enough memory to straighten the picture."));
        } else if (unfilled != 0) {
            host->ShowError(LocalText(
                1456, "Some corners could not be filled and stay black; the step can be undone."));
        }
    } else {
        host->ShowError(LocalText(1455, "There is not enough memory to straighten the picture."));
    }
    EndOperation();
    // The angle returns to zero after each attempt, whether it worked or not, and the overlay's
    // cached turned picture is dropped.
    FAngle = 0;
    ShowAngle();
    RebuildThumbnail(&document);
    RebuildPreview();
    AreaChanged(&document, this, {});
}

bool TGXRotateTool::Straighten(TGXGraphicsDocument& Document, double Degrees, TStraightenFit Fit,
                               int* Unfilled) {
    // Static, so the undo step's Redo can run it without the tool's state. Unfilled may be null.
    const bool fill = Fit == TStraightenFit::Fill;
    const TGXPixels* image = Document.GetImagePixels();
    if (Unfilled)
        *Unfilled = 0;
    if (!image)
        return false;
    const std::int32_t w = image->Width(), h = image->Height();
    std::int32_t newW = w, newH = h;
    StraightenedSize(w, h, Degrees, Fit, newW, newH);
    // A fit that leaves no width or height is a failure, and the document is left unchanged.
    if (newW <= 0 || newH <= 0)
        return false;
    // With an opacity, the colours are turned weighted by it, both in one go.
    TGXPixelBuffer turned;
    TGXAlphaPlane alpha;
    std::vector<std::uint8_t> outside;
    // The outside mask, one byte per pixel of the new size, is asked for only when the corners are
    // to be filled.
    if (Document.HasAlpha()
            ? !GXTurnWithAlpha(*image, Document.Alpha(), Degrees, newW, newH, turned, alpha,
                               fill ? &outside : nullptr)
            : !GXTurnPixels(*image, Degrees, newW, newH, turned, fill ? &outside : nullptr))
        return false;
    if (fill) {
        // A negative result is a failure. Otherwise it is the count of corner pixels left
        // unfilled, which StraightenNow reports.
        const int left = GXFillOutside(turned, outside);
        if (left < 0)
            return false;
        if (Unfilled)
            *Unfilled = left;
    }
    // The original follows at its own scale; where the canvas is kept its corners take the
    // filled ones of the image.
    TGXPixelBuffer original;
    const TGXPixels* source = Document.GetOriginalPixels();
    if (source) {
        // An original of another size gets the new size scaled by its own ratio. For example, a
        // 1000×800 image cut to 950×760 with a 2000×1600 original gives 1900×1520.
        const bool same = source->Width() == w && source->Height() == h;
        const std::int32_t ow =
            same ? newW
                 : std::max<std::int32_t>(
                       1, std::int32_t(std::lround(double(newW) * source->Width() / w)));
        const std::int32_t oh =
            same ? newH
                 : std::max<std::int32_t>(
                       1, std::int32_t(std::lround(double(newH) * source->Height() / h)));
        // The original is turned without a mask, so its corners are filled only below, and only
        // where the mask lines up with it.
        if (!GXTurnPixels(*source, Degrees, ow, oh, original))
            return false;
        // The outside mask is the image's size, so the filled corners can be copied only into an
        // original of the same size.
        if (fill && same)
            for (std::int32_t y = 0; y < newH; ++y)
                for (std::int32_t x = 0; x < newW; ++x)
                    if (outside[std::size_t(y) * std::size_t(newW) + std::size_t(x)])
                        original.Pixel(x, y) = turned.Pixel(x, y);
    }
    if (Document.HasAlpha()) {
        // Filled corners are picture like the rest.
        if (fill)
            for (std::int32_t y = 0; y < newH; ++y)
                for (std::int32_t x = 0; x < newW; ++x)
                    if (outside[std::size_t(y) * std::size_t(newW) + std::size_t(x)])
                        alpha.Row(y)[x] = 255;
    }
    // Pictures, original and opacity are replaced in one call. A false result leaves StraightenNow
    // to undo its step.
    if (!Document.SetPictures(turned, source ? &original : nullptr,
                              Document.HasAlpha() ? &alpha : nullptr))
        return false;
    // No block of the source lines up with a turned picture: the JPEG is encoded anew.
    if (Document.Jpeg().IsLoaded())
        Document.Jpeg().SetRect(0, 0, newW, newH);
    return true;
}

// ---------------------------------------------------------------------------------------------
// TGXRotateToolControl

TGXRotateToolControl::TGXRotateToolControl(TGXGraphicsTool& Tool, TGXGraphicsView& View)
    : TGXGraphicsToolControl(Tool, View) {}

// Shows the overlay and repaints it with the current angle.
void TGXRotateToolControl::Activate() {
    TGXGraphicsToolControl::Activate();
    SetVisible(true);
    Refresh();
}

void TGXRotateToolControl::Deactivate() {
    // Ends any drag in progress and drops the cached pictures, so the next activation makes them
    // again.
    FDrawing = false;
    SetVisible(false);
    TGXGraphicsToolControl::Deactivate();
    ForgetPicture();
}

void TGXRotateToolControl::Refresh() {
    InvalidateArea();
}

void TGXRotateToolControl::ForgetPicture() {
    FScaled.reset();
    FScaledDocument = nullptr;
    FTurned.Clear();
    InvalidateArea();
}

bool TGXRotateToolControl::MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers,
                                     const TGXPoint& Point) {
    // Takes only left-button presses in horizon mode; returning true claims the press. The ends
    // are kept in image coordinates, so the angle does not depend on the zoom.
    if (!FActive || Button != Qt::LeftButton || !RotateTool().HorizonMode())
        return false;
    FFrom = FTo = View().MapMode().ViewToImage(Point);
    FDrawing = true;
    InvalidateArea();
    return true;
}

bool TGXRotateToolControl::MouseMove(Qt::KeyboardModifiers, const TGXPoint& Point) {
    if (!FActive || !FDrawing)
        return false;
    FTo = View().MapMode().ViewToImage(Point);
    InvalidateArea();
    return true;
}

bool TGXRotateToolControl::MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, const TGXPoint& Point) {
    if (!FActive || !FDrawing)
        return false;
    FDrawing = false;
    // The end point is taken from the release position, not from the last move.
    FTo = View().MapMode().ViewToImage(Point);
    InvalidateArea();
    // A click draws no line.
    if (!(FTo == FFrom))
        RotateTool().LevelLine(FFrom.X, FFrom.Y, FTo.X, FTo.Y);
    return true;
}

bool TGXRotateToolControl::GetCursor(Qt::KeyboardModifiers, const TGXPoint&,
                                     Qt::CursorShape& Cursor) {
    // The cross cursor shows only in horizon mode; otherwise the view chooses the cursor.
    if (!FActive || !RotateTool().HorizonMode())
        return false;
    Cursor = Qt::CrossCursor;
    return true;
}

TGXRect TGXRotateToolControl::GetOverlayRect(const TGXMapMode& MapMode) const {
    // The overlay covers the whole picture in view coordinates.
    return MapMode.ImageToViewRect(View().Document().GetImageRect());
}

void TGXRotateToolControl::PaintOverlay(TGXViewCanvas& Canvas) {
    const TGXRotateTool& tool = RotateTool();
    const TGXGraphicsDocument& document = View().Document();
    const TGXMapMode& map = Canvas.MapMode();
    const TGXRect image = document.GetImageRect();
    const TGXRect d = map.ImageToViewRect(image);
    QPainter& painter = Canvas.Painter();
    // While a line is being dragged, only the line is drawn: 3 pixels of black under 1 pixel of
    // yellow, so it shows on light and dark pictures.
    if (FDrawing) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        const TGXPoint a = map.ImageToView(FFrom), b = map.ImageToView(FTo);
        painter.setPen(QPen(Qt::black, 3));
        painter.drawLine(a.X, a.Y, b.X, b.Y);
        painter.setPen(QPen(Qt::yellow, 1));
        painter.drawLine(a.X, a.Y, b.X, b.Y);
        painter.restore();
        return;
    }
    const double angle = tool.Angle();
    // Nothing is drawn at zero angle, in horizon mode, or for an empty picture or display.
    if (angle == 0 || tool.HorizonMode() || d.IsEmpty() || image.IsEmpty())
        return;
    // The turned picture at about the view's scale, made again when anything it shows changed.
    const std::int32_t side = std::min({std::max(d.Width(), d.Height()),
                                        std::max(image.Width(), image.Height()), kMaxPreviewSide});
    // The scaled copy is made again for another document, another picture rectangle or another
    // side. Making it again also drops the turned copy.
    if (FScaledDocument != &document || !(FScaledRect == image) || !FScaled ||
        std::max(FScaled->GetWidth(), FScaled->GetHeight()) != side) {
        FScaled = document.ScaledCopy(side);
        FScaledDocument = FScaled ? &document : nullptr;
        FScaledRect = image;
        FTurned.Clear();
    }
    if (!FScaled || !FScaled->GetPixels())
        return;
    // The turn is computed again only for a new scaled copy or another angle. Repaints at the same
    // angle reuse it.
    if (FTurned.Width() == 0 || FTurnedAngle != angle) {
        if (!GXTurnPixels(*FScaled->GetPixels(), angle, FScaled->GetWidth(), FScaled->GetHeight(),
                          FTurned))
            return;
        FTurnedAngle = angle;
    }
    const QImage turned(FTurned.Data(), FTurned.Width(), FTurned.Height(), FTurned.Stride(),
                        QImage::Format_BGR888);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The turned copy is stretched over the picture's display rectangle.
    painter.drawImage(QRect(d.Left, d.Top, d.Width(), d.Height()), turned);
    painter.restore();
    // What stays: the largest upright rectangle, or the whole canvas.
    TGXRect keep = d;
    if (!tool.FillCorners()) {
        std::int32_t cw = 0, ch = 0;
        // The kept size comes in picture pixels and is scaled to the display. For example, 900 of
        // 1000 pixels shown 500 wide gives 450, centred.
        TGXRotateTool::StraightenedSize(image.Width(), image.Height(), angle, tool.Fit(), cw, ch);
        const std::int32_t kw =
            static_cast<std::int32_t>(std::lround(double(cw) * d.Width() / image.Width()));
        const std::int32_t kh =
            static_cast<std::int32_t>(std::lround(double(ch) * d.Height() / image.Height()));
        keep =
            TGXRect::FromSize(d.Left + (d.Width() - kw) / 2, d.Top + (d.Height() - kh) / 2, kw, kh);
        // Everything outside the kept rectangle is darkened, limited to the canvas's update box.
        GXDarkenOutside(Canvas.Pixels(), d, keep, Canvas.UpdateBox());
    }
    // The grid to judge level and upright lines against.
    painter.save();
    painter.setPen(QPen(QColor(255, 255, 255, 140), 0));
    const int cells = 8;
    // Eight cells give seven lines each way. A kept width of 400 starting at 0 puts them at 50,
    // 100, … 350.
    for (int i = 1; i < cells; ++i) {
        const std::int32_t x = keep.Left + keep.Width() * i / cells;
        const std::int32_t y = keep.Top + keep.Height() * i / cells;
        painter.drawLine(x, keep.Top, x, keep.Bottom - 1);
        painter.drawLine(keep.Left, y, keep.Right - 1, y);
    }
    painter.setPen(QPen(Qt::white, 0, Qt::DotLine));
    painter.drawRect(QRect(keep.Left, keep.Top, keep.Width() - 1, keep.Height() - 1));
    painter.restore();
}

// ---------------------------------------------------------------------------------------------
// TGXStraightenCommandState

std::unique_ptr<TGXStraightenCommandState>
TGXStraightenCommandState::Create(TGXGraphicsTool* Tool, TGXGraphicsDocument& Document,
                                  double Degrees, TGXRotateTool::TStraightenFit Fit) {
    // Saves the picture, the original and the opacity before anything is turned. Null comes back
    // when they can't be saved.
    std::unique_ptr<TGXStraightenCommandState> state(
        new TGXStraightenCommandState(Tool, Document.GetImageRect(), Document));
    state->FDegrees = Degrees;
    state->FFit = Fit;
    if (!Document.SavePictures(state->FPictureCopy, &state->FOriginalCopy, &state->FAlphaCopy))
        return nullptr;
    return state;
}

// Restores the saved pictures and resets the JPEG's rectangle to the restored size. The tool's
// thumbnail and preview are rebuilt before the base Undo runs, and the busy cursor ends first.
void TGXStraightenCommandState::Undo() {
    {
        const TGXBusyCursor busy;
        (void)Document().SetPictures(FPictureCopy, &FOriginalCopy, &FAlphaCopy);
        if (Document().Jpeg().IsLoaded())
            Document().Jpeg().SetRect(0, 0, FPictureCopy.Width(), FPictureCopy.Height());
        if (auto* tool = dynamic_cast<TGXRotateTool*>(Tool())) {
            tool->RebuildThumbnail(&Document());
            tool->RebuildPreview();
        }
    }
    TGXCustomGraphicsCommandState::Undo();
}

// Turns the current pictures again with the stored angle and fit instead of keeping the result.
// The outcome is ignored here.
void TGXStraightenCommandState::Redo() {
    {
        const TGXBusyCursor busy;
        (void)TGXRotateTool::Straighten(Document(), FDegrees, FFit);
        if (auto* tool = dynamic_cast<TGXRotateTool*>(Tool())) {
            tool->RebuildThumbnail(&Document());
            tool->RebuildPreview();
        }
    }
    TGXCustomGraphicsCommandState::Redo();
}

// Counts the saved copies as stride times height per buffer, plus the opacity plane.
std::size_t TGXStraightenCommandState::MemorySize() const {
    return std::size_t(FPictureCopy.Stride()) * std::size_t(FPictureCopy.Height()) +
           std::size_t(FOriginalCopy.Stride()) * std::size_t(FOriginalCopy.Height()) +
           FAlphaCopy.MemorySize();
}

// ---------------------------------------------------------------------------------------------
// TGXRotateCommandState

TGXRotateCommandState::TGXRotateCommandState(TGXGraphicsTool* Tool, TGXGraphicsDocument& Document,
                                             int Operation)
    : TGXCustomGraphicsCommandState(Tool, Document.GetImageRect(), Document),
      FOperation(Operation) {}

// Rebuilds the tool's thumbnail and preview only when the step's tool is a TGXRotateTool.
void TGXRotateCommandState::Refresh() {
    if (auto* tool = dynamic_cast<TGXRotateTool*>(Tool())) {
        tool->RebuildThumbnail(&Document());
        tool->RebuildPreview();
    }
}

void TGXRotateCommandState::Undo() {
    {
        const TGXBusyCursor busy;
        // Indexed by operation: Left and Right undo each other, and each flip is its own inverse.
        // None maps to 0, which Transform ignores.
        static const int kInverse[] = {0, TGXRotateTool::Right, TGXRotateTool::Left,
                                       TGXRotateTool::Horizontal, TGXRotateTool::Vertical};
        (void)TGXRotateTool::Transform(Document(), kInverse[FOperation]);
        Refresh();
    }
    TGXCustomGraphicsCommandState::Undo();
}

void TGXRotateCommandState::Redo() {
    {
        const TGXBusyCursor busy;
        (void)TGXRotateTool::Transform(Document(), FOperation);
        Refresh();
    }
    TGXCustomGraphicsCommandState::Redo();
}
