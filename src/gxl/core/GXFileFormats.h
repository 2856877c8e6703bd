#pragma once

#include "gxl/core/GXPixels.h"
#include "gxl/core/GXTextLookup.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One file format of a kind of document.
struct TGXFileFormatInfo {
    std::int32_t Id = 0;
    std::string Description; // UTF-8, e.g. "JPEG"
    std::string Mask;        // wildcard patterns separated by ";", e.g. "*.JPG;*.JPEG"
    std::string DefaultExt;  // with the dot, e.g. ".jpg"
};

using TGXFileFormatArray = std::vector<TGXFileFormatInfo>;

// A few lines about a file for the open dialog's preview.
class TGXFileInfo {
public:
    explicit TGXFileInfo(std::string FileName) : FFileName(std::move(FileName)) {}
    virtual ~TGXFileInfo() = default;

    const std::string& FileName() const { return FFileName; }
    virtual void GetDescription(std::string& Text) const { Text.clear(); }

private:
    std::string FFileName;
};

// A small picture of a file for the open dialog's preview.
class TGXThumbnail {
public:
    virtual ~TGXThumbnail() = default;
    // Draws into Rect of Canvas and reports the part drawn; false when nothing was drawn.
    virtual bool Draw(TGXPixels& Canvas, const TGXRect& Rect, TGXRect& DrawnRect) const = 0;
};

// The catalogue of the file formats a kind of document reads and writes.
class TGXFileFormats {
public:
    virtual ~TGXFileFormats() = default;

    virtual std::int32_t FormatCount() const = 0;
    // Null outside 0..FormatCount-1.
    virtual const TGXFileFormatInfo* GetFormat(std::int32_t Index) const = 0;
    virtual bool GetFileInfo(const std::string& FileName, std::unique_ptr<TGXFileInfo>& Info);
    virtual bool GetThumbnail(const std::string& FileName, std::int32_t Width, std::int32_t Height,
                              std::unique_ptr<TGXThumbnail>& Thumbnail);
    // Every format in catalogue order.
    virtual void GetSaveFormats(TGXFileFormatArray& Formats) const;
    // Every format, then "all supported" (every mask and ExtraOpenMask) and "all files" (Id 0,
    // no extension).
    virtual void GetOpenFormats(TGXFileFormatArray& Formats) const;
    // Patterns of the files that open though no format of the catalogue saves them.
    virtual std::string ExtraOpenMask() const { return {}; }

    // The catalogue index of the first format with Id, or -1.
    std::int32_t IndexOfFormat(std::int32_t Id) const;

    // Where the "all supported" and "all files" labels come from (their English defaults
    // without one).
    void SetTextLookup(TGXTextLookup Lookup) { FTextLookup = std::move(Lookup); }

protected:
    TGXTextLookup FTextLookup = GXDefaultText;
};

// Patterns of file dialogs match case-sensitively where file names are case-sensitive.
#if defined(_WIN32) || defined(__APPLE__)
inline constexpr bool GXCaseSensitiveFileNames = false;
#else
inline constexpr bool GXCaseSensitiveFileNames = true;
#endif

// One file-dialog filter entry: "Description (*.jpg *.JPG *.jpeg *.JPEG)". With BothCases each
// pattern comes in lower and upper case; repeated patterns appear once.
std::string BuildFilterEntry(const TGXFileFormatInfo& Format,
                             bool BothCases = GXCaseSensitiveFileNames);
// The entries of Formats in order, one per format, so a filter's index is its format's index.
std::vector<std::string> BuildFilterList(const TGXFileFormatArray& Formats,
                                         bool BothCases = GXCaseSensitiveFileNames);
// The entries joined with ";;", as file dialogs take them; empty for no formats.
std::string BuildFilter(const TGXFileFormatArray& Formats,
                        bool BothCases = GXCaseSensitiveFileNames);

TGXFileFormatInfo MakeFormatInfo(std::int32_t Id, std::string Description, std::string Mask,
                                 std::string DefaultExt);
// The first array index with Id, or -1.
std::int32_t IndexOfFormatId(const TGXFileFormatArray& Formats, std::int32_t Id);

// The file a save writes and the format it writes, from the name the user typed and the format
// Selected in the dialog (an index into Formats): an extension that one of the formats' masks
// names decides the format (Selected changes to it, whatever case it was typed in); an unknown
// or missing extension gets the selected format's default extension appended.
std::string GXResolveSaveName(const std::string& Typed, const TGXFileFormatArray& Formats,
                              std::int32_t& Selected);
