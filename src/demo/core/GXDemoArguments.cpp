#include "demo/core/GXDemoArguments.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

bool IsWhite(char C) {
    return C == ' ' || C == '\t' || C == '\n' || C == '\r';
}

bool IsNumberChar(char C) {
    return C == '+' || C == '-' || C == '.' || C == 'E' || C == 'e' || (C >= '0' && C <= '9');
}

std::string_view Trimmed(std::string_view Text) {
    while (!Text.empty() && static_cast<unsigned char>(Text.front()) <= ' ')
        Text.remove_prefix(1);
    while (!Text.empty() && static_cast<unsigned char>(Text.back()) <= ' ')
        Text.remove_suffix(1);
    return Text;
}

std::string WithLineFeeds(std::string_view Text) {
    std::string result;
    result.reserve(Text.size());
    for (std::size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] == '\\' && i + 1 < Text.size() && Text[i + 1] == 'n') {
            result += '\n';
            ++i;
        } else {
            result += Text[i];
        }
    }
    return result;
}

// Stores the number Run as a whole number or a real; false when it is no number at all.
bool StoreNumber(TGXDemoScriptParams& Params, int Position, std::string_view Run) {
    // from_chars takes no leading "+".
    std::string_view digits = Run;
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    if (digits.empty())
        return false;
    const char* end = digits.data() + digits.size();
    if (Run.find_first_of(".Ee") == std::string_view::npos) {
        std::int32_t whole = 0;
        const auto [ptr, error] = std::from_chars(digits.data(), end, whole);
        if (error == std::errc() && ptr == end) {
            Params.SetInteger(Position, whole);
            return true;
        }
        if (error != std::errc::result_out_of_range)
            return false;
    }
    double real = 0;
    const auto [ptr, error] = std::from_chars(digits.data(), end, real);
    if (ptr != end || (error != std::errc() && error != std::errc::result_out_of_range))
        return false;
    if (error == std::errc::result_out_of_range)
        real =
            std::copysign(std::numeric_limits<double>::infinity(), digits.front() == '-' ? -1 : 1);
    Params.SetDouble(Position, real);
    return true;
}

// The text at I for an error message: a few dozen characters, control characters as "?".
std::string Excerpt(std::string_view Text, std::size_t I) {
    std::string excerpt(Text.substr(I, 40));
    for (char& c : excerpt)
        if (static_cast<unsigned char>(c) < ' ')
            c = '?';
    return Text.size() - I > 40 ? excerpt + "..." : excerpt;
}

} // namespace

bool GXParseDemoArguments(TGXDemoScriptParams& Params, std::string_view Text, std::string& Error) {
    Params.Clear();
    Error.clear();
    Text = Trimmed(Text);
    std::size_t i = 0;
    const auto skipWhite = [&] {
        while (i < Text.size() && IsWhite(Text[i]))
            ++i;
    };
    for (int position = 0;; ++position) {
        skipWhite();
        if (i >= Text.size())
            return true;
        if (position == TGXDemoScriptParams::kMaxArguments) {
            Error =
                "More than " + std::to_string(TGXDemoScriptParams::kMaxArguments) + " arguments.";
            return false;
        }
        const char first = Text[i];
        if (first == '"' || first == '\'') {
            const std::size_t close = Text.find(first, i + 1);
            const std::size_t end = close == std::string_view::npos ? Text.size() : close;
            Params.SetString(position, WithLineFeeds(Text.substr(i + 1, end - i - 1)));
            if (close == std::string_view::npos)
                return true;
            i = close + 1;
        } else if (first == '+' || first == '-' || (first >= '0' && first <= '9')) {
            std::size_t end = i;
            while (end < Text.size() && IsNumberChar(Text[end]))
                ++end;
            const std::string_view run = Text.substr(i, end - i);
            if (!StoreNumber(Params, position, run))
                Params.SetString(position, run);
            i = end;
        } else if (Text.substr(i).starts_with("false")) {
            Params.SetInteger(position, 0);
            i += 5;
        } else if (Text.substr(i).starts_with("true")) {
            Params.SetInteger(position, -1);
            i += 4;
        } else {
            std::size_t end = i;
            while (end < Text.size() && Text[end] != '\0' && !IsWhite(Text[end]) &&
                   Text[end] != ',')
                ++end;
            Params.SetString(position, Text.substr(i, end - i));
            i = end;
        }
        skipWhite();
        if (i >= Text.size())
            return true;
        if (Text[i] != ',') {
            Error = "Unexpected text after the arguments: \"" + Excerpt(Text, i) + "\".";
            return false;
        }
        ++i;
    }
}

TGXScriptLine GXSplitScriptLine(std::string_view Line) {
    TGXScriptLine result;
    std::size_t i = 0;
    while (i < Line.size() && (Line[i] == ' ' || Line[i] == '\t'))
        ++i;
    const std::size_t start = i;
    while (i < Line.size() && Line[i] != '\0' && Line[i] != '\t' && Line[i] != ' ' &&
           Line[i] != '(')
        ++i;
    result.Command.assign(Line.substr(start, i - start));
    for (char& c : result.Command)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    // A NUL ends the line as well as the word.
    if (i < Line.size() && Line[i] != '\0') {
        while (i < Line.size() && (Line[i] == ' ' || Line[i] == '\t'))
            ++i;
        result.Arguments.assign(Line.substr(i));
        result.HasArguments = true;
    }
    return result;
}

bool GXIsScriptComment(std::string_view Command) {
    return Command.empty() || Command.front() == '#' || Command.front() == '*' ||
           Command.front() == '/' || Command.front() == ';';
}
