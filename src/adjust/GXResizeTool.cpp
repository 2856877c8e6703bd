/*
 * Keeps a requested size, FNewWidth by FNewHeight, which the panel fields, script commands and OK
 * all go through. SetNewWidth and SetNewHeight clamp a side to 1..kGXMaxResizeSide; in
 * proportional mode they also derive the other side from the picture's size. ShowSize writes the
 * request back to the panel while FShowing is set, so the fields' change handlers ignore those
 * echoes. ResizePicture checks memory, saves the pictures into an undo step, resizes, and adds the
 * step only on success. It then resets the request to the new picture size, which disables OK and
 * Cancel.
 */
#include "adjust/GXResizeTool.h"

#include "adjust/GXResizeFrame.h"
#include "adjust/core/GXResizeGeometry.h"
#include "app/GXBusyCursor.h"
#include "app/GXLocalText.h"
#include "editor/GXGraphicsView.h"
#include "editor/GXToolHost.h"
#include "gxl/core/GXColors.h"
#include "gxl/core/GXMemory.h"
#include "gxl/core/GXSDFReader.h"
#include "gxl/core/GXSDFWriter.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

// The memory probe defaults to GXAvailableMemory; a null probe or a negative result skips the
// memory check in ResizePicture.
TGXResizeTool::TGXResizeTool() : FMemoryProbe(GXAvailableMemory) {
    FScriptName = QStringLiteral("Resize");
    AddToolButton(QStringLiteral("Resize"), QKeySequence(Qt::Key_E));
    FResizeFrame = CreateFrame<TGXResizeFrame>();
    TGXResizeFrame& frame = *FResizeFrame;
    connect(frame.WidthEdit, &QSpinBox::valueChanged, this, [this](int Value) {
        // Values written by ShowSize are not the user's, so they are neither applied nor recorded.
        if (FShowing)
            return;
        SetNewWidth(Value);
        if (IGXScriptRecorder* recorder = Recorder())
            recorder->InsertLine(QStringLiteral("%1Width %2").arg(FScriptName).arg(Value));
    });
    connect(frame.HeightEdit, &QSpinBox::valueChanged, this, [this](int Value) {
        if (FShowing)
            return;
        SetNewHeight(Value);
        if (IGXScriptRecorder* recorder = Recorder())
            recorder->InsertLine(QStringLiteral("%1Height %2").arg(FScriptName).arg(Value));
    });
    // The check box's signals are blocked in ShowSize, so this runs only on a user toggle or a
    // script that drives the box.
    connect(frame.ConstrainProportionsCheckBox, &QCheckBox::toggled, this, [this](bool Checked) {
        SetProportional(Checked);
        Record(QStringLiteral("Proportions"),
               Checked ? QStringLiteral("Proportional") : QStringLiteral("Disproportional"));
    });
    connect(frame.OkButton, &QPushButton::clicked, this, [this] {
        Record(QStringLiteral("Perform"), QStringLiteral("Perform"));
        Perform();
    });
    // Return in a size field does what OK does, when OK could.
    connect(&frame, &TGXResizeFrame::SizeEntered, this, [this] {
        // Same condition that enables OK in UpdateControls, so Return cannot resize when OK would
        // be disabled.
        if (!FResizeFrame->FrameEnabled() || !SizeChanged())
            return;
        if (IGXScriptRecorder* recorder = Recorder())
            recorder->InsertLine(FScriptName + QStringLiteral("Perform"));
        Perform();
    });
    connect(frame.CancelButton, &QPushButton::clicked, this, [this] {
        Record(QStringLiteral("Cancel"), QStringLiteral("Cancel"));
        ResetSize();
    });
    connect(frame.DemoLink, &QToolButton::clicked, this, [this] { PlayDemo("6"); });
    // Starts proportional; SetProportional does nothing if the flag already holds that value.
    SetProportional(true);
}

void TGXResizeTool::Record(const QString& Target, const QString& Command) {
    IGXScriptRecorder* recorder = Recorder();
    if (!recorder)
        return;
    recorder->InsertLine(QStringLiteral("MouseCurvedMove ") + FScriptName + Target);
    recorder->InsertLine(FScriptName + Command);
}

