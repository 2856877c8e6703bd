// Scan lines of every layout into picture rows.
#include "scan/GXScanAssembler.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Each value becomes two bytes, so a list of n words gives a line of 2n bytes; the 16-bit cases
// build their lines with it.
std::vector<std::uint8_t> Words(std::initializer_list<std::uint16_t> Values) {
    std::vector<std::uint8_t> bytes(Values.size() * 2);
    std::memcpy(bytes.data(), std::data(Values), bytes.size()); // host byte order
    return bytes;
}

// One scan line to convert: the frame and bits per sample it was sent with, its raw bytes, and the
// pixels it must give; the width converted is the count of expected pixels.
struct TLineCase {
    const char* Name;
    TGXScanFrame Frame;
    int Depth;
    std::vector<std::uint8_t> Line;
    std::vector<TBGRPixel> Expected; // B, G, R; rows start as {1, 2, 3}
};

} // namespace

TEST(GXConvertScanLine, EveryLayoutLandsInTheRightChannels) {
    // For the 16-bit cases a value v maps near v / 257: 0x0100 (256) gives 1, 0xfeff (65279) gives
    // 254, and 0x7fff (32767, about 127.498) gives 127. In the 1-bit colour case the byte's bits
    // are read from the top, three per pixel in R, G, B order: 101 gives {255, 0, 255} and 011
    // gives {255, 255, 0}.
    const TLineCase cases[] = {
        {"gray 8",
         TGXScanFrame::Gray,
         8,
         {0, 128, 255},
         {{0, 0, 0}, {128, 128, 128}, {255, 255, 255}}},
        {"gray 16, rounded",
         TGXScanFrame::Gray,
         16,
         Words({0x0000, 0x7fff, 0x8080, 0xffff, 77 * 257}),
         {{0, 0, 0}, {127, 127, 127}, {128, 128, 128}, {255, 255, 255}, {77, 77, 77}}},
        {"gray 1, set bits black",
         TGXScanFrame::Gray,
         1,
         {0b1010'0000, 0b1000'0000},
         {{0, 0, 0},
          {255, 255, 255},
          {0, 0, 0},
          {255, 255, 255},
          {255, 255, 255},
          {255, 255, 255},
          {255, 255, 255},
          {255, 255, 255},
          {0, 0, 0}}},
        {"rgb 8", TGXScanFrame::RGB, 8, {10, 20, 30, 40, 50, 60}, {{30, 20, 10}, {60, 50, 40}}},
        {"rgb 16",
         TGXScanFrame::RGB,
         16,
         Words({10 * 257, 20 * 257, 0xffff, 0x0000, 0x0100, 0xfeff}),
         {{255, 20, 10}, {254, 1, 0}}},
        {"rgb 1, set bits lit",
         TGXScanFrame::RGB,
         1,
         {0b1010'1100},
         {{255, 0, 255}, {255, 255, 0}}},
        {"red 8", TGXScanFrame::Red, 8, {200, 100}, {{1, 2, 200}, {1, 2, 100}}},
        {"green 16", TGXScanFrame::Green, 16, Words({0xffff, 0}), {{1, 255, 3}, {1, 0, 3}}},
        {"blue 1", TGXScanFrame::Blue, 1, {0b0100'0000}, {{0, 2, 3}, {255, 2, 3}}},
    };
    for (const TLineCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A single-channel frame writes only its own channel, so the other two keep the row's
        // starting 1, 2 or 3.
        const std::int32_t width = static_cast<std::int32_t>(c.Expected.size());
        // One pixel more than converted: it must stay as it was.
        std::vector<TBGRPixel> row(c.Expected.size() + 1, TBGRPixel{1, 2, 3});
        GXConvertScanLine(c.Line.data(), c.Frame, c.Depth, width, row.data());
        for (std::int32_t x = 0; x < width; ++x)
            EXPECT_EQ(ColorToInt(row[x]), ColorToInt(c.Expected[x])) << "pixel " << x;
        // The converter must not write past the width it was given.
        EXPECT_EQ(row.back(), (TBGRPixel{1, 2, 3}));
    }
}
