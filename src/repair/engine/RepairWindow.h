#pragma once

#include "gxl/core/GXPixels.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class TDamageMask;
struct TDamageRegion;

// The part of a picture that one damaged area's fill works on: the area's box widened by a
// margin and clipped to the picture, as floating-point colours (blue, green, red) with each
// pixel's state. Pixels of other damaged areas are neither read nor written.
class TRepairWindow {
public:
    enum TState : std::uint8_t {
        Known = 0,   // good, or repaired before: a source
        ToFill = 1,  // the area being repaired
        Unknown = 2, // damaged, but another area's
    };
    static constexpr int kChannels = 3;

    // The window Rect (clipped to the picture) with Fill's pixels inside it to fill. False when
    // the memory could not be had or Rect lies outside the picture.
    [[nodiscard]] bool Load(const TGXPixels& Picture, const TDamageMask& Damage,
                            const std::vector<TGXPoint>& Fill, const TGXRect& Rect);
    // The area's box widened by Margin.
    [[nodiscard]] bool Load(const TGXPixels& Picture, const TDamageMask& Damage,
                            const TDamageRegion& Region, std::int32_t Margin);
    // Writes the pixels to fill of Values (a window's worth, as Colours()) that lie inside Part
    // into the picture, rounded and clamped to 0..255.
    void Store(TGXPixels& Picture, const std::vector<float>& Values, const TGXRect& Part) const;
    void Store(TGXPixels& Picture, const std::vector<float>& Values) const {
        Store(Picture, Values, FRect);
    }

    const TGXRect& Rect() const { return FRect; }
    std::int32_t Width() const { return FRect.Width(); }
    std::int32_t Height() const { return FRect.Height(); }
    std::size_t Index(std::int32_t X, std::int32_t Y) const {
        return std::size_t(Y) * std::size_t(Width()) + std::size_t(X);
    }
    // Window coordinates, row by row.
    const std::vector<std::uint8_t>& States() const { return FStates; }
    std::vector<float>& Colours() { return FColours; }
    const std::vector<float>& Colours() const { return FColours; }
    // The area's pixels in window coordinates, as indices into States().
    const std::vector<std::size_t>& FillIndices() const { return FFill; }
    bool HasKnown() const { return FKnownCount > 0; }

private:
    TGXRect FRect;
    std::vector<std::uint8_t> FStates;
    std::vector<float> FColours;
    std::vector<std::size_t> FFill;
    std::size_t FKnownCount = 0;
};
