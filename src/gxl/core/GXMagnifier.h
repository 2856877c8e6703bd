#pragma once

#include "gxl/core/GXPixels.h"

#include <cstdint>

// The magnifier of the inpainting tools: a square cut of the picture, shown enlarged in a box.
// Its side gives a whole zoom of at most 6 with room to spare around the brush.
std::int32_t GXMagnifierSide(std::int32_t BoxWidth, std::int32_t BrushSize);

// Makes Picture Side × Side and copies into it the pixels of Source whose top-left is Origin
// (image coordinates); pixels outside Source are dark grey. False without memory.
[[nodiscard]] bool GXMagnify(const TGXPixels& Source, const TGXPoint& Origin, std::int32_t Side,
                             TGXPixelBuffer& Picture);
// Copies only Square (picture coordinates) of the same cut into Picture.
void GXMagnifyPart(const TGXPixels& Source, const TGXPoint& Origin, const TGXRect& Square,
                   TGXPixelBuffer& Picture);
