#include "repair/engine/CandidateSearch.h"

#include "gxl/core/GXParallel.h"
#include "gxl/core/GXStopwatch.h"
#include "repair/engine/AreaCorrelator.h"
#include "repair/engine/Correlator.h"
#include "repair/engine/Elite.h"
#include "repair/engine/ProgressMeter.h"
#include "repair/engine/SearchKernels.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <new>

namespace {

constexpr std::int32_t kMemoTileSide = 32;
constexpr std::int32_t kBadTileSide = 16;
// A climb's step is stored one up (1..9, the 3 × 3 window in the scan order), so that a zeroed
// entry is unresolved.
constexpr std::uint8_t kUnresolved = 0;
constexpr std::uint8_t kStay = 5; // the window's centre

enum : std::uint8_t { kUnknown = 0, kRejected = 1, kScored = 2 };

constexpr std::int32_t kLanes = kCoarseLanes;
static_assert(kLanes <= 64, "a block's positions are flagged in one 64-bit word");
// Bytes per position in the planes: blue, green, red, 0.
constexpr std::int32_t kPlaneBytes = 4;
// Bytes the planes extend past their end, so that a last block may read whole lanes.
constexpr std::size_t kPlanePadding = kLanes * kPlaneBytes;
// The coarse pass's tiles: one kernel call wide.
constexpr std::int32_t kTileColumns = kLanes, kTileRows = 48;
// How much more than its own part of the picture a tile may split into planes for itself.
constexpr double kMaxTileMargin = 3.0;

} // namespace

struct TCandidateSearch::TSampleSet {
    std::vector<std::int32_t> Dx, Dy;
    std::vector<std::ptrdiff_t> Offset; // bytes from the position's pixel in the before-image
    std::vector<std::uint32_t> Red, Green, Blue;
    // For the full-rim kernel: offsets in 32 bits and the rim colours packed.
    std::vector<std::int32_t> Offset32;
    std::vector<std::uint32_t> RimBlueRed, RimGreen;
    double N = 0;
    double SumB = 0;
    double SumBB = 0;
    std::int32_t MaxDx = 0;
    std::int32_t MaxDy = 0;
    std::ptrdiff_t MaxOffset = 0;

    std::size_t Count() const { return Dx.size(); }

    float ScoreOf(std::uint64_t SumA, std::uint64_t SumAA, std::uint64_t SumAB) const {
        return static_cast<float>(
            TCorrelator::Value(N, SumB, double(SumA), double(SumAB), SumBB, double(SumAA)));
    }

    // The score of the samples against the picture at Base, summed one sample at a time.
    float ScalarScore(const std::uint8_t* Base) const {
        std::uint64_t sumA = 0, sumAA = 0, sumAB = 0;
        for (std::size_t s = 0; s < Count(); ++s) {
            const std::uint8_t* pixel = Base + Offset[s];
            const std::uint64_t blue = pixel[0], green = pixel[1], red = pixel[2];
            sumA += red + green + blue;
            sumAA += red * red + green * green + blue * blue;
            sumAB += red * Red[s] + green * Green[s] + blue * Blue[s];
        }
        return ScoreOf(sumA, sumAA, sumAB);
    }

    void SortByOffset() {
        std::vector<std::size_t> order(Count());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(),
                  [&](std::size_t a, std::size_t b) { return Offset[a] < Offset[b]; });
        const auto permute = [&](auto& values) {
            auto copy = values;
            for (std::size_t i = 0; i < order.size(); ++i)
                values[i] = copy[order[i]];
        };
        permute(Dx), permute(Dy), permute(Offset), permute(Red), permute(Green), permute(Blue);
    }

    // Prepares the full-rim kernel's arrays; left empty when it can't take these samples.
    void Pack() {
        if (Count() > std::size_t(kFullMaxSamples) ||
            MaxOffset > std::numeric_limits<std::int32_t>::max())
            return;
        Offset32.assign(Offset.begin(), Offset.end());
        RimBlueRed.resize(Count());
        RimGreen.assign(Green.begin(), Green.end());
        for (std::size_t s = 0; s < Count(); ++s)
            RimBlueRed[s] = Blue[s] | Red[s] << 16;
    }
};

// What the coarse pass of one orientation needs: its samples and where they read.
struct TCandidateSearch::TCoarseOrientation {
    TSampleSet Samples;
    std::int32_t QLimit = 0; // grid columns and rows whose samples all lie in the picture
    std::int32_t RLimit = 0;
    bool CheckEach = false;             // check bad pixels sample by sample instead of Rejected
    std::vector<std::int64_t> Rejected; // grid positions (row × QLimit + column), ascending

