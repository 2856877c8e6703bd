/*
 * Makes the View menu's zoom commands (Zoom In, Zoom Out, Actual Size, Best Fit), each a menu item
 * and a toolbar button sharing one handler, and keeps each view's zoom. Every change of zoom ends
 * in SetZoomAt, which sets equal extents on both axes about an anchor point, moves the origin, and
 * updates the status bar's zoom and the pointer. The views' fit modes decide what happens on
 * resizing: None keeps the user's zoom, BestFit reapplies the best fit, and Opened redoes the fit
 * made when the picture opened. The commands are also written to the editor's script recorder when
 * there is one.
 */
#include "editor/GXZoomCommands.h"

#include "app/GXLocalText.h"
#include "app/GXMainForm.h"
#include "editor/GXGraphicsDocument.h"
#include "editor/GXGraphicsEditor.h"
#include "editor/GXGraphicsView.h"
#include "editor/GXStatusPanels.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

TGXZoomCommands::TGXZoomCommands(TGXGraphicsEditor& Editor) : FEditor(Editor) {
    TMainForm* form = MainForm;
    ZoomMenuSeparator =
        form->AddSeparator(form->ViewMenuItem, form->ToolbarsMenuItem->menuAction());
    ZoomToolbarSeparator = Editor.StandardToolbar->addSeparator();
    const auto addZoom = [&](QAction*& MenuItem, QAction*& Button, const char* Glyph,
                             const QList<QKeySequence>& Keys, const TGXNotifyEvent& Handler) {
        // The menu item and the button share the glyph and the handler, so both run the same
        // command.
        const int glyph = form->AddGlyph(QString::fromLatin1(Glyph));
        MenuItem = form->AddMenuItem({}, {}, ZoomMenuSeparator, form->ViewMenuItem, glyph, Handler);
        MenuItem->setShortcuts(Keys);
        Button = form->AddToolButton(TGXToolItemKind::Button, Editor.StandardToolbar, nullptr,
                                     nullptr, {}, glyph, Handler);
    };
    // The menu shows the first key: the main keyboard's, as users know it. The keypad's keys
    // work as well.
    const auto keypad = [](Qt::Key Key) {
        // Qt reports keys pressed on the keypad with KeypadModifier, so these sequences match only
        // keypad presses.
        return QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Key));
    };
    // Ctrl+= zooms in too, so the command works where Plus needs Shift on the main keyboard.
    addZoom(ZoomInMenuItem, ZoomInButton, "ZoomIn",
            {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal),
             keypad(Qt::Key_Plus)},
            TGXNotifyEvent::Bind<&TGXZoomCommands::ZoomInCommand>(this));
    addZoom(ZoomOutMenuItem, ZoomOutButton, "ZoomOut",
            {QKeySequence(Qt::CTRL | Qt::Key_Minus), keypad(Qt::Key_Minus)},
            TGXNotifyEvent::Bind<&TGXZoomCommands::ZoomOutCommand>(this));
    // Actual Size takes Ctrl+Alt+0, leaving Ctrl+0 for Best Fit.
    addZoom(ActualSizeMenuItem, ActualSizeButton, "ActualSize",
            {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_0)},
            TGXNotifyEvent::Bind<&TGXZoomCommands::ActualSizeCommand>(this));
    addZoom(ScaleToBestFitMenuItem, ScaleToBestFitButton, "BestFit",
            {QKeySequence(Qt::CTRL | Qt::Key_0)},
            TGXNotifyEvent::Bind<&TGXZoomCommands::BestFitCommand>(this));
}

void TGXZoomCommands::Localize() {
    const auto setText = [](QAction* Item, QAction* Button, const QString& Text) {
        Item->setText(Text);
        Button->setText(Text);
        // The tooltip gets the caption through PlainText; the menu item and the button keep it as
        // it is.
        Button->setToolTip(PlainText(Text));
    };
    setText(ZoomInMenuItem, ZoomInButton, LocalText(98, "Zoom &In"));
    setText(ZoomOutMenuItem, ZoomOutButton, LocalText(99, "Zoom &Out"));
    setText(ActualSizeMenuItem, ActualSizeButton, LocalText(166, "&Actual Size"));
    setText(ScaleToBestFitMenuItem, ScaleToBestFitButton, LocalText(178, "Best &Fit"));
}

