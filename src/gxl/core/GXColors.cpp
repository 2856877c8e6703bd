/*
 * Small helpers for 24-bit BGR colours and pixel-format codes: the bit size of a format, scaling
 * and blending channels, clamping a value, and fitting one size into a box.
 */
#include "gxl/core/GXColors.h"

#include "gxl/core/GXTypes.h"

std::uint8_t BitsPerPixel(std::int32_t Format) {
    int bits = 0;
    // The low nibble picks a base size, 0x100 in bits 8-11 adds 8, and depth 0x20 or 0x30 doubles
    // it while 0x40 quadruples it: fmtBGR24 gives 24 and fmtBGRA32 gives 32; an unknown low nibble
    // gives 0.
    switch (Format & 0xF) {
    case 1:
        bits = 8;
        break;
    case 2:
    case 3:
    case 4:
    case 5:
    case 7:
    case 8:
        bits = 24;
        break;
    case 6:
        bits = 32;
        break;
    default:
        return 0;
    }
    if ((Format & 0xF00) == 0x100)
        bits += 8;
    const int depth = Format & 0xF0;
    if (depth == 0x20 || depth == 0x30)
        bits *= 2;
    else if (depth == 0x40)
        bits *= 4;
    return static_cast<std::uint8_t>(bits);
}

TBGRPixel MakeBGR(std::uint8_t R, std::uint8_t G, std::uint8_t B) {
    return {B, G, R};
}

TBGRPixel ScaleColor(std::uint8_t Numerator, std::uint8_t Denominator, const TBGRPixel& Color) {
    const auto scale = [&](std::uint8_t c) {
        return static_cast<std::uint8_t>(MulDiv(c, Numerator, Denominator));
    };
    return {scale(Color.B), scale(Color.G), scale(Color.R)};
}

TBGRPixel BlendColor(std::uint8_t Alpha, const TBGRPixel& Color255, const TBGRPixel& Color0) {
    if (Alpha == 0)
        return Color0;
    if (Alpha == 255)
        return Color255;
    // Alpha 128 from c0 100 towards 200 gives 150, and towards 0 gives 50, since -12800 >> 8 is
    // -50.
    const auto blend = [Alpha](std::uint8_t c255, std::uint8_t c0) {
        const std::int32_t difference = Alpha * (std::int32_t{c255} - c0);
        return static_cast<std::uint8_t>(c0 + (difference >> 8)); // arithmetic shift: floor
    };
    return {blend(Color255.B, Color0.B), blend(Color255.G, Color0.G), blend(Color255.R, Color0.R)};
}

std::int32_t Constrain(std::int32_t Value, std::int32_t Lo, std::int32_t Hi) {
    if (Value < Lo)
        return Lo;
    if (Value > Hi)
        return Hi;
    return Value;
}

bool FitSize(std::int32_t Width, std::int32_t Height, std::int32_t MaxWidth, std::int32_t MaxHeight,
             std::int32_t& NewWidth, std::int32_t& NewHeight) {
    if (MaxWidth == 0 || MaxHeight == 0)
        return false;
    // The side with the larger ratio fills its limit: 400 × 300 into 200 × 200 compares 1.5 with
    // 2, so width becomes 200 and height 300 · 200 / 400 = 150.
    if (double(Height) / MaxHeight >= double(Width) / MaxWidth) {
        NewHeight = MaxHeight;
        NewWidth = MulDiv(Width, MaxHeight, Height);
    } else {
        NewWidth = MaxWidth;
        NewHeight = MulDiv(Height, MaxWidth, Width);
    }
    return true;
}
