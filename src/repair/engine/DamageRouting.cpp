#include "repair/engine/DamageRouting.h"

#include "repair/engine/DistanceTransform.h"
#include "repair/engine/RepairJob.h"

#include <algorithm>
#include <cmath>
#include <limits>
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

// True when every pixel of Window's edge that lies inside the picture's interior (on a side of
// Window that is not the picture's edge) is undamaged. Then the nearest undamaged pixel of any
// pixel inside Window is inside it too: one outside has a nearer one where the line to it
// crosses that edge.
bool EdgeIsUndamaged(const TDamageMask& Damage, const TGXRect& Window) {
    const auto rowIsGood = [&](std::int32_t Y) {
        for (std::int32_t x = Window.Left; x < Window.Right; ++x)
            if (Damage.At(x, Y) != 0)
                return false;
        return true;
    };
    const auto columnIsGood = [&](std::int32_t X) {
        for (std::int32_t y = Window.Top; y < Window.Bottom; ++y)
            if (Damage.At(X, y) != 0)
                return false;
        return true;
    };
    return (Window.Top == 0 || rowIsGood(Window.Top)) &&
           (Window.Bottom == Damage.Height() || rowIsGood(Window.Bottom - 1)) &&
           (Window.Left == 0 || columnIsGood(Window.Left)) &&
           (Window.Right == Damage.Width() || columnIsGood(Window.Right - 1));
}

// A compact area is measured over its box at once: the tiles of a wide one would each grow
// their margins up to its radius. Up to this many pixels in the window (doubles for each).
constexpr std::int64_t kLargestWholeWindow = std::int64_t{1} << 23;

// The area's radius measured over its box, widened until its edge is undamaged; negative when
// the memory could not be had, NaN when the window grew too large.
double RadiusOverBox(const TDamageMask& Damage, const TDamageRegion& Region,
                     const TGXRect& Picture) {
    for (std::int32_t margin = 1;; margin *= 2) {
        TGXRect window;
        if (!IntersectRect(window, InflateRect(Region.Rect, margin), Picture))
            return 0;
        if (std::int64_t{window.Width()} * window.Height() > kLargestWholeWindow)
            return std::numeric_limits<double>::quiet_NaN();
        if (window == Picture || EdgeIsUndamaged(Damage, window))
            return LargestDistance(Damage, Region.Pixels, window);
    }
}

} // namespace

double InscribedRadius(const TDamageMask& Damage, const TDamageRegion& Region) {
    const TGXRect picture = TGXRect::FromSize(0, 0, Damage.Width(), Damage.Height());
    const TGXRect& box = Region.Rect;
    if (Region.Pixels.empty() || box.IsEmpty())
        return 0;
    // Compact: the area fills at least an eighth of its box.
    if (std::int64_t{box.Width()} * box.Height() <= 8 * std::int64_t(Region.Pixels.size())) {
        const double radius = RadiusOverBox(Damage, Region, picture);
        if (!std::isnan(radius))
            return radius;
    }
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
