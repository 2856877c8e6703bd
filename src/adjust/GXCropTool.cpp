/*
 * Crops the current picture to a rectangle the user draws over a view, through three classes that
 * call each other. TGXCropToolControl moves through Idle, Drawing, Shown and Changing on mouse
 * events and keeps the rectangle in picture coordinates. Every change of the rectangle reports
 * back through ShowSelectionSize, so the panel follows. TGXCropTool owns the panel, the proportion
 * (0 × 0 free, -1 × -1 the picture's own) and the script commands; it sets sizes that are typed or
 * scripted, and it locks the other tools from the moment a rectangle appears until ResetControl.
 * Perform hands the rectangle to the document along with a TGXCropCommandState that first saves
 * the whole picture, so the crop can be undone and redone.
 */
#include "adjust/GXCropTool.h"

#include "adjust/GXCropFrame.h"
#include "adjust/core/GXCropGeometry.h"
#include "app/GXLocalText.h"
#include "demo/core/GXScriptParams.h"
#include "editor/GXGraphicsView.h"
#include "editor/GXToolHost.h"
#include "gxl/core/GXProperties.h"
#include "gxl/core/GXSDFReader.h"
#include "gxl/core/GXSDFWriter.h"
#include "gxl/view/GXView.h"

#include <QAction>
#include <QComboBox>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>

const TGXGuid TGXCropTool::kSettingsGuid =
    TGXGuid::FromString("{FA533C1A-B74B-486B-BB5E-7AEA47608D79}");

namespace {

// These are value ids inside the settings node, so the numbers must stay as they are for saved
// settings to load.
enum TValue : std::uint32_t { kOptionsValue = 1, kRatioWidthValue, kRatioHeightValue };

} // namespace

// ---------------------------------------------------------------------------------------------
// TGXCropTool

TGXCropTool::TGXCropTool() {
    // Also the prefix of every recorded line and registered name: "Crop" + "Perform" gives
    // CropPerform, which RegisterScriptNames makes both a component and a command.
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
    // Qt emits activated only for the user's choice, not for setCurrentIndex in ShowRatio, so
    // showing a ratio neither sets it again nor records it.
    connect(FCropFrame->RatioBox, &QComboBox::activated, this, [this](int Index) {
        const QSize ratio = FCropFrame->RatioBox->itemData(Index).toSize();
        SetRatio(ratio.width(), ratio.height());
        if (IGXScriptRecorder* recorder = Recorder())
            recorder->InsertLine(QStringLiteral("%1Ratio %2, %3")
                                     .arg(FScriptName)
                                     .arg(ratio.width())
                                     .arg(ratio.height()));
    });
    // Builds the handler for one spin box. The edited side takes the new value and the other side
    // stays as the rectangle has it: a 200 × 100 rectangle with its width set to 300 asks for 300
    // × 100. With no rectangle the other side is 0, which SetSelectionSize turns into the
    // picture's side.
    const auto sized = [this](bool Width) {
        return [this, Width](int Value) {
            // ShowRatio's own setValue calls arrive here while FShowing is set; acting on them
            // would resize the rectangle to values just read from it.
            if (FShowing)
                return;
            const TGXCropToolControl* control = CurrentControl();
            const TGXRect s = control ? control->Selection() : TGXRect{};
            const std::int32_t w = Width ? Value : s.Width(), h = Width ? s.Height() : Value;
            SetSelectionSize(w, h);
            // The size the frame took, which a script can ask for again.
            const TGXRect taken = control ? control->Selection() : TGXRect{};
            if (IGXScriptRecorder* recorder = Recorder(); recorder && !taken.IsEmpty())
                recorder->InsertLine(QStringLiteral("%1Size %2, %3")
                                         .arg(FScriptName)
                                         .arg(taken.Width())
                                         .arg(taken.Height()));
        };
    };
    connect(FCropFrame->WidthEdit, &QSpinBox::valueChanged, this, sized(true));
    connect(FCropFrame->HeightEdit, &QSpinBox::valueChanged, this, sized(false));
}

// A negative ratio means the picture's own, read anew at each call so it follows the current
// picture: a 640 × 480 picture gives 640:480. Without a document the result is an empty ratio.
TGXCropRatio TGXCropTool::Ratio() const {
    if (FRatioWidth < 0 || FRatioHeight < 0) {
        const TGXGraphicsDocument* document = CurrentDocument();
        if (!document)
            return {};
        return {document->GetImageRect().Width(), document->GetImageRect().Height()};
    }
    return {FRatioWidth, FRatioHeight};
}

