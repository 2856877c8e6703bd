#pragma once

// The codec layer's parts, one per library; GXGPUtils.cpp puts them together.
#include "gxl/imaging/GXGPUtils.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace GXCodec {

using TBytes = std::span<const std::uint8_t>;

// The format whose signature starts Data: gxfJPEG, gxfTIFF, gxfPNG, gxfBMP or gxfOther.
std::int32_t DetectFormat(TBytes Data);

// Refuses sizes that are empty or beyond Options.MaxPixels, before anything is allocated.
TGXCodecResult CheckSize(std::int64_t Width, std::int64_t Height, const TGXDecodeOptions& Options);
// Pixels made Width × Height fmtBGR24, or OutOfMemory.
TGXCodecResult Allocate(TGXPixelBuffer& Pixels, std::int32_t Width, std::int32_t Height);
// A pixel with straight alpha over white.
inline std::uint8_t OverWhite(unsigned Colour, unsigned Alpha) {
    return GXOverWhite(Colour, Alpha);
}
// A colour multiplied by its opacity made straight again, rounded (0 where fully transparent).
inline std::uint8_t Unpremultiply(unsigned Colour, unsigned Alpha) {
    return Alpha == 0
               ? 0
               : static_cast<std::uint8_t>(std::min(255u, (Colour * 255 + Alpha / 2) / Alpha));
}
// Alpha made Width × Height, or OutOfMemory.
TGXCodecResult AllocateAlpha(TGXAlphaPlane& Alpha, std::int32_t Width, std::int32_t Height);
// A 16-bit sample to 8 bits, rounded.
inline std::uint8_t To8Bits(unsigned Sample) {
    return static_cast<std::uint8_t>((Sample * 255 + 32767) / 65535);
}

// Decoders fill Info from the header, then re-size Pixels and write the rows straight into it.
// Those of formats with transparency composite it on white, or, given an Alpha to fill, leave
// the colours straight and fill it (only when the picture has an opacity).
TGXCodecResult ProbeJpeg(TBytes Data, TGXPictureInfo& Info);
TGXCodecResult DecodeJpeg(TBytes Data, TGXPixelBuffer& Pixels, TGXPictureInfo& Info,
                          const TGXDecodeOptions& Options);
TGXCodecResult ProbePng(TBytes Data, TGXPictureInfo& Info);
TGXCodecResult DecodePng(TBytes Data, TGXPixelBuffer& Pixels, TGXPictureInfo& Info,
                         const TGXDecodeOptions& Options, TGXAlphaPlane* Alpha);
TGXCodecResult ProbeTiff(TBytes Data, TGXPictureInfo& Info, const TGXDecodeOptions& Options);
TGXCodecResult DecodeTiff(TBytes Data, TGXPixelBuffer& Pixels, TGXPictureInfo& Info,
                          const TGXDecodeOptions& Options, TGXAlphaPlane* Alpha);
TGXCodecResult ProbeBmp(TBytes Data, TGXPictureInfo& Info);
// Refuses an uncompressed BMP whose rows don't all fit in Data.
TGXCodecResult CheckBmpData(TBytes Data);
// Qt's readers: BMP and every format without a decoder of its own. Without Qt (the fuzzing
// build) they know no format.
TGXCodecResult ProbeQt(TBytes Data, TGXPictureInfo& Info);
TGXCodecResult DecodeQt(TBytes Data, TGXPixelBuffer& Pixels, TGXPictureInfo& Info,
                        const TGXDecodeOptions& Options, TGXAlphaPlane* Alpha);
void InitializeQt();
// The file name extensions of the formats Qt reads, lower case, without the dot.
std::vector<std::string> QtReadableExtensions();

// Encoders take fmtBGR24 pixels; Metadata (may be null) gives the resolution and the profile.
// PNG and TIFF write Alpha (may be null; of the pixels' size) as a fourth channel.
TGXCodecResult EncodeJpeg(const TGXPixels& Pixels, int Quality, const TGXMetadata* Metadata,
                          std::vector<std::uint8_t>& Encoded, const TGXProgress& Progress);
TGXCodecResult EncodePng(const TGXPixels& Pixels, const TGXAlphaPlane* Alpha,
                         const TGXMetadata* Metadata, std::vector<std::uint8_t>& Encoded,
                         const TGXProgress& Progress);
TGXCodecResult EncodeTiff(const TGXPixels& Pixels, const TGXAlphaPlane* Alpha,
                          const TGXMetadata* Metadata, std::vector<std::uint8_t>& Encoded,
                          const TGXProgress& Progress);
TGXCodecResult EncodeBmp(const TGXPixels& Pixels, const TGXMetadata* Metadata,
                         std::vector<std::uint8_t>& Encoded);

// exiv2: the items and blocks of a JPEG, PNG or TIFF file (resolution left alone), and their
// writing into a freshly encoded file of Width × Height pixels.
TGXCodecResult ReadMetadataItems(TBytes Data, TGXMetadata& Metadata);
TGXCodecResult WriteMetadataItems(std::vector<std::uint8_t>& Encoded, const TGXMetadata& Metadata,
                                  std::int32_t Width, std::int32_t Height);
void InitializeExiv2();

} // namespace GXCodec
