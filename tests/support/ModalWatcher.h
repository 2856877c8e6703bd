#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

// Watches, while it lives, for the next modal dialog and hands it once to Seen as soon as it
// shows (Seen usually closes it, which ends the dialog's own event loop); gives up after about
// five seconds without one. For tests that open dialogs which wait for an answer.
class TModalWatcher {
public:
    explicit TModalWatcher(std::function<void(QWidget&)> Seen) : FSeen(std::move(Seen)) {
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
        FTimer.start(10);
    }

    bool Saw() const { return FSaw; }

private:
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            if (++FWaited > 500)
                FTimer.stop();
            return;
        }
        FTimer.stop();
        FSaw = true;
        FSeen(*modal);
    }

    std::function<void(QWidget&)> FSeen;
    QTimer FTimer;
    int FWaited = 0;
    bool FSaw = false;
};
