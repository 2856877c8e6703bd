/*
 * Implements the default geometry, painting and hit testing of view objects, and the canvas a view
 * paints through. A canvas paint runs BeginPaint, then objects drawing through its painter or its
 * pixel buffer, then EndPaint, which copies the surface to the target and clears every per-paint
 * field. PushState and PopState save and restore the clip region around deferred work. The painter
 * and the pixel buffer address the same surface in view device coordinates. SetClip keeps the
 * painter's clip equal to the region used by RectVisible, ExcludeClipRect and FillClip.
 */
#include "gxl/view/GXView.h"

#include <QPaintDevice>
#include <QPainter>

namespace {

QRect ToQRect(const TGXRect& R) {
    return QRect(R.Left, R.Top, R.Width(), R.Height());
}

bool Overlaps(const TGXRect& A, const TGXRect& B) {
    TGXRect common;
    return IntersectRect(common, A, B);
}

} // namespace

void TGXViewObject::SetVisible(bool Value) {
    // Touches only the visible bit; the body, overlay and other flags keep their values.
    FFlags = Value ? (FFlags | vfVisible) : (FFlags & ~vfVisible);
}

TGXRect TGXViewObject::GetPaintRect(const TGXMapMode& MapMode) const {
    if (HasFlag(vfBody) && HasFlag(vfOverlay))
        return UnionRect(GetBodyRect(MapMode), GetOverlayRect(MapMode));
    if (HasFlag(vfBody))
        return GetBodyRect(MapMode);
    if (HasFlag(vfOverlay))
        return GetOverlayRect(MapMode);
    // An object with neither vfBody nor vfOverlay gets an empty rectangle, which RectVisible never
    // counts as visible.
    return {};
}

// The base body and overlay rectangles are the same: FBounds mapped from image to view
// coordinates.
TGXRect TGXViewObject::GetBodyRect(const TGXMapMode& MapMode) const {
    return MapMode.ImageToViewRect(FBounds);
}

TGXRect TGXViewObject::GetOverlayRect(const TGXMapMode& MapMode) const {
    return MapMode.ImageToViewRect(FBounds);
}

bool TGXViewObject::BeginPaint(TGXViewCanvas&) {
    return IsVisible();
}

void TGXViewObject::Paint(TGXViewCanvas& Canvas) {
    // EndPaint is reached only when BeginPaint agreed, so here the two always come in pairs.
    if (!HasFlag(vfSelfPaint) || !BeginPaint(Canvas))
        return;
    if (HasFlag(vfBody))
        PaintBody(Canvas);
    if (HasFlag(vfOverlay))
        PaintOverlay(Canvas);
    EndPaint();
}

std::uint8_t TGXViewObject::HitTestPoint(const TGXMapMode& MapMode, const TGXPoint& Point,
                                         std::int32_t Tolerance) const {
    const TGXRect r = MapMode.ImageToViewRect(FBounds);
    // Inside is tested first, so a point in r gives 3 whatever Tolerance is; a Tolerance of 0 or
    // below skips the widened test.
    if (r.Contains(Point.X, Point.Y))
        return 3;
    if (Tolerance > 0 && InflateRect(r, Tolerance).Contains(Point.X, Point.Y))
        return 2;
    return 0;
}

std::uint8_t TGXViewObject::HitTestRect(const TGXMapMode& MapMode, const TGXRect& Rect,
                                        std::int32_t Tolerance) const {
    const TGXRect r = MapMode.ImageToViewRect(FBounds);
    // An empty Rect can never count as wholly inside, so it falls through to the overlap tests.
    if (!Rect.IsEmpty() && Rect.Left >= r.Left && Rect.Top >= r.Top && Rect.Right <= r.Right &&
        Rect.Bottom <= r.Bottom)
        return 3;
    if (Overlaps(Rect, r))
        return 1;
    // Reached only when the plain overlap failed, so 2 means near but not touching.
    if (Tolerance >= 1 && Overlaps(Rect, InflateRect(r, Tolerance)))
        return 2;
    return 0;
}

TGXViewCanvas::TGXViewCanvas() = default;
TGXViewCanvas::~TGXViewCanvas() = default;

