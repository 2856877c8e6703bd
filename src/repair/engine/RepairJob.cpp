/*
 * Repairs a list of damaged regions of a picture and records a report for each one. Run snapshots
 * the picture into Before, which serves as the search source, and marks all regions in a damage
 * mask. It then repairs them in order, thin regions first in Auto mode. After each region, the
 * region is copied into Before and unmarked, so later regions can draw on it. A region is filled
 * in one of three ways: by smooth or membrane continuation, by pasting candidates from a
 * correlation search (at full scale or on a halved pyramid), or by applying one selected
 * candidate. The mask helpers dilate the mask and split it into 8-connected regions.
 */
#include "repair/engine/RepairJob.h"

#include "gxl/core/GXParallel.h"
#include "gxl/core/GXStopwatch.h"
#include "repair/engine/CandidatePaste.h"
#include "repair/engine/MembraneFill.h"
#include "repair/engine/SmoothFill.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr int kRimRadiusSq = 2;
constexpr int kGridStep = 4;
constexpr double kOutlierShare = 0.2;
constexpr int kDegree = 2;
// The deepest region (inscribed radius) the automatic mode gives the smooth fill when no place
// fits it: a few seconds; deeper ones would take minutes.
constexpr double kDeepestSmoothFill = 64;

// Region widened by a disc of Radius pixels, within Bounds; pixels in row order.
TDamageRegion GrownRegion(const TDamageRegion& Region, std::int32_t Radius, const TGXRect& Bounds) {
    // If the inflated rect misses Bounds entirely, the region comes back unchanged.
    TDamageRegion grown;
    if (!IntersectRect(grown.Rect, InflateRect(Region.Rect, Radius), Bounds))
        return Region;
    const std::int32_t w = grown.Rect.Width();
    std::vector<std::uint8_t> marks(std::size_t(w) * std::size_t(grown.Rect.Height()), 0);
    for (const TGXPoint& p : Region.Pixels)
        for (std::int32_t dy = -Radius; dy <= Radius; ++dy)
            for (std::int32_t dx = -Radius; dx <= Radius; ++dx) {
                const std::int32_t x = p.X + dx, y = p.Y + dy;
                // A pixel is in the disc when dx² + dy² ≤ Radius²; with Radius 2, (1, 1) and (2,
                // 0) are in, but (2, 1) is not, since 5 > 4.
                if (dx * dx + dy * dy <= Radius * Radius && grown.Rect.Contains(x, y))
                    marks[std::size_t(y - grown.Rect.Top) * std::size_t(w) +
                          std::size_t(x - grown.Rect.Left)] = 1;
            }
    // The scan runs in row order, so Pixels ends up sorted by y and then x. Rect is rebuilt as the
    // tight bound of the marked pixels, which can be smaller than the clipped inflated rect.
    TGXRect used;
    for (std::int32_t y = grown.Rect.Top; y < grown.Rect.Bottom; ++y)
        for (std::int32_t x = grown.Rect.Left; x < grown.Rect.Right; ++x)
            if (marks[std::size_t(y - grown.Rect.Top) * std::size_t(w) +
                      std::size_t(x - grown.Rect.Left)]) {
                grown.Pixels.push_back({x, y});
                used = used.IsEmpty() ? TGXRect{x, y, x + 1, y + 1}
                                      : UnionRect(used, {x, y, x + 1, y + 1});
            }
    grown.Rect = used;
    return grown;
}

} // namespace

