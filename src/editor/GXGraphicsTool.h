#pragma once

#include "app/GXModule.h"
#include "gxl/core/GXTypes.h"
#include "gxl/view/GXView.h"

#include <Qt>
#include <functional>
#include <vector>

class TGXCommandState;
class TGXGraphicsDocument;
class TGXGraphicsToolControl;
class TGXGraphicsView;
class TGXPixelBuffer;
class TGXPixels;

// A tool that works on the picture. This is the part of it the document talks to: the
// notifications every tool receives, and the operation protocol (begin, mark dirty areas,
// commit as one undo step or cancel back to the before-image).
class TGXGraphicsTool : public TGXModuleWithControls {
    Q_OBJECT

public:
    using TGXModuleWithControls::TGXModuleWithControls;
    ~TGXGraphicsTool() override;

    virtual void DocumentOpened(TGXGraphicsDocument* /*Document*/) {}
    virtual void DocumentClosing(TGXGraphicsDocument* /*Document*/) {}
    virtual void BeforeSave(TGXGraphicsDocument* /*Document*/) {}
    // An undo step of Tool covering Rect was made, undone or redone.
    virtual void AreaChanged(TGXGraphicsDocument* /*Document*/, TGXGraphicsTool* /*Tool*/,
                             const TGXRect& /*Rect*/) {}
    virtual void BeforeUndo(TGXCommandState* /*State*/) {}
    virtual void AfterUndo(TGXCommandState* /*State*/) {}
    virtual void BeforeRedo(TGXCommandState* /*State*/) {}
    virtual void AfterRedo(TGXCommandState* /*State*/) {}

    // Starts changing Document's picture (ending any other tool's operation first).
    void BeginOperation(TGXGraphicsDocument& Document);
    void AddDirtyRect(const TGXRect& Rect);
    // One undo step for the dirty area, and the before-image brought up to date.
    virtual void Commit();
    // Commits, then ends the document's operation.
    virtual void EndOperation();
    // Puts the before-image back over the changed picture and forgets the operation.
    virtual void CancelOperation();

    TGXGraphicsDocument* OperationDocument() const { return FDocument; }

    // The controls, one per view; a control adds and removes itself.
    virtual void AddControl(TGXGraphicsToolControl* Control);
    virtual void RemoveControl(TGXGraphicsToolControl* Control);
    int ControlCount() const { return static_cast<int>(FControls.size()); }
    TGXGraphicsToolControl* Controls(int Index) const { return FControls[Index]; }
    // Puts a control of the tool's kind on a new view (tools without controls do nothing).
    virtual void AttachView(TGXGraphicsView* /*View*/) {}
    // Becoming the current tool, and ceasing to be it.
    virtual void Activate();
    virtual void Deactivate();
    virtual void SetEnabled(bool Value) { FEnabled = Value; }

    bool Active() const { return FActive; }
    bool Enabled() const { return FEnabled; }
    // While an operation of an exclusive tool is in progress no other tool may start one.
    bool Exclusive() const { return FExclusive; }
    bool AllowedInPluginMode() const { return FAllowedInPluginMode; }

protected:
    bool FActive = false;
    bool FEnabled = true;
    bool FAllowedInPluginMode = false;
    bool FExclusive = false;
    std::vector<TGXGraphicsToolControl*> FControls;

    TGXGraphicsDocument* FDocument = nullptr;
    TGXPixels* FImagePixels = nullptr;
    TGXPixels* FOriginalPixels = nullptr;
    TGXPixelBuffer* FBeforeImage = nullptr;

private:
    void ClearOperation();
};

// A tool's presence on one view: it draws the tool's marks and gets the view's input while
// the tool is current. Points are view client coordinates; true consumes the event. The view
// owns the control.
class TGXGraphicsToolControl : public TGXViewObject {
public:
    TGXGraphicsToolControl(TGXGraphicsTool& Tool, TGXGraphicsView& View);
    ~TGXGraphicsToolControl() override;

    virtual void Activate();
    virtual void Deactivate();
    // Cursor: a Qt cursor shape; false leaves the choice to the next control.
    virtual bool GetCursor(Qt::KeyboardModifiers /*Shift*/, const TGXPoint& /*Point*/,
                           Qt::CursorShape& /*Cursor*/) {
        return false;
    }
    virtual void MouseEnter() {}
    virtual void MouseLeave() {}
    virtual bool MouseDown(Qt::MouseButton /*Button*/, Qt::KeyboardModifiers /*Shift*/,
                           const TGXPoint& /*Point*/) {
        return false;
    }
    virtual bool MouseMove(Qt::KeyboardModifiers /*Shift*/, const TGXPoint& /*Point*/) {
        return false;
    }
    virtual bool MouseUp(Qt::MouseButton /*Button*/, Qt::KeyboardModifiers /*Shift*/,
                         const TGXPoint& /*Point*/) {
        return false;
    }
    virtual bool MouseWheel(Qt::KeyboardModifiers /*Shift*/, int /*Delta*/,
                            const TGXPoint& /*Point*/) {
        return false;
    }
    virtual bool KeyDown(int /*Key*/, Qt::KeyboardModifiers /*Shift*/) { return false; }
    virtual bool KeyUp(int /*Key*/, Qt::KeyboardModifiers /*Shift*/) { return false; }
    void SetVisible(bool Value) override;

    bool Active() const { return FActive; }
    TGXGraphicsTool& Tool() const { return FTool; }
    TGXGraphicsView& View() const { return FView; }
    // The mouse pointer in the view's client coordinates.
    TGXPoint PointerPosition() const;

protected:
    // The control's area of the view repainted.
    void InvalidateArea();

    bool FActive = false;

private:
    TGXGraphicsTool& FTool;
    TGXGraphicsView& FView;
};

// Calls Visit for every component of the application that is a graphics tool, in the order
// the components were created.
void GXForEachGraphicsTool(const std::function<void(TGXGraphicsTool&)>& Visit);
