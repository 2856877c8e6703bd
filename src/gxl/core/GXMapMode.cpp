/*
 * Converts points and rectangles between image and view coordinates with floored per-axis linear
 * maps, and between Qt logical and device pixels with a small rounding slack. It also works out
 * scroll placement: the origin shift that centres or bounds content, the clamp on one axis's
 * scroll delta, and a scroll bar's move.
 */
#include "gxl/core/GXMapMode.h"

#include <cmath>
#include <limits>

namespace {

// floor((Value - FromOrg) * ToExt / FromExt) + ToOrg, in floating point, saturated to 32 bits.
std::int32_t MapAxis(std::int32_t Value, std::int32_t FromOrg, std::int32_t FromExt,
                     std::int32_t ToOrg, std::int32_t ToExt) {
    if (FromExt == 0)
        return ToOrg;
    // Flooring, unlike integer division, rounds negatives down. At zoom 3 (ViewportExt 3,
    // WindowExt 1), view points 0, 1 and 2 all map to image 0, and -1 maps to -1.
    const double mapped = std::floor((double(Value) - FromOrg) * ToExt / FromExt) + double(ToOrg);
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(mapped < lo ? lo : mapped > hi ? hi : mapped);
}

// With this slack, a product such as 2.9999998 floors to 3 and 3.0000002 ceils to 3. A position
// derived from a whole device pixel therefore stays on that pixel.
constexpr double kSlack = 1.0 / 4096;

std::int32_t Saturate(double Value) {
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(Value < lo ? lo : Value > hi ? hi : Value);
}

std::int32_t FloorNear(double Value) {
    return Saturate(std::floor(Value + kSlack));
}

std::int32_t CeilNear(double Value) {
    return Saturate(std::ceil(Value - kSlack));
}

// Content smaller than the area (Excess < 0) moves to -Excess/2: with Excess -100 and Origin 10,
// the shift is 40. Otherwise the origin is pulled into [-Excess, 0]; the 64-bit negation survives
// the minimum int32 value.
std::int32_t AxisCorrection(std::int32_t Excess, std::int32_t Origin) {
    if (Excess < 0)
        return -Excess / 2 - Origin;
    if (-std::int64_t{Origin} > Excess)
        return -Excess - Origin;
    if (Origin > 0)
        return -Origin;
    return 0;
}

} // namespace

TGXPoint TGXMapMode::ViewToImage(const TGXPoint& P) const {
    return {MapAxis(P.X, ViewportOrgX, ViewportExtX, WindowOrgX, WindowExtX),
            MapAxis(P.Y, ViewportOrgY, ViewportExtY, WindowOrgY, WindowExtY)};
}

TGXPoint TGXMapMode::ImageToView(const TGXPoint& P) const {
    return {MapAxis(P.X, WindowOrgX, WindowExtX, ViewportOrgX, ViewportExtX),
            MapAxis(P.Y, WindowOrgY, WindowExtY, ViewportOrgY, ViewportExtY)};
}

TGXRect TGXMapMode::ImageToViewRect(const TGXRect& R) const {
    const TGXPoint topLeft = ImageToView({R.Left, R.Top});
    const TGXPoint bottomRight = ImageToView({R.Right, R.Bottom});
    return {topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y};
}

std::int32_t GXDevicePixel(double Position, double Ratio) {
    return FloorNear(Position * Ratio);
}

TGXRect GXLogicalToDeviceRect(const TGXRect& R, double Ratio) {
    if (R.IsEmpty())
        return {};
    return {FloorNear(R.Left * Ratio), FloorNear(R.Top * Ratio), CeilNear(R.Right * Ratio),
            CeilNear(R.Bottom * Ratio)};
}

TGXRect GXDeviceToLogicalRect(const TGXRect& R, double Ratio) {
    if (R.IsEmpty() || Ratio <= 0)
        return {};
    return {FloorNear(R.Left / Ratio), FloorNear(R.Top / Ratio), CeilNear(R.Right / Ratio),
            CeilNear(R.Bottom / Ratio)};
}

TGXScrollCorrection CalcScrollCorrection(const TGXRect& Content, std::int32_t Width,
                                         std::int32_t Height, std::int32_t VBarWidth,
                                         std::int32_t HBarHeight, std::int32_t OriginX,
                                         std::int32_t OriginY) {
    // The excesses are measured against the control's outer size. A needed bar adds its thickness,
    // for example content 500×300 in a 400×400 control with 16-pixel bars gives an HExcess of 100
    // and a VExcess of -84.
    TGXScrollCorrection c;
    c.HExcess = Content.Width() - Width;
    c.VExcess = Content.Height() - Height;
    // A bar on one axis narrows the other, which may then need its own bar.
    if (c.VExcess > 0) {
        c.HExcess += VBarWidth;
        if (c.HExcess > 0)
            c.VExcess += HBarHeight;
    } else if (c.HExcess > 0) {
        c.VExcess += HBarHeight;
        if (c.VExcess > 0)
            c.HExcess += VBarWidth;
    }
    c.DX = AxisCorrection(c.HExcess, OriginX);
    c.DY = AxisCorrection(c.VExcess, OriginY);
    return c;
}

std::int32_t ClampScrollDelta(std::int32_t Delta, std::int32_t Origin, std::int32_t Excess) {
    if (Delta == 0 || Excess <= 0)
        return 0;
    // With Origin -50 and Excess 100, a delta of -80 becomes -50, ending at -100, and a delta of
    // 70 becomes 50, ending at 0. The 64-bit sums cannot overflow.
    if (Delta < 0 && std::int64_t{Origin} + Excess + Delta < 0)
        return -Origin - Excess;
    if (Delta > 0 && std::int64_t{Origin} + Delta > 0)
        return -Origin;
    return Delta;
}

std::int32_t ScrollBarDelta(TGXScrollRequest Request, std::int32_t Position,
                            std::int32_t TrackPosition, std::int32_t MaxPosition, std::int32_t Page,
                            std::int32_t LineStep) {
    std::int32_t delta = 0;
    switch (Request) {
    case TGXScrollRequest::LineBack:
        delta = -LineStep;
        break;
    case TGXScrollRequest::LineForward:
        delta = LineStep;
        break;
    case TGXScrollRequest::PageBack:
        delta = -MulDiv(Page, 3, 4);
        break;
    case TGXScrollRequest::PageForward:
        delta = MulDiv(Page, 3, 4);
        break;
    case TGXScrollRequest::Track:
        delta = TrackPosition - Position;
        break;
    case TGXScrollRequest::Other:
        break;
    }
    // At Position 90 with MaxPosition 100, a line step of 20 shrinks to 10. Other gives 0 unless
    // Position is already out of range.
    if (std::int64_t{Position} + delta < 0)
        delta = -Position;
    else if (std::int64_t{Position} + delta > MaxPosition)
        delta = MaxPosition - Position;
    return delta;
}
