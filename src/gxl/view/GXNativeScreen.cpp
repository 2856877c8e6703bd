#include "gxl/view/GXNativeScreen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <X11/Xlib.h>
#include <cmath>

Display* GXXDisplay() {
    const auto* x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

namespace {

// A native position within a rounding error of a whole pixel counts as that pixel.
constexpr double kSlack = 1.0 / 4096;

// Where the X server has the top left of Window, in native pixels of the root window.
std::optional<QPoint> NativeWindowOrigin(const QWidget& Window) {
    Display* dpy = GXXDisplay();
    const WId id = Window.internalWinId();
    if (!dpy || !id)
        return std::nullopt;
    int x = 0, y = 0;
    ::Window child = 0;
    if (!XTranslateCoordinates(dpy, static_cast<::Window>(id), DefaultRootWindow(dpy), 0, 0, &x, &y,
                               &child))
        return std::nullopt;
    return QPoint(x, y);
}

int FloorNear(double Value) {
    return static_cast<int>(std::floor(Value + kSlack));
}

int CeilNear(double Value) {
    return static_cast<int>(std::ceil(Value - kSlack));
}

} // namespace

std::optional<QPoint> GXNativePointerPosition() {
    Display* dpy = GXXDisplay();
    if (!dpy)
        return std::nullopt;
    ::Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned mask = 0;
    if (!XQueryPointer(dpy, DefaultRootWindow(dpy), &root, &child, &rootX, &rootY, &x, &y, &mask))
        return std::nullopt;
    return QPoint(rootX, rootY);
}

QPointF GXLogicalToNative(const QPointF& Global) {
    const QScreen* screen = QGuiApplication::screenAt(Global.toPoint());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return Global;
    const QPointF origin = screen->geometry().topLeft();
    return origin + (Global - origin) * screen->devicePixelRatio();
}

QPointF GXNativeToLogical(const QPointF& Native) {
    const QScreen* found = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        if (QRectF(g.topLeft(), QSizeF(g.size()) * screen->devicePixelRatio()).contains(Native)) {
            found = screen;
            break;
        }
    }
    if (!found)
        return Native;
    const QPointF origin = found->geometry().topLeft();
    return origin + (Native - origin) / found->devicePixelRatio();
}

QPointF GXNativePosition(const QWidget& Widget, const QPointF& Local) {
    const QWidget* window = Widget.window();
    // Qt's own global positions are rounded to logical pixels; the window's real place is not.
    if (const auto origin = window ? NativeWindowOrigin(*window) : std::nullopt)
        return QPointF(*origin) + Widget.mapTo(window, Local) * window->devicePixelRatioF();
    return GXLogicalToNative(Widget.mapToGlobal(Local));
}

QPoint GXNativePoint(const QWidget& Widget, const QPointF& Local) {
    const QPointF p = GXNativePosition(Widget, Local);
    return {FloorNear(p.x()), FloorNear(p.y())};
}

// The widget's device pixel 0 begins at its native origin, which at a fractional scale may lie
// inside a native pixel: a native pixel belongs to the device pixel its top left falls in.
TGXPoint GXWidgetDevicePixel(const QWidget& Widget, const QPoint& Native) {
    const QPointF origin = GXNativePosition(Widget, {0, 0});
    return {FloorNear(Native.x() - origin.x()), FloorNear(Native.y() - origin.y())};
}

QPoint GXNativePixelOf(const QWidget& Widget, const TGXPoint& Device) {
    const QPointF origin = GXNativePosition(Widget, {0, 0});
    return {CeilNear(origin.x() + Device.X), CeilNear(origin.y() + Device.Y)};
}
