#pragma once

#include "app/GXDemoInterfaces.h"
#include "app/GXForms.h"
#include "app/GXModule.h"
#include "gxl/core/GXTypes.h"
#include "gxl/view/GXView.h"

#include <QKeySequence>
#include <QPointer>
#include <Qt>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;

class IGXToolHost;
class TGXCommandState;
class TGXGraphicsDocument;
class TGXToolPanelModule;
class TGXGraphicsToolControl;
class TGXGraphicsView;
class TGXPixelBuffer;
class TGXPixels;

// A tool that works on the picture: a module with (mostly) a button in the tool panel and the
// Tools menu, an options frame in the panel, and one control on every view. The current tool's
// controls take the view's input. A tool changes the picture inside an operation on the
// document (begin, mark dirty areas, commit as one undo step or cancel back to the
// before-image). A concrete tool's constructor adds its button (AddToolButton), makes its frame
// (CreateFrame), names itself for scripts and says what control it puts on views.
class TGXGraphicsTool : public TGXModuleWithControls {
    Q_OBJECT

public:
    using TControlFactory = std::function<std::unique_ptr<TGXGraphicsToolControl>(
        TGXGraphicsTool& Tool, TGXGraphicsView& View)>;

    using TGXModuleWithControls::TGXModuleWithControls;
    ~TGXGraphicsTool() override;

    // In plug-in mode only the brushes are offered.
    virtual void DocumentOpened(TGXGraphicsDocument* Document);
    virtual void DocumentClosing(TGXGraphicsDocument* /*Document*/) {}
    virtual void BeforeSave(TGXGraphicsDocument* /*Document*/) {}
    // An undo step of Tool covering Rect was made, undone or redone.
    virtual void AreaChanged(TGXGraphicsDocument* /*Document*/, TGXGraphicsTool* /*Tool*/,
                             const TGXRect& /*Rect*/) {}
    virtual void BeforeUndo(TGXCommandState* /*State*/) {}
    virtual void AfterUndo(TGXCommandState* /*State*/) {}
    virtual void BeforeRedo(TGXCommandState* /*State*/) {}
    virtual void AfterRedo(TGXCommandState* /*State*/) {}
    // The window the tool works in, handed over once after the constructor; the tool's own
    // commands in the window are made then (HostGiven), and its names made known to
    // demonstrations (RegisterScriptNames). Null before.
    void SetHost(IGXToolHost& Host);
    IGXToolHost* Host() const { return FHost; }
    // The host's demonstration registry (null without), and one of its demonstrations played.
    IGXDemoRegistry* Demonstrations() const;
    void PlayDemo(const QString& Name);
    // The host's current view and picture; null without a host or a picture.
    TGXGraphicsView* CurrentView() const;
    TGXGraphicsDocument* CurrentDocument() const;
    // The tool panel was made after this tool: the tool's button joins it now.
    void JoinToolPanel(TGXToolPanelModule& Panel);

    // Starts changing the picture of View's document (ending any other tool's operation first).
    void BeginOperation(TGXGraphicsView& View);
    void BeginOperation(TGXGraphicsDocument& Document);
    void AddDirtyRect(const TGXRect& Rect);
    // One undo step for the dirty area (none when it is empty), and the before-image brought up
    // to date.
    virtual void Commit();
    // Commits, then ends the document's operation.
    virtual void EndOperation();
    // Puts the before-image back over the changed picture and forgets the operation.
    virtual void CancelOperation();
    // Ends what the tool has open on Document (a change shown but not kept yet) as its OK
    // would, so that a save or a print takes what the screen and the undo history show.
    virtual void CommitPending(TGXGraphicsDocument& Document);

    TGXGraphicsDocument* OperationDocument() const { return FDocument; }
    TGXGraphicsView* OperationView() const { return FView; }

