/*
 * Turns a view's mouse, wheel and key events into brush strokes for a draw tool. The base control
 * tracks an open stroke in FDrawing and passes begin, stamp and end on to the tool. The mask
 * control keeps the brush's position in the image and, through a stroke spacer, fills the gaps
 * between pointer reports with stamps spaced apart. The brush control decides from the tool's
 * stroke mode when strokes start and end, and it draws an inverted circle in place of the cursor.
 * It calls ContinueStroke and EndStroke only after BeginStroke has succeeded, or while FDrawing is
 * set.
 */
#include "repair/tools/GXDrawToolControl.h"

#include "editor/GXGraphicsView.h"
#include "gxl/core/GXBrushes.h"
#include "gxl/view/GXView.h"
#include "repair/tools/GXDrawTool.h"

#include <QPainter>
#include <algorithm>

// ---------------------------------------------------------------------------------------------
// TGXDrawToolControl

TGXDrawTool& TGXDrawToolControl::DrawTool() const {
    // A static_cast does no runtime check, so this relies on the control having been made for a
    // TGXDrawTool.
    return static_cast<TGXDrawTool&>(Tool());
}

bool TGXDrawToolControl::BeginStroke(Qt::MouseButton Button, Qt::KeyboardModifiers Shift) {
    // A second press while a stroke is open is refused, so strokes never nest and the open one
    // carries on.
    if (FDrawing)
        return false;
    // FDrawing takes the tool's answer, so a refused BeginDraw leaves no stroke open and later
    // moves draw nothing.
    FDrawing = DrawTool().BeginDraw(*this, Button, Shift);
    return FDrawing;
}

void TGXDrawToolControl::ContinueStroke() {
    // Stamps the control's whole bounds, which hold the brush square last set by SetBrushPosition.
    DrawTool().DrawAt(GetBounds());
}

void TGXDrawToolControl::EndStroke() {
    // Cleared before EndDraw, so anything the tool does while ending already sees no stroke open.
    FDrawing = false;
    DrawTool().EndDraw();
}

// ---------------------------------------------------------------------------------------------
// TGXMaskDrawToolControl

void TGXMaskDrawToolControl::SetBrushPosition(const TGXPoint& Point) {
    // Invalidating before and after the bounds change repaints both the old and the new outline.
    // The bounds become the brush square around Point at the tool's current size, so calling this
    // again with the same point after a resize updates the square.
    InvalidateArea();
    FBrushPosition = Point;
    SetBounds(GXBrushRect(Point, DrawTool().BrushSize()));
    InvalidateArea();
}

void TGXMaskDrawToolControl::StampAt(const TGXPoint& Point) {
    // Each stamp draws the brush square around its own point, not the control's bounds, so stamps
    // along the path land behind the brush's current place.
    DrawTool().DrawAt(GXBrushRect(Point, DrawTool().BrushSize()));
}

void TGXMaskDrawToolControl::ContinueStroke() {
    // The first call of a stroke only starts the spacer at the brush and stamps there once.
    // FStroking records that this first stamp is down.
    if (!FStroking) {
        FStroking = true;
        FStroke.Start(FBrushPosition);
        StampAt(FBrushPosition);
        return;
    }
    // Later calls let the spacer refill FStamps with the points owed along the way to the brush,
    // then stamp each one in order.
    FStroke.MoveTo(FBrushPosition, DrawTool().StampSpacing(), FStamps);
    for (const TGXPoint& point : FStamps)
        StampAt(point);
}

void TGXMaskDrawToolControl::EndStroke() {
    TGXPoint last;
    // The owed last stamp is asked for only when the stroke got its first stamp. Finish says
    // through its result whether there is one.
    if (FStroking && FStroke.Finish(last))
        StampAt(last);
    // Reset before the base EndStroke, so that the next stroke starts with a fresh first stamp.
    FStroking = false;
    TGXDrawToolControl::EndStroke();
}

// ---------------------------------------------------------------------------------------------
// TGXBrushToolControl

void TGXBrushToolControl::Activate() {
    // Puts the brush at the pointer before the base activation, so the first outline appears under
    // the mouse and not at an old position.
    SetBrushPosition(View().ViewToImage(QPoint(PointerPosition().X, PointerPosition().Y)));
    TGXMaskDrawToolControl::Activate();
}

void TGXBrushToolControl::Deactivate() {
    // A stroke cut short by another tool taking over still becomes its undo step.
    if (FDrawing)
        EndStroke();
    // Hidden so that no outline stays on the view after another tool takes over.
    SetVisible(false);
    TGXMaskDrawToolControl::Deactivate();
}

void TGXBrushToolControl::MouseEnter() {
    // The outline comes back on enter only for an active brush.
    if (FActive)
        SetVisible(true);
}

void TGXBrushToolControl::MouseLeave() {
    SetVisible(false);
}

bool TGXBrushToolControl::GetCursor(Qt::KeyboardModifiers, const TGXPoint&,
                                    Qt::CursorShape& Cursor) {
    if (!FActive)
        return false;
    Cursor = Qt::BlankCursor; // the outline shows where the brush is
    return true;
}

void TGXBrushToolControl::Stamp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift) {
    // Makes a stroke of one stamp. If the tool refuses it, nothing is drawn and no EndDraw
    // follows.
    if (!BeginStroke(Button, Shift))
        return;
    ContinueStroke();
    EndStroke();
}

