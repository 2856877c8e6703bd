/*
 * Works out the geometry of a crop selection in image coordinates: a span from an anchor to the
 * pointer, drags of an edge, a corner or the whole rectangle, handle squares and their hit test,
 * darkening of the picture outside the selection, and sizes held to a width:height ratio. The
 * ratio versions reduce the ratio, size it with GXRatioSize within the room up to the picture's
 * edges, and place the result from a fixed anchor. A free ratio hands over to the plain span and
 * drag. A drag that cannot give a usable rectangle answers the Current rectangle the caller passes
 * in.
 */
#include "adjust/core/GXCropGeometry.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Only the part of Band inside both Clip and the canvas is touched, three bytes a pixel. Each byte
// loses 92/256 of itself: 200 becomes 200 - (18400 >> 8) = 200 - 71 = 129.
void Darken(const TGXPixels& Canvas, const TGXRect& Band, const TGXRect& Clip) {
    TGXRect area;
    if (!IntersectRect(area, Band, Clip) || !IntersectRect(area, area, Canvas.GetBounds()))
        return;
    for (std::int32_t y = area.Top; y < area.Bottom; ++y) {
        std::uint8_t* p = Canvas.PixelAddress(area.Left, y);
        for (std::int32_t x = area.Left; x < area.Right; ++x, p += 3)
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<std::uint8_t>(p[c] - ((p[c] * 92) >> 8));
    }
}

} // namespace

TGXRect GXCropSpan(const TGXPoint& Anchor, const TGXPoint& Point, const TGXRect& Image) {
    // Ordering the two points lets the drag run in any direction from the anchor.
    const TGXRect span{std::min(Anchor.X, Point.X), std::min(Anchor.Y, Point.Y),
                       std::max(Anchor.X, Point.X), std::max(Anchor.Y, Point.Y)};
    TGXRect inside;
    return IntersectRect(inside, span, Image) ? inside : TGXRect{};
}

// Start is the rectangle when the drag began, and Dx, Dy are the pointer's whole offset since
// then, so rounding never builds up over moves.
TGXRect GXCropDrag(const TGXRect& Start, int Handle, std::int32_t Dx, std::int32_t Dy,
                   const TGXRect& Image, const TGXRect& Current) {
    if (Handle == chInside) {
        // A move inside keeps the size and slides the rectangle to stay in the picture. With Image
        // 0..100, width 30, Start.Left 60 and Dx 20, the left edge is clamp(80, 0, 70) = 70. The
        // max keeps the clamp's bounds ordered when the rectangle is wider than the picture.
        const std::int32_t w = Start.Width(), h = Start.Height();
        const std::int32_t left =
            std::clamp(Start.Left + Dx, Image.Left, std::max(Image.Left, Image.Right - w));
        const std::int32_t top =
            std::clamp(Start.Top + Dy, Image.Top, std::max(Image.Top, Image.Bottom - h));
        return TGXRect::FromSize(left, top, w, h);
    }
    TGXRect r = Start;
    switch (Handle) {
    case chTop:
        r.Top += Dy;
        break;
    case chTopRight:
        r.Top += Dy, r.Right += Dx;
        break;
    case chRight:
        r.Right += Dx;
        break;
    case chBottomRight:
        r.Bottom += Dy, r.Right += Dx;
        break;
    case chBottom:
        r.Bottom += Dy;
        break;
    case chBottomLeft:
        r.Bottom += Dy, r.Left += Dx;
        break;
    case chLeft:
        r.Left += Dx;
        break;
    case chTopLeft:
        r.Top += Dy, r.Left += Dx;
        break;
    default:
        return Current;
    }
    TGXRect inside;
    // Inside out, or out of the picture: the last good shape stays.
    if (r.Right <= r.Left || r.Bottom <= r.Top || !IntersectRect(inside, r, Image))
        return Current;
    // An edge dragged past the picture is cut back to the picture's edge.
    return inside;
}

TGXPoint GXCropHandlePoint(const TGXRect& S, int Handle) {
    // The edge handles sit at the integer midpoints. Any other handle value falls to the top-left
    // corner.
    const std::int32_t midX = (S.Left + S.Right) / 2, midY = (S.Top + S.Bottom) / 2;
    switch (Handle) {
    case chTop:
        return {midX, S.Top};
    case chTopRight:
        return {S.Right, S.Top};
    case chRight:
        return {S.Right, midY};
    case chBottomRight:
        return {S.Right, S.Bottom};
    case chBottom:
        return {midX, S.Bottom};
    case chBottomLeft:
        return {S.Left, S.Bottom};
    case chLeft:
        return {S.Left, midY};
    default:
        return {S.Left, S.Top};
    }
}

TGXRect GXCropHandleSquare(const TGXPoint& Point, std::int32_t N) {
    // With an odd N the square is centred on Point: N = 7 covers Point.X - 3 through Point.X + 3.
    const std::int32_t left = Point.X - N / 2, top = Point.Y - N / 2;
    return {left, top, left + N, top + N};
}

