// TIFF (first page) through libtiff, in memory. libtiff reports errors by return values, and its
// messages go to a handler of each open file, so nothing here touches process-wide state.
#include "gxl/imaging/GXPictureCodecs.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <tiffio.h>

namespace GXCodec {
namespace {

// State shared by all the callbacks of one open file. Readers walk Offset over Data and Size;
// writers grow *Out, and Size tracks the furthest byte written.
struct TMemoryFile {
    const std::uint8_t* Data = nullptr;
    std::uint64_t Size = 0;
    std::uint64_t Offset = 0;
    std::vector<std::uint8_t>* Out = nullptr; // when writing
    // Holds only the first error message; KeepError leaves it unchanged after that.
    char Message[200] = {};
};

// Returning 1 tells libtiff that the message has been handled, so it goes nowhere else.
int KeepError(TIFF*, void* User, const char*, const char* Format, va_list Arguments) {
    auto* file = static_cast<TMemoryFile*>(User);
    if (file->Message[0] == '\0')
        std::vsnprintf(file->Message, sizeof file->Message, Format, Arguments);
    return 1;
}

int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

tmsize_t ReadProc(thandle_t Handle, void* Buffer, tmsize_t Count) {
    auto* file = static_cast<TMemoryFile*>(Handle);
    // Reads at or past the end return 0 rather than failing, so libtiff sees an ordinary short
    // read.
    if (Count <= 0 || file->Offset >= file->Size)
        return 0;
    // A short read at the end: with Size 100, Offset 90 and Count 32, only 10 bytes are copied and
    // returned.
    const std::uint64_t n =
        std::min<std::uint64_t>(static_cast<std::uint64_t>(Count), file->Size - file->Offset);
    std::memcpy(Buffer, file->Data + file->Offset, static_cast<std::size_t>(n));
    file->Offset += n;
    return static_cast<tmsize_t>(n);
}

// Called from libtiff: a failed allocation must not throw through it.
tmsize_t WriteProc(thandle_t Handle, void* Buffer, tmsize_t Count) {
    // Offset may lie past the end after a seek; resize fills the gap with zeros before the copy.
    auto* file = static_cast<TMemoryFile*>(Handle);
    if (!file->Out || Count < 0)
        return -1;
    try {
        // With Offset 8 and Count 100, end is 108 and the vector grows to 108 bytes if it was
        // shorter.
        const std::uint64_t end = file->Offset + static_cast<std::uint64_t>(Count);
        if (end > file->Out->size())
            file->Out->resize(static_cast<std::size_t>(end));
        std::memcpy(file->Out->data() + file->Offset, Buffer, static_cast<std::size_t>(Count));
        file->Offset = end;
        // Max, because libtiff seeks back to rewrite earlier bytes such as the header, and that
        // must not shrink the file.
        file->Size = std::max<std::uint64_t>(file->Size, end);
        return Count;
    } catch (...) {
        return -1;
    }
}

// Any Whence other than SEEK_CUR or SEEK_END counts from 0. toff_t is unsigned, so a seek can only
// move forward from its base. A seek past Size is accepted: reads there return 0, and writes grow
// the buffer.
toff_t SeekProc(thandle_t Handle, toff_t Offset, int Whence) {
    auto* file = static_cast<TMemoryFile*>(Handle);
    std::uint64_t base = 0;
    if (Whence == SEEK_CUR)
        base = file->Offset;
    else if (Whence == SEEK_END)
        base = file->Size;
    if (Offset > UINT64_MAX - base)
        return static_cast<toff_t>(-1);
    file->Offset = base + Offset;
    return file->Offset;
}

// Nothing to release: the input bytes and the output vector both belong to the caller.
int CloseProc(thandle_t) {
    return 0;
}
toff_t SizeProc(thandle_t Handle) {
    return static_cast<TMemoryFile*>(Handle)->Size;
}

// libtiff reads straight from the caller's bytes; it never writes to a mapping.
int MapProc(thandle_t Handle, void** Base, toff_t* Size) {
    // A reader hands over the whole input buffer. A writer (Out set) refuses with 0, so libtiff
    // falls back to the procs.
    auto* file = static_cast<TMemoryFile*>(Handle);
    if (file->Out)
        return 0;
    *Base = const_cast<std::uint8_t*>(file->Data);
    *Size = file->Size;
    return 1;
}
void UnmapProc(thandle_t, void*, toff_t) {}

// Closes the file on every early return. EncodeTiff closes by hand and clears Handle so that no
// second close follows.
struct TTiff {
    TIFF* Handle = nullptr;
    ~TTiff() {
        if (Handle)
            TIFFClose(Handle);
    }
};

// Opens for reading ("r") or writing ("w"); null on failure, with the reason in File.Message.
TIFF* Open(TMemoryFile& File, const char* Mode, tmsize_t MaxAllocation) {
    // Each TIFF gets its own options: the error handler writes into this File's Message, and
    // warnings are dropped.
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
        return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options, KeepError, &File);
    TIFFOpenOptionsSetWarningHandlerExtR(options, IgnoreWarning, nullptr);
    // EncodeTiff passes 0, which libtiff treats as no limit.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, MaxAllocation);
    TIFF* tiff = TIFFClientOpenExt("picture", Mode, &File, ReadProc, WriteProc, SeekProc, CloseProc,
                                   SizeProc, MapProc, UnmapProc, options);
    // The options are freed right after the open, whether it succeeded or not.
    TIFFOpenOptionsFree(options);
    return tiff;
}

// Uses libtiff's first recorded message, or "unreadable" when it reported none.
TGXCodecResult Damaged(const TMemoryFile& File) {
    return TGXCodecResult::Fail(TGXCodecStatus::Damaged,
                                std::string("damaged TIFF file (") +
                                    (File.Message[0] ? File.Message : "unreadable") + ")");
}

// More samples per pixel than any picture has (colour, alpha and a few extra channels).
constexpr std::uint16_t kMaxSamples = 16;
// The largest tile a small picture may be stored in.
constexpr std::uint32_t kMaxSmallPictureTile = 1024;

// One buffer may hold a strip of a large uncompressed picture; beyond that only attacks need more.
tmsize_t MaxAllocation(const TGXDecodeOptions& Options) {
    // With MaxPixels of 100 million the cap is 800 MB. With one million, 8 MB is raised to the 64
    // MiB floor, and very large limits stop at 4 GiB.
    return static_cast<tmsize_t>(std::clamp<std::int64_t>(
        Options.MaxPixels * 8, std::int64_t{64} << 20, std::int64_t{4} << 30));
}

// Reads only header tags, for both ProbeTiff and DecodeTiff; no pixels are decoded. A missing size
// tag leaves that dimension at 0.
TGXCodecResult OpenReader(TTiff& Tiff, TMemoryFile& File, TBytes Data, TGXPictureInfo& Info,
                          const TGXDecodeOptions& Options) {
    File.Data = Data.data();
    File.Size = Data.size();
    Tiff.Handle = Open(File, "r", MaxAllocation(Options));
    if (!Tiff.Handle)
        return Damaged(File);
    std::uint32_t width = 0, height = 0;
    TIFFGetField(Tiff.Handle, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(Tiff.Handle, TIFFTAG_IMAGELENGTH, &height);
    // Info holds signed 32-bit sizes, so anything above 0x7fffffff could not be represented.
    if (width > 0x7fffffff || height > 0x7fffffff)
        return TGXCodecResult::Fail(TGXCodecStatus::TooLarge, "the picture is too large");
    Info.Format = gxfTIFF;
    Info.Width = static_cast<std::int32_t>(width);
    Info.Height = static_cast<std::int32_t>(height);
    float x = 0, y = 0;
    std::uint16_t unit = RESUNIT_INCH;
    Info.XDpi = Info.YDpi = 0;
    if (TIFFGetField(Tiff.Handle, TIFFTAG_XRESOLUTION, &x) &&
        TIFFGetField(Tiff.Handle, TIFFTAG_YRESOLUTION, &y) && std::isfinite(x) &&
        std::isfinite(y) && x > 0 && y > 0) {
        TIFFGetFieldDefaulted(Tiff.Handle, TIFFTAG_RESOLUTIONUNIT, &unit);
        // Unit NONE or an unknown unit gives factor 0, which leaves the DPI at 0 (unknown). For
        // example, 118.11 pixels per centimetre times 2.54 gives about 300 dpi.
        const double factor = unit == RESUNIT_INCH ? 1 : unit == RESUNIT_CENTIMETER ? 2.54 : 0;
        Info.XDpi = x * factor, Info.YDpi = y * factor;
    }
    std::uint16_t bits = 8, extraCount = 0;
    std::uint16_t* extra = nullptr;
    TIFFGetFieldDefaulted(Tiff.Handle, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(Tiff.Handle, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    Info.BitsPerSample = bits;
    // A first guess from the first extra sample. ReadPlain and ReadRgba overwrite HasAlpha with
    // what they actually decode.
    Info.HasAlpha = extraCount > 0 && extra &&
                    (extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA);
    return {};
}

// Tag values gathered once in DecodeTiff and passed to IsPlain, ReadPlain and CheckPieces. Extra
// points at the array that TIFFGetFieldDefaulted returned and is only read while the file is open.
struct TLayout {
    std::uint16_t Bits = 0, Samples = 0, Photometric = 0, Planar = 0, Format = 0;
    std::uint16_t ExtraCount = 0;
    std::uint16_t* Extra = nullptr;
};

// The common layouts, read a row at a time as stored: 8- or 16-bit RGB or grey in strips,
// optionally with alpha.
bool IsPlain(TIFF* Tiff, const TLayout& L) {
    // Tiled or planar files, signed or float samples, other depths and other photometric kinds
    // (palette, CMYK and the like) all go to ReadRgba.
    if (TIFFIsTiled(Tiff) || L.Planar != PLANARCONFIG_CONTIG || L.Format != SAMPLEFORMAT_UINT ||
        (L.Bits != 8 && L.Bits != 16))
        return false;
    if (L.Photometric == PHOTOMETRIC_RGB)
        return L.Samples >= 3;
    return (L.Photometric == PHOTOMETRIC_MINISBLACK || L.Photometric == PHOTOMETRIC_MINISWHITE) &&
           L.Samples >= 1;
}

// Fills Pixels as three bytes per pixel in B, G, R order. With an alpha plane it stores opacity
// there. Without one, any alpha is flattened over white.
TGXCodecResult ReadPlain(TIFF* Tiff, TMemoryFile& File, const TLayout& L, TGXPixelBuffer& Pixels,
                         TGXAlphaPlane* Alpha, TGXPictureInfo& Info, const TGXProgress& Progress) {
    const bool rgb = L.Photometric == PHOTOMETRIC_RGB;
    const unsigned colours = rgb ? 3 : 1;
    // Alpha is the first extra sample when it says so; other extra samples are ignored.
    const std::uint16_t alphaKind =
        L.Samples > colours && L.ExtraCount > 0 ? L.Extra[0] : EXTRASAMPLE_UNSPECIFIED;
    const bool alpha = alphaKind == EXTRASAMPLE_ASSOCALPHA || alphaKind == EXTRASAMPLE_UNASSALPHA;
    const bool invert = L.Photometric == PHOTOMETRIC_MINISWHITE;
    Info.HasAlpha = alpha;
    // An opaque picture gets no plane, even when the caller offered one.
    if (!alpha)
        Alpha = nullptr;
    if (Alpha)
        if (TGXCodecResult allocated = AllocateAlpha(*Alpha, Pixels.Width(), Pixels.Height());
            !allocated)
            return allocated;

    std::vector<std::uint8_t> row;
    try {
        row.resize(static_cast<std::size_t>(TIFFScanlineSize64(Tiff)));
    } catch (const std::bad_alloc&) {
        return TGXCodecResult::Fail(TGXCodecStatus::OutOfMemory, "not enough memory");
    }
    // For 100 pixels of 4 samples at 16 bits that is 800 bytes. A shorter scanline means the tags
    // contradict each other, and sample() would read past row.
    const std::uint64_t needed = std::uint64_t(Pixels.Width()) * L.Samples * (L.Bits / 8);
    if (row.size() < needed)
        return Damaged(File);
    const int width = Pixels.Width();
    for (int y = 0; y < Pixels.Height(); ++y) {
        // Strip images are read one row at a time from row 0 down, in the order stored.
        if (TIFFReadScanline(Tiff, row.data(), static_cast<std::uint32_t>(y), 0) < 0)
            return Damaged(File);
        // Progress is reported every 64 rows.
        if ((y & 63) == 0)
            GXReport(&Progress, double(y) / Pixels.Height());
        std::uint8_t* out = Pixels.PixelAddress(0, y);
        std::uint8_t* opacity = Alpha ? Alpha->Row(y) : nullptr;
        const auto sample = [&](int X, unsigned S) -> unsigned {
            // index counts samples; at 16 bits each sample takes two bytes and is reduced by
            // To8Bits.
            const std::size_t index = std::size_t(X) * L.Samples + S;
            if (L.Bits == 8)
                return row[index];
            std::uint16_t value;
            std::memcpy(&value, row.data() + index * 2, 2);
            return To8Bits(value);
        };
        for (int x = 0; x < width; ++x, out += 3) {
            // A grey sample is copied into all three channels.
            unsigned r = sample(x, 0), g = rgb ? sample(x, 1) : r, b = rgb ? sample(x, 2) : r;
            // MINISWHITE stores 0 as white, so the value is flipped.
            if (invert)
                r = g = b = 255 - r;
            if (opacity) {
                const unsigned a = sample(x, colours);
                opacity[x] = static_cast<std::uint8_t>(a);
                if (alphaKind == EXTRASAMPLE_ASSOCALPHA)
                    r = Unpremultiply(r, a), g = Unpremultiply(g, a), b = Unpremultiply(b, a);
            } else if (alpha) {
                const unsigned a = sample(x, colours);
                if (alphaKind == EXTRASAMPLE_ASSOCALPHA)
                    r = std::min(255u, r + 255 - a), g = std::min(255u, g + 255 - a),
                    b = std::min(255u, b + 255 - a);
                else
                    r = OverWhite(r, a), g = OverWhite(g, a), b = OverWhite(b, a);
            }
            // The buffer is BGR24, so the bytes go in reverse order.
            out[0] = static_cast<std::uint8_t>(b);
            out[1] = static_cast<std::uint8_t>(g);
            out[2] = static_cast<std::uint8_t>(r);
        }
    }
    return {};
}

// Everything else through libtiff's RGBA reader, a band of whole strips or tiles at a time (a
// band that splits a strip would decode it again for every band).
TGXCodecResult ReadRgba(TIFF* Tiff, TMemoryFile& File, TGXPixelBuffer& Pixels, TGXAlphaPlane* Alpha,
                        TGXPictureInfo& Info, const TGXProgress& Progress) {
    // TIFFRGBAImageOK rejects layouts that the RGBA reader can't turn into colour, with its reason
    // in message.
    char message[1024] = {};
    if (!TIFFRGBAImageOK(Tiff, message))
        return TGXCodecResult::Fail(TGXCodecStatus::Unsupported,
                                    std::string("unsupported TIFF layout (") + message + ")");
    TIFFRGBAImage image{};
    if (!TIFFRGBAImageBegin(&image, Tiff, 0, message))
        return TGXCodecResult::Fail(TGXCodecStatus::Unsupported,
                                    std::string("unsupported TIFF layout (") + message + ")");
    // Rows as stored, like the other formats: the orientation stays a metadata item.
    image.req_orientation = image.orientation;
    // libtiff decides whether the image has alpha; without alpha no plane is filled.
    Info.HasAlpha = image.alpha != 0;
    if (!Info.HasAlpha)
        Alpha = nullptr;

    std::uint32_t unit = 0;
    if (TIFFIsTiled(Tiff))
        TIFFGetField(Tiff, TIFFTAG_TILELENGTH, &unit);
    else
        TIFFGetFieldDefaulted(Tiff, TIFFTAG_ROWSPERSTRIP, &unit);
    const auto width = static_cast<std::uint32_t>(Pixels.Width());
    const auto height = static_cast<std::uint32_t>(Pixels.Height());
    // A missing tile length gives 0 and becomes 1; a huge default rows per strip is cut to the
    // picture height.
    unit = std::clamp<std::uint32_t>(unit, 1, height);
    // About four million pixels per band. A width of 1000 wants 4194 rows; with 16 rows per strip
    // that rounds up to 4208.
    const std::uint32_t wanted = std::max<std::uint32_t>(1, (1u << 22) / std::max(width, 1u));
    const std::uint32_t band = std::min(height, (wanted + unit - 1) / unit * unit);

    // Starts as success; the band loop runs only while result stays successful.
    TGXCodecResult result;
    if (Alpha)
        result = AllocateAlpha(*Alpha, Pixels.Width(), Pixels.Height());
    std::vector<std::uint32_t> raster;
    try {
        if (result)
            raster.resize(std::size_t{width} * band);
    } catch (const std::bad_alloc&) {
        result = TGXCodecResult::Fail(TGXCodecStatus::OutOfMemory, "not enough memory");
    }
    // Each band asks libtiff for rows starting at row_offset. Only the last band may have fewer
    // rows than band.
    for (std::uint32_t top = 0; result && top < height; top += band) {
        const std::uint32_t rows = std::min(band, height - top);
        image.row_offset = static_cast<int>(top);
        image.col_offset = 0;
        GXReport(&Progress, double(top) / height);
        // The loop breaks instead of returning, so TIFFRGBAImageEnd still runs.
        if (!TIFFRGBAImageGet(&image, raster.data(), width, rows)) {
            result = Damaged(File);
            break;
        }
        for (std::uint32_t y = 0; y < rows; ++y) {
            const std::uint32_t* in = raster.data() + std::size_t{y} * width;
            std::uint8_t* out = Pixels.PixelAddress(0, static_cast<std::int32_t>(top + y));
            // Colours come premultiplied by alpha.
            if (Alpha) {
                std::uint8_t* opacity = Alpha->Row(static_cast<std::int32_t>(top + y));
                for (std::uint32_t x = 0; x < width; ++x, out += 3) {
                    const std::uint32_t p = in[x];
                    const unsigned a = TIFFGetA(p);
                    opacity[x] = static_cast<std::uint8_t>(a);
                    out[0] = Unpremultiply(TIFFGetB(p), a);
                    out[1] = Unpremultiply(TIFFGetG(p), a);
                    out[2] = Unpremultiply(TIFFGetR(p), a);
                }
                continue;
            }
            for (std::uint32_t x = 0; x < width; ++x, out += 3) {
                const std::uint32_t p = in[x];
                // Flattens over white by adding 255 - a to the premultiplied colour; for a of 255
                // nothing is added.
                const unsigned white = 255 - TIFFGetA(p);
                out[0] = static_cast<std::uint8_t>(std::min(255u, TIFFGetB(p) + white));
                out[1] = static_cast<std::uint8_t>(std::min(255u, TIFFGetG(p) + white));
                out[2] = static_cast<std::uint8_t>(std::min(255u, TIFFGetR(p) + white));
            }
        }
    }
    // Releases what TIFFRGBAImageBegin set up, on success and on failure after it.
    TIFFRGBAImageEnd(&image);
    return result;
}

// Tiles and samples that no picture of the declared size needs are refused before libtiff
// allocates buffers for them: a file of a kilobyte can declare gigabyte tiles.
TGXCodecResult CheckPieces(TIFF* Tiff, const TLayout& L, const TGXPictureInfo& Info) {
    const auto refuse = [](const std::string& Why) {
        return TGXCodecResult::Fail(TGXCodecStatus::Damaged, "damaged TIFF file (" + Why + ")");
    };
    // Outside 1 to 16 samples or 1 to 32 bits the header is treated as damaged.
    if (L.Samples < 1 || L.Samples > kMaxSamples || L.Bits < 1 || L.Bits > 32)
        return refuse(std::to_string(L.Samples) + " samples of " + std::to_string(L.Bits) +
                      " bits per pixel");
    // Strip images have no tile size to check.
    if (!TIFFIsTiled(Tiff))
        return {};
    std::uint32_t width = 0, length = 0;
    TIFFGetField(Tiff, TIFFTAG_TILEWIDTH, &width);
    TIFFGetField(Tiff, TIFFTAG_TILELENGTH, &length);
    // Tiles are multiples of 16 pixels; small pictures are often stored in one larger tile.
    const auto fits = [](std::uint32_t Tile, std::int32_t Size) {
        // A 100 × 100 picture rounds to 112, so tiles up to 1024 are allowed; a picture 5000 wide
        // allows tiles up to 5008.
        const std::uint32_t rounded = (static_cast<std::uint32_t>(Size) + 15) / 16 * 16;
        return Tile > 0 && Tile <= std::max(rounded, kMaxSmallPictureTile);
    };
    if (!fits(width, Info.Width) || !fits(length, Info.Height))
        return refuse("tiles of " + std::to_string(width) + " x " + std::to_string(length) +
                      " pixels for a picture of " + std::to_string(Info.Width) + " x " +
                      std::to_string(Info.Height));
    return {};
}

} // namespace

// Reads the header only; the TIFF closes when tiff leaves scope.
TGXCodecResult ProbeTiff(TBytes Data, TGXPictureInfo& Info, const TGXDecodeOptions& Options) {
    TMemoryFile file;
    TTiff tiff;
    return OpenReader(tiff, file, Data, Info, Options);
}

// Runs in order: header, size limits, layout tags, tile check, pixel allocation, then one of the
// two readers. Each step returns its failure at once.
TGXCodecResult DecodeTiff(TBytes Data, TGXPixelBuffer& Pixels, TGXPictureInfo& Info,
                          const TGXDecodeOptions& Options, TGXAlphaPlane* Alpha) {
    TMemoryFile file;
    TTiff tiff;
    if (TGXCodecResult header = OpenReader(tiff, file, Data, Info, Options); !header)
        return header;
    if (TGXCodecResult size = CheckSize(Info.Width, Info.Height, Options); !size)
        return size;
    TLayout layout;
    TIFF* t = tiff.Handle;
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &layout.Bits);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &layout.Samples);
    TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &layout.Planar);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLEFORMAT, &layout.Format);
    TIFFGetFieldDefaulted(t, TIFFTAG_EXTRASAMPLES, &layout.ExtraCount, &layout.Extra);
    // No photometric tag: three or more samples are taken as RGB, and anything else as
    // black-is-zero grey.
    if (!TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &layout.Photometric))
        layout.Photometric = layout.Samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    if (TGXCodecResult fits = CheckPieces(t, layout, Info); !fits)
        return fits;
    if (TGXCodecResult allocated = Allocate(Pixels, Info.Width, Info.Height); !allocated)
        return allocated;
    return IsPlain(t, layout) ? ReadPlain(t, file, layout, Pixels, Alpha, Info, Options.Progress)
                              : ReadRgba(t, file, Pixels, Alpha, Info, Options.Progress);
}