void TGXResizeTool::PictureSize(std::int32_t& Width, std::int32_t& Height) const {
    const TGXGraphicsDocument* document = CurrentDocument();
    // Each side is at least 1, and 1×1 without a document, so later arithmetic never sees a zero
    // side.
    Width = document ? std::max(document->GetImageRect().Width(), 1) : 1;
    Height = document ? std::max(document->GetImageRect().Height(), 1) : 1;
}

void TGXResizeTool::ShowSize() {
    // FShowing silences the spin boxes' handlers. The check box is blocked instead, because its
    // handler does not test FShowing and would record a line and call SetProportional again.
    FShowing = true;
    FResizeFrame->WidthEdit->setValue(FNewWidth);
    FResizeFrame->HeightEdit->setValue(FNewHeight);
    const QSignalBlocker quiet(FResizeFrame->ConstrainProportionsCheckBox);
    FResizeFrame->ConstrainProportionsCheckBox->setChecked(FProportional);
    FShowing = false;
}

namespace {

std::int32_t Side(std::int64_t Value) {
    // The clamp is done in 64 bits, so an oversized derived side cannot wrap. For example, 0
    // becomes 1, and kGXMaxResizeSide + 5 becomes kGXMaxResizeSide.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(Value, 1, kGXMaxResizeSide));
}

} // namespace

void TGXResizeTool::SetNewWidth(std::int32_t Value) {
    if (Value == FNewWidth)
        return;
    FNewWidth = Side(Value);
    if (FProportional) {
        std::int32_t w = 1, h = 1;
        PictureSize(w, h);
        // In proportional mode the width is first capped by GXLargestProportionalSide for the
        // picture's width and height, then the height is derived from it and clamped.
        FNewWidth = std::min(FNewWidth, GXLargestProportionalSide(w, h));
        FNewHeight = Side(GXProportionalSide(w, h, FNewWidth));
    }
    ShowSize();
}

void TGXResizeTool::SetNewHeight(std::int32_t Value) {
    if (Value == FNewHeight)
        return;
    FNewHeight = Side(Value);
    if (FProportional) {
        std::int32_t w = 1, h = 1;
        PictureSize(w, h);
        // Mirrors SetNewWidth with the picture's sides swapped, so the width follows the height.
        FNewHeight = std::min(FNewHeight, GXLargestProportionalSide(h, w));
        FNewWidth = Side(GXProportionalSide(h, w, FNewHeight));
    }
    ShowSize();
}

QString TGXResizeTool::EnterWidth(std::int32_t Value) {
    return Enter(Value, true);
}

QString TGXResizeTool::EnterHeight(std::int32_t Value) {
    return Enter(Value, false);
}

// The script entry point: it returns a message on rejection, or an empty string once the side is
// applied.
QString TGXResizeTool::Enter(std::int32_t Value, bool Width) {
    const QString side = Width ? QStringLiteral("width") : QStringLiteral("height");
    if (Value < 1 || Value > kGXMaxResizeSide)
        return QStringLiteral("the %1 must be 1 to %2 pixels, not %3")
            .arg(side)
            .arg(kGXMaxResizeSide)
            .arg(Value);
    if (FProportional) {
        std::int32_t w = 1, h = 1;
        PictureSize(w, h);
        // Computed in 64 bits, so a derived side beyond the limit is reported with its real value
        // rather than clamped.
        const std::int64_t other =
            Width ? GXProportionalSide(w, h, Value) : GXProportionalSide(h, w, Value);
        if (other > kGXMaxResizeSide)
            return QStringLiteral("with the proportions kept the %1 would be %2 pixels, more "
                                  "than %3")
                .arg(Width ? QStringLiteral("height") : QStringLiteral("width"))
                .arg(other)
                .arg(kGXMaxResizeSide);
    }
    if (Width)
        SetNewWidth(Value);
    else
        SetNewHeight(Value);
    return {};
}

void TGXResizeTool::SetProportional(bool Value) {
    if (Value == FProportional)
        return;
    FProportional = Value;
    // Turning proportions on refits the current request to the picture's shape through FitSize,
    // keeping it as it was if FitSize fails. Turning them off leaves both sides unchanged.
    if (Value) {
        std::int32_t w = 1, h = 1, fittedWidth = 0, fittedHeight = 0;
        PictureSize(w, h);
        if (FitSize(w, h, FNewWidth, FNewHeight, fittedWidth, fittedHeight)) {
            FNewWidth = std::max(fittedWidth, 1);
            FNewHeight = std::max(fittedHeight, 1);
        }
    }
    ShowSize();
}

