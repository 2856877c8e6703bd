#pragma once

#include <cstdint>

// The sizes a picture can be resized to, and the side that keeps its proportions.

// Each side of a resized picture is 1 to this many pixels.
inline constexpr std::int32_t kGXMaxResizeSide = 32767;

// With the proportions of a picture whose sides are Side and Other, the other side when Side
// becomes NewSide: rounded to the nearest (halves up), at least 1. It may lie beyond
// kGXMaxResizeSide; 64 bits, so it never overflows.
std::int64_t GXProportionalSide(std::int32_t Side, std::int32_t Other, std::int32_t NewSide);
// The largest new Side (1 to kGXMaxResizeSide) whose proportional other side is still at most
// kGXMaxResizeSide.
std::int32_t GXLargestProportionalSide(std::int32_t Side, std::int32_t Other);
