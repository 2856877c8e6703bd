#pragma once

#include "editor/GXGraphicsTool.h"

// The hand tool: drag to move the picture. Holding the space bar makes it current from any tool
// and releasing it returns to that tool; the "=" and "-" keys of the main keyboard zoom from any
// tool. It has no button of its own but an entry in the Tools menu.
class TGXScrollTool : public TGXGraphicsTool {
    Q_OBJECT

public:
    TGXScrollTool();
    void Localize() override;
};

class TGXScrollToolControl : public TGXGraphicsToolControl {
public:
    using TGXGraphicsToolControl::TGXGraphicsToolControl;

    bool KeyDown(int Key, Qt::KeyboardModifiers Shift) override;
    bool KeyUp(int Key, Qt::KeyboardModifiers Shift) override;
    bool MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                   const TGXPoint& Point) override;
    bool MouseMove(Qt::KeyboardModifiers Shift, const TGXPoint& Point) override;
    bool MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                 const TGXPoint& Point) override;
    bool GetCursor(Qt::KeyboardModifiers Shift, const TGXPoint& Point,
                   Qt::CursorShape& Cursor) override;
    void Deactivate() override;

private:
    // Back to the tool the space bar was pressed in.
    void ReturnToPreviousTool();

    bool FDragging = false;
    bool FReturnPending = false;
    TGXPoint FAnchor;
    TGXGraphicsTool* FReturnTool = nullptr;
};
