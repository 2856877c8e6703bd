// Arbitrary bytes as a picture file: probing, decoding (whole, scaled, and with the opacity
// apart) and reading the metadata must fail cleanly or stay in bounds; metadata that was read
// and an opacity that was decoded must write back.
#include "gxl/imaging/GXGPUtils.h"

#include <cstdint>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GXInitializeCodecs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const std::span<const std::uint8_t> bytes(Data, Size);
    // Small pictures keep each run fast; the checks before allocating are the same.
    TGXDecodeOptions options;
    options.MaxPixels = 1 << 22;
    TGXPictureInfo info;
    GXProbePicture(bytes, info, options);
    TGXPixelBuffer pixels;
    GXDecodePicture(bytes, pixels, &info, options);
    // Straight colours with their opacity; a small transparent picture is written back with
    // it and read again.
    TGXAlphaPlane alpha;
    if (GXDecodePictureWithAlpha(bytes, pixels, alpha, &info, options) && !alpha.IsEmpty() &&
        std::int64_t{pixels.Width()} * pixels.Height() <= 64 * 64) {
        std::vector<std::uint8_t> encoded;
        if (GXEncodePicture(pixels, Size % 2 == 0 ? gxsPNG : gxsTIFF, 0, nullptr, encoded, {},
                            &alpha)) {
            TGXPixelBuffer back;
            TGXAlphaPlane backAlpha;
            GXDecodePictureWithAlpha(encoded, back, backAlpha);
        }
    }
    options.MinWidth = options.MinHeight = 8;
    GXDecodePicture(bytes, pixels, &info, options);

    TGXMetadata metadata;
    GXReadMetadata(bytes, metadata);
    if (!metadata.IsEmpty()) {
        TGXPixelBuffer small;
        if (small.SetFormatAndBounds(fmtBGR24, {0, 0, 8, 8})) {
            std::vector<std::uint8_t> encoded;
            GXEncodePicture(small,
                            Size % 3 == 0   ? gxsJPEG
                            : Size % 3 == 1 ? gxsPNG
                                            : gxsTIFF,
                            50, &metadata, encoded);
        }
    }
    return 0;
}
