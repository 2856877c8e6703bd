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

// A proportion the crop rectangle keeps, width to height; 0:0 is free.
struct TGXCropRatio {
    std::int32_t Width = 0;
    std::int32_t Height = 0;

    bool IsFree() const { return Width <= 0 || Height <= 0; }
    friend bool operator==(const TGXCropRatio&, const TGXCropRatio&) = default;
};

// Ratios in lowest terms up to this size give exact sizes: the width and height are the same
// whole multiple of the terms (16:9 gives 16·k × 9·k). Larger terms (a picture's own odd
// proportions) take the height nearest the width's proportion, halves up.
inline constexpr std::int32_t kGXExactRatioTerm = 64;

// Ratio in lowest terms; free stays free.
TGXCropRatio GXReducedRatio(const TGXCropRatio& Ratio);
// The size of Ratio for a rectangle dragged Width × Height wide: the larger of the two
// decides (rounded to the nearest step), and the result is at most MaxWidth × MaxHeight and at
// least one step. Free keeps the size within the bounds. 0 × 0 when not even one step fits.
void GXRatioSize(const TGXCropRatio& Ratio, std::int32_t Width, std::int32_t Height,
                 std::int32_t MaxWidth, std::int32_t MaxHeight, std::int32_t& OutWidth,
                 std::int32_t& OutHeight);
// GXCropSpan with the ratio kept: the rectangle grows from Anchor towards Point, within Image.
TGXRect GXCropRatioSpan(const TGXPoint& Anchor, const TGXPoint& Point, const TGXRect& Image,
                        const TGXCropRatio& Ratio);
// GXCropDrag with the ratio kept: a corner moves against the opposite one; an edge sets the
// size from its own direction and keeps the middle of the other (shifted to stay within
// Image); the inside moves as without a ratio.
TGXRect GXCropRatioDrag(const TGXRect& Start, int Handle, std::int32_t Dx, std::int32_t Dy,
                        const TGXRect& Image, const TGXRect& Current, const TGXCropRatio& Ratio);
