#include "demo/GXBalloon.h"

#include "demo/core/GXBalloonShape.h"
#include "gxl/view/GXNativeScreen.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

namespace {

bool GShapesForcedOff = false;

} // namespace

bool TGXBalloon::ShapesAvailable() {
    if (GShapesForcedOff)
        return false;
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    Display* dpy = GXXDisplay();
    int event = 0, error = 0, opcode = 0;
    if (!dpy || !XShapeQueryExtension(dpy, &event, &error))
        return false;
    // XWayland offers the extension, but Wayland compositors need not honour it: some show
    // the cut-away corners black. The framed rectangle looks right everywhere.
    return !XQueryExtension(dpy, "XWAYLAND", &opcode, &event, &error);
}

void TGXBalloon::SetShapesForcedOff(bool Value) {
    GShapesForcedOff = Value;
}

TGXBalloon::TGXBalloon() : TGXBalloon(ShapesAvailable()) {}

TGXBalloon::TGXBalloon(bool Shaped)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      FShaped(Shaped) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    setAutoFillBackground(true);
}

void TGXBalloon::ShowBalloon(int X, int Y, int Corner, const QString& Text) {
    FText = Text;
    const QRect measured = fontMetrics().boundingRect(
        QRect(0, 0, TGXBalloonShape::kMaxTextWidth, 100000), Qt::TextWordWrap, Text);
    const QScreen* screen = QGuiApplication::screenAt({X, Y});
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const TGXBalloonShape shape = GXBalloonShape(
        measured.width(), measured.height(), {X, Y},
        TGXRect::FromSize(area.x(), area.y(), area.width(), area.height()), Corner, FShaped);
    FCorner = shape.Corner;
    FTextRect = QRect(shape.TextRect.Left, shape.TextRect.Top, shape.TextRect.Width(),
                      shape.TextRect.Height());

    setGeometry(shape.Position.X, shape.Position.Y, shape.Width, shape.Height);
    if (!FShaped) {
        // The whole window: its rim is the frame.
        FRegion = QRegion(0, 0, shape.Width, shape.Height);
        clearMask();
        show();
        raise();
        update();
        return;
    }
    // The body with its 16 × 16 corner ellipses, and the tail: one region, filled by winding.
    QPainterPath body;
    body.addRoundedRect(
        QRectF(shape.Body.Left, shape.Body.Top, shape.Body.Width(), shape.Body.Height()), 8, 8);
    QPolygon tail;
    for (const TGXPoint& p : shape.Tail)
        tail << QPoint(p.X, p.Y);
    FRegion =
        QRegion(body.toFillPolygon().toPolygon(), Qt::WindingFill) + QRegion(tail, Qt::WindingFill);
    setMask(FRegion);
    show();
    raise();
    update();
}

void TGXBalloon::HideBalloon() {
    hide();
}

void TGXBalloon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor ink = palette().color(QPalette::ToolTipText);
    // The region's inner rim: its pixels with a neighbour outside it, round the corners and the
    // tail alike.
    const QRegion inner = FRegion & FRegion.translated(1, 0) & FRegion.translated(-1, 0) &
                          FRegion.translated(0, 1) & FRegion.translated(0, -1);
    for (const QRect& r : FRegion - inner)
        painter.fillRect(r, ink);
    painter.setPen(ink);
    // "&" is shown as it is.
    painter.drawText(FTextRect, Qt::TextWordWrap, FText);
}
