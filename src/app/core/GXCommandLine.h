#pragma once

#include <string>
#include <vector>

// What the program was asked on its command line:
//   lumivex [FILE]                      opens FILE
//   lumivex --play SCRIPT.dsc [FILE]    plays the demonstration script (after opening FILE)
//   lumivex --help                      says this
// Other options (Qt's own among them) are left alone.
struct TGXCommandLine {
    bool Help = false;
    std::string PlayScript;
    std::vector<std::string> Files;
    // Why the command line can't be followed; empty when it can.
    std::string Error;
};

// Arguments without the program's name.
TGXCommandLine GXParseCommandLine(const std::vector<std::string>& Arguments);
// What --help prints.
const char* GXCommandLineUsage();