    // The controls, one per view; a control adds and removes itself.
    virtual void AddControl(TGXGraphicsToolControl* Control);
    virtual void RemoveControl(TGXGraphicsToolControl* Control);
    int ControlCount() const { return static_cast<int>(FControls.size()); }
    TGXGraphicsToolControl* Controls(int Index) const { return FControls[Index]; }
    // Puts a control of the tool's kind on a new view (tools without controls do nothing).
    virtual void AttachView(TGXGraphicsView* View);
    // Becoming the current tool (its frame comes to the front), and ceasing to be it.
    virtual void Activate();
    virtual void Deactivate();
    // A tool not available (in plug-in mode) hides its button and frame.
    virtual void SetEnabled(bool Value);
    // Makes this the current tool; recorded in a demonstration being made.
    virtual void Select();
    // The button is checked while the tool is current and enabled while the editor lets it
    // work; the frame is enabled when both hold.
    void UpdateControls() override;

    bool Active() const { return FActive; }
    bool Enabled() const { return FEnabled; }
    // While an operation of an exclusive tool is in progress no other tool may start one.
    bool Exclusive() const { return FExclusive; }
    bool AllowedInPluginMode() const { return FAllowedInPluginMode; }
    const QString& ScriptName() const { return FScriptName; }
    QAction* Button() const { return FButton; }
    TGXFrame* Frame() const { return FFrame; }
    // Where the tool's actions go as script lines while a demonstration is recorded, else null.
    IGXScriptRecorder* Recorder() const;

protected:
    virtual void HostGiven() {}
    // The names by which scripts reach the tool's controls and commands. The bare script name
    // selects the tool and points at its button in the panel.
    virtual void RegisterScriptNames(IGXDemoRegistry& Names);
    // Registers the script command ScriptName + Word. Run gets whether the line gave a whole
    // number and that number, and answers whether it takes the line.
    void RegisterNumberCommand(IGXDemoRegistry& Names, const char* Word,
                               std::function<bool(bool, std::int32_t)> Run) const;

    enum class TButtonPlace { PanelAndMenu, MenuOnly };
    // The tool's button in the tool panel and entry in the Tools menu (one checkable action,
    // selecting the tool), with Key as its shortcut; the caption is set in Localize. A tool made
    // before the panel gets its button when the panel comes.
    void AddToolButton(const QString& GlyphName, const QKeySequence& Key,
                       TButtonPlace Place = TButtonPlace::PanelAndMenu);
    // The button's caption (with its mnemonic) and hint (without), from language text TextId.
    void LocalizeButton(int TextId, const char* Default);
    // The tool's options frame in the tool panel.
    template <class TFrame> TFrame* CreateFrame();
    void SetControlFactory(TControlFactory Factory) { FControlFactory = std::move(Factory); }
    template <class TControl> void SetControlClass() {
        FControlFactory = [](TGXGraphicsTool& Tool, TGXGraphicsView& View) {
            return std::unique_ptr<TGXGraphicsToolControl>(new TControl(Tool, View));
        };
    }

    bool FActive = false;
    bool FEnabled = true;
    bool FAllowedInPluginMode = false;
    bool FExclusive = false;
    QString FScriptName;
    QAction* FButton = nullptr;
    QPointer<TGXFrame> FFrame;
    std::vector<TGXGraphicsToolControl*> FControls;

    TGXGraphicsView* FView = nullptr;
    TGXGraphicsDocument* FDocument = nullptr;
    TGXPixels* FImagePixels = nullptr;
    TGXPixels* FOriginalPixels = nullptr;
    TGXPixelBuffer* FBeforeImage = nullptr;

private:
    struct TButtonRequest {
        QString GlyphName;
        QKeySequence Key;
        TButtonPlace Place;
    };

    void ClearOperation();
    TGXFrame* AdoptFrame(TGXFrame* Frame);
    void SelectCommand(QObject*) { Select(); }

    TControlFactory FControlFactory;
    std::optional<TButtonRequest> FPendingButton;
    IGXToolHost* FHost = nullptr;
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

template <class TFrame> TFrame* TGXGraphicsTool::CreateFrame() {
    auto* frame = new TFrame;
    AdoptFrame(frame);
    return frame;
}
