#pragma once

#include "editor/core/GXZoom.h"

#include <QObject>
#include <QPoint>
#include <cstdint>

class QAction;
class QString;
class TGXGraphicsEditor;
class TGXGraphicsView;

// The zoom of the picture editor's view: the zoom commands of the View menu and the toolbar,
// the wheel's steps about the pointer, and the fits: as a picture opens, and again as the
// window or a fitted picture (cropped, resized, turned) changes size.
class TGXZoomCommands : public QObject {
public:
    // Adds the commands to the View menu (before the Toolbars submenu) and to the end of the
    // editor's toolbar.
    explicit TGXZoomCommands(TGXGraphicsEditor& Editor);

    QAction* ZoomInMenuItem = nullptr;
    QAction* ZoomOutMenuItem = nullptr;
    QAction* ActualSizeMenuItem = nullptr;
    QAction* ScaleToBestFitMenuItem = nullptr;
    QAction* ZoomMenuSeparator = nullptr;
    QAction* ZoomToolbarSeparator = nullptr;
    QAction* ZoomInButton = nullptr;
    QAction* ZoomOutButton = nullptr;
    QAction* ActualSizeButton = nullptr;
    QAction* ScaleToBestFitButton = nullptr;

    void Localize();
    // The commands work while a picture is open.
    void UpdateControls(bool Open);
    // Follows a new view: its wheel's zoom steps, its waiting fit and its picture's size.
    void AttachView(TGXGraphicsView& View);

    // Zooms View to Numerator / Denominator about the middle of the view.
    void SetZoom(TGXGraphicsView* View, std::int32_t Numerator, std::int32_t Denominator);
    // The commands, on the current view about its middle; all but Best Fit end a fit.
    void ZoomIn();
    void ZoomOut();
    void ActualSize();
    void BestFit();
    // One step in (Step > 0) or out that keeps the picture point at ClientPoint (view pixels) of
    // View there.
    void ZoomStepAt(TGXGraphicsView& View, int Step, const QPoint& ClientPoint);
    // 100 % when the picture fits, else the best fit; waits for the view's first real size.
    void FitToView(TGXGraphicsView* View);

private:
    void ZoomInCommand(QObject*) { ZoomIn(); }
    void ZoomOutCommand(QObject*) { ZoomOut(); }
    void ActualSizeCommand(QObject*) { ActualSize(); }
    void BestFitCommand(QObject*) { BestFit(); }
    void SetZoomAt(TGXGraphicsView& View, const TGXZoomStep& Zoom, const QPoint& Anchor);
    void RecordZoom(const QString& Name, const QString& Message);
    void ApplyBestFit(TGXGraphicsView& View);
    // Fits a fitted picture again, as it was fitted.
    void Refit(TGXGraphicsView& View);

    TGXGraphicsEditor& FEditor;
};
