/*
 * Format table and file input/output for graphics documents. It registers JPEG, TIFF, PNG, BMP and
 * the project format. LoadDocument and SaveDocument clear FLastError, check the document type,
 * show a busy cursor and a progress run, then hand over to LoadPicture or SavePicture. Loading
 * recognises exchange files by their signature, refuses pictures too big for the available memory,
 * tries the lossless JPEG component before the generic decoder, and stores pixels, alpha, bit
 * depth, metadata and the stored orientation in the document. Saving chooses an encoder by format
 * id, asks for JPEG quality through FQualityQuery and writes the file atomically; project files
 * are JPEG at quality 100 with a masked header.
 */
#include "editor/GXGraphicsFormats.h"

#include "app/GXApplication.h"
#include "app/GXBusyCursor.h"
#include "app/core/GXLocalizer.h"
#include "editor/GXGraphicsDocument.h"
#include "editor/GXJPEGOptionsForm.h"
#include "editor/core/GXExchangeFile.h"
#include "editor/core/GXProjectFile.h"
#include "gxl/core/GXFileUtils.h"
#include "gxl/core/GXMemory.h"
#include "gxl/imaging/GXGPUtils.h"
#include "gxl/imaging/GXGraphicsFileInfo.h"
#include "gxl/imaging/GXGraphicsThumbnail.h"
#include "gxl/imaging/GXLosslessJpeg.h"

#include <QApplication>
#include <algorithm>

namespace {

// What an open picture takes per pixel: the image, the before-image and the original (3 bytes
// each), the screen's copy and room for a first undo step.
constexpr std::int64_t kWorkingBytesPerPixel = 16;

// A load or save from begin to end as the display sees it; Report tells it how far.
class TProgressRun {
public:
    // Begin here and End in the destructor bracket every return path of a load or save. Report
    // stays empty when there is no display. The lambda captures this, which is why copying is
    // deleted.
    explicit TProgressRun(IGXProgressDisplay* Display) : FDisplay(Display) {
        if (FDisplay) {
            FDisplay->Begin();
            Report = [this](double Fraction) {
                FDisplay->Show(Fraction);
            };
        }
    }
    ~TProgressRun() {
        if (FDisplay)
            FDisplay->End();
    }
    TProgressRun(const TProgressRun&) = delete;
    TProgressRun& operator=(const TProgressRun&) = delete;

    TGXProgress Report;

private:
    IGXProgressDisplay* FDisplay;
};

// A picture file's bytes with a project file's header unmasked; false when it can't be read.
bool ReadPictureBytes(const std::string& FileName, std::vector<std::uint8_t>& Data,
                      bool& WasProject, QString& Error) {
    // WasProject is true when a project header was unmasked; the bytes then decode like an
    // ordinary picture.
    const TGXCodecResult read = GXReadPictureFile(FileName, Data);
    if (!read) {
        Error = QString::fromStdString(read.Message);
        return false;
    }
    WasProject = GXUnmaskProjectHeader(Data);
    return true;
}

// Returns false on cancel and leaves Quality unchanged. The dialog has no parent when there is no
// application.
bool AskQualityWithDialog(std::int32_t& Quality) {
    int quality = Quality;
    QWidget* parent = GXApplication ? GXApplication->MainWindow() : nullptr;
    if (!TGXJPEGOptionsForm::Execute(parent, quality))
        return false;
    Quality = quality;
    return true;
}

} // namespace

// The table's order is the format index used by GetFormat. SaveCurrentAs and ExtraOpenMask match
// against these masks. FQualityQuery asks through the JPEG options dialog unless it is replaced.
TGXGraphicsFormats::TGXGraphicsFormats()
    : FFormats{MakeFormatInfo(kJpeg, "JPEG", "*.JPG;*.JPEG", ".jpg"),
               MakeFormatInfo(kTiff, "TIFF", "*.TIF;*.TIFF", ".tif"),
               MakeFormatInfo(kPng, "PNG", "*.PNG", ".png"),
               MakeFormatInfo(kBmp, "BMP", "*.BMP;*.RLE;*.DIB", ".bmp"),
               MakeFormatInfo(kProject, "GXI", "*.GXI", ".gxi")},
      FQualityQuery(AskQualityWithDialog) {
    SetTextLookup(GetLocalString);
}

const TGXFileFormatInfo* TGXGraphicsFormats::GetFormat(std::int32_t Index) const {
    // Any index outside 0 to FormatCount() - 1 gives null.
    if (Index < 0 || Index >= FormatCount())
        return nullptr;
    return &FFormats[static_cast<std::size_t>(Index)];
}

