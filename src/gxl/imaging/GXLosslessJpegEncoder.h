#pragma once

#include "gxl/imaging/GXLosslessJpegSource.h"

#include <array>
#include <cstdint>
#include <vector>

// The writing half of the lossless JPEG component: the current pixels become a JPEG file with
// the source's tables and sampling, and every MCU whose pixels are unchanged keeps the source's
// (turned, flipped) coefficients. The steps:
//   1. which MCUs are unchanged (against the source decoded afresh);
//   2. the merged coefficients: either the source's own, with only the band of MCU rows holding
//      changes encoded anew (an unturned, uncropped picture), or the whole picture encoded once
//      with the unchanged MCUs' blocks taken from the source;
//   3. the final file: the merged coefficients, the source's markers and the metadata.
class TGXLosslessJpegEncoder {
public:
    using TSource = TGXLosslessJpeg::TSource;
    using TGeometry = TGXLosslessJpeg::TGeometry;

    // How the coefficients of a source block land in an output block: output[Index[k]] =
    // Sign[k] · source[k] for the natural index k.
    struct TBlockTransform {
        std::array<std::uint8_t, DCTSIZE2> Index{};
        std::array<std::int8_t, DCTSIZE2> Sign{};
    };

    // The output file's layout.
    struct TPlan {
        std::int32_t Width = 0, Height = 0;
        int Components = 0;
        J_COLOR_SPACE Space = JCS_YCbCr;
        int H[3] = {1, 1, 1}, V[3] = {1, 1, 1};
        int Slot[3] = {0, 0, 0};
        bool HasTable[NUM_QUANT_TBLS] = {};
        GXJpeg::TTable Tables[NUM_QUANT_TBLS]{};
        std::int32_t McuWidth = 8, McuHeight = 8;
        std::int64_t McusX = 0, McusY = 0;
    };

    // Pixels (fmtBGR24) are exactly Geometry's size.
    // Progress is told how far the steps have come.
    TGXLosslessJpegEncoder(const TSource& Source, const TGeometry& Geometry,
                           const TGXPixels& Pixels, const TGXProgress& Progress = {});

    TGXCodecResult Encode(const TGXMetadata* Metadata, std::vector<std::uint8_t>& Encoded,
                          TGXLosslessJpeg::TStatistics& Statistics);

private:
    using TBlockRows = std::vector<std::vector<JBLOCKROW>>;
    // Pixels per block of a component, in the output and in the source.
    struct TDims {
        bool FromSource = false; // false: chroma added to a grey source
        std::int32_t BlockWidth = 8, BlockHeight = 8, SourceBlockWidth = 8, SourceBlockHeight = 8;
    };

    // 1.
    TGXCodecResult MarkUnchangedMcus();
    const JCOEF* SourceBlock(std::size_t C, std::int64_t Mx, std::int64_t My, int I, int J) const;
    bool Kept(std::int64_t Mx, std::int64_t My) const {
        return !FReuse.empty() && FReuse[static_cast<std::size_t>(My * FPlan.McusX + Mx)];
    }
    // 2.
    bool InPlace() const;
    TGXCodecResult MergeInPlace(GXJpeg::TDecoder& Merged, TBlockRows& Rows) const;
    TGXCodecResult MergeTransformed(GXJpeg::TDecoder& Merged, TBlockRows& Rows) const;
    TGXCodecResult BlockRows(GXJpeg::TDecoder& Decoder, std::int64_t McuRows,
                             TBlockRows& Rows) const;
    // Pixels encoded with Layout's tables and sampling, read back as coefficients.
    TGXCodecResult EncodeToCoefficients(const TGXPixels& Pixels, const TPlan& Layout,
                                        GXJpeg::TDecoder& Decoder) const;
    // 3.
    TGXCodecResult Write(GXJpeg::TDecoder& Merged, const TGXMetadata* Metadata,
                         std::vector<std::uint8_t>& Encoded) const;

    const TSource& FSource;
    const TGeometry& FGeometry;
    const TGXPixels& FPixels;
    const TGXProgress& FProgress;
    TBlockTransform FTransform;
    TPlan FPlan;
    std::vector<TDims> FDims;
    // One byte per output MCU, rows of MCUs: 1 where the source's blocks are kept. Empty when
    // the window is not on the source's MCU grid.
    std::vector<std::uint8_t> FReuse;
};
