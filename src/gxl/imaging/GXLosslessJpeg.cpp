// Lossless re-saving of JPEG files through libjpeg-turbo's coefficient API. As in
// GXJpegCodec.cpp, libjpeg reports errors through error_exit, which longjmps back to a setjmp in
// one of the small step functions below; those hold no object with a destructor, and the library
// objects belong to holders whose destructors destroy them whatever happened.
#include "gxl/imaging/GXLosslessJpeg.h"

#include "gxl/core/GXFileUtils.h"
#include "gxl/imaging/GXJpegSupport.h"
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

namespace {

// libjpeg-turbo smooths progressive pictures while any of the first 10 coefficients is not yet
// fully known (SAVED_COEFS); such a picture does not show its coefficients as they are.
constexpr int kSmoothedCoefficients = 10;

using GXJpeg::StepCreateDecoder;
using GXJpeg::StepReadHeader;
using GXJpeg::TDecoder;
using GXJpeg::TEncoder;
using GXJpeg::TJpegError;

TGXCodecResult ErrorResult(const TJpegError& Error, TGXCodecStatus Usual, const char* What) {
    const int code = Error.Manager.msg_code;
    if (code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE)
        return TGXCodecResult::Fail(TGXCodecStatus::OutOfMemory, "not enough memory");
    return TGXCodecResult::Fail(Usual, std::string(What) + " (" + Error.Message + ")");
}

// ---------------------------------------------------------------------------------------------
// Step functions: only trivially destructible locals, a longjmp may land in them.

bool StepReadCoefficients(TDecoder* D, long MaxMemory) {
    if (setjmp(D->Error.Jump))
        return false;
    if (MaxMemory > 0)
        D->Info.mem->max_memory_to_use = MaxMemory;
    D->Arrays = jpeg_read_coefficients(&D->Info);
    return D->Arrays != nullptr;
}

// The row pointers of a coefficient array. libjpeg-turbo's memory manager has no backing store
// (jmemnobs): a realised array lies wholly in memory and its rows never move, so they can be used
// directly until the object is destroyed.
bool StepRowPointers(TDecoder* D, int Component, JBLOCKROW* Rows, JDIMENSION Count, bool Writable) {
    if (setjmp(D->Error.Jump))
        return false;
    for (JDIMENSION row = 0; row < Count; ++row)
        Rows[row] = (*D->Info.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&D->Info),
                                                       D->Arrays[Component], row, 1,
                                                       Writable ? TRUE : FALSE)[0];
    return true;
}

// ---------------------------------------------------------------------------------------------
// Quantisation tables.

using GXJpeg::EstimateQuality;
using GXJpeg::kStandardChrominance;
using GXJpeg::kStandardLuminance;
using GXJpeg::ScaledTable;
using GXJpeg::TTable;

// Whether a block fits an 8-bit JPEG file: libjpeg's entropy coders refuse AC coefficients of 11
// bits and more, and DC differences of 12 bits (two DCs within ±1023 differ by 11 bits at most).
// Blocks of real pictures always fit; damaged data can decode to anything.
bool IsEncodable(const JCOEF* Block) {
    for (int k = 0; k < DCTSIZE2; ++k)
        if (Block[k] > 1023 || Block[k] < -1023)
            return false;
    return true;
}

