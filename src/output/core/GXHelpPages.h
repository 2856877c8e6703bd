#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The help pages shipped with the program: HTML files in a folder per language ("en", "de",
// "ru") of the help folder, found by the context numbers the program opens them at.
class TGXHelpPages {
public:
    static constexpr int kContents = 0;
    static constexpr int kGettingStarted = 20;
    static constexpr int kTechnicalSupport = 30;
    static constexpr int kOrderingInformation = 40;

    // The page of a context number; the contents for an unknown one.
    static std::string PageOf(int Context);
    // The folder of a language's pages; English for a language without pages of its own.
    static std::string LanguageFolder(std::uint16_t LangId);
    // The file to show: the page in the language's folder, else the English one; empty when
    // neither exists.
    static std::string Locate(const std::string& HelpFolder, std::uint16_t LangId, int Context);
    // The page FileName (of a language's folder of HelpFolder) in LangId's folder, else the
    // English one: what the help window shows after a change of language. Empty when FileName
    // is no page of a language's folder or neither translation exists.
    static std::string SamePageIn(const std::string& HelpFolder, const std::string& FileName,
                                  std::uint16_t LangId);

    // The most a page or a picture may take; larger ones are not read.
    static constexpr std::uint64_t kMaxPageBytes = 2 << 20;
    static constexpr std::uint64_t kMaxPictureBytes = 4 << 20;

    enum class TReadError {
        None,
        Missing,
        OutsideHelpFolder, // also through a symbolic link
        NotRegularFile,    // a folder, pipe or device
        TooLarge,
        Unreadable,
    };
    // Reads FileName when it is a regular file inside HelpFolder (after following links) of at
    // most MaxSize bytes. Never waits on a pipe or device.
    static TReadError ReadFile(const std::string& HelpFolder, const std::string& FileName,
                               std::uint64_t MaxSize, std::vector<std::uint8_t>& Data);
};