    // Where each sample's values lie in the planes, from the planes' first grid position.
    std::vector<std::ptrdiff_t> Offset;
    std::vector<std::uint32_t> Rim; // blue | green << 8 | red << 16
    bool Wide = false;              // too many samples for the 32-bit kernel: summed one by one

    // Bit i: position (Q0 + i, R) is ruled out, for i < Count ≤ 64.
    std::uint64_t RejectedMask(std::int32_t Q0, std::int32_t R, std::int32_t Count) const {
        const std::int64_t first = std::int64_t{R} * QLimit + Q0;
        std::uint64_t mask = 0;
        for (auto at = std::lower_bound(Rejected.begin(), Rejected.end(), first);
             at != Rejected.end() && *at < first + Count; ++at)
            mask |= std::uint64_t{1} << (*at - first);
        return mask;
    }
};

bool TCandidateSearch::Better(const TStart& A, const TStart& B) {
    return A.Score > B.Score || (A.Score == B.Score && A.Sequence < B.Sequence);
}

// The best starts of a stream: starts at or above the threshold are gathered and cut back to
// the best Capacity whenever twice as many have come, which raises the threshold. Cheaper than
// a heap, whose every replacement sifts through a dozen levels.
class TCandidateSearch::TBestStarts {
public:
    void SetCapacity(std::size_t Capacity) {
        FCapacity = Capacity;
        FItems.reserve(2 * Capacity);
    }
    // The score a start needs to be kept.
    float Threshold() const { return FThreshold; }
    // Whether the threshold rose.
    bool Add(const TStart& Start) {
        if (!(Start.Score >= FThreshold))
            return false;
        FItems.push_back(Start);
        if (FItems.size() < 2 * FCapacity)
            return false;
        KeepBest(FItems, FCapacity);
        FThreshold = FItems.back().Score;
        return true;
    }
    // The best Capacity of Starts, in no particular order.
    static void KeepBest(std::vector<TStart>& Starts, std::size_t Capacity) {
        if (Starts.size() <= Capacity)
            return;
        std::nth_element(Starts.begin(), Starts.begin() + std::ptrdiff_t(Capacity - 1),
                         Starts.end(), Better);
        Starts.resize(Capacity);
    }
    void AppendTo(std::vector<TStart>& Starts) const {
        Starts.insert(Starts.end(), FItems.begin(), FItems.end());
    }

private:
    std::size_t FCapacity = 0;
    std::vector<TStart> FItems;
    float FThreshold = -std::numeric_limits<float>::infinity();
};

// What the climbs know of one position; all zero is a position nobody has looked at. The
// threads reach the fields through atomic_ref, so that a tile is cleared with memset while it
// is still private.
struct TCandidateSearch::TMemoEntry {
    std::uint8_t State;  // kUnknown, kRejected or kScored
    std::uint8_t Next;   // the step from here, or kUnresolved
    std::uint32_t Claim; // the earliest climb through here: start count - start index
    float Score;
};

namespace {
template <class T> std::atomic_ref<T> Shared(T& Field) {
    return std::atomic_ref<T>(Field);
}

// Raises Target to Value unless it holds as much already.
template <class TAtomic, class T> void RaiseTo(TAtomic&& Target, T Value) {
    T seen = Target.load(std::memory_order_relaxed);
    while (seen < Value && !Target.compare_exchange_weak(seen, Value, std::memory_order_relaxed)) {
    }
}
} // namespace

struct TCandidateSearch::TMemoTile {
    TMemoEntry Entries[kMemoTileSide * kMemoTileSide];
};

TCandidateSearch::TCandidateSearch(const TAreaCorrelator& Correlator, TElite& Candidates,
                                   TProgressMeter* Progress, int Threads)
    : FCorrelator(Correlator), FCandidates(Candidates), FProgress(Progress),
      FThreads(GXThreadCount(Threads)), FTeam(FThreads), FWidth(Correlator.ImageRect().Width()),
      FHeight(Correlator.ImageRect().Height()), FRangeX(Correlator.OffsetRangeX()),
      FRangeY(Correlator.OffsetRangeY()), FStep(Correlator.GridStep()) {}

TCandidateSearch::~TCandidateSearch() {
    ClearMemo();
}

