#include "editor/core/GXZoom.h"

#include "gxl/core/GXTypes.h"

#include <cmath>
#include <iterator>
#include <limits>

namespace {

// Compares a zoom with a step to a thousandth, as the menu commands see it.
int CompareZoom(const TGXZoomStep& Step, std::int32_t ViewportExt, std::int32_t WindowExt) {
    const std::int32_t step = MulDiv(1000, Step.Numerator, Step.Denominator);
    const std::int32_t zoom = MulDiv(1000, ViewportExt, WindowExt);
    return (step > zoom) - (step < zoom);
}

} // namespace

TGXZoomStep GXNextZoomIn(std::int32_t ViewportExt, std::int32_t WindowExt) {
    for (const TGXZoomStep& step : GXZoomSteps)
        if (CompareZoom(step, ViewportExt, WindowExt) > 0)
            return step;
    return GXZoomSteps[std::size(GXZoomSteps) - 1];
}

TGXZoomStep GXNextZoomOut(std::int32_t ViewportExt, std::int32_t WindowExt) {
    for (auto it = std::rbegin(GXZoomSteps); it != std::rend(GXZoomSteps); ++it)
        if (CompareZoom(*it, ViewportExt, WindowExt) < 0)
            return *it;
    return GXZoomSteps[0];
}

TGXZoomStep GXBestFitZoom(std::int32_t ViewWidth, std::int32_t ViewHeight, std::int32_t ImageWidth,
                          std::int32_t ImageHeight) {
    // A view or picture without size has no fit; a zero zoom would map everything to a point.
    if (ViewWidth < 1 || ViewHeight < 1 || ImageWidth < 1 || ImageHeight < 1)
        return {1, 1};
    if (double(ImageHeight) / ViewHeight >= double(ImageWidth) / ViewWidth)
        return {ViewHeight, ImageHeight};
    return {ViewWidth, ImageWidth};
}

std::int32_t GXZoomedOrigin(std::int32_t Origin, std::int32_t Anchor, const TGXZoomStep& From,
                            const TGXZoomStep& To) {
    if (From.Numerator < 1 || From.Denominator < 1 || To.Numerator < 1 || To.Denominator < 1)
        return Origin;
    // The anchor's distance from the picture's origin grows with the zoom.
    const double scale =
        double(To.Numerator) * From.Denominator / (double(To.Denominator) * From.Numerator);
    const double origin = std::round(Anchor - (double(Anchor) - Origin) * scale);
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(origin < lo ? lo : origin > hi ? hi : origin);
}
