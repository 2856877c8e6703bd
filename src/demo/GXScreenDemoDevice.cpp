/*
 * Drives the real X pointer, mouse buttons and message balloon for a demonstration script. Pointer
 * moves and button events are faked through the XTEST extension when an X display is present.
 * Without one, moves fall back to Qt's cursor and button events fail with an error. Positions stay
 * in native X pixels and are converted to Qt's logical pixels only for Qt calls and the balloon
 * window. A press goes through only when the deepest X window under the pointer is one of the
 * program's visible top-level windows. The destructor unwinds the hidden-pointer count and the
 * tool-tip filter.
 */
#include "demo/GXScreenDemoDevice.h"

#include "app/GXDemoInterfaces.h"
#include "app/GXLocalText.h"
#include "demo/GXBalloon.h"
#include "gxl/view/GXNativeScreen.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QToolTip>
#include <QWidget>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <cmath>

namespace {

// The deepest window under the pointer, as the X server stacks them.
Window WindowUnderPointer(Display* Dpy) {
    // Starts at the root and follows the child window that holds the pointer, one level at a time,
    // until a window has no such child; the 64 levels only bound the loop.
    Window window = DefaultRootWindow(Dpy);
    for (int depth = 0; depth < 64; ++depth) {
        Window root = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned mask = 0;
        if (!XQueryPointer(Dpy, window, &root, &child, &rootX, &rootY, &x, &y, &mask) || !child)
            break;
        window = child;
    }
    return window;
}

} // namespace

TGXScreenDemoDevice::TGXScreenDemoDevice() {
    // TickCount measures from here, so ticks start near zero when the device is made.
    FClock.start();
}

TGXScreenDemoDevice::~TGXScreenDemoDevice() {
    // Pops every blank cursor this device pushed, so Qt's override cursor stack is left as it was;
    // then the tool-tip filter is removed.
    while (FHiddenLevels > 0)
        SetPointerHidden(false);
    SetHintsEnabled(true);
}

bool TGXScreenDemoDevice::Available(QString* Reason) {
    int event = 0, error = 0, major = 0, minor = 0;
    Display* dpy = GXXDisplay();
    // True only when an X display is reachable and has XTEST; otherwise the reason text tells
    // which of the two is missing.
    if (dpy && XTestQueryExtension(dpy, &event, &error, &major, &minor))
        return true;
    if (Reason)
        *Reason = dpy ? LocalText(1331, "the X server has no test extension (XTEST)")
                      : LocalText(1332, "they need the X Window System (under Wayland, start the "
                                        "program with QT_QPA_PLATFORM=xcb to run it through "
                                        "XWayland)");
    return false;
}

std::uint32_t TGXScreenDemoDevice::TickCount() {
    // Truncating to 32 bits wraps after about 49.7 days; the actions subtract ticks as unsigned
    // numbers, so a difference across the wrap still comes out right.
    return static_cast<std::uint32_t>(FClock.elapsed());
}

// The pointer, the screen and the targets (GXNativePosition) are in native pixels of the X
// screen: at a scale above 1 Qt's logical positions reach only every second (or so) pixel.
TGXPoint TGXScreenDemoDevice::PointerPosition() {
    // The argument of value_or is computed on every call, even when the native position is used.
    const QPoint p =
        GXNativePointerPosition().value_or(GXLogicalToNative(QCursor::pos()).toPoint());
    return {p.x(), p.y()};
}

void TGXScreenDemoDevice::MovePointer(const TGXPoint& Point) {
    // A move to where the pointer already is sends nothing.
    if (PointerPosition() == Point)
        return;
    if (Display* dpy = GXXDisplay()) {
        // Screen -1 makes XTEST use the current screen; XFlush sends the event at once instead of
        // waiting for the next request.
        XTestFakeMotionEvent(dpy, -1, Point.X, Point.Y, CurrentTime);
        XFlush(dpy);
        return;
    }
    // Without X, Qt moves the cursor in logical pixels, so the native target is converted back
    // first.
    QCursor::setPos(GXNativeToLogical(QPointF(Point.X, Point.Y)).toPoint());
}