void TCandidateSearch::Run() {
    const std::int32_t tilesX = (FRangeX + kMemoTileSide - 1) / kMemoTileSide;
    FMemoTilesY = (FRangeY + kMemoTileSide - 1) / kMemoTileSide;
    FMemoTiles = std::vector<std::atomic<TMemoTile*>>(std::size_t(tilesX) * FMemoTilesY);
    TGXStopwatch watch;
    CollectBadPixels();
    std::vector<TCoarseOrientation> orientations(8);
    FTeam.For(8, [&](int, int k) { orientations[k] = PrepareCoarse(k); });
    LayOutPlanes(orientations);
    FStatistics.PrepareSeconds = watch.Lap();
    const std::vector<std::vector<TStart>> starts = CoarsePasses(orientations);
    FPlanes.Release(); // not needed by the climbs
    FStatistics.CoarseSeconds = watch.Lap();
    for (int k = 0; k < 8; ++k) {
        if (FProgress)
            for (std::int32_t q = 0; q <= (FRangeX - 1) / FStep; ++q)
                FProgress->Step();
        Climb(k, starts[k]);
    }
    FStatistics.ClimbSeconds = watch.Seconds();
    FStatistics.Evaluations = FEvaluations;
    FStatistics.PlanesPerTile = FLayout.PerTile;
}

TCandidateSearch::TSampleSet TCandidateSearch::MakeSamples(int K, std::int32_t Stride) const {
    const TBorderArea8& rim = FCorrelator.Rim();
    const TGXPixels& before = FCorrelator.BeforeImage();
    TSampleSet set;
    for (std::int32_t i = 0; i < rim.Count(); i += Stride) {
        const TPlace8Entry& target = rim.Entry(i, 0);
        const TPlace8Entry& source = rim.Entry(i, K);
        const TBGRPixel colour = before.Pixel(target.ImageX, target.ImageY);
        set.Dx.push_back(source.X);
        set.Dy.push_back(source.Y);
        set.Offset.push_back(std::ptrdiff_t{source.Y} * before.Stride() +
                             std::ptrdiff_t{source.X} * 3);
        set.Red.push_back(colour.R);
        set.Green.push_back(colour.G);
        set.Blue.push_back(colour.B);
        set.SumB += double(colour.R) + colour.G + colour.B;
        set.SumBB += double(colour.R * colour.R) + colour.G * colour.G + colour.B * colour.B;
        set.MaxOffset = std::max(set.MaxOffset, set.Offset.back());
        set.MaxDx = std::max(set.MaxDx, source.X);
        set.MaxDy = std::max(set.MaxDy, source.Y);
    }
    set.N = 3.0 * double(set.Count());
    return set;
}

void TCandidateSearch::FillPlanes(std::uint8_t* Planes, std::int32_t QBase, std::int32_t YBase,
                                  std::int32_t From, std::int32_t To) const {
    const TGXPixels& before = FCorrelator.BeforeImage();
    const std::int32_t x0 = QBase * FStep;
    const std::int32_t count = std::clamp(FWidth - x0, 0, FLayout.Width * FStep);
    const std::ptrdiff_t rowBytes = std::ptrdiff_t{FLayout.Width} * kPlaneBytes;
    for (std::int32_t y = From; y < To; ++y) {
        std::uint8_t* out = Planes + y * rowBytes;
        if (count > 0)
            SplitPhases(before.PixelAddress(x0, YBase + y), count, FStep, out,
                        std::ptrdiff_t(FLayout.PhaseBytes));
        // Columns past the picture's right edge read as black.
        for (std::int32_t phase = 0; phase < FStep; ++phase) {
            const std::int32_t filled = count > phase ? (count - phase + FStep - 1) / FStep : 0;
            std::memset(out + phase * std::ptrdiff_t(FLayout.PhaseBytes) + filled * kPlaneBytes, 0,
                        std::size_t(FLayout.Width - filled) * kPlaneBytes);
        }
    }
}

