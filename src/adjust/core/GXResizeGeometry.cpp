/*
 * Works out resize sides that keep a picture's proportions, in 64-bit integer arithmetic so the
 * rounding is exact and nothing overflows.
 */
#include "adjust/core/GXResizeGeometry.h"

#include <algorithm>

std::int64_t GXProportionalSide(std::int32_t Side, std::int32_t Other, std::int32_t NewSide) {
    if (Side < 1 || Other < 1 || NewSide < 1)
        return 1;
    // Adding Side before dividing by 2·Side rounds halves up: Side 3, Other 2, NewSide 4 gives (16
    // + 3) / 6 = 3, the nearest to 2.67.
    const std::int64_t twice = 2 * std::int64_t{Other} * NewSide + Side;
    return std::max<std::int64_t>(twice / (2 * std::int64_t{Side}), 1);
}

std::int32_t GXLargestProportionalSide(std::int32_t Side, std::int32_t Other) {
    if (Side < 1 || Other < 1)
        return kGXMaxResizeSide;
    // round(Other · n / Side) ≤ max  ⇔  2 · Other · n < (2 · max + 1) · Side.
    const std::int64_t largest =
        ((2 * std::int64_t{kGXMaxResizeSide} + 1) * Side - 1) / (2 * std::int64_t{Other});
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(largest, 1, kGXMaxResizeSide));
}
