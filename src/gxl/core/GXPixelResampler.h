#pragma once

#include "gxl/core/GXPixels.h"

#include <cstdint>
#include <vector>

// sin(πx) / (πx), 1 at 0; worked out in long double, handed back as a double.
double Sinc(double X);

// A separable filter kernel for one resampling.
class TPixelResampler {
public:
    virtual ~TPixelResampler() = default;
    // Whether totals are clipped to 0..255 before they are stored.
    virtual bool ClampsResult() const { return false; }
    virtual double Evaluate(double X) const = 0;
    virtual double Radius() const = 0;
};

// Sinc shaped by a window that is 0 from the radius on.
class TWindowedSincResampler : public TPixelResampler {
public:
    bool ClampsResult() const override { return true; }
    double Evaluate(double X) const override;
    double Radius() const override { return FRadius; }
    virtual double WindowAt(double X) const = 0;

protected:
    double FRadius = 3.0;
};

// Lanczos of radius 3: sinc(x) · sinc(x / 3) on (-3, 3).
class TLanczosResampler : public TWindowedSincResampler {
public:
    double WindowAt(double X) const override { return Sinc(X / FRadius); }
};

// One tap: a source column or row and its weight in 1/256.
struct TClusterEntry {
    std::int32_t Pos = 0;
    std::int32_t Weight = 0;

    friend bool operator==(const TClusterEntry&, const TClusterEntry&) = default;
};
// The taps of one destination column or row; the weights add up to 256.
using TCluster = std::vector<TClusterEntry>;
// One cluster per computed destination column or row, the first clipped one first.
using TMappingTable = std::vector<TCluster>;

// Maps the source span [SrcLo, SrcHi) onto the destination span [DstLo, DstHi) and gives the
// clusters of [ClipLo, ClipHi). Empty when there is no source or no destination; taps outside
// the source repeat its edge.
TMappingTable MakeMappingTable(std::int32_t DstLo, std::int32_t DstHi, std::int32_t ClipLo,
                               std::int32_t ClipHi, std::int32_t SrcLo, std::int32_t SrcHi,
                               const TPixelResampler& Kernel);

// Scales SrcRect of Src onto DstRect of Dst, writing only inside DstClip ∩ Dst's bounds; both
// fmtBGR24. Rows are shared among Threads threads (0: every core) with the same result for any
// count. False when the formats differ from fmtBGR24, SrcRect is not inside Src, or the work
// memory can't be had; nothing to write is success.
[[nodiscard]] bool ResampleRect(TGXPixels& Dst, const TGXRect& DstRect, const TGXRect& DstClip,
                                const TGXPixels& Src, const TGXRect& SrcRect,
                                const TPixelResampler& Kernel, int Threads = 0);

// Whether ResampleRect may use the processor's vector units where it has them (the default);
// the results are the same either way. For tests and comparisons.
void GXSetResamplerVectorUnits(bool Allowed);