void TCandidateSearch::CollectBadPixels() {
    const TBadRegion* bad = FCorrelator.BadRegion();
    FBadPixels.clear();
    if (!bad || bad->Width() != FWidth || bad->Height() != FHeight)
        return;
    FBadTilesX = (FWidth + kBadTileSide - 1) / kBadTileSide;
    FBadTilesY = (FHeight + kBadTileSide - 1) / kBadTileSide;
    // Rows in bands on every thread; the bands' pixels are joined in row order.
    constexpr std::int32_t kRowsPerBand = 128;
    const std::int32_t bands = (FHeight + kRowsPerBand - 1) / kRowsPerBand;
    std::vector<std::vector<TGXPoint>> found(bands);
    FTeam.For(bands, [&](int, int band) {
        const std::int32_t end = std::min(FHeight, (band + 1) * kRowsPerBand);
        for (std::int32_t y = band * kRowsPerBand; y < end; ++y) {
            const std::uint8_t* row = bad->Row(y);
            std::int32_t x = 0;
            while (x < FWidth) {
                // Skip clear stretches a word at a time.
                if (x + 8 <= FWidth) {
                    std::uint64_t word;
                    std::memcpy(&word, row + x, 8);
                    if (word == 0) {
                        x += 8;
                        continue;
                    }
                }
                if (row[x])
                    found[band].push_back({x, y});
                ++x;
            }
        }
    });
    std::vector<std::int32_t> counts(std::size_t(FBadTilesX) * FBadTilesY, 0);
    for (const std::vector<TGXPoint>& points : found)
        for (const TGXPoint& p : points) {
            FBadPixels.push_back(p);
            ++counts[std::size_t(p.Y / kBadTileSide) * FBadTilesX + p.X / kBadTileSide];
        }
    // Summed-area table over the tiles, one row and column of zeros in front.
    FBadTileSums.assign(std::size_t(FBadTilesX + 1) * (FBadTilesY + 1), 0);
    for (std::int32_t ty = 0; ty < FBadTilesY; ++ty)
        for (std::int32_t tx = 0; tx < FBadTilesX; ++tx)
            FBadTileSums[std::size_t(ty + 1) * (FBadTilesX + 1) + tx + 1] =
                counts[std::size_t(ty) * FBadTilesX + tx] +
                FBadTileSums[std::size_t(ty) * (FBadTilesX + 1) + tx + 1] +
                FBadTileSums[std::size_t(ty + 1) * (FBadTilesX + 1) + tx] -
                FBadTileSums[std::size_t(ty) * (FBadTilesX + 1) + tx];
}

bool TCandidateSearch::BoxHasBadPixels(std::int32_t Left, std::int32_t Top, std::int32_t Right,
                                       std::int32_t Bottom) const {
    // Only the part inside the picture has tiles.
    Left = std::max(Left, 0), Top = std::max(Top, 0);
    Right = std::min(Right, FWidth), Bottom = std::min(Bottom, FHeight);
    if (FBadPixels.empty() || Right <= Left || Bottom <= Top)
        return false;
    const std::int32_t tx0 = Left / kBadTileSide, ty0 = Top / kBadTileSide;
    const std::int32_t tx1 = (Right - 1) / kBadTileSide + 1, ty1 = (Bottom - 1) / kBadTileSide + 1;
    const auto at = [&](std::int32_t tx, std::int32_t ty) {
        return FBadTileSums[std::size_t(ty) * (FBadTilesX + 1) + tx];
    };
    return at(tx1, ty1) - at(tx0, ty1) - at(tx1, ty0) + at(tx0, ty0) > 0;
}

TCandidateSearch::TCoarseOrientation TCandidateSearch::PrepareCoarse(int K) const {
    TCoarseOrientation o;
    o.Samples = MakeSamples(K, TAreaCorrelator::CoarseStride(FCorrelator.Rim().Count()));
    const TSampleSet& samples = o.Samples;
    const auto limit = [&](std::int32_t size, std::int32_t reach, std::int32_t count) {
        return size - reach > 0 ? std::min(count, (size - reach + FStep - 1) / FStep) : 0;
    };
    o.QLimit = limit(FWidth, samples.MaxDx, (FRangeX - 1) / FStep + 1);
    o.RLimit = limit(FHeight, samples.MaxDy, (FRangeY - 1) / FStep + 1);

    // Positions with a sample on a bad pixel: marked from the bad pixels when they are few,
    // else checked sample by sample.
    o.CheckEach =
        double(FBadPixels.size()) * double(samples.Count()) > double(o.QLimit) * double(o.RLimit);
    if (!o.CheckEach) {
        o.Rejected.reserve(FBadPixels.size());
        for (const TGXPoint& p : FBadPixels)
            for (std::size_t s = 0; s < samples.Count(); ++s) {
                const std::int32_t x = p.X - samples.Dx[s], y = p.Y - samples.Dy[s];
                if (x < 0 || y < 0 || x % FStep != 0 || y % FStep != 0)
                    continue;
                if (x / FStep < o.QLimit && y / FStep < o.RLimit)
                    o.Rejected.push_back(std::int64_t{y / FStep} * o.QLimit + x / FStep);
            }
        std::sort(o.Rejected.begin(), o.Rejected.end());
    }

    o.Wide = samples.Count() > std::size_t(kCoarseMaxSamples);
    for (std::size_t s = 0; s < samples.Count(); ++s)
        o.Rim.push_back(samples.Blue[s] | samples.Green[s] << 8 | samples.Red[s] << 16);
    return o;
}

