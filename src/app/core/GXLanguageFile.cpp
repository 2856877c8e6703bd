/*
 * Parses INI-style language files into ordered sections of key=value pairs, first converting the
 * bytes to UTF-8 through iconv when a CodePage line asks for it. Load picks the encoding, splits
 * the lines and builds both the section list and an index of lower-case names. Lookups go through
 * that index and then scan a section's lines in file order. All case folding is ASCII only, so
 * non-ASCII letters in section or key names must match exactly.
 */
#include "app/core/GXLanguageFile.h"

#include "gxl/core/GXFileUtils.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <iconv.h>

namespace {

char LowerAscii(char C) {
    return C >= 'A' && C <= 'Z' ? char(C - 'A' + 'a') : C;
}

std::string Lower(std::string_view Text) {
    std::string lower(Text);
    std::transform(lower.begin(), lower.end(), lower.begin(), LowerAscii);
    return lower;
}

bool EqualsIgnoringCase(std::string_view A, std::string_view B) {
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char a, char b) {
               return LowerAscii(a) == LowerAscii(b);
           });
}

std::string_view Trim(std::string_view Text) {
    const auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n';
    };
    while (!Text.empty() && space(Text.front()))
        Text.remove_prefix(1);
    while (!Text.empty() && space(Text.back()))
        Text.remove_suffix(1);
    return Text;
}

std::vector<std::string_view> SplitLines(std::string_view Text) {
    std::vector<std::string_view> lines;
    while (!Text.empty()) {
        const std::size_t end = Text.find('\n');
        lines.push_back(Text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        Text.remove_prefix(end + 1);
    }
    return lines;
}

// Splits "key=value" into trimmed parts; false for lines without an equals sign.
bool SplitKeyValue(std::string_view Line, std::string_view& Key, std::string_view& Value) {
    // Only the first equals sign splits the line, so a value may itself contain '='.
    const std::size_t equals = Line.find('=');
    if (equals == std::string_view::npos)
        return false;
    Key = Trim(Line.substr(0, equals));
    Value = Trim(Line.substr(equals + 1));
    return true;
}

// The first "CodePage" line of the file, in any section; 0 when there is none or it is invalid.
int FindCodePage(std::string_view Bytes) {
    // Lines are not trimmed first, but the key is, so " CodePage = 1251" is found; a comment line
    // such as ";CodePage=1251" has the key ";CodePage" and is not.
    for (std::string_view line : SplitLines(Bytes)) {
        std::string_view key, value;
        if (!SplitKeyValue(line, key, value) || !EqualsIgnoringCase(key, "CodePage"))
            continue;
        int codePage = 0;
        const auto result = std::from_chars(value.data(), value.data() + value.size(), codePage);
        // The first CodePage line decides even when its value is bad: "1251x" returns 0 without
        // looking further.
        if (result.ec != std::errc() || result.ptr != value.data() + value.size())
            return 0;
        return codePage > 0 ? codePage : 0;
    }
    return 0;
}

} // namespace

bool GXCodePageToUtf8(std::string_view Bytes, int CodePage, std::string& Utf8) {
    // Code page 65001 is taken as UTF-8 already and copied unchanged.
    if (CodePage == 65001) {
        Utf8.assign(Bytes);
        return true;
    }
    // The iconv name is "CP" plus the number, e.g. "CP1251"; a name iconv doesn't know makes
    // iconv_open fail.
    const std::string name = "CP" + std::to_string(CodePage);
    iconv_t converter = iconv_open("UTF-8", name.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1))
        return false;

    std::string out;
    out.reserve(Bytes.size() * 2);
    char buffer[4096];
    char* in = const_cast<char*>(Bytes.data());
    std::size_t inLeft = Bytes.size();
    while (inLeft > 0) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t result = iconv(converter, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
        // E2BIG only means the buffer is full: what was converted has already been appended, and
        // the loop calls iconv again with a fresh buffer.
        if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
            // A byte without a character in this code page.
            out += "\xEF\xBF\xBD";
            // Any other error writes the replacement character and skips exactly one input byte,
            // so the loop keeps advancing.
            ++in;
            --inLeft;
        }
    }
    iconv_close(converter);
    Utf8 = std::move(out);
    return true;
}

TGXLanguageFile::TGXLanguageFile(const std::string& FileName) {
    std::vector<std::uint8_t> bytes;
    // A missing file is silently empty; any other read failure is noted on standard error and also
    // leaves the file empty.
    if (const TGXFileResult read = GXReadFile(FileName, bytes, kMaxFileSize))
        Load(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    else if (read.Error != ENOENT)
        std::fprintf(stderr, "lumivex: the language file %s is skipped (%s)\n", FileName.c_str(),
                     read.Text().c_str());
}

TGXLanguageFile TGXLanguageFile::FromBytes(std::string_view Bytes) {
    TGXLanguageFile file;
    file.Load(Bytes);
    return file;
}

void TGXLanguageFile::Load(std::string_view Bytes) {
    std::string converted;
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // A byte order mark wins over any CodePage line; when the code page can't be converted, the
    // bytes are parsed as they are.
    if (Bytes.starts_with(kByteOrderMark)) {
        Bytes.remove_prefix(kByteOrderMark.size());
    } else if (const int codePage = FindCodePage(Bytes);
               codePage != 0 && GXCodePageToUtf8(Bytes, codePage, converted)) {
        Bytes = converted;
    }

    TLines* current = nullptr;
    for (std::string_view raw : SplitLines(Bytes)) {
        const std::string_view line = Trim(raw);
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        // Headers that differ only in case share one section, so "[Strings]" and then "[STRINGS]"
        // append to the same lines under the first spelling.
        if (line.front() == '[' && line.back() == ']') {
            const std::string_view name = Trim(line.substr(1, line.size() - 2));
            const auto [found, added] = FIndex.try_emplace(Lower(name), FSections.size());
            if (added)
                FSections.emplace_back(std::string(name), TLines{});
            // current is reset after every emplace_back, so growing FSections never leaves it
            // pointing into moved storage.
            current = &FSections[found->second].second;
            continue;
        }
        std::string_view key, value;
        // Lines before the first header, and lines without '=', are dropped.
        if (current && SplitKeyValue(line, key, value))
            current->emplace_back(std::string(key), std::string(value));
    }
}

const TGXLanguageFile::TLines* TGXLanguageFile::FindSection(std::string_view Section) const {
    const auto found = FIndex.find(Lower(Section));
    return found == FIndex.end() ? nullptr : &FSections[found->second].second;
}

const TGXLanguageFile::TLines& TGXLanguageFile::SectionLines(std::string_view Section) const {
    static const TLines kNone;
    const TLines* lines = FindSection(Section);
    return lines ? *lines : kNone;
}

std::string TGXLanguageFile::ReadString(std::string_view Section, std::string_view Key,
                                        std::string_view Default) const {
    for (const auto& [key, value] : SectionLines(Section))
        if (EqualsIgnoringCase(key, Key))
            return value;
    return std::string(Default);
}

int TGXLanguageFile::ReadInteger(std::string_view Section, std::string_view Key,
                                 int Default) const {
    const std::string text = ReadString(Section, Key, "");
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // Example: "42" gives 42, but "0x10" or "12a" stops before the end and gives Default, as does
    // a missing key.
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size())
        return Default;
    return value;
}
