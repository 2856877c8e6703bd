/*
 * Runs the editor's picture tools. It connects each tool to its host window, its tool panel
 * button, its options frame and its script names, runs the tool's picture-changing operations on a
 * document, and keeps the per-view controls that draw the tool's marks. An operation goes
 * BeginOperation, then AddDirtyRect for each change, then Commit (one undo step plus an updated
 * before-image) and EndOperation, or CancelOperation to restore the before-image. BeginOperation
 * caches the document's buffers in fields that ClearOperation sets back to null. Each control adds
 * itself to its tool's FControls in its constructor and removes itself in its destructor, so
 * Activate and Deactivate reach every live control.
 */
#include "editor/GXGraphicsTool.h"

#include "app/GXApplication.h"
#include "demo/core/GXScriptParams.h"
#include "editor/GXGraphicsDocument.h"
#include "editor/GXGraphicsView.h"
#include "editor/GXToolHost.h"
#include "editor/GXToolPanel.h"

#include <QAbstractButton>
#include <QAction>
#include <utility>

TGXGraphicsTool::~TGXGraphicsTool() {
    // The views outlive a tool at shutdown; its controls go with it.
    for (TGXGraphicsToolControl* control : std::vector(FControls))
        control->View().RemoveViewObject(control);
}

void GXForEachGraphicsTool(const std::function<void(TGXGraphicsTool&)>& Visit) {
    // Does nothing when no application object exists; otherwise dynamic_cast picks the tools out
    // of all the components.
    if (!GXApplication)
        return;
    for (int i = 0; i < GXApplication->ComponentCount(); ++i)
        if (auto* tool = dynamic_cast<TGXGraphicsTool*>(GXApplication->Components(i)))
            Visit(*tool);
}

void TGXGraphicsTool::SetHost(IGXToolHost& Host) {
    // FHost is set before HostGiven and registration because Demonstrations, CurrentView and the
    // other host queries all read it.
    FHost = &Host;
    HostGiven();
    if (IGXDemoRegistry* names = Demonstrations())
        RegisterScriptNames(*names);
}

void TGXGraphicsTool::RegisterNumberCommand(IGXDemoRegistry& Names, const char* Word,
                                            std::function<bool(bool, std::int32_t)> Run) const {
    // The command name is the script name with Word appended, e.g. script name Brush and Word Size
    // give BrushSize; a line BrushSize 25 calls Run(true, 25).
    Names.RegisterScriptCommand(FScriptName + QLatin1String(Word),
                                [Run = std::move(Run)](const TGXCustomProperties& Params) {
                                    std::int32_t value = 0;
                                    // Run is told through its first argument whether value came
                                    // from the line, so it can refuse a line without a number.
                                    const bool number = GXNumericParam(Params, 0, value);
                                    return Run(number, value);
                                });
}

void TGXGraphicsTool::RegisterScriptNames(IGXDemoRegistry& Names) {
    if (FScriptName.isEmpty())
        return;
    Names.RegisterCommand(FScriptName, [this] { Select(); });
    Names.RegisterPoint(FScriptName, [this](QPoint& Point) {
        // The point is the centre of the first visible widget that shows the button's action; it
        // is false when there is no button or no such widget is visible.
        if (!FButton)
            return false;
        for (QObject* object : FButton->associatedObjects())
            if (auto* widget = qobject_cast<QAbstractButton*>(object);
                widget && widget->isVisible()) {
                Point = GXControlCenter(*widget);
                return true;
            }
        return false;
    });
    Names.RegisterTargetControl(FScriptName, [this]() -> QObject* { return FButton; });
}

IGXScriptRecorder* TGXGraphicsTool::Recorder() const {
    IGXDemoRegistry* names = Demonstrations();
    // Null without a host or registry; otherwise whatever the registry reports as its active
    // recorder.
    return names ? names->ActiveRecorder() : nullptr;
}

IGXDemoRegistry* TGXGraphicsTool::Demonstrations() const {
    return FHost ? FHost->Demonstrations() : nullptr;
}

void TGXGraphicsTool::PlayDemo(const QString& Name) {
    if (FHost)
        FHost->PlayDemo(Name);
}

TGXGraphicsView* TGXGraphicsTool::CurrentView() const {
    return FHost ? FHost->CurrentView() : nullptr;
}

TGXGraphicsDocument* TGXGraphicsTool::CurrentDocument() const {
    return FHost ? FHost->CurrentDocument() : nullptr;
}

