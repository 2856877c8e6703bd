/*
 * Routes picture bytes to the per-format codecs, choosing by the leading bytes and falling back to
 * Qt for anything unrecognised. Probe, decode and encode each dispatch on that choice. They turn
 * std::bad_alloc into an OutOfMemory result; other exceptions are not caught here. Decoding clears
 * Pixels and the alpha plane on failure and drops an alpha plane that is opaque. Metadata is read
 * apart from the pixels: through exiv2 for JPEG, PNG and TIFF, then a resolution is always filled
 * in. Encoding first flattens onto white where the format keeps no alpha, then rewrites the
 * encoded bytes with the metadata.
 */
#include "gxl/imaging/GXGPUtils.h"

#include "gxl/core/GXFileUtils.h"
#include "gxl/imaging/GXPictureCodecs.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>

namespace GXCodec {

std::int32_t DetectFormat(TBytes Data) {
    const auto starts = [&](std::initializer_list<std::uint8_t> Bytes) {
        // The length test comes before std::equal, so data shorter than the signature is never
        // read past its end.
        return Data.size() >= Bytes.size() && std::equal(Bytes.begin(), Bytes.end(), Data.begin());
    };
    if (starts({0xFF, 0xD8, 0xFF}))
        return gxfJPEG;
    if (starts({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}))
        return gxfPNG;
    // Both byte orders of classic TIFF (42) and BigTIFF (43) are accepted.
    if (starts({'I', 'I', 42, 0}) || starts({'M', 'M', 0, 42}) || starts({'I', 'I', 43, 0}) ||
        starts({'M', 'M', 0, 43}))
        return gxfTIFF;
    if (starts({'B', 'M'}))
        return gxfBMP;
    return gxfOther;
}

TGXCodecResult CheckSize(std::int64_t Width, std::int64_t Height, const TGXDecodeOptions& Options) {
    if (Width <= 0 || Height <= 0)
        return TGXCodecResult::Fail(TGXCodecStatus::Damaged, "the picture has no pixels");
    // Each side is capped at 0x7fffffff before multiplying, so the 64-bit product cannot overflow.
    // The message truncates, e.g. 500'000'000 gives "500 megapixels".
    if (Width > 0x7fffffff || Height > 0x7fffffff || Width * Height > Options.MaxPixels)
        return TGXCodecResult::Fail(TGXCodecStatus::TooLarge,
                                    "the picture is larger than " +
                                        std::to_string(Options.MaxPixels / 1'000'000) +
                                        " megapixels");
    return {};
}

TGXCodecResult Allocate(TGXPixelBuffer& Pixels, std::int32_t Width, std::int32_t Height) {
    Pixels.SetFormat(fmtBGR24);
    if (!Pixels.Reallocate(TGXRect::FromSize(0, 0, Width, Height)))
        return TGXCodecResult::Fail(TGXCodecStatus::OutOfMemory,
                                    "not enough memory for the picture");
    return {};
}

TGXCodecResult AllocateAlpha(TGXAlphaPlane& Alpha, std::int32_t Width, std::int32_t Height) {
    if (!Alpha.SetSize(Width, Height))
        return TGXCodecResult::Fail(TGXCodecStatus::OutOfMemory,
                                    "not enough memory for the picture");
    return {};
}

} // namespace GXCodec

