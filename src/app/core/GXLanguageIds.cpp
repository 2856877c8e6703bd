/*
 * Maps between language ids and locale names through one fixed table, where a lookup by id or by
 * exact name takes the first matching entry. It also derives a language's ANSI code page from the
 * id's low bits.
 */
#include "app/core/GXLanguageIds.h"

#include <algorithm>
#include <array>

namespace {

// One row of the table: a language id and its dash-separated locale name.
struct TLanguageIdEntry {
    std::uint16_t LangId;
    std::string_view Name;
};

// The first entry of each language is its primary one.
constexpr std::array<TLanguageIdEntry, 46> kLanguageIds{{
    {1033, "en-US"}, {2057, "en-GB"}, {3081, "en-AU"}, {4105, "en-CA"}, {1031, "de-DE"},
    {3079, "de-AT"}, {2055, "de-CH"}, {1049, "ru-RU"}, {1036, "fr-FR"}, {2060, "fr-BE"},
    {3084, "fr-CA"}, {4108, "fr-CH"}, {3082, "es-ES"}, {2058, "es-MX"}, {1040, "it-IT"},
    {1043, "nl-NL"}, {2067, "nl-BE"}, {1046, "pt-BR"}, {2070, "pt-PT"}, {1045, "pl-PL"},
    {1029, "cs-CZ"}, {1051, "sk-SK"}, {1038, "hu-HU"}, {1048, "ro-RO"}, {1026, "bg-BG"},
    {1058, "uk-UA"}, {1059, "be-BY"}, {1050, "hr-HR"}, {1060, "sl-SI"}, {2074, "sr-Latn-RS"},
    {1053, "sv-SE"}, {1030, "da-DK"}, {1044, "nb-NO"}, {1035, "fi-FI"}, {1039, "is-IS"},
    {1032, "el-GR"}, {1055, "tr-TR"}, {1037, "he-IL"}, {1025, "ar-SA"}, {1041, "ja-JP"},
    {1042, "ko-KR"}, {2052, "zh-CN"}, {1028, "zh-TW"}, {1054, "th-TH"}, {1066, "vi-VN"},
    {1061, "et-EE"},
}};

std::string Normalised(std::string_view Name) {
    // Drops any encoding or modifier suffix and turns underscores into dashes: "de_DE.UTF-8"
    // becomes "de-DE".
    std::string text(Name.substr(0, Name.find_first_of(".@")));
    std::replace(text.begin(), text.end(), '_', '-');
    return text;
}

std::string_view LanguagePart(std::string_view Name) {
    return Name.substr(0, Name.find('-'));
}

} // namespace

std::string GXLangIdToLocaleName(std::uint16_t LangId) {
    for (const auto& entry : kLanguageIds)
        if (entry.LangId == LangId)
            return std::string(entry.Name);
    return {};
}

std::uint16_t GXLocaleNameToLangId(std::string_view Name) {
    const std::string name = Normalised(Name);
    for (const auto& entry : kLanguageIds)
        if (entry.Name == name)
            return entry.LangId;
    // With no exact match, the first entry with the same language part wins, so "de-LU" gives 1031
    // and "sr-RS" gives 2074. Names with no known language, such as "C", give 0.
    const std::string_view language = LanguagePart(name);
    for (const auto& entry : kLanguageIds)
        if (LanguagePart(entry.Name) == language)
            return entry.LangId;
    return 0;
}

int GXLangIdAnsiCodePage(std::uint16_t LangId) {
    // By primary language (the low ten bits); Serbian Latin is the one exception needed here.
    if (LangId == 2074)
        return 1250;
    // Example: 1049 is 0x419 with low bits 0x19, so 1251; 2070 has low bits 0x16, which is not
    // listed, so 1252.
    switch (LangId & 0x3FF) {
    case 0x05: // Czech
    case 0x0E: // Hungarian
    case 0x15: // Polish
    case 0x18: // Romanian
    case 0x1A: // Croatian
    case 0x1B: // Slovak
    case 0x24: // Slovenian
        return 1250;
    case 0x02: // Bulgarian
    case 0x19: // Russian
    case 0x22: // Ukrainian
    case 0x23: // Belarusian
        return 1251;
    case 0x08: // Greek
        return 1253;
    case 0x1F: // Turkish
        return 1254;
    case 0x0D: // Hebrew
        return 1255;
    case 0x01: // Arabic
        return 1256;
    case 0x25: // Estonian
    case 0x26: // Latvian
    case 0x27: // Lithuanian
        return 1257;
    case 0x2A: // Vietnamese
        return 1258;
    case 0x1E: // Thai
        return 874;
    case 0x11: // Japanese
        return 932;
    case 0x12: // Korean
        return 949;
    case 0x04: // Chinese: simplified in the PRC, traditional elsewhere
        // Both Chinese ids share the low bits 0x04, so the full id tells them apart: 2052 gives
        // 936 and 1028 gives 950.
        return LangId == 2052 ? 936 : 950;
    default:
        return 1252;
    }
}
