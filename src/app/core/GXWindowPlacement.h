#pragma once

#include "gxl/core/GXTypes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// The stored window placement: 44 bytes, eleven little-endian Int32 values.
struct TGXWindowPlacement {
    static constexpr std::size_t kSize = 44;
    enum : std::int32_t { ShowNormal = 1, ShowMinimized = 2, ShowMaximized = 3 };

    std::int32_t Flags = 0;
    std::int32_t ShowCmd = ShowNormal;
    TGXPoint MinPosition;
    TGXPoint MaxPosition;
    TGXRect NormalPosition;

    std::array<std::uint8_t, kSize> ToBytes() const;
    // Null unless Bytes holds exactly one record with the right length field.
    static std::optional<TGXWindowPlacement> FromBytes(const std::uint8_t* Bytes,
                                                       std::size_t Count);
};

// Moves and if need be shrinks Window into the screen it overlaps most (the first screen when
// it overlaps none), so that a stored placement never restores a window out of sight.
TGXRect GXClampToScreens(const TGXRect& Window, const std::vector<TGXRect>& Screens);

// Where a window with no stored placement opens on a screen whose free area is Screen: Share
// (in percent) of that area, but at least Needed (its frame included), in the middle. When
// Needed is larger than the area, the window opens maximised instead (Normal is then the
// area itself, for when it is restored).
struct TGXFirstPlacement {
    TGXRect Normal;
    bool Maximized = false;
};
TGXFirstPlacement GXFirstPlacement(std::int32_t NeededWidth, std::int32_t NeededHeight,
                                   const TGXRect& Screen, int Share = 75);
