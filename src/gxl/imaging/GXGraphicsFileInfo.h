#pragma once

#include "gxl/core/GXFileFormats.h"
#include "gxl/core/GXTextLookup.h"

#include <cstdint>
#include <span>
#include <string>

// A few lines describing a picture file for the open dialog's preview: format, size, date and
// camera, each "label: value" with the labels in the user's language.
class TGXGraphicsFileInfo : public TGXFileInfo {
public:
    // Reads the file's header and metadata; the text stays empty when it is not a picture.
    // The labels come from Texts (English without it).
    explicit TGXGraphicsFileInfo(const std::string& FileName,
                                 const TGXTextLookup& Texts = GXDefaultText);
    // The same from the file's bytes already in memory; FormatName, when given, names the kind
    // of file instead of the picture format inside it (a project file holds a JPEG).
    TGXGraphicsFileInfo(const std::string& FileName, std::span<const std::uint8_t> Data,
                        const TGXTextLookup& Texts = GXDefaultText,
                        const std::string& FormatName = {});

    void GetDescription(std::string& Text) const override { Text = FText; }
    const std::string& Text() const { return FText; }
    // "JPEG", "TIFF", "PNG", "BMP", or empty for other formats.
    const std::string& FormatName() const { return FFormatName; }
    std::int32_t Width() const { return FWidth; }
    std::int32_t Height() const { return FHeight; }
    const std::string& Date() const { return FDate; }
    const std::string& Camera() const { return FCamera; }

private:
    void Describe(std::span<const std::uint8_t> Data, const TGXTextLookup& Texts,
                  const std::string& FormatName = {});

    std::string FText;
    std::string FFormatName;
    std::int32_t FWidth = 0;
    std::int32_t FHeight = 0;
    std::string FDate;
    std::string FCamera;
};
