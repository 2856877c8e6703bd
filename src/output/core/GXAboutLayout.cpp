/*
 * Computes, without state, the about box's link captions and label placement: a host cut from link
 * text, logo pixels scaled to control pixels, and a label width trimmed to the room left.
 */
#include "output/core/GXAboutLayout.h"

#include "gxl/core/GXTypes.h"

#include <algorithm>

std::string TGXAboutLayout::HostOfLink(const std::string& Text) {
    const std::size_t colon = Text.find(':');
    if (colon == std::string::npos)
        return {};
    const auto separator = [](char C) {
        return C == '/' || C == ':' || C == '\\';
    };
    std::size_t start = colon + 1;
    while (start < Text.size() && separator(Text[start]))
        ++start;
    std::size_t end = start;
    while (end < Text.size() && !separator(Text[end]))
        ++end;
    return Text.substr(start, end - start);
}

std::int32_t TGXAboutLayout::Scaled(std::int32_t Value, std::int32_t Numerator,
                                    std::int32_t Denominator) {
    // A zero Denominator returns Value unchanged instead of dividing; otherwise 100 at 300/200
    // comes to 150.
    return Denominator == 0 ? Value : MulDiv(Value, Numerator, Denominator);
}

std::int32_t TGXAboutLayout::FittedWidth(std::int32_t Wanted, std::int32_t Left,
                                         std::int32_t ControlWidth, std::int32_t Margin) {
    // Computed in 64 bits so the subtraction can't overflow. Wanted 200, Left 50, ControlWidth
    // 220, Margin 10: room 160, result 160. A negative room, or Wanted below 1, gives 1.
    const std::int64_t room = std::int64_t{ControlWidth} - Margin - Left;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(room, 1, std::max(Wanted, 1)));
}
