#include "app/core/GXCommandLine.h"

TGXCommandLine GXParseCommandLine(const std::vector<std::string>& Arguments) {
    TGXCommandLine line;
    for (std::size_t i = 0; i < Arguments.size(); ++i) {
        const std::string& argument = Arguments[i];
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
        } else if (!argument.starts_with('-')) {
            line.Files.push_back(argument);
        }
    }
    return line;
}
