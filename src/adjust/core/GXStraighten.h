#pragma once

#include "gxl/core/GXAlphaPlane.h"
#include "gxl/core/GXPixels.h"

#include <cstdint>
#include <vector>

// Straightening: a picture turned by a small angle with the Lanczos kernel, the largest upright
// rectangle inside the turned picture, and the angle that levels a line drawn along a horizon.
// Angles are in degrees, positive clockwise on the screen (image y runs down).

// The straightening angle's range and its step in the panel.
inline constexpr double kGXMaxStraightenAngle = 45.0;
inline constexpr double kGXStraightenStep = 0.1;

// The turn that makes the line from (X1, Y1) to (X2, Y2) level, or upright when it is nearer
// upright than level; within ±45. 0 for a line of no length.
double GXLevelingAngle(double X1, double Y1, double X2, double Y2);

// Whether a Width × Height rectangle centred on a SourceWidth × SourceHeight picture turned by
// Degrees lies wholly inside the turned picture.
bool GXUprightFits(std::int32_t SourceWidth, std::int32_t SourceHeight, double Degrees,
                   std::int32_t Width, std::int32_t Height);
// The whole-pixel rectangle of the largest area that fits so (the narrower of equal ones);
// the picture's own size at 0. Exact: every width is tried, each with its tallest height.
void GXLargestUprightSize(std::int32_t SourceWidth, std::int32_t SourceHeight, double Degrees,
                          std::int32_t& Width, std::int32_t& Height);

// The largest whole-pixel rectangle of the picture's own proportions that fits so: the turned
// picture's scale k = min(W / (W·cos + H·sin), H / (W·sin + H·cos)) in closed form, rounded
// down as the crop's proportions are: to whole steps of the proportion in lowest terms when they
// are small (a 3:2 picture gives 3·n × 2·n), else each side (to within a pixel).
void GXProportionalUprightSize(std::int32_t SourceWidth, std::int32_t SourceHeight, double Degrees,
                               std::int32_t& Width, std::int32_t& Height);

// Source (fmtBGR24) turned by Degrees into Target, which becomes Width × Height with its middle
// on Source's middle. Each pixel is the 6 × 6 Lanczos sum around the source point its middle
// falls on (the resize's kernel; taps beyond the edge repeat it). Pixels whose middle falls
// outside Source are black and, when Outside is given (Width × Height bytes, row by row), marked
// 1 there. At 0 degrees and the same size the copy is exact. False without memory or pixels.
[[nodiscard]] bool GXTurnPixels(const TGXPixels& Source, double Degrees, std::int32_t Width,
                                std::int32_t Height, TGXPixelBuffer& Target,
                                std::vector<std::uint8_t>* Outside = nullptr, int Threads = 0);
// The same for an opacity plane; outside pixels are transparent.
[[nodiscard]] bool GXTurnAlpha(const TGXAlphaPlane& Source, double Degrees, std::int32_t Width,
                               std::int32_t Height, TGXAlphaPlane& Target, int Threads = 0);
// A picture with opacity (straight colours) turned together with it: the colours are summed
// weighted by their opacity, so that the colour of transparent pixels does not bleed into the
// edges of what shows; the opacity comes out as GXTurnAlpha gives it. False without memory,
// pixels, or an Alpha of Source's size.
[[nodiscard]] bool GXTurnWithAlpha(const TGXPixels& Source, const TGXAlphaPlane& Alpha,
                                   double Degrees, std::int32_t Width, std::int32_t Height,
                                   TGXPixelBuffer& Target, TGXAlphaPlane& AlphaTarget,
                                   std::vector<std::uint8_t>* Outside = nullptr, int Threads = 0);
