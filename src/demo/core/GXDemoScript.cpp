#include "demo/core/GXDemoScript.h"

#include "app/core/GXLanguageFile.h"
#include "app/core/GXLanguageIds.h"

#include <algorithm>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kInfo = "Info";
constexpr std::string_view kScript = "Script";

// Blanks and control characters, as a line is trimmed of them.
bool IsBlank(char C) {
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
    return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C;
}

bool SameText(std::string_view A, std::string_view B) {
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) {
               return LowerAscii(X) == LowerAscii(Y);
           });
}

// "a = b" becomes "a=b"; a line without "=" stays as it is.
std::string JoinAroundEquals(std::string_view Line) {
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
    FSections = Source.FSections;
    FUtf8 = Source.FUtf8;
    EnsureSections();
}

void TGXDemoScript::EnsureSections() {
    int index = 0;
    if (!FindSection(kInfo, index))
        AddSection(std::string(kInfo));
    if (!FindSection(kScript, index))
        AddSection(std::string(kScript));
}

TGXFileResult TGXDemoScript::LoadFromFile(const std::string& FileName) {
    FFileName = FileName;
    std::vector<std::uint8_t> bytes;
    const TGXFileResult result = GXReadFile(FileName, bytes, kMaxFileSize);
    if (!result) {
        New();
        return result;
    }
    LoadFromBytes({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    return {};
}

void TGXDemoScript::LoadFromBytes(std::string_view Bytes) {
    TLines lines;
    std::size_t start = 0;
    while (start < Bytes.size()) {
        const std::size_t end = Bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(Bytes.substr(start));
            break;
        }
        lines.emplace_back(Bytes.substr(start, end - start));
        start =
            end + (Bytes[end] == '\r' && end + 1 < Bytes.size() && Bytes[end + 1] == '\n' ? 2 : 1);
    }
    LoadFromStrings(lines);
}

void TGXDemoScript::LoadFromStrings(const TLines& Lines) {
    Clear();
    FUtf8 = !Lines.empty() && Lines.front().starts_with(kByteOrderMark);
    TSection* section = nullptr;
    for (std::size_t i = 0; i < Lines.size(); ++i) {
        std::string_view line = Lines[i];
        if (i == 0 && FUtf8)
            line.remove_prefix(kByteOrderMark.size());
        line = Trim(line);
        if (line.empty() || line.front() == ';')
            continue;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            FSections.push_back({std::string(Trim(line.substr(1, line.size() - 2))), {}});
            section = &FSections.back();
        } else if (section) {
            section->Lines.push_back(JoinAroundEquals(line));
        }
    }
    EnsureSections();
}

TGXFileResult TGXDemoScript::SaveToFile(const std::string& FileName) const {
    // A script read as UTF-8 is written as UTF-8 again: without the mark its texts would be
    // read in a code page next time.
    std::string text = FUtf8 ? "\xEF\xBB\xBF" : "";
    for (const TSection& section : FSections) {
        text += '[' + section.Name + "]\r\n";
        for (const std::string& line : section.Lines)
            text += line + "\r\n";
    }
    return GXWriteFileAtomically(FileName, text.data(), text.size());
}

bool TGXDemoScript::FindSection(std::string_view Name, int& Index) const {
    for (std::size_t i = 0; i < FSections.size(); ++i)
        if (SameText(FSections[i].Name, Name)) {
            Index = static_cast<int>(i);
            return true;
        }
    return false;
}

int TGXDemoScript::AddSection(std::string Name) {
    FSections.push_back({std::move(Name), {}});
    return static_cast<int>(FSections.size()) - 1;
}

void TGXDemoScript::DeleteSection(int Index) {
    if (Index >= 0 && Index < SectionCount())
        FSections.erase(FSections.begin() + Index);
}

TGXDemoScript::TLines& TGXDemoScript::Lines() {
    int index = 0;
    if (!FindSection(kScript, index))
        index = AddSection(std::string(kScript));
    return FSections[static_cast<std::size_t>(index)].Lines;
}

const TGXDemoScript::TLines& TGXDemoScript::Lines() const {
    static const TLines kNone;
    int index = 0;
    return FindSection(kScript, index) ? FSections[static_cast<std::size_t>(index)].Lines : kNone;
}

bool TGXDemoScript::FindValue(const TLines& Lines, std::string_view Key, std::string& Value) {
    for (const std::string& line : Lines) {
        const std::size_t equals = line.find('=');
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
    if (!FindSection(std::to_string(CurrentLangId), index) &&
        !FindSection(std::to_string(DefaultLangId), index))
        return {};
    std::string value;
    // A section without the key gives nothing: the other language is not asked.
    if (!FindValue(SectionLines(index), Key, value) || FUtf8)
        return value;
    std::string utf8;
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
        if (!FUtf8 && GXCodePageToUtf8(title, GXLangIdAnsiCodePage(CurrentLangId), utf8))
            title = utf8;
    }
    if (title.empty()) {
        std::string_view name = FFileName;
        name = name.substr(name.find_last_of('/') + 1);
        title = std::string(name.substr(0, name.find_last_of('.')));
    }
    return title;
}
