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
// The text is UTF-8 when it starts with the UTF-8 byte order mark, UTF-16 (turned into UTF-8)
// when it starts with a UTF-16 one, UTF-8 when it is well-formed UTF-8, and otherwise in the code
// page of the language it is shown in. Loading normalises the text once: lines are split at
// CR LF, CR or LF and trimmed of blanks and control characters; empty lines, lines starting with
// ";" and lines before the first "[section]" are dropped; a line holding "=" has both sides of
// its first "=" trimmed ("a = b" becomes "a=b"). Section and key look-ups ignore case. After
// every load, copy or clear the sections Info and Script exist.

// Why a script was not loaded; empty when it was.
struct TGXScriptLoadResult {
    std::string Reason;

    explicit operator bool() const { return Reason.empty(); }
    const std::string& Text() const { return Reason; }
};

class TGXDemoScript {
public:
    using TLines = std::vector<std::string>;
    // Larger files are not scripts (the longest real one is a few kilobytes); the lines of one
    // take some thirty times its size in memory.
    static constexpr std::uint64_t kMaxFileSize = 4u << 20;

    TGXDemoScript() { EnsureSections(); }

    void Clear();
    // Empty, with only Info and Script.
    void New();
    // A deep copy; the file name is not copied.
    void Assign(const TGXDemoScript& Source);

    // False with the reason when the file can't be read, is larger than kMaxFileSize or has no
    // Script section (it is no script then: a picture, a letter...); the script is then empty.
    TGXScriptLoadResult LoadFromFile(const std::string& FileName);
    TGXScriptLoadResult LoadFromBytes(std::string_view Bytes);
    // Lines of UTF-8 or code-page text as read from a file, the first possibly starting with the
    // UTF-8 byte order mark.
    void LoadFromStrings(const TLines& Lines);
    // Every section as "[name]" and its lines, CR LF line ends, the byte order mark first when
    // the script had it (a UTF-16 one becomes the UTF-8 one) or is new; replaces the file whole
    // or not at all.
    TGXFileResult SaveToFile(const std::string& FileName) const;

    bool FindSection(std::string_view Name, int& Index) const;
    int SectionCount() const { return static_cast<int>(FSections.size()); }
    const std::string& SectionName(int Index) const { return FSections[Index].Name; }
    // The lines to change: the file's line numbers of that section are forgotten.
    TLines& SectionLines(int Index);
    const TLines& SectionLines(int Index) const { return FSections[Index].Lines; }
    int AddSection(std::string Name);
    void DeleteSection(int Index);
    // The Script section's lines (to change: see SectionLines).
    TLines& Lines();
    const TLines& Lines() const;
    // The line of the file (from 1) that script line Index was loaded from; 0 when the lines
    // were changed since, or did not come from a file.
    int FileLine(int Index) const;

    // The value of Key in Info (as stored); empty when absent.
    std::string GetInfo(std::string_view Key) const;
    // The value of Key in the section of language CurrentLangId, or of DefaultLangId when the
    // first has no section (a section without the key gives empty), as UTF-8: a file with the
    // byte order mark is UTF-8, any other is read in the code page of CurrentLangId's locale.
    std::string GetLocalizedText(std::string_view Key, std::uint16_t CurrentLangId,
                                 std::uint16_t DefaultLangId) const;
    // The localised Title, else Info's Title, else the file name without folder and extension.
    std::string GetTitle(std::uint16_t CurrentLangId, std::uint16_t DefaultLangId) const;

    // Whether the texts are UTF-8 or in a code page.
    bool Utf8() const { return FUtf8; }
    // UTF-8 texts, saved with the byte order mark (a new script), or code-page texts.
    void SetUtf8(bool Value) { FUtf8 = FByteOrderMark = Value; }
    bool ByteOrderMark() const { return FByteOrderMark; }
    const std::string& FileName() const { return FFileName; }

private:
    struct TSection {
        std::string Name;
        TLines Lines;
        // The file's line number of each line, as long as the lines are as loaded.
        std::vector<int> FileLines;
    };

    void EnsureSections();
    // The sections of Lines; false when none of them is a Script section.
    bool ParseLines(const TLines& Lines);
    // Value of Key among Lines of key=value; false when no line has that key.
    static bool FindValue(const TLines& Lines, std::string_view Key, std::string& Value);

    bool FUtf8 = false;
    bool FByteOrderMark = false;
    std::string FFileName;
    std::vector<TSection> FSections;
};
