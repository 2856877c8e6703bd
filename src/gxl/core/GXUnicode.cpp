/*
 * Converts between UTF-8 and UTF-16 by way of code points. DecodeUtf8 reads one code point. It
 * returns U+FFFD for overlong forms, surrogates, values above U+10FFFF, and bad or truncated
 * sequences. The converters keep that replacement, while GXIsUtf8 uses the Valid flag to stop at
 * the first bad sequence. AppendUtf8 writes a code point back in one to four bytes.
 */
#include "gxl/core/GXUnicode.h"

#include <cstdint>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at Pos and advances; ill-formed sequences give U+FFFD and clear Valid.
char32_t DecodeUtf8(std::string_view Text, std::size_t& Pos, bool& Valid) {
    // An ASCII byte returns at once and leaves Valid as it was.
    const auto lead = static_cast<std::uint8_t>(Text[Pos++]);
    if (lead < 0x80)
        return lead;
    // Cleared first, so every early return below reports failure.
    Valid = false;
    int extra = 0;
    char32_t code = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        // minimum rejects overlong forms: C0 80 decodes to 0, below 0x80, and becomes U+FFFD.
        extra = 1, code = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, code = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, code = lead & 0x07, minimum = 0x10000;
    } else {
        return kReplacement;
    }
    for (int i = 0; i < extra; ++i) {
        if (Pos >= Text.size())
            return kReplacement;
        const auto next = static_cast<std::uint8_t>(Text[Pos]);
        // A non-continuation byte is not consumed, so the next call decodes it as a fresh lead
        // byte.
        if ((next & 0xC0) != 0x80)
            return kReplacement;
        code = (code << 6) | (next & 0x3F);
        ++Pos;
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return kReplacement;
    Valid = true;
    return code;
}

void AppendUtf8(std::string& Out, char32_t Code) {
    if (Code < 0x80) {
        Out += static_cast<char>(Code);
    } else if (Code < 0x800) {
        Out += static_cast<char>(0xC0 | (Code >> 6));
        Out += static_cast<char>(0x80 | (Code & 0x3F));
    } else if (Code < 0x10000) {
        Out += static_cast<char>(0xE0 | (Code >> 12));
        Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (Code & 0x3F));
    } else {
        Out += static_cast<char>(0xF0 | (Code >> 18));
        Out += static_cast<char>(0x80 | ((Code >> 12) & 0x3F));
        Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (Code & 0x3F));
    }
}

} // namespace

std::u16string GXUtf8ToUtf16(std::string_view Text) {
    std::u16string out;
    // UTF-16 never needs more units than the UTF-8 text has bytes.
    out.reserve(Text.size());
    std::size_t pos = 0;
    bool valid = true;
    while (pos < Text.size()) {
        const char32_t code = DecodeUtf8(Text, pos, valid);
        if (code >= 0x10000) {
            // Splits into a surrogate pair: U+1F600 minus 0x10000 is 0xF600, giving D83D and then
            // DE00.
            out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
    }
    return out;
}

std::string GXUtf16ToUtf8(std::u16string_view Text) {
    std::string out;
    out.reserve(Text.size());
    for (std::size_t i = 0; i < Text.size(); ++i) {
        char32_t code = Text[i];
        // A high surrogate joins with a following low surrogate, and both units are consumed.
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < Text.size() && Text[i + 1] >= 0xDC00 &&
            Text[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (Text[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = kReplacement;
        }
        AppendUtf8(out, code);
    }
    return out;
}

bool GXIsUtf8(std::string_view Text) {
    std::size_t pos = 0;
    bool valid = true;
    // Stops at the first ill-formed sequence; empty text counts as valid.
    while (pos < Text.size() && valid)
        DecodeUtf8(Text, pos, valid);
    return valid;
}