std::int64_t FloorDiv(std::int64_t A, std::int64_t B) {
    return A >= 0 ? A / B : -((-A + B - 1) / B);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The loaded file.

struct TGXLosslessJpeg::TSource {
    struct TComponent {
        int H = 1, V = 1;         // blocks per source MCU
        JDIMENSION ArrayRows = 0; // rows of the coefficient array (whole MCUs)
        std::vector<JBLOCKROW> Rows;
        TTable Table{}; // the quantisation the coefficients were decoded with
    };

    std::vector<std::uint8_t> Bytes;
    TDecoder Decoder; // kept alive: it owns the coefficient arrays and the saved markers
    std::vector<TComponent> Components;
    std::int32_t Width = 0, Height = 0;
    std::int32_t McuWidth = 8, McuHeight = 8; // in pixels
    bool Progressive = false;
    bool Incomplete = false; // data was missing or corrupt: some blocks are made up
    std::int32_t Params = 0;
};

namespace {

using TSource = TGXLosslessJpeg::TSource;
using TGeometry = TGXLosslessJpeg::TGeometry;

// How the coefficients of a source block land in an output block: output[Index[k]] =
// Sign[k] * source[k] for the natural index k. A mirror along an axis negates the odd
// frequencies along it; a quarter turn also swaps the two frequencies (transposition).
struct TBlockTransform {
    std::array<std::uint8_t, DCTSIZE2> Index{};
    std::array<std::int8_t, DCTSIZE2> Sign{};
};

TBlockTransform MakeBlockTransform(const TGeometry& G) {
    // The source's x axis runs along window axis ax with sign sx; its y axis likewise.
    const bool swapped = G.Swapped();
    const int sx = swapped ? G.A[0][1] : G.A[0][0];
    const int sy = swapped ? G.A[1][0] : G.A[1][1];
    TBlockTransform t;
    for (int v = 0; v < DCTSIZE; ++v)
        for (int u = 0; u < DCTSIZE; ++u) {
            const int k = v * DCTSIZE + u; // u: horizontal frequency in the source
            t.Index[k] = static_cast<std::uint8_t>(swapped ? u * DCTSIZE + v : k);
            const bool negate = (sx < 0 && (u & 1)) != (sy < 0 && (v & 1));
            t.Sign[k] = negate ? -1 : 1;
        }
    return t;
}

// The output file's layout.
struct TPlan {
    std::int32_t Width = 0, Height = 0;
    int Components = 0;
    J_COLOR_SPACE Space = JCS_YCbCr;
    int H[3] = {1, 1, 1}, V[3] = {1, 1, 1};
    int Slot[3] = {0, 0, 0};
    bool HasTable[NUM_QUANT_TBLS] = {};
    TTable Tables[NUM_QUANT_TBLS]{};
    std::int32_t McuWidth = 8, McuHeight = 8;
    std::int64_t McusX = 0, McusY = 0;
};

// A slot holding Table, reusing one that holds the same values.
int TableSlot(TPlan& Plan, const TTable& Table) {
    for (int slot = 0; slot < NUM_QUANT_TBLS; ++slot)
        if (Plan.HasTable[slot] && Plan.Tables[slot] == Table)
            return slot;
    for (int slot = 0; slot < NUM_QUANT_TBLS; ++slot)
        if (!Plan.HasTable[slot]) {
            Plan.HasTable[slot] = true;
            Plan.Tables[slot] = Table;
            return slot;
        }
    return 0; // not reached: at most three components
}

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
            const int quality = std::max(1, TGXLosslessJpeg::LuminanceQuality(S.Params));
            plan.Slot[c] = TableSlot(plan, ScaledTable(kStandardChrominance, quality));
        }
    }
    plan.McuWidth = swapped ? S.McuHeight : S.McuWidth;
    plan.McuHeight = swapped ? S.McuWidth : S.McuHeight;
    plan.McusX = (plan.Width + plan.McuWidth - 1) / plan.McuWidth;
    plan.McusY = (plan.Height + plan.McuHeight - 1) / plan.McuHeight;
    return plan;
}

// The source pixel that window pixel (X, Y) shows.
void MapPoint(const TGeometry& G, std::int64_t X, std::int64_t Y, std::int64_t& Sx,
              std::int64_t& Sy) {
    Sx = G.A[0][0] * X + G.A[0][1] * Y + G.B[0];
    Sy = G.A[1][0] * X + G.A[1][1] * Y + G.B[1];
}

