// Lossless re-saving of JPEG files through libjpeg-turbo's coefficient API: loading the source's
// coefficients and their geometry here, writing in GXLosslessJpegEncoder.cpp. As in
// GXJpegCodec.cpp, libjpeg reports errors through error_exit, which longjmps back to a setjmp in
// one of the small step functions; those hold no object with a destructor, and the library
// objects belong to holders whose destructors destroy them whatever happened.
#include "gxl/imaging/GXLosslessJpeg.h"

#include "gxl/core/GXFileUtils.h"
#include "gxl/imaging/GXJpegSupport.h"
#include "gxl/imaging/GXLosslessJpegEncoder.h"
#include "gxl/imaging/GXLosslessJpegSource.h"
#include "gxl/imaging/GXPictureCodecs.h"

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <new>
// After jpeglib.h, which it needs.
#include <jerror.h>

namespace GXLossless {

// Maps the error that ended a step function to a codec result. The two memory codes (out of
// memory, no backing store) become OutOfMemory with a fixed text. Any other code gets Usual, with
// What followed by libjpeg's formatted message in parentheses.
TGXCodecResult ErrorResult(const GXJpeg::TJpegError& Error, TGXCodecStatus Usual,
                           const char* What) {
    // Read only after a step function returned false: msg_code then names the error whose
    // error_exit jumped back.
    const int code = Error.Manager.msg_code;
    if (code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE)
        return TGXCodecResult::Fail(TGXCodecStatus::OutOfMemory, "not enough memory");
    return TGXCodecResult::Fail(Usual, std::string(What) + " (" + Error.Message + ")");
}

// setjmp returns nonzero when error_exit longjmps back, so any libjpeg error during the read ends
// as false. A MaxMemory of 0 or less keeps the memory manager's own limit.
bool StepReadCoefficients(GXJpeg::TDecoder* D, long MaxMemory) {
    if (setjmp(D->Error.Jump))
        return false;
    if (MaxMemory > 0)
        D->Info.mem->max_memory_to_use = MaxMemory;
    // Reads every scan and returns one virtual block array per component. D->Arrays keeps them for
    // StepRowPointers.
    D->Arrays = jpeg_read_coefficients(&D->Info);
    return D->Arrays != nullptr;
}

// Fills Rows[0..Count) with the first block of each block row of one component, asking libjpeg for
// one row at a time and keeping element [0]. Count must not exceed the rows the component's array
// holds, and Writable is passed on as libjpeg's writable flag.
bool StepRowPointers(GXJpeg::TDecoder* D, int Component, JBLOCKROW* Rows, JDIMENSION Count,
                     bool Writable) {
    if (setjmp(D->Error.Jump))
        return false;
    for (JDIMENSION row = 0; row < Count; ++row)
        Rows[row] = (*D->Info.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&D->Info),
                                                       D->Arrays[Component], row, 1,
                                                       Writable ? TRUE : FALSE)[0];
    return true;
}

} // namespace GXLossless

namespace {

// libjpeg-turbo smooths progressive pictures while any of the first 10 coefficients is not yet
// fully known (SAVED_COEFS); such a picture does not show its coefficients as they are.
constexpr int kSmoothedCoefficients = 10;

using GXJpeg::EstimateQuality;
using GXJpeg::kStandardChrominance;
using GXJpeg::kStandardLuminance;
using GXJpeg::StepCreateDecoder;
using GXJpeg::StepReadHeader;
using GXJpeg::TDecoder;
using GXLossless::ErrorResult;
using GXLossless::StepReadCoefficients;
using GXLossless::StepRowPointers;

} // namespace

// ---------------------------------------------------------------------------------------------

TGXLosslessJpeg::TGXLosslessJpeg() = default;
// Defined here rather than in the header, where TSource is complete, as destroying the
// unique_ptr<TSource> requires.
TGXLosslessJpeg::~TGXLosslessJpeg() = default;

bool TGXLosslessJpeg::IsLoaded() const {
    return FSource != nullptr;
}

// False when unloaded, since there is no source to ask.
bool TGXLosslessJpeg::Incomplete() const {
    return FSource && FSource->Incomplete;
}

