#pragma once

#include "gxl/core/GXPixels.h"
#include "repair/engine/BadRegion.h"
#include "repair/engine/BorderArea8.h"
#include "repair/engine/CandidateSearch.h"
#include "repair/engine/Elite.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

class TProgressMeter;

// Ways of filling the defect from a source.
enum class TTransferType : int {
    Copy = 0,       // the source as it is
    Luminance = 1,  // one correction surface for all channels
    PerChannel = 2, // a correction surface per channel
};

// Candidate selectors besides a candidate number.
namespace CandidateSelect {
constexpr int First = -1;
constexpr int Previous = -2;
constexpr int Next = -3;
constexpr int Last = -4;
constexpr int DeleteCurrent = -5;
} // namespace CandidateSelect

// A defect (a mask over a rectangle of the picture) split into its rim, whose colours are
// trusted, and its interior, which is replaced; the search for source places that continue
// the rim best in eight orientations; and the transfer that fills the interior from one.
class TAreaCorrelator {
public:
    enum class TSearchMethod {
        Fast,      // the parallel search
        Reference, // the plain search, step by step as specified; same candidates
    };

    // BeforeImage is read for every comparison and as the source of pixels; ResultImage is
    // written by the transfer. Both cover the whole picture from (0, 0).
    TAreaCorrelator(const TGXRect& DefectRect, int GridStep, TBadRegion* BadRegion,
                    TGXPixels& ResultImage, const TGXPixels& BeforeImage, int RimRadiusSq);
    ~TAreaCorrelator();
    TAreaCorrelator(const TAreaCorrelator&) = delete;
    TAreaCorrelator& operator=(const TAreaCorrelator&) = delete;

    // Marks (image coordinates) a pixel of the defect (Value 1) or a good one (0).
    void SetDefectPixel(std::int32_t X, std::int32_t Y, std::uint8_t Value);
    bool IsDefectPixel(std::int32_t X, std::int32_t Y) const;
    // Splits the defect into rim and interior.
    void BuildAreas();
    // Weights of the interior pixels next to the rim, for feathering.
    void ComputeWeights();

    // Fills Candidates with the best source places. False when the memory for the search
    // could not be had (no candidates then).
    bool Search(TProgressMeter* Progress = nullptr, int Threads = 0,
                TSearchMethod Method = TSearchMethod::Fast);
    // Where the time of the last fast search went.
    const TCandidateSearch::TStatistics& SearchStatistics() const { return FSearchStatistics; }
    // The correlation of the rim with the source at top-left (X, Y) in orientation K, taking
    // every Stride-th rim pixel; false when a sample lies outside the picture or on a bad one.
    bool SampleCorrelation(std::int32_t X, std::int32_t Y, std::int32_t Stride, int K,
                           double& Value) const;
    // True when the source at (X, Y) in orientation K would fill the interior from a pixel the
    // user marked as bad: such a source is never offered.
    bool SourceTouchesMarks(std::int32_t X, std::int32_t Y, int K) const;
    // The orientation in which the source rectangle's top-left matches the rim best.
    int BestOrientation(const TGXRect& SourceRect) const;

    // Drops the rim pixels of a colour cluster holding at most Share of the rim.
    void RemoveRimOutliers(double Share);
    // Replaces the interior from the source at Offset in Orientation.
    void TransferPatch(TGXPoint Offset, int Orientation, bool Feather, TTransferType Type,
                       int Degree);
    // Transfers the current candidate; false without one.
    bool ApplyCurrent(int Degree, TTransferType Type, bool Feather);

    bool CanSelect(int N) const;
    void Select(int N);
    void DeleteCandidate(int Index);
    int CandidateCount() const { return FCandidates ? FCandidates->Count() : 0; }
    int CurrentIndex() const { return FCurrentIndex; }
    // The picture around the defect as it is when first asked for, cached per candidate
    // (N = -1: the current one); null when there is no such candidate.
    const TGXPixelBuffer* CandidateThumbnail(int N);
    void SetThumbnailSize(int Size) { FThumbnailSize = Size; }

    const TElite* Candidates() const { return FCandidates.get(); }
    const TBorderArea8& Rim() const { return FRim; }
    const TBorderArea8& Interior() const { return FInterior; }
    const TGXRect& DefectRect() const { return FDefectRect; }
    const TGXRect& ImageRect() const { return FImageRect; }
    std::int32_t OffsetRangeX() const { return FOffsetRangeX; }
    std::int32_t OffsetRangeY() const { return FOffsetRangeY; }
    int GridStep() const { return FGridStep; }
    const TGXPixels& BeforeImage() const { return FBeforeImage; }
    const TBadRegion* BadRegion() const { return FBadRegion; }

    // Capacities of the candidate lists.
    static int CandidateCapacity(const TGXRect& ImageRect);
    static int CoarseCapacity(std::int32_t OffsetRangeX, std::int32_t OffsetRangeY);
    // The coarse pass takes every Stride-th rim pixel (at least 1).
    static std::int32_t CoarseStride(std::int32_t RimCount);

private:
    void MarkRim(bool Set);

    TGXRect FDefectRect;
    std::vector<std::uint8_t> FDefectMask; // row-major over the defect rectangle
    int FRimRadiusSq;
    int FGridStep;
    TGXRect FImageRect;
    const TGXPixels& FBeforeImage;
    TGXPixels& FResultImage;
    TBadRegion* FBadRegion;
    std::int32_t FOffsetRangeX;
    std::int32_t FOffsetRangeY;
    TBorderArea8 FRim;
    TBorderArea8 FInterior;
    std::unique_ptr<TElite> FCandidates;
    int FCurrentIndex = 0;
    int FThumbnailSize = 0;
    TCandidateSearch::TStatistics FSearchStatistics;
    bool FHasMarks = false; // the bad region holds marks of the user's (during a search)
};

// Round to nearest, halves to even.
inline double RoundEven(double Value) {
    return std::nearbyint(Value);
}
