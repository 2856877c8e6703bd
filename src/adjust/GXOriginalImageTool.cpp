/*
 * Lets the user see the original image for as long as the toolbar button or the O key is held. A
 * press makes this tool current and remembers the tool it replaced; the release makes that tool
 * current again. The control on each view hides the document view when it activates and paints the
 * original in its place, with the original's own scroll extent, then swaps back when it
 * deactivates. The only state that says the original is showing is whether the host's current tool
 * is this one; UpdateControls follows each switch so the button stays in step.
 */
#include "adjust/GXOriginalImageTool.h"

#include "app/GXLocalText.h"
#include "demo/core/GXScriptParams.h"
#include "editor/GXGraphicsDocument.h"
#include "editor/GXGraphicsView.h"
#include "editor/GXToolHost.h"
#include "gxl/view/GXBitmapPainter.h"

#include <QToolBar>
#include <QToolButton>

TGXOriginalImageTool::TGXOriginalImageTool() {
    // Views of this tool get TGXOriginalImageToolControl as their control.
    SetControlClass<TGXOriginalImageToolControl>();
}

void TGXOriginalImageTool::HostGiven() {
    // The toggle action is kept; ButtonWidget finds the widget behind it whenever one is needed.
    OriginalImageToolButton = Host()->AddToolbarToggle();
    // Shown while held: the button's own press and release, not its click.
    if (QToolButton* button = ButtonWidget()) {
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        connect(button, &QToolButton::pressed, this, &TGXOriginalImageTool::ShowOriginal);
        connect(button, &QToolButton::released, this, &TGXOriginalImageTool::ShowCorrected);
    }
}

QToolButton* TGXOriginalImageTool::ButtonWidget() const {
    if (!Host() || !OriginalImageToolButton)
        return nullptr;
    // qobject_cast gives null if the toolbar widget is not a QToolButton, and every caller checks
    // for that.
    return qobject_cast<QToolButton*>(Host()->ToolbarWidget(OriginalImageToolButton));
}

bool TGXOriginalImageTool::IsShowing() const {
    IGXToolHost* host = Host();
    // No separate flag is kept, so if another tool becomes current by any route, the original
    // stops counting as shown.
    return host && host->CurrentTool() == this;
}

void TGXOriginalImageTool::ShowOriginal() {
    IGXToolHost* host = Host();
    // Without the IsShowing check, a second press would store this tool as FPreviousTool and the
    // release could never leave it; without a document there is nothing to show.
    if (IsShowing() || !host || !host->CurrentDocument())
        return;
    FPreviousTool = host->CurrentTool();
    host->SetCurrentTool(this);
    UpdateControls();
}

void TGXOriginalImageTool::ShowCorrected() {
    if (!IsShowing())
        return;
    // Host() is non-null here, because IsShowing returned true only with a host.
    Host()->SetCurrentTool(FPreviousTool);
    UpdateControls();
}

void TGXOriginalImageTool::Activate() {
    IGXScriptRecorder* recorder = Recorder();
    TGXGraphicsTool::Activate();
    // Records a move to the button, a press with an "Original Image" message and a release with a
    // "Corrected Image" message, so a replayed script holds the button.
    if (recorder) {
        recorder->InsertLine(QStringLiteral("MouseCurvedMove OriginalImage"));
        recorder->InsertLine(QStringLiteral("MouseDown"));
        recorder->InsertLine(QStringLiteral("Message \"Original Image\""));
        recorder->InsertLine(QStringLiteral("MouseUp"));
        recorder->InsertLine(QStringLiteral("Message \"Corrected Image\""));
    }
}

void TGXOriginalImageTool::RegisterScriptNames(IGXDemoRegistry& Names) {
    TGXGraphicsTool::RegisterScriptNames(Names);
    // Both names resolve to the button's centre; the lambda returns false when there is no button,
    // so the point counts as not found.
    for (const char* name : {"OriginalImageButton", "OriginalImage"})
        Names.RegisterPoint(QLatin1String(name), [this](QPoint& Point) {
            QToolButton* button = ButtonWidget();
            if (button)
                Point = GXControlCenter(*button);
            return button != nullptr;
        });
    for (const char* name : {"OriginalImageButton", "OriginalImage"})
        Names.RegisterTargetControl(QLatin1String(name),
                                    [this]() -> QObject* { return ButtonWidget(); });
}