void TGXZoomCommands::UpdateControls(bool Open) {
    // All eight commands are enabled only while a picture is open.
    for (QAction* item :
         {ZoomInMenuItem, ZoomOutMenuItem, ActualSizeMenuItem, ScaleToBestFitMenuItem, ZoomInButton,
          ZoomOutButton, ActualSizeButton, ScaleToBestFitButton})
        item->setEnabled(Open);
}

void TGXZoomCommands::AttachView(TGXGraphicsView& View) {
    // Qt drops each connection when the view or these commands are destroyed, since the view is
    // the sender and this is the context.
    connect(&View, &TGXGraphicsView::ZoomStepRequested, this,
            [this, &View](int Step, const QPoint& Point) { ZoomStepAt(View, Step, Point); });
    connect(&View, &TGXGraphicsView::FitRequested, this, [this](TGXGraphicsView* Waiting) {
        // With mode None the fit made on opening is redone; otherwise Refit keeps the current
        // mode: BestFit reapplies the best fit and Opened refits.
        if (Waiting->FitMode() == TGXGraphicsView::TFitMode::None)
            FitToView(Waiting);
        else
            Refit(*Waiting);
    });
    // A change of image size is refitted only in a fit mode; with None, Refit does nothing.
    connect(&View, &TGXGraphicsView::ImageSizeChanged, this, [this, &View] { Refit(View); });
}

namespace {

// Keys, buttons and scripts zoom about the middle of the view.
QPoint Middle(const TGXGraphicsView& View) {
    const TGXRect client = View.DeviceClientRect();
    // Half the client rectangle's width and height, in device pixels.
    return {client.Width() / 2, client.Height() / 2};
}

// Fits count in device pixels: a picture that fits them is shown dot for dot.
QSize DeviceSize(const TGXGraphicsView& View) {
    const TGXRect all = View.DeviceBounds();
    return {all.Width(), all.Height()};
}

} // namespace

void TGXZoomCommands::SetZoom(TGXGraphicsView* View, std::int32_t Numerator,
                              std::int32_t Denominator) {
    if (View)
        SetZoomAt(*View, {Numerator, Denominator}, Middle(*View));
}

void TGXZoomCommands::SetZoomAt(TGXGraphicsView& View, const TGXZoomStep& Zoom,
                                const QPoint& Anchor) {
    // A zero or negative term is ignored and nothing changes.
    if (Zoom.Numerator < 1 || Zoom.Denominator < 1)
        return;
    TGXMapMode& map = View.MapMode();
    // The origins are computed from the old extents, so this must come before the extents are
    // overwritten below.
    const std::int32_t x =
        GXZoomedOrigin(map.ViewportOrgX, Anchor.x(), {map.ViewportExtX, map.WindowExtX}, Zoom);
    const std::int32_t y =
        GXZoomedOrigin(map.ViewportOrgY, Anchor.y(), {map.ViewportExtY, map.WindowExtY}, Zoom);
    // Both axes get the same ratio: a numerator of 1 and a denominator of 2 show the image at 50%.
    map.ViewportExtX = map.ViewportExtY = Zoom.Numerator;
    map.WindowExtX = map.WindowExtY = Zoom.Denominator;
    View.PlaceOrigin(x, y);
    FEditor.StatusPanels().SetZoom(Zoom.Numerator, Zoom.Denominator);
    // The status bar and the tools see the pointer over a new image point.
    View.RefreshPointer();
    View.UpdateCursor();
}

void TGXZoomCommands::RecordZoom(const QString& Name, const QString& Message) {
    IGXScriptRecorder* recorder = FEditor.Recorder();
    if (!recorder)
        return;
    // For "ZoomIn" the script gets "MouseCurvedMove ZoomIn", then, when messages are recorded,
    // Message "Zoom In", then "ZoomIn".
    recorder->InsertLine(QStringLiteral("MouseCurvedMove ") + Name);
    if (recorder->RecordMessages())
        recorder->InsertLine(QStringLiteral("Message \"%1\"").arg(Message));
    recorder->InsertLine(Name);
}

