// The writing half of the lossless JPEG component (see GXLosslessJpegEncoder.h). libjpeg reports
// errors through error_exit, which longjmps back to a setjmp in one of the small step functions
// below; those hold no object with a destructor.
#include "gxl/imaging/GXLosslessJpegEncoder.h"

#include "gxl/imaging/GXPictureCodecs.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>
#include <string>

namespace {

using GXJpeg::kStandardChrominance;
using GXJpeg::ScaledTable;
using GXJpeg::StepCreateDecoder;
using GXJpeg::StepReadHeader;
using GXJpeg::TDecoder;
using GXJpeg::TEncoder;
using GXJpeg::TTable;
using GXLossless::ErrorResult;
using GXLossless::StepReadCoefficients;
using GXLossless::StepRowPointers;
using TBlockTransform = TGXLosslessJpegEncoder::TBlockTransform;
using TGeometry = TGXLosslessJpeg::TGeometry;
using TPlan = TGXLosslessJpegEncoder::TPlan;
using TSource = TGXLosslessJpeg::TSource;

// Whether a block fits an 8-bit JPEG file: libjpeg's entropy coders refuse AC coefficients of 11
// bits and more, and DC differences of 12 bits (two DCs within ±1023 differ by 11 bits at most).
// Blocks of real pictures always fit; damaged data can decode to anything.
bool IsEncodable(const JCOEF* Block) {
    // Every one of the 64 coefficients is checked, DC included, so a DC outside ±1023 also makes
    // the block unencodable and its MCU is then encoded from pixels.
    for (int k = 0; k < DCTSIZE2; ++k)
        if (Block[k] > 1023 || Block[k] < -1023)
            return false;
    return true;
}

// Rounds towards minus infinity for a positive B, where C++ division truncates: FloorDiv(-1, 8) =
// -((1 + 7) / 8) = -1 and FloorDiv(-9, 8) = -2, while FloorDiv(9, 8) = 1.
std::int64_t FloorDiv(std::int64_t A, std::int64_t B) {
    return A >= 0 ? A / B : -((-A + B - 1) / B);
}

// A mirror along an axis negates the odd frequencies along it; a quarter turn also swaps the
// two frequencies (transposition).
TBlockTransform MakeBlockTransform(const TGeometry& G) {
    // The source's x axis runs along window axis ax with sign sx; its y axis likewise.
    const bool swapped = G.Swapped();
    // When Swapped() holds, source x follows the window's y, so the sign is read from the other
    // column of A; sx and sy are only tested for being negative.
    const int sx = swapped ? G.A[0][1] : G.A[0][0];
    const int sy = swapped ? G.A[1][0] : G.A[1][1];
    TBlockTransform t;
    for (int v = 0; v < DCTSIZE; ++v)
        for (int u = 0; u < DCTSIZE; ++u) {
            // The output block is filled at Index[k] with Sign[k] times source coefficient k, so
            // only the destination and the sign are stored per coefficient.
            const int k = v * DCTSIZE + u; // u: horizontal frequency in the source
            // Transposition moves frequency (u, v) to (v, u): with a quarter turn, k = 1 (u = 1, v
            // = 0) lands at 8.
            t.Index[k] = static_cast<std::uint8_t>(swapped ? u * DCTSIZE + v : k);
            // Two mirrors cancel on a coefficient odd along both axes: u = 1, v = 1 with sx = sy =
            // -1 gives true != true, so the sign stays +1; u = 1, v = 0 with only sx = -1 gives
            // -1.
            const bool negate = (sx < 0 && (u & 1)) != (sy < 0 && (v & 1));
            t.Sign[k] = negate ? -1 : 1;
        }
    return t;
}

// A slot holding Table, reusing one that holds the same values.
int TableSlot(TPlan& Plan, const TTable& Table) {
    // First pass: a slot already holding an equal table is shared, so luminance and chrominance
    // with identical tables use one slot.
    for (int slot = 0; slot < NUM_QUANT_TBLS; ++slot)
        if (Plan.HasTable[slot] && Plan.Tables[slot] == Table)
            return slot;
    // Second pass: the first free slot takes the table.
    for (int slot = 0; slot < NUM_QUANT_TBLS; ++slot)
        if (!Plan.HasTable[slot]) {
            Plan.HasTable[slot] = true;
            Plan.Tables[slot] = Table;
            return slot;
        }
    return 0; // not reached: at most three components
}

// Colour is true only for a grey source whose pixels are no longer grey, which forces three
// components; otherwise the component count follows the source.
TPlan MakePlan(const TSource& S, const TGeometry& G, const TBlockTransform& T, bool Colour) {
    TPlan plan;
    plan.Width = G.Width;
    plan.Height = G.Height;
    const bool swapped = G.Swapped();
    const bool grey = S.Components.size() == 1;
    plan.Components = grey && !Colour ? 1 : 3;
    plan.Space = plan.Components == 1 ? JCS_GRAYSCALE : JCS_YCbCr;
    for (int c = 0; c < plan.Components; ++c) {
        if (c < static_cast<int>(S.Components.size())) {
            const TSource::TComponent& source = S.Components[c];
            plan.H[c] = swapped ? source.V : source.H;
            plan.V[c] = swapped ? source.H : source.V;
            TTable table;
            for (int k = 0; k < DCTSIZE2; ++k)
                table[T.Index[k]] = source.Table[k];
            plan.Slot[c] = TableSlot(plan, table);
        } else {
            // Colour added to a grey source: full-resolution chroma at the luminance's quality.
            plan.H[c] = plan.V[c] = 1;
            // Clamped to at least 1 so ScaledTable never receives a quality of zero or below.
            const int quality = std::max(1, TGXLosslessJpeg::LuminanceQuality(S.Params));
            plan.Slot[c] = TableSlot(plan, ScaledTable(kStandardChrominance, quality));
        }
    }
    // A quarter turn swaps the MCU's width and height, like the sampling factors above.
    plan.McuWidth = swapped ? S.McuHeight : S.McuWidth;
    plan.McuHeight = swapped ? S.McuWidth : S.McuHeight;
    // Ceiling division counts a partly visible last MCU: a width of 100 with 16-pixel MCUs gives 7
    // columns.
    plan.McusX = (plan.Width + plan.McuWidth - 1) / plan.McuWidth;
    plan.McusY = (plan.Height + plan.McuHeight - 1) / plan.McuHeight;
    return plan;
}

// The source pixel that window pixel (X, Y) shows.
void MapPoint(const TGeometry& G, std::int64_t X, std::int64_t Y, std::int64_t& Sx,
              std::int64_t& Sy) {
    // The window-to-source map is affine with the integer matrix A and offset B; the results may
    // fall outside the source.
    Sx = G.A[0][0] * X + G.A[0][1] * Y + G.B[0];
    Sy = G.A[1][0] * X + G.A[1][1] * Y + G.B[1];
}

// The source rectangle (inclusive corners, low then high) that a window rectangle shows.
void MapRect(const TGeometry& G, std::int64_t X0, std::int64_t Y0, std::int64_t X1, std::int64_t Y1,
             std::int64_t (&Low)[2], std::int64_t (&High)[2]) {
    std::int64_t ax, ay, bx, by;
    MapPoint(G, X0, Y0, ax, ay);
    MapPoint(G, X1, Y1, bx, by);
    // A mirror reverses the corner order along its axis, so min and max rebuild the low and high
    // corners.
    Low[0] = std::min(ax, bx), High[0] = std::max(ax, bx);
    Low[1] = std::min(ay, by), High[1] = std::max(ay, by);
}

// Reads three bytes per pixel and stops at the first pixel whose channels differ.
bool IsGreyPicture(const TGXPixels& Pixels) {
    for (std::int32_t y = 0; y < Pixels.Height(); ++y) {
        const std::uint8_t* p = Pixels.PixelAddress(Pixels.Left(), Pixels.Top() + y);
        for (std::int32_t x = 0; x < Pixels.Width(); ++x, p += 3)
            if (p[0] != p[1] || p[1] != p[2])
                return false;
    }
    return true;
}

// Which output MCUs may keep the source's coefficients (one byte each, rows of MCUs). Empty
// when the window is not on the source's MCU grid.
TGXCodecResult FindReusableMcus(const TSource& S, const TGeometry& G, const TPlan& Plan,
                                const TGXPixels& Pixels, std::vector<std::uint8_t>& Reuse,
                                const TGXProgress& Progress) {
    Reuse.clear();
    std::int64_t low[2], high[2];
    // The first output MCU's source rectangle decides grid alignment; FloorDiv keeps the remainder
    // non-negative for a window reaching left of or above the source: low = -16 with 16-pixel MCUs
    // gives -16 - (-1 · 16) = 0 and counts as aligned, while low = -5 gives 11 and does not.
    MapRect(G, 0, 0, Plan.McuWidth - 1, Plan.McuHeight - 1, low, high);
    if (low[0] - FloorDiv(low[0], S.McuWidth) * S.McuWidth != 0 ||
        low[1] - FloorDiv(low[1], S.McuHeight) * S.McuHeight != 0)
        return {};

    // The reference: the source's pixels as the document got them.
    TGXPixelBuffer reference;
    TGXPictureInfo info;
    TGXDecodeOptions options;
    options.Progress = Progress;
    // The source is decoded again so the comparison uses the same pixels the document started
    // from.
    if (TGXCodecResult decoded = GXCodec::DecodeJpeg(S.Bytes, reference, info, options); !decoded)
        return decoded;
    // The size check guards the offset arithmetic below, which assumes a reference of the source's
    // size.
    if (reference.Width() != S.Width || reference.Height() != S.Height)
        return TGXCodecResult::Fail(TGXCodecStatus::Damaged, "the JPEG file changed its size");

    // Every MCU starts as not reusable; only one lying wholly inside the source with identical
    // pixels becomes 1.
    Reuse.assign(static_cast<std::size_t>(Plan.McusX * Plan.McusY), 0);
    // One step along a window row moves this far in the reference.
    const std::uint8_t* const base = reference.Data();
    const std::ptrdiff_t stride = reference.Stride();
    // A window step of one pixel moves A[0][0] pixels in source x and A[1][0] in source y; with a
    // quarter turn where A[1][0] = 1 the walk goes down a source column, one stride per pixel.
    const std::ptrdiff_t step = std::ptrdiff_t{G.A[0][0]} * 3 + std::ptrdiff_t{G.A[1][0]} * stride;
    for (std::int64_t my = 0; my < Plan.McusY; ++my)
        for (std::int64_t mx = 0; mx < Plan.McusX; ++mx) {
            // The visible part of the MCU, which must show pixels inside the source.
            const std::int64_t x0 = mx * Plan.McuWidth, y0 = my * Plan.McuHeight;
            // The last MCU column and row are clipped to the picture, so only visible pixels are
            // compared.
            const std::int64_t x1 = std::min<std::int64_t>(x0 + Plan.McuWidth, Plan.Width);
            const std::int64_t y1 = std::min<std::int64_t>(y0 + Plan.McuHeight, Plan.Height);
            MapRect(G, x0, y0, x1 - 1, y1 - 1, low, high);
            // An MCU showing any pixel outside the source is left at 0.
            if (low[0] < 0 || low[1] < 0 || high[0] >= S.Width || high[1] >= S.Height)
                continue;
            bool same = true;
            for (std::int64_t y = y0; y < y1 && same; ++y) {
                const std::uint8_t* current =
                    Pixels.PixelAddress(Pixels.Left() + static_cast<std::int32_t>(x0),
                                        Pixels.Top() + static_cast<std::int32_t>(y));
                std::int64_t sx, sy;
                MapPoint(G, x0, y, sx, sy);
                // Offset of the row's first pixel in the reference; each further pixel adds step.
                std::ptrdiff_t offset = static_cast<std::ptrdiff_t>(sx * 3 + sy * stride);
                for (std::int64_t x = x0; x < x1; ++x, current += 3, offset += step) {
                    const std::uint8_t* source = base + offset;
                    if (current[0] != source[0] || current[1] != source[1] ||
                        current[2] != source[2]) {
                        same = false;
                        break;
                    }
                }
            }
            Reuse[static_cast<std::size_t>(my * Plan.McusX + mx)] = same ? 1 : 0;
        }
    // An empty result with Reuse filled means success; an empty Reuse from the early return above
    // also counts as success.
    return {};
}

// The document's pixels encoded once with the plan's tables and sampling.
bool StepEncodePixels(TEncoder* E, const TGXPixels* Pixels, const TPlan* Plan) {
    // setjmp returns non-zero when libjpeg's error_exit longjmps back here; the function then
    // reports failure through E->Error.
    if (setjmp(E->Error.Jump))
        return false;
    // Created after setjmp, so a failure inside creation also lands at the jump point.
    E->Create();
    jpeg_compress_struct& info = E->Info;

    info.image_width = static_cast<JDIMENSION>(Plan->Width);
    info.image_height = static_cast<JDIMENSION>(Plan->Height);
    info.input_components = 3;
    // The BGR input order matches the three-byte pixels that WriteScanlines receives.
    info.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&info);
    // jpeg_set_colorspace resets each component's sampling and table number, so the plan's values
    // are assigned only after it.
    jpeg_set_colorspace(&info, Plan->Space);
    // This file is only read back as coefficients; the JFIF header is written by StepWrite.
    info.write_JFIF_header = FALSE;
    // Huffman tables are not optimised here because the final file is entropy-coded again, with
    // optimisation, in StepWrite.
    info.optimize_coding = FALSE;
    for (int slot = 0; slot < NUM_QUANT_TBLS; ++slot) {
        if (!Plan->HasTable[slot])
            continue;
        // jpeg_set_defaults fills only some slots, so a slot the plan uses may still need a table.
        if (!info.quant_tbl_ptrs[slot])
            info.quant_tbl_ptrs[slot] =
                jpeg_alloc_quant_table(reinterpret_cast<j_common_ptr>(&info));
        for (int k = 0; k < DCTSIZE2; ++k)
            info.quant_tbl_ptrs[slot]->quantval[k] = Plan->Tables[slot][k];
        // Marking the table unsent makes jpeg_start_compress write it into the file.
        info.quant_tbl_ptrs[slot]->sent_table = FALSE;
    }
    for (int c = 0; c < Plan->Components; ++c) {
        info.comp_info[c].h_samp_factor = Plan->H[c];
        info.comp_info[c].v_samp_factor = Plan->V[c];
        info.comp_info[c].quant_tbl_no = Plan->Slot[c];
    }
    // TRUE writes every table, so reading back yields the plan's quantisation.
    jpeg_start_compress(&info, TRUE);
    GXJpeg::WriteScanlines(info, *Pixels);
    jpeg_finish_compress(&info);
    return true;
}

