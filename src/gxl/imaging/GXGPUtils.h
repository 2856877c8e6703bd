#pragma once

// GXGPUtils: "graphics platform utilities", the program's one door to picture files. Every
// decoder, encoder and metadata reader is reached through the functions below.

#include "gxl/core/GXAlphaPlane.h"
#include "gxl/core/GXMetadata.h"
#include "gxl/core/GXPixels.h"
#include "gxl/core/GXProgress.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Reading and writing picture files: JPEG (libjpeg-turbo), PNG (libpng), TIFF (libtiff, first
// page), BMP and whatever else Qt reads; metadata through exiv2. Pictures come and go as 24-bit
// B,G,R rows (fmtBGR24), with their opacity as a plane of its own where asked for. Every
// function may be called from several threads at once once GXInitializeCodecs has run.

// Format index of a loaded file.
constexpr std::int32_t gxfJPEG = 0;
constexpr std::int32_t gxfTIFF = 1;
constexpr std::int32_t gxfPNG = 2;
constexpr std::int32_t gxfBMP = 3;
constexpr std::int32_t gxfOther = -1;

// Save requests: the four formats above, and JPEG at quality 100.
constexpr std::int32_t gxsJPEG = 0;
constexpr std::int32_t gxsTIFF = 1;
constexpr std::int32_t gxsPNG = 2;
constexpr std::int32_t gxsBMP = 3;
constexpr std::int32_t gxsJPEG100 = 4;

// Larger pictures are refused before any pixel memory is asked for: 500 megapixels take 1.5 GB
// as 24-bit rows, more than the program can edit with its three copies of a picture.
constexpr std::int64_t GXMaxPicturePixels = 500'000'000;
// Files larger than this are not read at all.
constexpr std::uint64_t GXMaxPictureFileSize = 4ull << 30;

enum class TGXCodecStatus {
    Ok,
    CantOpen,      // the file can't be read or written
    NotAPicture,   // no decoder knows the data
    Damaged,       // a decoder knows it but it is broken or cut short
    TooLarge,      // beyond the pixel limit
    OutOfMemory,   // the memory for the pixels can't be had
    Unsupported,   // a known format in a variant no decoder handles, or a bad request
    MetadataFailed // the pixels encoded but the metadata could not be put into the file
};

struct TGXCodecResult {
    TGXCodecStatus Status = TGXCodecStatus::Ok;
    std::string Message; // one line in English, without a trailing full stop

    explicit operator bool() const { return Status == TGXCodecStatus::Ok; }
    static TGXCodecResult Fail(TGXCodecStatus Status, std::string Message) {
        return {Status, std::move(Message)};
    }
};

struct TGXPictureInfo {
    std::int32_t Format = gxfOther;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    // Dots per inch as the file states them; 0 when it states none.
    double XDpi = 0;
    double YDpi = 0;
    // Set by a decode whose data was missing or corrupt: the picture came out, but part of it is
    // made up (grey, or left from an earlier pass). The caller decides whether to take it.
    bool Incomplete = false;
    // What the file stores: an opacity (alpha channel, or transparent palette entries or
    // colour), and the bits of each sample (16 for 16-bit PNG and TIFF files). Set by a decode;
    // a probe sets them where the header tells (PNG, TIFF).
    bool HasAlpha = false;
    std::int32_t BitsPerSample = 8;
};

struct TGXDecodeOptions {
    std::int64_t MaxPixels = GXMaxPicturePixels;
    // When set, the picture may come out smaller, but at least this size (or its own size when
    // that is smaller): JPEG files are then decoded scaled down, quickly.
    std::int32_t MinWidth = 0;
    std::int32_t MinHeight = 0;
    // Told how far the decoding has come (JPEG, PNG and TIFF files).
    TGXProgress Progress;
};

// Once, on the main thread, before any other thread uses this layer: prepares exiv2's XMP parser,
// keeps the libraries' messages off the error stream and lets Qt read large photographs.
void GXInitializeCodecs();

// Format and size from the header, without decoding pixels.
TGXCodecResult GXProbePicture(std::span<const std::uint8_t> Data, TGXPictureInfo& Info,
                              const TGXDecodeOptions& Options = {});
