#pragma once

// The hourglass for as long as a TGXBusyCursor lives: over a long load, save, search or picture
// change. Scopes nest, each putting back the cursor it found. Without a window application (only
// a QCoreApplication) it does nothing.
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

class TGXBusyCursor {
public:
    TGXBusyCursor() : FActive(qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (FActive)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~TGXBusyCursor() {
        if (FActive)
            QGuiApplication::restoreOverrideCursor();
    }
    TGXBusyCursor(const TGXBusyCursor&) = delete;
    TGXBusyCursor& operator=(const TGXBusyCursor&) = delete;

private:
    bool FActive;
};
