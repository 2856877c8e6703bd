#include "gxl/core/GXThreadTeam.h"

#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace {

// Many loops in a row, long and short (shorter than the team), each index done exactly once
// by a worker the team has.
TEST(GXThreadTeam, EveryIndexOnceInEveryLoop) {
    for (int threads : {1, 2, 4}) {
        TGXThreadTeam team(threads);
        EXPECT_EQ(team.Size(), threads);
        for (int count : {0, 1, 3, 1000, 2, 5000}) {
            std::vector<std::atomic<int>> done(static_cast<std::size_t>(count));
            std::atomic<bool> workerInRange{true};
            team.For(count, [&](int worker, int index) {
                if (worker < 0 || worker >= team.Size())
                    workerInRange = false;
                ++done[static_cast<std::size_t>(index)];
            });
            for (const std::atomic<int>& n : done)
                ASSERT_EQ(n.load(), 1) << threads << " threads, " << count << " indices";
            EXPECT_TRUE(workerInRange);
        }
    }
}

// A body's exception reaches the caller once all threads have stopped; the team stays usable.
TEST(GXThreadTeam, AnExceptionIsPassedOnAndTheTeamGoesOn) {
    TGXThreadTeam team(2);
    std::atomic<int> running{0};
    EXPECT_THROW(team.For(200,
                          [&](int, int index) {
                              ++running;
                              if (index == 17)
                                  throw std::runtime_error("index 17");
                              --running;
                          }),
                 std::runtime_error);
    EXPECT_EQ(running.load(), 1); // only the failed body never finished
    std::atomic<int> sum{0};
    team.For(100, [&](int, int index) { sum += index; });
    EXPECT_EQ(sum.load(), 4950);
}

} // namespace