// Decodes the first picture in Data into Pixels (re-sized, fmtBGR24, origin 0, 0). Rows come
// as stored: an EXIF orientation is not applied but stays a metadata item. Alpha is
// composited on white; colours are not managed (the profile travels as metadata). Rows are written
// straight into Pixels: on failure it is left empty.
TGXCodecResult GXDecodePicture(std::span<const std::uint8_t> Data, TGXPixelBuffer& Pixels,
                               TGXPictureInfo* Info = nullptr,
                               const TGXDecodeOptions& Options = {});
// As GXDecodePicture, but a picture with transparency comes with its colours straight (not
// composited) and its opacity in Alpha. Alpha is left empty when the picture has no
// transparency, also when its alpha channel is opaque everywhere (Info still tells that the file
// had one).
TGXCodecResult GXDecodePictureWithAlpha(std::span<const std::uint8_t> Data, TGXPixelBuffer& Pixels,
                                        TGXAlphaPlane& Alpha, TGXPictureInfo* Info = nullptr,
                                        const TGXDecodeOptions& Options = {});
// Replaces Metadata by the items, blocks and resolution of the file in Data. A file without
// metadata gives no items; without a stated resolution it gets 96 dots per inch. A colour
// profile is kept only when it describes RGB, as the decoded pixels are.
TGXCodecResult GXReadMetadata(std::span<const std::uint8_t> Data, TGXMetadata& Metadata);

// Reads, decodes and (when Metadata is given) reads the metadata of a file.
TGXCodecResult GXLoadPicture(const std::string& FileName, TGXPixelBuffer& Pixels,
                             std::int32_t& FormatIndex, TGXMetadata* Metadata = nullptr);
// Reads a whole picture file, refusing files larger than GXMaxPictureFileSize.
TGXCodecResult GXReadPictureFile(const std::string& FileName, std::vector<std::uint8_t>& Data);

// Encodes fmtBGR24 Pixels as SaveFormat (gxsJPEG..gxsJPEG100; Quality 0-100 is used by gxsJPEG).
// With Metadata, its resolution, colour profile and (JPEG, TIFF, PNG) its items except the
// embedded thumbnail's, its XMP and IPTC go into the file. With a non-empty Alpha (the opacity
// of Pixels from their top left, colours straight), PNG and TIFF files get an alpha channel;
// JPEG and BMP files get the colours composited on white.
TGXCodecResult GXEncodePicture(const TGXPixels& Pixels, std::int32_t SaveFormat,
                               std::int32_t Quality, const TGXMetadata* Metadata,
                               std::vector<std::uint8_t>& Encoded, const TGXProgress& Progress = {},
                               const TGXAlphaPlane* Alpha = nullptr);
// Encodes into memory and replaces FileName through a temporary file and a rename: a failure
// leaves an existing file as it was.
TGXCodecResult GXSavePicture(const TGXPixels& Pixels, const std::string& FileName,
                             std::int32_t SaveFormat, std::int32_t Quality = 80,
                             const TGXMetadata* Metadata = nullptr,
                             const TGXAlphaPlane* Alpha = nullptr);

// What a save can't keep of a picture: every file is written with 8 bits a sample, and only
// PNG and TIFF files keep an opacity.
struct TGXSaveLosses {
    bool Transparency = false; // the transparent parts go on white
    bool Depth = false;        // samples of more than 8 bits are cut to 8
    explicit operator bool() const { return Transparency || Depth; }
};
bool GXSaveFormatKeepsAlpha(std::int32_t SaveFormat);
TGXSaveLosses GXSaveLosses(bool HasAlpha, std::int32_t BitsPerSample, std::int32_t SaveFormat);
// The losses in one line of English without a trailing full stop, naming the format
// ("JPEG keeps no transparency: ..."); empty without losses.
std::string GXSaveLossNote(const TGXSaveLosses& Losses, const std::string& FormatName,
                           std::int32_t BitsPerSample);

// "JPEG", "TIFF", "PNG", "BMP" for the format index; empty for any other.
const char* GXFormatName(std::int32_t FormatIndex);
// The file name extensions of every format the layer reads, lower case, without the dot: the
// five of its own and whatever Qt reads besides (GIF, WebP, PPM...).
std::vector<std::string> GXReadableExtensions();