// Returns to the state of a new object: no source, identity geometry with a 0 × 0 window, and
// zeroed statistics.
void TGXLosslessJpeg::Unload() {
    FSource.reset();
    FGeometry = {};
    FStatistics = {};
}

// Unloads first, so a file that cannot be read also leaves the object unloaded. The load runs
// without a progress report.
TGXCodecResult TGXLosslessJpeg::LoadFromFile(const std::string& FileName) {
    Unload();
    std::vector<std::uint8_t> data;
    if (TGXCodecResult read = GXReadPictureFile(FileName, data); !read)
        return read;
    return Load(std::move(data), {});
}

// The copy into a vector may itself throw bad_alloc, which Load's own handler would not see, so it
// is caught here.
TGXCodecResult TGXLosslessJpeg::LoadFromMemory(std::span<const std::uint8_t> Data,
                                               const TGXProgress& Progress) {
    Unload();
    try {
        return Load(std::vector<std::uint8_t>(Data.begin(), Data.end()), Progress);
    } catch (const std::bad_alloc&) {
        return TGXCodecResult::Fail(TGXCodecStatus::OutOfMemory, "not enough memory");
    }
}

// Everything is built in a local TSource and stored in FSource only at the end. Any early return
// therefore leaves the object unloaded, and its decoder is destroyed along with the local source.
TGXCodecResult TGXLosslessJpeg::Load(std::vector<std::uint8_t>&& Bytes,
                                     const TGXProgress& Progress) {
    Unload();
    // Checked before libjpeg sees the bytes, so a non-JPEG gives NotAPicture rather than Damaged.
    if (GXCodec::DetectFormat(Bytes) != gxfJPEG)
        return TGXCodecResult::Fail(TGXCodecStatus::NotAPicture, "not a JPEG file");
    try {
        // The bytes live in the same TSource as the decoder that is handed pointers into them.
        // ReadPixels later decodes these same bytes again.
        auto source = std::make_unique<TSource>();
        source->Bytes = std::move(Bytes);
        TDecoder& decoder = source->Decoder;
        jpeg_decompress_struct& info = decoder.Info;
        // Any failure to create the decompressor is reported as a lack of memory.
        if (!StepCreateDecoder(&decoder))
            return TGXCodecResult::Fail(TGXCodecStatus::OutOfMemory, "not enough memory");
        // True keeps the COM and APPn markers, which the encoder copies into the new file.
        if (!StepReadHeader(&decoder, source->Bytes.data(), source->Bytes.size(), true))
            return ErrorResult(decoder.Error, TGXCodecStatus::Damaged, "damaged JPEG file");

        const auto unsupported = [](const char* Why) {
            return TGXCodecResult::Fail(TGXCodecStatus::Unsupported, Why);
        };
        if (info.data_precision != 8)
            return unsupported("only 8-bit JPEG files keep their coefficients");
        // One component must be declared grayscale, and three must be YCbCr. RGB-coded, CMYK and
        // YCCK files are rejected.
        const bool grey = info.num_components == 1 && info.jpeg_color_space == JCS_GRAYSCALE;
        const bool ycc = info.num_components == 3 && info.jpeg_color_space == JCS_YCbCr;
        if (!grey && !ycc)
            return unsupported("only grey and YCbCr JPEG files keep their coefficients");
        if (TGXCodecResult size = GXCodec::CheckSize(info.image_width, info.image_height, {});
            !size)
            return size;
        // Every factor must divide the largest one. With a maximum of 2, factors 2 and 1 pass;
        // with a maximum of 3, a factor of 2 leaves 3 % 2 = 1 and is rejected. Zero factors are
        // refused before the modulo, which would divide by zero.
        for (int c = 0; c < info.num_components; ++c) {
            const jpeg_component_info& comp = info.comp_info[c];
            if (comp.h_samp_factor < 1 || comp.v_samp_factor < 1 ||
                info.max_h_samp_factor % comp.h_samp_factor != 0 ||
                info.max_v_samp_factor % comp.v_samp_factor != 0)
                return unsupported("JPEG sampling factors that are not whole ratios");
        }
        // As the general decoder: whole-image buffers grow with the picture.
        const long maxMemory = static_cast<long>(std::min<std::int64_t>(
            std::max<std::int64_t>(GXMaxPicturePixels, 1 << 20) * 8, 0x7fffffff'ffffffff / 2));
        // ProgressMonitor forwards to Report while the coefficients are read.
        decoder.Progress.Report = &Progress;
        const bool read = StepReadCoefficients(&decoder, maxMemory);
        decoder.Progress.Report = nullptr; // the decoder outlives this call
        if (!read)
            return ErrorResult(decoder.Error, TGXCodecStatus::Damaged, "damaged JPEG file");

        // For progressive files, coef_bits[c][k] is 0 only once coefficient k of component c is
        // fully refined. For example, a file whose only DC scan stopped at bit 1 leaves
        // coef_bits[c][0] at 1, and the file is refused.
        if (info.progressive_mode) {
            if (!info.coef_bits)
                return TGXCodecResult::Fail(TGXCodecStatus::Damaged, "damaged JPEG file");
            for (int c = 0; c < info.num_components; ++c)
                for (int k = 0; k < kSmoothedCoefficients; ++k)
                    if (info.coef_bits[c][k] != 0)
                        return unsupported("a progressive JPEG file whose scans are incomplete");
        }

        source->Width = static_cast<std::int32_t>(info.image_width);
        source->Height = static_cast<std::int32_t>(info.image_height);
        source->Progressive = info.progressive_mode != FALSE;
        // Asked only after the read, once every scan has been seen.
        source->Incomplete = decoder.DataMissing();
        // A single component is coded block by block, whatever its sampling factors say.
        source->McuWidth = grey ? DCTSIZE : DCTSIZE * info.max_h_samp_factor;
        source->McuHeight = grey ? DCTSIZE : DCTSIZE * info.max_v_samp_factor;
        source->Components.resize(static_cast<std::size_t>(info.num_components));
        for (int c = 0; c < info.num_components; ++c) {
            const jpeg_component_info& comp = info.comp_info[c];
            TSource::TComponent& target = source->Components[c];
            // In 4:2:0 YCbCr, luma is 2 × 2 and each chroma component 1 × 1, giving 16 × 16 MCUs.
            // Grey is forced to 1 × 1 to match its 8 × 8 MCU.
            target.H = grey ? 1 : comp.h_samp_factor;
            target.V = grey ? 1 : comp.v_samp_factor;
            // The arrays hold whole iMCU rows of v_samp_factor block rows.
            target.ArrayRows = (comp.height_in_blocks + comp.v_samp_factor - 1) /
                               comp.v_samp_factor * comp.v_samp_factor;
            // One pointer per block row of the rounded-up array. For example, 75 block rows with a
            // vertical factor of 2 give (75 + 1) / 2 * 2 = 76.
            target.Rows.resize(target.ArrayRows);
            if (!StepRowPointers(&decoder, c, target.Rows.data(), target.ArrayRows, false))
                return ErrorResult(decoder.Error, TGXCodecStatus::Damaged, "damaged JPEG file");
            // The table the component was decoded with (latched at its first scan).
            const JQUANT_TBL* table = comp.quant_table;
            // A null table is reported as a component without data.
            if (!table)
                return TGXCodecResult::Fail(TGXCodecStatus::Damaged,
                                            "damaged JPEG file (a component has no data)");
            for (int k = 0; k < DCTSIZE2; ++k) {
                // The encoder divides by every entry; a decoder takes a zero without complaint.
                if (table->quantval[k] == 0)
                    return unsupported("a JPEG file whose quantisation tables hold zeros");
                target.Table[k] = table->quantval[k];
            }
        }
        // Luma in the low 16 bits, chroma in the high 16 bits. For example, luma 90 and chroma 85
        // give 90 | 85 << 16 = 0x0055005A. A grey source leaves the high half 0.
        std::int32_t params = EstimateQuality(source->Components[0].Table, kStandardLuminance);
        if (!grey)
            params |= EstimateQuality(source->Components[1].Table, kStandardChrominance) << 16;
        source->Params = params;

        // The commit point. The geometry starts as the identity over the whole source picture.
        FSource = std::move(source);
        FGeometry = {};
        FGeometry.Width = FSource->Width;
        FGeometry.Height = FSource->Height;
        return {};
    } catch (const std::bad_alloc&) {
        return TGXCodecResult::Fail(TGXCodecStatus::OutOfMemory, "not enough memory");
    }
}

std::int32_t TGXLosslessJpeg::Width() const {
    return FSource ? FGeometry.Width : 0;
}
std::int32_t TGXLosslessJpeg::Height() const {
    return FSource ? FGeometry.Height : 0;
}

// A quarter turn swaps the MCU sides: a 16 × 8 MCU becomes 8 × 16.
std::int32_t TGXLosslessJpeg::McuWidth() const {
    if (!FSource)
        return 0;
    return FGeometry.Swapped() ? FSource->McuHeight : FSource->McuWidth;
}

std::int32_t TGXLosslessJpeg::McuHeight() const {
    if (!FSource)
        return 0;
    return FGeometry.Swapped() ? FSource->McuWidth : FSource->McuHeight;
}

// Compares the composed geometry, not a history of calls. Two horizontal flips compose back to A =
// identity and B = (-(W - 1) + W - 1, 0) = (0, 0), so this is true again afterwards.
bool TGXLosslessJpeg::IsUntransformed() const {
    const TGeometry& g = FGeometry;
    return FSource && g.A[0][0] == 1 && g.A[0][1] == 0 && g.A[1][0] == 0 && g.A[1][1] == 1 &&
           g.B[0] == 0 && g.B[1] == 0 && g.Width == FSource->Width && g.Height == FSource->Height;
}

std::int32_t TGXLosslessJpeg::GetSourceParams() const {
    return FSource ? FSource->Params : 0;
}

// Decodes the stored bytes with the general JPEG decoder, in the source's orientation. That is why
// it is refused once the geometry has changed.
TGXCodecResult TGXLosslessJpeg::ReadPixels(TGXPixelBuffer& Pixels,
                                           const TGXProgress& Progress) const {
    if (!FSource || !IsUntransformed()) {
        Pixels.Clear();
        return TGXCodecResult::Fail(TGXCodecStatus::Unsupported,
                                    "the source pixels are only read before any change");
    }
    TGXCodecResult result;
    try {
        TGXPictureInfo info;
        TGXDecodeOptions options;
        options.Progress = Progress;
        result = GXCodec::DecodeJpeg(FSource->Bytes, Pixels, info, options);
    } catch (const std::bad_alloc&) {
        result = TGXCodecResult::Fail(TGXCodecStatus::OutOfMemory, "not enough memory");
    }
    // Also clears whatever a failed decode left partly filled.
    if (!result)
        Pixels.Clear();
    return result;
}

// The new A is old A · M and the new B is old A · C + old B, so a window pixel goes first to M·p +
// C in the old window, then through the old geometry. For example, FlipHorizontal on a 100 × 50
// source gives A = [[-1, 0], [0, 1]] and B = (99, 0): window (0, 0) shows source (99, 0).
void TGXLosslessJpeg::Compose(const std::int32_t (&M)[2][2], std::int64_t Cx, std::int64_t Cy,
                              std::int32_t NewWidth, std::int32_t NewHeight) {
    if (!FSource)
        return;
    TGeometry& g = FGeometry;
    const TGeometry old = g;
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 2; ++c)
            g.A[r][c] = old.A[r][0] * M[0][c] + old.A[r][1] * M[1][c];
        g.B[r] = old.A[r][0] * Cx + old.A[r][1] * Cy + old.B[r];
    }
    // Negative sizes become an empty window.
    g.Width = std::max(NewWidth, 0);
    g.Height = std::max(NewHeight, 0);
}

