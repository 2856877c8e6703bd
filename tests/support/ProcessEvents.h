#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <chrono>

// Runs events until Done holds or Limit (generous: only a broken build waits that long)
// passes; false on the limit.
template <class TPredicate>
bool ProcessEventsUntil(TPredicate Done, std::chrono::milliseconds Limit) {
    QElapsedTimer timer;
    timer.start();
    while (!Done()) {
        if (timer.hasExpired(Limit.count()))
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}
