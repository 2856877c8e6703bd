#pragma once

#include "gxl/core/GXAlphaPlane.h"
#include "gxl/core/GXPixels.h"
#include "gxl/core/GXProgress.h"
#include "gxl/imaging/GXGPUtils.h"

#include <cstdint>
#include <vector>

// PNG writing on several threads. The rows are cut into horizontal bands; each band's rows are
// filtered (per row the filter whose output sums smallest, as libpng chooses) and deflated on a
// thread of its own, primed with the 32 KB of filtered data before it so that nothing is lost at
// the seams, and ended with a sync flush; the bands' deflate data run on as one zlib stream
// whose Adler-32 is put together from theirs. The bands do not depend on the number of threads,
// so the file is the same however many run.
struct TGXPngOptions {
    // zlib level: 4 packs photographs as tightly as libpng's usual 6 (its lazy matching gains
    // nothing on filtered photographs) in less than half the time.
    int Level = 4;
    int Threads = 0; // 0: every core
    // Rows of about this many bytes (before filtering) make a band.
    std::int64_t BandBytes = 1 << 20;
    // Dots per inch for the pHYs chunk (none when 0) and an ICC profile for iCCP (none when
    // empty).
    std::int32_t XDpi = 0, YDpi = 0;
    std::vector<std::uint8_t> IccProfile;
    // The pixels' opacity (of their size, from their top left): written as a fourth channel
    // when given.
    const TGXAlphaPlane* Alpha = nullptr;
    // Told on the calling thread as bands are done.
    TGXProgress Progress;
};

// Pixels (fmtBGR24) as an 8-bit RGB PNG file, or RGBA with Options.Alpha.
TGXCodecResult GXEncodePngFile(const TGXPixels& Pixels, const TGXPngOptions& Options,
                               std::vector<std::uint8_t>& Encoded);