bool TDamageMask::SetSize(std::int32_t Width, std::int32_t Height) {
    if (Width < 0 || Height < 0)
        return false;
    // Width and height change only after assign succeeds, so a failed allocation keeps the old
    // sizes.
    try {
        FData.assign(std::size_t(Width) * std::size_t(Height), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    FWidth = Width;
    FHeight = Height;
    return true;
}

bool TDamageMask::IsEmpty() const {
    // A zero-sized mask also counts as empty.
    return std::all_of(FData.begin(), FData.end(), [](std::uint8_t v) { return v == 0; });
}

bool TDamageMask::Grow(std::int32_t Radius) {
    // A disc as wide as the picture's diagonal already covers all of it from any pixel.
    const auto diagonal =
        static_cast<std::int32_t>(std::ceil(std::hypot(double(FWidth), double(FHeight))));
    // For example, a 3×4 picture has diagonal 5, so a radius of 100 becomes 5.
    Radius = std::min(Radius, diagonal);
    if (Radius <= 0)
        return true;
    // Writes go to a copy, so only originally marked pixels spread their disc and newly marked
    // pixels do not grow again in the same pass. If the copy fails, the mask is left unchanged.
    std::vector<std::uint8_t> grown;
    try {
        grown = FData;
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The disc's half-width on each row of it.
    std::vector<std::int32_t> halfWidth(std::size_t(Radius) + 1);
    const std::int64_t radiusSq = std::int64_t{Radius} * Radius;
    // w starts at Radius and only shrinks as dy grows. For Radius 2 the half-widths come out as 2,
    // 1 and 0, matching the disc test in GrownRegion.
    for (std::int32_t dy = 0, w = Radius; dy <= Radius; ++dy) {
        // Narrower row by row: the widths are found in one walk down.
        while (std::int64_t{w} * w + std::int64_t{dy} * dy > radiusSq)
            --w;
        halfWidth[std::size_t(dy)] = w;
    }
    for (std::int32_t y = 0; y < FHeight; ++y) {
        for (std::int32_t x = 0; x < FWidth; ++x) {
            if (!At(x, y))
                continue;
            for (std::int32_t dy = -Radius; dy <= Radius; ++dy) {
                const std::int32_t row = y + dy;
                if (row < 0 || row >= FHeight)
                    continue;
                const std::int32_t w = halfWidth[std::size_t(std::abs(dy))];
                // The row's span is clipped to the picture; rows outside it were skipped above.
                const std::int32_t from = std::max(0, x - w), to = std::min(FWidth - 1, x + w);
                std::fill(grown.begin() + std::ptrdiff_t(row) * FWidth + from,
                          grown.begin() + std::ptrdiff_t(row) * FWidth + to + 1, std::uint8_t{1});
            }
        }
    }
    FData = std::move(grown);
    return true;
}

std::vector<TDamageRegion> TDamageMask::Regions() const {
    std::vector<TDamageRegion> regions;
    std::vector<std::uint8_t> seen(FData.size(), 0);
    std::vector<TGXPoint> stack;
    // Each unseen damaged pixel in row order starts a new region, so regions come out ordered by
    // their first pixel.
    for (std::int32_t y = 0; y < FHeight; ++y) {
        for (std::int32_t x = 0; x < FWidth; ++x) {
            const std::size_t at = std::size_t(y) * FWidth + x;
            if (!FData[at] || seen[at])
                continue;
            TDamageRegion region;
            region.Rect = {x, y, x + 1, y + 1};
            // Pixels are marked as seen when pushed, not when popped, so each one enters the stack
            // only once.
            seen[at] = 1;
            stack.push_back({x, y});
            while (!stack.empty()) {
                const TGXPoint p = stack.back();
                stack.pop_back();
                region.Pixels.push_back(p);
                region.Rect = UnionRect(region.Rect, {p.X, p.Y, p.X + 1, p.Y + 1});
                // All eight neighbours are followed, so pixels touching only at a corner join the
                // same region.
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const std::int32_t nx = p.X + dx, ny = p.Y + dy;
                        if (nx < 0 || ny < 0 || nx >= FWidth || ny >= FHeight)
                            continue;
                        const std::size_t n = std::size_t(ny) * FWidth + nx;
                        if (FData[n] && !seen[n]) {
                            seen[n] = 1;
                            stack.push_back({nx, ny});
                        }
                    }
            }
            // The stack visits pixels in no useful order; sorting restores row order, the same
            // order GrownRegion produces.
            std::sort(region.Pixels.begin(), region.Pixels.end(),
                      [](const TGXPoint& a, const TGXPoint& b) {
                          return a.Y != b.Y ? a.Y < b.Y : a.X < b.X;
                      });
            regions.push_back(std::move(region));
        }
    }
    return regions;
}

const char* TRepairJob::OutcomeText(TOutcome Outcome) {
    // The texts are reasons phrased about the region ("it ..."). Filled has none.
    switch (Outcome) {
    case TOutcome::Filled:
        return "";
    case TOutcome::NoSurroundings:
        return "it has no undamaged surroundings to match";
    case TOutcome::TooLarge:
        return "it is too large: the picture has no other place of its size";
    case TOutcome::NoSource:
        return "no place elsewhere in the picture can serve as its source";
    case TOutcome::FewerCandidates:
        return "it has fewer candidates than the one asked for";
    }
    // A value outside the enum falls through to an empty text.
    return "";
}

const char* TRepairJob::FillName(TFill Fill) {
    switch (Fill) {
    case TFill::Search:
        return "search";
    case TFill::Smooth:
        return "smooth";
    case TFill::Paste:
        return "paste";
    }
    return "";
}

TRepairJob::TRepairJob(TGXPixelBuffer& Picture, const TOptions& Options)
    : FPicture(Picture), FOptions(Options) {}

bool TRepairJob::Run(const std::vector<TDamageRegion>& Regions) {
    TGXPixelBuffer before;
    TBadRegion bad;
    // If the snapshot or the bad-region buffer cannot be sized, Run fails before anything is
    // changed.
    if (!before.SetFormatAndBounds(FPicture.Format(), FPicture.GetBounds()) ||
        !bad.SetSize(FPicture.Width(), FPicture.Height()))
        return false;
    // The copy in bands on every thread: most of its time goes to page faults and memory.
    constexpr std::int32_t kRowsPerBand = 256;
    const TGXRect bounds = FPicture.GetBounds();
    // Bands are counted from the picture's top, with the last one shortened. A height of 600 gives
    // (600 + 255) / 256 = 3 bands: 256, 256 and 88 rows. Bands never overlap, so each thread
    // writes its own rows.
    GXParallelFor(GXThreadCount(FOptions.Threads),
                  (bounds.Height() + kRowsPerBand - 1) / kRowsPerBand, [&](int, int band) {
                      const std::int32_t top = bounds.Top + band * kRowsPerBand;
                      const TGXRect rows{bounds.Left, top, bounds.Right,
                                         std::min(bounds.Bottom, top + kRowsPerBand)};
                      before.CopyRect(rows.Left, rows.Top, FPicture, rows);
                  });
    TDamageMask damage;
    if (!damage.SetSize(FPicture.Width(), FPicture.Height()))
        return false;
    // Pixels outside the picture are ignored; picture coordinates become mask coordinates by
    // subtracting the bounds' origin.
    const auto mark = [&](const TDamageRegion& Region, std::uint8_t Value) {
        for (const TGXPoint& p : Region.Pixels)
            if (bounds.Contains(p.X, p.Y))
                damage.At(p.X - bounds.Left, p.Y - bounds.Top) = Value;
    };
    // Every region is marked before any repair, so no region treats another unrepaired one as
    // known surroundings.
    for (const TDamageRegion& region : Regions)
        mark(region, 1);

    // Reports in the regions' order, whatever order they are repaired in.
    FReports.assign(Regions.size(), {});
    std::vector<std::size_t> order(Regions.size());
    for (std::size_t i = 0; i < Regions.size(); ++i) {
        order[i] = i;
        TRegionReport& report = FReports[i];
        report.Rect = Regions[i].Rect;
        report.Outcome = TOutcome::NoSource;
        report.Radius = InscribedRadius(damage, Regions[i]);
        // A negative radius signals failure, and the whole job stops with false.
        if (report.Radius < 0)
            return false;
        report.Route = RouteFor(report.Radius, FThresholds);
    }
    // Thin areas first, then medium and large: each repaired one is a source for the next.
    if (FOptions.Mode == TMode::Auto)
        std::stable_sort(order.begin(), order.end(), [&](std::size_t A, std::size_t B) {
            return FReports[A].Route < FReports[B].Route;
        });
    for (const std::size_t i : order) {
        const TDamageRegion& region = Regions[i];
        TRegionReport& report = FReports[i];
        // Smooth mode and thin regions in Auto mode are filled smoothly. Other Auto regions are
        // pasted, and every other mode goes through RepairRegion with one selected candidate.
        const bool smooth = FOptions.Mode == TMode::Smooth ||
                            (FOptions.Mode == TMode::Auto && report.Route == TRepairRoute::Thin);
        if (smooth) {
            SmoothRegion(region, damage, before, report);
        } else if (FOptions.Mode == TMode::Auto) {
            if (!PasteRegion(region, damage, before, bad, report))
                return false;
            // No place at any scale (the region covers most of the picture): continuing its
            // surroundings is still better than leaving it as it was.
            if (!report.Applied() && report.RimCount > 0) {
                // The report keeps the searched rim's counts.
                const std::int32_t rim = report.RimCount, interior = report.InteriorCount;
                // SmoothRegion sets Fill, Outcome and both counts, so the counts from the search
                // are restored after it.
                SmoothRegion(region, damage, before, report);
                report.RimCount = rim, report.InteriorCount = interior;
            }
        } else if (!RepairRegion(region, before, bad, report)) {
            return false;
        }
        // This runs whatever the outcome, so even an unfilled region counts as known pixels for
        // the regions after it.
        mark(region, 0); // a source for the regions after it
    }
    return true;
}

void TRepairJob::SmoothRegion(const TDamageRegion& Region, const TDamageMask& Damage,
                              TGXPixelBuffer& Before, TRegionReport& Report) {
    const TGXStopwatch start;
    Report.Fill = TFill::Smooth;
    Report.InteriorCount = static_cast<std::int32_t>(Region.Pixels.size());
    Report.RimCount = 0;
    // The smooth fill's work grows with the area's depth: deeper than a few seconds' worth, the
    // membrane (linear in the area) continues the surroundings instead.
    const bool filled = FOptions.Mode == TMode::Auto && Report.Radius > kDeepestSmoothFill
                            ? MembraneFill(FPicture, Damage, Region)
                            : SmoothFill(FPicture, Damage, Region, Report.Radius);
    if (filled) {
        Report.Outcome = TOutcome::Filled;
        // Only a successful fill is copied into Before, so later searches see the filled pixels.
        Before.CopyRect(Region.Rect.Left, Region.Rect.Top, FPicture, Region.Rect);
    } else {
        Report.Outcome = TOutcome::NoSurroundings;
    }
    // Fill time goes to the transfer total, not the search total.
    FTransferSeconds += start.Seconds();
}

void TRepairJob::MarkRegion(TAreaCorrelator& Correlator, const TDamageRegion& Region,
                            TRegionReport& Report) {
    for (const TGXPoint& p : Region.Pixels)
        Correlator.SetDefectPixel(p.X, p.Y, 1);
    // BuildAreas must follow the defect pixels before the rim and interior counts are read.
    Correlator.BuildAreas();
    Report.RimCount = Correlator.Rim().Count();
    Report.InteriorCount = Correlator.Interior().Count();
    Report.Outcome = TOutcome::NoSource;
}

bool TRepairJob::SearchRegion(TAreaCorrelator& Correlator, TRegionReport& Report) {
    const TGXStopwatch searchStart;
    // A failed search returns false before its time or phase statistics are added.
    if (!Correlator.Search(nullptr, FOptions.Threads, FOptions.Method))
        return false;
    FSearchSeconds += searchStart.Seconds();
    const TCandidateSearch::TStatistics& phases = Correlator.SearchStatistics();
    FStatistics.PrepareSeconds += phases.PrepareSeconds;
    FStatistics.CoarseSeconds += phases.CoarseSeconds;
    FStatistics.ClimbSeconds += phases.ClimbSeconds;
    FStatistics.Evaluations += phases.Evaluations;
    // Candidates are appended to the report in the list's order.
    for (int i = 0; i < Correlator.CandidateCount(); ++i) {
        const TElite& list = *Correlator.Candidates();
        Report.Candidates.push_back({list.Position(i), list.Orientation(i), list.Score(i)});
    }
    return true;
}

void TRepairJob::SetUnfilledOutcome(const TAreaCorrelator& Correlator, TRegionReport& Report) {
    // The checks run in priority order. No rim means NoSurroundings. A non-positive offset range
    // means no offset fits, which gives TooLarge. Some candidates, though not the one asked for,
    // give FewerCandidates.
    if (Report.RimCount == 0)
        Report.Outcome = TOutcome::NoSurroundings;
    else if (Correlator.OffsetRangeX() <= 0 || Correlator.OffsetRangeY() <= 0)
        Report.Outcome = TOutcome::TooLarge;
    else if (!Report.Candidates.empty())
        Report.Outcome = TOutcome::FewerCandidates;
    else
        Report.Outcome = TOutcome::NoSource;
}

bool TRepairJob::RepairRegion(const TDamageRegion& Region, TGXPixelBuffer& Before, TBadRegion& Bad,
                              TRegionReport& Report) {
    TAreaCorrelator correlator(Region.Rect, kGridStep, &Bad, FPicture, Before, kRimRadiusSq);
    MarkRegion(correlator, Region, Report);
    if (!SearchRegion(correlator, Report))
        return false;
    const TGXStopwatch transferStart;
    // Rim outliers are removed after the search and before a candidate is selected and applied.
    correlator.RemoveRimOutliers(kOutlierShare);
    if (correlator.CanSelect(FOptions.Candidate)) {
        correlator.Select(FOptions.Candidate);
        // The copy into Before runs whether or not ApplyCurrent reported success; only the outcome
        // depends on it.
        if (correlator.ApplyCurrent(kDegree, TTransferType::PerChannel, true))
            Report.Outcome = TOutcome::Filled;
        // The repaired picture is the source for the regions after this one.
        Before.CopyRect(Region.Rect.Left, Region.Rect.Top, FPicture, Region.Rect);
    } else {
        SetUnfilledOutcome(correlator, Report);
    }
    FTransferSeconds += transferStart.Seconds();
    return true;
}

bool TRepairJob::PasteRegion(const TDamageRegion& Region, const TDamageMask& Damage,
                             TGXPixelBuffer& Before, TBadRegion& Bad, TRegionReport& Report) {
    // The search compares a ring of good pixels around the area; the area is filled as given.
    const TDamageRegion searched = GrownRegion(Region, FOptions.SearchGrow, FPicture.GetBounds());
    TPasteOptions options;
    if (Report.Route == TRepairRoute::Large) {
        // Blending whole objects' worth of candidates only smears: the best one, seamlessly.
        options.MaxSources = 1;
        options.MaxTransport = 0;
    }
    bool filled = false;
    int level = 0;
    TOutcome unfilled = TOutcome::NoSource;
    {
        TAreaCorrelator correlator(searched.Rect, kGridStep, &Bad, FPicture, Before, kRimRadiusSq);
        MarkRegion(correlator, searched, Report);
        // The search's work grows with the picture's size times the rim's: a long rim is
        // searched at a scale where that stays affordable (each halving divides it by eight).
        for (double work = double(FPicture.Width()) * FPicture.Height() * Report.RimCount;
             work > FOptions.FullSearchWork; work /= 8)
            ++level;
        // A full-scale search runs only at level 0. Otherwise the correlator still supplies the
        // unfilled outcome.
        if (level == 0) {
            if (!SearchRegion(correlator, Report))
                return false;
            std::vector<TPasteSource> sources;
            // Candidates ranked before FOptions.Candidate are skipped, and a negative value counts
            // as 0. With Candidate 1 and five candidates, sources 1 to 4 are pasted.
            for (std::size_t i = std::size_t(std::max(FOptions.Candidate, 0));
                 i < Report.Candidates.size(); ++i)
                sources.push_back(
                    {Report.Candidates[i].Position, Report.Candidates[i].Orientation});
            const TGXStopwatch transferStart;
            filled =
                PasteSources(FPicture, Damage, Region, correlator.DefectRect(), sources, options);
            FTransferSeconds += transferStart.Seconds();
        }
        // The outcome is taken while the correlator still exists and is kept in unfilled for the
        // case where the coarse pass also fails.
        if (!filled) {
            SetUnfilledOutcome(correlator, Report);
            unfilled = Report.Outcome;
        }
    } // the full-size places (128 bytes a pixel of the area) go before a coarser search
    // No usable place at full size (the area is too large, or every place touches damage):
    // places for the picture at a coarser scale, pasted the same way.
    if (!filled && Report.RimCount > 0)
        filled =
            PasteFromCoarserScale(Region, searched, Damage, std::max(level, 1), options, Report);
    // A successful paste is marked as Filled and Paste and copied into Before, so later regions
    // can use it as a source.
    if (filled) {
        Report.Outcome = TOutcome::Filled;
        Report.Fill = TFill::Paste;
        Before.CopyRect(Region.Rect.Left, Region.Rect.Top, FPicture, Region.Rect);
    } else {
        Report.Outcome = unfilled;
    }
    return true;
}

bool TRepairJob::PasteFromCoarserScale(const TDamageRegion& Region, const TDamageRegion& Searched,
                                       const TDamageMask& Damage, int FirstLevel,
                                       const TPasteOptions& Options, TRegionReport& Report) {
    constexpr int kLevels = 6;
    constexpr std::int32_t kSmallestCoarseSide = 32;
    TGXPixelBuffer coarse;
    const TGXPixels* finer = &FPicture;
    // Each level is built from the previous one, so level L halves the picture's sides L times.
    for (int level = 1; level <= kLevels; ++level) {
        // Each level halves the one before it: a coarse pixel is the mean of its four.
        TGXPixelBuffer next;
        // Odd sides round up, for example 101 becomes 51. The last coarse column then averages
        // only the pixels that exist.
        const std::int32_t w = (finer->Width() + 1) / 2, h = (finer->Height() + 1) / 2;
        // Once a side would drop below 32, the pyramid ends without a paste.
        if (w < kSmallestCoarseSide || h < kSmallestCoarseSide)
            return false;
        if (!next.SetFormatAndBounds(fmtBGR24, {0, 0, w, h}))
            return false;
        for (std::int32_t y = 0; y < h; ++y)
            for (std::int32_t x = 0; x < w; ++x) {
                int sum[3] = {}, count = 0;
                for (std::int32_t dy = 0; dy < 2; ++dy)
                    for (std::int32_t dx = 0; dx < 2; ++dx) {
                        const std::int32_t fx = 2 * x + dx, fy = 2 * y + dy;
                        if (fx >= finer->Width() || fy >= finer->Height())
                            continue;
                        const TBGRPixel& p = finer->Pixel(fx, fy);
                        sum[0] += p.B, sum[1] += p.G, sum[2] += p.R, ++count;
                    }
                // Each channel is rounded to the nearest mean: 10, 11, 11 and 11 sum to 43, and
                // (43 + 2) / 4 gives 11.
                next.Pixel(x, y) = {std::uint8_t((sum[0] + count / 2) / count),
                                    std::uint8_t((sum[1] + count / 2) / count),
                                    std::uint8_t((sum[2] + count / 2) / count)};
            }
        // After the swap, coarse holds the newest level and finer points at it for the next
        // halving, having started at the picture itself.
        coarse.Swap(next);
        finer = &coarse;
        // Never coarser than a picture of kSmallestCoarseSide pixels.
        if (level < FirstLevel && (w + 1) / 2 >= kSmallestCoarseSide &&
            (h + 1) / 2 >= kSmallestCoarseSide)
            continue;
        // The searched area at this scale: every coarse pixel holding one of it.
        const std::int32_t scale = 1 << level;
        TDamageMask marks;
        if (!marks.SetSize(w, h))
            return false;
        for (const TGXPoint& p : Searched.Pixels)
            marks.At(p.X / scale, p.Y / scale) = 1;
        const std::vector<TDamageRegion> parts = marks.Regions();
        // The search runs only while the searched area stays one 8-connected piece at this scale;
        // otherwise the next coarser level is tried.
        if (parts.size() != 1)
            continue;
        // A fresh bad-region buffer is sized to the coarse picture, since Bad has the full
        // picture's size.
        TBadRegion none;
        if (!none.SetSize(w, h))
            return false;
        TAreaCorrelator correlator(parts[0].Rect, kGridStep, &none, coarse, coarse, kRimRadiusSq);
        TRegionReport found;
        MarkRegion(correlator, parts[0], found);
        // A failed search ends the pyramid with false, which PasteRegion treats as not filled
        // rather than as a failed job.
        if (!SearchRegion(correlator, found))
            return false;
        std::vector<TPasteSource> sources;
        for (const TCandidate& c : found.Candidates)
            sources.push_back({{c.Position.X * scale, c.Position.Y * scale}, c.Orientation});
        const TGXRect& box = correlator.DefectRect();
        const TGXStopwatch transferStart;
        const bool pasted =
            PasteSources(FPicture, Damage, Region,
                         {box.Left * scale, box.Top * scale, box.Right * scale, box.Bottom * scale},
                         sources, Options);
        FTransferSeconds += transferStart.Seconds();
        if (pasted) {
            // The level is recorded only on success. A failed paste moves on to the next coarser
            // level.
            Report.CoarseLevel = level;
            return true;
        }
    }
    // Reached after the last of the six levels failed or was skipped.
    return false;
}
