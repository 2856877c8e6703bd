#pragma once

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

// The number of threads to use for Requested (0: every core).
inline int GXThreadCount(int Requested) {
    if (Requested > 0)
        return Requested;
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

// Runs Body(Worker, Index) for every Index in 0..Count-1 on up to Threads threads (the calling
// thread is one of them), handing out indices in ascending order. The first exception thrown
// by a body is passed on once all threads have stopped.
template <class TBody> void GXParallelFor(int Threads, int Count, TBody&& Body) {
    const int workers = std::clamp(Threads, 1, std::max(Count, 1));
    std::atomic<int> next{0};
    std::exception_ptr failure;
    std::atomic<bool> failed{false};
    const auto work = [&](int worker) {
        try {
            for (int index = next++; index < Count && !failed; index = next++)
                Body(worker, index);
        } catch (...) {
            if (!failed.exchange(true))
                failure = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    helpers.reserve(static_cast<std::size_t>(workers - 1));
    for (int w = 1; w < workers; ++w) {
        try {
            helpers.emplace_back(work, w);
        } catch (const std::system_error&) {
            break; // fewer threads, same result
        }
    }
    work(0);
    for (std::thread& helper : helpers)
        helper.join();
    if (failure)
        std::rethrow_exception(failure);
}
