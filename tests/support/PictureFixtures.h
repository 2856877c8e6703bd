/*
 * Builds picture files at test time through libpng, libtiff and libjpeg, plus two fixed byte
 * sequences for GIF and BMP. PNG and JPEG are written straight into a byte vector. TIFF goes to a
 * file on disk and is read back, and PatchTiffTags can then rewrite tag values in those bytes to
 * get layouts the library won't write. Each maker takes rows already packed in the target file's
 * own layout, so the caller controls every byte of sample data.
 */
#pragma once

// Picture files made at test time with the image libraries themselves, so that each test says
// exactly which layout it feeds to the decoders.
#include "gxl/core/GXPixels.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <jpeglib.h>
#include <map>
#include <png.h>
#include <string>
#include <tiffio.h>
#include <vector>

namespace fixtures {

using TBytes = std::vector<std::uint8_t>;

// Binary mode keeps every byte as it is; an existing file is replaced.
inline void WriteBytes(const std::filesystem::path& Path, const TBytes& Bytes) {
    std::ofstream out(Path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
}

// Reads the whole file through a stream iterator; a file that can't be opened gives an empty
// vector.
inline TBytes ReadBytes(const std::filesystem::path& Path) {
    std::ifstream in(Path, std::ios::binary);
    return TBytes(std::istreambuf_iterator<char>(in), {});
}

// Smooth colours with some detail: JPEG keeps them close, lossless formats exactly.
inline void FillPattern(TGXPixelBuffer& Pixels, std::int32_t Width, std::int32_t Height) {
    // ASSERT_TRUE returns from this function on failure, so the caller should check for a fatal
    // failure. The divisor max(1, size - 1) makes the first channel run 0 to 255 across the width
    // (x = 0 gives 0, x = Width - 1 gives 255) and keeps a one-pixel width from dividing by zero;
    // the third channel cycles through 128 to 134.
    ASSERT_TRUE(Pixels.SetFormatAndBounds(fmtBGR24, {0, 0, Width, Height}));
    for (std::int32_t y = 0; y < Height; ++y)
        for (std::int32_t x = 0; x < Width; ++x)
            Pixels.Pixel(x, y) = {static_cast<std::uint8_t>(x * 255 / std::max(1, Width - 1)),
                                  static_cast<std::uint8_t>(y * 255 / std::max(1, Height - 1)),
                                  static_cast<std::uint8_t>(128 + (x + y) % 7)};
}

// Everything MakePng needs; Rows must hold Height rows of png_get_rowbytes bytes each for the
// chosen depth and colour type.
struct TPng {
    std::uint32_t Width = 0, Height = 0;
    int ColourType = PNG_COLOR_TYPE_RGB;
    int BitDepth = 8;
    bool Interlaced = false;
    TBytes Rows{}; // packed rows, in the file's own layout (16-bit samples big-endian)
    std::vector<png_color> Palette{};
    TBytes Transparency{}; // tRNS alpha per palette entry
};

// libpng's write callback: the io pointer is the vector registered by png_set_write_fn, and each
// chunk of output is appended to it.
inline void AppendPng(png_structp Png, png_bytep Data, std::size_t Count) {
    auto* out = static_cast<TBytes*>(png_get_io_ptr(Png));
    out->insert(out->end(), Data, Data + Count);
}

inline TBytes MakePng(const TPng& P) {
    TBytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, AppendPng, nullptr);
    png_set_IHDR(png, info, P.Width, P.Height, P.BitDepth, P.ColourType,
                 P.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // PLTE and tRNS must be set before png_write_info, which writes every chunk that comes before
    // the image data.
    if (!P.Palette.empty())
        png_set_PLTE(png, info, P.Palette.data(), int(P.Palette.size()));
    if (!P.Transparency.empty())
        png_set_tRNS(png, info, P.Transparency.data(), int(P.Transparency.size()), nullptr);
    png_write_info(png, info);
    // Worked from the header: 5 pixels of 8-bit RGB give 15 bytes, 16-bit RGB 30, a 4-bit palette
    // 3.
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<png_bytep> rows;
    // One pointer per row into P.Rows at rowBytes stride; png_write_image runs the interlace
    // passes itself, so interlaced files take whole rows too.
    for (std::uint32_t y = 0; y < P.Height; ++y)
        rows.push_back(const_cast<png_bytep>(P.Rows.data() + rowBytes * y));
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Tile 0 writes strips; ColourMap holds the red, green and blue tables one after another, each a
// third of its length.
struct TTiff {
    std::uint32_t Width = 0, Height = 0;
    std::uint16_t Samples = 3, Bits = 8, Photometric = PHOTOMETRIC_RGB;
    std::uint16_t Compression = COMPRESSION_NONE;
    std::uint32_t Tile = 0;                 // tile side when tiled
    TBytes Rows{};                          // packed rows, native-endian samples
    std::vector<std::uint16_t> ColourMap{}; // red, green, blue tables
    std::uint16_t Extra = 0;                // extra sample kind for a fourth sample
};

// Written to Path with libtiff, then the finished file is returned as bytes.
inline TBytes MakeTiff(const std::filesystem::path& Path, const TTiff& T) {
    TIFF* tiff = TIFFOpen(Path.c_str(), "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, T.Width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, T.Height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, T.Samples);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, T.Bits);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, T.Photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, T.Compression);
    if (T.Extra) {
        const std::uint16_t extra[] = {T.Extra};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    if (!T.ColourMap.empty()) {
        const std::size_t n = T.ColourMap.size() / 3;
        TIFFSetField(tiff, TIFFTAG_COLORMAP, T.ColourMap.data(), T.ColourMap.data() + n,
                     T.ColourMap.data() + 2 * n);
    }
    // Rounded up to whole bytes: 5 pixels of one 1-bit sample give (5 + 7) / 8 = 1.
    const std::size_t rowBytes = (std::size_t(T.Width) * T.Samples * T.Bits + 7) / 8;
    if (T.Tile) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, T.Tile);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, T.Tile);
        // Tiles are filled pixel by pixel, so this path takes pixels of whole bytes: 3 samples of
        // 16 bits give 6.
        const std::size_t pixelBytes = T.Samples * T.Bits / 8;
        TBytes tile(std::size_t(T.Tile) * T.Tile * pixelBytes);
        for (std::uint32_t ty = 0; ty < T.Height; ty += T.Tile)
            for (std::uint32_t tx = 0; tx < T.Width; tx += T.Tile) {
                // Tiles always span Tile × Tile, so edge tiles are cleared first: a 20-pixel-wide
                // picture with 16-pixel tiles has a second tile column with 4 real columns and 12
                // of zeros.
                std::fill(tile.begin(), tile.end(), 0);
                for (std::uint32_t y = 0; y < T.Tile && ty + y < T.Height; ++y)
                    for (std::uint32_t x = 0; x < T.Tile && tx + x < T.Width; ++x)
                        std::memcpy(&tile[(y * T.Tile + x) * pixelBytes],
                                    &T.Rows[(ty + y) * rowBytes + (tx + x) * pixelBytes],
                                    pixelBytes);
                // The tile is named by the picture coordinates of its top-left corner.
                TIFFWriteTile(tiff, tile.data(), tx, ty, 0, 0);
            }
    } else {
        // Two rows per strip, so a picture of 5 rows takes 3 strips and decoders must join them.
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 2);
        for (std::uint32_t y = 0; y < T.Height; ++y)
            TIFFWriteScanline(tiff, const_cast<std::uint8_t*>(&T.Rows[y * rowBytes]), y, 0);
    }
    // The directory is only finished on close, so the file is complete before it is read back.
    TIFFClose(tiff);
    return ReadBytes(Path);
}

// A little-endian TIFF with the values of some tags of its first directory replaced: Tags maps
// a tag to its new value (a SHORT tag keeps the low 16 bits).
inline TBytes PatchTiffTags(TBytes Tiff, const std::map<std::uint16_t, std::uint32_t>& Tags) {
    // Reads a little-endian value of Bytes bytes; at() throws instead of reading past the end.
    const auto get = [&](std::size_t At, int Bytes) {
        std::uint32_t value = 0;
        for (int i = 0; i < Bytes; ++i)
            value |= std::uint32_t{Tiff.at(At + i)} << 8 * i;
        return value;
    };
    // The header's offset of the first directory is at byte 4.
    const std::size_t directory = get(4, 4);
    const std::uint32_t entries = get(directory, 2);
    for (std::uint32_t e = 0; e < entries; ++e) {
        // Each entry is 12 bytes: tag, type, count, then the value at offset 8.
        const std::size_t entry = directory + 2 + 12 * e;
        const auto found = Tags.find(static_cast<std::uint16_t>(get(entry, 2)));
        if (found == Tags.end())
            continue;
        // Type 3 (SHORT) rewrites 2 bytes, low byte first, and any other type 4: a value of
        // 0x10002 patched into a SHORT becomes 02 00.
        const int bytes = get(entry + 2, 2) == 3 ? 2 : 4; // SHORT or LONG
        for (int i = 0; i < bytes; ++i)
            Tiff.at(entry + 8 + i) = static_cast<std::uint8_t>(found->second >> 8 * i);
    }
    return Tiff;
}

// How MakeJpeg writes: quality, luminance sampling (0: libjpeg's default 2 × 2, chroma always
// 1 × 1), progressive scans, a grey file from colour input, a JFIF density and a comment.
struct TJpegSettings {
    int Quality = 100;
    // V is only read when H is above 0.
    int H = 0, V = 0;
    bool Progressive = false;
    bool Grey = false;
    std::uint16_t XDensity = 0, YDensity = 0; // 0: libjpeg's default
    const char* Comment = nullptr;
};

// Rows are packed, Components samples a pixel in Space. libjpeg's default error handler ends the
// process: fine for fixtures, which are valid.
inline TBytes MakeJpeg(std::uint32_t Width, std::uint32_t Height, int Components,
                       J_COLOR_SPACE Space, const TBytes& Rows, const TJpegSettings& Settings) {
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output buffer and reports its size once compression finishes; it is
    // released with std::free below.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = Width;
    info.image_height = Height;
    info.input_components = Components;
    info.in_color_space = Space;
    // jpeg_set_defaults sets up the components from in_color_space, so the input fields must be
    // set first; the grey switch and quality must come after it.
    jpeg_set_defaults(&info);
    if (Settings.Grey)
        jpeg_set_colorspace(&info, JCS_GRAYSCALE);
    // TRUE keeps the quantisation tables within baseline limits.
    jpeg_set_quality(&info, Settings.Quality, TRUE);
    // Only the first (luminance) component is changed; grey output has no chroma to sample
    // against.
    if (Settings.H > 0 && !Settings.Grey)
        info.comp_info[0].h_samp_factor = Settings.H, info.comp_info[0].v_samp_factor = Settings.V;
    if (Settings.Progressive)
        jpeg_simple_progression(&info);
    // Unit 1 makes the densities dots per inch.
    if (Settings.XDensity > 0)
        info.density_unit = 1, info.X_density = Settings.XDensity,
        info.Y_density = Settings.YDensity;
    jpeg_start_compress(&info, TRUE);
    // jpeg_write_marker is only allowed after jpeg_start_compress and before the first scanline.
    if (Settings.Comment)
        jpeg_write_marker(&info, JPEG_COM, reinterpret_cast<const JOCTET*>(Settings.Comment),
                          static_cast<unsigned>(std::strlen(Settings.Comment)));
    while (info.next_scanline < Height) {
        // Row offset next_scanline × Width × Components: row 2 of a 10-pixel RGB picture starts at
        // byte 60.
        JSAMPROW row =
            const_cast<JSAMPROW>(&Rows[std::size_t(info.next_scanline) * Width * Components]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Copied out before the libjpeg buffer is freed.
    TBytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// The same as MakeJpeg with only the quality changed from the defaults.
inline TBytes MakeJpeg(std::uint32_t Width, std::uint32_t Height, int Components,
                       J_COLOR_SPACE Space, const TBytes& Rows, int Quality = 100) {
    TJpegSettings settings;
    settings.Quality = Quality;
    return MakeJpeg(Width, Height, Components, Space, Rows, settings);
}

// A 3 × 2 GIF: red, blue, red over red, red, lime.
inline TBytes Gif() {
    return {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x03, 0x00, 0x02, 0x00, 0xf1, 0x00, 0x00,
            0xff, 0x00, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0x21,
            0xf9, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x03,
            0x00, 0x02, 0x00, 0x00, 0x02, 0x03, 0x84, 0x80, 0x51, 0x00, 0x3b};
}

// A 4 × 2 run-length BMP: the top row two black then two white pixels, the bottom row white.
inline TBytes Rle8Bmp() {
    TBytes out = {
        'B', 'M', 0, 0, 0,   0,   0,   0, 0,    0,    14 + 40 + 8, 0, 0,    0, // file header
        40,  0,   0, 0, 4,   0,   0,   0, 2,    0,    0,           0, 1,    0,
        8,   0, // size, 8 bits
        1,   0,   0, 0, 0,   0,   0,   0, 0x13, 0x0B, 0,           0, 0x13, 0x0B,
        0,   0,                            // RLE8, 72 dpi
        2,   0,   0, 0, 0,   0,   0,   0,  // 2 colours
        0,   0,   0, 0, 255, 255, 255, 0}; // black, white
    const TBytes runs = {4, 1, 0, 0, 2, 0, 2, 1, 0, 1};
    out.insert(out.end(), runs.begin(), runs.end());
    // Only the two low bytes of the size field are written, which is enough for a file this small.
    const auto size = static_cast<std::uint32_t>(out.size());
    out[2] = std::uint8_t(size), out[3] = std::uint8_t(size >> 8);
    return out;
}

} // namespace fixtures
