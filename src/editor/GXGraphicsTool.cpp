#include "editor/GXGraphicsTool.h"

#include "app/GXApplication.h"
#include "editor/GXGraphicsDocument.h"
#include "editor/GXGraphicsView.h"

#include <QCursor>

TGXGraphicsTool::~TGXGraphicsTool() = default;

void GXForEachGraphicsTool(const std::function<void(TGXGraphicsTool&)>& Visit) {
    if (!GXApplication)
        return;
    for (int i = 0; i < GXApplication->ComponentCount(); ++i)
        if (auto* tool = dynamic_cast<TGXGraphicsTool*>(GXApplication->Components(i)))
            Visit(*tool);
}

void TGXGraphicsTool::BeginOperation(TGXGraphicsDocument& Document) {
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
    TGXGraphicsDocument& document = *FDocument;
    const TGXRect dirty = document.DirtyRect();
    const TGXPixels* image = document.GetImagePixels();
    if (dirty.IsEmpty() || !image)
        return;
    // Without memory for the step the change stays on screen but can't be undone; the
    // before-image still moves on so that the next step starts from here.
    (void)document.AddCommandState(TGXGraphicsCommandState::Create(this, dirty, document));
    TGXPixelBuffer& before = document.BeforeImage();
    if (before.GetBounds() == image->GetBounds())
        before.CopyRect(dirty.Left, dirty.Top, *image, dirty);
    else
        (void)document.RebuildBeforeImage();
}

void TGXGraphicsTool::EndOperation() {
    if (FDocument) {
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
            image->Assign(FDocument->BeforeImage());
            FDocument->InvalidateImageRect(dirty.IsEmpty() ? FDocument->GetImageRect() : dirty);
        }
        FDocument->ResetOperation();
    }
    ClearOperation();
}

void TGXGraphicsTool::ClearOperation() {
    FDocument = nullptr;
    FBeforeImage = nullptr;
    FImagePixels = nullptr;
    FOriginalPixels = nullptr;
}

void TGXGraphicsTool::AddControl(TGXGraphicsToolControl* Control) {
    FControls.push_back(Control);
}

void TGXGraphicsTool::RemoveControl(TGXGraphicsToolControl* Control) {
    std::erase(FControls, Control);
}

void TGXGraphicsTool::Activate() {
    for (TGXGraphicsToolControl* control : FControls)
        control->Activate();
    FActive = true;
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
    const bool changed = Value != IsVisible();
    if (changed && !Value)
        InvalidateArea();
    TGXViewObject::SetVisible(Value);
    if (changed && Value)
        InvalidateArea();
}

TGXPoint TGXGraphicsToolControl::PointerPosition() const {
    const QPoint p = FView.mapFromGlobal(QCursor::pos());
    return {p.x(), p.y()};
}

void TGXGraphicsToolControl::InvalidateArea() {
    const TGXRect r = GetPaintRect(FView.MapMode());
    if (!r.IsEmpty())
        FView.update(r.Left, r.Top, r.Width(), r.Height());
}
