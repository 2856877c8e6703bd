/*
 * Builds one BGR24 picture from the raw lines of one or more scanner frames. BeginFrame checks
 * each frame's reported format, depth and sizes against the pixel limit and sizes the picture and
 * a one-line byte buffer. Feed collects bytes into that buffer and hands each full line to
 * StoreLine, which converts it into the next row. When the height is unknown, StoreLine grows the
 * picture by doubling. The three single-colour passes write the same rows, each filling only its
 * channel, and Finish trims the picture to the most rows any frame sent and swaps it out. The
 * calls must come as BeginFrame, Feed as often as needed, then the next BeginFrame, and Finish
 * once at the end.
 */
#include "scan/GXScanAssembler.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string>

namespace {

// Rows first made room for when the device can't tell the height.
constexpr std::int64_t kFirstUnknownRows = 256;

TGXScanResult Fail(TGXScanStatus Status, std::string Message) {
    return TGXScanResult::Fail(Status, std::move(Message));
}

TGXScanResult TooLarge() {
    return Fail(TGXScanStatus::TooLarge, "The scan would be larger than the program can hold");
}

// Index counts samples, not bytes. For 16 bits the byte offset is twice the index. For 1 bit,
// index 10 is bit 5 of byte 1, counting from the high bit.
template <int Depth> std::uint8_t SampleAt(const std::uint8_t* Line, std::int64_t Index) {
    if constexpr (Depth == 8) {
        return Line[Index];
    } else if constexpr (Depth == 16) {
        std::uint16_t value = 0;
        std::memcpy(&value, Line + 2 * Index, sizeof value);
        // Scales 0..65535 to 0..255, rounding to nearest: 65535 gives 255, 128 gives 0 and 129
        // gives 1. The memcpy reads the sample without relying on its alignment.
        return static_cast<std::uint8_t>((std::uint32_t{value} * 255 + 32767) / 65535);
    } else {
        return (Line[Index >> 3] >> (7 - (Index & 7))) & 1 ? 255 : 0;
    }
}

// Gray and RGB set every channel. The single-colour frames leave the other two untouched, so three
// passes over the same row add up to one colour pixel.
template <int Depth>
void ConvertLine(const std::uint8_t* Line, TGXScanFrame Frame, std::int32_t Width, TBGRPixel* Row) {
    switch (Frame) {
    case TGXScanFrame::Gray:
        for (std::int32_t x = 0; x < Width; ++x) {
            std::uint8_t value = SampleAt<Depth>(Line, x);
            if constexpr (Depth == 1)
                value = static_cast<std::uint8_t>(255 - value); // a set bit is black
            Row[x] = {value, value, value};
        }
        break;
    case TGXScanFrame::RGB:
        for (std::int32_t x = 0; x < Width; ++x) {
            // Samples of one RGB pixel sit next to each other, so pixel x starts at sample 3x;
            // 64-bit arithmetic keeps this from overflowing for wide lines.
            const std::int64_t i = std::int64_t{x} * 3;
            Row[x].R = SampleAt<Depth>(Line, i);
            Row[x].G = SampleAt<Depth>(Line, i + 1);
            Row[x].B = SampleAt<Depth>(Line, i + 2);
        }
        break;
    case TGXScanFrame::Red:
        for (std::int32_t x = 0; x < Width; ++x)
            Row[x].R = SampleAt<Depth>(Line, x);
        break;
    case TGXScanFrame::Green:
        for (std::int32_t x = 0; x < Width; ++x)
            Row[x].G = SampleAt<Depth>(Line, x);
        break;
    case TGXScanFrame::Blue:
        for (std::int32_t x = 0; x < Width; ++x)
            Row[x].B = SampleAt<Depth>(Line, x);
        break;
    }
}

bool IsChannelFrame(TGXScanFrame Frame) {
    return Frame != TGXScanFrame::Gray && Frame != TGXScanFrame::RGB;
}

} // namespace

// Width alone is checked first, which also covers an unknown height (-1); the product is only
// formed for a known height. For example, 5000 × 30000 is 150 million and goes beyond a limit of
// 100 million.
bool GXExceedsScanLimit(std::int64_t Width, std::int64_t Lines, std::int64_t Limit) {
    return Width > Limit || (Lines > 0 && Width * Lines > Limit);
}