// The pointers are borrowed: Icc points into the metadata and Markers into the source decoder's
// saved list, and both must outlive StepWrite.
struct TWriteSettings {
    bool Progressive = false;
    bool Density = false;
    UINT8 DensityUnit = 0;
    UINT16 XDensity = 1, YDensity = 1;
    const std::uint8_t* Icc = nullptr;
    std::size_t IccSize = 0;
    const jpeg_saved_marker_ptr* Markers = nullptr;
    std::size_t MarkerCount = 0;
};

// The merged coefficients of Decoder written as the final file.
bool StepWrite(TEncoder* E, TDecoder* Decoder, const TWriteSettings* Settings) {
    if (setjmp(E->Error.Jump))
        return false;
    E->Create();
    jpeg_compress_struct& info = E->Info;

    // Dimensions, components, sampling and quantisation tables come from the merged decoder, so
    // the coefficients are written with the tables they were quantised with.
    jpeg_copy_critical_parameters(&Decoder->Info, &info);
    // Huffman tables are built for the merged coefficients, since source and freshly encoded
    // blocks are now mixed.
    info.optimize_coding = TRUE;
    if (Settings->Progressive)
        jpeg_simple_progression(&info);
    info.write_JFIF_header = TRUE;
    if (Settings->Density) {
        info.density_unit = Settings->DensityUnit;
        info.X_density = Settings->XDensity;
        info.Y_density = Settings->YDensity;
    }
    // libjpeg accepts jpeg_write_marker only after jpeg_write_coefficients has started the file,
    // which fixes this order.
    jpeg_write_coefficients(&info, Decoder->Arrays);
    if (Settings->IccSize > 0)
        jpeg_write_icc_profile(&info, Settings->Icc, static_cast<unsigned>(Settings->IccSize));
    for (std::size_t i = 0; i < Settings->MarkerCount; ++i) {
        const jpeg_saved_marker_ptr marker = Settings->Markers[i];
        jpeg_write_marker(&info, marker->marker, marker->data, marker->data_length);
    }
    // The scans are written here, after the profile and markers.
    jpeg_finish_compress(&info);
    return true;
}