bool TGXGraphicsFormats::GetFileInfo(const std::string& FileName,
                                     std::unique_ptr<TGXFileInfo>& Info) {
    std::vector<std::uint8_t> data;
    bool project = false;
    QString error;
    // Info is reset first, so a failed read leaves it null. Only project files get a type name,
    // the localised project name; other files get an empty string.
    Info.reset();
    if (!ReadPictureBytes(FileName, data, project, error))
        return false;
    Info = std::make_unique<TGXGraphicsFileInfo>(FileName, data, GetLocalString,
                                                 project ? GetLocalString(1047, "Lumivex project")
                                                         : std::string());
    return true;
}

bool TGXGraphicsFormats::GetThumbnail(const std::string& FileName, std::int32_t Width,
                                      std::int32_t Height,
                                      std::unique_ptr<TGXThumbnail>& Thumbnail) {
    std::vector<std::uint8_t> data;
    bool project = false;
    QString error;
    std::unique_ptr<TGXGraphicsThumbnail> thumbnail;
    // Reset first, so a read or thumbnail failure leaves Thumbnail null.
    Thumbnail.reset();
    if (!ReadPictureBytes(FileName, data, project, error) ||
        !MakeThumbnail(data, Width, Height, thumbnail))
        return false;
    Thumbnail = std::move(thumbnail);
    return true;
}

std::string TGXGraphicsFormats::ExtraOpenMask() const {
    // Every mask is followed by ';' and the search string is preceded by ';', so "*.JP" cannot
    // match inside "*.JPG", and the first mask can match as well as later ones. A readable
    // extension "xyz" is added as "*.XYZ" only when no registered mask already lists it.
    std::string own;
    for (const TGXFileFormatInfo& format : FFormats)
        own += format.Mask + ';';
    std::string extra;
    for (const std::string& extension : GXReadableExtensions()) {
        const std::string pattern =
            "*." + QString::fromStdString(extension).toUpper().toStdString();
        if ((";" + own).find(";" + pattern + ";") != std::string::npos)
            continue;
        extra += (extra.empty() ? "" : ";") + pattern;
    }
    return extra;
}

TGXSaveLosses TGXGraphicsFormats::SaveLosses(const TGXGraphicsDocument& Document,
                                             std::int32_t FormatId) const {
    // Project and exchange files hold colours only, as JPEG and BMP files do.
    const std::int32_t saveFormat = FormatId == kTiff  ? gxsTIFF
                                    : FormatId == kPng ? gxsPNG
                                                       : gxsBMP;
    return GXSaveLosses(Document.HasAlpha(), Document.SourceBitsPerSample(), saveFormat);
}

QString TGXGraphicsFormats::SaveNote(TGXDocument& Document, std::int32_t FormatId) const {
    const auto* document = qobject_cast<const TGXGraphicsDocument*>(&Document);
    if (!document)
        return {};
    const TGXSaveLosses losses = SaveLosses(*document, FormatId);
    std::string note;
    // An unknown format id gives an empty name in the transparency sentence. The depth sentence is
    // appended after a space when both apply.
    if (losses.Transparency) {
        const std::int32_t index = IndexOfFormat(FormatId);
        const std::string name = FormatId == kProject ? GetLocalString(1047, "Lumivex project")
                                 : index >= 0
                                     ? FFormats[static_cast<std::size_t>(index)].Description
                                     : std::string();
        note = FormatLocalString(
            1160, "%s keeps no transparency: the transparent parts are saved on white.", {name});
    }
    if (losses.Depth)
        note += (note.empty() ? "" : " ") +
                FormatLocalString(1161, "The picture has %d bits per channel: it is saved with 8.",
                                  {std::int64_t{document->SourceBitsPerSample()}});
    return QString::fromStdString(note);
}

std::string TGXGraphicsFormats::SaveNoteInEnglish(const TGXGraphicsDocument& Document,
                                                  std::int32_t FormatId) const {
    // The English counterpart used by SaveCurrentAs; an unknown id is named "this format".
    const std::int32_t index = IndexOfFormat(FormatId);
    const std::string name = FormatId == kProject ? std::string("a project file")
                             : index >= 0 ? FFormats[static_cast<std::size_t>(index)].Description
                                          : std::string("this format");
    return GXSaveLossNote(SaveLosses(Document, FormatId), name, Document.SourceBitsPerSample());
}

void TGXGraphicsFormats::SetJpegQuality(std::int32_t Value) {
    // A value of -5 becomes 0 and 120 becomes 100.
    FJpegQuality = std::clamp(Value, 0, 100);
}

