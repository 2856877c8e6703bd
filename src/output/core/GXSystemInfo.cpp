/*
 * Builds the about box's system line from an os-release file and uname. The file's text is split
 * into key/value pairs with quotes and escapes removed. Then PRETTY_NAME, or else NAME and
 * VERSION, is chosen, and Text joins whichever parts are known.
 */
#include "output/core/GXSystemInfo.h"

#include <fstream>
#include <map>
#include <sstream>
#include <sys/utsname.h>

namespace {

// A value of the shell-like os-release syntax: quoted or not, with backslash escapes.
std::string Unquote(std::string_view Value) {
    std::string text;
    char quote = 0;
    for (std::size_t i = 0; i < Value.size(); ++i) {
        const char c = Value[i];
        // A quote opens only when none is open, and only the same character closes it, so a"b"c
        // yields abc. Inside single quotes a backslash stays literal, and a trailing backslash is
        // kept as it is.
        if (!quote && (c == '"' || c == '\''))
            quote = c;
        else if (c == quote)
            quote = 0;
        else if (c == '\\' && quote != '\'' && i + 1 < Value.size())
            text += Value[++i];
        else
            text += c;
    }
    return text;
}

std::string ReadSmallFile(const char* Path) {
    std::ifstream in(Path);
    if (!in)
        return {};
    std::string text(16384, '\0'); // os-release files are a few hundred bytes
    in.read(text.data(), std::streamsize(text.size()));
    // Keeps only the bytes actually read; a longer file is cut off at 16384 bytes.
    text.resize(std::size_t(in.gcount()));
    return text;
}

} // namespace

std::string TGXSystemVersion::Text() const {
    std::string text = Distribution;
    if (!Kernel.empty())
        text += (text.empty() ? "" : ", ") + Kernel;
    // With only the machine known, the result is "(x86_64)".
    if (!Machine.empty())
        text += (text.empty() ? "(" : " (") + Machine + ")";
    return text;
}

std::string GXDistributionName(std::string_view OsRelease) {
    std::map<std::string, std::string> values;
    std::istringstream lines{std::string(OsRelease)};
    for (std::string line; std::getline(lines, line);) {
        const std::size_t equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos)
            continue;
        // A key given twice keeps its last value; keys are not trimmed of spaces.
        values[line.substr(0, equals)] = Unquote(std::string_view(line).substr(equals + 1));
    }
    if (!values["PRETTY_NAME"].empty())
        return values["PRETTY_NAME"];
    std::string name = values["NAME"];
    if (!values["VERSION"].empty())
        name += (name.empty() ? "" : " ") + values["VERSION"];
    return name;
}

TGXSystemVersion GXReadSystemVersion() {
    TGXSystemVersion version;
    std::string release = ReadSmallFile("/etc/os-release");
    // A missing or empty /etc file falls back to the /usr/lib one.
    if (release.empty())
        release = ReadSmallFile("/usr/lib/os-release");
    version.Distribution = GXDistributionName(release);
    utsname names{};
    // When uname fails, Kernel and Machine stay empty, and Text leaves them out.
    if (uname(&names) == 0) {
        version.Kernel = std::string(names.sysname) + ' ' + names.release;
        version.Machine = names.machine;
    }
    return version;
}
