#include "adjust/GXCropTool.h"

#include "adjust/GXCropFrame.h"
#include "adjust/core/GXCropGeometry.h"
#include "app/GXLocalText.h"
#include "editor/GXGraphicsView.h"
#include "editor/GXToolHost.h"
#include "gxl/core/GXSDFReader.h"
#include "gxl/core/GXSDFWriter.h"
#include "gxl/view/GXView.h"

#include <QAction>
#include <QPainter>
#include <QPushButton>
#include <algorithm>

const TGXGuid TGXCropTool::kSettingsGuid =
    TGXGuid::FromString("{FA533C1A-B74B-486B-BB5E-7AEA47608D79}");

namespace {

constexpr std::uint32_t kOptionsValue = 1;

} // namespace

// ---------------------------------------------------------------------------------------------
// TGXCropTool

TGXCropTool::TGXCropTool() {
    FScriptName = QStringLiteral("Crop");
    FExclusive = true;
    SetControlClass<TGXCropToolControl>();
    AddToolButton(QStringLiteral("Crop"), QKeySequence(Qt::Key_K));
    FCropFrame = CreateFrame<TGXCropFrame>();
    connect(FCropFrame->CropButton, &QPushButton::clicked, this, [this] {
        RecordClick(QStringLiteral("Perform"));
        Perform();
    });
    connect(FCropFrame->CancelButton, &QPushButton::clicked, this, [this] {
        RecordClick(QStringLiteral("Cancel"));
        Cancel();
    });
}

TGXCropToolControl* TGXCropTool::CurrentControl() const {
    TGXGraphicsView* view = CurrentView();
    for (TGXGraphicsToolControl* control : FControls)
        if (&control->View() == view)
            return static_cast<TGXCropToolControl*>(control);
    return nullptr;
}

void TGXCropTool::RecordClick(const QString& Suffix) {
    IGXScriptRecorder* recorder = Recorder();
    if (!recorder)
        return;
    recorder->InsertLine(QStringLiteral("MouseCurvedMove ") + FScriptName + Suffix);
    recorder->InsertLine(FScriptName + Suffix);
}

void TGXCropTool::Perform() {
    TGXGraphicsView* view = CurrentView();
    TGXCropToolControl* control = CurrentControl();
    if (!view || !control)
        return;
    const TGXRect selection = control->Selection();
    TGXRect inside;
    if (IntersectRect(inside, selection, view->Document().GetImageRect())) {
        BeginOperation(*view);
        TGXGraphicsDocument& document = view->Document();
        // The step first: it keeps the pictures as they are now. Without memory for it the
        // crop is not made, so nothing is lost that can't be taken back.
        if (document.AddCommandState(TGXCropCommandState::Create(this, selection, document))) {
            if (!document.Crop(selection))
                document.History().Undo();
        } else if (Host()) {
            Host()->ShowError(LocalText(1064, "There is not enough memory to crop the picture."));
        }
        EndOperation();
    }
    ResetControl();
}

void TGXCropTool::Cancel() {
    ResetControl();
    TGXGraphicsTool::CancelOperation();
}

void TGXCropTool::CancelOperation() {
    Cancel();
}

void TGXCropTool::ResetControl() {
    for (TGXGraphicsToolControl* control : FControls)
        static_cast<TGXCropToolControl*>(control)->Reset();
    if (Host())
        Host()->UnlockTools();
}

void TGXCropTool::ShowSelectionSize(const TGXRect& Selection) {
    if (Host() && !Selection.IsEmpty())
        Host()->ShowPictureSize(Selection.Width(), Selection.Height());
}

void TGXCropTool::DocumentClosing(TGXGraphicsDocument* Document) {
    if (Document && Document->OperationActive() && FDocument == Document)
        EndOperation();
    ResetControl();
}

void TGXCropTool::RegisterScriptNames(IGXDemoRegistry& Names) {
    TGXGraphicsTool::RegisterScriptNames(Names);
    Names.RegisterComponent(QStringLiteral("CropPerform"), FCropFrame->CropButton);
    Names.RegisterComponent(QStringLiteral("CropCancel"), FCropFrame->CancelButton);
    Names.RegisterCommand(QStringLiteral("CropPerform"), [this] { Perform(); });
    Names.RegisterCommand(QStringLiteral("CropCancel"), [this] { Cancel(); });
}