void TGXCropTool::ShowRatio() {
    // Stays set for the whole refresh, so the spin boxes' valueChanged handlers and
    // ShowSelectionSize leave the panel alone.
    FShowing = true;
    QComboBox* box = FCropFrame->RatioBox;
    const QSize ratio(FRatioWidth, FRatioHeight);
    // findData compares the stored QSize values, so 16:9 finds its fixed item.
    int index = box->findData(ratio);
    if (index < 0) {
        // A proportion of its own (from a script): shown as an item of its own.
        box->addItem(QStringLiteral("%1:%2").arg(FRatioWidth).arg(FRatioHeight), ratio);
        // The added item stays in the list, so the same ratio is found as an item next time.
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
    const TGXCropToolControl* control = CurrentControl();
    const TGXRect s = control ? control->Selection() : TGXRect{};
    // With no rectangle, both boxes show 0.
    FCropFrame->WidthEdit->setValue(s.Width());
    FCropFrame->HeightEdit->setValue(s.Height());
    FShowing = false;
}

void TGXCropTool::SetRatio(std::int32_t Width, std::int32_t Height) {
    // Normalised to one of the list's kinds. A negative side makes both -1 (the picture's own);
    // otherwise a zero side makes both 0 (free). So 3, 0 becomes 0, 0 and -1, 0 becomes -1, -1.
    if (Width < 0 || Height < 0)
        Width = Height = -1;
    else if (Width == 0 || Height == 0)
        Width = Height = 0;
    FRatioWidth = Width;
    FRatioHeight = Height;
    // A shown rectangle takes the proportion at about its size, from its top left.
    TGXCropToolControl* control = CurrentControl();
    if (control && control->State() == TGXCropToolControl::Shown)
        SetSelectionSize(control->Selection().Width(), control->Selection().Height());
    ShowRatio();
}

void TGXCropTool::SetSelectionSize(std::int32_t Width, std::int32_t Height) {
    TGXGraphicsView* view = CurrentView();
    TGXCropToolControl* control = CurrentControl();
    // Does nothing without a view, a control, an enabled tool and a non-empty picture.
    if (!view || !control || !Enabled())
        return;
    const TGXRect image = view->Document().GetImageRect();
    if (image.IsEmpty())
        return;
    // A side not given yet (no frame) is the picture's.
    if (Width <= 0)
        Width = image.Width();
    if (Height <= 0)
        Height = image.Height();
    const bool shown = control->State() == TGXCropToolControl::Shown;
    TGXRect s = control->Selection();
    const TGXCropRatio ratio = Ratio();
    std::int32_t w = 0, h = 0;
    // With a proportion the width decides; the rectangle stays within the picture from its
    // top left, which moves back when the size needs the room.
    GXRatioSize(ratio, Width, ratio.IsFree() ? Height : 1, image.Width(), image.Height(), w, h);
    if (w <= 0 || h <= 0)
        return;
    // A shown rectangle keeps its top left, while a new one is centred: in an 800 × 600 picture at
    // 0, 0, a 400 × 300 rectangle starts at 200, 150. The clamps then pull it back inside, so a
    // left of 600 with a width of 400 becomes 400.
    std::int32_t left = shown ? s.Left : image.Left + (image.Width() - w) / 2;
    std::int32_t top = shown ? s.Top : image.Top + (image.Height() - h) / 2;
    left = std::clamp(left, image.Left, image.Right - w);
    top = std::clamp(top, image.Top, image.Bottom - h);
    // Only a new rectangle locks the tools, paired with the UnlockTools in ResetControl.
    if (!shown)
        if (IGXToolHost* host = Host())
            host->LockTools();
    control->Select(TGXRect::FromSize(left, top, w, h));
    ShowRatio();
}

// Returns the first control in FControls whose view is the current one, or null.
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
    // A move to the button followed by its click, both replayed by name.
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
    // A rectangle wholly outside the picture crops nothing, but the frame is still reset below.
    if (IntersectRect(inside, selection, view->Document().GetImageRect())) {
        BeginOperation(*view);
        TGXGraphicsDocument& document = view->Document();
        // The step first: it keeps the pictures as they are now. Without memory for it the
        // crop is not made, so nothing is lost that can't be taken back.
        if (document.AddCommandState(TGXCropCommandState::Create(this, selection, document))) {
            // Crop gets the rectangle as drawn, not the intersection. If it fails, undoing the
            // step just added puts the saved pictures back.
            if (!document.Crop(selection))
                document.History().Undo();
        } else if (Host()) {
            Host()->ShowError(LocalText(1064, "There is not enough memory to crop the picture."));
        }
        EndOperation();
    }
    // Reached on every path, so OK also clears the frame on every view and unlocks the tools.
    ResetControl();
}

