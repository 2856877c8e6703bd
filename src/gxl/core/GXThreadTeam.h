#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

// A fixed team of threads for many short parallel loops in a row. Starting threads for every
// loop costs more than a short loop takes, and a core that has gone idle wakes slowly, so the
// helpers stay: between loops they spin for a moment, then sleep until the next one.
class TGXThreadTeam {
public:
    // Threads counts the calling thread; fewer helpers are started if the system refuses them.
    explicit TGXThreadTeam(int Threads);
    ~TGXThreadTeam();
    TGXThreadTeam(const TGXThreadTeam&) = delete;
    TGXThreadTeam& operator=(const TGXThreadTeam&) = delete;

    // Workers Body may see: 0 (the calling thread) to Size() - 1.
    int Size() const { return static_cast<int>(FHelpers.size()) + 1; }

    // Runs Body(Worker, Index) for every Index in 0..Count-1, handing out indices in ascending
    // order, and returns when all are done. The first exception thrown by a body is passed on
    // once every thread has stopped.
    template <class TBody> void For(int Count, TBody&& Body) {
        auto call = [](void* Context, int Worker, int Index) {
            (*static_cast<std::remove_reference_t<TBody>*>(Context))(Worker, Index);
        };
        Run(Count, call, &Body);
    }

private:
    using TCall = void (*)(void* Context, int Worker, int Index);
    void Run(int Count, TCall Call, void* Context);
    void Work(int Worker);
    void Help(int Worker);

    std::vector<std::thread> FHelpers;
    // The loop in hand; written before FRound moves on.
    TCall FCall = nullptr;
    void* FContext = nullptr;
    int FCount = 0;
    alignas(64) std::atomic<int> FNext{0};
    alignas(64) std::atomic<std::uint64_t> FRound{0}; // counts the loops
    std::atomic<bool> FStop{false};
    alignas(64) std::atomic<int> FBusy{0}; // helpers still in the current loop
    std::atomic<bool> FFailed{false};
    std::mutex FFailureLock;
    std::exception_ptr FFailure;
};
