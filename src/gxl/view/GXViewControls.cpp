#include "gxl/view/GXViewControls.h"

#include <QPaintEvent>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

TGXViewControl::TGXViewControl(QWidget* Parent)
    : QWidget(Parent), FViewCanvas(std::make_unique<TGXViewCanvas>()) {
    // Every pixel is painted by the pipeline: no erase, and a resize keeps what is shown.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_StaticContents);
}

TGXViewControl::~TGXViewControl() = default;

TGXViewObject& TGXViewControl::AddViewObject(std::unique_ptr<TGXViewObject> Object) {
    FViewObjects.push_back(std::move(Object));
    return *FViewObjects.back();
}

void TGXViewControl::RemoveViewObject(const TGXViewObject* Object) {
    const auto it = std::find_if(FViewObjects.begin(), FViewObjects.end(),
                                 [Object](const auto& Owned) { return Owned.get() == Object; });
    if (it == FViewObjects.end())
        return;
    // Out of the list first: the object's destructor may look at the view.
    std::unique_ptr<TGXViewObject> removed = std::move(*it);
    FViewObjects.erase(it);
    update();
}

void TGXViewControl::paintEvent(QPaintEvent* Event) {
    TGXViewCanvas& canvas = *FViewCanvas;
    // A surface that can't be made skips the paint.
    if (!canvas.BeginPaint(Event->region()))
        return;
    const TGXMapMode& map = canvas.MapMode();
    // Bodies front to back, each hiding what lies under it; overlays wait on the stack.
    for (auto it = FViewObjects.rbegin(); it != FViewObjects.rend(); ++it) {
        TGXViewObject& object = **it;
        if (!object.IsVisible() || !canvas.RectVisible(object.GetPaintRect(map)) ||
            !object.BeginPaint(canvas))
            continue;
        bool postponed = false;
        if (object.HasFlag(TGXViewObject::vfOverlay) &&
            canvas.RectVisible(object.GetOverlayRect(map))) {
            canvas.PushState(&object);
            postponed = true;
        }
        if (object.HasFlag(TGXViewObject::vfBody) && canvas.RectVisible(object.GetBodyRect(map)))
            object.PaintBody(canvas);
        if (!postponed)
            object.EndPaint();
    }
    if (!canvas.ClipRegion().isEmpty())
        canvas.FillClip(TGXViewCanvas::kBackColor);
    TGXViewObject* object = nullptr;
    while (canvas.PopState(object)) {
        object->PaintOverlay(canvas);
        object->EndPaint();
    }
    canvas.EndPaint(*this);
}

TGXScrollViewControl::TGXScrollViewControl(QWidget* Parent)
    : TGXViewControl(Parent), FHorizontalBar(new QScrollBar(Qt::Horizontal, this)),
      FVerticalBar(new QScrollBar(Qt::Vertical, this)) {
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
    TGXRect result = map.ImageToViewRect({});
    for (std::size_t i = 0; i < ViewObjectCount(); ++i) {
        const TGXViewObject& object = ViewObject(i);
        if (object.IsVisible() && !object.HasFlag(TGXViewObject::vfNoScrollExtent))
            result = UnionRect(result, object.GetPaintRect(map));
    }
    return result;
}

TGXScrollCorrection TGXScrollViewControl::CalcScrollCorrection() const {
    const std::int32_t bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return ::CalcScrollCorrection(GetContentRect(), width(), height(), bar, bar,
                                  MapMode().ViewportOrgX, MapMode().ViewportOrgY);
}

void TGXScrollViewControl::PlaceBars(bool Horizontal, bool Vertical) {
    const std::int32_t bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const std::int32_t w = width() - (Vertical ? bar : 0);
    const std::int32_t h = height() - (Horizontal ? bar : 0);
    FHorizontalBar->setGeometry(0, height() - bar, w, bar);
    FVerticalBar->setGeometry(width() - bar, 0, bar, h);
    FHorizontalBar->setVisible(Horizontal);
    FVerticalBar->setVisible(Vertical);
}

QRect TGXScrollViewControl::ClientRect() const {
    QRect r = rect();
    if (!FVerticalBar->isHidden())
        r.setRight(FVerticalBar->x() - 1);
    if (!FHorizontalBar->isHidden())
        r.setBottom(FHorizontalBar->y() - 1);
    return r;
}

void TGXScrollViewControl::UpdateScrollBars(std::int32_t HExcess, std::int32_t VExcess) {
    if (width() < 1 || height() < 1)
        return;
    PlaceBars(HExcess > 0, VExcess > 0);
    const QRect client = ClientRect();
    // Setting the values must not scroll again.
    const bool scrolling = FScrolling;
    FScrolling = true;
    FHorizontalBar->setRange(0, std::max(HExcess, 0));
    FHorizontalBar->setPageStep(std::max(client.width(), 1));
    FHorizontalBar->setValue(-MapMode().ViewportOrgX);
    FVerticalBar->setRange(0, std::max(VExcess, 0));
    FVerticalBar->setPageStep(std::max(client.height(), 1));
    FVerticalBar->setValue(-MapMode().ViewportOrgY);
    FScrolling = scrolling;
}

void TGXScrollViewControl::UpdateScrolling() {
    const TGXScrollCorrection c = CalcScrollCorrection();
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
    // The rectangle form keeps the scroll bars in place; Qt repaints the uncovered strip.
    scroll(DX, DY, ClientRect());
}

void TGXScrollViewControl::ScrollBy(std::int32_t DX, std::int32_t DY) {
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
    const QRect client = ClientRect();
    PlaceOrigin(MapMode().ViewportOrgX + client.width() / 2 - p.X,
                MapMode().ViewportOrgY + client.height() / 2 - p.Y);
}

void TGXScrollViewControl::PlaceOrigin(std::int32_t X, std::int32_t Y) {
    MapMode().ViewportOrgX = X;
    MapMode().ViewportOrgY = Y;
    const TGXScrollCorrection c = CalcScrollCorrection();
    if (c.DX != 0 || c.DY != 0)
        MoveOrigin(c.DX, c.DY);
    UpdateScrollBars(c.HExcess, c.VExcess);
    update();
}

void TGXScrollViewControl::resizeEvent(QResizeEvent* Event) {
    TGXViewControl::resizeEvent(Event);
    const TGXScrollCorrection c = CalcScrollCorrection();
    UpdateScrollBars(c.HExcess, c.VExcess);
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
                                              Bar->maximum(), Bar->pageStep(), kLineStep);
    Bar->setSliderPosition(Bar->value() + delta);
}

void TGXScrollViewControl::BarValueChanged(bool Horizontal, int Value) {
    if (FScrolling)
        return;
    FScrolling = true;
    const std::int32_t origin = Horizontal ? MapMode().ViewportOrgX : MapMode().ViewportOrgY;
    const std::int32_t delta = Value + origin;
    if (Horizontal)
        ScrollContent(-delta, 0);
    else
        ScrollContent(0, -delta);
    FScrolling = false;
}