void TGXCropTool::UpdateControls() {
    TGXGraphicsTool::UpdateControls();
    const bool enabled = FButton && FButton->isEnabled();
    const TGXCropToolControl* control = CurrentControl();
    const bool shown = enabled && control && control->State() == TGXCropToolControl::Shown;
    FCropFrame->CropButton->setEnabled(shown);
    FCropFrame->CancelButton->setEnabled(shown);
}

void TGXCropTool::Localize() {
    LocalizeButton(135, "Crop");
}

void TGXCropTool::LoadSettings(TGXSDFReader& Reader) {
    if (!Reader.EnterNode(1, kSettingsGuid))
        return;
    Reader.ReadBoolean(kOptionsValue, FOptionsShown);
    Reader.LeaveNode();
}

void TGXCropTool::SaveSettings(TGXSDFWriter& Writer) {
    Writer.BeginNode(1, kSettingsGuid);
    Writer.WriteBoolean(kOptionsValue, FOptionsShown);
    Writer.EndNode();
}

// ---------------------------------------------------------------------------------------------
// TGXCropToolControl

TGXCropToolControl::TGXCropToolControl(TGXGraphicsTool& Tool, TGXGraphicsView& View)
    : TGXGraphicsToolControl(Tool, View) {}

void TGXCropToolControl::Activate() {
    TGXGraphicsToolControl::Activate();
    SetVisible(true);
}

void TGXCropToolControl::Deactivate() {
    SetVisible(false);
    TGXGraphicsToolControl::Deactivate();
}

void TGXCropToolControl::Reset() {
    InvalidateArea();
    FState = Idle;
    FSelection = {};
}

TGXRect TGXCropToolControl::DeviceSelection(const TGXMapMode& MapMode) const {
    return MapMode.ImageToViewRect(FSelection);
}

std::int32_t TGXCropToolControl::HandleSize() const {
    return GXCropHandleSide(View().DeviceRatio());
}

void TGXCropToolControl::SetSelection(const TGXRect& Rect) {
    const TGXMapMode& map = View().MapMode();
    const TGXRect before = DeviceSelection(map);
    FSelection = Rect;
    const TGXRect after = DeviceSelection(map);
    if (!(before == after)) {
        // The old and new frames with their handles.
        const TGXRect changed = UnionRect(before, after);
        View().Invalidate(InflateRect(changed, HandleSize()));
    }
    static_cast<TGXCropTool&>(Tool()).ShowSelectionSize(FSelection);
}

bool TGXCropToolControl::MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers,
                                   const TGXPoint& Point) {
    if (!FActive || Button != Qt::LeftButton)
        return false;
    const TGXMapMode& map = View().MapMode();
    const TGXRect image = View().Document().GetImageRect();
    const TGXPoint at = map.ViewToImage(Point);
    if (FState == Idle && map.ImageToViewRect(image).Contains(Point.X, Point.Y)) {
        if (IGXToolHost* host = Tool().Host())
            host->LockTools();
        FAnchor = at;
        SetSelection({at.X, at.Y, at.X + 1, at.Y + 1});
        FState = Drawing;
        return true;
    }
    if (FState == Shown) {
        const int handle = GXCropHitTest(DeviceSelection(map), Point, HandleSize());
        if (handle > 2) {
            FHandle = handle;
            FAnchor = at;
            FStartRect = FSelection;
            InvalidateArea();
            FState = Changing;
            return true;
        }
    }
    return false;
}

bool TGXCropToolControl::MouseMove(Qt::KeyboardModifiers, const TGXPoint& Point) {
    if (!FActive)
        return false;
    const TGXPoint at = View().MapMode().ViewToImage(Point);
    const TGXRect image = View().Document().GetImageRect();
    if (FState == Drawing) {
        SetSelection(GXCropSpan(FAnchor, at, image));
        return true;
    }
    if (FState == Changing) {
        SetSelection(
            GXCropDrag(FStartRect, FHandle, at.X - FAnchor.X, at.Y - FAnchor.Y, image, FSelection));
        return true;
    }
    return false;
}

bool TGXCropToolControl::MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, const TGXPoint&) {
    if (!FActive)
        return false;
    if (FState == Drawing || FState == Changing) {
        // A click without a drag selects nothing.
        FState = FSelection.IsEmpty() ? Idle : Shown;
        InvalidateArea();
        if (FState == Idle)
            if (IGXToolHost* host = Tool().Host())
                host->UnlockTools();
    }
    return true;
}