void TGXCropTool::Cancel() {
    ResetControl();
    // The base call is qualified because the override CancelOperation calls Cancel; an unqualified
    // call would go round in a loop.
    TGXGraphicsTool::CancelOperation();
}

void TGXCropTool::CancelOperation() {
    Cancel();
}

void TGXCropTool::ResetControl() {
    // Clears every view's frame, not only the current one.
    for (TGXGraphicsToolControl* control : FControls)
        static_cast<TGXCropToolControl*>(control)->Reset();
    if (Host())
        Host()->UnlockTools();
}

void TGXCropTool::ShowSelectionSize(const TGXRect& Selection) {
    // SetSelection calls this on each change, including every mouse move of a drag.
    if (Host() && !Selection.IsEmpty())
        Host()->ShowPictureSize(Selection.Width(), Selection.Height());
    // Skipped while ShowRatio runs, so the panel is not refreshed from inside its own refresh.
    if (!FShowing)
        ShowRatio();
}

void TGXCropTool::DocumentClosing(TGXGraphicsDocument* Document) {
    // Ends the operation only if it is this tool's and on the document that is closing.
    if (Document && Document->OperationActive() && FDocument == Document)
        EndOperation();
    ResetControl();
}

void TGXCropTool::RegisterScriptNames(IGXDemoRegistry& Names) {
    TGXGraphicsTool::RegisterScriptNames(Names);
    Names.RegisterComponent(QStringLiteral("CropPerform"), FCropFrame->CropButton);
    Names.RegisterComponent(QStringLiteral("CropCancel"), FCropFrame->CancelButton);
    // These use the same names as the components, so a script can either click the buttons or call
    // the actions directly.
    Names.RegisterCommand(QStringLiteral("CropPerform"), [this] { Perform(); });
    Names.RegisterCommand(QStringLiteral("CropCancel"), [this] { Cancel(); });
    Names.RegisterComponent(QStringLiteral("CropRatio"), FCropFrame->RatioBox);
    Names.RegisterComponent(QStringLiteral("CropWidth"), FCropFrame->WidthEdit);
    Names.RegisterComponent(QStringLiteral("CropHeight"), FCropFrame->HeightEdit);
    const auto pair = [](const TGXCustomProperties& Params, std::int32_t& A, std::int32_t& B) {
        return GXNumericParam(Params, 0, A) && GXNumericParam(Params, 1, B);
    };
    Names.RegisterCheckedScriptCommand(
        QStringLiteral("CropRatio"), [this, pair](const TGXCustomProperties& Params) {
            std::int32_t w = 0, h = 0;
            // A -1 passes with any other side and SetRatio then makes both -1: CropRatio -1, 5
            // chooses the picture's own proportion.
            if (!pair(Params, w, h) || w < -1 || h < -1 || w > 65535 || h > 65535)
                return QStringLiteral("CropRatio needs a width and a height of 0 to 65535 "
                                      "(0, 0 free; -1, -1 the picture's own).");
            SetRatio(w, h);
            return QString();
        });
    Names.RegisterCheckedScriptCommand(
        QStringLiteral("CropSize"), [this, pair](const TGXCustomProperties& Params) {
            std::int32_t w = 0, h = 0;
            if (!pair(Params, w, h) || w < 1 || h < 1)
                return QStringLiteral("CropSize needs a width and a height of at least 1 pixel.");
            // Checked here because SetSelectionSize returns silently without a control, so the
            // script gets a message instead of nothing.
            if (!CurrentControl())
                return QStringLiteral("There is no picture to crop.");
            SetSelectionSize(w, h);
            return QString();
        });
}

