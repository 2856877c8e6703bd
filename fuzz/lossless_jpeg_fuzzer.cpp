// Arbitrary bytes as a JPEG file for the lossless re-saving component: load, one whole-picture
// operation and a painted rectangle chosen from the input, save, and load what was saved. A file
// that loads must save and load again at its new size; saved unchanged with every block kept, it
// must decode to exactly the pixels it decoded to before.
#include "gxl/imaging/GXGPUtils.h"
#include "gxl/imaging/GXLosslessJpeg.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

// Larger files decode slowly without finding more; the checks before allocating are the same.
constexpr std::int64_t kMaxPixels = 1 << 20;

[[noreturn]] void Fault(const char* What) {
    std::fprintf(stderr, "%s\n", What);
    std::abort();
}

std::uint32_t Hash(const std::uint8_t* Data, std::size_t Size) {
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < Size; ++i)
        hash = (hash ^ Data[i]) * 16777619u;
    return hash;
}

// The source pixels as the component's current geometry shows them.
bool Transformed(const TGXLosslessJpeg& Jpeg, const TGXPixelBuffer& Source, TGXPixelBuffer& Out) {
    const TGXLosslessJpeg::TGeometry& g = Jpeg.Geometry();
    if (!Out.SetFormatAndBounds(fmtBGR24, {0, 0, g.Width, g.Height}))
        return false;
    for (std::int32_t y = 0; y < g.Height; ++y)
        for (std::int32_t x = 0; x < g.Width; ++x) {
            const std::int64_t sx =
                std::int64_t{g.A[0][0]} * x + std::int64_t{g.A[0][1]} * y + g.B[0];
            const std::int64_t sy =
                std::int64_t{g.A[1][0]} * x + std::int64_t{g.A[1][1]} * y + g.B[1];
            const bool inside = sx >= 0 && sy >= 0 && sx < Source.Width() && sy < Source.Height();
            Out.Pixel(x, y) = inside ? Source.Pixel(std::int32_t(sx), std::int32_t(sy))
                                     : TBGRPixel{128, 128, 128};
        }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GXInitializeCodecs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const std::span<const std::uint8_t> bytes(Data, Size);
    TGXPictureInfo header;
    if (!GXProbePicture(bytes, header) || std::int64_t{header.Width} * header.Height > kMaxPixels)
        return 0;
    TGXLosslessJpeg jpeg;
    if (!jpeg.LoadFromMemory(bytes))
        return 0;
    TGXPixelBuffer source;
    if (!jpeg.ReadPixels(source))
        return 0;

    // What to do, from a hash of the input.
    const std::uint32_t choice = Hash(Data, Size);
    const int operation = int(choice % 7);
    switch (operation) {
    case 1:
        jpeg.FlipHorizontal();
        break;
    case 2:
        jpeg.FlipVertical();
        break;
    case 3:
        jpeg.RotateLeft();
        break;
    case 4:
        jpeg.RotateRight();
        break;
    case 5: {
        // A crop on the block grid, or off it.
        const std::int32_t step = (choice >> 8) & 1 ? jpeg.McuWidth() : 3;
        jpeg.SetRect(step, step, jpeg.Width() - step, jpeg.Height() - step / 2);
        break;
    }
    default:
        break;
    }
    TGXPixelBuffer pixels;
    if (jpeg.Width() <= 0 || jpeg.Height() <= 0 || !Transformed(jpeg, source, pixels))
        return 0;
    const bool paint = operation != 0 || (choice >> 12) & 1;
    if (paint) {
        const std::int32_t x0 = std::int32_t((choice >> 3) % std::uint32_t(pixels.Width()));
        const std::int32_t y0 = std::int32_t((choice >> 13) % std::uint32_t(pixels.Height()));
        for (std::int32_t y = y0; y < std::min(pixels.Height(), y0 + 9); ++y)
            for (std::int32_t x = x0; x < std::min(pixels.Width(), x0 + 13); ++x)
                pixels.Pixel(x, y) = {std::uint8_t(choice), 40, std::uint8_t(x * y)};
    }

    std::vector<std::uint8_t> saved;
    if (!jpeg.Encode(pixels, nullptr, saved))
        return 0; // a source whose blocks no encoder can write
    TGXLosslessJpeg again;
    TGXPixelBuffer reloaded;
    if (!again.LoadFromMemory(saved) || !again.ReadPixels(reloaded))
        Fault("a saved file does not load again");
    if (reloaded.Width() != pixels.Width() || reloaded.Height() != pixels.Height())
        Fault("a saved file has another size");
    // Every block kept as it was: the decode must not change by a single bit.
    if (!paint && jpeg.LastStatistics().EncodedMcus == 0) {
        for (std::int32_t y = 0; y < source.Height(); ++y)
            for (std::int32_t x = 0; x < source.Width(); ++x) {
                const TBGRPixel a = source.Pixel(x, y), b = reloaded.Pixel(x, y);
                if (a.B != b.B || a.G != b.G || a.R != b.R)
                    Fault("an unchanged picture decodes differently after a save");
            }
    }
    return 0;
}
