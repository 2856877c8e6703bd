// JPEG through libjpeg-turbo. libjpeg reports errors by calling error_exit, which must not return:
// it longjmps back to a setjmp in one of the small step functions below. Those functions hold
// no object with a destructor, so the jump skips nothing that needs cleaning up; the caller owns
// the library object and destroys it whatever happened.
#include "gxl/imaging/GXJpegSupport.h"
#include "gxl/imaging/GXPictureCodecs.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

namespace GXCodec {
namespace {

using GXJpeg::StepCreateDecoder;
using GXJpeg::StepReadHeader;
using GXJpeg::TDecoder;
using GXJpeg::TEncoder;

// Step functions: only trivially destructible locals, a longjmp may land in them.
bool StepStart(TDecoder* D) {
    if (setjmp(D->Error.Jump))
        return false;
    jpeg_start_decompress(&D->Info);
    return true;
}

// Adobe writes CMYK inverted (0 = full ink), and says so with its APP14 marker.
void CmykToBgr(const std::uint8_t* Cmyk, std::uint8_t* Bgr, std::uint32_t Width, bool Inverted) {
    for (std::uint32_t x = 0; x < Width; ++x, Cmyk += 4, Bgr += 3) {
        unsigned c = Cmyk[0], m = Cmyk[1], y = Cmyk[2], k = Cmyk[3];
        if (!Inverted)
            c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        Bgr[0] = static_cast<std::uint8_t>((y * k + 127) / 255);
        Bgr[1] = static_cast<std::uint8_t>((m * k + 127) / 255);
        Bgr[2] = static_cast<std::uint8_t>((c * k + 127) / 255);
    }
}

// Rows go straight into the destination; CMYK passes through one row of its own.
bool StepReadRows(TDecoder* D, std::uint8_t* First, std::ptrdiff_t Stride, std::uint8_t* CmykRow) {
    if (setjmp(D->Error.Jump))
        return false;
    jpeg_decompress_struct& info = D->Info;
    const bool inverted = info.saw_Adobe_marker;
    while (info.output_scanline < info.output_height) {
        const JDIMENSION y = info.output_scanline;
        if (CmykRow) {
            JSAMPROW row = CmykRow;
            if (jpeg_read_scanlines(&info, &row, 1) != 1)
                return false;
            CmykToBgr(CmykRow, First + Stride * y, info.output_width, inverted);
        } else {
            JSAMPROW rows[4];
            const JDIMENSION count = std::min<JDIMENSION>(4, info.output_height - y);
            for (JDIMENSION i = 0; i < count; ++i)
                rows[i] = First + Stride * (y + i);
            if (jpeg_read_scanlines(&info, rows, count) == 0)
                return false;
        }
    }
    // The rest of the file (normally just its end marker) is not needed: not reading it lets a
    // file whose end marker is missing open.
    return true;
}

void StoreDensity(const jpeg_decompress_struct& Info, TGXPictureInfo& Result) {
    Result.XDpi = Result.YDpi = 0;
    if (!Info.saw_JFIF_marker || Info.X_density == 0 || Info.Y_density == 0)
        return;
    if (Info.density_unit == 1)
        Result.XDpi = Info.X_density, Result.YDpi = Info.Y_density;
    else if (Info.density_unit == 2)
        Result.XDpi = Info.X_density * 2.54, Result.YDpi = Info.Y_density * 2.54;
}

TGXCodecResult OpenHeader(TDecoder& D, TBytes Data, TGXPictureInfo& Info) {
    if (!StepCreateDecoder(&D))
        return TGXCodecResult::Fail(TGXCodecStatus::OutOfMemory, "not enough memory");
    if (!StepReadHeader(&D, Data.data(), Data.size()))
        return D.Failure();
    Info.Format = gxfJPEG;
    Info.Width = static_cast<std::int32_t>(D.Info.image_width);
    Info.Height = static_cast<std::int32_t>(D.Info.image_height);
    StoreDensity(D.Info, Info);
    return {};
}

} // namespace

TGXCodecResult ProbeJpeg(TBytes Data, TGXPictureInfo& Info) {
    TDecoder decoder;
    return OpenHeader(decoder, Data, Info);
}

TGXCodecResult DecodeJpeg(TBytes Data, TGXPixelBuffer& Pixels, TGXPictureInfo& Info,
                          const TGXDecodeOptions& Options) {
    TDecoder decoder;
    jpeg_decompress_struct& info = decoder.Info;
    decoder.Progress.Report = &Options.Progress;
    if (TGXCodecResult header = OpenHeader(decoder, Data, Info); !header)
        return header;
    if (TGXCodecResult size = CheckSize(info.image_width, info.image_height, Options); !size)
        return size;
    // Whole-image buffers of progressive files grow with the picture; nothing real needs more.
    info.mem->max_memory_to_use = static_cast<long>(std::min<std::int64_t>(
        std::max<std::int64_t>(Options.MaxPixels, 1 << 20) * 8, 0x7fffffff'ffffffff / 2));

    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
    if (Options.MinWidth > 0 || Options.MinHeight > 0) {
        // The smallest of libjpeg's eighths that still covers the size asked for.
        const auto covers = [&](unsigned Scale) {
            const std::uint64_t w = (std::uint64_t{info.image_width} * Scale + 7) / 8;
            const std::uint64_t h = (std::uint64_t{info.image_height} * Scale + 7) / 8;
            return w >= std::min<std::uint64_t>(std::max(Options.MinWidth, 0), info.image_width) &&
                   h >= std::min<std::uint64_t>(std::max(Options.MinHeight, 0), info.image_height);
        };
        unsigned scale = 1;
        while (scale < 8 && !covers(scale))
            ++scale;
        info.scale_num = scale;
        info.scale_denom = 8;
        if (scale < 8) {
            // A picture shown small: speed over the last bit of accuracy.
            info.dct_method = JDCT_IFAST;
            info.do_fancy_upsampling = FALSE;
        }
    }
    if (!StepStart(&decoder))
        return decoder.Failure();

    if (TGXCodecResult allocated = Allocate(Pixels, static_cast<std::int32_t>(info.output_width),
                                            static_cast<std::int32_t>(info.output_height));
        !allocated)
        return allocated;
    std::vector<std::uint8_t> cmykRow;
    if (cmyk)
        cmykRow.resize(std::size_t{info.output_width} * 4);
    if (!StepReadRows(&decoder, Pixels.Data(), Pixels.Stride(), cmyk ? cmykRow.data() : nullptr))
        return decoder.Failure();
    Info.Incomplete = decoder.DataMissing();
    return {};
}

namespace {

// Only trivially destructible locals: a longjmp may land here.
bool StepEncode(TEncoder* E, const TGXPixels* Pixels, int Quality, int XDpi, int YDpi,
                const std::uint8_t* Icc, std::size_t IccSize) {
    if (setjmp(E->Error.Jump))
        return false;
    E->Create();
    jpeg_compress_struct& info = E->Info;

    info.image_width = static_cast<JDIMENSION>(Pixels->Width());
    info.image_height = static_cast<JDIMENSION>(Pixels->Height());
    info.input_components = 3;
    info.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, Quality, TRUE);
    info.optimize_coding = TRUE;
    // Full colour resolution at high quality: a photograph saved again and again keeps its
    // colour edges. Below that, the usual halving that every camera does.
    if (Quality >= 90)
        info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 1;
    if (XDpi > 0 && YDpi > 0) {
        info.density_unit = 1;
        info.X_density = static_cast<UINT16>(std::min(XDpi, 65535));
        info.Y_density = static_cast<UINT16>(std::min(YDpi, 65535));
    }
    jpeg_start_compress(&info, TRUE);
    if (IccSize > 0)
        jpeg_write_icc_profile(&info, Icc, static_cast<unsigned>(IccSize));
    GXJpeg::WriteScanlines(info, *Pixels);
    jpeg_finish_compress(&info);
    return true;
}

} // namespace

TGXCodecResult EncodeJpeg(const TGXPixels& Pixels, int Quality, const TGXMetadata* Metadata,
                          std::vector<std::uint8_t>& Encoded, const TGXProgress& Progress) {
    if (Pixels.Width() > JPEG_MAX_DIMENSION || Pixels.Height() > JPEG_MAX_DIMENSION)
        return TGXCodecResult::Fail(TGXCodecStatus::Unsupported,
                                    "JPEG pictures are at most 65500 pixels wide and high");
    TEncoder encoder;
    encoder.Progress.Report = &Progress;
    // A first guess of the size saves most re-allocations.
    if (!encoder.Reserve(static_cast<std::size_t>(std::clamp<std::int64_t>(
            std::int64_t{Pixels.Width()} * Pixels.Height() / 2, 1 << 16, 1 << 28))))
        return TGXCodecResult::Fail(TGXCodecStatus::OutOfMemory, "not enough memory");
    const std::vector<std::uint8_t> noProfile;
    const std::vector<std::uint8_t>& icc = Metadata ? Metadata->IccProfile() : noProfile;
    const int xDpi = Metadata ? Metadata->XResolution() : 0;
    const int yDpi = Metadata ? Metadata->YResolution() : 0;
    if (!StepEncode(&encoder, &Pixels, std::clamp(Quality, 0, 100), xDpi, yDpi, icc.data(),
                    icc.size()))
        return TGXCodecResult::Fail(TGXCodecStatus::OutOfMemory,
                                    std::string("can't encode the JPEG file (") +
                                        encoder.Error.Message + ")");
    Encoded.assign(encoder.Destination.Buffer,
                   encoder.Destination.Buffer + encoder.Destination.Size);
    return {};
}

} // namespace GXCodec