namespace {

using namespace GXCodec;

TGXCodecResult OutOfMemory() {
    return TGXCodecResult::Fail(TGXCodecStatus::OutOfMemory, "not enough memory");
}

std::int32_t RoundDpi(double Dpi) {
    // Values outside (0, 1e6), NaN included since its comparisons are false, give 0. nearbyint
    // uses the current rounding mode, by default half to even, so 71.5 gives 72 and 72.5 gives 72.
    return Dpi > 0 && Dpi < 1e6 ? static_cast<std::int32_t>(std::nearbyint(Dpi)) : 0;
}

// Reads only the first rational, as two 32-bit words in host order. A missing item, another type,
// fewer than 8 bytes or a zero denominator all give 0.
double Rational(const TGXMetadata& Metadata, std::int32_t Id) {
    const TGXPropertyItem* item = Metadata.Items(Metadata.IndexOf(Id));
    if (!item || item->DataType != GXTagType::Rational || item->Data.size() < 8)
        return 0;
    std::uint32_t numerator, denominator;
    std::memcpy(&numerator, item->Data.data(), 4);
    std::memcpy(&denominator, item->Data.data() + 4, 4);
    return denominator ? double(numerator) / denominator : 0;
}

// The resolution the header states, else the one in the EXIF items, else 96 dots per inch.
void StoreResolution(TGXMetadata& Metadata, const TGXPictureInfo& Info) {
    std::int32_t x = RoundDpi(Info.XDpi), y = RoundDpi(Info.YDpi);
    if (x <= 0 || y <= 0) {
        const TGXPropertyItem* unit = Metadata.Items(Metadata.IndexOf(GXTag::ResolutionUnit));
        // An absent or malformed unit counts as inches (2). Centimetres (3) are scaled by 2.54,
        // e.g. 118 per cm gives 299.72, rounded to 300. Any other unit gives factor 0 and so the
        // default.
        std::uint16_t unitValue = 2;
        if (unit && unit->DataType == GXTagType::Short && unit->Data.size() >= 2)
            std::memcpy(&unitValue, unit->Data.data(), 2);
        const double factor = unitValue == 3 ? 2.54 : unitValue == 2 ? 1 : 0;
        x = RoundDpi(Rational(Metadata, GXTag::XResolution) * factor);
        y = RoundDpi(Rational(Metadata, GXTag::YResolution) * factor);
    }
    // Both axes must be known; if either is missing, both become 96.
    if (x <= 0 || y <= 0)
        x = y = 96;
    Metadata.SetResolution(x, y);
}

} // namespace

void GXInitializeCodecs() {
    InitializeExiv2();
    InitializeQt();
}

const char* GXFormatName(std::int32_t FormatIndex) {
    switch (FormatIndex) {
    case gxfJPEG:
        return "JPEG";
    case gxfTIFF:
        return "TIFF";
    case gxfPNG:
        return "PNG";
    case gxfBMP:
        return "BMP";
    default:
        return "";
    }
}

TGXCodecResult GXProbePicture(std::span<const std::uint8_t> Data, TGXPictureInfo& Info,
                              const TGXDecodeOptions& Options) {
    try {
        // Info is reset so that a failing probe leaves no fields from an earlier call.
        Info = {};
        switch (DetectFormat(Data)) {
        case gxfJPEG:
            return ProbeJpeg(Data, Info);
        case gxfPNG:
            return ProbePng(Data, Info);
        case gxfTIFF:
            return ProbeTiff(Data, Info, Options);
        default:
            return ProbeQt(Data, Info);
        }
    } catch (const std::bad_alloc&) {
        return OutOfMemory();
    }
}

namespace {

TGXCodecResult Decode(std::span<const std::uint8_t> Data, TGXPixelBuffer& Pixels,
                      TGXAlphaPlane* Alpha, TGXPictureInfo* Info, const TGXDecodeOptions& Options) {
    TGXPictureInfo info;
    TGXCodecResult result;
    // Cleared up front because the JPEG path is not given Alpha and would otherwise leave an
    // earlier plane in place.
    if (Alpha)
        Alpha->Clear();
    try {
        switch (DetectFormat(Data)) {
        case gxfJPEG:
            result = DecodeJpeg(Data, Pixels, info, Options);
            break;
        case gxfPNG:
            result = DecodePng(Data, Pixels, info, Options, Alpha);
            break;
        case gxfTIFF:
            result = DecodeTiff(Data, Pixels, info, Options, Alpha);
            break;
        default:
            result = DecodeQt(Data, Pixels, info, Options, Alpha);
            break;
        }
    } catch (const std::bad_alloc&) {
        result = OutOfMemory();
    }
    if (!result)
        Pixels.Clear();
    // An opacity that hides nothing is no transparency.
    if (Alpha && (!result || Alpha->IsOpaque()))
        Alpha->Clear();
    // Info is copied even on failure, with whatever the decoder had set.
    if (Info)
        *Info = info;
    return result;
}

} // namespace

