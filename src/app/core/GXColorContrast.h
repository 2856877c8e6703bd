#pragma once

#include <cstdint>
#include <string>

// Colours as 0xRRGGBB.
// The relative luminance of Color (0 black .. 1 white), as screen readability rules measure it.
double GXRelativeLuminance(std::uint32_t Color);
// How far apart two colours are for reading: 1 (the same) .. 21 (black on white). Text wants
// at least 4.5.
double GXContrastRatio(std::uint32_t A, std::uint32_t B);
// Whether Color is a dark background: light text reads better on it than dark text.
bool GXIsDarkColor(std::uint32_t Color);

// The glyphs' outline colour, and the lighter one it becomes on a dark background.
constexpr std::uint32_t kGlyphOutline = 0x5F6B7A;
constexpr std::uint32_t kGlyphOutlineOnDark = 0xB4BFCC;
// A glyph's SVG text for a dark background: its outline colour made light, the rest kept.
std::string GXGlyphForDarkBackground(std::string Svg);
