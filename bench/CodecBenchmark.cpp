// Decoding and encoding one large JPEG through the codec layer, timed once each, so that the
// figures sit beside one run of djpeg, cjpeg and ImageMagick on the same file:
//   lumivex_codec_bench photo.jpg [quality]
// The file is read into memory first; the times cover decoding into 24-bit B,G,R rows and
// encoding those rows, not the disk. Then the lossless re-save: loading the coefficients, and
// saving after one small square was repainted (every other block kept).
#include "gxl/imaging/GXGPUtils.h"
#include "gxl/imaging/GXLosslessJpeg.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double Seconds(std::chrono::steady_clock::time_point Since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Since).count();
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: lumivex_codec_bench PHOTO.jpg [QUALITY]\n");
        return 2;
    }
    const int quality = argc > 2 ? std::atoi(argv[2]) : 92;
    GXInitializeCodecs();
    std::vector<std::uint8_t> file;
    if (!GXReadPictureFile(argv[1], file)) {
        std::fprintf(stderr, "can't read %s\n", argv[1]);
        return 1;
    }

    TGXPixelBuffer pixels;
    auto start = std::chrono::steady_clock::now();
    const TGXCodecResult decoded = GXDecodePicture(file, pixels);
    const double decode = Seconds(start);
    if (!decoded) {
        std::fprintf(stderr, "can't decode: %s\n", decoded.Message.c_str());
        return 1;
    }

    std::vector<std::uint8_t> encoded;
    start = std::chrono::steady_clock::now();
    const TGXCodecResult result = GXEncodePicture(pixels, gxsJPEG, quality, nullptr, encoded);
    const double encode = Seconds(start);
    if (!result) {
        std::fprintf(stderr, "can't encode: %s\n", result.Message.c_str());
        return 1;
    }

    TGXDecodeOptions thumbnail;
    thumbnail.MinWidth = thumbnail.MinHeight = 256;
    TGXPixelBuffer small;
    start = std::chrono::steady_clock::now();
    GXDecodePicture(file, small, nullptr, thumbnail);
    const double scaled = Seconds(start);

    // The lossless path, as the editor takes it for a JPEG it opened.
    TGXLosslessJpeg lossless;
    start = std::chrono::steady_clock::now();
    const TGXCodecResult loaded = lossless.LoadFromMemory(file);
    const double load = Seconds(start);
    double resave = 0;
    std::vector<std::uint8_t> kept;
    if (loaded) {
        for (std::int32_t y = 100; y < 132 && y < pixels.Height(); ++y)
            for (std::int32_t x = 100; x < 132 && x < pixels.Width(); ++x)
                pixels.Pixel(x, y) = {0, 0, 255};
        start = std::chrono::steady_clock::now();
        const TGXCodecResult saved = lossless.Encode(pixels, nullptr, kept);
        resave = Seconds(start);
        if (!saved)
            std::fprintf(stderr, "lossless save failed: %s\n", saved.Message.c_str());
    }

    std::printf("picture %dx%d (%.1f megapixels), %zu bytes\n", pixels.Width(), pixels.Height(),
                pixels.Width() * double(pixels.Height()) / 1e6, file.size());
    std::printf("decode to BGR rows      %.3f s\n", decode);
    std::printf("encode quality %-3d      %.3f s (%zu bytes)\n", quality, encode, encoded.size());
    std::printf("scaled decode (%dx%d) %.3f s\n", small.Width(), small.Height(), scaled);
    if (loaded)
        std::printf("lossless load %.3f s, re-save after a 32 px square %.3f s (%zu bytes, %lld of "
                    "%lld MCUs kept)\n",
                    load, resave, kept.size(),
                    static_cast<long long>(lossless.LastStatistics().ReusedMcus),
                    static_cast<long long>(lossless.LastStatistics().ReusedMcus +
                                           lossless.LastStatistics().EncodedMcus));
    else
        std::printf("lossless load refused: %s\n", loaded.Message.c_str());
    return 0;
}
