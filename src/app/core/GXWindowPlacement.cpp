/*
 * Turns a window placement into a fixed 44-byte record and back, and works out where a window
 * appears. A stored window is clamped onto the screen it overlaps most; a first-time window is
 * centred at a share of the screen. FromBytes accepts only a record whose first value equals the
 * record length, which ToBytes always writes there. Edge arithmetic that a damaged record could
 * overflow is done in 64 bits.
 */
#include "app/core/GXWindowPlacement.h"

#include <algorithm>

namespace {

// The value is written little-endian whatever the host's byte order, so -2 becomes FE FF FF FF.
void Put(std::uint8_t* Out, std::int32_t Value) {
    for (int i = 0; i < 4; ++i)
        Out[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(Value) >> (8 * i));
}

// The top byte is widened to unsigned before the shift by 24, because shifting a byte of 0x80 or
// more as a plain int would overflow into the sign bit.
std::int32_t Get(const std::uint8_t* In) {
    return static_cast<std::int32_t>(In[0] | In[1] << 8 | In[2] << 16 |
                                     static_cast<std::uint32_t>(In[3]) << 24);
}

// The result is zero when the rectangles only touch or lie apart. The differences are formed in 64
// bits, so edges far apart can't overflow.
std::int64_t OverlapArea(const TGXRect& A, const TGXRect& B) {
    const std::int64_t w = std::int64_t{std::min(A.Right, B.Right)} - std::max(A.Left, B.Left);
    const std::int64_t h = std::int64_t{std::min(A.Bottom, B.Bottom)} - std::max(A.Top, B.Top);
    return w > 0 && h > 0 ? w * h : 0;
}

} // namespace

std::array<std::uint8_t, TGXWindowPlacement::kSize> TGXWindowPlacement::ToBytes() const {
    std::array<std::uint8_t, kSize> bytes{};
    // The first value is the record length, which FromBytes checks as a format mark.
    const std::int32_t values[11] = {static_cast<std::int32_t>(kSize),
                                     Flags,
                                     ShowCmd,
                                     MinPosition.X,
                                     MinPosition.Y,
                                     MaxPosition.X,
                                     MaxPosition.Y,
                                     NormalPosition.Left,
                                     NormalPosition.Top,
                                     NormalPosition.Right,
                                     NormalPosition.Bottom};
    for (int i = 0; i < 11; ++i)
        Put(bytes.data() + 4 * i, values[i]);
    return bytes;
}

std::optional<TGXWindowPlacement> TGXWindowPlacement::FromBytes(const std::uint8_t* Bytes,
                                                                std::size_t Count) {
    if (!Bytes || Count != kSize || Get(Bytes) != static_cast<std::int32_t>(kSize))
        return std::nullopt;
    TGXWindowPlacement placement;
    placement.Flags = Get(Bytes + 4);
    placement.ShowCmd = Get(Bytes + 8);
    placement.MinPosition = {Get(Bytes + 12), Get(Bytes + 16)};
    placement.MaxPosition = {Get(Bytes + 20), Get(Bytes + 24)};
    placement.NormalPosition = {Get(Bytes + 28), Get(Bytes + 32), Get(Bytes + 36), Get(Bytes + 40)};
    return placement;
}

TGXRect GXClampToScreens(const TGXRect& Window, const std::vector<TGXRect>& Screens) {
    if (Screens.empty())
        return Window;
    // Only a strictly larger overlap replaces the candidate. Ties therefore keep the earlier
    // screen, and a window that lies off every screen keeps the first one.
    const TGXRect* screen = &Screens.front();
    std::int64_t best = 0;
    for (const TGXRect& candidate : Screens) {
        const std::int64_t area = OverlapArea(Window, candidate);
        if (area > best)
            best = area, screen = &candidate;
    }
    // In 64 bits: a damaged record may hold any edges.
    const auto extent = [](std::int32_t low, std::int32_t high, std::int32_t room) {
        return static_cast<std::int32_t>(
            std::clamp<std::int64_t>(std::int64_t{high} - low, 1, std::max(1, room)));
    };
    // The size is clamped to between 1 and the screen's size. A 3000-wide window on a 1920-wide
    // screen shrinks to 1920, and an inverted one (Right < Left) becomes 1 wide.
    const std::int32_t width = extent(Window.Left, Window.Right, screen->Width());
    const std::int32_t height = extent(Window.Top, Window.Bottom, screen->Height());
    // The window is then moved inside the screen: Left 1900 with width 400 on a screen from 0 to
    // 1920 becomes 1520.
    const std::int32_t left = std::clamp(Window.Left, screen->Left, screen->Right - width);
    const std::int32_t top = std::clamp(Window.Top, screen->Top, screen->Bottom - height);
    return {left, top, left + width, top + height};
}

TGXFirstPlacement GXFirstPlacement(std::int32_t NeededWidth, std::int32_t NeededHeight,
                                   const TGXRect& Screen, int Share) {
    // An empty screen area gives a window of the needed size at the origin, at least 1 by 1.
    if (Screen.IsEmpty())
        return {{0, 0, std::max(1, NeededWidth), std::max(1, NeededHeight)}, false};
    // If the window is too large in either direction, it gets the whole area, maximised.
    if (NeededWidth > Screen.Width() || NeededHeight > Screen.Height())
        return {Screen, true};
    const auto part = [Share](std::int32_t Room) {
        // Share is clamped to 1–100, so 75 percent of a 1920-wide area gives 1440.
        return static_cast<std::int32_t>(std::int64_t{Room} * std::clamp(Share, 1, 100) / 100);
    };
    const std::int32_t width = std::max(NeededWidth, part(Screen.Width()));
    const std::int32_t height = std::max(NeededHeight, part(Screen.Height()));
    // The window is centred: an area from 0 to 1920 with width 1440 gives left 240.
    const std::int32_t left = Screen.Left + (Screen.Width() - width) / 2;
    const std::int32_t top = Screen.Top + (Screen.Height() - height) / 2;
    return {{left, top, left + width, top + height}, false};
}
