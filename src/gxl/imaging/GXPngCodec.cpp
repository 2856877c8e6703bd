// PNG through libpng. libpng reports errors by longjmp to the setjmp of the step function that
// called it; those functions hold no object with a destructor, and the caller owns and destroys
// the library objects whatever happened.
#include "gxl/imaging/GXPictureCodecs.h"
#include "gxl/imaging/GXPngEncoder.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <png.h>

namespace GXCodec {
namespace {

struct TReader {
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    const std::uint8_t* Data = nullptr;
    std::size_t Size = 0;
    std::size_t Offset = 0;
    // The largest block libpng may have; see Allocate.
    std::size_t MaxAllocation = 0;
    char Message[160] = {};

    ~TReader() {
        if (Png)
            png_destroy_read_struct(&Png, Info ? &Info : nullptr, nullptr);
    }
    TGXCodecResult Failure() const {
        return TGXCodecResult::Fail(TGXCodecStatus::Damaged,
                                    std::string("damaged PNG file (") + Message + ")");
    }
};

void KeepMessage(char* Target, std::size_t Size, const char* Message) {
    if (Target[0] == '\0' && Message)
        std::snprintf(Target, Size, "%s", Message);
}

[[noreturn]] void ReadError(png_structp Png, png_const_charp Message) {
    auto* reader = static_cast<TReader*>(png_get_error_ptr(Png));
    KeepMessage(reader->Message, sizeof reader->Message, Message);
    png_longjmp(Png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

// libpng believes a chunk's stated length and asks for that much before reading it. No chunk
// is longer than the file, and no row buffer longer than a few rows of the picture: anything
// beyond is damage, refused here instead of taking gigabytes.
png_voidp AllocateBlock(png_structp Png, png_alloc_size_t Size) {
    const auto* reader = static_cast<const TReader*>(png_get_mem_ptr(Png));
    return Size <= reader->MaxAllocation ? std::malloc(Size) : nullptr;
}

void FreeBlock(png_structp, png_voidp Block) {
    std::free(Block);
}

void ReadData(png_structp Png, png_bytep Out, std::size_t Count) {
    auto* reader = static_cast<TReader*>(png_get_io_ptr(Png));
    if (Count > reader->Size - reader->Offset)
        png_error(Png, "the file ends early");
    std::memcpy(Out, reader->Data + reader->Offset, Count);
    reader->Offset += Count;
}

bool StepReadInfo(TReader* R) {
    if (setjmp(png_jmpbuf(R->Png)))
        return false;
    png_set_read_fn(R->Png, R, ReadData);
    // The pixel limit is ours; libpng's own caps one side at a million pixels.
    png_set_user_limits(R->Png, 0x7fffffff, 0x7fffffff);
    png_read_info(R->Png, R->Info);
    return true;
}

// Every layout becomes 8-bit B,G,R, with alpha after it when the file has any.
bool StepTransform(TReader* R, int* Passes, int* Channels) {
    if (setjmp(png_jmpbuf(R->Png)))
        return false;
    png_structp png = R->Png;
    png_infop info = R->Info;
    const int colourType = png_get_color_type(png, info);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (png_get_bit_depth(png, info) == 16)
        png_set_scale_16(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_bgr(png);
    *Passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    *Channels = png_get_channels(png, info);
    return true;
}

// Rows of B,G,R straight into the picture; libpng merges the interlace passes in place.
// Rows are counted over all passes for Progress.
void ReportRow(const TGXProgress* Progress, int Pass, int Passes, std::uint32_t Y,
               std::uint32_t Height) {
    if ((Y & 63) == 0)
        GXReport(Progress, (double(Pass) * Height + Y) / (double(Passes) * Height));
}

bool StepReadRows(TReader* R, int Passes, std::uint8_t* First, std::ptrdiff_t Stride,
                  std::uint32_t Height, const TGXProgress* Progress) {
    if (setjmp(png_jmpbuf(R->Png)))
        return false;
    for (int pass = 0; pass < Passes; ++pass)
        for (std::uint32_t y = 0; y < Height; ++y) {
            png_read_row(R->Png, First + Stride * y, nullptr);
            ReportRow(Progress, pass, Passes, y, Height);
        }
    return true;
}

// Rows with alpha go through Work (one row, or the whole picture when interlaced) and are
// composited on white, or, with an Alpha plane, kept straight beside it.
bool StepReadAlphaRows(TReader* R, int Passes, std::uint8_t* Work, std::uint8_t* First,
                       std::ptrdiff_t Stride, std::uint32_t Width, std::uint32_t Height,
                       TGXAlphaPlane* Alpha) {
    if (setjmp(png_jmpbuf(R->Png)))
        return false;
    const std::size_t rowBytes = std::size_t{Width} * 4;
    for (int pass = 0; pass < Passes; ++pass)
        for (std::uint32_t y = 0; y < Height; ++y) {
            std::uint8_t* work = Passes > 1 ? Work + rowBytes * y : Work;
            png_read_row(R->Png, work, nullptr);
            if (pass + 1 < Passes)
                continue;
            std::uint8_t* out = First + Stride * y;
            if (Alpha) {
                std::uint8_t* alpha = Alpha->Row(static_cast<std::int32_t>(y));
                for (std::uint32_t x = 0; x < Width; ++x, work += 4, out += 3) {
                    out[0] = work[0], out[1] = work[1], out[2] = work[2];
                    alpha[x] = work[3];
                }
                continue;
            }
            for (std::uint32_t x = 0; x < Width; ++x, work += 4, out += 3) {
                out[0] = OverWhite(work[0], work[3]);
                out[1] = OverWhite(work[1], work[3]);
                out[2] = OverWhite(work[2], work[3]);
            }
        }
    return true;
}

TGXCodecResult OpenReader(TReader& R, TBytes Data, TGXPictureInfo& Info) {
    R.Data = Data.data();
    R.Size = Data.size();
    R.MaxAllocation = R.Size + (std::size_t{64} << 20);
    R.Png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &R, ReadError, IgnoreWarning, &R,
                                     AllocateBlock, FreeBlock);
    if (R.Png)
        R.Info = png_create_info_struct(R.Png);
    if (!R.Png || !R.Info)
        return TGXCodecResult::Fail(TGXCodecStatus::OutOfMemory, "not enough memory");
    if (!StepReadInfo(&R))
        return R.Failure();
    R.MaxAllocation += std::size_t{png_get_image_width(R.Png, R.Info)} * 16;
    Info.Format = gxfPNG;
    Info.Width = static_cast<std::int32_t>(png_get_image_width(R.Png, R.Info));
    Info.Height = static_cast<std::int32_t>(png_get_image_height(R.Png, R.Info));
    png_uint_32 x = 0, y = 0;
    int unit = 0;
    Info.XDpi = Info.YDpi = 0;
    if (png_get_pHYs(R.Png, R.Info, &x, &y, &unit) && unit == PNG_RESOLUTION_METER)
        Info.XDpi = x * 0.0254, Info.YDpi = y * 0.0254;
    const int colourType = png_get_color_type(R.Png, R.Info);
    Info.HasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 ||
                    png_get_valid(R.Png, R.Info, PNG_INFO_tRNS) != 0;
    // Palette entries are 8-bit whatever the index depth.
    Info.BitsPerSample =
        colourType == PNG_COLOR_TYPE_PALETTE ? 8 : png_get_bit_depth(R.Png, R.Info);
    return {};
}

} // namespace

TGXCodecResult ProbePng(TBytes Data, TGXPictureInfo& Info) {
    TReader reader;
    return OpenReader(reader, Data, Info);
}

TGXCodecResult DecodePng(TBytes Data, TGXPixelBuffer& Pixels, TGXPictureInfo& Info,
                         const TGXDecodeOptions& Options, TGXAlphaPlane* Alpha) {
    TReader reader;
    if (TGXCodecResult header = OpenReader(reader, Data, Info); !header)
        return header;
    if (TGXCodecResult size = CheckSize(Info.Width, Info.Height, Options); !size)
        return size;
    int passes = 1, channels = 0;
    if (!StepTransform(&reader, &passes, &channels))
        return reader.Failure();
    if (channels != 3 && channels != 4)
        return TGXCodecResult::Fail(TGXCodecStatus::Unsupported, "unexpected PNG layout");
    if (TGXCodecResult allocated = Allocate(Pixels, Info.Width, Info.Height); !allocated)
        return allocated;
    const auto width = static_cast<std::uint32_t>(Info.Width);
    const auto height = static_cast<std::uint32_t>(Info.Height);
    if (channels == 3) {
        if (!StepReadRows(&reader, passes, Pixels.Data(), Pixels.Stride(), height,
                          &Options.Progress))
            return reader.Failure();
        return {};
    }
    if (Alpha)
        if (TGXCodecResult allocated = AllocateAlpha(*Alpha, Info.Width, Info.Height); !allocated)
            return allocated;
    std::vector<std::uint8_t> work;
    try {
        work.resize(std::size_t{width} * 4 * (passes > 1 ? height : 1));
    } catch (const std::bad_alloc&) {
        return TGXCodecResult::Fail(TGXCodecStatus::OutOfMemory, "not enough memory");
    }
    if (!StepReadAlphaRows(&reader, passes, work.data(), Pixels.Data(), Pixels.Stride(), width,
                           height, Alpha))
        return reader.Failure();
    return {};
}

TGXCodecResult EncodePng(const TGXPixels& Pixels, const TGXAlphaPlane* Alpha,
                         const TGXMetadata* Metadata, std::vector<std::uint8_t>& Encoded,
                         const TGXProgress& Progress) {
    TGXPngOptions options;
    options.Progress = Progress;
    options.Alpha = Alpha;
    if (Metadata) {
        options.XDpi = Metadata->XResolution();
        options.YDpi = Metadata->YResolution();
        options.IccProfile = Metadata->IccProfile();
    }
    return GXEncodePngFile(Pixels, options, Encoded);
}

} // namespace GXCodec
