/*
 * Shows one graphics document in a scrolling control and passes mouse, wheel and key input to the
 * tool controls stacked on it. Offer walks the view objects from the last added to the first and
 * stops at the first tool control that consumes the event. Input that no tool consumes falls back
 * to the base class for keys, or to zooming and scrolling for the wheel. While the editor has a
 * script recorder, presses, drags and releases are also written as script lines in image
 * coordinates. FLastPointer and FMouseInside let the status bar signals and the cursor be
 * refreshed after scrolls, zooms and clicks. Resize and show events run a pending fit once the
 * view has a real size.
 */
#include "editor/GXGraphicsView.h"

#include "demo/core/GXScriptQuoting.h"
#include "editor/GXGraphicsDocument.h"
#include "editor/GXGraphicsTool.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cstdlib>

namespace {

// Wheel notches are 120 units; one notch scrolls three lines.
constexpr int kWheelLines = 3;

} // namespace

TGXGraphicsView::TGXGraphicsView(TGXGraphicsDocument& Document, QWidget* Parent)
    : TGXScrollViewControl(Parent), FDocument(Document) {
    // Strong focus lets the view take focus by click as well as by Tab, so that keyPressEvent
    // receives keys for the tools.
    setFocusPolicy(Qt::StrongFocus);
    // Tracking delivers mouseMoveEvent with no button held, which is where hovering is reported,
    // entry is detected and the cursor is chosen.
    setMouseTracking(true);
    Document.AddObserver(this);
    auto view = std::make_unique<TGXGraphicDocumentView>(Document);
    // Shown once the document is first shown, with its zoom set.
    view->SetVisible(false);
    // The raw pointer is taken before the unique_ptr is moved away, because ownership passes to
    // the view object list.
    FDocumentView = view.get();
    AddViewObject(std::move(view));
}

TGXGraphicsView::~TGXGraphicsView() {
    FDocument.RemoveObserver(this);
}

// Any document change may change the extent that can be scrolled.
void TGXGraphicsView::DocumentChanged(TGXDocument*) {
    UpdateScrolling();
}

void TGXGraphicsView::DocumentClosed(TGXDocument*) {}

void TGXGraphicsView::ImageChanged() {
    // The document view object takes the new image rect before the scroll extent is recomputed.
    FDocumentView->SetBounds(FDocument.GetImageRect());
    UpdateScrolling();
    emit ImageSizeChanged(FDocument.Image().GetWidth(), FDocument.Image().GetHeight());
}

TGXGraphicsToolControl&
TGXGraphicsView::AddToolControl(std::unique_ptr<TGXGraphicsToolControl> Control) {
    // The reference is taken first because Control is empty once it has been moved into
    // AddViewObject.
    TGXGraphicsToolControl& control = *Control;
    AddViewObject(std::move(Control));
    return control;
}

TBGRPixel TGXGraphicsView::PixelAt(const TGXPoint& Point) const {
    const TGXPixels* image = FDocument.GetImagePixels();
    // A missing image or a point off the pixels gives a default-constructed pixel, not a read.
    if (!image || !image->GetBounds().Contains(Point.X, Point.Y))
        return {};
    return image->Pixel(Point.X, Point.Y);
}

TGXPoint TGXGraphicsView::ViewToImage(const QPoint& ClientPoint) const {
    return MapMode().ViewToImage({ClientPoint.x(), ClientPoint.y()});
}

QPoint TGXGraphicsView::ImageToView(const TGXPoint& ImagePoint) const {
    const TGXPoint p = MapMode().ImageToView(ImagePoint);
    return {p.X, p.Y};
}

bool TGXGraphicsView::Offer(const std::function<bool(TGXGraphicsToolControl&)>& Handler) {
    // The condition tests i, then decrements it, so a count of 3 visits 2, 1, 0 and a count of 0
    // runs no pass without wrapping. Objects that are not tool controls, such as the document
    // view, fail the cast and are skipped.
    for (std::size_t i = ViewObjectCount(); i-- > 0;)
        if (auto* control = dynamic_cast<TGXGraphicsToolControl*>(&ViewObject(i));
            control && Handler(*control))
            return true;
    return false;
}