void TGXResizeTool::ResetSize() {
    // The picture's own size, also where it is larger than a size that can be asked for.
    PictureSize(FNewWidth, FNewHeight);
    ShowSize();
}

bool TGXResizeTool::SizeChanged() const {
    std::int32_t w = 1, h = 1;
    PictureSize(w, h);
    // Compared with PictureSize, so without a document a 1×1 request counts as unchanged.
    return FNewWidth != w || FNewHeight != h;
}

bool TGXResizeTool::ResizePicture(QString& Reason) {
    TGXGraphicsView* view = CurrentView();
    // No view, or a request equal to the picture's size, counts as success and leaves Reason
    // empty.
    if (!view || !SizeChanged())
        return true;
    TGXGraphicsDocument& document = view->Document();
    // Asked before any of it is taken: a size far beyond the memory there is is refused at
    // once rather than after seconds of work and the whole memory.
    const std::int64_t needed =
        document.ResizeMemory(FNewWidth, FNewHeight, true) + document.PicturesMemory();
    // -1 stands for unknown memory and skips the check.
    const std::int64_t available = FMemoryProbe ? FMemoryProbe() : -1;
    if (available >= 0 && needed > available) {
        Reason = QString::fromStdString(FormatLocalString(
            1140,
            "The picture can't be resized to %d × %d pixels: that needs %s of memory, but only "
            "%s are available.",
            {std::int64_t{FNewWidth}, std::int64_t{FNewHeight}, GXGigabytes(needed),
             GXGigabytes(available)}));
        return false;
    }
    const TGXBusyCursor busy;
    // Every path after this point reaches EndOperation, whether the resize succeeds or fails.
    BeginOperation(*view);
    // The step keeps the pictures as they are; it joins the history only once the resize is
    // done, so a failure leaves nothing to redo.
    std::unique_ptr<TGXResizeCommandState> step =
        TGXResizeCommandState::Create(this, document, FNewWidth, FNewHeight);
    // A null step means the pictures could not be saved, so the resize is not attempted.
    const bool resized = step && document.Resize(FNewWidth, FNewHeight, true);
    if (resized)
        (void)document.AddCommandState(std::move(step));
    EndOperation();
    if (!resized) {
        // The size stays entered, for another try.
        Reason = LocalText(1065, "There is not enough memory to resize the picture.");
        return false;
    }
    // The request becomes the new picture size, so SizeChanged is false and OK and Cancel are
    // disabled.
    ResetSize();
    return true;
}

void TGXResizeTool::Perform() {
    QString reason;
    // Without a host, the failure reason is dropped.
    if (!ResizePicture(reason) && Host())
        Host()->ShowError(reason);
}

void TGXResizeTool::Activate() {
    TGXGraphicsTool::Activate();
    ResetSize();
    ShowSize();
}

void TGXResizeTool::DocumentOpened(TGXGraphicsDocument* Document) {
    TGXGraphicsTool::DocumentOpened(Document);
    ResetSize();
    if (IGXToolHost* host = Host(); host && Document)
        host->ShowPictureSize(Document->GetImageRect().Width(), Document->GetImageRect().Height());
    ShowSize();
}