bool StartsWith(const jpeg_marker_struct& Marker, const char* Text, std::size_t Length) {
    // The length is checked first so memcmp never reads past the marker's data.
    return Marker.data_length >= Length && std::memcmp(Marker.data, Text, Length) == 0;
}

// The source's markers that go into the new file, in their order.
std::vector<jpeg_saved_marker_ptr> MarkersToCopy(const TSource& S, bool WithMetadata,
                                                 bool KeepProfile) {
    std::vector<jpeg_saved_marker_ptr> markers;
    // The decoder's saved list is walked in file order, so the kept markers keep their order.
    for (jpeg_saved_marker_ptr m = S.Decoder.Info.marker_list; m; m = m->next) {
        bool keep = true;
        switch (m->marker) {
        case JPEG_APP0:
            // StepWrite writes its own JFIF header, so the source's JFIF and JFXX APP0 segments
            // are dropped; other APP0 segments stay.
            keep = !StartsWith(*m, "JFIF\0", 5) && !StartsWith(*m, "JFXX\0", 5);
            break;
        case JPEG_APP0 + 1:  // EXIF, XMP
        case JPEG_APP0 + 13: // Photoshop resources (IPTC)
            // When metadata is given, these come from it through WriteMetadataItems, so the
            // source's copies are dropped.
            keep = !WithMetadata;
            break;
        case JPEG_APP0 + 2:
            // MPF is always dropped; an ICC profile follows KeepProfile; any other APP2 segment is
            // kept.
            if (StartsWith(*m, "MPF\0", 4))
                keep = false;
            else if (StartsWith(*m, "ICC_PROFILE\0", 12))
                keep = KeepProfile;
            break;
        case JPEG_APP0 + 14: // Adobe: the encoder decides the colour transform
            // An Adobe segment is dropped so the written file's colour transform follows its own
            // components.
            keep = !StartsWith(*m, "Adobe", 5);
            break;
        default:
            break;
        }
        if (keep)
            markers.push_back(m);
    }
    return markers;
}