void TGXGraphicsView::ForEachControl(const std::function<void(TGXGraphicsToolControl&)>& Visit) {
    // Same order as Offer, but every control is visited, whatever it does.
    for (std::size_t i = ViewObjectCount(); i-- > 0;)
        if (auto* control = dynamic_cast<TGXGraphicsToolControl*>(&ViewObject(i)))
            Visit(*control);
}

void TGXGraphicsView::keyPressEvent(QKeyEvent* Event) {
    const int key = Event->key();
    // Despite its name, this holds all the modifiers, not only Shift.
    const Qt::KeyboardModifiers shift = Event->modifiers();
    if (Offer([&](TGXGraphicsToolControl& C) { return C.KeyDown(key, shift); }))
        Event->accept();
    else
        TGXScrollViewControl::keyPressEvent(Event);
}

void TGXGraphicsView::keyReleaseEvent(QKeyEvent* Event) {
    // A held key repeats as release and press pairs; only the real release lets go of it.
    if (Event->isAutoRepeat()) {
        Event->accept();
        return;
    }
    const int key = Event->key();
    const Qt::KeyboardModifiers shift = Event->modifiers();
    if (Offer([&](TGXGraphicsToolControl& C) { return C.KeyUp(key, shift); }))
        Event->accept();
    else
        TGXScrollViewControl::keyReleaseEvent(Event);
}

void TGXGraphicsView::RecordPoint(const QString& Keyword, const TGXPoint& Point) {
    // Writes nothing unless an editor with a recorder exists. For example, "MouseTo" at (12, 7)
    // gives the line "MouseTo Image, 12, 7".
    if (IGXScriptRecorder* recorder = GXEditor ? GXEditor->Recorder() : nullptr)
        recorder->InsertLine(
            QStringLiteral("%1 Image, %2, %3").arg(Keyword).arg(Point.X).arg(Point.Y));
}

QPoint TGXGraphicsView::EventPoint(const QPointF& Position) const {
    const TGXPoint p = PointerDevicePoint(Position);
    return {p.X, p.Y};
}

TGXPoint TGXGraphicsView::PointerInView() const {
    // Inside the view, the last event's point is used; otherwise the global cursor is mapped into
    // the widget.
    if (FMouseInside)
        return {FLastPointer.x(), FLastPointer.y()};
    return PointerDevicePoint(mapFromGlobal(QCursor::pos()));
}

void TGXGraphicsView::RefreshPointer() {
    if (!FMouseInside)
        return;
    // The pointer stayed put but the picture moved under it, so the stored view point is reported
    // again as though it had moved there.
    ReportPointerAt(FLastPointer);
    const TGXPoint point{FLastPointer.x(), FLastPointer.y()};
    // No event carries modifiers here, so the current ones are read from the application.
    const Qt::KeyboardModifiers shift = QApplication::keyboardModifiers();
    Offer([&](TGXGraphicsToolControl& C) { return C.MouseMove(shift, point); });
    UpdateCursor();
}

void TGXGraphicsView::mousePressEvent(QMouseEvent* Event) {
    const QPoint client = EventPoint(Event->position());
    const TGXPoint image = ViewToImage(client);
    const Qt::MouseButton button = Event->button();
    IGXScriptRecorder* recorder = GXEditor ? GXEditor->Recorder() : nullptr;
    // Only left and right presses are recorded: first a move to the press point, then an optional
    // message, then the down line. The move is "MouseMove" when a button is already down and
    // "MouseCurvedMove" otherwise.
    if (recorder && (button == Qt::LeftButton || button == Qt::RightButton)) {
        RecordPoint(FButtonDown ? QStringLiteral("MouseMove") : QStringLiteral("MouseCurvedMove"),
                    image);
        if (recorder->RecordMessages())
            if (const auto text = GXQuoteScriptString(recorder->CurrentMessage().toStdString()))
                recorder->InsertLine(QStringLiteral("Message ") + QString::fromStdString(*text));
        RecordPoint(button == Qt::LeftButton ? QStringLiteral("MouseDown")
                                             : QStringLiteral("MouseRightDown"),
                    image);
        // These start the recorded drag, which mouseMoveEvent continues and mouseReleaseEvent
        // ends.
        FButtonDown = true;
        FLastRecordedPoint = image;
    }
    // The tools get view coordinates, while the recorder gets image coordinates.
    const TGXPoint point{client.x(), client.y()};
    Offer(
        [&](TGXGraphicsToolControl& C) { return C.MouseDown(button, Event->modifiers(), point); });
}

