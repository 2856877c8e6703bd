#pragma once

#include <chrono>

// Seconds since it was made or last restarted, on the steady clock: for the timings the tools
// report.
class TGXStopwatch {
public:
    double Seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - FStart).count();
    }
    // The seconds so far, and counting again from now.
    double Lap() {
        const double seconds = Seconds();
        FStart = std::chrono::steady_clock::now();
        return seconds;
    }

private:
    std::chrono::steady_clock::time_point FStart = std::chrono::steady_clock::now();
};
