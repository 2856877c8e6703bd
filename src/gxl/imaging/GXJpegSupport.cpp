/*
 * Connects libjpeg to the codecs. It provides an error manager whose fatal path longjmps back to
 * the setjmp of whichever Step function is running, while data-damage warnings are only recorded.
 * It also provides an in-memory output that grows as needed, and a progress monitor that reports a
 * fraction, caps the number of scans and notes which components were scanned. TDecoder and
 * TEncoder own the library objects and release them in their destructors, after StepCreateDecoder
 * or Create has made them. ScaledTable and EstimateQuality relate a quantization table to a 1–100
 * quality.
 */
#include "gxl/imaging/GXJpegSupport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
// After jpeglib.h, which it needs.
#include <jerror.h>

namespace GXJpeg {
namespace {

// Formats libjpeg's message into Message, then jumps to the setjmp of the Step function in
// progress. Calling a library function outside such a function would jump to a stale buffer.
[[noreturn]] void ErrorExit(j_common_ptr Info) {
    auto* error = reinterpret_cast<TJpegError*>(Info->err);
    (*Info->err->format_message)(Info, error->Message);
    std::longjmp(error->Jump, 1);
}

// Warnings that mean part of the picture's data is missing or wrong. Extraneous bytes before a
// marker are not among them: the data before them decoded completely.
bool IsDataDamage(int Code) {
    switch (Code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_BOGUS_PROGRESSION:
        return true;
    default:
        return false;
    }
}

// libjpeg passes warnings with a negative Level. Trace messages and warnings other than data
// damage are ignored.
void EmitMessage(j_common_ptr Info, int Level) {
    auto* error = reinterpret_cast<TJpegError*>(Info->err);
    if (Level >= 0 || !IsDataDamage(Info->err->msg_code))
        return;
    // Keeps the text of the first damage warning only; later warnings do not overwrite it.
    if (!error->Damaged && !error->EndMissing)
        (*Info->err->format_message)(Info, error->Warning);
    // Scan data cut short also hits the inserted end marker (JWRN_HIT_MARKER), so running out
    // of data alone may still mean only the marker was missing.
    if (Info->err->msg_code == JWRN_JPEG_EOF)
        error->EndMissing = true;
    else
        error->Damaged = true;
}

// Does nothing, so libjpeg's messages never reach standard error.
void OutputMessage(j_common_ptr) {}

// Writing starts at the front of the buffer from Reserve, with its whole capacity free.
void InitDestination(j_compress_ptr Info) {
    auto* dest = reinterpret_cast<TDestination*>(Info->dest);
    dest->Manager.next_output_byte = dest->Buffer;
    dest->Manager.free_in_buffer = dest->Capacity;
}

boolean EmptyOutputBuffer(j_compress_ptr Info) {
    auto* dest = reinterpret_cast<TDestination*>(Info->dest);
    // The buffer doubles each time it fills. Going from 65536 to 131072 bytes, writing resumes at
    // offset 65536 with 65536 bytes free.
    const std::size_t grown = dest->Capacity * 2;
    auto* buffer = static_cast<std::uint8_t*>(std::realloc(dest->Buffer, grown));
    // If realloc fails, the old block stays in Buffer, so the destructor still frees it; ERREXIT
    // then leaves through ErrorExit.
    if (!buffer)
        ERREXIT1(Info, JERR_OUT_OF_MEMORY, 10);
    dest->Buffer = buffer;
    // libjpeg asks for more room only when the block is full.
    dest->Manager.next_output_byte = buffer + dest->Capacity;
    dest->Manager.free_in_buffer = grown - dest->Capacity;
    dest->Capacity = grown;
    return TRUE;
}

void TermDestination(j_compress_ptr Info) {
    auto* dest = reinterpret_cast<TDestination*>(Info->dest);
    // Bytes written equal the capacity minus the space still free.
    dest->Size = dest->Capacity - dest->Manager.free_in_buffer;
}

} // namespace

// Resets the messages and flags too, so one TJpegError reports only the run it was installed for.
void InstallErrorManager(TJpegError& Error) {
    jpeg_std_error(&Error.Manager);
    Error.Manager.error_exit = ErrorExit;
    Error.Manager.emit_message = EmitMessage;
    Error.Manager.output_message = OutputMessage;
    Error.Message[0] = '\0';
    Error.Warning[0] = '\0';
    Error.Damaged = false;
    Error.EndMissing = false;
}

// Info->progress must point at the Manager inside a TProgress, which is how both Create and
// StepCreateDecoder install it.
void ProgressMonitor(j_common_ptr Info) {
    auto* progress = reinterpret_cast<TProgress*>(Info->progress);
    if (Info->is_decompressor) {
        const auto* decoder = reinterpret_cast<j_decompress_ptr>(Info);
        // A file with more than kMaxScans scans ends as a fatal error through ErrorExit.
        if (decoder->input_scan_number > kMaxScans)
            ERREXIT(Info, JERR_BAD_SCAN_SCRIPT);
        // Called before each row of a scan's data is consumed, while the scan's components are
        // current.
        for (int i = 0; i < decoder->comps_in_scan && i < MAX_COMPS_IN_SCAN; ++i)
            if (const jpeg_component_info* c = decoder->cur_comp_info[i];
                c && c->component_index >= 0 && c->component_index < 32)
                progress->ScannedComponents |= 1u << c->component_index;
    }
    const jpeg_progress_mgr& m = progress->Manager;
    // Passes completed plus the fraction of the current pass, over the total, clamped to 0–1. With
    // 1 pass completed, a counter of 50 out of 200 and 2 passes in all, that is (1 + 0.25) / 2 =
    // 0.625.
    if (progress->Report && m.total_passes > 0 && m.pass_limit > 0)
        GXReport(progress->Report,
                 std::clamp((m.completed_passes + double(m.pass_counter) / double(m.pass_limit)) /
                                m.total_passes,
                            0.0, 1.0));
}

// The error manager has to be in place before jpeg_create_decompress, which happens later in
// StepCreateDecoder.
TDecoder::TDecoder() {
    std::memset(&Info, 0, sizeof Info);
    std::memset(&Progress, 0, sizeof Progress);
    InstallErrorManager(Error);
    Info.err = &Error.Manager;
}

TDecoder::~TDecoder() {
    // Destroys the library object only if StepCreateDecoder got as far as creating it.
    if (Created)
        jpeg_destroy_decompress(&Info);
}

// Message is the text that ErrorExit formatted for the fatal error.
TGXCodecResult TDecoder::Failure() const {
    return TGXCodecResult::Fail(TGXCodecStatus::Damaged,
                                std::string("damaged JPEG file (") + Error.Message + ")");
}

// Damage always counts as missing data. Without any damage, the picture is incomplete only when
// the data ran out and some part of the image never arrived.
bool TDecoder::DataMissing() const {
    if (Error.Damaged)
        return true;
    if (!Error.EndMissing)
        return false;
    // In a progressive file, coef_bits holds for each component and coefficient the bit that
    // refinement has reached. Any non-zero entry, including a coefficient that was never sent,
    // means the picture lacks data.
    if (Info.progressive_mode) {
        // Every coefficient of every component refined to its last bit.
        if (!Info.coef_bits)
            return true;
        for (int c = 0; c < Info.num_components; ++c)
            for (int k = 0; k < DCTSIZE2; ++k)
                if (Info.coef_bits[c][k] != 0)
                    return true;
        return false;
    }
    // In a sequential file, a component that no scan ever reached means its data is missing.
    for (int c = 0; c < Info.num_components && c < 32; ++c)
        if (!(Progress.ScannedComponents & (1u << c)))
            return true;
    return false;
}

TEncoder::TEncoder() {
    std::memset(&Info, 0, sizeof Info);
    std::memset(&Destination, 0, sizeof Destination);
    std::memset(&Progress, 0, sizeof Progress);
    InstallErrorManager(Error);
    Info.err = &Error.Manager;
}

// Frees the output buffer whether or not encoding ever started.
TEncoder::~TEncoder() {
    if (Created)
        jpeg_destroy_compress(&Info);
    std::free(Destination.Buffer);
}

// Replaces any earlier buffer with one of at least 64 KiB. If allocation fails, Capacity is set to
// 0 and false is returned.
bool TEncoder::Reserve(std::size_t Bytes) {
    std::free(Destination.Buffer);
    Destination.Capacity = std::max<std::size_t>(Bytes, 1 << 16);
    Destination.Buffer = static_cast<std::uint8_t*>(std::malloc(Destination.Capacity));
    if (!Destination.Buffer)
        Destination.Capacity = 0;
    return Destination.Buffer != nullptr;
}

// Must run after a setjmp, as StepEncode does, because jpeg_create_compress can fail through
// ErrorExit. Created is set right after, so the destructor destroys only an object that exists.
void TEncoder::Create() {
    jpeg_create_compress(&Info);
    Created = true;
    Destination.Manager.init_destination = InitDestination;
    Destination.Manager.empty_output_buffer = EmptyOutputBuffer;
    Destination.Manager.term_destination = TermDestination;
    Info.dest = &Destination.Manager;
    Progress.Manager.progress_monitor = ProgressMonitor;
    Info.progress = &Progress.Manager;
}

bool StepCreateDecoder(TDecoder* D) {
    if (setjmp(D->Error.Jump))
        return false;
    jpeg_create_decompress(&D->Info);
    // Created is set only after creation succeeds, so a failed create is never destroyed.
    D->Created = true;
    D->Progress.Manager.progress_monitor = ProgressMonitor;
    D->Info.progress = &D->Progress.Manager;
    return true;
}

bool StepReadHeader(TDecoder* D, const std::uint8_t* Data, std::size_t Size, bool SaveMarkers) {
    if (setjmp(D->Error.Jump))
        return false;
    // The library reads straight from Data, so the bytes must stay alive for as long as the
    // decoder is used.
    jpeg_mem_src(&D->Info, Data, static_cast<unsigned long>(Size));
    // Keeps every COM marker and APP0 through APP15 marker, up to 0xFFFF bytes each, for later
    // reading of metadata.
    if (SaveMarkers) {
        jpeg_save_markers(&D->Info, JPEG_COM, 0xFFFF);
        for (int m = 0; m < 16; ++m)
            jpeg_save_markers(&D->Info, JPEG_APP0 + m, 0xFFFF);
    }
    jpeg_read_header(&D->Info, TRUE);
    return true;
}

// Passes up to 16 rows per call, each taken from PixelAddress, so a view with its own Left and Top
// is encoded from its own origin.
void WriteScanlines(jpeg_compress_struct& Info, const TGXPixels& Pixels) {
    const std::int32_t top = Pixels.Top(), left = Pixels.Left();
    while (Info.next_scanline < Info.image_height) {
        JSAMPROW rows[16];
        const JDIMENSION count = std::min<JDIMENSION>(16, Info.image_height - Info.next_scanline);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] =
                Pixels.PixelAddress(left, top + static_cast<std::int32_t>(Info.next_scanline + i));
        jpeg_write_scanlines(&Info, rows, count);
    }
}

