#pragma once

#include "gxl/core/GXThreadTeam.h"

#include <algorithm>
#include <thread>
#include <utility>

// The most threads any loop runs on, however many are asked for: more than a few per core only
// cost memory and start-up time.
constexpr int GXMaxThreads = 256;

// The number of threads to use for Requested (0: every core), at most four per core.
inline int GXThreadCount(int Requested) {
    const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    if (Requested <= 0)
        return std::min(cores, GXMaxThreads);
    return std::min({Requested, 4 * cores, GXMaxThreads});
}

// Runs Body(Worker, Index) for every Index in 0..Count-1 on up to Threads threads (the calling
// thread is one of them), handing out indices in ascending order. The first exception thrown
// by a body is passed on once all threads have stopped. For a single loop; a run of many
// short loops keeps a TGXThreadTeam instead.
template <class TBody> void GXParallelFor(int Threads, int Count, TBody&& Body) {
    TGXThreadTeam team(std::clamp(Threads, 1, std::clamp(Count, 1, GXMaxThreads)));
    team.For(Count, std::forward<TBody>(Body));
}
