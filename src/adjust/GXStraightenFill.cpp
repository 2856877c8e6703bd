/*
 * Copies the byte mask into the repair engine's damage mask, runs the engine in automatic mode on
 * the mask's regions, and counts the region reports the engine did not apply.
 */
#include "adjust/GXStraightenFill.h"

#include "repair/engine/RepairJob.h"

int GXFillOutside(TGXPixelBuffer& Picture, const std::vector<std::uint8_t>& Outside) {
    const std::int32_t width = Picture.Width(), height = Picture.Height();
    if (Picture.Format() != fmtBGR24 || width <= 0 || height <= 0 ||
        Outside.size() != std::size_t(width) * std::size_t(height))
        return -1;
    TDamageMask mask;
    if (!mask.SetSize(width, height))
        return -1;
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x)
            mask.At(x, y) = Outside[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    // An all-zero mask answers 0 without starting the engine.
    if (mask.IsEmpty())
        return 0;
    TRepairJob::TOptions options;
    options.Mode = TRepairJob::TMode::Auto;
    TRepairJob job(Picture, options);
    if (!job.Run(mask.Regions()))
        return -1;
    int left = 0;
    for (const TRepairJob::TRegionReport& report : job.Reports())
        if (!report.Applied())
            ++left;
    return left;
}