TGXCodecResult GXDecodePicture(std::span<const std::uint8_t> Data, TGXPixelBuffer& Pixels,
                               TGXPictureInfo* Info, const TGXDecodeOptions& Options) {
    return Decode(Data, Pixels, nullptr, Info, Options);
}

TGXCodecResult GXDecodePictureWithAlpha(std::span<const std::uint8_t> Data, TGXPixelBuffer& Pixels,
                                        TGXAlphaPlane& Alpha, TGXPictureInfo* Info,
                                        const TGXDecodeOptions& Options) {
    return Decode(Data, Pixels, &Alpha, Info, Options);
}

TGXCodecResult GXReadMetadata(std::span<const std::uint8_t> Data, TGXMetadata& Metadata) {
    // Reset happens before the probe, so a file that fails the probe leaves empty metadata without
    // a resolution.
    Metadata.Reset();
    TGXPictureInfo info;
    TGXCodecResult result = GXProbePicture(Data, info);
    if (!result)
        return result;
    // BMP and Qt-read files skip exiv2 but still get a resolution below, from the BMP header or
    // the 96 default.
    if (info.Format == gxfJPEG || info.Format == gxfPNG || info.Format == gxfTIFF) {
        try {
            result = ReadMetadataItems(Data, Metadata);
        } catch (const std::bad_alloc&) {
            result = OutOfMemory();
        }
    }
    // Runs even when reading the items failed, so the failure is returned together with the
    // partial items and a resolution.
    StoreResolution(Metadata, info);
    return result;
}

TGXCodecResult GXReadPictureFile(const std::string& FileName, std::vector<std::uint8_t>& Data) {
    const TGXFileResult read = GXReadFile(FileName, Data, GXMaxPictureFileSize);
    // Errors map to distinct statuses: ENOMEM to OutOfMemory, the size limit to TooLarge, anything
    // else to CantOpen with the file layer's text.
    if (read.Error == ENOMEM)
        return OutOfMemory();
    if (read.Error == GXErrorFileTooLarge)
        return TGXCodecResult::Fail(TGXCodecStatus::TooLarge, "the file is larger than 4 GB");
    if (!read)
        return TGXCodecResult::Fail(TGXCodecStatus::CantOpen, read.Text());
    return {};
}

TGXCodecResult GXLoadPicture(const std::string& FileName, TGXPixelBuffer& Pixels,
                             std::int32_t& FormatIndex, TGXMetadata* Metadata) {
    std::vector<std::uint8_t> data;
    if (TGXCodecResult read = GXReadPictureFile(FileName, data); !read)
        return read;
    TGXPictureInfo info;
    if (TGXCodecResult decoded = GXDecodePicture(data, Pixels, &info); !decoded)
        return decoded;
    FormatIndex = info.Format;
    // Metadata that can't be read leaves the picture usable, with what was read of it.
    if (Metadata)
        GXReadMetadata(data, *Metadata);
    return {};
}