// Writes 8-bit RGB, or RGBA with unassociated alpha, compressed with LZW and a horizontal
// predictor, into a vector in memory. Encoded is only replaced on success.
TGXCodecResult EncodeTiff(const TGXPixels& Pixels, const TGXAlphaPlane* Alpha,
                          const TGXMetadata* Metadata, std::vector<std::uint8_t>& Encoded,
                          const TGXProgress& Progress) {
    const std::uint32_t samples = Alpha ? 4 : 3;
    std::vector<std::uint8_t> out;
    TMemoryFile file;
    file.Out = &out;
    TTiff tiff;
    // Error messages still go to file.Message through KeepError.
    tiff.Handle = Open(file, "w", 0);
    if (!tiff.Handle)
        return TGXCodecResult::Fail(TGXCodecStatus::OutOfMemory, "can't create the TIFF file");
    TIFF* t = tiff.Handle;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(Pixels.Width()));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(Pixels.Height()));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    if (Alpha) {
        const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // Differences between neighbours compress photographs far better; every reader knows them.
    TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    // Strips of about 256 KB: LZW starts afresh in each, and small strips compress worse.
    const std::uint32_t rowBytes = static_cast<std::uint32_t>(Pixels.Width()) * samples;
    // A width of 1000 with 3 samples gives 3000-byte rows, so 262144 / 3000 = 87 rows per strip.
    // The result is at least 1 row and at most the picture height.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP,
                 std::clamp<std::uint32_t>((256u << 10) / rowBytes, 1,
                                           static_cast<std::uint32_t>(Pixels.Height())));
    if (Metadata && Metadata->XResolution() > 0 && Metadata->YResolution() > 0) {
        TIFFSetField(t, TIFFTAG_XRESOLUTION, static_cast<float>(Metadata->XResolution()));
        TIFFSetField(t, TIFFTAG_YRESOLUTION, static_cast<float>(Metadata->YResolution()));
        // The resolutions are always written per inch.
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    }
    if (Metadata && !Metadata->IccProfile().empty())
        TIFFSetField(t, TIFFTAG_ICCPROFILE,
                     static_cast<std::uint32_t>(Metadata->IccProfile().size()),
                     Metadata->IccProfile().data());

    // libtiff changes the rows it is given (the predictor works in place): a copy of each.
    std::vector<std::uint8_t> row(std::size_t(Pixels.Width()) * samples);
    for (std::int32_t y = 0; y < Pixels.Height(); ++y) {
        // The source may be a view into a larger buffer, so rows start at Left and Top.
        const std::uint8_t* in = Pixels.PixelAddress(Pixels.Left(), Pixels.Top() + y);
        const std::uint8_t* opacity = Alpha ? Alpha->Row(y) : nullptr;
        for (std::size_t i = 0, x = 0; i < row.size(); i += samples, in += 3, ++x) {
            // BGR in the buffer becomes RGB in the file; the opacity byte, when present, follows
            // as the fourth sample.
            row[i] = in[2];
            row[i + 1] = in[1];
            row[i + 2] = in[0];
            if (opacity)
                row[i + 3] = opacity[x];
        }
        if ((y & 63) == 0)
            GXReport(&Progress, double(y) / Pixels.Height());
        // Scanlines must be written in order; a failure carries libtiff's first message.
        if (TIFFWriteScanline(t, row.data(), static_cast<std::uint32_t>(y), 0) < 0)
            return TGXCodecResult::Fail(TGXCodecStatus::OutOfMemory,
                                        std::string("can't encode the TIFF file (") + file.Message +
                                            ")");
    }
    // Flushed before closing because only the flush reports whether the last strips and the
    // directory were written.
    const bool closed = TIFFFlush(t) == 1;
    TIFFClose(t);
    // Cleared so that TTiff's destructor doesn't close the file a second time.
    tiff.Handle = nullptr;
    if (!closed)
        return TGXCodecResult::Fail(TGXCodecStatus::OutOfMemory,
                                    std::string("can't encode the TIFF file (") + file.Message +
                                        ")");
    // Trims the buffer to the furthest byte written.
    out.resize(static_cast<std::size_t>(file.Size));
    Encoded = std::move(out);
    return {};
}

} // namespace GXCodec
