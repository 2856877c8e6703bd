#pragma once

#include <cstdint>

// One zoom step: view pixels per image pixel as a fraction.
struct TGXZoomStep {
    std::int32_t Numerator;
    std::int32_t Denominator;
};

// The 21 steps from 1/16 to 16/1, ascending.
inline constexpr TGXZoomStep GXZoomSteps[] = {
    {1, 16}, {1, 12}, {1, 8}, {1, 7}, {1, 6}, {1, 5}, {1, 4}, {1, 3}, {1, 2},  {3, 4}, {1, 1},
    {3, 2},  {2, 1},  {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {12, 1}, {16, 1}};

// The step Zoom In goes to from the zoom ViewportExt / WindowExt, and the one Zoom Out goes to.
TGXZoomStep GXNextZoomIn(std::int32_t ViewportExt, std::int32_t WindowExt);
TGXZoomStep GXNextZoomOut(std::int32_t ViewportExt, std::int32_t WindowExt);
// The zoom (viewport and window extents) at which a picture fits a view exactly.
TGXZoomStep GXBestFitZoom(std::int32_t ViewWidth, std::int32_t ViewHeight, std::int32_t ImageWidth,
                          std::int32_t ImageHeight);
// The viewport origin of one axis that keeps the picture point at view position Anchor there as
// the zoom goes from From to To, to the nearest pixel (saturated to 32 bits); Origin when a
// zoom is not above 0.
std::int32_t GXZoomedOrigin(std::int32_t Origin, std::int32_t Anchor, const TGXZoomStep& From,
                            const TGXZoomStep& To);