void TGXGraphicsTool::DocumentOpened(TGXGraphicsDocument*) {
    // Enablement changes only in plug-in mode: a tool is hidden there unless FAllowedInPluginMode
    // is set, and is left as it was otherwise.
    if (FHost && FHost->PluginMode())
        SetEnabled(FAllowedInPluginMode);
}

void TGXGraphicsTool::BeginOperation(TGXGraphicsView& View) {
    BeginOperation(View.Document());
    // The document overload sets every other operation field; only this overload records the view.
    FView = &View;
}

void TGXGraphicsTool::BeginOperation(TGXGraphicsDocument& Document) {
    // The document starts its operation before the buffers are cached, so the cached pointers are
    // the ones that operation works on.
    Document.BeginOperation(this);
    FDocument = &Document;
    FBeforeImage = &Document.BeforeImage();
    FImagePixels = Document.GetImagePixels();
    FOriginalPixels = Document.GetOriginalPixels();
}

void TGXGraphicsTool::AddDirtyRect(const TGXRect& Rect) {
    if (FDocument)
        FDocument->AddDirtyRect(Rect);
}

void TGXGraphicsTool::Commit() {
    // Precondition: an operation has begun, because FDocument is dereferenced without a check.
    TGXGraphicsDocument& document = *FDocument;
    const TGXRect dirty = document.DirtyRect();
    const TGXPixels* image = document.GetImagePixels();
    // Nothing is committed when no area was marked or the document has no image.
    if (dirty.IsEmpty() || !image)
        return;
    // Without memory for the step the change stays on screen but can't be undone; the
    // before-image still moves on so that the next step starts from here.
    (void)document.AddCommandState(TGXGraphicsCommandState::Create(this, dirty, document));
    TGXPixelBuffer& before = document.BeforeImage();
    // With equal bounds only the dirty rectangle is copied, to its own top-left corner, e.g. a
    // dirty area at (10,20) lands at (10,20). If the image changed size during the operation, the
    // whole before-image is rebuilt.
    if (before.GetBounds() == image->GetBounds())
        before.CopyRect(dirty.Left, dirty.Top, *image, dirty);
    else
        (void)document.RebuildBeforeImage();
    // Committed once: a later commit of the same operation must not repeat the step.
    document.ClearDirtyRect();
}

void TGXGraphicsTool::EndOperation() {
    if (FDocument) {
        // Commit comes first so the last changes become an undo step; the document is ended only
        // while its operation is still active.
        Commit();
        if (FDocument->OperationActive())
            FDocument->EndOperation(this);
    }
    ClearOperation();
}

void TGXGraphicsTool::CancelOperation() {
    if (FDocument && FDocument->OperationActive()) {
        TGXPixels* image = FDocument->GetImagePixels();
        if (image) {
            const TGXRect dirty = FDocument->DirtyRect();
            // The whole before-image is put back, but only the dirty area is repainted, or the
            // whole image rect when no area was marked.
            image->Assign(FDocument->BeforeImage());
            FDocument->InvalidateImageRect(dirty.IsEmpty() ? FDocument->GetImageRect() : dirty);
        }
        FDocument->ResetOperation();
    }
    ClearOperation();
}

void TGXGraphicsTool::CommitPending(TGXGraphicsDocument& Document) {
    // Acts only when this tool holds Document's active operation; another tool's operation is left
    // untouched.
    if (FDocument == &Document && Document.OperationActive() && Document.OperationTool() == this)
        EndOperation();
}

void TGXGraphicsTool::ClearOperation() {
    FView = nullptr;
    FDocument = nullptr;
    FBeforeImage = nullptr;
    FImagePixels = nullptr;
    FOriginalPixels = nullptr;
}

void TGXGraphicsTool::AddControl(TGXGraphicsToolControl* Control) {
    FControls.push_back(Control);
}

void TGXGraphicsTool::RemoveControl(TGXGraphicsToolControl* Control) {
    // std::erase drops every copy of Control; a control that isn't listed leaves the list
    // unchanged.
    std::erase(FControls, Control);
}

void TGXGraphicsTool::AttachView(TGXGraphicsView* View) {
    // No control is made without a factory (set through SetControlFactory or SetControlClass) or
    // for a null view; the view takes ownership of the new control.
    if (FControlFactory && View)
        View->AddToolControl(FControlFactory(*this, *View));
}

void TGXGraphicsTool::Activate() {
    for (TGXGraphicsToolControl* control : FControls)
        control->Activate();
    FActive = true;
    if (FFrame && GXToolPanel)
        GXToolPanel->ShowFrame(FFrame);
}