void TGXGraphicsView::mouseMoveEvent(QMouseEvent* Event) {
    const QPoint client = EventPoint(Event->position());
    const TGXPoint image = ViewToImage(client);
    // Moves that stay on the same image point, such as several view pixels at a high zoom, add no
    // MouseTo line.
    if (FButtonDown && GXEditor && GXEditor->Recorder() && !(image == FLastRecordedPoint)) {
        RecordPoint(QStringLiteral("MouseTo"), image);
        FLastRecordedPoint = image;
    }
    // Entry is detected on the first move rather than in an enter event, so MouseEnter runs before
    // this move is offered to the tools.
    if (!FMouseInside)
        MouseEnter();
    ReportPointerAt(client);
    const TGXPoint point{client.x(), client.y()};
    Offer([&](TGXGraphicsToolControl& C) { return C.MouseMove(Event->modifiers(), point); });
    UpdateCursor();
}

void TGXGraphicsView::mouseReleaseEvent(QMouseEvent* Event) {
    const QPoint client = EventPoint(Event->position());
    const Qt::MouseButton button = Event->button();
    // A middle-button release neither ends the recorded drag nor adds a pause.
    if (FButtonDown && GXEditor && GXEditor->Recorder() &&
        (button == Qt::LeftButton || button == Qt::RightButton)) {
        RecordPoint(button == Qt::LeftButton ? QStringLiteral("MouseUp")
                                             : QStringLiteral("MouseRightUp"),
                    ViewToImage(client));
        FButtonDown = false;
        // Each recorded release is followed by a half-second pause in the script.
        GXEditor->Recorder()->InsertLine(QStringLiteral("Pause 0.5"));
    }
    const TGXPoint point{client.x(), client.y()};
    // The tools see the release even when nothing was recorded.
    Offer([&](TGXGraphicsToolControl& C) { return C.MouseUp(button, Event->modifiers(), point); });
    // A click may have changed the colour under the pointer.
    if (FMouseInside)
        ReportPointerAt(client);
}

void TGXGraphicsView::ReportPointerAt(const QPoint& Client) {
    FLastPointer = Client;
    const TGXPoint image = ViewToImage(Client);
    // PointerMoved needs the point to be both inside the client area and inside the image. The
    // margin around a small picture, for example, gives PointerLeft.
    if (DeviceClientRect().Contains(Client.x(), Client.y()) &&
        FDocument.GetImageRect().Contains(image.X, image.Y))
        emit PointerMoved(image, PixelAt(image));
    else
        emit PointerLeft();
}

void TGXGraphicsView::UpdateScrollBars(std::int32_t HExcess, std::int32_t VExcess) {
    // The base class updates first, so the view-to-image mapping is current when the pointer is
    // reported again.
    TGXScrollViewControl::UpdateScrollBars(HExcess, VExcess);
    if (FMouseInside)
        ReportPointerAt(FLastPointer);
}

void TGXGraphicsView::wheelEvent(QWheelEvent* Event) {
    // This is stored before any step, so a zoom uses the wheel's position as its anchor.
    FLastPointer = EventPoint(Event->position());
    // The vertical angle is used when present; the horizontal one is used only when it is zero, as
    // with a tilt wheel.
    const int delta =
        Event->angleDelta().y() != 0 ? Event->angleDelta().y() : Event->angleDelta().x();
    if (delta == 0) {
        Event->ignore();
        return;
    }
    // One step per notch of 120; a touchpad's small deltas add up to steps. Turning back starts
    // afresh.
    if ((delta > 0) != (FWheelRemainder > 0))
        FWheelRemainder = 0;
    // For example, touchpad deltas of 40, 40 and 40 reach 120 on the third event, which gives one
    // step and leaves 0. A single delta of 300 gives two steps and leaves 60 for the next event.
    FWheelRemainder += delta;
    bool stepped = false, handled = false;
    for (; std::abs(FWheelRemainder) >= kWheelNotch;
         FWheelRemainder -= FWheelRemainder > 0 ? kWheelNotch : -kWheelNotch) {
        stepped = true;
        // Only the sign of FWheelRemainder matters to HandleWheel, since the loop runs only while
        // it is at least one notch.
        handled |= HandleWheel(Event->modifiers(), FWheelRemainder, FLastPointer);
    }
    // A delta that only accumulated is still accepted, so the parent does not scroll on it. Steps
    // that nobody used are ignored, so Qt passes the wheel event on to the parent.
    if (handled || !stepped)
        Event->accept();
    else
        Event->ignore();
}