void TCandidateSearch::LayOutPlanes(std::vector<TCoarseOrientation>& Orientations) {
    std::int32_t maxDx = 0, maxDy = 0;
    for (const TCoarseOrientation& o : Orientations)
        maxDx = std::max(maxDx, o.Samples.MaxDx), maxDy = std::max(maxDy, o.Samples.MaxDy);
    // A tile's planes reach past the tile by the rim's extent. While that margin costs less
    // than writing the whole picture's planes to memory and reading them back, each tile
    // builds its own, in the cache.
    const std::int32_t tileWidth = kLanes + maxDx / FStep + 1;
    const std::int32_t tileRows = (kTileRows - 1) * FStep + maxDy + 1;
    FLayout.PerTile =
        double(tileWidth) * tileRows <= kMaxTileMargin * double(kTileColumns) * kTileRows * FStep;
    if (FLayout.PerTile) {
        FLayout.Width = tileWidth;
        FLayout.Rows = tileRows;
    } else {
        FLayout.Width = (FWidth + FStep - 1) / FStep;
        FLayout.Rows = FHeight;
    }
    FLayout.PhaseBytes = std::size_t(FLayout.Width) * FLayout.Rows * kPlaneBytes;
    for (TCoarseOrientation& o : Orientations) {
        const TSampleSet& samples = o.Samples;
        o.Offset.clear();
        for (std::size_t s = 0; s < samples.Count(); ++s)
            o.Offset.push_back(
                std::ptrdiff_t(samples.Dx[s] % FStep) * std::ptrdiff_t(FLayout.PhaseBytes) +
                (std::ptrdiff_t{samples.Dy[s]} * FLayout.Width + samples.Dx[s] / FStep) *
                    kPlaneBytes);
    }
    if (FLayout.PerTile)
        return;
    if (!FPlanes.Allocate(FLayout.PhaseBytes * FStep + kPlanePadding))
        throw std::bad_alloc();
    constexpr std::int32_t kRowsPerTask = 64;
    FTeam.For((FHeight + kRowsPerTask - 1) / kRowsPerTask, [&](int, int task) {
        FillPlanes(FPlanes.Data(), 0, 0, task * kRowsPerTask,
                   std::min(FHeight, (task + 1) * kRowsPerTask));
    });
}

