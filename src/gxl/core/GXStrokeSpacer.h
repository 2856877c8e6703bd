#pragma once

#include "gxl/core/GXTypes.h"

#include <cstdint>
#include <vector>

// How far apart the stamps of a brush stroke lie along the pointer's way: a quarter of the brush
// size, at least one pixel. Close enough that the discs overlap into a continuous line.
std::int32_t GXStampSpacing(std::int32_t BrushSize);

// The stamps of a brush stroke. The pointer reports where it is only now and then (the faster it
// moves, the farther apart; the windowing system also merges moves), so the stamps are laid along
// the straight way between two reported points at an even spacing, counted on across the points:
// a fast drag leaves a continuous line, a slow one no beads. Positions are picture pixels.
class TGXStrokeSpacer {
public:
    // A stroke whose first stamp lies at Point.
    void Start(const TGXPoint& Point);
    // The pointer moved on to Point. Stamps (emptied first) receives the centres of the stamps on
    // the way there, in order, Spacing apart along the way from the last stamp, rounded to whole
    // pixels; none lies on the one before it. Closer than Spacing to the last stamp, none yet.
    // Spacing below 1 puts a stamp on Point alone.
    void MoveTo(const TGXPoint& Point, std::int32_t Spacing, std::vector<TGXPoint>& Stamps);
    // The stroke ends where the pointer is: true, with Stamp there, when the last stamp lies
    // elsewhere (at most Spacing short of it).
    bool Finish(TGXPoint& Stamp);

private:
    TGXPoint FPointer;
    TGXPoint FLastStamp;
    // How far along the way the pointer went since the last stamp.
    double FTravelled = 0;
};
