/*
 * Splits a defect mask over a rectangle of the picture into rim pixels and interior pixels, then
 * looks for source places whose pixels continue the rim, and fills the interior from the chosen
 * one. BuildAreas fills FRim and FInterior, which every later step reads. Search recomputes the
 * feathering weights, starts a fresh candidate list and passes itself and that list to a search
 * object. ApplyCurrent, Select and CandidateThumbnail then browse the list. During Search the bad
 * region carries kSearchRim on the defect's own rim, so SampleCorrelation, which rejects any
 * nonzero byte, can never pick the rim as its own source.
 */
#include "repair/engine/AreaCorrelator.h"

#include "gxl/core/GXParallel.h"
#include "repair/engine/Approximation.h"
#include "repair/engine/ApproximationBGR.h"
#include "repair/engine/CandidateSearch.h"
#include "repair/engine/Correlator.h"
#include "repair/engine/KMean.h"
#include "repair/engine/ProgressMeter.h"
#include "repair/engine/ReferenceSearch.h"

#include <algorithm>
#include <new>

namespace {

double Clip255(double Value) {
    return std::clamp(Value, 0.0, 255.0);
}

// Clamping before the cast keeps the byte from wrapping: 300.4 becomes 255 and -3 becomes 0.
std::uint8_t RoundToByte(double Value) {
    return static_cast<std::uint8_t>(RoundEven(Clip255(Value)));
}

// The three samples of a pixel pair, red first.
void AddPair(TCorrelator& Correlator, const TBGRPixel& Candidate, const TBGRPixel& Rim) {
    Correlator.Add(Candidate.R, Rim.R);
    Correlator.Add(Candidate.G, Rim.G);
    Correlator.Add(Candidate.B, Rim.B);
}

} // namespace

// Negative rectangle sizes give an empty mask, and the grid step is at least 1. The offset ranges
// are the image size minus the defect size: an image 100 wide with a defect 20 wide gives 80. A
// range of zero or less makes Search return with no candidates.
TAreaCorrelator::TAreaCorrelator(const TGXRect& DefectRect, int GridStep, TBadRegion* BadRegion,
                                 TGXPixels& ResultImage, const TGXPixels& BeforeImage,
                                 int RimRadiusSq)
    : FDefectRect(DefectRect),
      FDefectMask(static_cast<std::size_t>(std::max(DefectRect.Width(), 0)) *
                  static_cast<std::size_t>(std::max(DefectRect.Height(), 0))),
      FRimRadiusSq(RimRadiusSq),
      FGridStep(std::max(GridStep, 1)), FImageRect{0, 0, BeforeImage.Width(), BeforeImage.Height()},
      FBeforeImage(BeforeImage), FResultImage(ResultImage), FBadRegion(BadRegion),
      FOffsetRangeX(BeforeImage.Width() - DefectRect.Width()),
      FOffsetRangeY(BeforeImage.Height() - DefectRect.Height()), FRim(DefectRect),
      FInterior(DefectRect) {}

TAreaCorrelator::~TAreaCorrelator() = default;

// Pixels outside the rectangle are ignored. For a rectangle at Left 10, Top 5, Width 20, pixel
// (12, 7) lands at index 2·20 + 2 = 42.
void TAreaCorrelator::SetDefectPixel(std::int32_t X, std::int32_t Y, std::uint8_t Value) {
    if (FDefectRect.Contains(X, Y))
        FDefectMask[std::size_t(Y - FDefectRect.Top) * std::size_t(FDefectRect.Width()) +
                    std::size_t(X - FDefectRect.Left)] = Value;
}

bool TAreaCorrelator::IsDefectPixel(std::int32_t X, std::int32_t Y) const {
    return FDefectRect.Contains(X, Y) &&
           FDefectMask[std::size_t(Y - FDefectRect.Top) * std::size_t(FDefectRect.Width()) +
                       std::size_t(X - FDefectRect.Left)] != 0;
}