bool TGXGraphicsFormats::LoadDocument(TGXDocument& Document, const QString& FileName,
                                      std::int32_t& FormatId) {
    auto* document = qobject_cast<TGXGraphicsDocument*>(&Document);
    // Cleared before the type check, so an error left from an earlier call never shows with this
    // one.
    FLastError.clear();
    if (!document)
        return Fail(QStringLiteral("not a picture document"));
    const TGXBusyCursor busy;
    TProgressRun progress(FProgressDisplay);
    return LoadPicture(*document, FileName, FormatId, progress.Report);
}

bool TGXGraphicsFormats::LoadPicture(TGXGraphicsDocument& Document, const QString& FileName,
                                     std::int32_t& FormatId, const TGXProgress& Progress) {
    const std::string name = FileName.toStdString();
    TGXPixelBuffer pixels;
    // Every path decodes into BGR24, one byte per channel.
    pixels.SetFormat(fmtBGR24);

    // The exchange file is known by its signature, read-only; a broken one is refused with
    // the exchange reader's reason, not taken for some other kind of picture.
    if (GXHasExchangeSignature(name)) {
        // This flag is set only during OpenCommandLineFile. A successful read resets the
        // properties and unloads the JPEG component, so a later save uses neither old metadata nor
        // the component. kExchange is what makes ActivateDocument enter plug-in mode.
        if (!FExchangeAllowed)
            return Fail(QStringLiteral("a host program's exchange file opens only when the "
                                       "program is started with it"));
        const TGXExchangeResult read = ReadExchange(name, pixels);
        if (!read)
            return Fail(QString::fromStdString(read.Message));
        if (!Document.SetLoadedPicture(pixels))
            return Fail(QStringLiteral("not enough memory for the picture"));
        Document.Properties().Reset();
        Document.Jpeg().Unload();
        FormatId = kExchange;
        return true;
    }

    std::vector<std::uint8_t> data;
    bool wasProject = false;
    if (!ReadPictureBytes(name, data, wasProject, FLastError))
        return false;

    // A picture that could never be edited in the memory there is, is refused before any of
    // it is decoded.
    TGXPictureInfo header;
    // The memory check runs only when probing succeeds with positive dimensions. A negative result
    // from GXAvailableMemory skips the check.
    if (GXProbePicture(data, header) && header.Width > 0 && header.Height > 0) {
        const std::int64_t needed =
            std::int64_t{header.Width} * header.Height * kWorkingBytesPerPixel;
        const std::int64_t available = GXAvailableMemory();
        if (available >= 0 && needed > available)
            return Fail(QString::fromStdString(GXMemoryShortage(needed, available)));
    }

    std::int32_t format = kOther;
    std::int32_t bitsPerSample = 8;
    TGXAlphaPlane alpha;
    FLastPictureIncomplete = false;
    TGXLosslessJpeg& jpeg = Document.Jpeg();
    // The component gets the first 40% of the progress to parse and the remaining 60% to decode
    // pixels. It stays loaded in the document, so later JPEG and project saves go through it.
    if (jpeg.LoadFromMemory(data, GXProgressPart(Progress, 0, 0.4))) {
        if (!pixels.SetFormatAndBounds(fmtBGR24, {0, 0, jpeg.Width(), jpeg.Height()}))
            return Fail(QStringLiteral("not enough memory for the picture"));
        const TGXCodecResult read = jpeg.ReadPixels(pixels, GXProgressPart(Progress, 0.4, 1));
        if (!read) {
            jpeg.Unload();
            return Fail(QString::fromStdString(read.Message));
        }
        format = kJpeg;
        FLastPictureIncomplete = jpeg.Incomplete();
    } else {
        // The generic decoder also fills alpha and reports bit depth and completeness; a format it
        // names outside the four listed maps to kOther.
        TGXPictureInfo info;
        TGXDecodeOptions options;
        options.Progress = Progress;
        const TGXCodecResult decoded =
            GXDecodePictureWithAlpha(data, pixels, alpha, &info, options);
        if (!decoded)
            return Fail(QString::fromStdString(decoded.Message));
        FLastPictureIncomplete = info.Incomplete;
        bitsPerSample = info.BitsPerSample;
        switch (info.Format) {
        case gxfJPEG:
            format = kJpeg;
            break;
        case gxfTIFF:
            format = kTiff;
            break;
        case gxfPNG:
            format = kPng;
            break;
        case gxfBMP:
            format = kBmp;
            break;
        default:
            format = kOther;
            break;
        }
    }
    TGXMetadata metadata;
    // Metadata is taken from the raw bytes whichever decoder was used.
    GXReadMetadata(data, metadata);
    // Each failure from here on unloads the JPEG component, so a picture that failed to load does
    // not leave it loaded.
    if (!Document.SetLoadedPicture(pixels, &alpha)) {
        jpeg.Unload();
        return Fail(QStringLiteral("not enough memory for the picture"));
    }
    Document.SetSourceBitsPerSample(bitsPerSample);
    Document.Properties().Assign(metadata);
    // Shown upright, as it was taken; a save then stores it so.
    if (!Document.ApplyStoredOrientation()) {
        jpeg.Unload();
        return Fail(QStringLiteral("not enough memory for the picture"));
    }
    // A project header overrides the detected format, so the file is saved back as a project.
    FormatId = wasProject ? kProject : format;
    return true;
}

