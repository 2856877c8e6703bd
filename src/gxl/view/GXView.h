#pragma once

#include "gxl/core/GXMapMode.h"
#include "gxl/core/GXPixels.h"

#include <QImage>
#include <QRegion>
#include <cstdint>
#include <memory>
#include <vector>

class QPainter;
class QPaintDevice;
class TGXViewCanvas;

// Something drawn in a view: the document picture, a tool's overlay. A body is painted front
// to back and may hide what lies under it; an overlay is painted afterwards on top of the
// finished bodies, limited to what was visible above the object.
class TGXViewObject {
public:
    enum TFlag : std::uint8_t {
        vfVisible = 1,
        vfBody = 2,
        vfOverlay = 4,
        vfSelfPaint = 8,
        vfNoScrollExtent = 16,
    };
    static constexpr std::uint8_t kDefaultFlags = vfVisible | vfBody | vfOverlay | vfSelfPaint;

    explicit TGXViewObject(std::uint8_t Flags = kDefaultFlags) : FFlags(Flags) {}
    virtual ~TGXViewObject() = default;
    TGXViewObject(const TGXViewObject&) = delete;
    TGXViewObject& operator=(const TGXViewObject&) = delete;

    virtual void SetVisible(bool Value);
    virtual void SetBounds(const TGXRect& Rect) { FBounds = Rect; }
    // Body and overlay rectangles united, as far as the object has them; view coordinates.
    virtual TGXRect GetPaintRect(const TGXMapMode& MapMode) const;
    virtual TGXRect GetBodyRect(const TGXMapMode& MapMode) const;
    virtual TGXRect GetOverlayRect(const TGXMapMode& MapMode) const;
    virtual bool BeginPaint(TGXViewCanvas& Canvas);
    virtual void PaintBody(TGXViewCanvas& /*Canvas*/) {}
    virtual void PaintOverlay(TGXViewCanvas& /*Canvas*/) {}
    virtual void EndPaint() {}
    // Body then overlay in one go, for objects painted outside a view's pipeline.
    virtual void Paint(TGXViewCanvas& Canvas);
    virtual bool HitTestAt(std::int32_t /*X*/, std::int32_t /*Y*/) const { return false; }
    // 3 inside the object's view rectangle, 2 within Tolerance of it, else 0.
    virtual std::uint8_t HitTestPoint(const TGXMapMode& MapMode, const TGXPoint& Point,
                                      std::int32_t Tolerance) const;
    // 3 when Rect lies wholly inside, 1 when they overlap, 2 when it overlaps within
    // Tolerance, else 0.
    virtual std::uint8_t HitTestRect(const TGXMapMode& MapMode, const TGXRect& Rect,
                                     std::int32_t Tolerance) const;

    bool IsVisible() const { return (FFlags & vfVisible) != 0; }
    bool HasFlag(TFlag Flag) const { return (FFlags & Flag) != 0; }
    std::uint8_t GetFlags() const { return FFlags; }
    const TGXRect& GetBounds() const { return FBounds; }

protected:
    std::uint8_t FFlags;
    TGXRect FBounds;
};

// One paint's off-screen surface: 24-bit BGR covering the invalid area's bounding box, in view
// (device) coordinates. View objects draw through Painter() or write Pixels() directly; the
// clip region is what is still to be painted, and a body that covers its rectangle removes it.
// The surface has one pixel per device pixel: EndPaint hands it to Qt with the device pixel
// ratio, so that each of its pixels lands on one pixel of the screen.
class TGXViewCanvas {
public:
    static constexpr std::uint32_t kBackColor = 0x404040;

    TGXViewCanvas();
    ~TGXViewCanvas();
    TGXViewCanvas(const TGXViewCanvas&) = delete;
    TGXViewCanvas& operator=(const TGXViewCanvas&) = delete;

    TGXMapMode& MapMode() { return FMapMode; }
    const TGXMapMode& MapMode() const { return FMapMode; }

    // Invalid in device pixels, Ratio the target's device pixels per logical pixel. False, with
    // nothing taken, when Invalid is empty or the surface can't be made.
    [[nodiscard]] bool BeginPaint(const QRegion& Invalid, double Ratio = 1);
    // Copies the surface to the same place of Target and releases it.
    void EndPaint(QPaintDevice& Target);
    double DeviceRatio() const { return FRatio; }
    bool IsPainting() const { return FPainter != nullptr; }

    void PushState(TGXViewObject* View);
    // False when the stack is empty; else restores the clip saved with View.
    bool PopState(TGXViewObject*& View);
    std::int32_t StateCount() const { return FStateCount; }

    bool RectVisible(const TGXRect& Rect) const;
    void ExcludeClipRect(const TGXRect& Rect);
    const QRegion& ClipRegion() const { return FClip; }
    // Writes Color (0x00RRGGBB) into every pixel of the clip region.
    void FillClip(std::uint32_t Color);

    TGXRect UpdateBox() const { return FUpdateBox; }
    // Covers UpdateBox; valid only while painting. Writers keep to ClipRegion.
    const TGXCanvasPixels& Pixels() const { return FPixels; }
    // In view coordinates, clipped to ClipRegion; valid only while painting.
    QPainter& Painter() { return *FPainter; }

private:
    struct TViewState {
        TGXViewObject* View = nullptr;
        QRegion Clip;
    };
    void SetClip(const QRegion& Clip);

    TGXMapMode FMapMode;
    TGXCanvasPixels FPixels;
    QImage FSurface;
    std::unique_ptr<QPainter> FPainter;
    std::vector<TViewState> FStates;
    std::int32_t FStateCount = 0;
    QRegion FClip;
    TGXRect FUpdateBox;
    double FRatio = 1;
};