void TGXGraphicsTool::SetEnabled(bool Value) {
    // Hides the button and frame rather than disabling them, because UpdateControls governs
    // whether they are enabled.
    FEnabled = Value;
    if (FButton)
        FButton->setVisible(Value);
    if (FFrame)
        FFrame->setVisible(Value);
}

void TGXGraphicsTool::Select() {
    if (FHost)
        FHost->SetCurrentTool(this);
    IGXScriptRecorder* recorder = Recorder();
    // While a demonstration is recorded, three lines are inserted; script name Brush gives:
    // MouseCurvedMove Brush, Message "Brush", Brush.
    if (recorder && !FScriptName.isEmpty()) {
        recorder->InsertLine(QStringLiteral("MouseCurvedMove ") + FScriptName);
        recorder->InsertLine(QStringLiteral("Message \"%1\"").arg(FScriptName));
        recorder->InsertLine(FScriptName);
    }
}

void TGXGraphicsTool::UpdateControls() {
    // A tool without a button leaves its frame alone too.
    if (!FButton)
        return;
    const bool current = FHost && FHost->CurrentTool() == this;
    const bool usable = FHost && FHost->CanUseTool(this);
    FButton->setChecked(current);
    FButton->setEnabled(usable);
    if (FFrame)
        FFrame->SetEnabled(current && usable);
}

void TGXGraphicsTool::LocalizeButton(int TextId, const char* Default) {
    // Does nothing until the button exists, i.e. after AddToolButton has met a panel.
    if (!FButton)
        return;
    FButton->setText(LocalText(TextId, Default));
    FButton->setToolTip(LocalPlainText(TextId, Default));
}

void TGXGraphicsTool::AddToolButton(const QString& GlyphName, const QKeySequence& Key,
                                    TButtonPlace Place) {
    // The request is stored first so that JoinToolPanel can use it now, if the panel exists, or
    // later when the panel is made; a second call before then replaces it.
    FPendingButton = TButtonRequest{GlyphName, Key, Place};
    if (GXToolPanel)
        JoinToolPanel(*GXToolPanel);
}

void TGXGraphicsTool::JoinToolPanel(TGXToolPanelModule& Panel) {
    if (!FPendingButton)
        return;
    // std::exchange empties the pending request, so a later JoinToolPanel adds no second button.
    const TButtonRequest request = *std::exchange(FPendingButton, std::nullopt);
    FButton = Panel.AddToolButton(request.GlyphName, request.Key,
                                  TGXNotifyEvent::Bind<&TGXGraphicsTool::SelectCommand>(this),
                                  request.Place == TButtonPlace::PanelAndMenu);
}

TGXFrame* TGXGraphicsTool::AdoptFrame(TGXFrame* Frame) {
    FFrame = Frame;
    // Without a panel the frame is initialized here directly.
    if (GXToolPanel)
        GXToolPanel->AddFrame(Frame);
    else
        Frame->Initialize();
    return Frame;
}

void TGXGraphicsTool::Deactivate() {
    for (TGXGraphicsToolControl* control : FControls)
        control->Deactivate();
    FActive = false;
}

// ---------------------------------------------------------------------------------------------
// TGXGraphicsToolControl

TGXGraphicsToolControl::TGXGraphicsToolControl(TGXGraphicsTool& Tool, TGXGraphicsView& View)
    : TGXViewObject(vfOverlay | vfNoScrollExtent), FTool(Tool), FView(View) {
    Tool.AddControl(this);
}

TGXGraphicsToolControl::~TGXGraphicsToolControl() {
    FTool.RemoveControl(this);
}

void TGXGraphicsToolControl::Activate() {
    // A control activated while the pointer is already inside gets MouseEnter at once, then
    // repaints, and the view's cursor is refreshed.
    FActive = true;
    if (FView.MouseInside())
        MouseEnter();
    InvalidateArea();
    FView.UpdateCursor();
}

void TGXGraphicsToolControl::Deactivate() {
    FActive = false;
    InvalidateArea();
}

void TGXGraphicsToolControl::SetVisible(bool Value) {
    // No repaint happens when visibility doesn't change; the area is invalidated before hiding and
    // after showing, so the marks are erased and drawn while the control still counts as visible.
    const bool changed = Value != IsVisible();
    if (changed && !Value)
        InvalidateArea();
    TGXViewObject::SetVisible(Value);
    if (changed && Value)
        InvalidateArea();
}

TGXPoint TGXGraphicsToolControl::PointerPosition() const {
    return FView.PointerInView();
}

void TGXGraphicsToolControl::InvalidateArea() {
    // The paint rectangle is computed in the view's current map mode.
    const TGXRect r = GetPaintRect(FView.MapMode());
    FView.Invalidate(r);
}
