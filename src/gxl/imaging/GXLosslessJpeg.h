#pragma once

// Saving an opened JPEG photograph again without losing more than the edits cost: every part of
// the picture the user did not change keeps the source's DCT coefficients bit for bit, so opening
// and saving a JPEG without edits gives the same pixels, and a small repair re-encodes only the
// 8 × 8 / 16 × 16 blocks (MCUs) it touched.
//
// One object per open document. It keeps the source file's bytes and its coefficients (through
// libjpeg-turbo's coefficient API), follows the document's whole-picture operations (flips,
// quarter turns, crops, resizes) as a geometry, and at every save encodes the document's pixels
// once with the source's quantisation tables and sampling, then takes for each MCU of the result
// either the (transformed) source coefficients or the new ones. Source coefficients are taken only
// where that is provably identical to the document's pixels:
//  - the document's picture window lies on the source's (transformed) MCU grid, so that an output
//    MCU covers exactly one source MCU,
//  - every visible pixel of the output MCU maps to a pixel inside the source picture (an edge MCU
//    whose padding would become visible is never reused), and
//  - every visible pixel of the output MCU equals the decoded source pixel it maps to.
// Otherwise the MCU takes the blocks of the new encode. So the file always shows the document's
// current pixels, up to ordinary JPEG quantisation in the changed MCUs, for any sequence of
// operations; when the grid does not line up the result is simply a full re-encode with the
// source's tables. Only chroma upsampling ("fancy upsampling") lets decoded pixels next to a
// changed MCU or next to a new picture edge move by a fraction of the chroma difference, as any
// re-encode does; a quarter turn may also move pixels by ±1 (the integer inverse DCT is not
// exactly symmetric under transposition), while the coefficients stay bit-identical.
//
// Supported sources: 8-bit baseline, extended or progressive (Huffman or arithmetic coded) JPEG
// with 1 (grey) or 3 (YCbCr) components and any integral sampling. Anything else (CMYK, YCCK,
// RGB-coded, 12-bit, lossless, progressive files that never complete their low coefficients, which
// libjpeg shows smoothed) is not loaded: the caller then uses the general codec.
//
// Grey sources: the decoded pixels are grey RGB. While every current pixel is grey the file stays
// a one-component JPEG; once the document holds colour, the file becomes YCbCr 4:4:4 whose Y blocks
// of unchanged MCUs are the source's and whose Cb/Cr blocks there are zero (exactly grey).
//
// Memory: the source bytes plus the coefficients, 2 bytes per coefficient: a 24-megapixel 4:2:0
// photograph holds 36 M coefficients = 72 MB (4:4:4: 144 MB) besides its file. A save needs for a
// while the decoded source pixels (3 bytes a pixel, freed before the new encode) or the new
// encode's coefficients, never both.
//
// libjpeg's errors never leave this class: every libjpeg call runs in a small step function with a
// setjmp, and every library object is destroyed on every path.
#include "gxl/core/GXProgress.h"
#include "gxl/imaging/GXGPUtils.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class TGXLosslessJpeg {
public:
    // What the last Encode did, for tests and tools.
    struct TStatistics {
        std::int64_t ReusedMcus = 0;  // output MCUs that kept the source's coefficients
        std::int64_t EncodedMcus = 0; // output MCUs taken from the new encode
        bool GridAligned = false;     // the window lay on the source's MCU grid
        int Components = 0;           // components of the file written
    };

    TGXLosslessJpeg();
    ~TGXLosslessJpeg();
    TGXLosslessJpeg(const TGXLosslessJpeg&) = delete;
    TGXLosslessJpeg& operator=(const TGXLosslessJpeg&) = delete;

    // Reads a JPEG from a file or from memory (the bytes are copied). Any failure, a file that is
    // not a JPEG, or a JPEG variant not supported above leaves the object unloaded and returns the
    // reason (NotAPicture, Damaged, TooLarge, OutOfMemory, Unsupported). The geometry starts as
    // the source's own: Width() × Height() of the source, no transform.
    TGXCodecResult LoadFromFile(const std::string& FileName);
    TGXCodecResult LoadFromMemory(std::span<const std::uint8_t> Data,
                                  const TGXProgress& Progress = {});
    bool IsLoaded() const;
    // The loaded file's data was missing or corrupt somewhere: libjpeg made up the blocks it
    // could not decode (grey, or left over from an earlier scan).
    bool Incomplete() const;
    void Unload();

    // Size and MCU size in pixels of the current geometry (after turns, flips and SetRect);
    // 0 when unloaded.
    std::int32_t Width() const;
    std::int32_t Height() const;
    std::int32_t McuWidth() const;
    std::int32_t McuHeight() const;
    // True while no operation has changed the geometry since loading.
    bool IsUntransformed() const;

    // Re-sizes Pixels to the source picture and fills it with the decoded source pixels
    // (fmtBGR24), exactly as GXDecodePicture decodes the same file. Only before any geometry
    // operation (Unsupported otherwise); on failure Pixels is left empty.
    TGXCodecResult ReadPixels(TGXPixelBuffer& Pixels, const TGXProgress& Progress = {}) const;

    // Whole-picture operations, mirrored from the document.
    void FlipHorizontal();
    void FlipVertical();
    void RotateLeft();  // 90° counter-clockwise
    void RotateRight(); // 90° clockwise
    // The new picture window in the current geometry, relative to the current window's origin:
    // after a crop SetRect(Left, Top, Left + width, Top + height) (reuse needs Left and Top on the
    // MCU grid), after a resize SetRect(0, 0, newWidth, newHeight). The window may reach beyond
    // the source; nothing is reused there. An empty or inverted rectangle makes an empty window.
    void SetRect(std::int32_t Left, std::int32_t Top, std::int32_t Right, std::int32_t Bottom);

    // The source's quantisation, as IJG-style quality estimates (1..100, the quality whose scaled
    // standard table is closest to the file's): bits 0-15 the luminance table's (component 0),
    // bits 16-31 the chrominance table's (component 1; 0 for a grey source). 0 when unloaded.
    std::int32_t GetSourceParams() const;
    static std::int32_t LuminanceQuality(std::int32_t Params) { return Params & 0xFFFF; }
    static std::int32_t ChrominanceQuality(std::int32_t Params) { return (Params >> 16) & 0xFFFF; }

    // Encodes Pixels (fmtBGR24, exactly Width() × Height()) into Encoded as described at the
    // top. The source's COM, APP2 (ICC) and other APPn markers travel along, except JFIF/JFXX
    // APP0 (the encoder writes JFIF), APP14 Adobe and APP2 MPF (it describes images that are not
    // copied). Without Metadata the source's APP1 (EXIF, XMP) and APP13 (IPTC) travel unchanged and
    // the JFIF resolution is the source's (swapped by quarter turns). With Metadata they are
    // dropped, its resolution goes into JFIF, its colour profile replaces the source's, and then
    // GXCodec::WriteMetadataItems writes its items, IPTC and XMP, as the general codec does.
    TGXCodecResult Encode(const TGXPixels& Pixels, const TGXMetadata* Metadata,
                          std::vector<std::uint8_t>& Encoded,
                          const TGXProgress& Progress = {}) const;
    // Encode, then replace FileName atomically (a failure leaves an existing file as it was).
    TGXCodecResult SaveToFile(const std::string& FileName, const TGXPixels& Pixels,
                              const TGXMetadata* Metadata) const;

    const TStatistics& LastStatistics() const { return FStatistics; }

    // The current geometry: window pixel (x, y) shows source pixel A·(x, y) + B (source pixels
    // as stored in the file); the window is Width × Height. A is a signed permutation matrix.
    struct TGeometry {
        std::int32_t A[2][2] = {{1, 0}, {0, 1}};
        std::int64_t B[2] = {0, 0};
        std::int32_t Width = 0;
        std::int32_t Height = 0;
        // A quarter turn: window x runs along the source's y.
        bool Swapped() const { return A[0][0] == 0; }
    };
    const TGeometry& Geometry() const { return FGeometry; }

    struct TSource; // the loaded file; defined in the .cpp

private:
    TGXCodecResult Load(std::vector<std::uint8_t>&& Bytes, const TGXProgress& Progress);
    // Right-composes the geometry with Window ↦ M·Window + C; the window becomes NewW × NewH.
    void Compose(const std::int32_t (&M)[2][2], std::int64_t Cx, std::int64_t Cy,
                 std::int32_t NewWidth, std::int32_t NewHeight);

    std::unique_ptr<TSource> FSource;
    TGeometry FGeometry;
    mutable TStatistics FStatistics;
};
