#pragma once

#include "gxl/core/GXPixels.h"
#include "gxl/core/GXTypes.h"

#include <cstdint>

// The crop rectangle's geometry: drawing it, the eight handles that resize it, moving it, and
// the darkened picture around it on the screen.

// The parts of the rectangle the pointer can grab.
enum TGXCropHandle : int {
    chNone = 0,
    chInside = 3,
    chTop = 4,
    chTopRight = 5,
    chRight = 6,
    chBottomRight = 7,
    chBottom = 8,
    chBottomLeft = 9,
    chLeft = 10,
    chTopLeft = 11,
};

// The side of a handle's square, where it is hit and drawn, in logical pixels.
constexpr std::int32_t kGXCropHandleSize = 9;
// That side in device pixels at Ratio device pixels per logical one: the same size on the
// screen, and odd, so that the square has a middle pixel.
std::int32_t GXCropHandleSide(double Ratio);

// The rectangle spanned by two image points (the smaller coordinates left and top, the larger
// right and bottom, exclusive), within Image.
TGXRect GXCropSpan(const TGXPoint& Anchor, const TGXPoint& Point, const TGXRect& Image);
// Where Handle of Start goes when dragged by (Dx, Dy): the inside moves the whole rectangle,
// kept within Image at its size; an edge or corner moves its edges, and a result that would
// turn inside out or leave the picture keeps Current.
TGXRect GXCropDrag(const TGXRect& Start, int Handle, std::int32_t Dx, std::int32_t Dy,
                   const TGXRect& Image, const TGXRect& Current);
// The middle of a handle on the device rectangle S.
TGXPoint GXCropHandlePoint(const TGXRect& S, int Handle);
// The square of side N around Point.
TGXRect GXCropHandleSquare(const TGXPoint& Point, std::int32_t N);
// What the device point P grabs of S: the handles (squares of side Side) in the order top-left,
// top, top-right, right, bottom-left, bottom, bottom-right, left (the first whose square holds
// P), else inside or none.
int GXCropHitTest(const TGXRect& S, const TGXPoint& P, std::int32_t Side = kGXCropHandleSize);
// Darkens the picture D outside S to about 64 % (c − c·92/256), within Clip, in the pixels
// Canvas describes (a view's paint surface).
void GXDarkenOutside(const TGXPixels& Canvas, const TGXRect& D, const TGXRect& S,
                     const TGXRect& Clip);
