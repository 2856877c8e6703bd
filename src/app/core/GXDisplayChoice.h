#pragma once

// Which window system the program starts on, decided from the environment before Qt is.
struct TGXSessionEnvironment {
    const char* QtPlatform = nullptr;     // QT_QPA_PLATFORM: the user's own choice, kept
    const char* Display = nullptr;        // DISPLAY: an X server (XWayland under Wayland)
    const char* WaylandDisplay = nullptr; // WAYLAND_DISPLAY
    const char* SessionType = nullptr;    // XDG_SESSION_TYPE
};

enum class TGXDisplayChoice {
    AsIs,      // Qt picks, as the user or the session says
    XWayland,  // a Wayland session with an X display: through it, where the pointer can be
               // moved for demonstrations and windows can be shaped
    NoDisplay, // no graphical session at all
};

TGXDisplayChoice GXChooseDisplay(const TGXSessionEnvironment& Environment);
// The same from the process's environment.
TGXDisplayChoice GXChooseDisplay();
