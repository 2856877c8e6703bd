/*
 * Builds a short description of a picture from its bytes. GXProbePicture gives the format and
 * size, and GXReadMetadata gives the date and camera. Describe stores these in fields and joins
 * the non-empty ones into FText as localized "label: value" lines. If the file can't be read or
 * the probe fails, Describe sets nothing.
 */
#include "gxl/GXGraphicsFileInfo.h"

#include "app/GXLocalizer.h"
#include "gxl/GXGPUtils.h"

#include <vector>

namespace {

// Label texts of the lines.
constexpr std::int32_t kFormatLabel = 215;
constexpr std::int32_t kSizeLabel = 504;
constexpr std::int32_t kCameraLabel = 518;
constexpr std::int32_t kDateLabel = 519;

} // namespace

TGXGraphicsFileInfo::TGXGraphicsFileInfo(const std::string& FileName) {
    std::vector<std::uint8_t> data;
    if (GXReadPictureFile(FileName, data))
        Describe(data);
}

TGXGraphicsFileInfo::TGXGraphicsFileInfo(std::span<const std::uint8_t> Data) {
    Describe(Data);
}

void TGXGraphicsFileInfo::Describe(std::span<const std::uint8_t> Data) {
    TGXPictureInfo info;
    if (!GXProbePicture(Data, info))
        return;
    TGXMetadata metadata;
    GXReadMetadata(Data, metadata);
    FFormatName = GXFormatName(info.Format);
    FWidth = info.Width;
    FHeight = info.Height;
    FDate = metadata.GetText(GXTag::DateTime);
    const std::string make = metadata.GetText(GXTag::Make);
    // Make and Model are joined by a space only when Make is present: Make "X" and Model "Y" give
    // "X Y", while an empty Make gives just the model.
    FCamera = make + (make.empty() ? "" : " ") + metadata.GetText(GXTag::Model);

    const auto addLine = [this](std::int32_t Label, const std::string& Value) {
        if (Value.empty())
            return;
        if (!FText.empty())
            FText += '\n';
        // Lines are separated, not terminated: the first line adds no newline, so three non-empty
        // values give two newlines.
        FText += GetLocalString(Label) + ": " + Value;
    };
    addLine(kFormatLabel, FFormatName);
    // The size text is never empty, so this line appears after every successful probe, even as "0
    // x 0".
    addLine(kSizeLabel, std::to_string(FWidth) + " x " + std::to_string(FHeight));
    addLine(kDateLabel, FDate);
    addLine(kCameraLabel, FCamera);
}
