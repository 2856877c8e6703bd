#pragma once

#include "gxl/core/GXTypes.h"

#include <QPoint>
#include <QPointF>
#include <optional>

class QWidget;
using Display = struct _XDisplay;

// The X server's connection; null on another window system.
Display* GXXDisplay();

// Native pixels of the screen: the X server's own, device pixels rather than Qt's logical ones.
// At a scale above 1 Qt hands pointer positions rounded to logical pixels, which can't name
// every device pixel; these reach the X server for the exact ones, and fall back to the
// screen's scale where there is no X server.

// Where the pointer is, in native pixels of the root window; nothing without an X server.
std::optional<QPoint> GXNativePointerPosition();
// The exact native position of the point Local (logical) of Widget: from where the X server
// has the widget's window, else through the screen's scale.
QPointF GXNativePosition(const QWidget& Widget, const QPointF& Local);
// The native pixel that holds it.
QPoint GXNativePoint(const QWidget& Widget, const QPointF& Local);
// The device pixel of Widget (device pixels from its top left) that holds the native pixel
// Native, and the native pixel that lies in the widget's device pixel Device: the two agree.
TGXPoint GXWidgetDevicePixel(const QWidget& Widget, const QPoint& Native);
QPoint GXNativePixelOf(const QWidget& Widget, const TGXPoint& Device);
// A logical global position in native pixels and back, through the screen that shows it
// (Qt keeps a screen's top left and scales from there).
QPointF GXLogicalToNative(const QPointF& Global);
QPointF GXNativeToLogical(const QPointF& Native);
