#pragma once

#include "gxl/GXMemory.h"
#include "gxl/GXTypes.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class TAreaCorrelator;
class TElite;
class TProgressMeter;

// The candidate search on all cores. It finds exactly the candidates of TReferenceSearch, in
// the same order with the same scores: the correlation sums are sums of small integers, exact
// whatever the order, and every decision of the step-by-step search is replayed in its order.
//
// The coarse pass runs over column phases of the picture (every GridStep-th column side by
// side), so that the grid positions of a row are contiguous and vectorise; each thread keeps
// the best of its positions and the lists are merged. The climbs are resolved in parallel into
// a shared table of each position's next step, then replayed in start order.
class TCandidateSearch {
public:
    // Where the time of the last search went.
    struct TStatistics {
        double PrepareSeconds = 0; // picture planes and bad pixels
        double CoarseSeconds = 0;
        double ClimbSeconds = 0;
        std::int64_t Evaluations = 0; // full-rim correlations computed by the climbs
    };

    TCandidateSearch(const TAreaCorrelator& Correlator, TElite& Candidates,
                     TProgressMeter* Progress, int Threads);
    ~TCandidateSearch();
    void Run();
    const TStatistics& Statistics() const { return FStatistics; }

private:
    struct TSampleSet;
    struct TStart {
        float Score;
        std::int64_t Sequence; // position in the coarse scan order
    };
    class TBestStarts;
    struct TMemoEntry;
    struct TCoarseOrientation;
    // The better of two starts: higher score, then earlier in the scan.
    static bool Better(const TStart& A, const TStart& B);
    struct TMemoTile;

    TSampleSet MakeSamples(int K, std::int32_t Stride) const;
    void BuildPlanes();
    void CollectBadPixels();
    TCoarseOrientation PrepareCoarse(int K) const;
    // The best coarse starts of every orientation, best first.
    std::vector<std::vector<TStart>> CoarsePasses();
    bool HasBadSample(std::int32_t X, std::int32_t Y, const TSampleSet& Samples) const;
    // A coarse score summed sample by sample, for sample sets too large for the kernel.
    void WideCoarseScore(std::int32_t X, std::int32_t Y, const TSampleSet& Samples,
                         float& Score) const;
    void Climb(int K, const std::vector<TStart>& Starts);

    bool BoxHasBadPixels(std::int32_t Left, std::int32_t Top, std::int32_t Right,
                         std::int32_t Bottom) const;
    bool FullSample(std::int32_t X, std::int32_t Y, const TSampleSet& Samples, float& Score) const;
    TMemoEntry& Memo(std::int32_t X, std::int32_t Y);
    // Evaluations counts the full correlations computed (the calling thread's own counter).
    // The step from (X, Y), one up.
    std::uint8_t Resolve(std::int32_t X, std::int32_t Y, const TSampleSet& Samples,
                         std::int64_t& Evaluations);
    void ClearMemo();
    // Memo tiles, reused from one orientation to the next.
    std::unique_ptr<TMemoTile> TakeTile();
    void ReturnTile(std::unique_ptr<TMemoTile> Tile);

    const TAreaCorrelator& FCorrelator;
    TElite& FCandidates;
    TProgressMeter* FProgress;
    int FThreads;
    std::int32_t FWidth;
    std::int32_t FHeight;
    std::int32_t FRangeX;
    std::int32_t FRangeY;
    std::int32_t FStep;

    // Plane [phase * 3 + channel]: the channel (red, green, blue) of the columns x with
    // x mod step = phase, row after row.
    std::vector<TGXLargeBlock> FPlanes;
    std::vector<std::int32_t> FPlaneWidth;

    std::vector<TGXPoint> FBadPixels;
    // Counts of bad pixels per 16 × 16 tile, summed over all tiles above and left.
    std::vector<std::int32_t> FBadTileSums;
    std::int32_t FBadTilesX = 0;
    std::int32_t FBadTilesY = 0;

    TStatistics FStatistics;
    std::int64_t FEvaluations = 0;
    std::vector<std::atomic<TMemoTile*>> FMemoTiles;
    std::int32_t FMemoTilesY = 0;
    // Written while the climbs run: a cache line of their own, away from the fields every
    // memo lookup reads.
    alignas(64) std::mutex FSpareLock;
    std::vector<std::unique_ptr<TMemoTile>> FSpareTiles;
};
