/*
 * Reads, parses and writes demonstration script files held as named sections of lines. Loading
 * turns the file's bytes into lines, converting a UTF-16 file to UTF-8 first, and ParseLines then
 * rebuilds the sections from those lines. It also records each kept line's number in the file and
 * adds Info and Script through EnsureSections when they are absent. Section and key look-ups fold
 * case for ASCII letters only, and the first matching section or line wins. Handing out a
 * section's lines for change forgets their file line numbers, which is how FileLine knows they no
 * longer match the file.
 */
#include "demo/core/GXDemoScript.h"

#include "app/core/GXLanguageFile.h"
#include "app/core/GXLanguageIds.h"
#include "gxl/core/GXUnicode.h"

#include <algorithm>
#include <optional>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kInfo = "Info";
constexpr std::string_view kScript = "Script";

// Blanks and control characters, as a line is trimmed of them.
bool IsBlank(char C) {
    // The cast makes bytes from 0x80 up (parts of UTF-8 or code-page letters) count as text, so
    // trimming never cuts into them.
    return static_cast<unsigned char>(C) <= ' ';
}

std::string_view Trim(std::string_view Text) {
    while (!Text.empty() && IsBlank(Text.front()))
        Text.remove_prefix(1);
    while (!Text.empty() && IsBlank(Text.back()))
        Text.remove_suffix(1);
    return Text;
}

char LowerAscii(char C) {
    // Only ASCII letters are folded: "SCRIPT" matches "script", but letters beyond ASCII must
    // match exactly.
    return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C;
}

bool SameText(std::string_view A, std::string_view B) {
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) {
               return LowerAscii(X) == LowerAscii(Y);
           });
}

// The text after a UTF-16 byte order mark (FF FE little-endian, FE FF big-endian) as UTF-8 with
// its byte order mark; nothing when there is no such mark.
std::optional<std::string> Utf16AsUtf8(std::string_view Bytes) {
    if (Bytes.size() < 2)
        return std::nullopt;
    const auto byte = [&](std::size_t I) {
        return static_cast<unsigned char>(Bytes[I]);
    };
    // Only the first two bytes decide the byte order; FF FE 41 00, for example, gives the single
    // unit 0x0041, "A".
    const bool little = byte(0) == 0xFF && byte(1) == 0xFE;
    if (!little && !(byte(0) == 0xFE && byte(1) == 0xFF))
        return std::nullopt;
    std::u16string units;
    units.reserve(Bytes.size() / 2);
    // An odd last byte is half a character: dropped.
    for (std::size_t i = 2; i + 1 < Bytes.size(); i += 2)
        units +=
            static_cast<char16_t>(little ? byte(i) | byte(i + 1) << 8 : byte(i) << 8 | byte(i + 1));
    // The mark is put in front so that ParseLines takes the converted text as UTF-8 with a mark,
    // and saving writes it as UTF-8.
    return std::string(kByteOrderMark) + GXUtf16ToUtf8(units);
}

std::string TooLarge() {
    // Shifting by 20 turns bytes into whole megabytes: 4 << 20 becomes 4.
    return "it is larger than " + std::to_string(TGXDemoScript::kMaxFileSize >> 20) +
           " MB, far more than any demonstration script";
}

// "a = b" becomes "a=b"; a line without "=" stays as it is.
std::string JoinAroundEquals(std::string_view Line) {
    // Only the first "=" splits the line: "a = b = c" becomes "a=b = c".
    const std::size_t equals = Line.find('=');
    if (equals == std::string_view::npos)
        return std::string(Line);
    std::string joined(Trim(Line.substr(0, equals)));
    joined += '=';
    joined += Trim(Line.substr(equals + 1));
    return joined;
}

} // namespace

void TGXDemoScript::Clear() {
    FSections.clear();
}

void TGXDemoScript::New() {
    Clear();
    EnsureSections();
}

void TGXDemoScript::Assign(const TGXDemoScript& Source) {
    if (&Source == this)
        return;
    // The file name is left as it is, and EnsureSections adds Info or Script back in case Source
    // had one deleted.
    FSections = Source.FSections;
    FUtf8 = Source.FUtf8;
    FByteOrderMark = Source.FByteOrderMark;
    EnsureSections();
}

void TGXDemoScript::EnsureSections() {
    int index = 0;
    // FindSection leaves index untouched on a miss; only its result matters here.
    if (!FindSection(kInfo, index))
        AddSection(std::string(kInfo));
    if (!FindSection(kScript, index))
        AddSection(std::string(kScript));
}