// The four-letter colour space of an ICC profile, empty when too short.
std::string ProfileSpace(const std::vector<std::uint8_t>& Profile) {
    // Bytes 16 to 19 of an ICC header hold the data colour space signature, such as "RGB " with
    // its trailing space.
    return Profile.size() >= 20 ? std::string(Profile.begin() + 16, Profile.begin() + 20)
                                : std::string();
}

const char* const kCantEncode = "can't encode the JPEG file";

} // namespace

// FTransform is declared before FPlan, so it is ready when MakePlan uses it; Colour is true only
// for a grey source whose pixels now hold colour.
TGXLosslessJpegEncoder::TGXLosslessJpegEncoder(const TSource& Source, const TGeometry& Geometry,
                                               const TGXPixels& Pixels, const TGXProgress& Progress)
    : FSource(Source), FGeometry(Geometry), FPixels(Pixels), FProgress(Progress),
      FTransform(MakeBlockTransform(Geometry)),
      FPlan(MakePlan(Source, Geometry, FTransform,
                     Source.Components.size() == 1 && !IsGreyPicture(Pixels))),
      FDims(static_cast<std::size_t>(FPlan.Components)) {
    for (std::size_t c = 0; c < FDims.size(); ++c) {
        TDims& d = FDims[c];
        d.FromSource = c < Source.Components.size();
        // Pixels covered by one block of the component: with a 16-pixel MCU, H = 2 gives 8 and a
        // subsampled H = 1 gives 16.
        d.BlockWidth = FPlan.McuWidth / FPlan.H[c];
        d.BlockHeight = FPlan.McuHeight / FPlan.V[c];
        if (d.FromSource) {
            d.SourceBlockWidth = Source.McuWidth / Source.Components[c].H;
            d.SourceBlockHeight = Source.McuHeight / Source.Components[c].V;
        }
    }
}

