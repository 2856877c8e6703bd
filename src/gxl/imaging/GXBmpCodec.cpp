// BMP: the header is read here (so that the size is known without Qt), the pixels by Qt's reader;
// writing is plain 24-bit rows, which are already laid out as a BMP stores them.
#include "gxl/imaging/GXPictureCodecs.h"

#include <cmath>
#include <cstring>

namespace GXCodec {
namespace {

// Assembles a little-endian 32-bit value from four bytes; the caller must make sure all four lie
// inside the data.
std::uint32_t Get32(const std::uint8_t* P) {
    return std::uint32_t{P[0]} | std::uint32_t{P[1]} << 8 | std::uint32_t{P[2]} << 16 |
           std::uint32_t{P[3]} << 24;
}
std::uint16_t Get16(const std::uint8_t* P) {
    return static_cast<std::uint16_t>(P[0] | P[1] << 8);
}
void Put32(std::uint8_t* P, std::uint32_t V) {
    P[0] = static_cast<std::uint8_t>(V), P[1] = static_cast<std::uint8_t>(V >> 8);
    P[2] = static_cast<std::uint8_t>(V >> 16), P[3] = static_cast<std::uint8_t>(V >> 24);
}
void Put16(std::uint8_t* P, std::uint16_t V) {
    P[0] = static_cast<std::uint8_t>(V), P[1] = static_cast<std::uint8_t>(V >> 8);
}

// kFileHeader is the size of the "BM" file header, which ends with the pixel data offset at byte
// 10; kInfoHeader is the size of the information header that EncodeBmp writes.
constexpr std::size_t kFileHeader = 14;
constexpr std::size_t kInfoHeader = 40;

} // namespace

// The 16 bytes past the file header cover the header size and the 16-bit width and height of a
// 12-byte core header. The longer form reads up to byte 31 of the header, so it needs its own
// check for 40 bytes.
TGXCodecResult ProbeBmp(TBytes Data, TGXPictureInfo& Info) {
    if (Data.size() < kFileHeader + 16)
        return TGXCodecResult::Fail(TGXCodecStatus::Damaged, "the BMP file ends early");
    const std::uint8_t* dib = Data.data() + kFileHeader;
    const std::uint32_t headerSize = Get32(dib);
    std::int64_t width = 0, height = 0;
    Info.XDpi = Info.YDpi = 0;
    if (headerSize == 12) {
        width = Get16(dib + 4), height = Get16(dib + 6);
    } else if (headerSize >= 40 && Data.size() >= kFileHeader + 40) {
        width = static_cast<std::int32_t>(Get32(dib + 4));
        // Negative heights mark rows stored top first.
        height = std::abs(std::int64_t{static_cast<std::int32_t>(Get32(dib + 8))});
        // The header gives pixels per metre; multiplying by 0.0254 gives dots per inch, e.g. 3780
        // gives 96.012. A zero in either field leaves both at 0.
        const std::uint32_t x = Get32(dib + 24), y = Get32(dib + 28);
        if (x > 0 && y > 0)
            Info.XDpi = x * 0.0254, Info.YDpi = y * 0.0254;
    } else {
        return TGXCodecResult::Fail(TGXCodecStatus::Damaged, "damaged BMP file (unknown header)");
    }
    // Width is read as a signed 32-bit value, so a negative width fails here. The absolute height
    // of INT32_MIN is 2147483648, which is caught by the upper bound.
    if (width <= 0 || width > 0x7fffffff || height <= 0 || height > 0x7fffffff)
        return TGXCodecResult::Fail(TGXCodecStatus::Damaged, "damaged BMP file (size)");
    Info.Format = gxfBMP;
    Info.Width = static_cast<std::int32_t>(width);
    Info.Height = static_cast<std::int32_t>(height);
    return {};
}

// The bit count and compression sit at different offsets in the 12-byte and the longer header; a
// core header has no compression field and counts as plain.
TGXCodecResult CheckBmpData(TBytes Data) {
    TGXPictureInfo info;
    if (TGXCodecResult header = ProbeBmp(Data, info); !header)
        return header;
    const std::uint8_t* dib = Data.data() + kFileHeader;
    const std::uint32_t headerSize = Get32(dib);
    const std::uint32_t bits = headerSize == 12 ? Get16(dib + 10) : Get16(dib + 14);
    const std::uint32_t compression = headerSize == 12 ? 0 : Get32(dib + 16);
    // Qt shows a cut-off file with a blank part; only the run-length kinds can't be measured.
    constexpr std::uint32_t kPlain = 0, kBitFields = 3, kAlphaBitFields = 6;
    if (compression != kPlain && compression != kBitFields && compression != kAlphaBitFields)
        return {};
    // Each row is padded to a multiple of 4 bytes. For example, width 10 at 24 bits gives (240 +
    // 31) / 32 * 4 = 32 bytes.
    const std::uint64_t rowBytes = (std::uint64_t(info.Width) * bits + 31) / 32 * 4;
    // The pixel data offset from the file header plus all rows must fit in the data; 64-bit sums
    // keep large headers from wrapping.
    if (std::uint64_t{Get32(Data.data() + 10)} + rowBytes * std::uint64_t(info.Height) >
        Data.size())
        return TGXCodecResult::Fail(TGXCodecStatus::Damaged, "the BMP file ends early");
    return {};
}

TGXCodecResult EncodeBmp(const TGXPixels& Pixels, const TGXMetadata* Metadata,
                         std::vector<std::uint8_t>& Encoded) {
    // BGR rows padded to 4 bytes. For example, width 5 gives 15 bytes, rounded up to 16.
    const std::uint64_t rowBytes = (std::uint64_t(Pixels.Width()) * 3 + 3) / 4 * 4;
    const std::uint64_t imageBytes = rowBytes * std::uint64_t(Pixels.Height());
    const std::uint64_t total = kFileHeader + kInfoHeader + imageBytes;
    // The file size field is only 32 bits wide.
    if (total > 0xffffffffu)
        return TGXCodecResult::Fail(TGXCodecStatus::Unsupported,
                                    "the picture is too large for a BMP file");
    // Zero filling leaves row padding, compression (plain) and an unset resolution at 0.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(total), 0);
    std::uint8_t* p = out.data();
    p[0] = 'B', p[1] = 'M';
    Put32(p + 2, static_cast<std::uint32_t>(total));
    Put32(p + 10, kFileHeader + kInfoHeader);
    std::uint8_t* dib = p + kFileHeader;
    Put32(dib, kInfoHeader);
    Put32(dib + 4, static_cast<std::uint32_t>(Pixels.Width()));
    // A positive height tells readers the rows are stored bottom first, which the loop below
    // follows.
    Put32(dib + 8, static_cast<std::uint32_t>(Pixels.Height()));
    Put16(dib + 12, 1);
    Put16(dib + 14, 24);
    Put32(dib + 20, static_cast<std::uint32_t>(imageBytes));
    if (Metadata && Metadata->XResolution() > 0 && Metadata->YResolution() > 0) {
        // Dots per inch become pixels per metre, e.g. 300 / 0.0254 = 11811.02, rounded to 11811.
        Put32(dib + 24, static_cast<std::uint32_t>(std::lround(Metadata->XResolution() / 0.0254)));
        Put32(dib + 28, static_cast<std::uint32_t>(std::lround(Metadata->YResolution() / 0.0254)));
    }
    // Bottom row first.
    std::uint8_t* row = dib + kInfoHeader;
    // Each row copies Width * 3 bytes of fmtBGR24, whose B,G,R order is the order BMP stores; the
    // padding stays zero.
    for (std::int32_t y = Pixels.Height() - 1; y >= 0; --y, row += rowBytes)
        std::memcpy(row, Pixels.PixelAddress(Pixels.Left(), Pixels.Top() + y),
                    std::size_t(Pixels.Width()) * 3);
    Encoded = std::move(out);
    return {};
}

} // namespace GXCodec