TGXCodecResult GXEncodePicture(const TGXPixels& Pixels, std::int32_t SaveFormat,
                               std::int32_t Quality, const TGXMetadata* Metadata,
                               std::vector<std::uint8_t>& Encoded, const TGXProgress& Progress,
                               const TGXAlphaPlane* Alpha) {
    if (Pixels.Format() != fmtBGR24 || !Pixels.Data() || Pixels.Width() <= 0 ||
        Pixels.Height() <= 0)
        return TGXCodecResult::Fail(TGXCodecStatus::Unsupported, "no 24-bit picture to save");
    // An empty plane is treated as no alpha at all.
    if (Alpha && Alpha->IsEmpty())
        Alpha = nullptr;
    if (Alpha && (Alpha->Width() != Pixels.Width() || Alpha->Height() != Pixels.Height()))
        return TGXCodecResult::Fail(TGXCodecStatus::Unsupported,
                                    "the opacity does not match the picture");
    try {
        // Formats without an alpha channel get the picture as it shows: on white.
        TGXPixelBuffer flattened;
        const TGXPixels* pixels = &Pixels;
        if (Alpha && !GXSaveFormatKeepsAlpha(SaveFormat)) {
            // The flattened copy has the same size as Pixels, so the sizes passed to
            // WriteMetadataItems below still hold.
            if (!GXFlattenOnWhite(Pixels, *Alpha, flattened))
                return OutOfMemory();
            pixels = &flattened;
            Alpha = nullptr;
        }
        TGXCodecResult result;
        switch (SaveFormat) {
        case gxsJPEG:
        case gxsJPEG100:
            // gxsJPEG100 overrides Quality with 100.
            result = EncodeJpeg(*pixels, SaveFormat == gxsJPEG100 ? 100 : Quality, Metadata,
                                Encoded, Progress);
            break;
        case gxsTIFF:
            result = EncodeTiff(*pixels, Alpha, Metadata, Encoded, Progress);
            break;
        case gxsPNG:
            result = EncodePng(*pixels, Alpha, Metadata, Encoded, Progress);
            break;
        case gxsBMP:
            // Returns at once: BMP gets no metadata items, only the resolution that EncodeBmp
            // writes into its header.
            return EncodeBmp(*pixels, Metadata, Encoded);
        default:
            return TGXCodecResult::Fail(TGXCodecStatus::Unsupported, "unknown save format");
        }
        if (!result || !Metadata)
            return result;
        // Rewrites Encoded in place. If this fails, the pixels were encoded but the call reports
        // MetadataFailed.
        return WriteMetadataItems(Encoded, *Metadata, Pixels.Width(), Pixels.Height());
    } catch (const std::bad_alloc&) {
        return OutOfMemory();
    }
}

TGXCodecResult GXSavePicture(const TGXPixels& Pixels, const std::string& FileName,
                             std::int32_t SaveFormat, std::int32_t Quality,
                             const TGXMetadata* Metadata, const TGXAlphaPlane* Alpha) {
    std::vector<std::uint8_t> encoded;
    // An empty progress is passed, so saving reports no progress.
    if (TGXCodecResult result =
            GXEncodePicture(Pixels, SaveFormat, Quality, Metadata, encoded, {}, Alpha);
        !result)
        return result;
    if (const TGXFileResult written = GXWriteFileAtomically(FileName, encoded); !written)
        return TGXCodecResult::Fail(TGXCodecStatus::CantOpen, written.Text());
    return {};
}

bool GXSaveFormatKeepsAlpha(std::int32_t SaveFormat) {
    return SaveFormat == gxsPNG || SaveFormat == gxsTIFF;
}

TGXSaveLosses GXSaveLosses(bool HasAlpha, std::int32_t BitsPerSample, std::int32_t SaveFormat) {
    // Depth is flagged for any sample wider than 8 bits, whatever the format; transparency only
    // where the format drops alpha.
    return {HasAlpha && !GXSaveFormatKeepsAlpha(SaveFormat), BitsPerSample > 8};
}

std::string GXSaveLossNote(const TGXSaveLosses& Losses, const std::string& FormatName,
                           std::int32_t BitsPerSample) {
    std::string note;
    if (Losses.Transparency)
        note = FormatName + " keeps no transparency: the transparent parts are saved on white";
    if (Losses.Depth)
        note += (note.empty() ? "the picture has " : "; the picture has ") +
                std::to_string(BitsPerSample) + " bits per channel: it is saved with 8";
    return note;
}

std::vector<std::string> GXReadableExtensions() {
    std::vector<std::string> extensions = {"jpg", "jpeg", "jpe", "tif", "tiff",
                                           "png", "bmp",  "rle", "dib", "gxi"};
    // Qt's extensions are appended after the built-in ones, in Qt's order, skipping any already
    // listed.
    for (std::string& extension : GXCodec::QtReadableExtensions())
        if (std::find(extensions.begin(), extensions.end(), extension) == extensions.end())
            extensions.push_back(std::move(extension));
    return extensions;
}
