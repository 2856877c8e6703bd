#pragma once

#include <string>
#include <string_view>

// What the about box says of the system the program runs on: the distribution and the kernel.
struct TGXSystemVersion {
    std::string Distribution; // "Debian GNU/Linux 12 (bookworm)"
    std::string Kernel;       // "Linux 6.1.0-18-amd64"
    std::string Machine;      // "x86_64"

    // "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64 (x86_64)", leaving out what is
    // unknown.
    std::string Text() const;
};

// The distribution's name from the text of an os-release file: PRETTY_NAME, else NAME and
// VERSION; quotes and backslash escapes removed. Empty when it says neither.
std::string GXDistributionName(std::string_view OsRelease);
// Reads /etc/os-release (or /usr/lib/os-release) and uname.
TGXSystemVersion GXReadSystemVersion();
