#pragma once

#include <QString>
#include <cstdint>

// A folder of the program's data, Name ("Languages", "Images", "Help"): beside the program (the
// build tree), or, for an installed program, under share/lumivex of its prefix. Ends without a
// slash.
QString GXDataFolder(const QString& Name);
// The folder of the language files.
QString GXLanguageFolder();

// The user's language as a language id (US English when it is not known).
std::uint16_t GXSystemLangId();
// Makes LangId the language of number and date formatting in the program's own widgets
// (the C library's locale is left alone so that number parsing stays the same everywhere).
void GXSetThreadLocale(std::uint16_t LangId);
