#pragma once

#include "editor/GXEditor.h"
#include "gxl/core/GXProgress.h"
#include "gxl/imaging/GXGPUtils.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class TGXGraphicsDocument;
class TGXMetadata;
class TGXPixels;

// The picture formats of the graphics editor: JPEG, TIFF, PNG, BMP and the project format
// (a JPEG whose first 16 bytes are masked), plus the exchange file of host programs. JPEG and
// project files opened through the lossless JPEG component are saved through it again.
class TGXGraphicsFormats : public TGXDocumentFormats {
public:
    static constexpr std::int32_t kJpeg = 0;
    static constexpr std::int32_t kTiff = 1;
    static constexpr std::int32_t kPng = 2;
    static constexpr std::int32_t kBmp = 3;
    static constexpr std::int32_t kProject = 4;
    // A document that came from a host program's exchange file.
    static constexpr std::int32_t kExchange = -1;
    // A picture the codec layer read that is none of the five (GIF, WebP...): Save As offers
    // every format and preselects none.
    static constexpr std::int32_t kOther = 5;
    static constexpr std::int32_t kDefaultJpegQuality = 80;

    // Asks for the JPEG quality, starting from Quality; false when cancelled.
    using TQualityQuery = std::function<bool(std::int32_t& Quality)>;

    TGXGraphicsFormats();

    std::int32_t FormatCount() const override { return 5; }
    const TGXFileFormatInfo* GetFormat(std::int32_t Index) const override;
    bool GetFileInfo(const std::string& FileName, std::unique_ptr<TGXFileInfo>& Info) override;
    bool GetThumbnail(const std::string& FileName, std::int32_t Width, std::int32_t Height,
                      std::unique_ptr<TGXThumbnail>& Thumbnail) override;

    bool LoadDocument(TGXDocument& Document, const QString& FileName,
                      std::int32_t& FormatId) override;
    bool SaveDocument(TGXDocument& Document, const QString& FileName,
                      std::int32_t FormatId) override;
    bool CanSave(std::int32_t) const override { return true; }
    // What saving Document as FormatId loses: its transparency (JPEG, BMP, project files) and
    // the bits of a source of more than 8 bits a sample.
    TGXSaveLosses SaveLosses(const TGXGraphicsDocument& Document, std::int32_t FormatId) const;
    QString SaveNote(TGXDocument& Document, std::int32_t FormatId) const override;
    // The losses in one line of English for the error stream of scripted runs; empty when none.
    std::string SaveNoteInEnglish(const TGXGraphicsDocument& Document, std::int32_t FormatId) const;

    // Whether LoadDocument takes exchange files: only the file a host program names on the
    // command line may switch the program into plug-in mode.
    void SetExchangeAllowed(bool Value) { FExchangeAllowed = Value; }
    bool ExchangeAllowed() const { return FExchangeAllowed; }

    std::int32_t JpegQuality() const { return FJpegQuality; }
    void SetJpegQuality(std::int32_t Value);
    // Replaces the JPEG options dialog (tests script it).
    void SetQualityQuery(TQualityQuery Query) { FQualityQuery = std::move(Query); }
    const TQualityQuery& QualityQuery() const { return FQualityQuery; }

    // Every other kind of picture the codecs read (GIF, WebP, PPM...).
    std::string ExtraOpenMask() const override;

    // Where loads and saves show how far they have come (none: nowhere).
    void SetProgressDisplay(IGXProgressDisplay* Display) { FProgressDisplay = Display; }

    // The last picture loaded had missing or damaged data: what decoded was taken.
    bool LastPictureIncomplete() const { return FLastPictureIncomplete; }

private:
    bool LoadPicture(TGXGraphicsDocument& Document, const QString& FileName, std::int32_t& FormatId,
                     const TGXProgress& Progress);
    bool SavePicture(TGXGraphicsDocument& Document, const QString& FileName, std::int32_t FormatId);

    std::vector<TGXFileFormatInfo> FFormats;
    std::int32_t FJpegQuality = kDefaultJpegQuality;
    bool FExchangeAllowed = false;
    TQualityQuery FQualityQuery;
    bool FLastPictureIncomplete = false;
    IGXProgressDisplay* FProgressDisplay = nullptr;
};
