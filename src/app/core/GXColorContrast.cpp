/*
 * Computes luminance and contrast of 0xRRGGBB colours by the sRGB formula, and relights glyph SVG
 * text by replacing one outline colour with another.
 */
#include "app/core/GXColorContrast.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace {

double Channel(std::uint32_t Value) {
    // Only the low byte is used, so callers shift the wanted channel down first.
    const double c = static_cast<double>(Value & 0xFF) / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

std::string HexOf(std::uint32_t Color) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(Color & 0xFFFFFF));
    return text;
}

} // namespace

double GXRelativeLuminance(std::uint32_t Color) {
    return 0.2126 * Channel(Color >> 16) + 0.7152 * Channel(Color >> 8) + 0.0722 * Channel(Color);
}

double GXContrastRatio(std::uint32_t A, std::uint32_t B) {
    const double a = GXRelativeLuminance(A), b = GXRelativeLuminance(B);
    // Example: white (1) against black (0) gives 1.05 / 0.05 = 21; a colour against itself gives
    // 1.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

bool GXIsDarkColor(std::uint32_t Color) {
    // Where white text starts to read better than black.
    return GXContrastRatio(Color, 0xFFFFFF) > GXContrastRatio(Color, 0x000000);
}

std::string GXGlyphForDarkBackground(std::string Svg) {
    const std::string from = HexOf(kGlyphOutline), to = HexOf(kGlyphOutlineOnDark);
    // Colours are matched whatever the case of their digits.
    std::string lower = Svg;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Positions found in the lower-case copy stay valid in Svg because both colours are
    // seven-character strings, so a replacement never shifts later text.
    for (std::size_t at = lower.find(from); at != std::string::npos;
         at = lower.find(from, at + from.size()))
        Svg.replace(at, from.size(), to);
    return Svg;
}
