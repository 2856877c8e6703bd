#include "adjust/core/GXCropGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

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
    const TGXRect span{std::min(Anchor.X, Point.X), std::min(Anchor.Y, Point.Y),
                       std::max(Anchor.X, Point.X), std::max(Anchor.Y, Point.Y)};
    TGXRect inside;
    return IntersectRect(inside, span, Image) ? inside : TGXRect{};
}

TGXRect GXCropDrag(const TGXRect& Start, int Handle, std::int32_t Dx, std::int32_t Dy,
                   const TGXRect& Image, const TGXRect& Current) {
    if (Handle == chInside) {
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
    return inside;
}

TGXPoint GXCropHandlePoint(const TGXRect& S, int Handle) {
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
    const std::int32_t left = Point.X - N / 2, top = Point.Y - N / 2;
    return {left, top, left + N, top + N};
}

std::int32_t GXCropHandleSide(double Ratio) {
    if (!(Ratio > 1))
        return kGXCropHandleSize;
    const auto side =
        static_cast<std::int32_t>(std::lround(kGXCropHandleSize * std::min(Ratio, 16.0)));
    return side % 2 == 0 ? side + 1 : side;
}

int GXCropHitTest(const TGXRect& S, const TGXPoint& P, std::int32_t Side) {
    for (const int handle :
         {chTopLeft, chTop, chTopRight, chRight, chBottomLeft, chBottom, chBottomRight, chLeft})
        if (GXCropHandleSquare(GXCropHandlePoint(S, handle), Side).Contains(P.X, P.Y))
            return handle;
    return S.Contains(P.X, P.Y) ? chInside : chNone;
}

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