TGXRect TGXScreenDemoDevice::ScreenBounds() {
    if (Display* dpy = GXXDisplay()) {
        const int screen = DefaultScreen(dpy);
        // The X default screen's size, with its origin at 0,0, in native pixels.
        return TGXRect::FromSize(0, 0, DisplayWidth(dpy, screen), DisplayHeight(dpy, screen));
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    // Without X, the union of all screens; only its bottom-right end goes through
    // GXLogicalToNative, and the result holds left, top, right and bottom.
    const QRect all = screen->virtualGeometry();
    const QPointF end = GXLogicalToNative(QPointF(all.x() + all.width(), all.y() + all.height()));
    return {all.x(), all.y(), static_cast<std::int32_t>(end.x()),
            static_cast<std::int32_t>(end.y())};
}

bool TGXScreenDemoDevice::PointerOverOwnWindow() const {
    Display* dpy = GXXDisplay();
    // With no X display no window can be matched, so no press is allowed.
    if (!dpy)
        return false;
    const Window under = WindowUnderPointer(dpy);
    // If another program's window is stacked above ours at the pointer, the deepest window is that
    // one, and the press is refused.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->internalWinId() == under)
            return true;
    return false;
}

bool TGXScreenDemoDevice::SendButton(TButton Button, bool Down, std::string& Error) {
    Display* dpy = GXXDisplay();
    if (!dpy) {
        Error = "Demonstrations need the X Window System.";
        return false;
    }
    // A release is always let through, so that no button stays down.
    if (Down && !PointerOverOwnWindow()) {
        Error = "The demonstration tried to click outside the program's windows.";
        return false;
    }
    // X numbers the physical left button 1 and the right button 3; the caller has already swapped
    // them for a left-handed mapping.
    XTestFakeButtonEvent(dpy, Button == TButton::Left ? 1 : 3, Down ? True : False, CurrentTime);
    XFlush(dpy);
    return true;
}

bool TGXScreenDemoDevice::ButtonsSwapped() {
    Display* dpy = GXXDisplay();
    if (!dpy)
        return false;
    unsigned char map[32] = {};
    // The map lists the logical button for each physical one; a first entry of 3 means physical
    // button 1 acts as the right button, which is the left-handed swap.
    const int count = XGetPointerMapping(dpy, map, sizeof map);
    return count >= 3 && map[0] == 3;
}

void TGXScreenDemoDevice::ShowBalloon(const TGXPoint& Anchor, int Corner, const std::string& Text) {
    // The balloon window is made on first use and then reused.
    if (!FBalloon)
        FBalloon = std::make_unique<TGXBalloon>();
    // The balloon is a window: logical pixels.
    const QPointF at = GXNativeToLogical(QPointF(Anchor.X, Anchor.Y));
    // Floor rather than truncation: a logical -2.5 on a screen left of or above the origin becomes
    // -3, not -2.
    FBalloon->ShowBalloon(static_cast<int>(std::floor(at.x())),
                          static_cast<int>(std::floor(at.y())), Corner,
                          QString::fromStdString(Text));
}

void TGXScreenDemoDevice::HideBalloon() {
    if (FBalloon)
        FBalloon->HideBalloon();
}

// Each hide pushes one blank override cursor and counts it; a show pops one only while this device
// has pushed some, so it never pops cursors set elsewhere.
void TGXScreenDemoDevice::SetPointerHidden(bool Hidden) {
    if (Hidden) {
        QGuiApplication::setOverrideCursor(Qt::BlankCursor);
        ++FHiddenLevels;
    } else if (FHiddenLevels > 0) {
        QGuiApplication::restoreOverrideCursor();
        --FHiddenLevels;
    }
}

void TGXScreenDemoDevice::SetHintsEnabled(bool Enabled) {
    // A repeated call with the same state does nothing, so the filter is installed and removed at
    // most once each.
    if (Enabled == FHintsEnabled)
        return;
    FHintsEnabled = Enabled;
    if (Enabled) {
        qApp->removeEventFilter(this);
    } else {
        // The filter stops only new tips; a tip that is already showing is hidden here.
        QToolTip::hideText();
        qApp->installEventFilter(this);
    }
}

bool TGXScreenDemoDevice::eventFilter(QObject* Watched, QEvent* Event) {
    // Tool tips would cover the balloon.
    if (Event->type() == QEvent::ToolTip)
        return true;
    return QObject::eventFilter(Watched, Event);
}