std::vector<std::vector<TCandidateSearch::TStart>>
TCandidateSearch::CoarsePasses(const std::vector<TCoarseOrientation>& Orientations) {
    const std::int32_t gridRows = (FRangeY - 1) / FStep + 1;
    const std::size_t capacity = std::size_t(TAreaCorrelator::CoarseCapacity(FRangeX, FRangeY));
    std::int32_t qMax = 0, rMax = 0;
    for (const TCoarseOrientation& o : Orientations)
        qMax = std::max(qMax, o.QLimit), rMax = std::max(rMax, o.RLimit);
    if (capacity == 0 || qMax == 0 || rMax == 0)
        return std::vector<std::vector<TStart>>(8);

    const TBadRegion* bad = FCorrelator.BadRegion();

    // A task is a tile of grid positions, done for every orientation while the picture rows it
    // reads are in the cache.
    const std::int32_t tilesX = (qMax + kTileColumns - 1) / kTileColumns;
    const std::int32_t tilesY = (rMax + kTileRows - 1) / kTileRows;
    // Each thread keeps the best starts of its positions, per orientation, on cache lines of
    // its own. A start below the best kept by any thread can't be among the best of all: the
    // threads share their thresholds.
    struct alignas(64) TKept {
        TBestStarts Best[8];
    };
    struct alignas(64) TSharedThreshold {
        std::atomic<float> Score{-std::numeric_limits<float>::infinity()};
    };
    std::vector<TKept> kept(static_cast<std::size_t>(FThreads));
    for (TKept& thread : kept)
        for (TBestStarts& best : thread.Best)
            best.SetCapacity(capacity);
    TSharedThreshold shared[8];
    std::vector<std::vector<std::uint8_t>> tilePlanes(static_cast<std::size_t>(FThreads));
    // From one grid row to the next in the planes.
    const std::ptrdiff_t gridRowBytes = std::ptrdiff_t{FStep} * FLayout.Width * kPlaneBytes;
    FTeam.For(tilesX * tilesY, [&](int worker, int tile) {
        const std::int32_t qTile = (tile % tilesX) * kTileColumns;
        const std::int32_t rTile = (tile / tilesX) * kTileRows;
        // The planes' first grid position.
        std::int32_t qBase = 0, rBase = 0;
        const std::uint8_t* planes = FPlanes.Data();
        if (FLayout.PerTile) {
            std::vector<std::uint8_t>& mine = tilePlanes[worker];
            if (mine.empty())
                mine.resize(FLayout.PhaseBytes * FStep + kPlanePadding);
            qBase = qTile, rBase = rTile;
            FillPlanes(mine.data(), qTile, rTile * FStep, 0,
                       std::min(FLayout.Rows, FHeight - rTile * FStep));
            planes = mine.data();
        }
        std::uint32_t sumA[kLanes], sumAA[kLanes], sumAB[kLanes];
        float scores[kLanes];
        std::vector<const std::uint8_t*> rows;
        for (int k = 0; k < 8; ++k) {
            const TCoarseOrientation& o = Orientations[k];
            TBestStarts& best = kept[worker].Best[k];
            std::atomic<float>& sharedThreshold = shared[k].Score;
            const std::int32_t rEnd = std::min(o.RLimit, rTile + kTileRows);
            for (std::int32_t q0 = qTile; q0 < std::min(o.QLimit, qTile + kTileColumns);
                 q0 += kLanes) {
                const std::int32_t count = std::min(o.QLimit - q0, kLanes);
                rows.resize(o.Offset.size());
                for (std::size_t s = 0; s < rows.size(); ++s)
                    rows[s] = planes + o.Offset[s] + std::ptrdiff_t{q0 - qBase} * kPlaneBytes;
                for (std::int32_t r = rTile; r < rEnd; ++r) {
                    if (o.Wide) {
                        for (std::int32_t i = 0; i < count; ++i)
                            WideCoarseScore((q0 + i) * FStep, r * FStep, o.Samples, scores[i]);
                    } else {
                        CoarseSums(rows.data(), gridRowBytes, o.Rim.data(),
                                   static_cast<std::int32_t>(o.Samples.Count()), r - rBase, sumA,
                                   sumAA, sumAB);
                        CoarseCorrelations(sumA, sumAA, sumAB, o.Samples.N, o.Samples.SumB,
                                           o.Samples.SumBB, scores);
                    }
                    // Most positions fall below the threshold: skip them without a branch each.
                    const float threshold =
                        std::max(best.Threshold(), sharedThreshold.load(std::memory_order_relaxed));
                    std::uint64_t promising = 0;
                    for (std::int32_t i = 0; i < count; ++i)
                        promising |= std::uint64_t{scores[i] >= threshold} << i;
                    if (promising && !o.CheckEach)
                        promising &= ~o.RejectedMask(q0, r, count);
                    for (; promising; promising &= promising - 1) {
                        const std::int32_t i = std::countr_zero(promising);
                        const std::int32_t q = q0 + i;
                        if (o.CheckEach && bad && HasBadSample(q * FStep, r * FStep, o.Samples))
                            continue;
                        if (best.Add({scores[i], std::int64_t{q} * gridRows + r}))
                            RaiseTo(sharedThreshold, best.Threshold());
                    }
                }
            }
        }
    });

    std::vector<std::vector<TStart>> starts(8);
    FTeam.For(8, [&](int, int k) {
        for (const TKept& thread : kept)
            thread.Best[k].AppendTo(starts[k]);
        TBestStarts::KeepBest(starts[k], capacity);
        std::sort(starts[k].begin(), starts[k].end(), Better);
    });
    return starts;
}

void TCandidateSearch::WideCoarseScore(std::int32_t X, std::int32_t Y, const TSampleSet& Samples,
                                       float& Score) const {
    Score = Samples.ScalarScore(FCorrelator.BeforeImage().PixelAddress(X, Y));
}

bool TCandidateSearch::HasBadSample(std::int32_t X, std::int32_t Y,
                                    const TSampleSet& Samples) const {
    const TBadRegion& bad = *FCorrelator.BadRegion();
    for (std::size_t s = 0; s < Samples.Count(); ++s)
        if (bad.At(X + Samples.Dx[s], Y + Samples.Dy[s]) != 0)
            return true;
    return false;
}

bool TCandidateSearch::FullSample(std::int32_t X, std::int32_t Y, const TSampleSet& Samples,
                                  float& Score) const {
    if (X + Samples.MaxDx >= FWidth || Y + Samples.MaxDy >= FHeight)
        return false;
    if (BoxHasBadPixels(X, Y, X + Samples.MaxDx + 1, Y + Samples.MaxDy + 1) &&
        HasBadSample(X, Y, Samples))
        return false;
    const TGXPixels& before = FCorrelator.BeforeImage();
    const std::uint8_t* base = before.PixelAddress(X, Y);
    // The kernel reads a fourth byte after each pixel: not past the picture's last pixel.
    const std::uint8_t* end = before.PixelAddress(FWidth - 1, FHeight - 1) + 3;
    if (!Samples.Offset32.empty() && base + Samples.MaxOffset + 4 <= end) {
        std::uint64_t sumA = 0, sumAA = 0, sumAB = 0;
        FullSums(base, Samples.Offset32.data(), Samples.RimBlueRed.data(), Samples.RimGreen.data(),
                 static_cast<std::int32_t>(Samples.Count()), sumA, sumAA, sumAB);
        Score = Samples.ScoreOf(sumA, sumAA, sumAB);
    } else {
        Score = Samples.ScalarScore(base);
    }
    return true;
}

