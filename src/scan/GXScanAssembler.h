#pragma once

// Scanned pictures put together from the lines a device sends.
#include "gxl/core/GXPixels.h"
#include "scan/GXScanner.h"

#include <cstdint>
#include <memory>
#include <sane/sane.h>

// How the samples of one scan line are laid out.
enum class TGXScanFrame { Gray, RGB, Red, Green, Blue };

// Converts the first Width pixels of Line into Row. Samples are Depth (1, 8 or 16) bits,
// 16-bit ones in host byte order and rounded to 8 bits; 1-bit ones packed from the high bit,
// with 1 black for Gray and full intensity otherwise. Gray and RGB fill every channel; Red,
// Green and Blue fill their own only. Line holds at least Width × samples × Depth bits.
void GXConvertScanLine(const std::uint8_t* Line, TGXScanFrame Frame, int Depth, std::int32_t Width,
                       TBGRPixel* Row);

// Whether a picture of Width × Lines (-1: unknown) goes beyond Limit pixels.
bool GXExceedsScanLimit(std::int64_t Width, std::int64_t Lines, std::int64_t Limit);

// Puts the picture together from the frames' data as it arrives, checking every size the
// device reports before memory is asked for or a row is written.
class TGXScanAssembler {
public:
    explicit TGXScanAssembler(std::int64_t PixelLimit) : FPixelLimit(PixelLimit) {}

    // Gets ready for frame number Index described by Parameters.
    TGXScanResult BeginFrame(const SANE_Parameters& Parameters, int Index);
    // Takes the next Count bytes of the frame.
    TGXScanResult Feed(const std::uint8_t* Data, std::size_t Count);
    // The part of this frame done: exact when the height is known, else creeping towards 1.
    double FrameFraction() const;
    bool ChannelFrames() const;
    // Cuts the picture to the rows that came and hands it over.
    TGXScanResult Finish(TGXPixelBuffer& Out);

private:
    TGXScanResult StoreLine();

    std::int64_t FPixelLimit;
    TGXPixelBuffer FPicture;
    std::unique_ptr<std::uint8_t[]> FLine;
    std::size_t FLineBytes = 0;
    std::size_t FFilled = 0;
    TGXScanFrame FFrame = TGXScanFrame::Gray;
    int FDepth = 8;
    std::int32_t FWidth = 0;
    std::int64_t FLines = 0;     // as reported; -1 when unknown
    std::int64_t FRow = 0;       // rows of this frame so far
    std::int64_t FFirstRows = 0; // rows of the first frame, once it has ended
    std::int64_t FRowsKept = 0;  // most rows of any frame
};