// The source rectangle (inclusive corners, low then high) that a window rectangle shows.
void MapRect(const TGeometry& G, std::int64_t X0, std::int64_t Y0, std::int64_t X1, std::int64_t Y1,
             std::int64_t (&Low)[2], std::int64_t (&High)[2]) {
    std::int64_t ax, ay, bx, by;
    MapPoint(G, X0, Y0, ax, ay);
    MapPoint(G, X1, Y1, bx, by);
    Low[0] = std::min(ax, bx), High[0] = std::max(ax, bx);
    Low[1] = std::min(ay, by), High[1] = std::max(ay, by);
}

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
                                const TGXPixels& Pixels, std::vector<std::uint8_t>& Reuse) {
    Reuse.clear();
    std::int64_t low[2], high[2];
    MapRect(G, 0, 0, Plan.McuWidth - 1, Plan.McuHeight - 1, low, high);
    if (low[0] - FloorDiv(low[0], S.McuWidth) * S.McuWidth != 0 ||
        low[1] - FloorDiv(low[1], S.McuHeight) * S.McuHeight != 0)
        return {};

    // The reference: the source's pixels as the document got them.
    TGXPixelBuffer reference;
    TGXPictureInfo info;
    if (TGXCodecResult decoded = GXCodec::DecodeJpeg(S.Bytes, reference, info, {}); !decoded)
        return decoded;
    if (reference.Width() != S.Width || reference.Height() != S.Height)
        return TGXCodecResult::Fail(TGXCodecStatus::Damaged, "the JPEG file changed its size");

    Reuse.assign(static_cast<std::size_t>(Plan.McusX * Plan.McusY), 0);
    // One step along a window row moves this far in the reference.
    const std::uint8_t* const base = reference.Data();
    const std::ptrdiff_t stride = reference.Stride();
    const std::ptrdiff_t step = std::ptrdiff_t{G.A[0][0]} * 3 + std::ptrdiff_t{G.A[1][0]} * stride;
    for (std::int64_t my = 0; my < Plan.McusY; ++my)
        for (std::int64_t mx = 0; mx < Plan.McusX; ++mx) {
            // The visible part of the MCU, which must show pixels inside the source.
            const std::int64_t x0 = mx * Plan.McuWidth, y0 = my * Plan.McuHeight;
            const std::int64_t x1 = std::min<std::int64_t>(x0 + Plan.McuWidth, Plan.Width);
            const std::int64_t y1 = std::min<std::int64_t>(y0 + Plan.McuHeight, Plan.Height);
            MapRect(G, x0, y0, x1 - 1, y1 - 1, low, high);
            if (low[0] < 0 || low[1] < 0 || high[0] >= S.Width || high[1] >= S.Height)
                continue;
            bool same = true;
            for (std::int64_t y = y0; y < y1 && same; ++y) {
                const std::uint8_t* current =
                    Pixels.PixelAddress(Pixels.Left() + static_cast<std::int32_t>(x0),
                                        Pixels.Top() + static_cast<std::int32_t>(y));
                std::int64_t sx, sy;
                MapPoint(G, x0, y, sx, sy);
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
    return {};
}

// The document's pixels encoded once with the plan's tables and sampling.
bool StepEncodePixels(TEncoder* E, const TGXPixels* Pixels, const TPlan* Plan) {
    if (setjmp(E->Error.Jump))
        return false;
    E->Create();
    jpeg_compress_struct& info = E->Info;

    info.image_width = static_cast<JDIMENSION>(Plan->Width);
    info.image_height = static_cast<JDIMENSION>(Plan->Height);
    info.input_components = 3;
    info.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, Plan->Space);
    info.write_JFIF_header = FALSE;
    info.optimize_coding = FALSE;
    for (int slot = 0; slot < NUM_QUANT_TBLS; ++slot) {
        if (!Plan->HasTable[slot])
            continue;
        if (!info.quant_tbl_ptrs[slot])
            info.quant_tbl_ptrs[slot] =
                jpeg_alloc_quant_table(reinterpret_cast<j_common_ptr>(&info));
        for (int k = 0; k < DCTSIZE2; ++k)
            info.quant_tbl_ptrs[slot]->quantval[k] = Plan->Tables[slot][k];
        info.quant_tbl_ptrs[slot]->sent_table = FALSE;
    }
    for (int c = 0; c < Plan->Components; ++c) {
        info.comp_info[c].h_samp_factor = Plan->H[c];
        info.comp_info[c].v_samp_factor = Plan->V[c];
        info.comp_info[c].quant_tbl_no = Plan->Slot[c];
    }
    jpeg_start_compress(&info, TRUE);
    GXJpeg::WriteScanlines(info, *Pixels);
    jpeg_finish_compress(&info);
    return true;
}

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

    jpeg_copy_critical_parameters(&Decoder->Info, &info);
    info.optimize_coding = TRUE;
    if (Settings->Progressive)
        jpeg_simple_progression(&info);
    info.write_JFIF_header = TRUE;
    if (Settings->Density) {
        info.density_unit = Settings->DensityUnit;
        info.X_density = Settings->XDensity;
        info.Y_density = Settings->YDensity;
    }
    jpeg_write_coefficients(&info, Decoder->Arrays);
    if (Settings->IccSize > 0)
        jpeg_write_icc_profile(&info, Settings->Icc, static_cast<unsigned>(Settings->IccSize));
    for (std::size_t i = 0; i < Settings->MarkerCount; ++i) {
        const jpeg_saved_marker_ptr marker = Settings->Markers[i];
        jpeg_write_marker(&info, marker->marker, marker->data, marker->data_length);
    }
    jpeg_finish_compress(&info);
    return true;
}

bool StartsWith(const jpeg_marker_struct& Marker, const char* Text, std::size_t Length) {
    return Marker.data_length >= Length && std::memcmp(Marker.data, Text, Length) == 0;
}

