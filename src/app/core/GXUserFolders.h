#pragma once

#include <string>

// The folder of the user's settings: XdgConfigHome when it is an absolute path; else the
// folder ".config" in the home folder, which is Home when that is an absolute path and
// AccountHome (the user database's) otherwise. Empty when no home folder is known.
std::string GXConfigHome(const char* XdgConfigHome, const char* Home,
                         const std::string& AccountHome);
// The same from the environment ($XDG_CONFIG_HOME, $HOME) and the user database.
std::string GXConfigHome();
// The home folder the user database gives the user running the program; empty without one.
std::string GXAccountHome();

// Whether FileName could be written in place (0) or why not (an errno value, or
// GXErrorNotRegularFile when something that is not a file stands there, also behind a link).
// Missing folders count as writable when the nearest existing one is. Nothing is created.
int GXProbeWritableFile(const std::string& FileName);
