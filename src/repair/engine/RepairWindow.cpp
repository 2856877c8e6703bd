/*
 * Copies a clipped window of a three-byte BGR picture into floating-point colours with a state per
 * pixel, and writes the filled pixels back. Load marks each window pixel Known or Unknown from the
 * damage mask, then turns the area's own pixels into ToFill and lists them. A fill step works on
 * Colours() and States() and hands a window's worth of values to Store, which writes only the
 * listed pixels.
 */
#include "repair/engine/RepairWindow.h"

#include "repair/engine/RepairJob.h"

#include <algorithm>
#include <cmath>
#include <new>

bool TRepairWindow::Load(const TGXPixels& Picture, const TDamageMask& Damage,
                         const TDamageRegion& Region, std::int32_t Margin) {
    // The area's own pixels become the fill, and its box, widened by Margin, becomes the window;
    // the other overload clips that window to the picture.
    return Load(Picture, Damage, Region.Pixels, InflateRect(Region.Rect, Margin));
}

bool TRepairWindow::Load(const TGXPixels& Picture, const TDamageMask& Damage,
                         const std::vector<TGXPoint>& Fill, const TGXRect& Rect) {
    const TGXRect picture = TGXRect::FromSize(0, 0, Picture.Width(), Picture.Height());
    // The mask must match the picture in size, and the picture must be three-byte BGR, the only
    // layout read below.
    if (Damage.Width() != Picture.Width() || Damage.Height() != Picture.Height() ||
        Picture.Format() != fmtBGR24)
        return false;
    TGXRect rect;
    // A window wholly outside the picture fails here, before any member has been changed.
    if (!IntersectRect(rect, Rect, picture))
        return false;
    const std::size_t count = std::size_t(rect.Width()) * std::size_t(rect.Height());
    // Every pixel starts as Known; FFill is reserved for the whole area, though only the area's
    // pixels inside the window are added.
    try {
        FStates.assign(count, Known);
        FColours.assign(count * kChannels, 0.0f);
        FFill.clear();
        FFill.reserve(Fill.size());
    } catch (const std::bad_alloc&) {
        return false;
    }
    FRect = rect;
    FKnownCount = 0;
    // Pixels marked in the mask become Unknown; every other pixel is counted as Known.
    for (std::int32_t y = rect.Top; y < rect.Bottom; ++y) {
        for (std::int32_t x = rect.Left; x < rect.Right; ++x) {
            const std::size_t i = Index(x - rect.Left, y - rect.Top);
            const TBGRPixel& p = Picture.Pixel(x, y);
            FColours[i * kChannels + 0] = p.B;
            FColours[i * kChannels + 1] = p.G;
            FColours[i * kChannels + 2] = p.R;
            if (Damage.At(x, y))
                FStates[i] = Unknown;
            else
                ++FKnownCount;
        }
    }
    for (const TGXPoint& p : Fill) {
        if (!rect.Contains(p.X, p.Y))
            continue;
        const std::size_t i = Index(p.X - rect.Left, p.Y - rect.Top);
        // Duplicates in Fill are skipped, so FFill lists each window pixel once and the Known
        // count drops only once.
        if (FStates[i] == ToFill)
            continue;
        if (FStates[i] == Known)
            --FKnownCount; // an area's pixel the mask does not mark is still to be filled
        // A Fill pixel also overrides Unknown: the mask marks the area's own pixels, and these are
        // to be filled, not avoided.
        FStates[i] = ToFill;
        FFill.push_back(i);
    }
    return true;
}

void TRepairWindow::Store(TGXPixels& Picture, const std::vector<float>& Values,
                          const TGXRect& Part) const {
    for (const std::size_t i : FFill) {
        // Fill indices are window-relative and run row by row, so the window width recovers x and
        // y.
        const auto x = static_cast<std::int32_t>(i % std::size_t(Width())) + FRect.Left;
        const auto y = static_cast<std::int32_t>(i / std::size_t(Width())) + FRect.Top;
        if (!Part.Contains(x, y))
            continue;
        auto channel = [&](int c) {
            // Values are rounded first, then clamped: 255.6 becomes 256 and then 255, −0.4 becomes
            // 0, and 127.5 becomes 128.
            return static_cast<std::uint8_t>(
                std::clamp(std::lround(Values[i * kChannels + std::size_t(c)]), 0L, 255L));
        };
        Picture.Pixel(x, y) = {channel(0), channel(1), channel(2)};
    }
}