void TGXCropTool::UpdateControls() {
    TGXGraphicsTool::UpdateControls();
    // OK and Cancel follow both the tool button and whether the current view holds a shown
    // rectangle.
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
    std::int32_t w = 0, h = 0;
    // The ratio is taken only when both sides are present; it is clamped to the range scripts
    // allow and then normalised by SetRatio.
    if (Reader.ReadInteger(kRatioWidthValue, w) && Reader.ReadInteger(kRatioHeightValue, h))
        SetRatio(std::clamp(w, -1, 65535), std::clamp(h, -1, 65535));
    Reader.LeaveNode();
}

void TGXCropTool::SaveSettings(TGXSDFWriter& Writer) {
    Writer.BeginNode(1, kSettingsGuid);
    Writer.WriteBoolean(kOptionsValue, FOptionsShown);
    // Written as held after normalisation, so loading gives back the same pair.
    Writer.WriteInteger(kRatioWidthValue, FRatioWidth);
    Writer.WriteInteger(kRatioHeightValue, FRatioHeight);
    Writer.EndNode();
}

// ---------------------------------------------------------------------------------------------
// TGXCropToolControl

TGXCropToolControl::TGXCropToolControl(TGXGraphicsTool& Tool, TGXGraphicsView& View)
    : TGXGraphicsToolControl(Tool, View) {}

void TGXCropToolControl::Activate() {
    // Shown after the base activation and hidden before the base deactivation.
    TGXGraphicsToolControl::Activate();
    SetVisible(true);
}

void TGXCropToolControl::Deactivate() {
    SetVisible(false);
    TGXGraphicsToolControl::Deactivate();
}

void TGXCropToolControl::Reset() {
    // Invalidated before the state changes, because the overlay's extent depends on the state: it
    // includes the handle margin only while Shown.
    InvalidateArea();
    FState = Idle;
    FSelection = {};
}

void TGXCropToolControl::Select(const TGXRect& Rect) {
    // Invalidated before and after the switch to Shown. The overlay grows by the handle margin, so
    // both the old area and the new one must repaint.
    InvalidateArea();
    FState = Shown;
    SetSelection(Rect);
    InvalidateArea();
    // Lets the tool enable OK and Cancel.
    Tool().UpdateControls();
}

// The selection in view pixels for the given mapping, used for hit tests, painting and
// invalidation.
TGXRect TGXCropToolControl::DeviceSelection(const TGXMapMode& MapMode) const {
    return MapMode.ImageToViewRect(FSelection);
}

std::int32_t TGXCropToolControl::HandleSize() const {
    return GXCropHandleSide(View().DeviceRatio());
}

void TGXCropToolControl::SetSelection(const TGXRect& Rect) {
    const TGXMapMode& map = View().MapMode();
    // Compared in device pixels: a change too small to show repaints nothing, but the panel is
    // still told below.
    const TGXRect before = DeviceSelection(map);
    FSelection = Rect;
    const TGXRect after = DeviceSelection(map);
    if (!(before == after)) {
        // The old and new frames with their handles.
        const TGXRect changed = UnionRect(before, after);
        // Grown by the handle size so the handles around both the old and the new frame repaint.
        View().Invalidate(InflateRect(changed, HandleSize()));
    }
    static_cast<TGXCropTool&>(Tool()).ShowSelectionSize(FSelection);
}