// The steps run in order, marking, then merging, then writing, and any failing step ends Encode
// with its result; memory failures in the vectors surface as OutOfMemory.
TGXCodecResult TGXLosslessJpegEncoder::Encode(const TGXMetadata* Metadata,
                                              std::vector<std::uint8_t>& Encoded,
                                              TGXLosslessJpeg::TStatistics& Statistics) {
    try {
        if (TGXCodecResult marked = MarkUnchangedMcus(); !marked)
            return marked;
        // An empty FReuse means the window was off the source grid, so nothing was reused.
        Statistics.GridAligned = !FReuse.empty();
        Statistics.Components = FPlan.Components;

        TDecoder merged;
        TBlockRows rows;
        // The in-place path keeps the source's own coefficient arrays; the other path encodes the
        // whole picture first.
        if (TGXCodecResult made =
                InPlace() ? MergeInPlace(merged, rows) : MergeTransformed(merged, rows);
            !made)
            return made;
        const std::int64_t kept = std::count(FReuse.begin(), FReuse.end(), std::uint8_t{1});
        Statistics.ReusedMcus = kept;
        // Every MCU not kept is counted as encoded, whichever merge path ran.
        Statistics.EncodedMcus = FPlan.McusX * FPlan.McusY - kept;
        return Write(merged, Metadata, Encoded);
    } catch (const std::bad_alloc&) {
        return TGXCodecResult::Fail(TGXCodecStatus::OutOfMemory, "not enough memory");
    }
}

