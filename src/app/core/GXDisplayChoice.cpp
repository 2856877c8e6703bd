/*
 * Picks the window system from four environment variables, which the overload without arguments
 * reads from the process.
 */
#include "app/core/GXDisplayChoice.h"

#include <cstdlib>
#include <cstring>

namespace {

bool Set(const char* Value) {
    return Value && *Value;
}

} // namespace

TGXDisplayChoice GXChooseDisplay(const TGXSessionEnvironment& Environment) {
    if (Set(Environment.QtPlatform)) {
        // The user's choice stands, but a window system without its display can't start.
        if (std::strncmp(Environment.QtPlatform, "xcb", 3) == 0 && !Set(Environment.Display))
            return TGXDisplayChoice::NoDisplay;
        if (std::strncmp(Environment.QtPlatform, "wayland", 7) == 0 &&
            !Set(Environment.WaylandDisplay))
            return TGXDisplayChoice::NoDisplay;
        return TGXDisplayChoice::AsIs;
    }
    // Example: with DISPLAY and WAYLAND_DISPLAY both set the result is XWayland; with only
    // WAYLAND_DISPLAY it is AsIs; with XDG_SESSION_TYPE=wayland and neither display it is
    // NoDisplay.
    const bool wayland =
        Set(Environment.WaylandDisplay) ||
        (Environment.SessionType && std::strcmp(Environment.SessionType, "wayland") == 0);
    if (Set(Environment.Display))
        return wayland ? TGXDisplayChoice::XWayland : TGXDisplayChoice::AsIs;
    return Set(Environment.WaylandDisplay) ? TGXDisplayChoice::AsIs : TGXDisplayChoice::NoDisplay;
}

TGXDisplayChoice GXChooseDisplay() {
    return GXChooseDisplay({std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"),
                            std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_SESSION_TYPE")});
}
