/*
 * Turns Qt paint events and scroll bar actions into work on view objects and the viewport origin.
 * TGXViewControl owns the objects and one canvas. paintEvent converts Qt's logical region to
 * device pixels and paints the bodies from the top of the list down. It then fills what no body
 * covered and paints the postponed overlays from the bottom up. TGXScrollViewControl keeps the
 * scroll position as the map mode's viewport origin, limited through ::CalcScrollCorrection, and
 * mirrors it into the bars as its negation. FScrolling stops the bars' value changes from
 * scrolling again while the code itself sets them.
 */
#include "gxl/view/GXViewControls.h"

#include "gxl/view/GXNativeScreen.h"

#include <QPaintEvent>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

TGXViewControl::TGXViewControl(QWidget* Parent)
    : QWidget(Parent), FViewCanvas(std::make_unique<TGXViewCanvas>()) {
    // Every pixel is painted by the pipeline: no erase, and a resize keeps what is shown.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_StaticContents);
}

TGXViewControl::~TGXViewControl() = default;

// Appended at the end, which is the top; paintEvent walks the list backwards. The list holds
// pointers, so the returned reference stays valid until the object is removed.
TGXViewObject& TGXViewControl::AddViewObject(std::unique_ptr<TGXViewObject> Object) {
    FViewObjects.push_back(std::move(Object));
    return *FViewObjects.back();
}

// A null or foreign pointer matches nothing and changes nothing.
void TGXViewControl::RemoveViewObject(const TGXViewObject* Object) {
    const auto it = std::find_if(FViewObjects.begin(), FViewObjects.end(),
                                 [Object](const auto& Owned) { return Owned.get() == Object; });
    if (it == FViewObjects.end())
        return;
    // Out of the list first: the object's destructor may look at the view.
    std::unique_ptr<TGXViewObject> removed = std::move(*it);
    FViewObjects.erase(it);
    // Repaints the whole widget; the removed object is destroyed when this method returns, after
    // update().
    update();
}

TGXPoint TGXViewControl::DevicePoint(const QPointF& Position) const {
    const double ratio = DeviceRatio();
    return {GXDevicePixel(Position.x(), ratio), GXDevicePixel(Position.y(), ratio)};
}

TGXPoint TGXViewControl::PointerDevicePoint(const QPointF& Position) const {
    const TGXPoint rounded = DevicePoint(Position);
    const double ratio = DeviceRatio();
    // At ratio 1 a logical pixel is a device pixel, so Qt's rounding loses nothing and the X
    // server is not asked.
    if (ratio == 1)
        return rounded;
    const std::optional<QPoint> native = GXNativePointerPosition();
    if (!native)
        return rounded;
    // The pointer may have gone on since the event: its position now counts only while it is
    // within the event's rounding.
    const TGXPoint exact = GXWidgetDevicePixel(*this, *native);
    // The allowed gap grows with the ratio: ratio 1.5 gives ceil 2 + 1 = 3 device pixels on each
    // axis, and ratio 2 gives 3 as well.
    const auto near = static_cast<std::int32_t>(std::ceil(ratio)) + 1;
    if (std::abs(exact.X - rounded.X) <= near && std::abs(exact.Y - rounded.Y) <= near)
        return exact;
    return rounded;
}

TGXRect TGXViewControl::DeviceRect(const QRect& Logical) const {
    return GXLogicalToDeviceRect(
        TGXRect::FromSize(Logical.x(), Logical.y(), Logical.width(), Logical.height()),
        DeviceRatio());
}

QRect TGXViewControl::LogicalRect(const TGXRect& Device) const {
    const TGXRect r = GXDeviceToLogicalRect(Device, DeviceRatio());
    return QRect(r.Left, r.Top, r.Width(), r.Height());
}

void TGXViewControl::Invalidate(const TGXRect& R) {
    // Empty rectangles are skipped; LogicalRect rounds outward, so partly covered logical pixels
    // are repainted too.
    if (!R.IsEmpty())
        update(LogicalRect(R));
}

