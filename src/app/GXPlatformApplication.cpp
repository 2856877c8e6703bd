/*
 * Wraps event delivery so that any exception from a handler is caught and reported, to the
 * application object when it exists and to standard error otherwise.
 */
#include "app/GXPlatformApplication.h"

#include "app/GXApplication.h"

#include <cstdio>
#include <exception>

TGXPlatformApplication::TGXPlatformApplication(int& Argc, char** Argv) : QApplication(Argc, Argv) {}

bool TGXPlatformApplication::notify(QObject* Receiver, QEvent* Event) {
    try {
        return QApplication::notify(Receiver, Event);
    } catch (...) {
        if (GXApplication)
            GXApplication->ReportFailure(std::current_exception());
        else
            std::fputs("lumivex: an event handler failed\n", stderr);
    }
    return false;
}
