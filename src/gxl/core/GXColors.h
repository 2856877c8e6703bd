#pragma once

#include <cstdint>

// Pixel format codes: bits 0-3 colour model, 4-7 channel depth, 8-11 alpha.
constexpr std::int32_t fmtBGR24 = 0x1012;
constexpr std::int32_t fmtBGRA32 = 0x1112;

// One 24-bit pixel: blue, green, red in memory order.
struct TBGRPixel {
    std::uint8_t B = 0;
    std::uint8_t G = 0;
    std::uint8_t R = 0;

    friend bool operator==(const TBGRPixel&, const TBGRPixel&) = default;
};
static_assert(sizeof(TBGRPixel) == 3);

// A colour as 0x00RRGGBB (blue in the low byte), the bytes of a pixel read little-endian.
inline std::uint32_t ColorToInt(const TBGRPixel& C) {
    return std::uint32_t{C.B} | std::uint32_t{C.G} << 8 | std::uint32_t{C.R} << 16;
}
inline TBGRPixel IntToColor(std::uint32_t Value) {
    return {static_cast<std::uint8_t>(Value), static_cast<std::uint8_t>(Value >> 8),
            static_cast<std::uint8_t>(Value >> 16)};
}

std::uint8_t BitsPerPixel(std::int32_t Format);
TBGRPixel MakeBGR(std::uint8_t R, std::uint8_t G, std::uint8_t B);
// Each channel scaled by Numerator / Denominator (MulDiv), keeping the low 8 bits.
TBGRPixel ScaleColor(std::uint8_t Numerator, std::uint8_t Denominator, const TBGRPixel& Color);
// Color0 blended towards Color255 by Alpha / 256, rounding towards minus infinity.
TBGRPixel BlendColor(std::uint8_t Alpha, const TBGRPixel& Color255, const TBGRPixel& Color0);
std::int32_t Constrain(std::int32_t Value, std::int32_t Lo, std::int32_t Hi);
// Scales Width × Height to just fit MaxWidth × MaxHeight, keeping proportions (ties go to the
// height); false, outputs untouched, when the box has no width or height.
bool FitSize(std::int32_t Width, std::int32_t Height, std::int32_t MaxWidth, std::int32_t MaxHeight,
             std::int32_t& NewWidth, std::int32_t& NewHeight);
