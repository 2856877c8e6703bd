#pragma once

#include "gxl/core/GXPixels.h"

#include <cstdint>

class TDamageMask;
class TRepairWindow;
struct TDamageRegion;

// Fills the area of a window with the membrane its frame spans: per channel, the harmonic
// function (zero Laplacian) that takes the known pixels' values where it meets them. Pixels of
// other damaged areas and the picture's edge hold nothing (the membrane lies flat against
// them). Conjugate gradients started from the window's current colours. Pasting a source in the
// gradient domain is a membrane over the difference along the frame. False when a part of the
// area touches no known pixel.
[[nodiscard]] bool MembraneFill(TRepairWindow& Window, std::int32_t MaxIterations = 4000);

// Fills Region of Picture with the membrane of its surroundings (Damage marks every damaged
// pixel): the smoothest continuation, in time and memory linear in the area. False, with the
// picture as it was, when nothing around the area is known or the memory could not be had.
[[nodiscard]] bool MembraneFill(TGXPixels& Picture, const TDamageMask& Damage,
                                const TDamageRegion& Region);