void GXConvertScanLine(const std::uint8_t* Line, TGXScanFrame Frame, int Depth, std::int32_t Width,
                       TBGRPixel* Row) {
    switch (Depth) {
    case 1:
        ConvertLine<1>(Line, Frame, Width, Row);
        break;
    case 8:
        ConvertLine<8>(Line, Frame, Width, Row);
        break;
    case 16:
        ConvertLine<16>(Line, Frame, Width, Row);
        break;
    // Other depths leave Row unchanged; BeginFrame never lets one through.
    default:
        break;
    }
}

bool TGXScanAssembler::ChannelFrames() const {
    return IsChannelFrame(FFrame);
}

// A frame that fails any check returns before the frame, depth, width, line count and row counters
// are replaced. For example, 1000 RGB pixels at 16 bits need (1000 × 3 × 16 + 7) / 8 = 6000 bytes
// per line. Padding up to 6000 more bytes is then accepted, since the cap is the larger of the
// line's own size and 65536.
TGXScanResult TGXScanAssembler::BeginFrame(const SANE_Parameters& Parameters, int Index) {
    TGXScanFrame frame = TGXScanFrame::Gray;
    int channels = 1;
    switch (Parameters.format) {
    case SANE_FRAME_GRAY:
        break;
    case SANE_FRAME_RGB:
        frame = TGXScanFrame::RGB;
        channels = 3;
        break;
    case SANE_FRAME_RED:
        frame = TGXScanFrame::Red;
        break;
    case SANE_FRAME_GREEN:
        frame = TGXScanFrame::Green;
        break;
    case SANE_FRAME_BLUE:
        frame = TGXScanFrame::Blue;
        break;
    default:
        return Fail(TGXScanStatus::Unsupported, "The scanner sends a kind of picture this "
                                                "program does not read");
    }
    const int depth = Parameters.depth;
    if (depth != 1 && depth != 8 && depth != 16)
        return Fail(TGXScanStatus::Unsupported,
                    "The scanner's depth of " + std::to_string(depth) + " bits is not supported");
    const std::int64_t width = Parameters.pixels_per_line;
    const std::int64_t lines = Parameters.lines;
    const std::int64_t lineBytes = Parameters.bytes_per_line;
    if (width <= 0 || lineBytes <= 0 || lines == 0 || lines < -1)
        return Fail(TGXScanStatus::BadData, "The scanner reported an impossible picture size");
    // Lines may carry some padding, never less than their pixels.
    const std::int64_t needed = (width * channels * depth + 7) / 8;
    // Padding is capped at the larger of the line's own size and 64 KiB, so an absurd line length
    // is refused before the line buffer is allocated.
    if (lineBytes < needed || lineBytes - needed > std::max<std::int64_t>(needed, 65536))
        return Fail(TGXScanStatus::BadData, "The scanner reported a line length that does not "
                                            "match its pixels");
    if (GXExceedsScanLimit(width, lines, FPixelLimit))
        return TooLarge();

    if (Index > 0) {
        // Only the three single-colour passes come in several frames, all of one size.
        if (!IsChannelFrame(FFrame) || !IsChannelFrame(frame) || Index > 2)
            return Fail(TGXScanStatus::BadData, "The scanner sent an unexpected pass");
        if (width != FWidth || lines != FLines || depth != FDepth)
            return Fail(TGXScanStatus::BadData, "The scanner changed the picture size between "
                                                "passes");
        // The first frame's row count is taken at the start of the second one. FrameFraction then
        // uses it to measure later passes whose height was never reported.
        if (FFirstRows == 0)
            FFirstRows = FRow;
    } else {
        // With an unknown height the picture starts at 256 rows, or fewer if the limit allows
        // fewer. This is at least one row, as the width is already known to be within the limit.
        const std::int64_t rows =
            lines > 0 ? lines : std::min(kFirstUnknownRows, FPixelLimit / width);
        if (!FPicture.SetFormatAndBounds(fmtBGR24,
                                         TGXRect::FromSize(0, 0, static_cast<std::int32_t>(width),
                                                           static_cast<std::int32_t>(rows))))
            return Fail(TGXScanStatus::NoMemory, "There is not enough memory for the scan");
    }
    // The line buffer is only reallocated when the line length changes. After a failed allocation
    // the length is set to zero, so the next frame tries again.
    if (static_cast<std::size_t>(lineBytes) != FLineBytes) {
        FLine.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(lineBytes)]);
        if (!FLine) {
            FLineBytes = 0;
            return Fail(TGXScanStatus::NoMemory, "There is not enough memory for the scan");
        }
        FLineBytes = static_cast<std::size_t>(lineBytes);
    }
    FFrame = frame;
    FDepth = depth;
    FWidth = static_cast<std::int32_t>(width);
    FLines = lines;
    FRow = 0;
    FFilled = 0;
    return {};
}