bool TGXBrushToolControl::MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                                    const TGXPoint&) {
    if (!FActive)
        return false;
    // The stamp lands where the last move left the brush.
    switch (DrawTool().StrokeMode()) {
    // Press mode finishes its whole stroke here. Drag opens a stroke and puts its first stamp
    // down, and moves continue it. Release waits for MouseUp.
    case TGXDrawTool::TStrokeMode::Press:
        Stamp(Button, Shift);
        break;
    case TGXDrawTool::TStrokeMode::Drag:
        if (BeginStroke(Button, Shift))
            ContinueStroke();
        break;
    case TGXDrawTool::TStrokeMode::Release:
        break;
    }
    // True for every mode, so an active brush claims every press.
    return true;
}

bool TGXBrushToolControl::MouseMove(Qt::KeyboardModifiers, const TGXPoint& Point) {
    if (!FActive)
        return false;
    // The brush moves first, so the stroke continued below stamps up to the new position.
    SetBrushPosition(View().ViewToImage(QPoint(Point.X, Point.Y)));
    // Shows a hidden outline again when the pointer is inside the view, for example after a leave
    // whose enter never arrived.
    if (!IsVisible() && View().MouseInside())
        SetVisible(true);
    if (FDrawing)
        ContinueStroke();
    return true;
}

bool TGXBrushToolControl::MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                                  const TGXPoint&) {
    if (!FActive)
        return false;
    // Release mode makes its single stamp here, and Drag closes its open stroke. Press already
    // finished at the press.
    if (DrawTool().StrokeMode() == TGXDrawTool::TStrokeMode::Release)
        Stamp(Button, Shift);
    else if (DrawTool().StrokeMode() == TGXDrawTool::TStrokeMode::Drag && FDrawing)
        EndStroke();
    return true;
}

bool TGXBrushToolControl::MouseWheel(Qt::KeyboardModifiers Shift, int Delta, const TGXPoint&) {
    // Ctrl with the wheel stays the view's zoom.
    if (!FActive || (Shift & Qt::ControlModifier))
        return false;
    // The size stays fixed during a stroke. Each wheel event changes it by exactly one pixel,
    // whatever the size of Delta.
    if (!FDrawing)
        DrawTool().SetBrushSize(DrawTool().BrushSize() + (Delta > 0 ? 1 : -1));
    return true;
}

bool TGXBrushToolControl::KeyDown(int Key, Qt::KeyboardModifiers) {
    if (!FActive)
        return false;
    // Up, Right and PageUp grow the brush by one pixel, and Down, Left and PageDown shrink it by
    // one. Other keys are not taken.
    switch (Key) {
    case Qt::Key_PageUp:
    case Qt::Key_Up:
    case Qt::Key_Right:
        DrawTool().SetBrushSize(DrawTool().BrushSize() + 1);
        return true;
    case Qt::Key_PageDown:
    case Qt::Key_Down:
    case Qt::Key_Left:
        DrawTool().SetBrushSize(DrawTool().BrushSize() - 1);
        return true;
    default:
        return false;
    }
}

TGXRect TGXBrushToolControl::OutlineRect(const TGXMapMode& MapMode) const {
    // Example: with a map mode that scales by 4 and has no offset, image pixel (10, 10) maps to
    // 40..44, so the centre is 42. A size of 25 maps to 0..100 with centre 50, which gives dx = -8
    // and a box of -8..92. The final widening makes it -9..93.
    const TGXRect pixel =
        MapMode.ImageToViewRect(TGXRect::FromSize(FBrushPosition.X, FBrushPosition.Y, 1, 1));
    const std::int32_t centreX = (pixel.Left + pixel.Right) / 2;
    const std::int32_t centreY = (pixel.Top + pixel.Bottom) / 2;
    const std::int32_t size = DrawTool().BrushSize();
    TGXRect box = MapMode.ImageToViewRect(TGXRect::FromSize(0, 0, size, size));
    // When zoomed far out the scaled box can come out empty. A one-pixel box at the centre keeps
    // an outline visible.
    if (box.IsEmpty()) {
        box = TGXRect::FromSize(centreX, centreY, 1, 1);
    } else {
        const std::int32_t dx = centreX - (box.Left + box.Right) / 2;
        const std::int32_t dy = centreY - (box.Top + box.Bottom) / 2;
        box = {box.Left + dx, box.Top + dy, box.Right + dx, box.Bottom + dy};
    }
    // One pixel more on each side puts the ellipse just outside the brush's pixels.
    return {box.Left - 1, box.Top - 1, box.Right + 1, box.Bottom + 1};
}

TGXRect TGXBrushToolControl::GetOverlayRect(const TGXMapMode& MapMode) const {
    TGXRect r = MapMode.ImageToViewRect(FBounds);
    // Forced to at least one view pixel each way, so that an empty mapping still leaves an area to
    // repaint.
    r.Right = std::max(r.Right, r.Left + 1);
    r.Bottom = std::max(r.Bottom, r.Top + 1);
    // Also what the outline adds around the brush's pixels.
    r = UnionRect(r, OutlineRect(MapMode));
    // Leaves a margin of two view pixels around the outline's box.
    return {r.Left - 2, r.Top - 2, r.Right + 2, r.Bottom + 2};
}

void TGXBrushToolControl::PaintOverlay(TGXViewCanvas& Canvas) {
    const TGXRect r = OutlineRect(Canvas.MapMode());
    QPainter& painter = Canvas.Painter();
    painter.save();
    // Inverted against what lies under it, the outline shows on any picture.
    painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    // A width of 0 gives Qt's cosmetic one-pixel pen at any zoom.
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1));
    painter.restore();
}
