/*
 * Maps context numbers and language ids to page files under a help folder that has one subfolder
 * per language, and reads pages only from inside that folder. Locate and SamePageIn search the
 * same way: the page under the language's folder, then under "en", taking the first that is a
 * regular file. SamePageIn splits a shown file's path into language folder and page, so a change
 * of language keeps the same page. ReadFile resolves links before it tests containment.
 */
#include "output/core/GXHelpPages.h"

#include "gxl/core/GXFileUtils.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

// kContents has no case of its own and reaches index.html through default, like any unknown
// number.
std::string TGXHelpPages::PageOf(int Context) {
    switch (Context) {
    case kGettingStarted:
        return "getting-started.html";
    case kTechnicalSupport:
        return "support.html";
    case kOrderingInformation:
        return "ordering.html";
    default:
        return "index.html";
    }
}

std::string TGXHelpPages::LanguageFolder(std::uint16_t LangId) {
    // The primary language (low ten bits) decides: any German or Russian variant.
    switch (LangId & 0x3FF) {
    case 0x07:
        return "de";
    case 0x19:
        return "ru";
    default:
        return "en";
    }
}

std::string TGXHelpPages::Locate(const std::string& HelpFolder, std::uint16_t LangId, int Context) {
    namespace fs = std::filesystem;
    const std::string page = PageOf(Context);
    for (const std::string& language : {LanguageFolder(LangId), std::string("en")}) {
        const fs::path file = fs::path(HelpFolder) / language / page;
        std::error_code error;
        // An error from the check, such as denied access, counts the same as a missing file, so
        // the search moves on to English.
        if (fs::is_regular_file(file, error))
            return file.string();
    }
    return {};
}

std::string TGXHelpPages::SamePageIn(const std::string& HelpFolder, const std::string& FileName,
                                     std::uint16_t LangId) {
    namespace fs = std::filesystem;
    fs::path folder = fs::path(HelpFolder).lexically_normal();
    if (!folder.has_filename())
        folder = folder.parent_path(); // "Help/" as "Help"
    // Purely textual, with no links resolved: "Help/de/a/b.html" against the folder "Help" gives
    // "de/a/b.html".
    const fs::path relative = fs::path(FileName).lexically_normal().lexically_relative(folder);
    // "<language>/<page>": the language's folder, then at least the page.
    auto part = relative.begin();
    // A leading ".." means FileName lies outside the folder, and "." means it is the folder
    // itself. A single element means a file directly in the folder, with no language folder above
    // it.
    if (relative.empty() || *part == ".." || *part == "." || ++part == relative.end())
        return {};
    fs::path page;
    // Keeps what follows the language folder, so "de/a/b.html" yields "a/b.html", tried as
    // "Help/ru/a/b.html" and then as "Help/en/a/b.html".
    for (; part != relative.end(); ++part)
        page /= *part;
    for (const std::string& language : {LanguageFolder(LangId), std::string("en")}) {
        const fs::path file = folder / language / page;
        std::error_code error;
        if (fs::is_regular_file(file, error))
            return file.string();
    }
    return {};
}

TGXHelpPages::TReadError TGXHelpPages::ReadFile(const std::string& HelpFolder,
                                                const std::string& FileName, std::uint64_t MaxSize,
                                                std::vector<std::uint8_t>& Data) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path folder = fs::canonical(HelpFolder, error);
    if (error)
        return TReadError::Missing;
    const fs::path file = fs::canonical(FileName, error);
    // Only a target that does not exist is Missing; any other failure, such as a denied directory,
    // is Unreadable.
    if (error)
        return error.value() == ENOENT ? TReadError::Missing : TReadError::Unreadable;
    // Inside: the folder's path is a prefix of the file's, element by element.
    const auto [folderEnd, fileAt] =
        std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
    // The folder's elements must be used up and the file must have at least one more, so a
    // FileName naming the folder itself is refused.
    if (folderEnd != folder.end() || fileAt == file.end())
        return TReadError::OutsideHelpFolder;
    switch (const TGXFileResult read = GXReadFile(file.string(), Data, MaxSize); read.Error) {
    case 0:
        return TReadError::None;
    case GXErrorNotRegularFile:
        return TReadError::NotRegularFile;
    case GXErrorFileTooLarge:
        return TReadError::TooLarge;
    case ENOENT:
        return TReadError::Missing;
    default:
        return TReadError::Unreadable;
    }
}
