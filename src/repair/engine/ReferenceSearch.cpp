/*
 * Searches each of the eight orientations in two passes. First it scores a coarse grid of offsets
 * using a thinned rim. Then, from every grid point that scored, it climbs uphill over full
 * correlations to a local maximum and offers unmarked peaks to the candidate list. Within one
 * orientation, all climbs share FScores and FVisitState, so a position is scored at most once and
 * a climb ends where an earlier climb passed.
 */
#include "repair/engine/ReferenceSearch.h"

#include "repair/engine/AreaCorrelator.h"
#include "repair/engine/Elite.h"
#include "repair/engine/ProgressMeter.h"

#include <algorithm>

TReferenceSearch::TReferenceSearch(const TAreaCorrelator& Correlator, TElite& Candidates,
                                   TProgressMeter* Progress)
    : FCorrelator(Correlator), FCandidates(Candidates), FProgress(Progress),
      FRangeX(Correlator.OffsetRangeX()), FRangeY(Correlator.OffsetRangeY()),
      FScores(std::size_t(FRangeX) * std::size_t(FRangeY), 0.0f),
      FVisitState(std::size_t(FRangeX) * std::size_t(FRangeY), kUnknown) {}

void TReferenceSearch::Run() {
    for (int k = 0; k < 8; ++k)
        SearchOrientation(k);
}

void TReferenceSearch::SearchOrientation(int K) {
    // Only FVisitState is reset. Scores left from the previous orientation can no longer be read,
    // because a score is read only under kScored.
    std::fill(FVisitState.begin(), FVisitState.end(), kUnknown);
    const std::int32_t stride = TAreaCorrelator::CoarseStride(FCorrelator.Rim().Count());
    TElite starts(TAreaCorrelator::CoarseCapacity(FRangeX, FRangeY));
    const int step = FCorrelator.GridStep();
    // Grid points are the multiples of step up to range - 1; for example, range 10 and step 4 give
    // 0, 4 and 8.
    for (std::int32_t q = 0; q <= (FRangeX - 1) / step; ++q) {
        if (FProgress)
            FProgress->Step();
        for (std::int32_t r = 0; r <= (FRangeY - 1) / step; ++r) {
            const std::int32_t x = q * step, y = r * step;
            double value = 0;
            if (FCorrelator.SampleCorrelation(x, y, stride, K, value))
                starts.Add({x, y}, static_cast<std::uint8_t>(K), static_cast<float>(value));
            else
                FVisitState[At(x, y)] = kRejected;
        }
    }
    for (int i = 0; i < starts.Count(); ++i)
        ClimbToPeak(starts.Position(i), K);
}

void TReferenceSearch::ClimbToPeak(TGXPoint P, int K) {
    // A loop rather than recursion: a climb may cross long flat stretches.
    for (;;) {
        // A position that a climb has already left ends this climb, because its peak has already
        // been handled.
        if (FVisitState[At(P.X, P.Y)] & kClimbed)
            return;
        TGXPoint best = P;
        float bestScore = -1.0f;
        // The 3×3 neighbourhood, clipped to the offset range, includes P itself. A neighbour must
        // score strictly higher than the current best to replace it, so ties keep the one scanned
        // first.
        for (std::int32_t i = std::max(P.X - 1, 0); i <= std::min(P.X + 1, FRangeX - 1); ++i) {
            for (std::int32_t j = std::max(P.Y - 1, 0); j <= std::min(P.Y + 1, FRangeY - 1); ++j) {
                std::uint8_t& state = FVisitState[At(i, j)];
                if ((state & 3) == kUnknown) {
                    double value = 0;
                    if (FCorrelator.SampleCorrelation(i, j, 1, K, value)) {
                        FScores[At(i, j)] = static_cast<float>(value);
                        state |= kScored;
                    } else {
                        state |= kRejected;
                    }
                }
                // Only a position whose own full correlation succeeded competes.
                if ((state & 3) == kScored && FScores[At(i, j)] > bestScore) {
                    best = {i, j};
                    bestScore = FScores[At(i, j)];
                }
            }
        }
        std::uint8_t& own = FVisitState[At(P.X, P.Y)];
        own |= kClimbed;
        // best equal to P means that no scored neighbour beat P, which makes P a local maximum.
        if (best == P) {
            // A start that could not be scored itself is no peak; a source that would fill
            // the defect from marked pixels is never offered.
            if ((own & 3) == kScored && !FCorrelator.SourceTouchesMarks(P.X, P.Y, K))
                FCandidates.Add(P, static_cast<std::uint8_t>(K), FScores[At(P.X, P.Y)]);
            return;
        }
        // P already carries kClimbed, so any later step back onto it ends the loop.
        P = best;
    }
}