void TGXResizeTool::RegisterScriptNames(IGXDemoRegistry& Names) {
    TGXGraphicsTool::RegisterScriptNames(Names);
    TGXResizeFrame& frame = *FResizeFrame;
    Names.RegisterComponent(QStringLiteral("ResizeWidth"), frame.WidthEdit);
    Names.RegisterComponent(QStringLiteral("ResizeHeight"), frame.HeightEdit);
    Names.RegisterComponent(QStringLiteral("ResizeProportions"),
                            frame.ConstrainProportionsCheckBox);
    Names.RegisterComponent(QStringLiteral("ResizePerform"), frame.OkButton);
    Names.RegisterComponent(QStringLiteral("ResizeCancel"), frame.CancelButton);
    Names.RegisterCheckedIntegerCommand(QStringLiteral("ResizeWidth"), 100,
                                        [this](std::int32_t V) { return EnterWidth(V); });
    Names.RegisterCheckedIntegerCommand(QStringLiteral("ResizeHeight"), 100,
                                        [this](std::int32_t V) { return EnterHeight(V); });
    Names.RegisterCheckedCommand(QStringLiteral("ResizePerform"), [this] {
        QString reason;
        // Scripts get the reason back instead of an error dialog; an empty reason also covers a
        // resize that did nothing.
        ResizePicture(reason);
        return reason;
    });
    Names.RegisterCommand(QStringLiteral("ResizeCancel"), [this] { ResetSize(); });
    Names.RegisterBooleanCommand(QStringLiteral("ResizeProportional"), true,
                                 [this](bool V) { SetProportional(V); });
    Names.RegisterBooleanCommand(QStringLiteral("ResizeDisproportional"), false,
                                 [this](bool V) { SetProportional(V); });
}

void TGXResizeTool::UpdateControls() {
    TGXGraphicsTool::UpdateControls();
    // OK and Cancel are enabled only while the panel is enabled and the request differs from the
    // picture's size.
    const bool changed = FResizeFrame->FrameEnabled() && SizeChanged();
    FResizeFrame->OkButton->setEnabled(changed);
    FResizeFrame->CancelButton->setEnabled(changed);
}

void TGXResizeTool::Localize() {
    LocalizeButton(108, "Resize");
}

const TGXGuid TGXResizeTool::kSettingsGuid =
    TGXGuid::FromString("{530C69BE-20A0-4F1D-9460-4405554FF3B8}");

void TGXResizeTool::LoadSettings(TGXSDFReader& Reader) {
    // Without the node, nothing changes; without the boolean inside it, FProportional keeps its
    // value.
    if (!Reader.EnterNode(1, kSettingsGuid))
        return;
    bool proportional = FProportional;
    if (Reader.ReadBoolean(1, proportional))
        SetProportional(proportional);
    Reader.LeaveNode();
}

void TGXResizeTool::SaveSettings(TGXSDFWriter& Writer) {
    Writer.BeginNode(1, kSettingsGuid);
    // Written under id 1 in the same node that LoadSettings reads.
    Writer.WriteBoolean(1, FProportional);
    Writer.EndNode();
}

// ---------------------------------------------------------------------------------------------
// TGXResizeCommandState

std::unique_ptr<TGXResizeCommandState> TGXResizeCommandState::Create(TGXGraphicsTool* Tool,
                                                                     TGXGraphicsDocument& Document,
                                                                     std::int32_t Width,
                                                                     std::int32_t Height) {
    // The step records the image rectangle from before the resize and the requested size for Redo.
    std::unique_ptr<TGXResizeCommandState> state(
        new TGXResizeCommandState(Tool, Document.GetImageRect(), Document));
    state->FWidth = Width;
    state->FHeight = Height;
    // Any copy that cannot be saved makes Create return null, so ResizePicture skips the resize.
    if (!Document.SavePictures(state->FPictureCopy, &state->FOriginalCopy, &state->FAlphaCopy))
        return nullptr;
    return state;
}

void TGXResizeCommandState::Undo() {
    (void)Document().SetPictures(FPictureCopy, &FOriginalCopy, &FAlphaCopy);
    TGXCustomGraphicsCommandState::Undo();
}

void TGXResizeCommandState::Redo() {
    {
        // Redo resizes the current pictures again to the stored size; the busy cursor ends before
        // the base Redo runs.
        const TGXBusyCursor busy;
        (void)Document().Resize(FWidth, FHeight, true);
    }
    TGXCustomGraphicsCommandState::Redo();
}

std::size_t TGXResizeCommandState::MemorySize() const {
    // Counts each buffer as stride × height, plus the alpha plane's own size. For example, a
    // 4000-byte stride over 1000 rows counts 4,000,000 bytes.
    return std::size_t(FPictureCopy.Stride()) * std::size_t(FPictureCopy.Height()) +
           std::size_t(FOriginalCopy.Stride()) * std::size_t(FOriginalCopy.Height()) +
           FAlphaCopy.MemorySize();
}
