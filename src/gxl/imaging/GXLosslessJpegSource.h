#pragma once

// What the reading and the writing half of the lossless JPEG component share: the loaded file
// and the step functions over libjpeg's coefficient arrays. Step functions hold only trivially
// destructible locals: libjpeg's errors longjmp back into them (see GXJpegSupport.h).
#include "gxl/imaging/GXJpegSupport.h"
#include "gxl/imaging/GXLosslessJpeg.h"

#include <cstdint>
#include <jpeglib.h>
#include <vector>

struct TGXLosslessJpeg::TSource {
    struct TComponent {
        int H = 1, V = 1;         // blocks per source MCU
        JDIMENSION ArrayRows = 0; // rows of the coefficient array (whole MCUs)
        std::vector<JBLOCKROW> Rows;
        GXJpeg::TTable Table{}; // the quantisation the coefficients were decoded with
    };

    std::vector<std::uint8_t> Bytes;
    GXJpeg::TDecoder Decoder; // kept alive: it owns the coefficient arrays and the saved markers
    std::vector<TComponent> Components;
    std::int32_t Width = 0, Height = 0;
    std::int32_t McuWidth = 8, McuHeight = 8; // in pixels
    bool Progressive = false;
    bool Incomplete = false; // data was missing or corrupt: some blocks are made up
    std::int32_t Params = 0;
};

namespace GXLossless {

// A libjpeg failure as a result: running out of memory says so; any other error is Usual, What
// followed by libjpeg's message.
TGXCodecResult ErrorResult(const GXJpeg::TJpegError& Error, TGXCodecStatus Usual, const char* What);
// Reads the whole file's coefficients into D->Arrays (at most MaxMemory bytes when positive).
bool StepReadCoefficients(GXJpeg::TDecoder* D, long MaxMemory);
// The row pointers of a component's coefficient array. libjpeg-turbo's memory manager has no
// backing store: a realised array lies wholly in memory and its rows never move, so they can be
// used directly until the decoder is destroyed.
bool StepRowPointers(GXJpeg::TDecoder* D, int Component, JBLOCKROW* Rows, JDIMENSION Count,
                     bool Writable);

} // namespace GXLossless
