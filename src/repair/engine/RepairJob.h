#pragma once

#include "gxl/core/GXPixels.h"
#include "repair/engine/AreaCorrelator.h"
#include "repair/engine/CandidatePaste.h"
#include "repair/engine/DamageRouting.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One connected damaged area of a mask: its bounding box and its pixels.
struct TDamageRegion {
    TGXRect Rect;
    std::vector<TGXPoint> Pixels;
};

// A damage mask over a picture: one byte per pixel, non-zero where the picture is damaged.
class TDamageMask {
public:
    [[nodiscard]] bool SetSize(std::int32_t Width, std::int32_t Height);
    std::int32_t Width() const { return FWidth; }
    std::int32_t Height() const { return FHeight; }
    std::uint8_t& At(std::int32_t X, std::int32_t Y) {
        return FData[std::size_t(Y) * std::size_t(FWidth) + std::size_t(X)];
    }
    std::uint8_t At(std::int32_t X, std::int32_t Y) const {
        return FData[std::size_t(Y) * std::size_t(FWidth) + std::size_t(X)];
    }
    bool IsEmpty() const;

    // Widens every damaged area by a disc of Radius pixels.
    [[nodiscard]] bool Grow(std::int32_t Radius);
    // The 8-connected areas, in the order of their first pixel row by row; each area's pixels
    // in row order.
    std::vector<TDamageRegion> Regions() const;

private:
    std::int32_t FWidth = 0;
    std::int32_t FHeight = 0;
    std::vector<std::uint8_t> FData;
};

// Repairs the damaged regions of a picture one after the other; a repaired region is a source
// for the ones after it. Search repairs every region as one click of the inpainting tool would:
// search, rim clean-up, and the per-channel corrected transfer with feathering. Smooth continues
// every region's surroundings into it (SmoothFill). Auto routes by the regions' inscribed
// radius: thin ones first, smoothly; then medium ones by the search's candidates blended and
// pasted in the gradient domain, large ones by the best candidate pasted (PasteSources). A long
// rim is searched at a coarser scale of the picture, and so is a region too large for the
// search at full size; a region no place fits at any scale is continued smoothly (SmoothFill up
// to 64 pixels deep, its inscribed radius; the membrane deeper, whose work stays linear). Auto
// leaves a region unchanged only when nothing around it is undamaged.
class TRepairJob {
public:
    enum class TMode : std::uint8_t { Search, Auto, Smooth };

    struct TOptions {
        TMode Mode = TMode::Search; // the inpainting tool's way, for the window
        // In Auto, how far the ring the search compares lies beyond a region (on undamaged
        // pixels); the region itself is filled as given.
        int SearchGrow = 3;
        // In Auto, the most work (picture pixels times rim pixels) a search gets at full size,
        // about a second on two cores; a longer rim is searched at a coarser scale.
        double FullSearchWork = 2e10;
        // Which candidate to apply; a region with fewer stays as it is. In Auto, the first of
        // the candidates pasted.
        int Candidate = 0;
        int Threads = 0; // 0: every core
        TAreaCorrelator::TSearchMethod Method = TAreaCorrelator::TSearchMethod::Fast;
    };

    struct TCandidate {
        TGXPoint Position;
        int Orientation;
        float Score;
    };

    // What became of a region; every outcome but Filled leaves it as it was.
    enum class TOutcome {
        Filled,
        NoSurroundings, // no undamaged pixel around it to compare (the mask covers everything)
        TooLarge,       // no place of its size elsewhere in the picture
        NoSource,       // the search found no place that can serve as its source
        FewerCandidates // fewer candidates than the one asked for
    };
    // Why a region was left as it was, in a few words; empty for Filled.
    static const char* OutcomeText(TOutcome Outcome);

    // How a region was filled: a candidate transferred as the inpainting tool does, the
    // surroundings continued (SmoothFill), or candidates pasted in the gradient domain.
    enum class TFill : std::uint8_t { Search, Smooth, Paste };
    static const char* FillName(TFill Fill);

    struct TRegionReport {
        TGXRect Rect;
        std::int32_t RimCount; // before outlier removal
        std::int32_t InteriorCount;
        std::vector<TCandidate> Candidates;
        TOutcome Outcome;
        double Radius = 0; // inscribed radius
        TRepairRoute Route = TRepairRoute::Medium;
        TFill Fill = TFill::Search;
        int CoarseLevel = 0; // pasted from places found at 1/2^level of the picture's size
        bool Applied() const { return Outcome == TOutcome::Filled; }
    };

    // Picture is repaired in place.
    TRepairJob(TGXPixelBuffer& Picture, const TOptions& Options);

    // False when the memory for the work could not be had; regions done so far stay done.
    [[nodiscard]] bool Run(const std::vector<TDamageRegion>& Regions);

    const std::vector<TRegionReport>& Reports() const { return FReports; }
    double SearchSeconds() const { return FSearchSeconds; }
    double TransferSeconds() const { return FTransferSeconds; }
    // The fast search's phases, summed over the regions.
    const TCandidateSearch::TStatistics& SearchStatistics() const { return FStatistics; }

private:
    // Marks the region in the correlator and counts its rim and interior.
    static void MarkRegion(TAreaCorrelator& Correlator, const TDamageRegion& Region,
                           TRegionReport& Report);
    // Fills the report with the candidates of the region marked.
    bool SearchRegion(TAreaCorrelator& Correlator, TRegionReport& Report);
    static void SetUnfilledOutcome(const TAreaCorrelator& Correlator, TRegionReport& Report);
    bool RepairRegion(const TDamageRegion& Region, TGXPixelBuffer& Before, TBadRegion& Bad,
                      TRegionReport& Report);
    bool PasteRegion(const TDamageRegion& Region, const TDamageMask& Damage, TGXPixelBuffer& Before,
                     TBadRegion& Bad, TRegionReport& Report);
    // Searched is the region with the ring the search compares.
    bool PasteFromCoarserScale(const TDamageRegion& Region, const TDamageRegion& Searched,
                               const TDamageMask& Damage, int FirstLevel,
                               const TPasteOptions& Options, TRegionReport& Report);
    void SmoothRegion(const TDamageRegion& Region, const TDamageMask& Damage,
                      TGXPixelBuffer& Before, TRegionReport& Report);

    TGXPixelBuffer& FPicture;
    TOptions FOptions;
    TRouteThresholds FThresholds;
    std::vector<TRegionReport> FReports;
    double FSearchSeconds = 0;
    double FTransferSeconds = 0;
    TCandidateSearch::TStatistics FStatistics;
};