// A defect pixel joins the rim when some pixel within squared distance FRimRadiusSq is good. That
// pixel is either a non-defect pixel inside the rectangle or any pixel outside the rectangle that
// still lies in the picture. Positions beyond the picture's edge never make a pixel rim. Entries
// are stored relative to the rectangle's top-left.
void TAreaCorrelator::BuildAreas() {
    FRim.Clear();
    FInterior.Clear();
    // The small addend keeps a perfect square such as 9 at r = 3. For 10, r is also 3 and the disc
    // test below trims the corners of the square.
    const int r = static_cast<int>(std::sqrt(double(FRimRadiusSq)) + 0.001);
    const std::int32_t left = FDefectRect.Left, top = FDefectRect.Top;
    for (std::int32_t x = 0; x < FDefectRect.Width(); ++x) {
        for (std::int32_t y = 0; y < FDefectRect.Height(); ++y) {
            if (!IsDefectPixel(x + left, y + top))
                continue;
            bool rim = false;
            // The loops stop at the first good pixel found, so each assignment to rim is final
            // once it is true.
            for (int i = x - r; i <= x + r && !rim; ++i) {
                for (int j = y - r; j <= y + r && !rim; ++j) {
                    if ((i - x) * (i - x) + (j - y) * (j - y) > FRimRadiusSq)
                        continue;
                    const std::int32_t ix = i + left, iy = j + top;
                    if (FDefectRect.Contains(ix, iy))
                        rim = !IsDefectPixel(ix, iy);
                    else
                        rim = FImageRect.Contains(ix, iy);
                }
            }
            (rim ? FRim : FInterior).Add(x, y);
        }
    }
}

// RimWeight of an interior pixel is the weight sum of its rim neighbours, with 2 for a shared edge
// and 1 for a diagonal. InnerWeight counts only interior neighbours that have no rim neighbour
// themselves. Example: rim above and above-left gives RimWeight 3; with deep interior below and
// below-left, InnerWeight is also 3, so blending is half and half.
void TAreaCorrelator::ComputeWeights() {
    // Which list holds each pixel of the defect rectangle: a lookup instead of a scan.
    const std::int32_t w = FDefectRect.Width(), h = FDefectRect.Height();
    // A value of -1 means the cell holds no interior pixel; otherwise it holds that pixel's index
    // in FInterior.
    std::vector<std::int32_t> interiorAt(std::size_t(w) * std::size_t(h), -1);
    std::vector<std::uint8_t> rimAt(std::size_t(w) * std::size_t(h), 0);
    for (std::int32_t i = 0; i < FRim.Count(); ++i)
        rimAt[std::size_t(FRim.Entry(i, 0).Y) * w + FRim.Entry(i, 0).X] = 1;
    for (std::int32_t i = 0; i < FInterior.Count(); ++i) {
        // Resetting here keeps a second call from adding onto the weights of the first.
        FInterior.Flags(i).RimWeight = 0;
        FInterior.Flags(i).InnerWeight = 0;
        interiorAt[std::size_t(FInterior.Entry(i, 0).Y) * w + FInterior.Entry(i, 0).X] = i;
    }
    // Visits the up to eight neighbours that lie inside the defect rectangle, passing their cell
    // index and weight.
    const auto neighbours = [&](std::int32_t Index, auto Visit) {
        const TPlace8Entry& p = FInterior.Entry(Index, 0);
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                const std::int32_t x = p.X + dx, y = p.Y + dy;
                if ((dx || dy) && x >= 0 && x < w && y >= 0 && y < h)
                    Visit(std::size_t(y) * w + x, (dx == 0 || dy == 0) ? 2 : 1);
            }
    };
    for (std::int32_t i = 0; i < FInterior.Count(); ++i)
        neighbours(i, [&](std::size_t at, int weight) {
            if (rimAt[at])
                FInterior.Flags(i).RimWeight += weight;
        });
    // This pass must follow the first complete pass, because it reads the RimWeight of
    // neighbouring pixels.
    for (std::int32_t i = 0; i < FInterior.Count(); ++i) {
        if (FInterior.RimWeight(i) <= 0)
            continue;
        neighbours(i, [&](std::size_t at, int weight) {
            const std::int32_t other = interiorAt[at];
            if (other >= 0 && FInterior.RimWeight(other) == 0)
                FInterior.Flags(i).InnerWeight += weight;
        });
    }
}

// Example: a 1000 × 800 picture gives √900 = 30 candidates.
int TAreaCorrelator::CandidateCapacity(const TGXRect& ImageRect) {
    return static_cast<int>(
        RoundEven(std::sqrt((double(ImageRect.Width()) + ImageRect.Height()) / 2.0)));
}

