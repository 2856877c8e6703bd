/*
 * Converts a GUID between its braced hexadecimal text and its 16 bytes. Parse reads the 32 digits
 * as bytes in text order, then reorders them through kMemoryOrder. ToString uses the same table in
 * reverse to print uppercase digits.
 */
#include "gxl/core/GXGuid.h"

namespace {

// Byte positions of the text's hex pairs in memory order.
constexpr int kMemoryOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};

int HexValue(char C) {
    if (C >= '0' && C <= '9')
        return C - '0';
    if (C >= 'a' && C <= 'f')
        return C - 'a' + 10;
    if (C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    return -1;
}

} // namespace

std::optional<TGXGuid> TGXGuid::Parse(std::string_view Text) {
    if (Text.size() == 38 && Text.front() == '{' && Text.back() == '}')
        Text = Text.substr(1, 36);
    if (Text.size() != 36 || Text[8] != '-' || Text[13] != '-' || Text[18] != '-' ||
        Text[23] != '-')
        return std::nullopt;

    // The 16 bytes in text order, then the first three fields are stored little-endian.
    std::array<std::uint8_t, 16> textOrder{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] == '-')
            continue;
        const int high = HexValue(Text[i]);
        // A dash or the end of the text in place of a pair's low digit gives -1, so the text is
        // refused.
        const int low = i + 1 < Text.size() ? HexValue(Text[i + 1]) : -1;
        if (high < 0 || low < 0 || n >= textOrder.size())
            return std::nullopt;
        textOrder[n++] = static_cast<std::uint8_t>(high * 16 + low);
        ++i;
    }
    if (n != 16)
        return std::nullopt;

    TGXGuid guid;
    // The table only swaps positions inside the first three fields (0↔3, 1↔2, 4↔5, 6↔7). That
    // makes it its own inverse, so ToString can use it unchanged.
    for (int i = 0; i < 16; ++i)
        guid.Bytes[i] = textOrder[kMemoryOrder[i]];
    return guid;
}

std::string TGXGuid::ToString() const {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text = "{";
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        const std::uint8_t b = Bytes[kMemoryOrder[i]];
        text += kHex[b >> 4];
        text += kHex[b & 15];
    }
    text += '}';
    return text;
}
