#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// A language file held in memory: INI sections of key=value lines, all text as UTF-8.
// A file starting with the UTF-8 byte order mark is UTF-8; otherwise a "CodePage" line names
// the code page the lines are converted from; otherwise the bytes are taken as they are.
class TGXLanguageFile {
public:
    // Larger files are not language files: they read as empty, with a note on the error
    // stream. The largest real one is a few dozen kilobytes.
    static constexpr std::size_t kMaxFileSize = 4 << 20;

    using TLines = std::vector<std::pair<std::string, std::string>>;

    // Loads FileName; a missing or unreadable file gives an empty one.
    explicit TGXLanguageFile(const std::string& FileName);
    // Parses file contents already in memory.
    static TGXLanguageFile FromBytes(std::string_view Bytes);

    // Section and key compared without regard to (ASCII) case; the first match wins.
    std::string ReadString(std::string_view Section, std::string_view Key,
                           std::string_view Default) const;
    int ReadInteger(std::string_view Section, std::string_view Key, int Default) const;
    // The key=value lines of a section in file order (empty when there is none).
    const TLines& SectionLines(std::string_view Section) const;

private:
    TGXLanguageFile() = default;
    void Load(std::string_view Bytes);

    const TLines* FindSection(std::string_view Section) const;

    std::vector<std::pair<std::string, TLines>> FSections;
    // Lower-case section name to its index in FSections: a file of many sections loads in
    // linear time.
    std::unordered_map<std::string, std::size_t> FIndex;
};

// Converts Bytes from a Windows code page to UTF-8; false when the code page is unknown.
// Bytes that have no character in it become U+FFFD.
bool GXCodePageToUtf8(std::string_view Bytes, int CodePage, std::string& Utf8);