// Example: offset ranges 80 × 45 give √3600 = 60.
int TAreaCorrelator::CoarseCapacity(std::int32_t OffsetRangeX, std::int32_t OffsetRangeY) {
    return static_cast<int>(RoundEven(std::sqrt(double(OffsetRangeX) * double(OffsetRangeY))));
}

// Example: 100 rim pixels give a stride of 5. A single rim pixel gives 0.5, which rounds to even 0
// and is raised to 1.
std::int32_t TAreaCorrelator::CoarseStride(std::int32_t RimCount) {
    return std::max<std::int32_t>(
        1, static_cast<std::int32_t>(RoundEven(std::sqrt(double(RimCount)) / 2)));
}

// Only the kSearchRim bit is set or cleared, so the user's kMarked bit survives. Rim entries are
// addressed by image coordinates, and those beyond the region are skipped.
void TAreaCorrelator::MarkRim(bool Set) {
    if (!FBadRegion)
        return;
    for (std::int32_t i = 0; i < FRim.Count(); ++i) {
        const TPlace8Entry& p = FRim.Entry(i, 0);
        if (p.ImageX >= 0 && p.ImageY >= 0 && p.ImageX < FBadRegion->Width() &&
            p.ImageY < FBadRegion->Height()) {
            std::uint8_t& flags = FBadRegion->At(p.ImageX, p.ImageY);
            flags = Set ? (flags | TBadRegion::kSearchRim) : (flags & ~TBadRegion::kSearchRim);
        }
    }
}

bool TAreaCorrelator::Search(TProgressMeter* Progress, int Threads, TSearchMethod Method) {
    ComputeWeights();
    // Each search replaces the list, which discards earlier candidates and their thumbnails.
    FCandidates = std::make_unique<TElite>(CandidateCapacity(FImageRect));
    FCurrentIndex = 0;
    // Caches whether any user mark exists, so SourceTouchesMarks can skip its scan when there is
    // none.
    FHasMarks = FBadRegion && FBadRegion->HasMarks(GXThreadCount(Threads));
    // The defect's own rim must never be its source; the mark goes on every way out.
    MarkRim(true);
    // The destructor runs on every return and while an exception leaves Search. It resets the
    // progress maximum and clears the rim bits.
    struct TUnmark {
        TAreaCorrelator* Self;
        TProgressMeter* Progress;
        ~TUnmark() {
            if (Progress)
                Progress->SetMaximum(0);
            Self->MarkRim(false);
        }
    } unmark{this, Progress};

    if (FOffsetRangeX <= 0 || FOffsetRangeY <= 0 || FRim.Count() == 0)
        return true; // no place to take a source from
    // Grid columns times eight orientations. Example: range 80 with step 3 gives (79 / 3 + 1) · 8
    // = 27 · 8 = 216.
    if (Progress)
        Progress->SetMaximum(((FOffsetRangeX - 1) / FGridStep + 1) * 8);
    try {
        if (Method == TSearchMethod::Reference)
            TReferenceSearch(*this, *FCandidates, Progress).Run();
        else {
            TCandidateSearch search(*this, *FCandidates, Progress, Threads);
            search.Run();
            FSearchStatistics = search.Statistics();
        }
    } catch (const std::bad_alloc&) {
        FCandidates = std::make_unique<TElite>(0);
        return false;
    }
    return true;
}

// (X, Y) is the source's top-left. Entry (i, K) places rim pixel i in orientation K relative to
// it, and entry (i, 0) gives the target's image position. A single sample outside the picture or
// on any nonzero bad byte rejects the whole place.
bool TAreaCorrelator::SampleCorrelation(std::int32_t X, std::int32_t Y, std::int32_t Stride, int K,
                                        double& Value) const {
    TCorrelator correlator;
    Stride = std::max(Stride, 1);
    for (std::int32_t i = 0; i < FRim.Count(); i += Stride) {
        const TPlace8Entry& target = FRim.Entry(i, 0);
        const std::int32_t sx = X + FRim.Entry(i, K).X, sy = Y + FRim.Entry(i, K).Y;
        if (!FImageRect.Contains(sx, sy) || (FBadRegion && FBadRegion->At(sx, sy) != 0))
            return false;
        AddPair(correlator, FBeforeImage.Pixel(sx, sy),
                FBeforeImage.Pixel(target.ImageX, target.ImageY));
    }
    Value = correlator.Value();
    return true;
}

