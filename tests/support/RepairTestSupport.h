/*
 * Builds BGR24 pictures for the repair engine tests: MakePicture fills one from a colour function,
 * and the other helpers build on it for copies, seeded noise and PPM files. MarkDisc and DiscRect
 * describe the same round defect, one as pixels marked on a correlator and the other as its
 * bounding square in the picture. Every builder gives null when the buffer can't be set up, so
 * callers must check it.
 */
#pragma once

#include "gxl/core/GXPixels.h"
#include "repair/engine/AreaCorrelator.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>

// A picture of Width × Height filled by Colour(x, y).
inline std::unique_ptr<TGXPixelBuffer>
MakePicture(std::int32_t Width, std::int32_t Height,
            const std::function<TBGRPixel(std::int32_t, std::int32_t)>& Colour) {
    // Null when the buffer can't take this format and size, for example a zero or negative size.
    auto picture = std::make_unique<TGXPixelBuffer>();
    if (!picture->SetFormatAndBounds(fmtBGR24, {0, 0, Width, Height}))
        return nullptr;
    for (std::int32_t y = 0; y < Height; ++y)
        for (std::int32_t x = 0; x < Width; ++x)
            picture->Pixel(x, y) = Colour(x, y);
    return picture;
}

inline std::unique_ptr<TGXPixelBuffer> ClonePicture(const TGXPixels& Source) {
    auto copy = std::make_unique<TGXPixelBuffer>();
    // The copy takes the source's own format and bounds before Assign copies its pixels.
    if (!copy->SetFormatAndBounds(Source.Format(), Source.GetBounds()))
        return nullptr;
    copy->Assign(Source);
    return copy;
}

// Smooth random structure with fine grain: close enough to a photograph for searching.
inline std::unique_ptr<TGXPixelBuffer> NoisyPicture(std::int32_t Width, std::int32_t Height,
                                                    unsigned Seed) {
    // One seed always gives the same picture with the same standard library; grain is drawn in row
    // order because MakePicture calls the colour function row by row.
    std::mt19937 random(Seed);
    std::uniform_int_distribution<int> grain(-12, 12);
    std::uniform_real_distribution<double> phase(0, 6.28);
    const double p1 = phase(random), p2 = phase(random), p3 = phase(random);
    return MakePicture(Width, Height, [&](std::int32_t x, std::int32_t y) {
        // The base stays between 30 and 210; with shifts of -20 to +25 and grain of ±12, clamp
        // only bites near the ends.
        const double base = 120 + 60 * std::sin(x * 0.07 + p1) * std::cos(y * 0.05 + p2) +
                            30 * std::sin((x + 2 * y) * 0.023 + p3);
        const auto channel = [&](double shift) {
            return static_cast<std::uint8_t>(std::clamp(base + shift + grain(random), 0.0, 255.0));
        };
        // A braced list is evaluated left to right, so the three grain draws happen in a fixed
        // order.
        return TBGRPixel{channel(-20), channel(0), channel(25)};
    });
}

// A disc of diameter Size whose bounding square starts at (Left, Top), clipped to the picture.
inline void MarkDisc(TAreaCorrelator& Correlator, std::int32_t Left, std::int32_t Top,
                     std::int32_t Size) {
    // For Size 5 the centre is 2 and the radius 2.5: (0, 2) is inside (4 ≤ 6.25) and the corner
    // (0, 0) is outside (8 > 6.25).
    const double centre = (Size - 1) / 2.0;
    for (std::int32_t y = 0; y < Size; ++y)
        for (std::int32_t x = 0; x < Size; ++x)
            if ((x - centre) * (x - centre) + (y - centre) * (y - centre) <=
                (Size / 2.0) * (Size / 2.0))
                Correlator.SetDefectPixel(Left + x, Top + y, 1);
}

// The square around a disc of diameter Size at Left, Top, clipped to the picture.
inline TGXRect DiscRect(const TGXPixels& Picture, std::int32_t Left, std::int32_t Top,
                        std::int32_t Size) {
    TGXRect rect;
    // The Size × Size square is intersected with the picture's bounds, so a disc near an edge
    // gives a smaller rectangle.
    IntersectRect(rect, TGXRect::FromSize(Left, Top, Size, Size), Picture.GetBounds());
    return rect;
}

// A binary PPM (P6, maxval 255) test picture; null when it can't be read.
inline std::unique_ptr<TGXPixelBuffer> ReadPpm(const std::string& FileName) {
    std::FILE* file = std::fopen(FileName.c_str(), "rb");
    if (!file)
        return nullptr;
    int width = 0, height = 0, maxValue = 0;
    std::unique_ptr<TGXPixelBuffer> picture;
    // The spaces in the format match any whitespace; the fgetc then takes the single whitespace
    // byte before the binary samples. Sizes are limited to 4096 on each side.
    if (std::fscanf(file, "P6 %d %d %d", &width, &height, &maxValue) == 3 && maxValue == 255 &&
        width > 0 && height > 0 && width <= 4096 && height <= 4096 && std::fgetc(file) != EOF) {
        picture =
            MakePicture(width, height, [](std::int32_t, std::int32_t) { return TBGRPixel{}; });
        for (std::int32_t y = 0; picture && y < height; ++y)
            for (std::int32_t x = 0; x < width; ++x) {
                std::uint8_t rgb[3];
                // A short file drops the partly read picture and ends both loops through the
                // picture test.
                if (std::fread(rgb, 1, 3, file) != 3) {
                    picture.reset();
                    break;
                }
                // The file stores red, green, blue; the pixel is filled in reverse order.
                picture->Pixel(x, y) = {rgb[2], rgb[1], rgb[0]};
            }
    }
    std::fclose(file);
    return picture;
}
