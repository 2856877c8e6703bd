#pragma once

// What the two users of libjpeg-turbo share: the error manager that longjmps back instead of
// exiting, the holders that destroy the library objects whatever happened, and an output
// buffer that grows in memory. libjpeg reports errors by calling error_exit, which must not
// return: it longjmps back to a setjmp in one of the callers' small step functions. Those hold
// no object with a destructor, so the jump skips nothing that needs cleaning up.
#include "gxl/core/GXProgress.h"
#include "gxl/imaging/GXGPUtils.h"

#include <array>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <jpeglib.h>
#include <string>

namespace GXJpeg {

// More scans than any real progressive file has; crafted files with thousands make decoding crawl.
constexpr long kMaxScans = 1000;

struct TJpegError {
    jpeg_error_mgr Manager; // first: libjpeg reaches it through cinfo->err
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
    char Warning[JMSG_LENGTH_MAX]; // the first warning that set Damaged or EndMissing
    bool Damaged;                  // data was missing or corrupt: part of the picture is made up
    // The data ended without its end marker. Harmless when every scan came whole (only the
    // marker is missing); TDecoder::DataMissing tells.
    bool EndMissing;
};

// Errors longjmp back; warnings about missing or corrupt data only set Damaged, so that what
// decodes can still be shown, and the caller decides whether a damaged picture is refused.
void InstallErrorManager(TJpegError& Error);
// libjpeg's progress callback with the report it passes on (Manager first: libjpeg reaches it
// through cinfo->progress).
struct TProgress {
    jpeg_progress_mgr Manager;
    const TGXProgress* Report;
    std::uint32_t ScannedComponents; // bit c: component c had data in some scan
};

// Ends reading after kMaxScans scans, and tells Report how far the work has come.
void ProgressMonitor(j_common_ptr Info);

struct TDecoder {
    jpeg_decompress_struct Info;
    TJpegError Error;
    TProgress Progress;
    bool Created = false;
    jvirt_barray_ptr* Arrays = nullptr; // the coefficients, once read

    TDecoder();
    ~TDecoder();
    TDecoder(const TDecoder&) = delete;
    TDecoder& operator=(const TDecoder&) = delete;

    TGXCodecResult Failure() const;
    // After the data was read: part of the picture is made up because data was corrupt, or ended
    // before every component had all its scans.
    bool DataMissing() const;
};

// The encoded file grows in one block of memory of our own, freed whatever happens.
struct TDestination {
    jpeg_destination_mgr Manager; // first: libjpeg reaches it through cinfo->dest
    std::uint8_t* Buffer;
    std::size_t Capacity;
    std::size_t Size;
};

struct TEncoder {
    jpeg_compress_struct Info;
    TJpegError Error;
    TDestination Destination;
    TProgress Progress;
    bool Created = false;

    TEncoder();
    ~TEncoder();
    TEncoder(const TEncoder&) = delete;
    TEncoder& operator=(const TEncoder&) = delete;

    // The first block of the output, at least 64 KiB; false without memory.
    bool Reserve(std::size_t Bytes);
    // Creates the compressor and points it at Destination. Called from a step function, under
    // its setjmp: libjpeg may jump out of it.
    void Create();
};

// Step functions: only trivially destructible locals, a longjmp may land in them. False when
// libjpeg reported an error (see the decoder's Error).
bool StepCreateDecoder(TDecoder* D);
// With SaveMarkers, the comments and APPn markers are kept for copying.
bool StepReadHeader(TDecoder* D, const std::uint8_t* Data, std::size_t Size,
                    bool SaveMarkers = false);

// Feeds every row of Pixels (24-bit, as the compressor's input) to a started compressor. Called
// from step functions: it may longjmp, and holds only trivially destructible locals.
void WriteScanlines(jpeg_compress_struct& Info, const TGXPixels& Pixels);

// The example tables of the JPEG standard (Annex K), natural order, as libjpeg scales them.
extern const std::uint16_t kStandardLuminance[DCTSIZE2];
extern const std::uint16_t kStandardChrominance[DCTSIZE2];

using TTable = std::array<std::uint16_t, DCTSIZE2>;

// A standard table at an IJG quality, as jpeg_set_quality makes it (baseline: at most 255).
TTable ScaledTable(const std::uint16_t (&Base)[DCTSIZE2], int Quality);
// The IJG quality whose scaled standard table is closest to Table (the higher one on ties).
int EstimateQuality(const TTable& Table, const std::uint16_t (&Base)[DCTSIZE2]);

} // namespace GXJpeg
