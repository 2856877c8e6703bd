// Requests to end the program reach the event loop as a Qt signal, and the handlers before come
// back afterwards.
#include "demo/GXStopSignals.h"

#include <QCoreApplication>
#include <csignal>
#include <gtest/gtest.h>
#include <vector>

namespace {

void (*Handler(int Signal))(int) {
    struct sigaction current = {};
    ::sigaction(Signal, nullptr, &current);
    return current.sa_handler;
}

std::vector<int> Deliver(TGXStopSignals& Signals, int Signal) {
    std::vector<int> received;
    QObject::connect(&Signals, &TGXStopSignals::Received, [&](int S) { received.push_back(S); });
    std::raise(Signal);
    // The byte is in the pipe once raise returns: the next rounds of the loop read it.
    for (int i = 0; i < 10 && received.empty(); ++i)
        QCoreApplication::processEvents();
    return received;
}

TEST(GXStopSignals, TermAndIntArriveOnTheEventLoop) {
    for (const int signal : {SIGTERM, SIGINT}) {
        const auto before = Handler(signal);
        {
            TGXStopSignals stop;
            ASSERT_TRUE(stop.IsActive());
            EXPECT_EQ(Deliver(stop, signal), std::vector<int>{signal});
            // Only one catches at a time.
            TGXStopSignals second;
            EXPECT_FALSE(second.IsActive());
        }
        EXPECT_EQ(Handler(signal), before) << "the handler before comes back";
    }
}

TEST(GXStopSignals, ASignalIgnoredFromTheStartStaysIgnored) {
    const auto before = std::signal(SIGINT, SIG_IGN);
    {
        TGXStopSignals stop;
        EXPECT_EQ(Handler(SIGINT), SIG_IGN);
        EXPECT_TRUE(Deliver(stop, SIGINT).empty());
    }
    EXPECT_EQ(Handler(SIGINT), SIG_IGN);
    std::signal(SIGINT, before);
}

} // namespace