TGXCodecResult TGXLosslessJpegEncoder::MarkUnchangedMcus() {
    // Decoding and comparison are reported as the first half of the progress.
    const TGXProgress decoding = GXProgressPart(FProgress, 0, 0.5);
    if (TGXCodecResult found =
            FindReusableMcus(FSource, FGeometry, FPlan, FPixels, FReuse, decoding);
        !found)
        return found;
    // A damaged source can hold coefficients that a JPEG file can't: such an MCU is shown as
    // decoded, so it is encoded from its pixels.
    for (std::int64_t my = 0; my < FPlan.McusY && !FReuse.empty(); ++my)
        for (std::int64_t mx = 0; mx < FPlan.McusX; ++mx) {
            // A reference into FReuse, so clearing use marks the MCU for encoding from pixels and
            // stops its remaining checks.
            std::uint8_t& use = FReuse[static_cast<std::size_t>(my * FPlan.McusX + mx)];
            // Added chroma has no source blocks; the FromSource test skips it.
            for (std::size_t c = 0; c < FDims.size() && use; ++c)
                for (int j = 0; j < FPlan.V[c] && use && FDims[c].FromSource; ++j)
                    for (int i = 0; i < FPlan.H[c] && use; ++i)
                        if (!IsEncodable(SourceBlock(c, mx, my, i, j)))
                            use = 0;
        }
    return {};
}

// Maps the output block's pixel rectangle into the source and takes the block holding its low
// corner: in MCU column 2, block I = 1 of an 8-pixel luminance block starts at x0 = 2 · 16 + 8 =
// 40, which maps unturned to source block column 40 / 8 = 5. Only MCUs that lie wholly inside the
// source are asked for, so both indices are in range.
const JCOEF* TGXLosslessJpegEncoder::SourceBlock(std::size_t C, std::int64_t Mx, std::int64_t My,
                                                 int I, int J) const {
    const TDims& d = FDims[C];
    const std::int64_t x0 = Mx * FPlan.McuWidth + I * d.BlockWidth;
    const std::int64_t y0 = My * FPlan.McuHeight + J * d.BlockHeight;
    std::int64_t low[2], high[2];
    MapRect(FGeometry, x0, y0, x0 + d.BlockWidth - 1, y0 + d.BlockHeight - 1, low, high);
    return FSource.Components[C].Rows[low[1] / d.SourceBlockHeight][low[0] / d.SourceBlockWidth];
}

// The source arrays can be reused directly only for an identity map of the same size with the same
// components, on the grid.
bool TGXLosslessJpegEncoder::InPlace() const {
    const TGeometry& g = FGeometry;
    return !FReuse.empty() && g.A[0][0] == 1 && g.A[1][1] == 1 && g.B[0] == 0 && g.B[1] == 0 &&
           g.Width == FSource.Width && g.Height == FSource.Height &&
           FPlan.Components == static_cast<int>(FSource.Components.size());
}

TGXCodecResult TGXLosslessJpegEncoder::MergeInPlace(TDecoder& Merged, TBlockRows& Rows) const {
    // The source is read afresh, so the merged arrays can be overwritten without touching
    // FSource's own.
    if (!StepCreateDecoder(&Merged) ||
        !StepReadHeader(&Merged, FSource.Bytes.data(), FSource.Bytes.size(), false) ||
        !StepReadCoefficients(&Merged, 0))
        return ErrorResult(Merged.Error, TGXCodecStatus::OutOfMemory, kCantEncode);
    if (TGXCodecResult rows = BlockRows(Merged, FPlan.McusY, Rows); !rows)
        return rows;

    // The MCU rows holding an MCU that is not kept.
    std::int64_t first = FPlan.McusY, last = -1;
    for (std::int64_t my = 0; my < FPlan.McusY; ++my)
        for (std::int64_t mx = 0; mx < FPlan.McusX; ++mx)
            if (!Kept(mx, my)) {
                first = std::min(first, my);
                last = my;
                break;
            }
    // Every MCU is kept, so the source's coefficients are the output as they stand.
    if (last < 0)
        return {};

    // The band starts on an MCU row, so its block rows line up with the source's; the bottom is
    // clipped to the picture.
    const std::int32_t top = static_cast<std::int32_t>(first) * FPlan.McuHeight;
    const std::int32_t bottom = static_cast<std::int32_t>(
        std::min<std::int64_t>(FPlan.Height, (last + 1) * FPlan.McuHeight));
    TGXPixels band;
    band.Attach({0, 0, FPlan.Width, bottom - top},
                FPixels.PixelAddress(FPixels.Left(), FPixels.Top() + top), fmtBGR24,
                FPixels.Stride());
    // The band keeps the plan's tables and sampling, so its blocks match the source's
    // quantisation.
    TPlan bandPlan = FPlan;
    bandPlan.Height = bottom - top;
    bandPlan.McusY = last - first + 1;
    TDecoder encoded;
    TBlockRows bandRows;
    if (TGXCodecResult made = EncodeToCoefficients(band, bandPlan, encoded); !made)
        return made;
    if (TGXCodecResult rows = BlockRows(encoded, bandPlan.McusY, bandRows); !rows)
        return rows;
    // Only changed MCUs are copied; band block rows are offset by first: with first = 3, V = 2,
    // MCU row 4 and j = 1 read band row 3 and write row 9.
    for (std::int64_t my = first; my <= last; ++my)
        for (std::int64_t mx = 0; mx < FPlan.McusX; ++mx) {
            if (Kept(mx, my))
                continue;
            for (int c = 0; c < FPlan.Components; ++c)
                for (int j = 0; j < FPlan.V[c]; ++j)
                    for (int i = 0; i < FPlan.H[c]; ++i)
                        std::copy_n(bandRows[c][(my - first) * FPlan.V[c] + j][mx * FPlan.H[c] + i],
                                    DCTSIZE2, Rows[c][my * FPlan.V[c] + j][mx * FPlan.H[c] + i]);
        }
    return {};
}