bool TGXCropToolControl::MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers,
                                   const TGXPoint& Point) {
    // Only the left button counts, and only while the control is active.
    if (!FActive || Button != Qt::LeftButton)
        return false;
    const TGXMapMode& map = View().MapMode();
    const TGXRect image = View().Document().GetImageRect();
    const TGXPoint at = map.ViewToImage(Point);
    // A new rectangle starts only from inside the picture as shown. It is 1 × 1 at the pressed
    // point until the mouse moves.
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
        // Only hit-test results above 2 start a reshape; lower ones leave the press unhandled.
        if (handle > 2) {
            FHandle = handle;
            FAnchor = at;
            // A drag works from the rectangle as it was at the press plus the total offset from
            // the anchor, not step by step from the last move.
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
    // Both kinds of drag pass the picture rectangle and the proportion Ratio gives at this moment
    // to the geometry helpers.
    const TGXPoint at = View().MapMode().ViewToImage(Point);
    const TGXRect image = View().Document().GetImageRect();
    const TGXCropRatio ratio = static_cast<TGXCropTool&>(Tool()).Ratio();
    if (FState == Drawing) {
        SetSelection(GXCropRatioSpan(FAnchor, at, image, ratio));
        return true;
    }
    if (FState == Changing) {
        SetSelection(GXCropRatioDrag(FStartRect, FHandle, at.X - FAnchor.X, at.Y - FAnchor.Y, image,
                                     FSelection, ratio));
        return true;
    }
    return false;
}

bool TGXCropToolControl::MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, const TGXPoint&) {
    // While the control is active, every release is taken, whatever the state.
    if (!FActive)
        return false;
    if (FState == Drawing || FState == Changing) {
        // A click without a drag selects nothing.
        FState = FSelection.IsEmpty() ? Idle : Shown;
        InvalidateArea();
        // Releasing without a rectangle gives back the lock taken at the press.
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
    // When Idle, the control shows a crosshair everywhere in the view, inside the picture or not.
    if (FState == Idle) {
        Cursor = Qt::CrossCursor;
        return true;
    }
    // During Drawing and Changing the control sets no cursor.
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
    // Covers the whole picture, not just the selection, because the darkening reaches everything
    // outside the rectangle.
    return {d.Left - m, d.Top - m, d.Right + m, d.Bottom + m};
}

void TGXCropToolControl::PaintOverlay(TGXViewCanvas& Canvas) {
    const TGXMapMode& map = Canvas.MapMode();
    const TGXRect s = DeviceSelection(map);
    // Nothing is drawn without a rectangle or with one that covers no device pixel.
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
    // XOR with white inverts whatever is beneath, so the frame shows on any colour, and a spot
    // drawn over twice returns to how it was.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setBrush(Qt::NoBrush);
    if (FState == Shown)
        for (const int handle : {chTopLeft, chTop, chTopRight, chRight, chBottomLeft, chBottom,
                                 chBottomRight, chLeft}) {
            // An inverted outline: the handle's square and a smaller one inside it, both inverted.
            const TGXPoint p = GXCropHandlePoint(s, handle);
            const std::int32_t side = HandleSize(), frame = side / kGXCropHandleSize;
            // The inner square is 2 × max(frame, 1) smaller, so its second inversion restores the
            // middle and leaves an inverted ring that wide on each side.
            for (const std::int32_t n : {side, side - 2 * std::max(frame, 1)}) {
                const TGXRect r = GXCropHandleSquare(p, n);
                painter.fillRect(QRect(r.Left, r.Top, r.Width(), r.Height()), Qt::white);
            }
        }
    // The dotted frame of the selection.
    painter.setPen(QPen(Qt::white, 0, Qt::DotLine));
    // One pixel less each way, because drawRect with a cosmetic pen covers width + 1 pixels.
    painter.drawRect(QRect(s.Left, s.Top, s.Width() - 1, s.Height() - 1));
    // The thirds while it is drawn or dragged, to place what matters on them.
    if (FState == Drawing || FState == Changing)
        for (int i = 1; i < 3; ++i) {
            // With a left of 100 and a width of 300, the lines fall at x 200 and 300.
            const std::int32_t x = s.Left + s.Width() * i / 3, y = s.Top + s.Height() * i / 3;
            painter.drawLine(x, s.Top, x, s.Bottom - 1);
            painter.drawLine(s.Left, y, s.Right - 1, y);
        }
    painter.restore();
}

// ---------------------------------------------------------------------------------------------
// TGXCropCommandState

std::unique_ptr<TGXCropCommandState> TGXCropCommandState::Create(TGXGraphicsTool* Tool,
                                                                 const TGXRect& Rect,
                                                                 TGXGraphicsDocument& Document) {
    std::unique_ptr<TGXCropCommandState> state(new TGXCropCommandState(Tool, Rect, Document));
    // Null when the three copies can't all be saved.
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
    // Counts the saved buffers' bytes: stride times height for each picture, plus the alpha copy's
    // own size.
    return std::size_t(FPictureCopy.Stride()) * std::size_t(FPictureCopy.Height()) +
           std::size_t(FOriginalCopy.Stride()) * std::size_t(FOriginalCopy.Height()) +
           FAlphaCopy.MemorySize();
}
