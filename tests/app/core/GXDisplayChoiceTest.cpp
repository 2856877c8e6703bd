/*
 * Checks GXChooseDisplay on session environments made of four C strings, in the order Qt platform,
 * X display, Wayland display and session type, where a null or an empty string means the variable
 * is unset. An X display in a Wayland session sends the program through XWayland; otherwise it
 * runs as is, or gets NoDisplay when nothing graphical is there.
 */
#include "app/core/GXDisplayChoice.h"

#include <gtest/gtest.h>

namespace {

TEST(GXDisplayChoice, FromTheSessionsEnvironment) {
    using C = TGXDisplayChoice;
    // An explicit platform stands when its own display exists, and offscreen needs none; an
    // explicit xcb or wayland without its display gives NoDisplay instead of trying the other.
    const struct {
        TGXSessionEnvironment Environment;
        C Expected;
    } cases[] = {
        {{nullptr, ":0", nullptr, "x11"}, C::AsIs},
        {{nullptr, ":0", nullptr, nullptr}, C::AsIs},
        // A Wayland session with XWayland: through it.
        {{nullptr, ":0", "wayland-0", "wayland"}, C::XWayland},
        {{nullptr, ":0", "wayland-0", nullptr}, C::XWayland},
        {{nullptr, ":0", nullptr, "wayland"}, C::XWayland},
        // Wayland without an X display: natively.
        {{nullptr, nullptr, "wayland-0", "wayland"}, C::AsIs},
        {{nullptr, "", "wayland-0", nullptr}, C::AsIs},
        // The user's own choice stands while its display is there.
        {{"wayland", ":0", "wayland-0", "wayland"}, C::AsIs},
        {{"offscreen", nullptr, nullptr, nullptr}, C::AsIs},
        {{"xcb", ":1", nullptr, nullptr}, C::AsIs},
        // No graphical session.
        {{nullptr, nullptr, nullptr, nullptr}, C::NoDisplay},
        {{"", "", "", "tty"}, C::NoDisplay},
        {{nullptr, nullptr, nullptr, "wayland"}, C::NoDisplay},
        {{"xcb", nullptr, "wayland-0", nullptr}, C::NoDisplay},
        {{"wayland", ":0", nullptr, nullptr}, C::NoDisplay},
    };
    for (const auto& c : cases) {
        const TGXSessionEnvironment& e = c.Environment;
        // A null field prints as "-", so a failing case shows all four values.
        EXPECT_EQ(GXChooseDisplay(e), c.Expected)
            << (e.QtPlatform ? e.QtPlatform : "-") << ' ' << (e.Display ? e.Display : "-") << ' '
            << (e.WaylandDisplay ? e.WaylandDisplay : "-") << ' '
            << (e.SessionType ? e.SessionType : "-");
    }
}

} // namespace