void TGXViewControl::paintEvent(QPaintEvent* Event) {
    TGXViewCanvas& canvas = *FViewCanvas;
    QRegion invalid;
    // Each logical rectangle is taken to device pixels on its own and the results are united, so
    // the canvas region covers at least what Qt asked for.
    for (const QRect& r : Event->region()) {
        const TGXRect d = DeviceRect(r);
        invalid += QRect(d.Left, d.Top, d.Width(), d.Height());
    }
    // A surface that can't be made skips the paint.
    if (!canvas.BeginPaint(invalid, DeviceRatio()))
        return;
    const TGXMapMode& map = canvas.MapMode();
    // Bodies front to back, each hiding what lies under it; overlays wait on the stack.
    for (auto it = FViewObjects.rbegin(); it != FViewObjects.rend(); ++it) {
        TGXViewObject& object = **it;
        // An object skipped here gets neither body, overlay nor EndPaint.
        if (!object.IsVisible() || !canvas.RectVisible(object.GetPaintRect(map)) ||
            !object.BeginPaint(canvas))
            continue;
        bool postponed = false;
        // Pushed before its body paints, so the saved clip still includes the object's own body
        // area: its overlay may cover that area, but not what lies above it.
        if (object.HasFlag(TGXViewObject::vfOverlay) &&
            canvas.RectVisible(object.GetOverlayRect(map))) {
            canvas.PushState(&object);
            postponed = true;
        }
        if (object.HasFlag(TGXViewObject::vfBody) && canvas.RectVisible(object.GetBodyRect(map)))
            object.PaintBody(canvas);
        // A postponed object's EndPaint waits until its overlay has been painted.
        if (!postponed)
            object.EndPaint();
    }
    // Whatever no body covered gets the background color.
    if (!canvas.ClipRegion().isEmpty())
        canvas.FillClip(TGXViewCanvas::kBackColor);
    TGXViewObject* object = nullptr;
    // Pops run in reverse order of the pushes: the lowest object's overlay comes first and the
    // topmost one is painted last, on top.
    while (canvas.PopState(object)) {
        object->PaintOverlay(canvas);
        object->EndPaint();
    }
    canvas.EndPaint(*this);
}

TGXScrollViewControl::TGXScrollViewControl(QWidget* Parent)
    : TGXViewControl(Parent), FHorizontalBar(new QScrollBar(Qt::Horizontal, this)),
      FVerticalBar(new QScrollBar(Qt::Vertical, this)) {
    // Both bars start hidden until PlaceBars shows them; the single step set here is replaced by
    // LineStep() in UpdateScrollBars.
    for (QScrollBar* bar : {FHorizontalBar, FVerticalBar}) {
        bar->hide();
        bar->setSingleStep(kLineStep);
        connect(bar, &QScrollBar::actionTriggered, this,
                [this, bar](int Action) { BarAction(bar, Action); });
    }
    connect(FHorizontalBar, &QScrollBar::valueChanged, this,
            [this](int Value) { BarValueChanged(true, Value); });
    connect(FVerticalBar, &QScrollBar::valueChanged, this,
            [this](int Value) { BarValueChanged(false, Value); });
}

TGXRect TGXScrollViewControl::GetContentRect() const {
    const TGXMapMode& map = MapMode();
    // Seeded with the image origin mapped to the view, before any object's rectangle is added.
    TGXRect result = map.ImageToViewRect({});
    for (std::size_t i = 0; i < ViewObjectCount(); ++i) {
        const TGXViewObject& object = ViewObject(i);
        // Invisible objects and those flagged vfNoScrollExtent don't widen the scroll range.
        if (object.IsVisible() && !object.HasFlag(TGXViewObject::vfNoScrollExtent))
            result = UnionRect(result, object.GetPaintRect(map));
    }
    return result;
}

std::int32_t TGXScrollViewControl::DeviceBarExtent() const {
    const std::int32_t bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // Qt gives the bar's thickness in logical pixels; DeviceRect converts it with the same
    // rounding as any other logical rectangle.
    return DeviceRect(QRect(0, 0, bar, bar)).Width();
}

std::int32_t TGXScrollViewControl::LineStep() const {
    // Ratio 1.5 gives lround(15) = 15 device pixels; the max keeps the step at least 1 when the
    // ratio is tiny.
    return std::max<std::int32_t>(
        1, static_cast<std::int32_t>(std::lround(kLineStep * DeviceRatio())));
}

