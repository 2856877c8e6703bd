#include "output/core/GXHelpPages.h"

#include <filesystem>
#include <system_error>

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
        if (fs::is_regular_file(file, error))
            return file.string();
    }
    return {};
}
