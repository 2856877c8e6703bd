#pragma once

#include "gxl/GXThreadTeam.h"

#include <algorithm>
#include <thread>
#include <utility>

// The number of threads to use for Requested (0: every core).
inline int GXThreadCount(int Requested) {
    if (Requested > 0)
        return Requested;
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

// Runs Body(Worker, Index) for every Index in 0..Count-1 on up to Threads threads (the calling
// thread is one of them), handing out indices in ascending order. The first exception thrown
// by a body is passed on once all threads have stopped. For a single loop; a run of many
// short loops keeps a TGXThreadTeam instead.
template <class TBody> void GXParallelFor(int Threads, int Count, TBody&& Body) {
    TGXThreadTeam team(std::clamp(Threads, 1, std::max(Count, 1)));
    team.For(Count, std::forward<TBody>(Body));
}
