/*
 * Gathers a program's file formats for open and save dialogs, turns them into filter text, and
 * picks the format that a typed save name implies. Masks are ";"-separated wildcard patterns;
 * SplitMask normalises them for the filter builders and for GXResolveSaveName, and AsciiCase lets
 * matching ignore letter case. The open list is the save list plus a combined entry and an
 * all-files entry.
 */
#include "gxl/core/GXFileFormats.h"

#include <algorithm>
#include <string_view>

namespace {

// Masks are ASCII wildcards; other bytes (UTF-8 included) pass unchanged.
std::string AsciiCase(std::string_view Text, bool Upper) {
    std::string result(Text);
    for (char& c : result) {
        if (Upper && c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (!Upper && c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

// The patterns of a mask: separated by ";", blanks around them ignored, empty ones skipped.
std::vector<std::string> SplitMask(std::string_view Mask) {
    std::vector<std::string> result;
    std::size_t start = 0;
    // Using "<=" reads the piece after the last ";" too: " *.jpg; *.jpeg ;;" yields just "*.jpg"
    // and "*.jpeg", and an empty mask yields nothing.
    while (start <= Mask.size()) {
        std::size_t end = Mask.find(';', start);
        if (end == std::string_view::npos)
            end = Mask.size();
        std::string_view part = Mask.substr(start, end - start);
        while (!part.empty() && part.front() == ' ')
            part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ')
            part.remove_suffix(1);
        if (!part.empty())
            result.emplace_back(part);
        start = end + 1;
    }
    return result;
}

void AddOnce(std::vector<std::string>& List, std::string Item) {
    // A linear search, so the first-seen order is kept.
    if (std::find(List.begin(), List.end(), Item) == List.end())
        List.push_back(std::move(Item));
}

} // namespace

bool TGXFileFormats::GetFileInfo(const std::string&, std::unique_ptr<TGXFileInfo>& Info) {
    // This base knows no file details: the out value is emptied and false returned.
    Info.reset();
    return false;
}

bool TGXFileFormats::GetThumbnail(const std::string&, std::int32_t, std::int32_t,
                                  std::unique_ptr<TGXThumbnail>& Thumbnail) {
    Thumbnail.reset();
    return false;
}

void TGXFileFormats::GetSaveFormats(TGXFileFormatArray& Formats) const {
    Formats.clear();
    for (std::int32_t i = 0; i < FormatCount(); ++i)
        Formats.push_back(*GetFormat(i));
}

void TGXFileFormats::GetOpenFormats(TGXFileFormatArray& Formats) const {
    GetSaveFormats(Formats);
    std::string all;
    // Masks "*.png" and "*.bmp;*.dib" join to "*.png;*.bmp;*.dib"; formats without a mask add
    // nothing.
    for (const TGXFileFormatInfo& format : Formats) {
        if (format.Mask.empty())
            continue;
        if (!all.empty())
            all += ';';
        all += format.Mask;
    }
    if (const std::string extra = ExtraOpenMask(); !extra.empty())
        all += (all.empty() ? "" : ";") + extra;
    // A dialog entry without patterns would offer nothing to pick.
    if (!all.empty())
        Formats.push_back(MakeFormatInfo(0, FTextLookup(146, "All Supported Images"), all, {}));
    // This entry always comes last, with Id 0 and no default extension.
    Formats.push_back(MakeFormatInfo(0, FTextLookup(147, "All Files"), "*.*", {}));
}

std::int32_t TGXFileFormats::IndexOfFormat(std::int32_t Id) const {
    for (std::int32_t i = 0; i < FormatCount(); ++i) {
        // The first match wins; -1 when there is none.
        if (GetFormat(i)->Id == Id)
            return i;
    }
    return -1;
}

std::string BuildFilterEntry(const TGXFileFormatInfo& Format, bool BothCases) {
    std::vector<std::string> patterns;
    for (std::string& pattern : SplitMask(Format.Mask)) {
        // With BothCases a description "Bitmap" and mask "*.bmp;*.BMP" give "Bitmap (*.bmp
        // *.BMP)", each pattern once; case-free patterns such as "*.*" appear once.
        if (BothCases) {
            AddOnce(patterns, AsciiCase(pattern, false));
            AddOnce(patterns, AsciiCase(pattern, true));
        } else {
            AddOnce(patterns, std::move(pattern));
        }
    }
    std::string result = Format.Description + " (";
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        if (i > 0)
            result += ' ';
        result += patterns[i];
    }
    return result + ')';
}

std::vector<std::string> BuildFilterList(const TGXFileFormatArray& Formats, bool BothCases) {
    std::vector<std::string> result;
    result.reserve(Formats.size());
    for (const TGXFileFormatInfo& format : Formats)
        result.push_back(BuildFilterEntry(format, BothCases));
    return result;
}

std::string BuildFilter(const TGXFileFormatArray& Formats, bool BothCases) {
    std::string result;
    for (const std::string& entry : BuildFilterList(Formats, BothCases)) {
        // Entries are joined by ";;", with nothing before the first.
        if (!result.empty())
            result += ";;";
        result += entry;
    }
    return result;
}

TGXFileFormatInfo MakeFormatInfo(std::int32_t Id, std::string Description, std::string Mask,
                                 std::string DefaultExt) {
    return {Id, std::move(Description), std::move(Mask), std::move(DefaultExt)};
}

std::string GXResolveSaveName(const std::string& Typed, const TGXFileFormatArray& Formats,
                              std::int32_t& Selected) {
    // The extension of the name's last part; a name that only starts with a dot has none.
    const std::size_t slash = Typed.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // Only "/" separates folders: in "a.b/c" the dot lies before the name, so there is no
    // extension, nor is there one in ".profile" or "photo.".
    const std::size_t dot = Typed.find_last_of('.');
    if (dot != std::string::npos && dot > nameStart && dot + 1 < Typed.size()) {
        // The typed extension, upper-cased with "*" in front, is compared with each upper-cased
        // pattern, so "photo.JPG" matches "*.jpg", selects that format and is returned as typed.
        const std::string pattern = "*" + AsciiCase(std::string_view(Typed).substr(dot), true);
        for (std::size_t i = 0; i < Formats.size(); ++i)
            for (const std::string& known : SplitMask(Formats[i].Mask))
                if (AsciiCase(known, true) == pattern) {
                    Selected = static_cast<std::int32_t>(i);
                    return Typed;
                }
    }
    // Without a match, an out-of-range Selected leaves the name unchanged; otherwise DefaultExt is
    // appended exactly as stored, so any dot has to be part of it.
    if (Selected < 0 || Selected >= static_cast<std::int32_t>(Formats.size()))
        return Typed;
    return Typed + Formats[static_cast<std::size_t>(Selected)].DefaultExt;
}

std::int32_t IndexOfFormatId(const TGXFileFormatArray& Formats, std::int32_t Id) {
    // The first index with that Id; -1 when none has it.
    for (std::size_t i = 0; i < Formats.size(); ++i) {
        if (Formats[i].Id == Id)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}
