#include "repair/engine/SmoothFill.h"

#include "repair/engine/BiharmonicFill.h"
#include "repair/engine/CoherenceTransport.h"
#include "repair/engine/DamageRouting.h"
#include "repair/engine/RepairJob.h"
#include "repair/engine/RepairWindow.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {

// Room around the pixels filled for the structure tensor's smoothing and the transport's reach.
constexpr std::int32_t kMargin = 16;
// A long scratch's box is mostly undamaged: the area is filled in tiles of this side, each in a
// window reaching kMargin (and the area's depth) beyond it, so that the work follows the
// damage and not its box. Each tile solves the area's pixels of its whole window and keeps its
// own, so that neighbouring tiles agree where they meet.
constexpr std::int32_t kTile = 96;

// A speck (no side longer than this) is filled by the biharmonic surface alone: too small for
// a direction to be read across it, the transport only adds the noise of its few neighbours.
constexpr std::int32_t kSpeckSide = 7;

bool FillTile(TGXPixels& Picture, const TDamageMask& Damage, const std::vector<TGXPoint>& Fill,
              const TGXRect& Window, const TGXRect& Core, float TransportShare) {
    TRepairWindow window;
    if (!window.Load(Picture, Damage, Fill, Window) || window.FillIndices().empty())
        return false;
    if (TransportShare <= 0) {
        if (!BiharmonicFill(window))
            return false;
        window.Store(Picture, window.Colours(), Core);
        return true;
    }
    if (!CoherenceTransportFill(window))
        return false;
    std::vector<float> transported;
    try {
        transported = window.Colours();
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The biharmonic solve starts from the transported colours: fewer iterations.
    if (!BiharmonicFill(window))
        return false;
    std::vector<float>& blended = window.Colours();
    for (const std::size_t i : window.FillIndices())
        for (std::size_t c = 0; c < TRepairWindow::kChannels; ++c) {
            const std::size_t k = i * TRepairWindow::kChannels + c;
            blended[k] = (1 - TransportShare) * blended[k] + TransportShare * transported[k];
        }
    window.Store(Picture, blended, Core);
    return true;
}

} // namespace

bool SmoothFill(TGXPixels& Picture, const TDamageMask& Damage, const TDamageRegion& Region,
                double Radius) {
    if (Region.Pixels.empty() || Region.Rect.IsEmpty())
        return false;
    if (Radius < 0)
        Radius = InscribedRadius(Damage, Region);
    if (Radius < 0 || !std::isfinite(Radius))
        return false;
    // Every pixel's nearest undamaged one lies within the window.
    const std::int32_t margin =
        kMargin + static_cast<std::int32_t>(std::min(std::ceil(Radius), 1e6));
    const TGXRect& box = Region.Rect;
    const std::int32_t columns = (box.Width() + kTile - 1) / kTile;
    const std::int32_t rows = (box.Height() + kTile - 1) / kTile;
    std::vector<std::vector<TGXPoint>> tiles;
    std::vector<TGXPoint> fill;
    try {
        tiles.resize(std::size_t(columns) * std::size_t(rows));
        for (const TGXPoint& p : Region.Pixels)
            tiles[std::size_t((p.Y - box.Top) / kTile) * std::size_t(columns) +
                  std::size_t((p.X - box.Left) / kTile)]
                .push_back(p);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const std::int32_t reach = (margin + kTile - 1) / kTile;
    const float transportShare = std::max(box.Width(), box.Height()) <= kSpeckSide ? 0.0f : 0.5f;
    for (std::int32_t row = 0; row < rows; ++row)
        for (std::int32_t column = 0; column < columns; ++column) {
            if (tiles[std::size_t(row) * std::size_t(columns) + std::size_t(column)].empty())
                continue;
            const TGXRect core =
                TGXRect::FromSize(box.Left + column * kTile, box.Top + row * kTile, kTile, kTile);
            const TGXRect window = InflateRect(core, margin);
            fill.clear();
            for (std::int32_t r = std::max(0, row - reach); r <= std::min(rows - 1, row + reach);
                 ++r)
                for (std::int32_t c = std::max(0, column - reach);
                     c <= std::min(columns - 1, column + reach); ++c)
                    for (const TGXPoint& p :
                         tiles[std::size_t(r) * std::size_t(columns) + std::size_t(c)])
                        if (window.Contains(p.X, p.Y))
                            fill.push_back(p);
            if (!FillTile(Picture, Damage, fill, window, core, transportShare))
                return false;
        }
    return true;
}
