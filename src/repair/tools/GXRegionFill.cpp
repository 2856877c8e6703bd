/*
 * Carries marked areas through the repair engine in three calls made in order: TakeRegions turns
 * the marks into connected regions, Run fills them on a picture copy and keeps one report per
 * region, and CopyFilled moves the marked pixels of the applied regions into the real picture.
 */
#include "repair/tools/GXRegionFill.h"

#include "gxl/core/GXRegionMarks.h"

#include <algorithm>
#include <cstring>
#include <new>

bool TGXRegionFill::TakeRegions(const TGXRegionMarks& Marks) {
    // Earlier results go first, so a failed call leaves no stale regions or reports behind.
    Regions.clear();
    Reports.clear();
    TDamageMask mask;
    if (!mask.SetSize(Marks.Width(), Marks.Height()))
        return false;
    const TGXRect& marked = Marks.MarkedBounds();
    // Only the rows and columns inside the marked bounds are copied into the mask.
    for (std::int32_t y = marked.Top; y < marked.Bottom; ++y)
        std::memcpy(&mask.At(marked.Left, y), Marks.Row(y) + marked.Left,
                    std::size_t(marked.Width()));
    try {
        Regions = mask.Regions();
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool TGXRegionFill::Run(TGXPixelBuffer& Picture, int Threads) {
    TRepairJob::TOptions options;
    options.Mode = TRepairJob::TMode::Auto;
    options.Threads = Threads;
    TRepairJob job(Picture, options);
    try {
        if (!job.Run(Regions))
            return false;
        Reports = job.Reports();
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

std::size_t TGXRegionFill::FilledCount() const {
    return static_cast<std::size_t>(
        std::count_if(Reports.begin(), Reports.end(),
                      [](const TRepairJob::TRegionReport& R) { return R.Applied(); }));
}

TGXRect TGXRegionFill::CopyFilled(const TGXPixels& Filled, TGXPixels& Target) const {
    TGXRect changed;
    const TGXRect bounds = Target.GetBounds();
    for (std::size_t i = 0; i < Regions.size() && i < Reports.size(); ++i) {
        if (!Reports[i].Applied())
            continue;
        // The automatic mode widens an area before it searches; only the marked pixels are
        // taken, so that the picture around the marks stays exactly as it was.
        for (const TGXPoint& p : Regions[i].Pixels)
            if (bounds.Contains(p.X, p.Y) && Filled.GetBounds().Contains(p.X, p.Y))
                Target.Pixel(p.X, p.Y) = Filled.Pixel(p.X, p.Y);
        // The changed area grows by each applied region's whole rectangle, not only by the pixels
        // copied.
        changed = changed.IsEmpty() ? Regions[i].Rect : UnionRect(changed, Regions[i].Rect);
    }
    return changed;
}