// Checks only the interior sources and only the user's bit, so rim marks of a running search never
// trigger it. Sources outside the picture are ignored. Outside a search FHasMarks is false unless
// set by an earlier Search, so the answer then depends on that search.
bool TAreaCorrelator::SourceTouchesMarks(std::int32_t X, std::int32_t Y, int K) const {
    if (!FHasMarks || !FBadRegion)
        return false;
    for (std::int32_t i = 0; i < FInterior.Count(); ++i) {
        const std::int32_t sx = X + FInterior.Entry(i, K).X, sy = Y + FInterior.Entry(i, K).Y;
        if (FImageRect.Contains(sx, sy) && (FBadRegion->At(sx, sy) & TBadRegion::kMarked))
            return true;
    }
    return false;
}

// Unlike SampleCorrelation, this uses every rim pixel, skips pairs outside the picture instead of
// rejecting them, and ignores the bad region. The strict comparison keeps the lowest k on ties,
// and 0 is returned if no value exceeds -1.
int TAreaCorrelator::BestOrientation(const TGXRect& SourceRect) const {
    int best = 0;
    double bestValue = -1.0;
    for (int k = 0; k < 8; ++k) {
        TCorrelator correlator;
        for (std::int32_t i = 0; i < FRim.Count(); ++i) {
            const TPlace8Entry& target = FRim.Entry(i, 0);
            const std::int32_t sx = SourceRect.Left + FRim.Entry(i, k).X;
            const std::int32_t sy = SourceRect.Top + FRim.Entry(i, k).Y;
            if (FImageRect.Contains(target.ImageX, target.ImageY) && FImageRect.Contains(sx, sy))
                AddPair(correlator, FBeforeImage.Pixel(sx, sy),
                        FBeforeImage.Pixel(target.ImageX, target.ImageY));
        }
        const double value = correlator.Value();
        if (value > bestValue) {
            bestValue = value;
            best = k;
        }
    }
    return best;
}

// Clusters the rim's colours in the result image into two clusters, seeded with the first two
// entries. The smallest cluster by CentroidPixels is dropped when it holds no more than Share of
// the rim. Example: 200 rim pixels with Share 0.1 drop a cluster of 15 but keep one of 25.
void TAreaCorrelator::RemoveRimOutliers(double Share) {
    TKMean clusters(FRim.Count());
    for (std::int32_t i = 0; i < FRim.Count(); ++i) {
        const TPlace8Entry& p = FRim.Entry(i, 0);
        if (FImageRect.Contains(p.ImageX, p.ImageY))
            clusters.AddColor(ColorToInt(FResultImage.Pixel(p.ImageX, p.ImageY)));
    }
    if (clusters.EntryCount() < 2)
        return; // one colour: nothing stands out
    clusters.AddCentroid(true, clusters.EntryColor(0));
    clusters.AddCentroid(true, clusters.EntryColor(1));
    clusters.IterateUntilStable();

    int smallest = 0;
    for (int j = 1; j < clusters.CentroidCount(); ++j)
        if (clusters.CentroidPixels(j) < clusters.CentroidPixels(smallest))
            smallest = j;
    if (FRim.Count() * Share < clusters.CentroidPixels(smallest))
        return;

    // Removal goes by colour, so every rim pixel sharing an outlier colour is removed; sorting
    // allows the binary search below.
    std::vector<std::uint32_t> outliers;
    for (int e = 0; e < clusters.EntryCount(); ++e)
        if (clusters.EntryCluster(e) == smallest)
            outliers.push_back(clusters.EntryColor(e));
    std::sort(outliers.begin(), outliers.end());
    for (std::int32_t i = 0; i < FRim.Count(); ++i) {
        const TPlace8Entry& p = FRim.Entry(i, 0);
        if (FImageRect.Contains(p.ImageX, p.ImageY) &&
            std::binary_search(outliers.begin(), outliers.end(),
                               ColorToInt(FResultImage.Pixel(p.ImageX, p.ImageY))))
            FRim.SetRemoved(i);
    }
    FRim.Compact();
}