TGXScrollCorrection TGXScrollViewControl::CalcScrollCorrection() const {
    const TGXRect all = DeviceBounds();
    const std::int32_t bar = DeviceBarExtent();
    // Passes the whole control's device size rather than the client area, together with the bar
    // thickness and the current origin.
    return ::CalcScrollCorrection(GetContentRect(), all.Width(), all.Height(), bar, bar,
                                  MapMode().ViewportOrgX, MapMode().ViewportOrgY);
}

void TGXScrollViewControl::PlaceBars(bool Horizontal, bool Vertical) {
    const std::int32_t bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // Geometry is logical; a shown vertical bar shortens the horizontal one, and the other way
    // round, so the two don't share the corner.
    const std::int32_t w = width() - (Vertical ? bar : 0);
    const std::int32_t h = height() - (Horizontal ? bar : 0);
    FHorizontalBar->setGeometry(0, height() - bar, w, bar);
    FVerticalBar->setGeometry(width() - bar, 0, bar, h);
    FHorizontalBar->setVisible(Horizontal);
    FVerticalBar->setVisible(Vertical);
}

QRect TGXScrollViewControl::ClientRect() const {
    QRect r = rect();
    // A width of 400 with the vertical bar at x 385 leaves the client's right edge at 384.
    if (!FVerticalBar->isHidden())
        r.setRight(FVerticalBar->x() - 1);
    if (!FHorizontalBar->isHidden())
        r.setBottom(FHorizontalBar->y() - 1);
    return r;
}

void TGXScrollViewControl::UpdateScrollBars(std::int32_t HExcess, std::int32_t VExcess) {
    // A widget with no area gets no bar placement or values.
    if (width() < 1 || height() < 1)
        return;
    PlaceBars(HExcess > 0, VExcess > 0);
    const TGXRect client = DeviceClientRect();
    // Setting the values must not scroll again.
    const bool scrolling = FScrolling;
    // The earlier value is restored afterwards rather than false, so a call made from inside
    // BarValueChanged keeps that method's guard.
    FScrolling = true;
    FHorizontalBar->setRange(0, std::max(HExcess, 0));
    FHorizontalBar->setPageStep(std::max(client.Width(), 1));
    FHorizontalBar->setSingleStep(LineStep());
    // The bar value is the negated origin: origin -120 shows as value 120.
    FHorizontalBar->setValue(-MapMode().ViewportOrgX);
    FVerticalBar->setRange(0, std::max(VExcess, 0));
    FVerticalBar->setPageStep(std::max(client.Height(), 1));
    FVerticalBar->setSingleStep(LineStep());
    FVerticalBar->setValue(-MapMode().ViewportOrgY);
    FScrolling = scrolling;
}

void TGXScrollViewControl::UpdateScrolling() {
    const TGXScrollCorrection c = CalcScrollCorrection();
    // The correction is applied first, so the bars are set for the corrected origin.
    if (c.DX != 0 || c.DY != 0)
        MoveOrigin(c.DX, c.DY);
    UpdateScrollBars(c.HExcess, c.VExcess);
    update();
}

void TGXScrollViewControl::MoveOrigin(std::int32_t DX, std::int32_t DY) {
    MapMode().ViewportOrgX += DX;
    MapMode().ViewportOrgY += DY;
}

void TGXScrollViewControl::ScrollContent(std::int32_t DX, std::int32_t DY) {
    if (DX == 0 && DY == 0)
        return;
    MoveOrigin(DX, DY);
    // Qt moves the window's pixels by whole logical pixels: at a whole ratio a move of whole
    // logical pixels is exact, any other is repainted.
    const double ratio = DeviceRatio();
    const auto whole = static_cast<std::int32_t>(ratio);
    // With ratio 2, DX -10 scrolls by -5 logical pixels. Ratio 1.5 truncates to 1, which differs
    // from the ratio, so the client area is repainted instead.
    if (whole == ratio && DX % whole == 0 && DY % whole == 0)
        // The rectangle form keeps the scroll bars in place; Qt repaints the uncovered strip.
        scroll(DX / whole, DY / whole, ClientRect());
    else
        update(ClientRect());
}