bool TGXCropToolControl::GetCursor(Qt::KeyboardModifiers, const TGXPoint& Point,
                                   Qt::CursorShape& Cursor) {
    if (!FActive)
        return false;
    if (FState == Idle) {
        Cursor = Qt::CrossCursor;
        return true;
    }
    if (FState != Shown)
        return false;
    switch (GXCropHitTest(DeviceSelection(View().MapMode()), Point, HandleSize())) {
    case chInside:
        Cursor = Qt::SizeAllCursor;
        return true;
    case chTop:
    case chBottom:
        Cursor = Qt::SizeVerCursor;
        return true;
    case chTopRight:
    case chBottomLeft:
        Cursor = Qt::SizeBDiagCursor;
        return true;
    case chRight:
    case chLeft:
        Cursor = Qt::SizeHorCursor;
        return true;
    case chBottomRight:
    case chTopLeft:
        Cursor = Qt::SizeFDiagCursor;
        return true;
    default:
        return false;
    }
}

TGXRect TGXCropToolControl::GetOverlayRect(const TGXMapMode& MapMode) const {
    const TGXRect d = MapMode.ImageToViewRect(View().Document().GetImageRect());
    // The handles stick out of the picture.
    const std::int32_t m = FState == Shown ? HandleSize() : 0;
    return {d.Left - m, d.Top - m, d.Right + m, d.Bottom + m};
}

void TGXCropToolControl::PaintOverlay(TGXViewCanvas& Canvas) {
    const TGXMapMode& map = Canvas.MapMode();
    const TGXRect s = DeviceSelection(map);
    if (FState == Idle || s.IsEmpty())
        return;
    const TGXRect d = map.ImageToViewRect(View().Document().GetImageRect());
    // Only the screen darkens: the canvas, never the picture.
    if (FState == Shown || FState == Changing) {
        const TGXRect box = Canvas.UpdateBox();
        GXDarkenOutside(Canvas.Pixels(), d, s, box);
    }
    QPainter& painter = Canvas.Painter();
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setBrush(Qt::NoBrush);
    if (FState == Shown)
        for (const int handle : {chTopLeft, chTop, chTopRight, chRight, chBottomLeft, chBottom,
                                 chBottomRight, chLeft}) {
            // An inverted outline: the handle's square and a smaller one inside it, both inverted.
            const TGXPoint p = GXCropHandlePoint(s, handle);
            const std::int32_t side = HandleSize(), frame = side / kGXCropHandleSize;
            for (const std::int32_t n : {side, side - 2 * std::max(frame, 1)}) {
                const TGXRect r = GXCropHandleSquare(p, n);
                painter.fillRect(QRect(r.Left, r.Top, r.Width(), r.Height()), Qt::white);
            }
        }
    // The dotted frame of the selection.
    painter.setPen(QPen(Qt::white, 0, Qt::DotLine));
    painter.drawRect(QRect(s.Left, s.Top, s.Width() - 1, s.Height() - 1));
    painter.restore();
}

// ---------------------------------------------------------------------------------------------
// TGXCropCommandState

std::unique_ptr<TGXCropCommandState> TGXCropCommandState::Create(TGXGraphicsTool* Tool,
                                                                 const TGXRect& Rect,
                                                                 TGXGraphicsDocument& Document) {
    std::unique_ptr<TGXCropCommandState> state(new TGXCropCommandState(Tool, Rect, Document));
    if (!Document.SavePictures(state->FPictureCopy, &state->FOriginalCopy, &state->FAlphaCopy))
        return nullptr;
    return state;
}

void TGXCropCommandState::Undo() {
    (void)Document().SetPictures(FPictureCopy, &FOriginalCopy, &FAlphaCopy);
    TGXCustomGraphicsCommandState::Undo();
}

void TGXCropCommandState::Redo() {
    (void)Document().Crop(Rect());
    TGXCustomGraphicsCommandState::Redo();
}

std::size_t TGXCropCommandState::MemorySize() const {
    return std::size_t(FPictureCopy.Stride()) * std::size_t(FPictureCopy.Height()) +
           std::size_t(FOriginalCopy.Stride()) * std::size_t(FOriginalCopy.Height()) +
           FAlphaCopy.MemorySize();
}
