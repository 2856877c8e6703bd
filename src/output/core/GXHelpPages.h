#pragma once

#include <cstdint>
#include <string>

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
};