// The source of each place is Offset plus its entry in Orientation. Copy and PerChannel can
// feather the pixels touching the rim; Luminance never does. Fits take rectangle-relative
// coordinates, row first.
void TAreaCorrelator::TransferPatch(TGXPoint Offset, int Orientation, bool Feather,
                                    TTransferType Type, int Degree) {
    const auto inside = [&](std::int32_t X, std::int32_t Y) {
        return FImageRect.Contains(X, Y);
    };
    const auto sourceOf = [&](const TBorderArea8& Area, std::int32_t Index) {
        const TPlace8Entry& e = Area.Entry(Index, Orientation);
        return TGXPoint{Offset.X + e.X, Offset.Y + e.Y};
    };
    // Writes Colour(index, place, source colour) into every interior pixel whose source and
    // target lie in the picture; the others keep their pixels.
    const auto fillInterior = [&](auto Colour) {
        for (std::int32_t i = 0; i < FInterior.Count(); ++i) {
            const TPlace8Entry& t = FInterior.Entry(i, 0);
            const TGXPoint s = sourceOf(FInterior, i);
            if (inside(s.X, s.Y) && inside(t.ImageX, t.ImageY))
                FResultImage.Pixel(t.ImageX, t.ImageY) = Colour(i, t, FBeforeImage.Pixel(s.X, s.Y));
        }
    };
    // Calls Add(place, rim colour, source colour) for every rim pixel; both colours are null
    // where the rim pixel or its source lies outside the picture.
    const auto forEachRimPair = [&](auto Add) {
        for (std::int32_t i = 0; i < FRim.Count(); ++i) {
            const TPlace8Entry& r = FRim.Entry(i, 0);
            const TGXPoint s = sourceOf(FRim, i);
            const bool both = inside(r.ImageX, r.ImageY) && inside(s.X, s.Y);
            Add(r, both ? &FBeforeImage.Pixel(r.ImageX, r.ImageY) : nullptr,
                both ? &FBeforeImage.Pixel(s.X, s.Y) : nullptr);
        }
    };
    // A feathered pixel of the first ring keeps part of its own colour.
    const auto blend = [&](std::int32_t Index, const TPlace8Entry& Target, const double* Value) {
        const double rimWeight = FInterior.RimWeight(Index);
        const double innerWeight = FInterior.InnerWeight(Index);
        const TBGRPixel own = FBeforeImage.Pixel(Target.ImageX, Target.ImageY);
        const double target[3] = {double(own.B), double(own.G), double(own.R)};
        std::uint8_t out[3];
        for (int c = 0; c < 3; ++c)
            out[c] = static_cast<std::uint8_t>(RoundEven(
                (target[c] * rimWeight + Value[c] * innerWeight) / (rimWeight + innerWeight)));
        return TBGRPixel{out[0], out[1], out[2]};
    };

    switch (Type) {
    case TTransferType::Copy:
        fillInterior([&](std::int32_t i, const TPlace8Entry& t, const TBGRPixel& from) {
            const double value[3] = {double(from.B), double(from.G), double(from.R)};
            return Feather && FInterior.TouchesRim(i) ? blend(i, t, value) : from;
        });
        return;
    case TTransferType::Luminance: {
        TApproximation fit(FRim.Count(), Degree);
        forEachRimPair([&](const TPlace8Entry& r, const TBGRPixel* a, const TBGRPixel* b) {
            // The fit gets the difference of channel sums, rim minus source. Pairs outside the
            // picture still add a point, of value 0, at their place. Example: sums 390 and 360
            // give 30, which adds 10 to each channel below.
            fit.AddPoint(a ? (a->R + a->G + a->B) - (b->R + b->G + b->B) : 0.0, r.Y, r.X);
        });
        fit.Solve();
        fillInterior([&](std::int32_t, const TPlace8Entry& t, const TBGRPixel& from) {
            const double d = fit.Evaluate(t.Y, t.X) / 3;
            return TBGRPixel{RoundToByte(from.B + d), RoundToByte(from.G + d),
                             RoundToByte(from.R + d)};
        });
        return;
    }
    case TTransferType::PerChannel: {
        TApproximationBGR fit(FRim.Count(), Degree);
        forEachRimPair([&](const TPlace8Entry& r, const TBGRPixel* a, const TBGRPixel* b) {
            if (a)
                fit.AddPoint(double(a->B) - b->B, double(a->G) - b->G, double(a->R) - b->R, r.Y,
                             r.X);
            else
                fit.AddPoint(0, 0, 0, r.Y, r.X);
        });
        fit.Solve();
        // The corrections are clipped to 0..255 before rounding or blending.
        fillInterior([&](std::int32_t i, const TPlace8Entry& t, const TBGRPixel& from) {
            double dRed = 0, dGreen = 0, dBlue = 0;
            fit.Evaluate(t.Y, t.X, dRed, dGreen, dBlue);
            const double corrected[3] = {Clip255(from.B + dBlue), Clip255(from.G + dGreen),
                                         Clip255(from.R + dRed)};
            if (Feather && FInterior.TouchesRim(i))
                return blend(i, t, corrected);
            return TBGRPixel{static_cast<std::uint8_t>(RoundEven(corrected[0])),
                             static_cast<std::uint8_t>(RoundEven(corrected[1])),
                             static_cast<std::uint8_t>(RoundEven(corrected[2]))};
        });
        return;
    }
    }
}

