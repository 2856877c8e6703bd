#pragma once

#include "gxl/core/GXPixels.h"
#include "repair/engine/RepairJob.h"

#include <vector>

class TGXRegionMarks;

// The marked areas of a picture filled by the repair engine's automatic mode. The work runs on
// a copy of the picture (it may run on a thread of its own and be abandoned); the filled
// pixels go into the picture afterwards, the marked ones only.
struct TGXRegionFill {
    std::vector<TDamageRegion> Regions;
    // One per region, in the same order, once filled.
    std::vector<TRepairJob::TRegionReport> Reports;

    // The marks' connected areas; false without the memory for them.
    [[nodiscard]] bool TakeRegions(const TGXRegionMarks& Marks);
    // Fills every region of Picture in place on up to Threads threads (0: every core); false
    // when the memory for the work could not be had.
    [[nodiscard]] bool Run(TGXPixelBuffer& Picture, int Threads);
    // How many regions were filled.
    std::size_t FilledCount() const;
    // Copies the pixels of the filled regions from Filled into Target (the rest of Target
    // stays as it is); the area changed, empty when nothing was filled.
    TGXRect CopyFilled(const TGXPixels& Filled, TGXPixels& Target) const;
};
