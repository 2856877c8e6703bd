#include "editor/GXScrollTool.h"

#include "editor/GXGraphicsEditor.h"
#include "editor/GXGraphicsView.h"
#include "editor/GXZoomCommands.h"

#include <QAction>
#include <utility>

TGXScrollTool::TGXScrollTool() {
    SetControlClass<TGXScrollToolControl>();
    FAllowedInPluginMode = true; // moving about the picture is never in the way
    // No panel button: the space bar holds it at hand from any tool.
    AddToolButton(QStringLiteral("Scroll"), QKeySequence(Qt::Key_H), TButtonPlace::MenuOnly);
}

void TGXScrollTool::Localize() {
    if (FButton)
        FButton->setText(LocalText(1049, "&Hand Tool"));
}

bool TGXScrollToolControl::KeyDown(int Key, Qt::KeyboardModifiers) {
    TGXGraphicsEditor* editor = GXGraphicsEditor();
    if (!editor)
        return false;
    // Zooming from the main keyboard, whatever tool is current; the key goes on.
    if (Key == Qt::Key_Equal || Key == Qt::Key_Plus)
        editor->Zoom().ZoomIn();
    else if (Key == Qt::Key_Minus)
        editor->Zoom().ZoomOut();
    if (Key != Qt::Key_Space)
        return false;
    // A held space bar repeats, and the windowing system may send the repeats as a release and
    // a press: the hand and its drag stay as they are.
    if (FActive) {
        FReturnPending = false;
        return true;
    }
    FReturnTool = editor->Tools().CurrentTool();
    editor->Tools().SetCurrentTool(&Tool());
    return true;
}

bool TGXScrollToolControl::KeyUp(int Key, Qt::KeyboardModifiers) {
    if (Key != Qt::Key_Space || !FActive)
        return false;
    // Let go during a drag, the hand finishes the drag first.
    if (FDragging)
        FReturnPending = true;
    else
        ReturnToPreviousTool();
    return true;
}

void TGXScrollToolControl::ReturnToPreviousTool() {
    FReturnPending = false;
    TGXGraphicsEditor* editor = GXGraphicsEditor();
    if (editor && FReturnTool)
        editor->Tools().SetCurrentTool(std::exchange(FReturnTool, nullptr));
}

bool TGXScrollToolControl::MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers,
                                     const TGXPoint& Point) {
    if (!FActive || Button != Qt::LeftButton)
        return false;
    FDragging = true;
    FAnchor = Point;
    return true;
}

bool TGXScrollToolControl::MouseMove(Qt::KeyboardModifiers, const TGXPoint& Point) {
    if (!FActive || !FDragging)
        return false;
    // The picture follows the pointer as far as it can scroll; the anchor moves as far as it did.
    std::int32_t dx = Point.X - FAnchor.X, dy = Point.Y - FAnchor.Y;
    View().ClampScrollDelta(dx, dy);
    View().ScrollBy(dx, dy);
    FAnchor.X += dx;
    FAnchor.Y += dy;
    return true;
}

bool TGXScrollToolControl::MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers, const TGXPoint&) {
    if (!FActive || Button != Qt::LeftButton || !FDragging)
        return false;
    FDragging = false;
    if (FReturnPending)
        ReturnToPreviousTool();
    return true;
}

bool TGXScrollToolControl::GetCursor(Qt::KeyboardModifiers, const TGXPoint&,
                                     Qt::CursorShape& Cursor) {
    if (!FActive)
        return false;
    Cursor = FDragging ? Qt::ClosedHandCursor : Qt::OpenHandCursor;
    return true;
}

void TGXScrollToolControl::Deactivate() {
    FDragging = false;
    FReturnPending = false;
    TGXGraphicsToolControl::Deactivate();
}
