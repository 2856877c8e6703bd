#include "repair/engine/DamageRouting.h"

#include "repair/engine/DistanceTransform.h"
#include "repair/engine/RepairJob.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

TRepairRoute RouteFor(double InscribedRadius, const TRouteThresholds& Thresholds) {
    if (InscribedRadius <= Thresholds.ThinRadius)
        return TRepairRoute::Thin;
    if (InscribedRadius <= Thresholds.LargeRadius)
        return TRepairRoute::Medium;
    return TRepairRoute::Large;
}

const char* RouteName(TRepairRoute Route) {
    switch (Route) {
    case TRepairRoute::Thin:
        return "thin";
    case TRepairRoute::Medium:
        return "medium";
    case TRepairRoute::Large:
        return "large";
    }
    return "";
}

namespace {

// The largest distance from one of Pixels to the nearest undamaged pixel, measured in Window;
// negative when the memory could not be had.
double LargestDistance(const TDamageMask& Damage, const std::vector<TGXPoint>& Pixels,
                       const TGXRect& Window) {
    std::vector<std::uint8_t> good;
    try {
        good.resize(std::size_t(Window.Width()) * std::size_t(Window.Height()));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    for (std::int32_t y = Window.Top; y < Window.Bottom; ++y)
        for (std::int32_t x = Window.Left; x < Window.Right; ++x)
            good[std::size_t(y - Window.Top) * std::size_t(Window.Width()) +
                 std::size_t(x - Window.Left)] = Damage.At(x, y) == 0;
    const std::vector<double> distances =
        SquaredDistanceTransform(good, Window.Width(), Window.Height());
    if (distances.empty())
        return -1;
    double largest = 0;
    for (const TGXPoint& p : Pixels)
        if (Window.Contains(p.X, p.Y))
            largest = std::max(
                largest, distances[std::size_t(p.Y - Window.Top) * std::size_t(Window.Width()) +
                                   std::size_t(p.X - Window.Left)]);
    return std::sqrt(largest);
}

// A long scratch's box is mostly undamaged: distances are measured tile by tile.
constexpr std::int32_t kTile = 128;

} // namespace

double InscribedRadius(const TDamageMask& Damage, const TDamageRegion& Region) {
    const TGXRect picture = TGXRect::FromSize(0, 0, Damage.Width(), Damage.Height());
    const TGXRect& box = Region.Rect;
    if (Region.Pixels.empty() || box.IsEmpty())
        return 0;
    const std::int32_t columns = (box.Width() + kTile - 1) / kTile;
    const std::int32_t rows = (box.Height() + kTile - 1) / kTile;
    std::vector<std::vector<TGXPoint>> tiles;
    try {
        tiles.resize(std::size_t(columns) * std::size_t(rows));
        for (const TGXPoint& p : Region.Pixels)
            if (box.Contains(p.X, p.Y))
                tiles[std::size_t((p.Y - box.Top) / kTile) * std::size_t(columns) +
                      std::size_t((p.X - box.Left) / kTile)]
                    .push_back(p);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    double radius = 0;
    for (std::int32_t row = 0; row < rows; ++row)
        for (std::int32_t column = 0; column < columns; ++column) {
            const auto& pixels =
                tiles[std::size_t(row) * std::size_t(columns) + std::size_t(column)];
            if (pixels.empty())
                continue;
            const TGXRect core =
                TGXRect::FromSize(box.Left + column * kTile, box.Top + row * kTile, kTile, kTile);
            // Distances measured in a window around the tile are exact up to its margin (a
            // nearer good pixel outside would be farther than the margin), so the margin grows
            // until it covers the largest one found.
            for (std::int32_t margin = 8;; margin *= 2) {
                TGXRect window;
                if (!IntersectRect(window, InflateRect(core, margin), picture))
                    return 0;
                const double largest = LargestDistance(Damage, pixels, window);
                if (largest < 0)
                    return -1;
                if (largest <= margin || window == picture || margin > (1 << 24)) {
                    radius = std::max(radius, largest);
                    break;
                }
            }
        }
    return radius;
}