void TGXScrollViewControl::ScrollBy(std::int32_t DX, std::int32_t DY) {
    // Used only for its excess values; DX and DY are applied as given, with no clamping.
    const TGXScrollCorrection c = CalcScrollCorrection();
    ScrollContent(DX, DY);
    UpdateScrollBars(c.HExcess, c.VExcess);
}

void TGXScrollViewControl::ClampScrollDelta(std::int32_t& DX, std::int32_t& DY) const {
    const TGXScrollCorrection c = CalcScrollCorrection();
    DX = ::ClampScrollDelta(DX, MapMode().ViewportOrgX, c.HExcess);
    DY = ::ClampScrollDelta(DY, MapMode().ViewportOrgY, c.VExcess);
}

void TGXScrollViewControl::CenterOn(const TGXPoint& Point) {
    const TGXPoint p = MapMode().ImageToView(Point);
    const TGXRect client = DeviceClientRect();
    // With a client width of 800, origin 0 and the point at view x 1000, the origin becomes 400 -
    // 1000 = -600, which puts the point at x 400.
    PlaceOrigin(MapMode().ViewportOrgX + client.Width() / 2 - p.X,
                MapMode().ViewportOrgY + client.Height() / 2 - p.Y);
}

void TGXScrollViewControl::PlaceOrigin(std::int32_t X, std::int32_t Y) {
    MapMode().ViewportOrgX = X;
    MapMode().ViewportOrgY = Y;
    // Computed after the requested origin is stored, so the correction pulls it back within the
    // limits.
    const TGXScrollCorrection c = CalcScrollCorrection();
    if (c.DX != 0 || c.DY != 0)
        MoveOrigin(c.DX, c.DY);
    UpdateScrollBars(c.HExcess, c.VExcess);
    update();
}

void TGXScrollViewControl::resizeEvent(QResizeEvent* Event) {
    TGXViewControl::resizeEvent(Event);
    const TGXScrollCorrection c = CalcScrollCorrection();
    // The bars are placed first, so the ClientRect that ScrollContent uses already reflects which
    // bars are shown.
    UpdateScrollBars(c.HExcess, c.VExcess);
    // A zero correction returns early inside ScrollContent.
    ScrollContent(c.DX, c.DY);
}

void TGXScrollViewControl::BarAction(QScrollBar* Bar, int Action) {
    TGXScrollRequest request = TGXScrollRequest::Other;
    switch (Action) {
    case QAbstractSlider::SliderSingleStepSub:
        request = TGXScrollRequest::LineBack;
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        request = TGXScrollRequest::LineForward;
        break;
    case QAbstractSlider::SliderPageStepSub:
        request = TGXScrollRequest::PageBack;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        request = TGXScrollRequest::PageForward;
        break;
    case QAbstractSlider::SliderMove:
        request = TGXScrollRequest::Track;
        break;
    default:
        // Start and end jumps keep Qt's own target.
        return;
    }
    // The position Qt is about to take is replaced by ours: pages are three quarters.
    const std::int32_t delta = ScrollBarDelta(request, Bar->value(), Bar->sliderPosition(),
                                              Bar->maximum(), Bar->pageStep(), LineStep());
    // Replaces the position Qt would move to with value + delta.
    Bar->setSliderPosition(Bar->value() + delta);
}

void TGXScrollViewControl::BarValueChanged(bool Horizontal, int Value) {
    // True while UpdateScrollBars writes values or while this method scrolls, so those value
    // changes aren't taken as user scrolling.
    if (FScrolling)
        return;
    FScrolling = true;
    const std::int32_t origin = Horizontal ? MapMode().ViewportOrgX : MapMode().ViewportOrgY;
    // When the bar and the origin are in step, origin equals -value, so delta is how far the bar
    // moved: origin -100 and value 130 give 30, and ScrollContent(-30) brings the origin to -130.
    const std::int32_t delta = Value + origin;
    if (Horizontal)
        ScrollContent(-delta, 0);
    else
        ScrollContent(0, -delta);
    FScrolling = false;
}
