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
// The user's home folder: Home when it is an absolute path, else AccountHome; empty when neither
// is one. The second from the environment ($HOME) and the user database.
std::string GXHomeFolder(const char* Home, const std::string& AccountHome);
std::string GXHomeFolder();

// The user's pictures folder as the desktop names it: XDG_PICTURES_DIR of the file
// user-dirs.dirs in ConfigHome ("$HOME/..." or an absolute path), else Home's "Pictures". Empty
// without a home folder. Whether it exists is not asked.
std::string GXPicturesFolder(const std::string& ConfigHome, const std::string& Home);
std::string GXPicturesFolder();
// Where a file dialog starts: the folder of PictureFile (an absolute path) when that folder
// exists, else PicturesFolder, else Home, each when it is an existing folder; empty when none
// is. Never the current folder, whatever it is.
std::string GXFileDialogFolder(const std::string& PictureFile, const std::string& PicturesFolder,
                               const std::string& Home);

// Whether FileName could be written in place (0) or why not (an errno value, or
// GXErrorNotRegularFile when something that is not a file stands there, also behind a link).
// Missing folders count as writable when the nearest existing one is. Nothing is created.
int GXProbeWritableFile(const std::string& FileName);
