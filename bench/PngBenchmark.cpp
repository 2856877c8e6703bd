// Saving a photograph as PNG: the program's encoder (bands on one and on two threads) beside
// the encoder it replaced (libpng, zlib level 6, libpng's adaptive filters, one thread), each
// the median of a few runs, with the file sizes; the files must decode to the same pixels.
//   lumivex_png_bench PHOTO [RUNS]
// bench/png_save.sh runs it beside Pillow and OpenCV on the same picture.
#include "gxl/imaging/GXGPUtils.h"
#include "gxl/imaging/GXPngEncoder.h"

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <png.h>
#include <vector>

namespace {

using TBytes = std::vector<std::uint8_t>;

// The encoder before: libpng as it is usually set up, rows handed over one by one.
bool SaveWithLibpng(const TGXPixels& Pixels, TBytes& Out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info)
        return false;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(
        png, &Out,
        [](png_structp P, png_bytep Data, std::size_t Count) {
            auto* out = static_cast<TBytes*>(png_get_io_ptr(P));
            out->insert(out->end(), Data, Data + Count);
        },
        nullptr);
    png_set_compression_level(png, 6);
    png_set_IHDR(png, info, png_uint_32(Pixels.Width()), png_uint_32(Pixels.Height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);
    for (std::int32_t y = 0; y < Pixels.Height(); ++y)
        png_write_row(png, const_cast<png_bytep>(Pixels.PixelAddress(0, y)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool SamePixels(const TGXPixels& A, const TBytes& File) {
    TGXPixelBuffer back;
    if (!GXDecodePicture(File, back) || back.GetBounds() != A.GetBounds())
        return false;
    for (std::int32_t y = 0; y < A.Height(); ++y)
        if (std::memcmp(back.PixelAddress(0, y), A.PixelAddress(0, y), std::size_t(A.Width()) * 3))
            return false;
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: lumivex_png_bench PHOTO [RUNS]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    GXInitializeCodecs();
    TGXPixelBuffer pixels;
    std::int32_t format = 0;
    if (!GXLoadPicture(argv[1], pixels, format)) {
        std::fprintf(stderr, "can't read %s\n", argv[1]);
        return 1;
    }
    struct TEncoder {
        const char* Name;
        std::function<bool(TBytes&)> Save;
    };
    const auto ours = [&](int Threads) {
        return [&pixels, Threads](TBytes& Out) {
            TGXPngOptions options;
            options.Threads = Threads;
            return bool(GXEncodePngFile(pixels, options, Out));
        };
    };
    const TEncoder encoders[] = {
        {"libpng, level 6, adaptive filters (before)",
         [&](TBytes& Out) {
             return SaveWithLibpng(pixels, Out);
         }},
        {"Lumivex, 1 thread", ours(1)},
        {"Lumivex, 2 threads", ours(2)},
    };
    std::printf("%d x %d, median of %d runs\n", pixels.Width(), pixels.Height(), runs);
    for (const TEncoder& encoder : encoders) {
        std::vector<double> times;
        TBytes file;
        for (int run = 0; run < runs; ++run) {
            file.clear();
            const auto start = std::chrono::steady_clock::now();
            if (!encoder.Save(file)) {
                std::fprintf(stderr, "%s failed\n", encoder.Name);
                return 1;
            }
            times.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(times.begin(), times.end());
        std::printf("%-45s %7.3f s %11zu bytes %s\n", encoder.Name, times[times.size() / 2],
                    file.size(), SamePixels(pixels, file) ? "" : "DIFFERENT PIXELS");
    }
    return 0;
}