// Only valid after a successful BeginFrame. A chunk may end mid-line or span several lines;
// FFilled carries a partial line over to the next call.
TGXScanResult TGXScanAssembler::Feed(const std::uint8_t* Data, std::size_t Count) {
    while (Count > 0) {
        // Copies no more than what completes the current line, so each StoreLine sees exactly one
        // line.
        const std::size_t part = std::min(Count, FLineBytes - FFilled);
        std::memcpy(FLine.get() + FFilled, Data, part);
        FFilled += part;
        Data += part;
        Count -= part;
        if (FFilled == FLineBytes) {
            FFilled = 0;
            if (TGXScanResult result = StoreLine(); !result)
                return result;
        }
    }
    return {};
}

// Rows beyond a known height are ignored rather than treated as an error.
TGXScanResult TGXScanAssembler::StoreLine() {
    if (FLines > 0 && FRow >= FLines)
        return {}; // more than announced: dropped
    if (FRow >= FPicture.Height()) {
        // Only when the height is unknown: double the room, within the limit.
        const std::int64_t limitRows = FPixelLimit / FWidth;
        if (FRow >= limitRows)
            return TooLarge();
        // The room doubles but never goes beyond the limit. For example, width 1000 and a limit of
        // 100 million allow 100000 rows, so row 256 grows the picture to 512 rows. In later passes
        // of a three-pass scan the rows already exist, so no growth is needed until a pass runs
        // longer than the first.
        const std::int64_t rows = std::min(limitRows, std::max<std::int64_t>(FRow + 1, FRow * 2));
        if (rows > std::numeric_limits<std::int32_t>::max() ||
            !FPicture.SetBounds(TGXRect::FromSize(0, 0, FWidth, static_cast<std::int32_t>(rows)),
                                true))
            return Fail(TGXScanStatus::NoMemory, "There is not enough memory for the scan");
    }
    GXConvertScanLine(FLine.get(), FFrame, FDepth, FWidth,
                      &FPicture.Pixel(0, static_cast<std::int32_t>(FRow)));
    ++FRow;
    // Passes of different lengths keep the longest, so Finish keeps every row some pass wrote.
    FRowsKept = std::max(FRowsKept, FRow);
    return {};
}

double TGXScanAssembler::FrameFraction() const {
    const double row = static_cast<double>(FRow);
    if (FLines > 0)
        return row / static_cast<double>(FLines);
    if (FFirstRows > 0)
        return std::min(1.0, row / static_cast<double>(FFirstRows));
    // Before any height is known, the fraction approaches 1 without reaching it. With width 1000,
    // row 1000 gives 0.5 and row 3000 gives 0.75.
    return row / (row + FWidth);
}

// A scan in which no line arrived at all is refused. Out receives the picture through a swap,
// leaving the assembler with Out's old contents.
TGXScanResult TGXScanAssembler::Finish(TGXPixelBuffer& Out) {
    if (FRowsKept == 0)
        return Fail(TGXScanStatus::BadData, "The scanner sent no picture");
    if (FRowsKept < FPicture.Height() &&
        !FPicture.SetBounds(TGXRect::FromSize(0, 0, FWidth, static_cast<std::int32_t>(FRowsKept)),
                            true))
        return Fail(TGXScanStatus::NoMemory, "There is not enough memory for the scan");
    Out.Swap(FPicture);
    return {};
}