// Each operation states which old window pixel a new window pixel (x', y') shows.
void TGXLosslessJpeg::FlipHorizontal() {
    // old (W - 1 - x', y')
    Compose({{-1, 0}, {0, 1}}, FGeometry.Width - 1, 0, FGeometry.Width, FGeometry.Height);
}

// With H = 50, window (x, 0) shows old (x, 49).
void TGXLosslessJpeg::FlipVertical() {
    // old (x', H - 1 - y')
    Compose({{1, 0}, {0, -1}}, 0, FGeometry.Height - 1, FGeometry.Width, FGeometry.Height);
}

// With W = 100 and H = 50, the window becomes 50 × 100, and new (0, 0) shows old (0, 49): the old
// bottom-left corner becomes the top-left.
void TGXLosslessJpeg::RotateRight() {
    // Clockwise: old (y', H - 1 - x'); the window becomes H × W.
    Compose({{0, 1}, {-1, 0}}, 0, FGeometry.Height - 1, FGeometry.Height, FGeometry.Width);
}

// With W = 100, new (0, 0) shows old (99, 0): the old top-right corner becomes the top-left.
void TGXLosslessJpeg::RotateLeft() {
    // Counter-clockwise: old (W - 1 - y', x').
    Compose({{0, -1}, {1, 0}}, FGeometry.Width - 1, 0, FGeometry.Height, FGeometry.Width);
}

