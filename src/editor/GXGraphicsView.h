#pragma once

#include "editor/GXEditor.h"
#include "gxl/core/GXColors.h"
#include "gxl/view/GXViewControls.h"

#include <functional>

class TGXGraphicDocumentView;
class TGXGraphicsDocument;
class TGXGraphicsToolControl;

// The control that shows one graphics document, zoomed and scrolled through its map mode, and
// hands mouse, wheel and key events to the tools' controls: the last added first, until one
// consumes the event.
class TGXGraphicsView : public TGXScrollViewControl, public IGXDocumentObserver {
    Q_OBJECT

public:
    explicit TGXGraphicsView(TGXGraphicsDocument& Document, QWidget* Parent = nullptr);
    ~TGXGraphicsView() override;

    void DocumentChanged(TGXDocument* Document) override;
    void DocumentClosed(TGXDocument* Document) override;
    // After the picture changed size: the document's view object follows, then the scrolling.
    void ImageChanged();

    // Takes ownership of a tool's control, which goes on top.
    TGXGraphicsToolControl& AddToolControl(std::unique_ptr<TGXGraphicsToolControl> Control);
    // Offers (Shift, Delta of ±1, view point) to the tool controls, then zooms (with Ctrl) or
    // scrolls a few lines.
    bool HandleWheel(Qt::KeyboardModifiers Shift, int Delta, const QPoint& ClientPoint);
    // Lets the controls choose the cursor for where the pointer is.
    void UpdateCursor();
    // Where the pointer is, in view (device) pixels: as the last event over the view gave it,
    // else from the system's (logical, so less exact) position.
    TGXPoint PointerInView() const;
    // After the picture moved under a pointer that stayed put (a zoom): the status bar and the
    // tools see it over its new picture point, as after a move. Nothing when it is outside.
    void RefreshPointer();

    // The colour at an image point; black outside the picture.
    TBGRPixel PixelAt(const TGXPoint& Point) const;
    // Between picture points and view points (device pixels from the view's top left).
    TGXPoint ViewToImage(const QPoint& ClientPoint) const;
    QPoint ImageToView(const TGXPoint& ImagePoint) const;

    TGXGraphicsDocument& Document() const { return FDocument; }
    TGXGraphicDocumentView& DocumentView() const { return *FDocumentView; }
    bool MouseInside() const { return FMouseInside; }

    // A fit that waits for the view's first real size (set while the window is not shown).
    void SetFitPending(bool Value) { FFitPending = Value; }
    bool FitPending() const { return FFitPending; }
    // Whether the picture stays fitted when the view changes size, and how: as it opened (at
    // most actual size) or as Best Fit (any zoom). A zoom command of the user ends it.
    enum class TFitMode { None, Opened, BestFit };
    void SetFitMode(TFitMode Mode) { FFitMode = Mode; }
    TFitMode FitMode() const { return FFitMode; }

signals:
    // The picture's size, after it changed.
    void ImageSizeChanged(std::int32_t Width, std::int32_t Height);
    // The pointer moved over image point Point of the picture, whose colour is Colour.
    void PointerMoved(const TGXPoint& Point, const TBGRPixel& Colour);
    // The pointer left the picture (or the view).
    void PointerLeft();
    // Ctrl with the wheel: one zoom step in (Step > 0) or out about the pointer, at ClientPoint
    // (view pixels).
    void ZoomStepRequested(int Step, const QPoint& ClientPoint);
    // The view has its first real size and a fit was waiting for it.
    void FitRequested(TGXGraphicsView* View);

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void keyReleaseEvent(QKeyEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;
    void leaveEvent(QEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    bool focusNextPrevChild(bool Next) override;
    // Scrolls, zooms and a new picture move the picture under a pointer that stays put.
    void UpdateScrollBars(std::int32_t HExcess, std::int32_t VExcess) override;

private:
    // Offers an event to the tool controls, last added first; true when one consumed it.
    bool Offer(const std::function<bool(TGXGraphicsToolControl&)>& Handler);
    void ForEachControl(const std::function<void(TGXGraphicsToolControl&)>& Visit);
    void MouseEnter();
    void MouseLeave();
    void RecordPoint(const QString& Keyword, const TGXPoint& Point);
    // Tells the status bar what is under the pointer at Client (view coordinates): the point
    // and its colour, or nothing off the picture.
    void ReportPointerAt(const QPoint& Client);
    void RunPendingFit();
    // The view (device) pixel under an event's position.
    QPoint EventPoint(const QPointF& Position) const;

    TGXGraphicsDocument& FDocument;
    TGXGraphicDocumentView* FDocumentView;
    bool FButtonDown = false;
    TGXPoint FLastRecordedPoint;
    bool FMouseInside = false;
    QPoint FLastPointer; // where the pointer was last seen, in view (device) pixels
    bool FFitPending = false;
    // Wheel angle not yet turned into a step.
    int FWheelRemainder = 0;
    static constexpr int kWheelNotch = 120;
    TFitMode FFitMode = TFitMode::None;
};
