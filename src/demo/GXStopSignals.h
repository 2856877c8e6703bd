#pragma once

#include <QObject>
#include <csignal>
#include <iterator>
#include <memory>

class QSocketNotifier;

// Requests to end the program (SIGTERM, and SIGINT from the terminal) as a Qt signal on the
// event loop, so that a scripted run can stop as if Escape had been pressed. The handler only
// writes the signal's number into a pipe; a socket notifier reads it. A signal the program was
// started with ignored (a background job's SIGINT) stays ignored. One at a time: a second one
// while the first lives catches nothing. The handlers before it come back when it goes.
class TGXStopSignals : public QObject {
    Q_OBJECT

public:
    explicit TGXStopSignals(QObject* Parent = nullptr);
    ~TGXStopSignals() override;
    TGXStopSignals(const TGXStopSignals&) = delete;
    TGXStopSignals& operator=(const TGXStopSignals&) = delete;

    bool IsActive() const { return FNotifier != nullptr; }

signals:
    void Received(int Signal);

private:
    void ReadPipe();

    static constexpr int kSignals[] = {SIGTERM, SIGINT};

    int FReadEnd = -1;
    struct sigaction FOld[std::size(kSignals)] = {};
    bool FCaught[std::size(kSignals)] = {};
    std::unique_ptr<QSocketNotifier> FNotifier;
};
