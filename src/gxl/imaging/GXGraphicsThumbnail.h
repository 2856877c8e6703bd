#pragma once

#include "gxl/core/GXFileFormats.h"
#include "gxl/core/GXPixels.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

// A picture scaled down (or up) to fit a box, for previews and lists.
class TGXGraphicsThumbnail : public TGXThumbnail {
public:
    // Image scaled to its proportional fit in BoxWidth × BoxHeight; null when the box is
    // empty, Image is not 24-bit or memory is short.
    static std::unique_ptr<TGXGraphicsThumbnail>
    Create(const TGXPixels& Image, std::int32_t BoxWidth, std::int32_t BoxHeight);

    const TGXPixelBuffer& Pixels() const { return FPixels; }
    std::int32_t Width() const { return FPixels.Width(); }
    std::int32_t Height() const { return FPixels.Height(); }

    // Copies the thumbnail at its own size, centred in Box, onto Canvas (clipped to it), and
    // reports where; always true.
    bool Draw(TGXPixels& Canvas, const TGXRect& Box, TGXRect& DrawnRect) const override;

private:
    friend bool MakeThumbnail(std::span<const std::uint8_t>, std::int32_t, std::int32_t,
                              std::unique_ptr<TGXGraphicsThumbnail>&);
    TGXGraphicsThumbnail() = default;
    static std::unique_ptr<TGXGraphicsThumbnail> Scaled(const TGXPixels& Image, std::int32_t Width,
                                                        std::int32_t Height);

    TGXPixelBuffer FPixels;
};

// A Width × Height picture fitted into Box keeping its proportions, centred along the side
// that has room to spare; sizes of 0 count as 1, and small pictures are enlarged.
TGXRect GXFitRect(std::int32_t Width, std::int32_t Height, const TGXRect& Box);

// Reads a picture file into a thumbnail that fits BoxWidth × BoxHeight; JPEG files are decoded
// at a reduced scale. False when the file can't be decoded. Safe from several threads at once.
bool MakeThumbnail(const std::string& FileName, std::int32_t BoxWidth, std::int32_t BoxHeight,
                   std::unique_ptr<TGXGraphicsThumbnail>& Thumbnail);
// The same from a file's bytes already in memory.
bool MakeThumbnail(std::span<const std::uint8_t> Data, std::int32_t BoxWidth,
                   std::int32_t BoxHeight, std::unique_ptr<TGXGraphicsThumbnail>& Thumbnail);