std::int32_t GXCropHandleSide(double Ratio) {
    // Written as !(Ratio > 1) so that a NaN ratio also gives the base size. Larger ratios scale
    // the side up to 16 times the base size, and an even result gets 1 added so that
    // GXCropHandleSquare centres it.
    if (!(Ratio > 1))
        return kGXCropHandleSize;
    const auto side =
        static_cast<std::int32_t>(std::lround(kGXCropHandleSize * std::min(Ratio, 16.0)));
    return side % 2 == 0 ? side + 1 : side;
}

int GXCropHitTest(const TGXRect& S, const TGXPoint& P, std::int32_t Side) {
    // When a small selection makes handle squares overlap, the first handle in this order wins.
    // Only a point outside every square is tested against the interior.
    for (const int handle :
         {chTopLeft, chTop, chTopRight, chRight, chBottomLeft, chBottom, chBottomRight, chLeft})
        if (GXCropHandleSquare(GXCropHandlePoint(S, handle), Side).Contains(P.X, P.Y))
            return handle;
    return S.Contains(P.X, P.Y) ? chInside : chNone;
}

// D is the picture's rectangle on the canvas and S the selection. The top and bottom bands span
// D's full width, while the side bands cover only S's height, so no pixel is darkened twice.
void GXDarkenOutside(const TGXPixels& Canvas, const TGXRect& D, const TGXRect& S,
                     const TGXRect& Clip) {
    TGXRect picture;
    if (!IntersectRect(picture, D, Clip))
        return;
    const TGXRect bands[] = {
        {D.Left, D.Top, D.Right, S.Top},
        {D.Left, S.Top, S.Left, S.Bottom},
        {S.Right, S.Top, D.Right, S.Bottom},
        {D.Left, S.Bottom, D.Right, D.Bottom},
    };
    for (const TGXRect& band : bands) {
        TGXRect inside;
        if (IntersectRect(inside, band, picture))
            Darken(Canvas, inside, picture);
    }
}

// The terms are divided by their greatest common divisor, so 1920:1080 becomes 16:9.
TGXCropRatio GXReducedRatio(const TGXCropRatio& Ratio) {
    if (Ratio.IsFree())
        return {};
    const std::int32_t d = std::gcd(Ratio.Width, Ratio.Height);
    return {Ratio.Width / d, Ratio.Height / d};
}

void GXRatioSize(const TGXCropRatio& Ratio, std::int32_t Width, std::int32_t Height,
                 std::int32_t MaxWidth, std::int32_t MaxHeight, std::int32_t& OutWidth,
                 std::int32_t& OutHeight) {
    // Both outputs stay 0 when there is no room or no size fits.
    OutWidth = OutHeight = 0;
    if (MaxWidth <= 0 || MaxHeight <= 0)
        return;
    Width = std::max(Width, 1);
    Height = std::max(Height, 1);
    if (Ratio.IsFree()) {
        OutWidth = std::min(Width, MaxWidth);
        OutHeight = std::min(Height, MaxHeight);
        return;
    }
    const TGXCropRatio r = GXReducedRatio(Ratio);
    const std::int64_t rw = r.Width, rh = r.Height;
    // When both reduced terms are at most kGXExactRatioTerm, sizes are whole multiples of the
    // ratio. (2W + rw) / (2rw) rounds W / rw with halves going up. For 16:9 and a drag of 100 × 40
    // within 1000 × 1000, byWidth is 216 / 32 = 6 and byHeight is 89 / 18 = 4, so k = 6 and the
    // size is 96 × 54.
    if (rw <= kGXExactRatioTerm && rh <= kGXExactRatioTerm) {
        // Steps of the whole ratio: the larger of the dragged sides' step counts, rounded.
        const std::int64_t byWidth = (2 * Width + rw) / (2 * rw);
        const std::int64_t byHeight = (2 * Height + rh) / (2 * rh);
        // most is the largest multiple that fits both limits. If it is below 1, not even one whole
        // step fits.
        const std::int64_t most = std::min(MaxWidth / rw, MaxHeight / rh);
        if (most < 1)
            return;
        const std::int64_t k = std::clamp<std::int64_t>(std::max(byWidth, byHeight), 1, most);
        OutWidth = static_cast<std::int32_t>(k * rw);
        OutHeight = static_cast<std::int32_t>(k * rh);
        return;
    }
    // The height of a width: nearest, halves up.
    const auto heightOf = [rw, rh](std::int64_t W) {
        return std::max<std::int64_t>(1, (2 * W * rh + rw) / (2 * rw));
    };
    // With larger terms, the width is the larger of the dragged width and the width matching the
    // dragged height, capped at MaxWidth. The loop then narrows it until the rounded height fits:
    // it jumps to floor(MaxHeight · rw / rh), or drops by at least 1 when rounding still
    // overshoots.
    std::int64_t w = std::max<std::int64_t>(Width, (2 * std::int64_t{Height} * rw + rh) / (2 * rh));
    w = std::min<std::int64_t>(w, MaxWidth);
    while (w > 1 && heightOf(w) > MaxHeight)
        w = std::min(w - 1, (std::int64_t{MaxHeight} * rw) / rh);
    if (w < 1 || heightOf(w) > MaxHeight)
        return;
    OutWidth = static_cast<std::int32_t>(w);
    OutHeight = static_cast<std::int32_t>(heightOf(w));
}