TCandidateSearch::TMemoEntry& TCandidateSearch::Memo(std::int32_t X, std::int32_t Y) {
    std::atomic<TMemoTile*>& slot =
        FMemoTiles[std::size_t(X / kMemoTileSide) * FMemoTilesY + Y / kMemoTileSide];
    TMemoTile* tile = slot.load(std::memory_order_acquire);
    if (!tile) {
        std::unique_ptr<TMemoTile> fresh = TakeTile();
        if (slot.compare_exchange_strong(tile, fresh.get(), std::memory_order_acq_rel))
            tile = fresh.release();
        else
            ReturnTile(std::move(fresh));
    }
    return tile->Entries[(X % kMemoTileSide) * kMemoTileSide + Y % kMemoTileSide];
}

std::unique_ptr<TCandidateSearch::TMemoTile> TCandidateSearch::TakeTile() {
    std::unique_ptr<TMemoTile> tile;
    {
        const std::lock_guard<std::mutex> lock(FSpareLock);
        if (!FSpareTiles.empty()) {
            tile = std::move(FSpareTiles.back());
            FSpareTiles.pop_back();
        }
    }
    if (!tile)
        return std::make_unique<TMemoTile>();
    std::memset(static_cast<void*>(tile.get()), 0, sizeof(TMemoTile));
    return tile;
}

void TCandidateSearch::ReturnTile(std::unique_ptr<TMemoTile> Tile) {
    const std::lock_guard<std::mutex> lock(FSpareLock);
    FSpareTiles.push_back(std::move(Tile));
}

void TCandidateSearch::ClearMemo() {
    // The tiles are kept for the next orientation: fresh memory would cost page faults.
    for (std::atomic<TMemoTile*>& slot : FMemoTiles)
        if (TMemoTile* tile = slot.load(std::memory_order_relaxed)) {
            slot.store(nullptr, std::memory_order_relaxed);
            FSpareTiles.emplace_back(tile);
        }
}

std::uint8_t TCandidateSearch::Resolve(std::int32_t X, std::int32_t Y, const TSampleSet& Samples,
                                       std::int64_t& Evaluations) {
    const std::int32_t x0 = std::max(X - 1, 0), x1 = std::min(X + 1, FRangeX - 1);
    const std::int32_t y0 = std::max(Y - 1, 0), y1 = std::min(Y + 1, FRangeY - 1);
    TMemoEntry* entries[9] = {};
    std::uint8_t states[9] = {};
    int unknown = 0;
    for (std::int32_t j = y0; j <= y1; ++j)
        for (std::int32_t i = x0; i <= x1; ++i) {
            const int at = (j - y0) * 3 + (i - x0);
            entries[at] = &Memo(i, j);
            states[at] = Shared(entries[at]->State).load(std::memory_order_acquire);
            unknown += states[at] == kUnknown;
        }

    if (unknown > 0) {
        Evaluations += unknown;
        // Two threads may both compute a position: they store the same result.
        const bool inside = x1 + Samples.MaxDx < FWidth && y1 + Samples.MaxDy < FHeight;
        if (inside && !BoxHasBadPixels(x0, y0, x1 + Samples.MaxDx + 1, y1 + Samples.MaxDy + 1)) {
            // Ask for the whole footprint at once rather than one miss after another.
            const TGXPixels& before = FCorrelator.BeforeImage();
            const std::ptrdiff_t width = std::ptrdiff_t{x1 - x0 + Samples.MaxDx + 1} * 3;
            for (std::int32_t y = y0; y <= y1 + Samples.MaxDy; ++y) {
                const std::uint8_t* row = before.PixelAddress(x0, y);
                for (std::ptrdiff_t b = 0; b < width; b += 64)
                    __builtin_prefetch(row + b);
                __builtin_prefetch(row + width - 1);
            }
        }
        for (std::int32_t j = y0; j <= y1; ++j)
            for (std::int32_t i = x0; i <= x1; ++i) {
                const int at = (j - y0) * 3 + (i - x0);
                if (states[at] != kUnknown)
                    continue;
                float score = 0;
                const bool scored = FullSample(i, j, Samples, score);
                if (scored)
                    Shared(entries[at]->Score).store(score, std::memory_order_relaxed);
                states[at] = scored ? kScored : kRejected;
                Shared(entries[at]->State).store(states[at], std::memory_order_release);
            }
    }

    // The first best of the window in the scan order, x outer and y inner.
    std::int32_t bestX = X, bestY = Y;
    float bestScore = -1.0f;
    for (std::int32_t i = x0; i <= x1; ++i)
        for (std::int32_t j = y0; j <= y1; ++j) {
            const int at = (j - y0) * 3 + (i - x0);
            if (states[at] != kScored)
                continue;
            const float score = Shared(entries[at]->Score).load(std::memory_order_relaxed);
            if (score > bestScore)
                bestX = i, bestY = j, bestScore = score;
        }
    return static_cast<std::uint8_t>((bestX - X + 1) * 3 + (bestY - Y + 1) + 1);
}

