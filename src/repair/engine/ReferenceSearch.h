#pragma once

#include "gxl/core/GXTypes.h"

#include <cstdint>
#include <vector>

class TAreaCorrelator;
class TElite;
class TProgressMeter;

// The candidate search written plainly, one position at a time: coarse correlations on a grid
// with a subset of the rim, then climbs to local maxima of the full correlation. It is the
// yardstick the fast search must match exactly.
class TReferenceSearch {
public:
    TReferenceSearch(const TAreaCorrelator& Correlator, TElite& Candidates,
                     TProgressMeter* Progress);
    void Run();

private:
    // Position states: how far its full correlation is known, and whether a climb left it.
    enum : std::uint8_t { kUnknown = 0, kRejected = 1, kScored = 2, kClimbed = 4 };

    void SearchOrientation(int K);
    void ClimbToPeak(TGXPoint P, int K);
    std::size_t At(std::int32_t X, std::int32_t Y) const {
        return std::size_t(X) * std::size_t(FRangeY) + std::size_t(Y);
    }

    const TAreaCorrelator& FCorrelator;
    TElite& FCandidates;
    TProgressMeter* FProgress;
    std::int32_t FRangeX;
    std::int32_t FRangeY;
    std::vector<float> FScores;
    std::vector<std::uint8_t> FVisitState;
};