const std::uint16_t kStandardLuminance[DCTSIZE2] = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
const std::uint16_t kStandardChrominance[DCTSIZE2] = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// Qualities below 50 scale the table by 5000/Quality per cent, and others by 200 - 2*Quality.
// Results are rounded and kept within 1–255. At quality 75 the scale is 50, so an entry of 16
// becomes (16*50 + 50) / 100 = 8. At quality 25 the scale is 200, so 16 becomes 32.
TTable ScaledTable(const std::uint16_t (&Base)[DCTSIZE2], int Quality) {
    const long scale = Quality < 50 ? 5000 / Quality : 200 - Quality * 2;
    TTable table;
    for (int i = 0; i < DCTSIZE2; ++i)
        table[i] = static_cast<std::uint16_t>(std::clamp((Base[i] * scale + 50) / 100, 1L, 255L));
    return table;
}

// Builds the table for every quality from 100 down to 1 and returns the one closest to Table, by
// the sum of absolute differences. Because only a strictly smaller distance wins, a tie keeps the
// higher quality.
int EstimateQuality(const TTable& Table, const std::uint16_t (&Base)[DCTSIZE2]) {
    int best = 0;
    long bestDistance = -1;
    for (int quality = 100; quality >= 1; --quality) {
        const TTable scaled = ScaledTable(Base, quality);
        long distance = 0;
        for (int i = 0; i < DCTSIZE2; ++i)
            distance += std::labs(long{Table[i]} - long{scaled[i]});
        if (bestDistance < 0 || distance < bestDistance)
            best = quality, bestDistance = distance;
    }
    return best;
}

} // namespace GXJpeg
