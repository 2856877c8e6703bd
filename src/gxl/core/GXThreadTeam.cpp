/*
 * Runs each loop on the calling thread plus helpers that persist between loops. Run publishes the
 * loop's fields and bumps FRound to wake the helpers, then works itself. Every thread claims
 * indices from FNext until they run out or one body throws. Each helper decrements FBusy when
 * done. Run waits for zero before it returns, so the next Run never rewrites the fields while a
 * helper still reads them.
 */
#include "gxl/core/GXThreadTeam.h"

#include <system_error>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// About a millisecond of polling before a thread sleeps: longer than the serial steps between
// the loops of a search, far shorter than anything a user notices.
constexpr int kSpins = 20000;

void Pause() {
#if defined(__x86_64__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

} // namespace

TGXThreadTeam::TGXThreadTeam(int Threads) {
    for (int worker = 1; worker < Threads; ++worker) {
        try {
            // Helpers are numbered from 1; worker 0 is the calling thread.
            FHelpers.emplace_back([this, worker] { Help(worker); });
        } catch (const std::system_error&) {
            break; // fewer threads, same results
        }
    }
}

TGXThreadTeam::~TGXThreadTeam() {
    // FStop is stored before the round moves on; helpers check it right after waking.
    FStop.store(true, std::memory_order_relaxed);
    FRound.fetch_add(1, std::memory_order_release);
    FRound.notify_all();
    for (std::thread& helper : FHelpers)
        helper.join();
}

void TGXThreadTeam::Run(int Count, TCall Call, void* Context) {
    FCall = Call;
    FContext = Context;
    FCount = Count;
    FNext.store(0, std::memory_order_relaxed);
    FFailed.store(false, std::memory_order_relaxed);
    FFailure = nullptr;
    // Set before FRound's release increment, which publishes this write and the plain field writes
    // above it to helpers that acquire the new round.
    FBusy.store(static_cast<int>(FHelpers.size()), std::memory_order_relaxed);
    FRound.fetch_add(1, std::memory_order_release);
    FRound.notify_all();
    Work(0);
    for (int spin = 0;; ++spin) {
        const int busy = FBusy.load(std::memory_order_acquire);
        if (busy == 0)
            break;
        // Polls briefly, then blocks until FBusy differs from the value seen.
        if (spin < kSpins)
            Pause();
        else
            FBusy.wait(busy, std::memory_order_acquire);
    }
    // Rethrown only once every helper has left the loop.
    if (FFailure)
        std::rethrow_exception(std::exchange(FFailure, nullptr));
}

void TGXThreadTeam::Work(int Worker) {
    try {
        // fetch_add gives each index to exactly one thread; once FFailed is set, the remaining
        // indices are skipped.
        for (int index = FNext.fetch_add(1, std::memory_order_relaxed);
             index < FCount && !FFailed.load(std::memory_order_relaxed);
             index = FNext.fetch_add(1, std::memory_order_relaxed))
            FCall(FContext, Worker, index);
    } catch (...) {
        const std::lock_guard<std::mutex> lock(FFailureLock);
        // Only the first exception is kept; later ones are dropped.
        if (!FFailed.exchange(true))
            FFailure = std::current_exception();
    }
}

void TGXThreadTeam::Help(int Worker) {
    std::uint64_t seen = 0;
    for (;;) {
        std::uint64_t round = FRound.load(std::memory_order_acquire);
        for (int spin = 0; round == seen; ++spin) {
            if (spin < kSpins)
                Pause();
            else
                FRound.wait(seen, std::memory_order_acquire);
            round = FRound.load(std::memory_order_acquire);
        }
        // Remembering the round keeps a helper from running the same loop twice.
        seen = round;
        if (FStop.load(std::memory_order_relaxed))
            return;
        Work(Worker);
        // The helper that takes FBusy from 1 to 0 is the last one, and it wakes Run.
        if (FBusy.fetch_sub(1, std::memory_order_acq_rel) == 1)
            FBusy.notify_one();
    }
}
