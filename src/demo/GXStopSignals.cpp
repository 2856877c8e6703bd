/*
 * Turns SIGTERM and SIGINT into the Received signal on the Qt event loop through a pipe. The
 * handler writes the signal number as one byte into a non-blocking pipe. A socket notifier on the
 * read end calls ReadPipe, which emits one Received per byte. The namespace global holding the
 * write end also marks that an instance is active.
 */
#include "demo/GXStopSignals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The pipe's write end, for the handler (-1: none is installed).
volatile std::sig_atomic_t WriteEnd = -1;

extern "C" void WriteSignal(int Signal) {
    // write may change errno; restoring it keeps the interrupted code's value intact.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(Signal);
    // A full pipe already holds a request: this one may be lost.
    [[maybe_unused]] const ssize_t written = ::write(WriteEnd, &number, 1);
    errno = saved;
}

} // namespace

TGXStopSignals::TGXStopSignals(QObject* Parent) : QObject(Parent) {
    // Another instance already holds the pipe, so this one stays inactive and IsActive is false.
    if (WriteEnd >= 0)
        return;
    int ends[2] = {-1, -1};
    // Non-blocking, so the handler never waits on a full pipe and ReadPipe's loop ends once the
    // pipe is empty.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    FReadEnd = ends[0];
    WriteEnd = ends[1];
    struct sigaction action = {};
    action.sa_handler = WriteSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted by the signal restart rather than fail with EINTR.
    action.sa_flags = SA_RESTART;
    // FCaught records which handlers were replaced, so the destructor restores only those.
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        FCaught[i] = ::sigaction(kSignals[i], nullptr, &FOld[i]) == 0 &&
                     FOld[i].sa_handler != SIG_IGN &&
                     ::sigaction(kSignals[i], &action, nullptr) == 0;
    FNotifier = std::make_unique<QSocketNotifier>(FReadEnd, QSocketNotifier::Read);
    connect(FNotifier.get(), &QSocketNotifier::activated, this, &TGXStopSignals::ReadPipe);
}

TGXStopSignals::~TGXStopSignals() {
    if (!FNotifier)
        return;
    // The notifier goes first, so nothing watches the read end while it is closed; handlers are
    // restored before the write end is cleared and closed.
    FNotifier.reset();
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        if (FCaught[i])
            ::sigaction(kSignals[i], &FOld[i], nullptr);
    const int writeEnd = WriteEnd;
    WriteEnd = -1;
    ::close(writeEnd);
    ::close(FReadEnd);
}

void TGXStopSignals::ReadPipe() {
    unsigned char number = 0;
    while (::read(FReadEnd, &number, 1) == 1)
        emit Received(number);
}
