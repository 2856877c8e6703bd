#pragma once

#include "gxl/core/GXFileUtils.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A demonstration script file (.dsc): sections of lines in the form of an initialisation file.
// "Info" holds key=value lines (Title, Image), "Script" the commands, one per line, and a
// section per language (named by its decimal Windows language id) the translated texts.
//
// Loading normalises the text once: a UTF-8 byte order mark is noted and removed; lines are
// split at CR LF, CR or LF and trimmed of blanks and control characters; empty lines, lines
// starting with ";" and lines before the first "[section]" are dropped; a line holding "=" has
// both sides of its first "=" trimmed ("a = b" becomes "a=b"). Section and key look-ups ignore
// case. After every load, copy or clear the sections Info and Script exist.
class TGXDemoScript {
public:
    using TLines = std::vector<std::string>;
    // Larger files are not scripts (the longest real one is a few kilobytes).
    static constexpr std::uint64_t kMaxFileSize = 64u << 20;

    TGXDemoScript() { EnsureSections(); }

    void Clear();
    // Empty, with only Info and Script.
    void New();
    // A deep copy; the file name is not copied.
    void Assign(const TGXDemoScript& Source);

    // False with the reason when the file can't be read; the script is then empty.
    TGXFileResult LoadFromFile(const std::string& FileName);
    void LoadFromBytes(std::string_view Bytes);
    // Lines as read from a file, the first possibly starting with the byte order mark.
    void LoadFromStrings(const TLines& Lines);
    // Every section as "[name]" and its lines, CR LF line ends, the byte order mark first when
    // the script is UTF-8; replaces the file whole or not at all.
    TGXFileResult SaveToFile(const std::string& FileName) const;

    bool FindSection(std::string_view Name, int& Index) const;
    int SectionCount() const { return static_cast<int>(FSections.size()); }
    const std::string& SectionName(int Index) const { return FSections[Index].Name; }
    TLines& SectionLines(int Index) { return FSections[Index].Lines; }
    const TLines& SectionLines(int Index) const { return FSections[Index].Lines; }
    int AddSection(std::string Name);
    void DeleteSection(int Index);
    // The Script section's lines.
    TLines& Lines();
    const TLines& Lines() const;

    // The value of Key in Info (as stored); empty when absent.
    std::string GetInfo(std::string_view Key) const;
    // The value of Key in the section of language CurrentLangId, or of DefaultLangId when the
    // first has no section (a section without the key gives empty), as UTF-8: a file with the
    // byte order mark is UTF-8, any other is read in the code page of CurrentLangId's locale.
    std::string GetLocalizedText(std::string_view Key, std::uint16_t CurrentLangId,
                                 std::uint16_t DefaultLangId) const;
    // The localised Title, else Info's Title, else the file name without folder and extension.
    std::string GetTitle(std::uint16_t CurrentLangId, std::uint16_t DefaultLangId) const;

    bool Utf8() const { return FUtf8; }
    // Whether the texts are UTF-8 (saved with the byte order mark) or in a code page.
    void SetUtf8(bool Value) { FUtf8 = Value; }
    const std::string& FileName() const { return FFileName; }

private:
    struct TSection {
        std::string Name;
        TLines Lines;
    };

    void EnsureSections();
    // Value of Key among Lines of key=value; false when no line has that key.
    static bool FindValue(const TLines& Lines, std::string_view Key, std::string& Value);

    bool FUtf8 = false;
    std::string FFileName;
    std::vector<TSection> FSections;
};
