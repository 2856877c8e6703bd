#pragma once

#include "gxl/core/GXPixels.h"

#include <cstdint>
#include <vector>

// A straightened picture that keeps its canvas: the corners the turned picture leaves empty
// are filled by the repair engine's automatic mode, as damage there would be.

// Fills Picture (fmtBGR24) in place where Outside (one byte a pixel, row by row, of Picture's
// size) is not 0. Answers how many corner areas the engine left as they were (0: all filled),
// or -1 when the memory for the work could not be had or the mask does not fit the picture.
int GXFillOutside(TGXPixelBuffer& Picture, const std::vector<std::uint8_t>& Outside);
