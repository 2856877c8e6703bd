#pragma once

#include "gxl/core/GXMemory.h"
#include "gxl/core/GXThreadTeam.h"
#include "gxl/core/GXTypes.h"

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
// whatever the order, and every decision of the step-by-step search is reproduced.
//
// The coarse pass runs over column phases of the picture (every GridStep-th column side by
// side), so that the grid positions of a row are contiguous and vectorise. Each tile of
// positions splits its own part of the picture into phases while that part is in the cache
// (for a large defect the parts would overlap too much: then the whole picture is split once).
// Each thread keeps the best of its positions above a threshold the threads share, and the
// lists are merged. The climbs are resolved in parallel into a shared table of each position's
// next step; a second parallel walk follows every climb to its summit, and each summit keeps
// the earliest climb that reached it: the one that adds it in the step-by-step search.
class TCandidateSearch {
public:
    // Where the time of the last search went.
    struct TStatistics {
        double PrepareSeconds = 0; // bad pixels, samples, the whole picture's planes if built
        double CoarseSeconds = 0;
        double ClimbSeconds = 0;
        std::int64_t Evaluations = 0; // full-rim correlations computed by the climbs
        bool PlanesPerTile = false;   // the coarse tiles split their own parts into planes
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
    void CollectBadPixels();
    TCoarseOrientation PrepareCoarse(int K) const;
    // Chooses where the coarse pass reads the picture, builds the whole picture's planes if
    // that is the choice, and tells each orientation where its samples lie.
    void LayOutPlanes(std::vector<TCoarseOrientation>& Orientations);
    // Plane rows From..To - 1 of planes whose first grid column is QBase and first picture row
    // YBase.
    void FillPlanes(std::uint8_t* Planes, std::int32_t QBase, std::int32_t YBase, std::int32_t From,
                    std::int32_t To) const;
    // The best coarse starts of every orientation, best first.
    std::vector<std::vector<TStart>>
    CoarsePasses(const std::vector<TCoarseOrientation>& Orientations);
    bool HasBadSample(std::int32_t X, std::int32_t Y, const TSampleSet& Samples) const;
    // A coarse score summed sample by sample, for sample sets too large for the kernel.
    void WideCoarseScore(std::int32_t X, std::int32_t Y, const TSampleSet& Samples,
                         float& Score) const;
    void Climb(int K, const std::vector<TStart>& Starts);

    // Whether the part of the box inside the picture holds a bad pixel.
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
    TGXThreadTeam FTeam; // for every parallel loop of the search
    std::int32_t FWidth;
    std::int32_t FHeight;
    std::int32_t FRangeX;
    std::int32_t FRangeY;
    std::int32_t FStep;

    // The coarse pass reads column-phase planes: phase p holds the pixels of the columns
    // x = q × step + p side by side, four bytes each (blue, green, red, 0), row after row. They
    // are built for the whole picture once, or by each tile for its own part.
    struct TPlaneLayout {
        bool PerTile = false;
        std::int32_t Width = 0; // grid columns in a plane row
        std::int32_t Rows = 0;  // picture rows in a plane
        std::size_t PhaseBytes = 0;
    };
    TPlaneLayout FLayout;
    TGXLargeBlock FPlanes; // the whole picture's, when not built per tile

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