// The sides are computed in 64 bits, so Right - Left cannot overflow, then clamped to
// 0..INT32_MAX. Left 10 with Right 5 gives width 0. The identity M with C = (Left, Top) moves the
// window's origin.
void TGXLosslessJpeg::SetRect(std::int32_t Left, std::int32_t Top, std::int32_t Right,
                              std::int32_t Bottom) {
    const std::int64_t width = std::clamp<std::int64_t>(std::int64_t{Right} - Left, 0, 0x7fffffff);
    const std::int64_t height = std::clamp<std::int64_t>(std::int64_t{Bottom} - Top, 0, 0x7fffffff);
    Compose({{1, 0}, {0, 1}}, Left, Top, static_cast<std::int32_t>(width),
            static_cast<std::int32_t>(height));
}

TGXCodecResult TGXLosslessJpeg::Encode(const TGXPixels& Pixels, const TGXMetadata* Metadata,
                                       std::vector<std::uint8_t>& Encoded,
                                       const TGXProgress& Progress) const {
    // Reset before any check, so a failed Encode leaves zeroed statistics. The field is mutable
    // because Encode is const.
    FStatistics = {};
    if (!FSource)
        return TGXCodecResult::Fail(TGXCodecStatus::Unsupported, "no JPEG file is loaded");
    if (Pixels.Format() != fmtBGR24 || !Pixels.Data() || Pixels.Width() <= 0 ||
        Pixels.Height() <= 0)
        return TGXCodecResult::Fail(TGXCodecStatus::Unsupported, "no 24-bit picture to save");
    // Pixels must match the current window exactly, after every turn and SetRect.
    if (Pixels.Width() != FGeometry.Width || Pixels.Height() != FGeometry.Height)
        return TGXCodecResult::Fail(TGXCodecStatus::Unsupported,
                                    "the picture's size differs from the JPEG geometry");
    if (Pixels.Width() > JPEG_MAX_DIMENSION || Pixels.Height() > JPEG_MAX_DIMENSION)
        return TGXCodecResult::Fail(TGXCodecStatus::Unsupported,
                                    "JPEG pictures are at most 65500 pixels wide and high");
    try {
        // The encoder reads the source, the geometry and Pixels, and fills FStatistics while
        // encoding.
        TGXLosslessJpegEncoder encoder(*FSource, FGeometry, Pixels, Progress);
        return encoder.Encode(Metadata, Encoded, FStatistics);
    } catch (const std::bad_alloc&) {
        return TGXCodecResult::Fail(TGXCodecStatus::OutOfMemory, "not enough memory");
    }
}

// The whole file is encoded in memory before the file is touched, so an encoding failure writes
// nothing. A write failure is reported as CantOpen with the file layer's text.
TGXCodecResult TGXLosslessJpeg::SaveToFile(const std::string& FileName, const TGXPixels& Pixels,
                                           const TGXMetadata* Metadata) const {
    std::vector<std::uint8_t> encoded;
    if (TGXCodecResult result = Encode(Pixels, Metadata, encoded); !result)
        return result;
    if (const TGXFileResult written = GXWriteFileAtomically(FileName, encoded); !written)
        return TGXCodecResult::Fail(TGXCodecStatus::CantOpen, written.Text());
    return {};
}
