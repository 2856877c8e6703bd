/*
 * Connects libjpeg to the decoder and encoder objects. The error manager turns libjpeg's fatal
 * errors, and a premature end of data, into a longjmp to the jump buffer in TJpegError, which
 * callers must have set with setjmp. A progress hook stops decoding after kMaxScans scans. A
 * destination manager compresses into a malloc'd block that grows by doubling. TDecoder and
 * TEncoder zero their libjpeg structs and install the error manager before anything else, and
 * Created tells the destructors whether a libjpeg destroy is due.
 */
#include "gxl/GXJpegSupport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
// After jpeglib.h, which it needs.
#include <jerror.h>

namespace GXJpeg {
namespace {

// The message is formatted into Message before jumping, because Failure reports it after the jump.
// The cast treats the error manager as the start of TJpegError.
[[noreturn]] void ErrorExit(j_common_ptr Info) {
    auto* error = reinterpret_cast<TJpegError*>(Info->err);
    (*Info->err->format_message)(Info, error->Message);
    std::longjmp(error->Jump, 1);
}

void EmitMessage(j_common_ptr Info, int Level) {
    // Warnings have negative levels. Only the premature-end warning is made fatal, and it is
    // marked Truncated so Failure can say the file ends early. Every other warning or trace
    // message is dropped.
    if (Level < 0 && Info->err->msg_code == JWRN_JPEG_EOF) {
        auto* error = reinterpret_cast<TJpegError*>(Info->err);
        error->Truncated = true;
        (*Info->err->format_message)(Info, error->Message);
        std::longjmp(error->Jump, 1);
    }
}

// Replaces libjpeg's default output, which prints to stderr, with nothing.
void OutputMessage(j_common_ptr) {}

void InitDestination(j_compress_ptr Info) {
    auto* dest = reinterpret_cast<TDestination*>(Info->dest);
    dest->Manager.next_output_byte = dest->Buffer;
    dest->Manager.free_in_buffer = dest->Capacity;
}

// Runs when the block is full. It doubles the block with realloc and points libjpeg at the new
// second half: 65536 bytes grow to 131072, with output resuming at offset 65536. A failed realloc
// keeps the old block for the destructor and raises libjpeg's out-of-memory error.
boolean EmptyOutputBuffer(j_compress_ptr Info) {
    auto* dest = reinterpret_cast<TDestination*>(Info->dest);
    const std::size_t grown = dest->Capacity * 2;
    auto* buffer = static_cast<std::uint8_t*>(std::realloc(dest->Buffer, grown));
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
    // The bytes written are the capacity minus the room still free.
    dest->Size = dest->Capacity - dest->Manager.free_in_buffer;
}

} // namespace

void InstallErrorManager(TJpegError& Error) {
    jpeg_std_error(&Error.Manager);
    Error.Manager.error_exit = ErrorExit;
    Error.Manager.emit_message = EmitMessage;
    Error.Manager.output_message = OutputMessage;
    Error.Message[0] = '\0';
    Error.Truncated = false;
}

// Caps how many scans a progressive file can make the decoder run; past kMaxScans, decoding fails
// as a bad scan script.
void ProgressMonitor(j_common_ptr Info) {
    if (Info->is_decompressor &&
        reinterpret_cast<j_decompress_ptr>(Info)->input_scan_number > kMaxScans)
        ERREXIT(Info, JERR_BAD_SCAN_SCRIPT);
}

TDecoder::TDecoder() {
    std::memset(&Info, 0, sizeof Info);
    std::memset(&Progress, 0, sizeof Progress);
    InstallErrorManager(Error);
    Info.err = &Error.Manager;
}

TDecoder::~TDecoder() {
    if (Created)
        jpeg_destroy_decompress(&Info);
}

TGXCodecResult TDecoder::Failure() const {
    return TGXCodecResult::Fail(TGXCodecStatus::Damaged,
                                Error.Truncated
                                    ? "the JPEG file ends early"
                                    : std::string("damaged JPEG file (") + Error.Message + ")");
}

TEncoder::TEncoder() {
    std::memset(&Info, 0, sizeof Info);
    std::memset(&Destination, 0, sizeof Destination);
    InstallErrorManager(Error);
    Info.err = &Error.Manager;
}

TEncoder::~TEncoder() {
    if (Created)
        jpeg_destroy_compress(&Info);
    // The buffer is freed whether or not compression ever started; freeing null does nothing.
    std::free(Destination.Buffer);
}

bool TEncoder::Reserve(std::size_t Bytes) {
    std::free(Destination.Buffer);
    // At least 64 KiB, so doubling never starts from zero. A failed malloc leaves Capacity 0 and a
    // null Buffer.
    Destination.Capacity = std::max<std::size_t>(Bytes, 1 << 16);
    Destination.Buffer = static_cast<std::uint8_t*>(std::malloc(Destination.Capacity));
    if (!Destination.Buffer)
        Destination.Capacity = 0;
    return Destination.Buffer != nullptr;
}

void TEncoder::AttachDestination() {
    Destination.Manager.init_destination = InitDestination;
    Destination.Manager.empty_output_buffer = EmptyOutputBuffer;
    Destination.Manager.term_destination = TermDestination;
    Info.dest = &Destination.Manager;
}

void WriteScanlines(jpeg_compress_struct& Info, const TGXPixels& Pixels) {
    const std::int32_t top = Pixels.Top(), left = Pixels.Left();
    while (Info.next_scanline < Info.image_height) {
        JSAMPROW rows[16];
        // Up to 16 row pointers go to libjpeg per call, each pointing straight into Pixels at its
        // own offset, so no rows are copied. The last batch may be shorter.
        const JDIMENSION count = std::min<JDIMENSION>(16, Info.image_height - Info.next_scanline);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] =
                Pixels.PixelAddress(left, top + static_cast<std::int32_t>(Info.next_scanline + i));
        jpeg_write_scanlines(&Info, rows, count);
    }
}

} // namespace GXJpeg