// The source's markers that go into the new file, in their order.
std::vector<jpeg_saved_marker_ptr> MarkersToCopy(const TSource& S, bool WithMetadata,
                                                 bool KeepProfile) {
    std::vector<jpeg_saved_marker_ptr> markers;
    for (jpeg_saved_marker_ptr m = S.Decoder.Info.marker_list; m; m = m->next) {
        bool keep = true;
        switch (m->marker) {
        case JPEG_APP0:
            keep = !StartsWith(*m, "JFIF\0", 5) && !StartsWith(*m, "JFXX\0", 5);
            break;
        case JPEG_APP0 + 1:  // EXIF, XMP
        case JPEG_APP0 + 13: // Photoshop resources (IPTC)
            keep = !WithMetadata;
            break;
        case JPEG_APP0 + 2:
            if (StartsWith(*m, "MPF\0", 4))
                keep = false;
            else if (StartsWith(*m, "ICC_PROFILE\0", 12))
                keep = KeepProfile;
            break;
        case JPEG_APP0 + 14: // Adobe: the encoder decides the colour transform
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
    return Profile.size() >= 20 ? std::string(Profile.begin() + 16, Profile.begin() + 20)
                                : std::string();
}

} // namespace

// ---------------------------------------------------------------------------------------------

TGXLosslessJpeg::TGXLosslessJpeg() = default;
TGXLosslessJpeg::~TGXLosslessJpeg() = default;

bool TGXLosslessJpeg::IsLoaded() const {
    return FSource != nullptr;
}

bool TGXLosslessJpeg::Incomplete() const {
    return FSource && FSource->Incomplete;
}

void TGXLosslessJpeg::Unload() {
    FSource.reset();
    FGeometry = {};
    FStatistics = {};
}

TGXCodecResult TGXLosslessJpeg::LoadFromFile(const std::string& FileName) {
    Unload();
    std::vector<std::uint8_t> data;
    if (TGXCodecResult read = GXReadPictureFile(FileName, data); !read)
        return read;
    return Load(std::move(data));
}

TGXCodecResult TGXLosslessJpeg::LoadFromMemory(std::span<const std::uint8_t> Data) {
    Unload();
    try {
        return Load(std::vector<std::uint8_t>(Data.begin(), Data.end()));
    } catch (const std::bad_alloc&) {
        return TGXCodecResult::Fail(TGXCodecStatus::OutOfMemory, "not enough memory");
    }
}

TGXCodecResult TGXLosslessJpeg::Load(std::vector<std::uint8_t>&& Bytes) {
    Unload();
    if (GXCodec::DetectFormat(Bytes) != gxfJPEG)
        return TGXCodecResult::Fail(TGXCodecStatus::NotAPicture, "not a JPEG file");
    try {
        auto source = std::make_unique<TSource>();
        source->Bytes = std::move(Bytes);
        TDecoder& decoder = source->Decoder;
        jpeg_decompress_struct& info = decoder.Info;
        if (!StepCreateDecoder(&decoder))
            return TGXCodecResult::Fail(TGXCodecStatus::OutOfMemory, "not enough memory");
        if (!StepReadHeader(&decoder, source->Bytes.data(), source->Bytes.size(), true))
            return ErrorResult(decoder.Error, TGXCodecStatus::Damaged, "damaged JPEG file");

        const auto unsupported = [](const char* Why) {
            return TGXCodecResult::Fail(TGXCodecStatus::Unsupported, Why);
        };
        if (info.data_precision != 8)
            return unsupported("only 8-bit JPEG files keep their coefficients");
        const bool grey = info.num_components == 1 && info.jpeg_color_space == JCS_GRAYSCALE;
        const bool ycc = info.num_components == 3 && info.jpeg_color_space == JCS_YCbCr;
        if (!grey && !ycc)
            return unsupported("only grey and YCbCr JPEG files keep their coefficients");
        if (TGXCodecResult size = GXCodec::CheckSize(info.image_width, info.image_height, {});
            !size)
            return size;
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
        if (!StepReadCoefficients(&decoder, maxMemory))
            return ErrorResult(decoder.Error, TGXCodecStatus::Damaged, "damaged JPEG file");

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
        source->Incomplete = decoder.Error.Damaged;
        // A single component is coded block by block, whatever its sampling factors say.
        source->McuWidth = grey ? DCTSIZE : DCTSIZE * info.max_h_samp_factor;
        source->McuHeight = grey ? DCTSIZE : DCTSIZE * info.max_v_samp_factor;
        source->Components.resize(static_cast<std::size_t>(info.num_components));
        for (int c = 0; c < info.num_components; ++c) {
            const jpeg_component_info& comp = info.comp_info[c];
            TSource::TComponent& target = source->Components[c];
            target.H = grey ? 1 : comp.h_samp_factor;
            target.V = grey ? 1 : comp.v_samp_factor;
            // The arrays hold whole iMCU rows of v_samp_factor block rows.
            target.ArrayRows = (comp.height_in_blocks + comp.v_samp_factor - 1) /
                               comp.v_samp_factor * comp.v_samp_factor;
            target.Rows.resize(target.ArrayRows);
            if (!StepRowPointers(&decoder, c, target.Rows.data(), target.ArrayRows, false))
                return ErrorResult(decoder.Error, TGXCodecStatus::Damaged, "damaged JPEG file");
            // The table the component was decoded with (latched at its first scan).
            const JQUANT_TBL* table = comp.quant_table;
            if (!table)
                return TGXCodecResult::Fail(TGXCodecStatus::Damaged,
                                            "damaged JPEG file (a component has no data)");
            for (int k = 0; k < DCTSIZE2; ++k)
                target.Table[k] = table->quantval[k];
        }
        std::int32_t params = EstimateQuality(source->Components[0].Table, kStandardLuminance);
        if (!grey)
            params |= EstimateQuality(source->Components[1].Table, kStandardChrominance) << 16;
        source->Params = params;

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

bool TGXLosslessJpeg::IsUntransformed() const {
    const TGeometry& g = FGeometry;
    return FSource && g.A[0][0] == 1 && g.A[0][1] == 0 && g.A[1][0] == 0 && g.A[1][1] == 1 &&
           g.B[0] == 0 && g.B[1] == 0 && g.Width == FSource->Width && g.Height == FSource->Height;
}

std::int32_t TGXLosslessJpeg::GetSourceParams() const {
    return FSource ? FSource->Params : 0;
}

TGXCodecResult TGXLosslessJpeg::ReadPixels(TGXPixelBuffer& Pixels) const {
    if (!FSource || !IsUntransformed()) {
        Pixels.Clear();
        return TGXCodecResult::Fail(TGXCodecStatus::Unsupported,
                                    "the source pixels are only read before any change");
    }
    TGXCodecResult result;
    try {
        TGXPictureInfo info;
        result = GXCodec::DecodeJpeg(FSource->Bytes, Pixels, info, {});
    } catch (const std::bad_alloc&) {
        result = TGXCodecResult::Fail(TGXCodecStatus::OutOfMemory, "not enough memory");
    }
    if (!result)
        Pixels.Clear();
    return result;
}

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
    g.Width = std::max(NewWidth, 0);
    g.Height = std::max(NewHeight, 0);
}

// Each operation states which old window pixel a new window pixel (x', y') shows.
void TGXLosslessJpeg::FlipHorizontal() {
    // old (W - 1 - x', y')
    Compose({{-1, 0}, {0, 1}}, FGeometry.Width - 1, 0, FGeometry.Width, FGeometry.Height);
}

void TGXLosslessJpeg::FlipVertical() {
    // old (x', H - 1 - y')
    Compose({{1, 0}, {0, -1}}, 0, FGeometry.Height - 1, FGeometry.Width, FGeometry.Height);
}

void TGXLosslessJpeg::RotateRight() {
    // Clockwise: old (y', H - 1 - x'); the window becomes H × W.
    Compose({{0, 1}, {-1, 0}}, 0, FGeometry.Height - 1, FGeometry.Height, FGeometry.Width);
}

void TGXLosslessJpeg::RotateLeft() {
    // Counter-clockwise: old (W - 1 - y', x').
    Compose({{0, -1}, {1, 0}}, FGeometry.Width - 1, 0, FGeometry.Height, FGeometry.Width);
}

void TGXLosslessJpeg::SetRect(std::int32_t Left, std::int32_t Top, std::int32_t Right,
                              std::int32_t Bottom) {
    const std::int64_t width = std::clamp<std::int64_t>(std::int64_t{Right} - Left, 0, 0x7fffffff);
    const std::int64_t height = std::clamp<std::int64_t>(std::int64_t{Bottom} - Top, 0, 0x7fffffff);
    Compose({{1, 0}, {0, 1}}, Left, Top, static_cast<std::int32_t>(width),
            static_cast<std::int32_t>(height));
}

TGXCodecResult TGXLosslessJpeg::Encode(const TGXPixels& Pixels, const TGXMetadata* Metadata,
                                       std::vector<std::uint8_t>& Encoded) const {
    FStatistics = {};
    if (!FSource)
        return TGXCodecResult::Fail(TGXCodecStatus::Unsupported, "no JPEG file is loaded");
    if (Pixels.Format() != fmtBGR24 || !Pixels.Data() || Pixels.Width() <= 0 ||
        Pixels.Height() <= 0)
        return TGXCodecResult::Fail(TGXCodecStatus::Unsupported, "no 24-bit picture to save");
    if (Pixels.Width() != FGeometry.Width || Pixels.Height() != FGeometry.Height)
        return TGXCodecResult::Fail(TGXCodecStatus::Unsupported,
                                    "the picture's size differs from the JPEG geometry");
    if (Pixels.Width() > JPEG_MAX_DIMENSION || Pixels.Height() > JPEG_MAX_DIMENSION)
        return TGXCodecResult::Fail(TGXCodecStatus::Unsupported,
                                    "JPEG pictures are at most 65500 pixels wide and high");
    const TSource& source = *FSource;
    const TGeometry& geometry = FGeometry;
    try {
        const TBlockTransform transform = MakeBlockTransform(geometry);
        const bool colour = source.Components.size() == 1 && !IsGreyPicture(Pixels);
        const TPlan plan = MakePlan(source, geometry, transform, colour);

        // 1. Which MCUs keep the source's coefficients (the reference pixels live only here).
        std::vector<std::uint8_t> reuse;
        if (TGXCodecResult found = FindReusableMcus(source, geometry, plan, Pixels, reuse); !found)
            return found;
        FStatistics.GridAligned = !reuse.empty();
        FStatistics.Components = plan.Components;

        // Per component: pixels per block in the output and in the source.
        struct TDims {
            bool FromSource = false; // false: chroma added to a grey source
            std::int32_t BlockWidth = 8, BlockHeight = 8, SourceBlockWidth = 8,
                         SourceBlockHeight = 8;
        };
        std::vector<TDims> dims(static_cast<std::size_t>(plan.Components));
        for (std::size_t c = 0; c < dims.size(); ++c) {
            dims[c].FromSource = c < source.Components.size();
            dims[c].BlockWidth = plan.McuWidth / plan.H[c];
            dims[c].BlockHeight = plan.McuHeight / plan.V[c];
            if (dims[c].FromSource) {
                dims[c].SourceBlockWidth = source.McuWidth / source.Components[c].H;
                dims[c].SourceBlockHeight = source.McuHeight / source.Components[c].V;
            }
        }
        // The source block that output block (I, J) of component C in MCU (Mx, My) shows.
        const auto sourceBlock = [&](std::size_t C, std::int64_t Mx, std::int64_t My, int I,
                                     int J) -> const JCOEF* {
            const TDims& d = dims[C];
            const std::int64_t x0 = Mx * plan.McuWidth + I * d.BlockWidth;
            const std::int64_t y0 = My * plan.McuHeight + J * d.BlockHeight;
            std::int64_t low[2], high[2];
            MapRect(geometry, x0, y0, x0 + d.BlockWidth - 1, y0 + d.BlockHeight - 1, low, high);
            return source.Components[C]
                .Rows[low[1] / d.SourceBlockHeight][low[0] / d.SourceBlockWidth];
        };
        // A damaged source can hold coefficients that a JPEG file can't: such an MCU is shown as
        // decoded, so it is encoded from its pixels.
        for (std::int64_t my = 0; my < plan.McusY && !reuse.empty(); ++my)
            for (std::int64_t mx = 0; mx < plan.McusX; ++mx) {
                std::uint8_t& use = reuse[static_cast<std::size_t>(my * plan.McusX + mx)];
                for (std::size_t c = 0; c < dims.size() && use; ++c)
                    for (int j = 0; j < plan.V[c] && use && dims[c].FromSource; ++j)
                        for (int i = 0; i < plan.H[c] && use; ++i)
                            if (!IsEncodable(sourceBlock(c, mx, my, i, j)))
                                use = 0;
            }
        // The MCU rows holding an MCU that is not kept.
        std::int64_t firstChanged = plan.McusY, lastChanged = -1;
        for (std::int64_t my = 0; my < plan.McusY; ++my)
            for (std::int64_t mx = 0; mx < plan.McusX; ++mx)
                if (reuse.empty() || !reuse[static_cast<std::size_t>(my * plan.McusX + mx)]) {
                    firstChanged = std::min(firstChanged, my);
                    lastChanged = my;
                    break;
                }

        // The blocks of a decoder's coefficients, component by component, whole MCU rows.
        const auto blockRows = [&](TDecoder& Decoder, std::int64_t McuRows,
                                   std::vector<std::vector<JBLOCKROW>>& Rows) -> TGXCodecResult {
            if (Decoder.Info.num_components != plan.Components)
                return TGXCodecResult::Fail(TGXCodecStatus::Unsupported, "unexpected JPEG layout");
            Rows.assign(static_cast<std::size_t>(plan.Components), {});
            for (int c = 0; c < plan.Components; ++c) {
                const jpeg_component_info& comp = Decoder.Info.comp_info[c];
                if (comp.h_samp_factor != plan.H[c] || comp.v_samp_factor != plan.V[c])
                    return TGXCodecResult::Fail(TGXCodecStatus::Unsupported,
                                                "unexpected JPEG layout");
                const JDIMENSION rowCount = (comp.height_in_blocks + comp.v_samp_factor - 1) /
                                            comp.v_samp_factor * comp.v_samp_factor;
                if (static_cast<std::int64_t>(rowCount) < McuRows * plan.V[c])
                    return TGXCodecResult::Fail(TGXCodecStatus::Unsupported,
                                                "unexpected JPEG layout");
                Rows[c].resize(rowCount);
                if (!StepRowPointers(&Decoder, c, Rows[c].data(), rowCount, true))
                    return ErrorResult(Decoder.Error, TGXCodecStatus::OutOfMemory,
                                       "can't encode the JPEG file");
            }
            return {};
        };
        // Pixels encoded with the plan's tables and sampling, read back as coefficients.
        const auto encodeRows = [&](const TGXPixels& Rows, const TPlan& Layout,
                                    TDecoder& Decoder) -> TGXCodecResult {
            TEncoder fresh;
            if (!fresh.Reserve(source.Bytes.size() + (1 << 16)))
                return TGXCodecResult::Fail(TGXCodecStatus::OutOfMemory, "not enough memory");
            if (!StepEncodePixels(&fresh, &Rows, &Layout))
                return ErrorResult(fresh.Error, TGXCodecStatus::OutOfMemory,
                                   "can't encode the JPEG file");
            if (!StepCreateDecoder(&Decoder) ||
                !StepReadHeader(&Decoder, fresh.Destination.Buffer, fresh.Destination.Size,
                                false) ||
                !StepReadCoefficients(&Decoder, 0))
                return ErrorResult(Decoder.Error, TGXCodecStatus::OutOfMemory,
                                   "can't encode the JPEG file");
            return {};
        };

        TDecoder merged;
        std::vector<std::vector<JBLOCKROW>> mergedRows;
        // The picture as the file holds it, only changed: its coefficients are read afresh and
        // only the band of MCU rows that holds the changes is encoded.
        const bool inPlace = !reuse.empty() && geometry.A[0][0] == 1 && geometry.A[1][1] == 1 &&
                             geometry.B[0] == 0 && geometry.B[1] == 0 &&
                             geometry.Width == source.Width && geometry.Height == source.Height &&
                             plan.Components == static_cast<int>(source.Components.size());
        if (inPlace) {
            if (!StepCreateDecoder(&merged) ||
                !StepReadHeader(&merged, source.Bytes.data(), source.Bytes.size(), false) ||
                !StepReadCoefficients(&merged, 0))
                return ErrorResult(merged.Error, TGXCodecStatus::OutOfMemory,
                                   "can't encode the JPEG file");
            if (TGXCodecResult rows = blockRows(merged, plan.McusY, mergedRows); !rows)
                return rows;
            if (lastChanged >= 0) {
                const std::int32_t top = static_cast<std::int32_t>(firstChanged) * plan.McuHeight;
                const std::int32_t bottom = static_cast<std::int32_t>(
                    std::min<std::int64_t>(plan.Height, (lastChanged + 1) * plan.McuHeight));
                TGXPixels band;
                band.Attach({0, 0, plan.Width, bottom - top},
                            Pixels.PixelAddress(Pixels.Left(), Pixels.Top() + top), fmtBGR24,
                            Pixels.Stride());
                TPlan bandPlan = plan;
                bandPlan.Height = bottom - top;
                bandPlan.McusY = lastChanged - firstChanged + 1;
                TDecoder encoded;
                std::vector<std::vector<JBLOCKROW>> bandRows;
                if (TGXCodecResult made = encodeRows(band, bandPlan, encoded); !made)
                    return made;
                if (TGXCodecResult rows = blockRows(encoded, bandPlan.McusY, bandRows); !rows)
                    return rows;
                for (std::int64_t my = firstChanged; my <= lastChanged; ++my)
                    for (std::int64_t mx = 0; mx < plan.McusX; ++mx) {
                        if (reuse[static_cast<std::size_t>(my * plan.McusX + mx)])
                            continue;
                        for (int c = 0; c < plan.Components; ++c)
                            for (int j = 0; j < plan.V[c]; ++j)
                                for (int i = 0; i < plan.H[c]; ++i)
                                    std::copy_n(
                                        bandRows[c][(my - firstChanged) * plan.V[c] + j]
                                                [mx * plan.H[c] + i],
                                        DCTSIZE2,
                                        mergedRows[c][my * plan.V[c] + j][mx * plan.H[c] + i]);
                    }
            }
        } else {
            // 2. The pixels encoded once, and read back as coefficients.
            if (TGXCodecResult made = encodeRows(Pixels, plan, merged); !made)
                return made;
            if (TGXCodecResult rows = blockRows(merged, plan.McusY, mergedRows); !rows)
                return rows;
            // 3. The reusable MCUs get the source's blocks, transformed.
            for (std::int64_t my = 0; my < plan.McusY && !reuse.empty(); ++my)
                for (std::int64_t mx = 0; mx < plan.McusX; ++mx) {
                    if (!reuse[static_cast<std::size_t>(my * plan.McusX + mx)])
                        continue;
                    for (std::size_t c = 0; c < dims.size(); ++c)
                        for (int j = 0; j < plan.V[c]; ++j)
                            for (int i = 0; i < plan.H[c]; ++i) {
                                JCOEF* out = mergedRows[c][my * plan.V[c] + j][mx * plan.H[c] + i];
                                if (!dims[c].FromSource) {
                                    std::fill_n(out, DCTSIZE2, JCOEF{0}); // exactly grey
                                    continue;
                                }
                                const JCOEF* in = sourceBlock(c, mx, my, i, j);
                                for (int k = 0; k < DCTSIZE2; ++k)
                                    out[transform.Index[k]] =
                                        static_cast<JCOEF>(transform.Sign[k] * in[k]);
                            }
                }
        }
        std::int64_t reused = 0;
        for (const std::uint8_t use : reuse)
            reused += use;
        FStatistics.ReusedMcus = reused;
        FStatistics.EncodedMcus = plan.McusX * plan.McusY - reused;

        // 4. The final file: the merged coefficients, the source's markers, the metadata.
        TWriteSettings settings;
        settings.Progressive = source.Progressive;
        const jpeg_decompress_struct& sourceInfo = source.Decoder.Info;
        if (Metadata) {
            if (Metadata->XResolution() > 0 && Metadata->YResolution() > 0) {
                settings.Density = true;
                settings.DensityUnit = 1;
                settings.XDensity = static_cast<UINT16>(std::min(Metadata->XResolution(), 65535));
                settings.YDensity = static_cast<UINT16>(std::min(Metadata->YResolution(), 65535));
            }
            // The document's profile, when it describes the file's colours.
            const std::string space = ProfileSpace(Metadata->IccProfile());
            if (space == (plan.Components == 1 ? "GRAY" : "RGB ")) {
                settings.Icc = Metadata->IccProfile().data();
                settings.IccSize = Metadata->IccProfile().size();
            }
        } else if (sourceInfo.saw_JFIF_marker) {
            settings.Density = true;
            settings.DensityUnit = sourceInfo.density_unit;
            settings.XDensity = geometry.Swapped() ? sourceInfo.Y_density : sourceInfo.X_density;
            settings.YDensity = geometry.Swapped() ? sourceInfo.X_density : sourceInfo.Y_density;
        }
        const bool keepProfile =
            !Metadata && plan.Components == static_cast<int>(source.Components.size());
        const std::vector<jpeg_saved_marker_ptr> markers =
            MarkersToCopy(source, Metadata != nullptr, keepProfile);
        settings.Markers = markers.data();
        settings.MarkerCount = markers.size();

        TEncoder writer;
        if (!writer.Reserve(source.Bytes.size() + (1 << 16)))
            return TGXCodecResult::Fail(TGXCodecStatus::OutOfMemory, "not enough memory");
        if (!StepWrite(&writer, &merged, &settings))
            return ErrorResult(writer.Error, TGXCodecStatus::OutOfMemory,
                               "can't encode the JPEG file");
        Encoded.assign(writer.Destination.Buffer,
                       writer.Destination.Buffer + writer.Destination.Size);
        if (Metadata)
            return GXCodec::WriteMetadataItems(Encoded, *Metadata, plan.Width, plan.Height);
        return {};
    } catch (const std::bad_alloc&) {
        return TGXCodecResult::Fail(TGXCodecStatus::OutOfMemory, "not enough memory");
    }
}

TGXCodecResult TGXLosslessJpeg::SaveToFile(const std::string& FileName, const TGXPixels& Pixels,
                                           const TGXMetadata* Metadata) const {
    std::vector<std::uint8_t> encoded;
    if (TGXCodecResult result = Encode(Pixels, Metadata, encoded); !result)
        return result;
    if (const TGXFileResult written = GXWriteFileAtomically(FileName, encoded); !written)
        return TGXCodecResult::Fail(TGXCodecStatus::CantOpen, written.Text());
    return {};
}