void TGXOriginalImageTool::UpdateControls() {
    if (!OriginalImageToolButton)
        return;
    IGXToolHost* host = Host();
    // Enabled under the same condition that ShowOriginal needs, a current document; checked
    // exactly while IsShowing holds.
    OriginalImageToolButton->setEnabled(host && host->CurrentDocument());
    OriginalImageToolButton->setChecked(IsShowing());
}

void TGXOriginalImageTool::Localize() {
    if (!OriginalImageToolButton)
        return;
    OriginalImageToolButton->setText(LocalText(2100, ""));
    OriginalImageToolButton->setToolTip(LocalText(2000, ""));
}

// ---------------------------------------------------------------------------------------------
// TGXOriginalImageToolControl

TGXOriginalImageToolControl::TGXOriginalImageToolControl(TGXGraphicsTool& Tool,
                                                         TGXGraphicsView& View)
    : TGXGraphicsToolControl(Tool, View), FOriginal(View.Document().Original()) {
    FFlags = vfBody | vfNoScrollExtent; // hidden until the original is asked for
    // Covers the original at its own pixel size from the image origin; flags keep it hidden and
    // out of the scroll extent until Activate.
    FBounds = TGXRect::FromSize(0, 0, FOriginal.GetWidth(), FOriginal.GetHeight());
}

TGXOriginalImageTool& TGXOriginalImageToolControl::OriginalTool() const {
    return static_cast<TGXOriginalImageTool&>(Tool());
}

void TGXOriginalImageToolControl::Activate() {
    // The original takes the picture's place, scroll extent and all.
    View().DocumentView().SetVisible(false);
    // Dropping vfNoScrollExtent lets the view scroll over the original. The bounds are taken again
    // because FOriginal is a reference, and its size may have changed since construction.
    FFlags = vfBody;
    FBounds = TGXRect::FromSize(0, 0, FOriginal.GetWidth(), FOriginal.GetHeight());
    SetVisible(true);
    // Scrolling is recomputed after both visibility changes, so the scroll range follows the
    // original rather than the hidden picture.
    View().UpdateScrolling();
    View().update();
    TGXGraphicsToolControl::Activate();
}

void TGXOriginalImageToolControl::Deactivate() {
    // Restores the hidden state first, then brings the document view back and recomputes
    // scrolling, mirroring Activate in reverse.
    FFlags = vfBody | vfNoScrollExtent;
    View().DocumentView().SetVisible(true);
    View().UpdateScrolling();
    View().update();
    TGXGraphicsToolControl::Deactivate();
}

void TGXOriginalImageToolControl::PaintBody(TGXViewCanvas& Canvas) {
    // The original's image rectangle mapped to view coordinates; only its overlap with the update
    // box is drawn.
    const TGXRect dest = Canvas.MapMode().ImageToViewRect(FBounds);
    TGXRect drawn;
    if (!IntersectRect(drawn, dest, Canvas.UpdateBox()))
        return;
    // The picture's opacity, while the original still has its size.
    const TGXAlphaPlane& alpha = View().Document().Alpha();
    // The alpha plane is used only when its bounds equal the original's. For example, an 800×600
    // plane over a 1024×768 original is ignored, and the original is painted opaque.
    const bool withAlpha = !alpha.IsEmpty() && alpha.GetBounds() == FOriginal.GetBounds();
    // When drawing succeeds, the drawn area is clipped out, so later painting in this pass does
    // not cover it.
    if (TGXBitmapPainter::Draw(Canvas.Pixels(), FOriginal, dest, {}, drawn,
                               withAlpha ? &alpha : nullptr))
        Canvas.ExcludeClipRect(drawn);
}

bool TGXOriginalImageToolControl::KeyDown(int Key, Qt::KeyboardModifiers) {
    // A press counts only while FActive is false, and a release only while it is true, so each
    // press pairs with one release.
    if (FActive || Key != kKey)
        return false;
    OriginalTool().ShowOriginal();
    return true;
}

bool TGXOriginalImageToolControl::KeyUp(int Key, Qt::KeyboardModifiers) {
    if (!FActive || Key != kKey)
        return false;
    OriginalTool().ShowCorrected();
    return true;
}
