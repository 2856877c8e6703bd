#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Windows language identifiers and locale names ("de-DE") mapped both ways.

// The locale name of LangId; empty when it is not known.
std::string GXLangIdToLocaleName(std::uint16_t LangId);
// The language id of a locale name such as "de_DE" or "de-DE"; a name with an unknown
// territory falls back to the language's primary id; 0 when the language is not known.
std::uint16_t GXLocaleNameToLangId(std::string_view Name);
// The ANSI code page of LangId's locale (1252 for Western languages, 1251 for Cyrillic...);
// 1252 for a language not known.
int GXLangIdAnsiCodePage(std::uint16_t LangId);
