// A stand-in for the program in the Krita plug-in's tests, built on the program's own exchange
// file reader and writer:
//   lumivex_exchange_relay FILE [DUMP [X Y R G B]]
// reads FILE as the program would, writes what it read to DUMP (raw RGB, rows top first) when
// given, sets pixel X, Y to R, G, B when given, and writes the picture back into FILE as the
// program's OK does. Exit status 0 on success, 2 on a refused file or a failed write.
#include "editor/core/GXExchangeFile.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int Count, char** Arguments) {
    if (Count != 2 && Count != 3 && Count != 8) {
        std::fprintf(stderr, "usage: %s FILE [DUMP [X Y R G B]]\n", Arguments[0]);
        return 2;
    }
    const std::string file = Arguments[1];
    TGXPixelBuffer pixels;
    if (const TGXExchangeResult read = ReadExchange(file, pixels); !read) {
        std::fprintf(stderr, "read: %s\n", read.Message.c_str());
        return 2;
    }
    if (Count >= 3) {
        std::ofstream dump(Arguments[2], std::ios::binary | std::ios::trunc);
        for (std::int32_t y = 0; y < pixels.Height(); ++y) {
            for (std::int32_t x = 0; x < pixels.Width(); ++x) {
                const std::uint8_t* p = pixels.PixelAddress(x, y);
                const char rgb[3] = {char(p[2]), char(p[1]), char(p[0])};
                dump.write(rgb, 3);
            }
        }
        if (!dump.good()) {
            std::fprintf(stderr, "dump: can't write %s\n", Arguments[2]);
            return 2;
        }
    }
    if (Count == 8) {
        const int x = std::atoi(Arguments[3]), y = std::atoi(Arguments[4]);
        if (x < 0 || y < 0 || x >= pixels.Width() || y >= pixels.Height()) {
            std::fprintf(stderr, "paint: %d, %d is outside the picture\n", x, y);
            return 2;
        }
        std::uint8_t* p = pixels.PixelAddress(x, y);
        p[2] = std::uint8_t(std::atoi(Arguments[5]));
        p[1] = std::uint8_t(std::atoi(Arguments[6]));
        p[0] = std::uint8_t(std::atoi(Arguments[7]));
    }
    if (const TGXExchangeResult written = WriteExchange(file, pixels); !written) {
        std::fprintf(stderr, "write: %s\n", written.Message.c_str());
        return 2;
    }
    return 0;
}