TGXScriptLoadResult TGXDemoScript::LoadFromFile(const std::string& FileName) {
    FFileName = FileName;
    std::vector<std::uint8_t> bytes;
    // GXReadFile is given the size limit, and a file above it is reported with the TooLarge text.
    const TGXFileResult result = GXReadFile(FileName, bytes, kMaxFileSize);
    if (!result) {
        // FFileName already holds the new name, so GetTitle can still fall back on it for the
        // emptied script.
        New();
        return {result.Error == GXErrorFileTooLarge ? TooLarge() : result.Text()};
    }
    return LoadFromBytes({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

TGXScriptLoadResult TGXDemoScript::LoadFromBytes(std::string_view Bytes) {
    // The limit is checked again for bytes that did not come through LoadFromFile.
    if (Bytes.size() > kMaxFileSize) {
        New();
        return {TooLarge()};
    }
    const std::optional<std::string> utf16 = Utf16AsUtf8(Bytes);
    // The view then points into utf16, which lives until the function returns, so the lines cut
    // from it are built from valid bytes.
    if (utf16)
        Bytes = *utf16;
    TLines lines;
    std::size_t start = 0;
    while (start < Bytes.size()) {
        // CR LF, a lone CR and a lone LF each end one line: "a\r\nb" gives "a" and "b", while
        // "a\n\rb" gives "a", "" and "b". A final line end adds no empty line, because the loop
        // stops once start reaches the end.
        const std::size_t end = Bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(Bytes.substr(start));
            break;
        }
        lines.emplace_back(Bytes.substr(start, end - start));
        start =
            end + (Bytes[end] == '\r' && end + 1 < Bytes.size() && Bytes[end + 1] == '\n' ? 2 : 1);
    }
    if (!ParseLines(lines)) {
        New();
        return {"it holds no [Script] section, so it is no demonstration script"};
    }
    return {};
}

void TGXDemoScript::LoadFromStrings(const TLines& Lines) {
    // The result of ParseLines is not used here, so lines without a Script section still load,
    // with an empty Script added.
    ParseLines(Lines);
}

bool TGXDemoScript::ParseLines(const TLines& Lines) {
    // Clearing first keeps no section from an earlier load.
    Clear();
    FByteOrderMark = !Lines.empty() && Lines.front().starts_with(kByteOrderMark);
    // Without the mark, text that is well-formed UTF-8 is taken as such (what editors here write):
    // code-page text with letters beyond ASCII is hardly ever well-formed UTF-8.
    FUtf8 = FByteOrderMark || std::all_of(Lines.begin(), Lines.end(),
                                          [](const std::string& L) { return GXIsUtf8(L); });
    bool scriptFound = false;
    TSection* section = nullptr;
    for (std::size_t i = 0; i < Lines.size(); ++i) {
        std::string_view line = Lines[i];
        // Only the first line can carry the mark; it is cut off here because trimming keeps bytes
        // from 0x80 up and the mark would otherwise end up in the text.
        if (i == 0 && FByteOrderMark)
            line.remove_prefix(kByteOrderMark.size());
        line = Trim(line);
        if (line.empty() || line.front() == ';')
            continue;
        // "[]" opens a section with an empty name, while a lone "[" is an ordinary line. "[ Script
        // ]" is named "Script", and repeated names each get their own section, of which look-ups
        // find only the first.
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            FSections.push_back({std::string(Trim(line.substr(1, line.size() - 2))), {}, {}});
            // The pointer is taken again after every push_back, because growth of FSections may
            // move the sections.
            section = &FSections.back();
            scriptFound = scriptFound || SameText(section->Name, kScript);
        } else if (section) {
            section->Lines.push_back(JoinAroundEquals(line));
            // i + 1 is the line's number in the file counted from 1, and it is kept even when
            // blank and comment lines before it were dropped.
            section->FileLines.push_back(static_cast<int>(i) + 1);
        }
    }
    EnsureSections();
    return scriptFound;
}

TGXFileResult TGXDemoScript::SaveToFile(const std::string& FileName) const {
    // Written in the encoding it was read in (UTF-16 as UTF-8 with the mark), so that a file
    // opened and saved unchanged stays as it was.
    std::string text = FUtf8 && FByteOrderMark ? std::string(kByteOrderMark) : "";
    for (const TSection& section : FSections) {
        // Comments, blank lines and blanks around "=" dropped on loading are not written back, so
        // a saved file holds the normalised text.
        text += '[' + section.Name + "]\r\n";
        for (const std::string& line : section.Lines)
            text += line + "\r\n";
    }
    return GXWriteFileAtomically(FileName, text.data(), text.size());
}

bool TGXDemoScript::FindSection(std::string_view Name, int& Index) const {
    for (std::size_t i = 0; i < FSections.size(); ++i)
        if (SameText(FSections[i].Name, Name)) {
            // Index is changed only on a match, and it is the first section with that name.
            Index = static_cast<int>(i);
            return true;
        }
    return false;
}

TGXDemoScript::TLines& TGXDemoScript::SectionLines(int Index) {
    TSection& section = FSections[static_cast<std::size_t>(Index)];
    // Clearing here, whether or not the caller then changes anything, is what makes FileLine give
    // 0 from then on.
    section.FileLines.clear();
    return section.Lines;
}

int TGXDemoScript::AddSection(std::string Name) {
    FSections.push_back({std::move(Name), {}, {}});
    return static_cast<int>(FSections.size()) - 1;
}

void TGXDemoScript::DeleteSection(int Index) {
    if (Index >= 0 && Index < SectionCount())
        FSections.erase(FSections.begin() + Index);
}

TGXDemoScript::TLines& TGXDemoScript::Lines() {
    int index = 0;
    // The Script section may have been deleted; this form adds it back at the end, while the const
    // form returns a shared empty list.
    if (!FindSection(kScript, index))
        index = AddSection(std::string(kScript));
    return SectionLines(index);
}

const TGXDemoScript::TLines& TGXDemoScript::Lines() const {
    static const TLines kNone;
    int index = 0;
    return FindSection(kScript, index) ? FSections[static_cast<std::size_t>(index)].Lines : kNone;
}

int TGXDemoScript::FileLine(int Index) const {
    int index = 0;
    if (!FindSection(kScript, index))
        return 0;
    const TSection& section = FSections[static_cast<std::size_t>(index)];
    // The sizes differ once the numbers were forgotten and lines were added; an index outside the
    // lines also gives 0.
    if (Index < 0 || section.FileLines.size() != section.Lines.size() ||
        static_cast<std::size_t>(Index) >= section.FileLines.size())
        return 0;
    return section.FileLines[static_cast<std::size_t>(Index)];
}

bool TGXDemoScript::FindValue(const TLines& Lines, std::string_view Key, std::string& Value) {
    for (const std::string& line : Lines) {
        const std::size_t equals = line.find('=');
        // The key is everything before the first "=": "a=b=c" has key "a" and value "b=c". Lines
        // without "=" never match.
        if (equals != std::string::npos &&
            SameText(std::string_view(line).substr(0, equals), Key)) {
            Value = line.substr(equals + 1);
            return true;
        }
    }
    return false;
}

std::string TGXDemoScript::GetInfo(std::string_view Key) const {
    int index = 0;
    std::string value;
    if (FindSection(kInfo, index))
        FindValue(SectionLines(index), Key, value);
    return value;
}

std::string TGXDemoScript::GetLocalizedText(std::string_view Key, std::uint16_t CurrentLangId,
                                            std::uint16_t DefaultLangId) const {
    int index = 0;
    // Language sections are named by decimal id, so 1033 looks for "1033"; the default language's
    // section is used only when the current one has none.
    if (!FindSection(std::to_string(CurrentLangId), index) &&
        !FindSection(std::to_string(DefaultLangId), index))
        return {};
    std::string value;
    // A section without the key gives nothing: the other language is not asked.
    if (!FindValue(SectionLines(index), Key, value) || FUtf8)
        return value;
    std::string utf8;
    // When the conversion fails, the stored bytes are returned unconverted.
    if (!GXCodePageToUtf8(value, GXLangIdAnsiCodePage(CurrentLangId), utf8))
        return value;
    return utf8;
}

std::string TGXDemoScript::GetTitle(std::uint16_t CurrentLangId,
                                    std::uint16_t DefaultLangId) const {
    std::string title = GetLocalizedText("Title", CurrentLangId, DefaultLangId);
    if (title.empty()) {
        title = GetInfo("Title");
        std::string utf8;
        // Info's Title is converted the same way as a localised text when the script is not UTF-8.
        if (!FUtf8 && GXCodePageToUtf8(title, GXLangIdAnsiCodePage(CurrentLangId), utf8))
            title = utf8;
    }
    if (title.empty()) {
        std::string_view name = FFileName;
        // Without a "/", find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is
        // kept. "/demos/intro.dsc" becomes "intro.dsc" and then "intro"; only "/" counts as a
        // folder separator.
        name = name.substr(name.find_last_of('/') + 1);
        title = std::string(name.substr(0, name.find_last_of('.')));
    }
    return title;
}