bool TAreaCorrelator::ApplyCurrent(int Degree, TTransferType Type, bool Feather) {
    if (!FCandidates || FCurrentIndex < 0 || FCurrentIndex >= FCandidates->Count())
        return false;
    TransferPatch(FCandidates->Position(FCurrentIndex), FCandidates->Orientation(FCurrentIndex),
                  Feather, Type, Degree);
    return true;
}

// DeleteCurrent needs at least two candidates, so this selector can never empty the list. First
// and Previous are refused at index 0, and Next and Last at the final one.
bool TAreaCorrelator::CanSelect(int N) const {
    if (!FCandidates)
        return false;
    const int count = FCandidates->Count();
    switch (N) {
    case CandidateSelect::DeleteCurrent:
        return count > 1;
    case CandidateSelect::Last:
    case CandidateSelect::Next:
        return FCurrentIndex < count - 1;
    case CandidateSelect::Previous:
    case CandidateSelect::First:
        return FCurrentIndex > 0;
    default:
        return N >= 0 && N <= count - 1;
    }
}

// Select does not consult CanSelect. A plain number is stored unchecked, and ApplyCurrent and
// CandidateThumbnail reject it when it is out of range.
void TAreaCorrelator::Select(int N) {
    if (!FCandidates)
        return;
    const int count = FCandidates->Count();
    switch (N) {
    case CandidateSelect::DeleteCurrent:
        FCandidates->Delete(FCurrentIndex);
        FCurrentIndex = std::min(FCurrentIndex, FCandidates->Count() - 1);
        break;
    case CandidateSelect::Last:
        FCurrentIndex = count - 1;
        break;
    case CandidateSelect::Next:
        FCurrentIndex = std::min(FCurrentIndex + 1, count - 1);
        break;
    case CandidateSelect::Previous:
        FCurrentIndex = std::max(FCurrentIndex - 1, 0);
        break;
    case CandidateSelect::First:
        FCurrentIndex = 0;
        break;
    default:
        FCurrentIndex = N;
        break;
    }
}

// When the last candidate goes, the index becomes -1, which ApplyCurrent and CandidateThumbnail
// reject.
void TAreaCorrelator::DeleteCandidate(int Index) {
    if (!FCandidates)
        return;
    FCandidates->Delete(Index);
    FCurrentIndex = std::min(FCurrentIndex, FCandidates->Count() - 1);
}

// Renders a size × size square centred on the defect from the result image as it stands now, with
// white beyond the picture. Example: Left 50, Width 20 and size 64 start the square at x = 28.
const TGXPixelBuffer* TAreaCorrelator::CandidateThumbnail(int N) {
    if (N == -1)
        N = FCurrentIndex;
    if (!FCandidates || N < 0 || N >= FCandidates->Count())
        return nullptr;
    if (const TGXPixelBuffer* cached = FCandidates->Thumbnail(N))
        return cached;
    const std::int32_t size = std::max(FThumbnailSize, 0);
    auto bitmap = std::make_unique<TGXPixelBuffer>();
    if (!bitmap->SetFormatAndBounds(fmtBGR24, {0, 0, size, size}))
        return nullptr;
    const std::int32_t left = FDefectRect.Left - (size - FDefectRect.Width()) / 2;
    const std::int32_t top = FDefectRect.Top - (size - FDefectRect.Height()) / 2;
    for (std::int32_t j = 0; j < size; ++j)
        for (std::int32_t i = 0; i < size; ++i) {
            const std::int32_t x = left + i, y = top + j;
            bitmap->Pixel(i, j) =
                FImageRect.Contains(x, y) ? FResultImage.Pixel(x, y) : TBGRPixel{255, 255, 255};
        }
    FCandidates->SetThumbnail(N, std::move(bitmap));
    return FCandidates->Thumbnail(N);
}
