/*
 * Turns the program's arguments into a command-line record and supplies the help text. Anything
 * that is not recognised and starts with a dash is ignored, so Qt's options pass through.
 */
#include "app/core/GXCommandLine.h"

TGXCommandLine GXParseCommandLine(const std::vector<std::string>& Arguments) {
    TGXCommandLine line;
    for (std::size_t i = 0; i < Arguments.size(); ++i) {
        const std::string& argument = Arguments[i];
        // "--play=x.dsc" takes the text after the equals sign; "--play x.dsc" takes the next
        // argument and skips it as a file; a later --play replaces an earlier one.
        if (argument == "--play" || argument.starts_with("--play=")) {
            std::string script;
            if (argument.size() > 7)
                script = argument.substr(7);
            else if (i + 1 < Arguments.size())
                script = Arguments[++i];
            if (script.empty())
                line.Error = "--play needs the demonstration script to play";
            else
                line.PlayScript = script;
        } else if (argument == "--help" || argument == "-h") {
            line.Help = true;
        } else if (!argument.starts_with('-')) {
            line.Files.push_back(argument);
        }
    }
    return line;
}

const char* GXCommandLineUsage() {
    return "Usage: lumivex [FILE]\n"
           "       lumivex --play SCRIPT.dsc [FILE]\n"
           "\n"
           "Opens FILE (a picture, a .gxi project or a host program's exchange file) in the\n"
           "photograph repair program.\n"
           "\n"
           "  --play SCRIPT.dsc  play the demonstration script at start and end with it:\n"
           "                     status 0 when it played to its end, 1 after an error,\n"
           "                     2 when stopped with Escape\n"
           "  --help             show this text\n"
           "\n"
           "Qt's own options (-platform, -style, ...) work too. lumivex-repair repairs\n"
           "pictures from the command line without a window.\n";
}
