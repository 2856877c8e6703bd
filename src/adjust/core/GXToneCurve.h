#pragma once

#include "gxl/core/GXPixels.h"
#include "gxl/core/GXTypes.h"

#include <cstdint>
#include <vector>

// Brightness and contrast as one lookup table for the three channels alike: the straight line
// through two control points, clipped to 0..255.

// Entry i is the output for input i.
using TGXLUT = std::vector<std::uint16_t>;

// A piece of a tone curve between two points.
class TGXCurveSegment {
public:
    struct TPoint {
        double X = 0, Y = 0;
    };

    virtual ~TGXCurveSegment() = default;
    void SetStart(const TPoint& Point) {
        FStart = Point;
        Recalculate();
    }
    void SetEnd(const TPoint& Point) {
        FEnd = Point;
        Recalculate();
    }
    // Writes the outputs for the whole inputs from FromX (rounded up) to ToX.
    virtual void FillTable(int MaxValue, TGXLUT& Table, double ToX, double FromX) const = 0;

protected:
    virtual bool Recalculate() { return true; }

    TPoint FStart, FEnd;
};

// The straight line through the two points; a vertical one fills nothing.
class TGXLineSegment : public TGXCurveSegment {
public:
    void FillTable(int MaxValue, TGXLUT& Table, double ToX, double FromX) const override;
    // MaxValue above it, 0 below, else rounded half to even.
    static std::uint16_t ClampRound(double X, int MaxValue);

protected:
    bool Recalculate() override;

private:
    double FSlope = 0;
    double FIntercept = 0;
};

constexpr std::int32_t GX_E_FAIL = static_cast<std::int32_t>(0x80004005);

// The table of the line through exactly two Points, MaxValue + 1 entries; GX_E_FAIL (and an
// empty table) for another number of points, else 0.
std::int32_t GXBuildLineTable(const std::vector<TGXPoint>& Points, int MaxValue, TGXLUT& Table);

// The control points of Brightness and Contrast (each −127..127): more contrast narrows the
// input range, less narrows the output range.
void GXBrightnessContrastPoints(std::int32_t Brightness, std::int32_t Contrast, TGXPoint& P1,
                                TGXPoint& P2);

// The darkest and brightest channel values of Source as the automatic correction finds them:
// only pixels that set a new darkest (brightest) record count; black and white are skipped.
void GXAutoCorrectionRange(const TGXPixels& Source, std::int32_t& Lo, std::int32_t& Hi);

// Target's channels become Table[Source's channel] (the low byte), on up to Threads threads.
void GXApplyToneTable(const TGXLUT& Table, const TGXPixels& Source, TGXPixels& Target,
                      int Threads = 0);
