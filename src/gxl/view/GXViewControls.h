#pragma once

#include "gxl/view/GXView.h"

#include <QWidget>
#include <cstddef>
#include <memory>
#include <vector>

class QScrollBar;

// A window that shows a list of view objects (index 0 at the bottom) and paints only its
// invalid area, through a view canvas.
//
// The view's own coordinates (its map mode, scroll positions and the points tools get) are
// device pixels, so that 100 % shows one picture pixel per pixel of the screen at any scale and
// a pointer position maps to the same picture pixel at every scale. Qt's are logical; the
// conversion happens only where the two meet: a paint's region goes to device pixels rounded
// outward, a view rectangle to invalidate back to logical ones rounded outward, and a pointer
// position to the device pixel under it (GXDevicePixel: rounded down, never to the nearest).
// Qt rounds the pointer's positions to logical pixels, so above scale 1 the pointer's device
// pixel comes from the X server's exact position (GXNativeScreen.h) where there is one.
class TGXViewControl : public QWidget {
    Q_OBJECT

public:
    explicit TGXViewControl(QWidget* Parent = nullptr);
    ~TGXViewControl() override;

    // Takes ownership; the object goes on top.
    TGXViewObject& AddViewObject(std::unique_ptr<TGXViewObject> Object);
    // Destroys Object, when it is one of this view's.
    void RemoveViewObject(const TGXViewObject* Object);
    std::size_t ViewObjectCount() const { return FViewObjects.size(); }
    TGXViewObject& ViewObject(std::size_t Index) const { return *FViewObjects[Index]; }
    TGXMapMode& MapMode() { return FViewCanvas->MapMode(); }
    const TGXMapMode& MapMode() const { return FViewCanvas->MapMode(); }
    TGXViewCanvas& ViewCanvas() { return *FViewCanvas; }

    // Device pixels per logical pixel.
    double DeviceRatio() const { return devicePixelRatioF(); }
    // The device pixel under a position of this widget (logical).
    TGXPoint DevicePoint(const QPointF& Position) const;
    // The device pixel of the pointer, which a mouse event (or the system) gave at Position:
    // above scale 1 the X server's exact one while it agrees with Position, else DevicePoint.
    TGXPoint PointerDevicePoint(const QPointF& Position) const;
    TGXRect DeviceRect(const QRect& Logical) const;
    QRect LogicalRect(const TGXRect& Device) const;
    // The whole control in device pixels.
    TGXRect DeviceBounds() const { return DeviceRect(rect()); }
    // Repaints the view rectangle R (device pixels).
    void Invalidate(const TGXRect& R);

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    std::unique_ptr<TGXViewCanvas> FViewCanvas;
    std::vector<std::unique_ptr<TGXViewObject>> FViewObjects;
};

// A view control with scroll bars of its own. Content smaller than the client area is centred;
// larger content can be scrolled exactly to its edges.
class TGXScrollViewControl : public TGXViewControl {
    Q_OBJECT

public:
    static constexpr std::int32_t kLineStep = 10;

    explicit TGXScrollViewControl(QWidget* Parent = nullptr);

    // In view coordinates; always reaches the image origin.
    virtual TGXRect GetContentRect() const;
    virtual TGXScrollCorrection CalcScrollCorrection() const;
    virtual void UpdateScrollBars(std::int32_t HExcess, std::int32_t VExcess);
    // After the content or the zoom changed: re-place, set the bars, repaint everything.
    virtual void UpdateScrolling();

    // Shifts the viewport origin; redraws nothing.
    void MoveOrigin(std::int32_t DX, std::int32_t DY);
    // Moves the origin and the window's pixels; only the uncovered strip is repainted.
    void ScrollContent(std::int32_t DX, std::int32_t DY);
    void ScrollBy(std::int32_t DX, std::int32_t DY);
    void ClampScrollDelta(std::int32_t& DX, std::int32_t& DY) const;
    // Scrolls so that the image point is in the middle of the client area, within the limits.
    void CenterOn(const TGXPoint& Point);
    // Puts the viewport origin at (X, Y), or as near as the limits allow; sets the bars and
    // repaints.
    void PlaceOrigin(std::int32_t X, std::int32_t Y);

    // The window less the visible scroll bars (logical; DeviceClientRect in device pixels).
    QRect ClientRect() const;
    TGXRect DeviceClientRect() const { return DeviceRect(ClientRect()); }
    // A scroll bar's line, in device pixels: the same distance on the screen at any scale.
    std::int32_t LineStep() const;
    QScrollBar* HorizontalBar() const { return FHorizontalBar; }
    QScrollBar* VerticalBar() const { return FVerticalBar; }

protected:
    void resizeEvent(QResizeEvent* Event) override;

private:
    void BarAction(QScrollBar* Bar, int Action);
    void BarValueChanged(bool Horizontal, int Value);
    void PlaceBars(bool Horizontal, bool Vertical);
    std::int32_t DeviceBarExtent() const;

    QScrollBar* FHorizontalBar;
    QScrollBar* FVerticalBar;
    bool FScrolling = false;
};
