#pragma once

#include "editor/GXGraphicsTool.h"
#include "gxl/core/GXStrokeSpacer.h"

#include <vector>

class TGXDrawTool;
class TGXMaskDrawTool;

// A brush on one view: turns the view's mouse events into strokes of its tool. Its bounds are the
// square the brush covers, in image pixels.
class TGXDrawToolControl : public TGXGraphicsToolControl {
public:
    using TGXGraphicsToolControl::TGXGraphicsToolControl;

    TGXDrawTool& DrawTool() const;
    // Refused while a stroke is in progress, or when the tool refuses.
    bool BeginStroke(Qt::MouseButton Button, Qt::KeyboardModifiers Shift);
    // A stamp where the brush is (a brush that follows the pointer stamps the way it went).
    virtual void ContinueStroke();
    virtual void EndStroke();
    bool Drawing() const { return FDrawing; }
    // The outline's area repainted.
    void InvalidateOutline() { InvalidateArea(); }

protected:
    bool FDrawing = false;
};

// A brush that follows the pointer over the picture.
class TGXMaskDrawToolControl : public TGXDrawToolControl {
public:
    using TGXDrawToolControl::TGXDrawToolControl;

    // Moves the brush to Point of the picture (also to where it is, after a size change),
    // repainting the old and new outline.
    void SetBrushPosition(const TGXPoint& Point);
    const TGXPoint& BrushPosition() const { return FBrushPosition; }

    // The stroke's first stamp where the brush is; after that, stamps along the way the brush
    // went since (the tool's stamp spacing apart), so that a drag is continuous however seldom
    // the pointer reports.
    void ContinueStroke() override;
    // A last stamp where the brush is, when the stamps stopped short of it.
    void EndStroke() override;

protected:
    TGXPoint FBrushPosition;

private:
    void StampAt(const TGXPoint& Point);

    TGXStrokeSpacer FStroke;
    bool FStroking = false; // the stroke's first stamp is down
    std::vector<TGXPoint> FStamps;
};

// The round brush of the repair tools: an outline that inverts what it lies on replaces the
// pointer; pressing and dragging make strokes as the tool's stroke mode says; the wheel and the
// arrow and page keys size it.
class TGXBrushToolControl : public TGXMaskDrawToolControl {
public:
    using TGXMaskDrawToolControl::TGXMaskDrawToolControl;

    void Activate() override;
    void Deactivate() override;
    void MouseEnter() override;
    void MouseLeave() override;
    bool GetCursor(Qt::KeyboardModifiers Shift, const TGXPoint& Point,
                   Qt::CursorShape& Cursor) override;
    bool MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                   const TGXPoint& Point) override;
    bool MouseMove(Qt::KeyboardModifiers Shift, const TGXPoint& Point) override;
    bool MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                 const TGXPoint& Point) override;
    bool MouseWheel(Qt::KeyboardModifiers Shift, int Delta, const TGXPoint& Point) override;
    bool KeyDown(int Key, Qt::KeyboardModifiers Shift) override;

    // The outline's ellipse box in view pixels: the brush size around the centre of the
    // brush's pixel, at least one pixel, one more on each side.
    TGXRect OutlineRect(const TGXMapMode& MapMode) const;
    TGXRect GetOverlayRect(const TGXMapMode& MapMode) const override;
    void PaintOverlay(TGXViewCanvas& Canvas) override;

private:
    // A stroke of one stamp, at the press or the release.
    void Stamp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift);
};
