#include "editor/core/GXProjectFile.h"

namespace {

// The mask is not zero, so a masked header starts with 0xFF ^ mask and never passes for a
// plain one: no file is both.
static_assert(GXProjectHeaderMask != 0);

// FF D8 FF starts every JPEG; "JFIF" and "Exif" both have I, F at bytes 8 and 9.
bool IsJpegHeader(const std::uint8_t* Bytes, std::uint8_t Mask) {
    const auto at = [&](std::size_t Index) {
        return static_cast<std::uint8_t>(Bytes[Index] ^ Mask);
    };
    const auto upper = [](std::uint8_t C) {
        return static_cast<std::uint8_t>(C >= 'a' && C <= 'z' ? C - ('a' - 'A') : C);
    };
    return at(0) == 0xFF && at(1) == 0xD8 && at(2) == 0xFF && upper(at(8)) == 'I' &&
           upper(at(9)) == 'F';
}

bool ApplyMask(std::span<std::uint8_t> Data, std::uint8_t TestMask) {
    if (Data.size() <= GXProjectHeaderSize || !IsJpegHeader(Data.data(), TestMask))
        return false;
    for (std::size_t i = 0; i < GXProjectHeaderSize; ++i)
        Data[i] ^= GXProjectHeaderMask;
    return true;
}

} // namespace

bool GXUnmaskProjectHeader(std::span<std::uint8_t> Data) {
    return ApplyMask(Data, GXProjectHeaderMask);
}

bool GXMaskProjectHeader(std::span<std::uint8_t> Data) {
    return ApplyMask(Data, 0);
}