bool TGXGraphicsView::HandleWheel(Qt::KeyboardModifiers Shift, int Delta,
                                  const QPoint& ClientPoint) {
    // Only the sign of Delta is kept: each call is one step up or down.
    const int step = Delta < 1 ? -1 : 1;
    const TGXPoint point{ClientPoint.x(), ClientPoint.y()};
    if (Offer([&](TGXGraphicsToolControl& C) { return C.MouseWheel(Shift, step, point); }))
        return true;
    // Ctrl with the wheel zooms about the pointer, as in every picture viewer.
    if (Shift & Qt::ControlModifier) {
        emit ZoomStepRequested(step, ClientPoint);
        return true;
    }
    // The default is a vertical scroll of three lines per step; Shift moves the amount to the
    // horizontal axis.
    std::int32_t dx = 0, dy = step * kWheelLines * LineStep();
    if (Shift & Qt::ShiftModifier)
        std::swap(dx, dy);
    // If nothing is left after the clamp, false lets wheelEvent ignore the event.
    ClampScrollDelta(dx, dy);
    if (dx == 0 && dy == 0)
        return false;
    ScrollBy(dx, dy);
    return true;
}

void TGXGraphicsView::MouseEnter() {
    // The flag is set before the controls are told, so a control asking MouseInside during its
    // MouseEnter sees true.
    FMouseInside = true;
    ForEachControl([](TGXGraphicsToolControl& C) { C.MouseEnter(); });
    // Only while the program is the one the user works in.
    if (window() && window()->isActiveWindow())
        setFocus(Qt::MouseFocusReason);
}

void TGXGraphicsView::MouseLeave() {
    // The guard gives the controls one MouseLeave per entry, even if leaving is signalled twice.
    if (!FMouseInside)
        return;
    FMouseInside = false;
    ForEachControl([](TGXGraphicsToolControl& C) { C.MouseLeave(); });
}

void TGXGraphicsView::leaveEvent(QEvent* Event) {
    // PointerLeft is emitted here even if the pointer was already off the picture.
    MouseLeave();
    emit PointerLeft();
    TGXScrollViewControl::leaveEvent(Event);
}

void TGXGraphicsView::UpdateCursor() {
    const TGXPoint point = PointerInView();
    const Qt::KeyboardModifiers shift = QApplication::keyboardModifiers();
    // The shape stays an arrow unless a control writes another through the reference and consumes
    // the query.
    Qt::CursorShape shape = Qt::ArrowCursor;
    Offer([&](TGXGraphicsToolControl& C) { return C.GetCursor(shift, point, shape); });
    // setCursor is called only when the shape differs, so moves within one shape do not reset it.
    if (cursor().shape() != shape)
        setCursor(shape);
}

void TGXGraphicsView::resizeEvent(QResizeEvent* Event) {
    TGXScrollViewControl::resizeEvent(Event);
    // A fit needs the view both shown and sized; either of these two events may be the one that
    // completes that.
    RunPendingFit();
}

void TGXGraphicsView::showEvent(QShowEvent* Event) {
    TGXScrollViewControl::showEvent(Event);
    RunPendingFit();
}

void TGXGraphicsView::RunPendingFit() {
    // This runs for a pending one-off fit or while a fit mode is set, and only when the view is
    // visible and at least 1×1. Clearing the pending flag makes a one-off fit happen once, while a
    // fit mode asks again on each resize.
    if (!(FFitPending || FFitMode != TFitMode::None) || !isVisible() || width() < 1 || height() < 1)
        return;
    FFitPending = false;
    emit FitRequested(this);
}

// With false returned, Tab falls through to keyPressEvent and is offered to the tools like any
// other key.
bool TGXGraphicsView::focusNextPrevChild(bool) {
    // Tab belongs to the tools, not to focus navigation.
    return false;
}
