#pragma once

#include "gxl/core/GXPixels.h"

class TDamageMask;
struct TDamageRegion;

// Repairs one damaged area by continuing its surroundings into it: half coherence transport
// (which carries edges and lines across), half the biharmonic surface (which carries shading
// smoothly); a speck of at most 7 pixels across by the biharmonic surface alone. The right
// method for thin areas: scratches, hairs, specks and small spots. Only the
// area's pixels of Picture change; Damage marks every damaged pixel (those of areas repaired
// before are no longer marked). Radius is the area's inscribed radius when known (negative:
// measured here). False, with the picture as it was, when there is nothing around the area to
// fill from or the memory could not be had.
[[nodiscard]] bool SmoothFill(TGXPixels& Picture, const TDamageMask& Damage,
                              const TDamageRegion& Region, double Radius = -1);
