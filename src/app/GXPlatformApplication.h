#pragma once

#include <QApplication>

// The program's Qt application object. An exception that escapes an event handler (a memory
// allocation that failed, say) is caught where the event was delivered and reported by the
// application object (TGXApplication::ReportFailure); the event loop goes on, and the open
// pictures with it.
class TGXPlatformApplication : public QApplication {
    Q_OBJECT

public:
    TGXPlatformApplication(int& Argc, char** Argv);

    bool notify(QObject* Receiver, QEvent* Event) override;
};
