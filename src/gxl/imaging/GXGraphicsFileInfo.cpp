/*
 * Builds the preview description of a picture file from its bytes, which are either read from disk
 * or handed in. Describe checks the header and stops if the bytes are not a picture, leaving every
 * field empty. Otherwise it reads the metadata, fills the format, size, date and camera fields,
 * and joins the non-empty ones into FText as "label: value" lines, in that order.
 */
#include "gxl/imaging/GXGraphicsFileInfo.h"

#include "gxl/imaging/GXGPUtils.h"

#include <vector>

namespace {

// Label texts of the lines.
struct TLabel {
    std::int32_t Id;
    const char* Default;
};
constexpr TLabel kFormatLabel{215, "Format"};
constexpr TLabel kSizeLabel{504, "Dimensions"};
constexpr TLabel kCameraLabel{518, "Camera"};
constexpr TLabel kDateLabel{519, "Date"};

} // namespace

TGXGraphicsFileInfo::TGXGraphicsFileInfo(const std::string& FileName, const TGXTextLookup& Texts)
    : TGXFileInfo(FileName) {
    std::vector<std::uint8_t> data;
    // If the file can't be read, Describe never runs, so the text stays empty and the size stays 0
    // × 0.
    if (GXReadPictureFile(FileName, data))
        Describe(data, Texts);
}

TGXGraphicsFileInfo::TGXGraphicsFileInfo(const std::string& FileName,
                                         std::span<const std::uint8_t> Data,
                                         const TGXTextLookup& Texts,
                                         const std::string& FormatName)
    : TGXFileInfo(FileName) {
    Describe(Data, Texts, FormatName);
}

void TGXGraphicsFileInfo::Describe(std::span<const std::uint8_t> Data,
                                   const TGXTextLookup& Texts, const std::string& FormatName) {
    TGXPictureInfo info;
    if (!GXProbePicture(Data, info))
        return;
    TGXMetadata metadata;
    GXReadMetadata(Data, metadata);
    // A non-empty FormatName from the caller takes the place of the name of the format that was
    // found in the data.
    FFormatName = FormatName.empty() ? GXFormatName(info.Format) : FormatName;
    FWidth = info.Width;
    FHeight = info.Height;
    FDate = metadata.GetText(GXTag::DateTime);
    const std::string make = metadata.GetText(GXTag::Make);
    // The make and the model are separated by a space only when there is a make. With neither, the
    // camera is empty and its line is left out.
    FCamera = make + (make.empty() ? "" : " ") + metadata.GetText(GXTag::Model);

    // Empty values add no line. A newline goes only between lines, so the text has no leading or
    // trailing newline.
    const auto addLine = [&](const TLabel& Label, const std::string& Value) {
        if (Value.empty())
            return;
        if (!FText.empty())
            FText += '\n';
        FText += Texts(Label.Id, Label.Default) + ": " + Value;
    };
    addLine(kFormatLabel, FFormatName);
    // This value is never empty, so a picture always gets a size line, even "0 x 0".
    addLine(kSizeLabel, std::to_string(FWidth) + " x " + std::to_string(FHeight));
    addLine(kDateLabel, FDate);
    addLine(kCameraLabel, FCamera);
}