bool TGXGraphicsFormats::SaveDocument(TGXDocument& Document, const QString& FileName,
                                      std::int32_t FormatId) {
    auto* document = qobject_cast<TGXGraphicsDocument*>(&Document);
    FLastError.clear();
    if (!document || !document->GetImagePixels())
        return Fail(QStringLiteral("there is no picture to save"));
    return SavePicture(*document, FileName, FormatId);
}

bool TGXGraphicsFormats::SavePicture(TGXGraphicsDocument& Document, const QString& FileName,
                                     std::int32_t FormatId) {
    const std::string name = FileName.toStdString();
    TGXLosslessJpeg& jpeg = Document.Jpeg();
    // Saving through the component applies only to JPEG and project ids, and only while a JPEG is
    // loaded; no quality is asked for then.
    const bool throughComponent = (FormatId == kJpeg || FormatId == kProject) && jpeg.IsLoaded();

    std::int32_t saveFormat = 0;
    // Stays 100 except on the JPEG path without the component. Project files use the JPEG-at-100
    // save format.
    std::int32_t quality = 100;
    switch (FormatId) {
    case kTiff:
        saveFormat = gxsTIFF;
        break;
    case kPng:
        saveFormat = gxsPNG;
        break;
    case kBmp:
        saveFormat = gxsBMP;
        break;
    case kProject:
        saveFormat = gxsJPEG100;
        break;
    case kJpeg:
        saveFormat = gxsJPEG;
        if (!throughComponent) {
            std::int32_t chosen = FJpegQuality;
            // A missing query counts as a cancel. The chosen value goes through SetJpegQuality, so
            // it is clamped and kept for the next save and for SaveSettings.
            if (!FQualityQuery || !FQualityQuery(chosen))
                return false; // cancelled: nothing written, nothing to report
            SetJpegQuality(chosen);
            quality = FJpegQuality;
        }
        break;
    case kExchange:
        break;
    default:
        return Fail(QStringLiteral("no file format was chosen"));
    }

    const TGXBusyCursor busy;
    TProgressRun progress(FProgressDisplay);
    // Encoding reports progress from 0 to 95%.
    const TGXProgress encoding = GXProgressPart(progress.Report, 0, 0.95);
    // Called before the pixel reference is taken.
    Document.NotifyBeforeSave();
    const TGXPixels& pixels = *Document.GetImagePixels();

    // The exchange path skips metadata and the encoders.
    if (FormatId == kExchange) {
        const TGXExchangeResult written = WriteExchange(name, pixels);
        return written ? true : Fail(QString::fromStdString(written.Message));
    }

    // A saved file carries no embedded thumbnail: it would show the picture before the edits.
    TGXMetadata& metadata = Document.Properties();
    // Removed from the document's own properties, not from a copy, so the thumbnail items are gone
    // after any save.
    metadata.RemoveThumbnailItems();

    std::vector<std::uint8_t> encoded;
    TGXCodecResult result;
    if (throughComponent) {
        // The component's rectangle is set to the whole picture before encoding.
        jpeg.SetRect(0, 0, pixels.Width(), pixels.Height());
        result = jpeg.Encode(pixels, &metadata, encoded, encoding);
    } else {
        result = GXEncodePicture(pixels, saveFormat, quality, &metadata, encoded, encoding,
                                 &Document.Alpha());
    }
    if (!result)
        return Fail(QString::fromStdString(result.Message));
    // Masked only after encoding; ReadPictureBytes reverses this with GXUnmaskProjectHeader.
    if (FormatId == kProject)
        GXMaskProjectHeader(encoded);
    // A failed write is reported with the file layer's text.
    if (const TGXFileResult written = GXWriteFileAtomically(name, encoded); !written)
        return Fail(QString::fromStdString(written.Text()));
    return true;
}