TGXCodecResult TGXLosslessJpegEncoder::MergeTransformed(TDecoder& Merged, TBlockRows& Rows) const {
    // The whole picture is encoded, and kept MCUs are then overwritten with the transformed source
    // blocks.
    if (TGXCodecResult made = EncodeToCoefficients(FPixels, FPlan, Merged); !made)
        return made;
    if (TGXCodecResult rows = BlockRows(Merged, FPlan.McusY, Rows); !rows)
        return rows;
    for (std::int64_t my = 0; my < FPlan.McusY; ++my)
        for (std::int64_t mx = 0; mx < FPlan.McusX; ++mx) {
            if (!Kept(mx, my))
                continue;
            for (std::size_t c = 0; c < FDims.size(); ++c)
                for (int j = 0; j < FPlan.V[c]; ++j)
                    for (int i = 0; i < FPlan.H[c]; ++i) {
                        JCOEF* out = Rows[c][my * FPlan.V[c] + j][mx * FPlan.H[c] + i];
                        if (!FDims[c].FromSource) {
                            // Chroma added to a grey source has no source block, so a kept MCU
                            // gets all-zero chroma.
                            std::fill_n(out, DCTSIZE2, JCOEF{0}); // exactly grey
                            continue;
                        }
                        const JCOEF* in = SourceBlock(c, mx, my, i, j);
                        for (int k = 0; k < DCTSIZE2; ++k)
                            out[FTransform.Index[k]] =
                                static_cast<JCOEF>(FTransform.Sign[k] * in[k]);
                    }
        }
    return {};
}

TGXCodecResult TGXLosslessJpegEncoder::BlockRows(TDecoder& Decoder, std::int64_t McuRows,
                                                 TBlockRows& Rows) const {
    const auto unexpected = [] {
        return TGXCodecResult::Fail(TGXCodecStatus::Unsupported, "unexpected JPEG layout");
    };
    // The decoded layout must match the plan, or the block indexing used for merging would be
    // wrong.
    if (Decoder.Info.num_components != FPlan.Components)
        return unexpected();
    Rows.assign(static_cast<std::size_t>(FPlan.Components), {});
    for (int c = 0; c < FPlan.Components; ++c) {
        const jpeg_component_info& comp = Decoder.Info.comp_info[c];
        if (comp.h_samp_factor != FPlan.H[c] || comp.v_samp_factor != FPlan.V[c])
            return unexpected();
        // Rows are rounded up to whole MCU rows: 13 block rows with v = 2 give 14.
        const JDIMENSION rowCount = (comp.height_in_blocks + comp.v_samp_factor - 1) /
                                    comp.v_samp_factor * comp.v_samp_factor;
        // Fewer rows than the MCU rows to be merged would make the copies index past the arrays.
        if (static_cast<std::int64_t>(rowCount) < McuRows * FPlan.V[c])
            return unexpected();
        Rows[c].resize(rowCount);
        // Writable row pointers let the merge steps change the coefficients in place.
        if (!StepRowPointers(&Decoder, c, Rows[c].data(), rowCount, true))
            return ErrorResult(Decoder.Error, TGXCodecStatus::OutOfMemory, kCantEncode);
    }
    return {};
}