bool TGXViewCanvas::BeginPaint(const QRegion& Invalid, double Ratio) {
    // !(Ratio > 0) also rejects NaN; nothing is allocated or changed before these checks pass.
    if (IsPainting() || Invalid.isEmpty() || !(Ratio > 0))
        return false;
    FRatio = Ratio;
    // Two invalid strips (10,20,30x5) and (50,20,10x5) give the box (10,20,50x5): a 50x5 surface
    // whose pixel (0,0) is view pixel (10,20).
    const QRect box = Invalid.boundingRect();
    // Only the invalid box: painting costs what is shown, not the whole window.
    QImage surface(box.size(), QImage::Format_BGR888);
    if (surface.isNull())
        return false;
    FSurface = std::move(surface);
    FUpdateBox = TGXRect::FromSize(box.x(), box.y(), box.width(), box.height());
    // Bounded by FUpdateBox, so Pixels() is indexed in view coordinates, the same as the painter
    // after its translation.
    FPixels.Attach(FUpdateBox, FSurface.bits(), fmtBGR24,
                   static_cast<std::int32_t>(FSurface.bytesPerLine()));
    FPainter = std::make_unique<QPainter>(&FSurface);
    FPainter->translate(-box.x(), -box.y());
    // After the painter exists, so SetClip also sets its clip.
    SetClip(Invalid);
    return true;
}

void TGXViewCanvas::EndPaint(QPaintDevice& Target) {
    if (!IsPainting())
        return;
    // The painter is ended before the surface is drawn from, so all of its drawing is in the
    // image.
    FPainter.reset();
    {
        // Set only now: painters on the surface work in its own (device) pixels.
        FSurface.setDevicePixelRatio(FRatio);
        QPainter target(&Target);
        // With the ratio set, the image covers width / FRatio logical pixels, and its device
        // position is divided the same way: ratio 1.5 and box left 30 give logical x 20.
        target.drawImage(QPointF(FUpdateBox.Left / FRatio, FUpdateBox.Top / FRatio), FSurface);
    }
    FSurface = QImage();
    FPixels.Attach({}, nullptr, fmtBGR24, 0);
    FClip = QRegion();
    FUpdateBox = {};
    // Only the used entries are reset, which releases their regions and view pointers; the vector
    // keeps its size for the next paint.
    for (std::int32_t i = 0; i < FStateCount; ++i)
        FStates[std::size_t(i)] = {};
    FStateCount = 0;
}

void TGXViewCanvas::PushState(TGXViewObject* View) {
    // Entries are reused from paint to paint.
    if (FStateCount == static_cast<std::int32_t>(FStates.size()))
        FStates.emplace_back();
    // Saves the clip as it is at this moment, which PopState later restores.
    FStates[std::size_t(FStateCount)] = {View, FClip};
    ++FStateCount;
}

bool TGXViewCanvas::PopState(TGXViewObject*& View) {
    if (FStateCount == 0)
        return false;
    --FStateCount;
    TViewState& state = FStates[std::size_t(FStateCount)];
    View = state.View;
    SetClip(state.Clip);
    // Emptied so the slot holds no region or pointer until it is reused.
    state = {};
    return true;
}

bool TGXViewCanvas::RectVisible(const TGXRect& Rect) const {
    // An empty rectangle is never visible, even inside the clip.
    return !Rect.IsEmpty() && FClip.intersects(ToQRect(Rect));
}

void TGXViewCanvas::ExcludeClipRect(const TGXRect& Rect) {
    if (!Rect.IsEmpty())
        SetClip(FClip.subtracted(ToQRect(Rect)));
}

void TGXViewCanvas::FillClip(std::uint32_t Color) {
    if (!IsPainting())
        return;
    // For 0x00RRGGBB the low byte is blue: kBackColor 0x404040 gives 0x40 in all three channels.
    const TBGRPixel pixel{static_cast<std::uint8_t>(Color), static_cast<std::uint8_t>(Color >> 8),
                          static_cast<std::uint8_t>(Color >> 16)};
    const TGXRect bounds = FPixels.GetBounds();
    // Each region rectangle is cut to the pixel buffer's bounds and filled row by row, with Right
    // and Bottom exclusive.
    for (const QRect& q : FClip) {
        TGXRect r;
        if (!IntersectRect(r, TGXRect::FromSize(q.x(), q.y(), q.width(), q.height()), bounds))
            continue;
        for (std::int32_t y = r.Top; y < r.Bottom; ++y)
            std::fill_n(&FPixels.Pixel(r.Left, y), r.Width(), pixel);
    }
}

void TGXViewCanvas::SetClip(const QRegion& Clip) {
    FClip = Clip;
    // Outside a paint there is no painter, so only FClip changes.
    if (FPainter)
        FPainter->setClipRegion(FClip);
}