TGXRect GXCropRatioSpan(const TGXPoint& Anchor, const TGXPoint& Point, const TGXRect& Image,
                        const TGXCropRatio& Ratio) {
    if (Ratio.IsFree())
        return GXCropSpan(Anchor, Point, Image);
    // The anchor may lie on the far edges: a corner of a rectangle reaching them.
    if (Anchor.X < Image.Left || Anchor.X > Image.Right || Anchor.Y < Image.Top ||
        Anchor.Y > Image.Bottom)
        return {};
    // Towards the point, with the room up to the picture's edge on that side.
    const bool left = Point.X < Anchor.X, up = Point.Y < Anchor.Y;
    const std::int32_t roomX = left ? Anchor.X - Image.Left : Image.Right - Anchor.X;
    const std::int32_t roomY = up ? Anchor.Y - Image.Top : Image.Bottom - Anchor.Y;
    std::int32_t w = 0, h = 0;
    GXRatioSize(Ratio, std::abs(Point.X - Anchor.X), std::abs(Point.Y - Anchor.Y), roomX, roomY, w,
                h);
    if (w <= 0 || h <= 0)
        return {};
    const std::int32_t x = left ? Anchor.X - w : Anchor.X, y = up ? Anchor.Y - h : Anchor.Y;
    return TGXRect::FromSize(x, y, w, h);
}

TGXRect GXCropRatioDrag(const TGXRect& Start, int Handle, std::int32_t Dx, std::int32_t Dy,
                        const TGXRect& Image, const TGXRect& Current, const TGXCropRatio& Ratio) {
    // Moving the whole rectangle never changes its size, so the ratio needs no work there.
    if (Ratio.IsFree() || Handle == chInside)
        return GXCropDrag(Start, Handle, Dx, Dy, Image, Current);
    TGXRect result;
    switch (Handle) {
    // A corner handle re-spans from the opposite, fixed corner to where the dragged corner now
    // lies.
    case chTopLeft:
        result = GXCropRatioSpan({Start.Right, Start.Bottom}, {Start.Left + Dx, Start.Top + Dy},
                                 Image, Ratio);
        break;
    case chTopRight:
        result = GXCropRatioSpan({Start.Left, Start.Bottom}, {Start.Right + Dx, Start.Top + Dy},
                                 Image, Ratio);
        break;
    case chBottomRight:
        result = GXCropRatioSpan({Start.Left, Start.Top}, {Start.Right + Dx, Start.Bottom + Dy},
                                 Image, Ratio);
        break;
    case chBottomLeft:
        result = GXCropRatioSpan({Start.Right, Start.Top}, {Start.Left + Dx, Start.Bottom + Dy},
                                 Image, Ratio);
        break;
    case chLeft:
    case chRight:
    case chTop:
    case chBottom: {
        // The moved edge sets its side; the other side follows the ratio about the middle.
        const bool across = Handle == chLeft || Handle == chRight;
        const std::int32_t side = Handle == chLeft    ? Start.Width() - Dx
                                  : Handle == chRight ? Start.Width() + Dx
                                  : Handle == chTop   ? Start.Height() - Dy
                                                      : Start.Height() + Dy;
        if (side <= 0)
            return Current;
        const std::int32_t roomW = Handle == chLeft    ? Start.Right - Image.Left
                                   : Handle == chRight ? Image.Right - Start.Left
                                                       : Image.Width();
        const std::int32_t roomH = Handle == chTop      ? Start.Bottom - Image.Top
                                   : Handle == chBottom ? Image.Bottom - Start.Top
                                                        : Image.Height();
        std::int32_t w = 0, h = 0;
        GXRatioSize(Ratio, across ? side : 1, across ? 1 : side, roomW, roomH, w, h);
        if (w <= 0 || h <= 0)
            return Current;
        std::int32_t x = 0, y = 0;
        if (across) {
            x = Handle == chLeft ? Start.Right - w : Start.Left;
            // Centred on the start rectangle's middle, then clamped inside the picture. The max
            // guards a height larger than the picture.
            y = std::clamp((Start.Top + Start.Bottom - h) / 2, Image.Top,
                           std::max(Image.Top, Image.Bottom - h));
        } else {
            y = Handle == chTop ? Start.Bottom - h : Start.Top;
            x = std::clamp((Start.Left + Start.Right - w) / 2, Image.Left,
                           std::max(Image.Left, Image.Right - w));
        }
        result = TGXRect::FromSize(x, y, w, h);
        break;
    }
    default:
        return Current;
    }
    // An empty result keeps the last good shape.
    return result.IsEmpty() ? Current : result;
}