TGXCodecResult TGXLosslessJpegEncoder::EncodeToCoefficients(const TGXPixels& Pixels,
                                                            const TPlan& Layout,
                                                            TDecoder& Decoder) const {
    TEncoder fresh;
    // Encoding takes the progress from one half to four fifths.
    const TGXProgress encoding = GXProgressPart(FProgress, 0.5, 0.8);
    fresh.Progress.Report = &encoding;
    // The output buffer is reserved up front at the source's size plus 64 KiB.
    if (!fresh.Reserve(FSource.Bytes.size() + (1 << 16)))
        return TGXCodecResult::Fail(TGXCodecStatus::OutOfMemory, "not enough memory");
    if (!StepEncodePixels(&fresh, &Pixels, &Layout))
        return ErrorResult(fresh.Error, TGXCodecStatus::OutOfMemory, kCantEncode);
    // The fresh file is decoded back to coefficients, which become the merge target or the band's
    // blocks.
    if (!StepCreateDecoder(&Decoder) ||
        !StepReadHeader(&Decoder, fresh.Destination.Buffer, fresh.Destination.Size, false) ||
        !StepReadCoefficients(&Decoder, 0))
        return ErrorResult(Decoder.Error, TGXCodecStatus::OutOfMemory, kCantEncode);
    return {};
}

TGXCodecResult TGXLosslessJpegEncoder::Write(TDecoder& Merged, const TGXMetadata* Metadata,
                                             std::vector<std::uint8_t>& Encoded) const {
    TWriteSettings settings;
    settings.Progressive = FSource.Progressive;
    const jpeg_decompress_struct& sourceInfo = FSource.Decoder.Info;
    if (Metadata) {
        if (Metadata->XResolution() > 0 && Metadata->YResolution() > 0) {
            settings.Density = true;
            // Unit 1 in a JFIF header means dots per inch; the resolutions are clamped to the
            // 16-bit density fields.
            settings.DensityUnit = 1;
            settings.XDensity = static_cast<UINT16>(std::min(Metadata->XResolution(), 65535));
            settings.YDensity = static_cast<UINT16>(std::min(Metadata->YResolution(), 65535));
        }
        // The document's profile, when it describes the file's colours.
        const std::string space = ProfileSpace(Metadata->IccProfile());
        // The profile is written only when its colour space matches the output: "GRAY" for one
        // component and "RGB " for three.
        if (space == (FPlan.Components == 1 ? "GRAY" : "RGB ")) {
            settings.Icc = Metadata->IccProfile().data();
            settings.IccSize = Metadata->IccProfile().size();
        }
    } else if (sourceInfo.saw_JFIF_marker) {
        settings.Density = true;
        settings.DensityUnit = sourceInfo.density_unit;
        // Without metadata the source's JFIF density is kept, with its axes swapped by a quarter
        // turn.
        settings.XDensity = FGeometry.Swapped() ? sourceInfo.Y_density : sourceInfo.X_density;
        settings.YDensity = FGeometry.Swapped() ? sourceInfo.X_density : sourceInfo.Y_density;
    }
    // The source profile is kept only without metadata and without added chroma components.
    const bool keepProfile =
        !Metadata && FPlan.Components == static_cast<int>(FSource.Components.size());
    const std::vector<jpeg_saved_marker_ptr> markers =
        MarkersToCopy(FSource, Metadata != nullptr, keepProfile);
    settings.Markers = markers.data();
    settings.MarkerCount = markers.size();

    TEncoder writer;
    // Writing takes the last fifth of the progress.
    const TGXProgress writing = GXProgressPart(FProgress, 0.8, 1);
    writer.Progress.Report = &writing;
    if (!writer.Reserve(FSource.Bytes.size() + (1 << 16)))
        return TGXCodecResult::Fail(TGXCodecStatus::OutOfMemory, "not enough memory");
    if (!StepWrite(&writer, &Merged, &settings))
        return ErrorResult(writer.Error, TGXCodecStatus::OutOfMemory, kCantEncode);
    Encoded.assign(writer.Destination.Buffer, writer.Destination.Buffer + writer.Destination.Size);
    // Metadata items are added to the finished file, sized by the output's width and height.
    if (Metadata)
        return GXCodec::WriteMetadataItems(Encoded, *Metadata, FPlan.Width, FPlan.Height);
    return {};
}