void TGXZoomCommands::ZoomStepAt(TGXGraphicsView& View, int Step, const QPoint& ClientPoint) {
    // Recorded as the command: a script zooms about the middle of the view.
    const bool in = Step > 0;
    RecordZoom(in ? QStringLiteral("ZoomIn") : QStringLiteral("ZoomOut"),
               in ? QStringLiteral("Zoom In") : QStringLiteral("Zoom Out"));
    // Any step drops the fit mode, so a later resize does not undo the user's zoom.
    View.SetFitMode(TGXGraphicsView::TFitMode::None);
    const TGXMapMode& map = View.MapMode();
    // The next step is taken from the X ratio alone, since both axes always share one ratio.
    SetZoomAt(View,
              in ? GXNextZoomIn(map.ViewportExtX, map.WindowExtX)
                 : GXNextZoomOut(map.ViewportExtX, map.WindowExtX),
              ClientPoint);
}

void TGXZoomCommands::ZoomIn() {
    if (TGXGraphicsView* view = FEditor.CurrentView())
        ZoomStepAt(*view, 1, Middle(*view));
}

void TGXZoomCommands::ZoomOut() {
    if (TGXGraphicsView* view = FEditor.CurrentView())
        ZoomStepAt(*view, -1, Middle(*view));
}

void TGXZoomCommands::ActualSize() {
    TGXGraphicsView* view = FEditor.CurrentView();
    if (!view)
        return;
    RecordZoom(QStringLiteral("ActualSize"), QStringLiteral("Actual Size"));
    // With mode None, resizing keeps the 1:1 zoom.
    view->SetFitMode(TGXGraphicsView::TFitMode::None);
    SetZoom(view, 1, 1);
}

void TGXZoomCommands::BestFit() {
    TGXGraphicsView* view = FEditor.CurrentView();
    if (!view)
        return;
    RecordZoom(QStringLiteral("BestFit"), QStringLiteral("Best Fit"));
    view->SetFitMode(TGXGraphicsView::TFitMode::BestFit);
    // The mode is set first so that Refit keeps fitting after resizes.
    ApplyBestFit(*view);
}

void TGXZoomCommands::ApplyBestFit(TGXGraphicsView& View) {
    const TGXGraphicsDocument& document = View.Document();
    const QSize size = DeviceSize(View);
    // The device area and the image size in pixels decide the fitting ratio.
    const TGXZoomStep fit = GXBestFitZoom(size.width(), size.height(), document.Image().GetWidth(),
                                          document.Image().GetHeight());
    // SetZoom anchors at the middle of the view.
    SetZoom(&View, fit.Numerator, fit.Denominator);
}

void TGXZoomCommands::Refit(TGXGraphicsView& View) {
    // With mode None nothing changes.
    if (View.FitMode() == TGXGraphicsView::TFitMode::BestFit)
        ApplyBestFit(View);
    else if (View.FitMode() == TGXGraphicsView::TFitMode::Opened)
        FitToView(&View);
}

void TGXZoomCommands::FitToView(TGXGraphicsView* View) {
    if (!View)
        return;
    // Before the window is shown the view's size is not the one the user will see.
    if (!View->isVisible() || View->width() < 1 || View->height() < 1) {
        // The fit is marked pending, and the picture is shown 1:1 until the view has a real size.
        View->SetFitPending(true);
        SetZoom(View, 1, 1);
        return;
    }
    View->SetFitPending(false);
    const TGXGraphicsDocument& document = View->Document();
    const std::int32_t w = document.Image().GetWidth(), h = document.Image().GetHeight();
    const QSize size = DeviceSize(*View);
    // A picture that fits the device area is shown 1:1 and its fit mode is not changed: 640x480 in
    // 800x600 stays 1:1, while 1600x1200 is shrunk to fit and marked Opened.
    if (size.width() >= w && size.height() >= h) {
        SetZoom(View, 1, 1);
    } else {
        const TGXZoomStep fit = GXBestFitZoom(size.width(), size.height(), w, h);
        SetZoom(View, fit.Numerator, fit.Denominator);
        // Fitted, it stays fitted as the window changes size.
        View->SetFitMode(TGXGraphicsView::TFitMode::Opened);
    }
}