void TCandidateSearch::Climb(int K, const std::vector<TStart>& Starts) {
    TSampleSet samples = MakeSamples(K, 1);
    samples.SortByOffset(); // sums don't depend on the order; memory order reads faster
    samples.Pack();
    const std::int32_t rows = (FRangeY - 1) / FStep + 1;
    const auto startPoint = [&](const TStart& start) {
        return TGXPoint{std::int32_t(start.Sequence / rows) * FStep,
                        std::int32_t(start.Sequence % rows) * FStep};
    };
    const auto step = [](TGXPoint p, std::uint8_t next) {
        return TGXPoint{p.X + (next - 1) / 3 - 1, p.Y + (next - 1) % 3 - 1};
    };
    ClearMemo();

    // Every climb's path, resolved in parallel; a path ends where another thread has been.
    // Counters of their own: a shared one would bounce its cache line between the cores.
    struct alignas(64) TCounter {
        std::int64_t Value = 0;
    };
    std::vector<TCounter> evaluations(static_cast<std::size_t>(FThreads));
    const int count = static_cast<int>(Starts.size());
    FTeam.For(count, [&](int worker, int index) {
        TGXPoint p = startPoint(Starts[index]);
        for (;;) {
            std::atomic_ref<std::uint8_t> next(Memo(p.X, p.Y).Next);
            if (next.load(std::memory_order_acquire) != kUnresolved)
                return;
            std::uint8_t expected = kUnresolved;
            const std::uint8_t found = Resolve(p.X, p.Y, samples, evaluations[worker].Value);
            if (!next.compare_exchange_strong(expected, found, std::memory_order_acq_rel) ||
                found == kStay)
                return;
            p = step(p, found);
        }
    });
    for (const TCounter& counter : evaluations)
        FEvaluations += counter.Value;

    // Which climb adds each summit: the step-by-step search climbs in start order and stops
    // where an earlier climb has been, so a summit is added by the earliest climb that leads to
    // it. Each climb is followed to its summit, reading only, several at a time so that their
    // cache misses overlap; the summit keeps the earliest climb that reached it.
    struct TSummit {
        TGXPoint At;
        float Score = 0;
        bool Adds = false;
    };
    std::vector<TSummit> summits(Starts.size());
    constexpr int kBatch = 64, kWalkers = 8;
    const int batches = (count + kBatch - 1) / kBatch;
    FTeam.For(batches, [&](int, int batch) {
        const int end = std::min(count, (batch + 1) * kBatch);
        int index[kWalkers];
        TGXPoint at[kWalkers];
        int walking = 0;
        for (int next = batch * kBatch; walking > 0 || next < end;) {
            for (; walking < kWalkers && next < end; ++walking, ++next)
                index[walking] = next, at[walking] = startPoint(Starts[next]);
            for (int w = 0; w < walking;) {
                TMemoEntry& entry = Memo(at[w].X, at[w].Y);
                if (entry.Next != kStay) {
                    at[w] = step(at[w], entry.Next);
                    ++w;
                    continue;
                }
                summits[index[w]].At = at[w];
                RaiseTo(Shared(entry.Claim), static_cast<std::uint32_t>(count - index[w]));
                --walking;
                index[w] = index[walking], at[w] = at[walking];
            }
        }
    });
    FTeam.For(batches, [&](int, int batch) {
        for (int i = batch * kBatch; i < std::min(count, (batch + 1) * kBatch); ++i) {
            TSummit& summit = summits[i];
            const TMemoEntry& entry = Memo(summit.At.X, summit.At.Y);
            summit.Score = entry.Score;
            summit.Adds = entry.Claim == static_cast<std::uint32_t>(count - i) &&
                          entry.State == kScored &&
                          !FCorrelator.SourceTouchesMarks(summit.At.X, summit.At.Y, K);
        }
    });

    // The summits in the order of their earliest climbs.
    for (const TSummit& summit : summits)
        if (summit.Adds)
            FCandidates.Add(summit.At, static_cast<std::uint8_t>(K), summit.Score);
}
