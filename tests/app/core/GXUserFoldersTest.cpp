// Where the settings live when the environment says little or nothing, and whether they can be
// written there, found out without writing.
#include "app/core/GXUserFolders.h"

#include "gxl/core/GXFileUtils.h"
#include "support/TempFolder.h"

#include <cerrno>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

// The cases trace GXConfigHome's order: an absolute XDG_CONFIG_HOME is used as given, else an
// absolute HOME plus ".config", else the user database's home plus ".config", else an empty
// result. HOME "/home/u/" gives "/home/u/.config" with no doubled slash, and the root home "/"
// gives "/.config".
TEST(GXUserFolders, TheSettingsFolderComesFromTheEnvironmentOrTheUserDatabase) {
    struct TCase {
        const char* XdgConfigHome;
        const char* Home;
        const char* AccountHome;
        const char* Expected;
    };
    const TCase cases[] = {
        {"/x/config", "/home/u", "/home/account", "/x/config"},
        {"", "/home/u", "/home/account", "/home/u/.config"},
        {nullptr, "/home/u/", "/home/account", "/home/u/.config"},
        {"relative/config", "/home/u", "/home/account", "/home/u/.config"},
        // HOME unset, empty or relative: the user database's home, never the root folder.
        {nullptr, nullptr, "/root", "/root/.config"},
        {nullptr, "", "/home/account", "/home/account/.config"},
        {nullptr, "relative", "/home/account", "/home/account/.config"},
        {nullptr, nullptr, "/", "/.config"},
        {nullptr, nullptr, "", ""},
        {nullptr, "", "relative", ""},
        {"/x/config", nullptr, "", "/x/config"},
    };
    // Null pointers are printed as "(unset)" because inserting a null const char* into a stream is
    // undefined.
    for (const TCase& c : cases)
        EXPECT_EQ(GXConfigHome(c.XdgConfigHome, c.Home, c.AccountHome), c.Expected)
            << (c.XdgConfigHome ? c.XdgConfigHome : "(unset)") << " "
            << (c.Home ? c.Home : "(unset)") << " " << c.AccountHome;
    // This process's user has an entry.
    EXPECT_EQ(GXAccountHome().substr(0, 1), "/");
}

// The fixture supplies FFolder, the temporary folder every probed path lives in.
class GXUserFoldersProbe : public TTempFolderTest {};

TEST_F(GXUserFoldersProbe, ASettingsFileThatCantBeWrittenIsFoundOutWithoutWriting) {
    namespace fs = std::filesystem;
    std::ofstream(FFolder / "file") << "x";
    fs::create_directories(FFolder / "folder");
    // A named pipe exists but is no regular file. The assertion stops the test if it can't be
    // made, since later cases depend on it.
    ASSERT_EQ(::mkfifo((FFolder / "pipe").c_str(), 0600), 0);
    fs::create_symlink(FFolder / "pipe", FFolder / "link-to-pipe");
    fs::create_symlink("/dev/null", FFolder / "link-to-device");
    fs::create_symlink(FFolder / "missing", FFolder / "dangling");
    struct TCase {
        const char* Path; // in the test folder
        int Expected;
    };
    // 0 means the file could be written. GXErrorNotRegularFile covers anything existing that isn't
    // a regular file, links followed. Paths that can't be made give their errno, such as ENOTDIR
    // when a file stands where a parent folder would go.
    const TCase cases[] = {
        {"settings.cfg", 0},
        {"file", 0},
        {"new/deeper/settings.cfg", 0}, // folders that would be made
        {"dangling", 0},
        {"pipe", GXErrorNotRegularFile},
        {"link-to-pipe", GXErrorNotRegularFile},
        {"link-to-device", GXErrorNotRegularFile},
        {"folder", GXErrorNotRegularFile},
        {"file/settings.cfg", ENOTDIR}, // a file where the folder should be
        {"file/deeper/settings.cfg", ENOTDIR},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(GXProbeWritableFile((FFolder / c.Path).string()), c.Expected) << c.Path;
    // "new" and "new/deeper" were judged makeable, yet the probe must not create them.
    EXPECT_FALSE(fs::exists(FFolder / "new")) << "nothing is made";
    EXPECT_FALSE(fs::exists(FFolder / "missing"));
    // A folder without write permission (which the superuser has anyway).
    if (::geteuid() != 0) {
        fs::permissions(FFolder / "folder", fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_EQ(GXProbeWritableFile((FFolder / "folder/settings.cfg").string()), EACCES);
    }
}

// An absolute HOME wins. Otherwise the account home is used if it is absolute. Otherwise the
// result is empty.
TEST(GXUserFolders, TheHomeFolderIsAnAbsolutePathOrNone) {
    EXPECT_EQ(GXHomeFolder("/home/u", "/home/account"), "/home/u");
    EXPECT_EQ(GXHomeFolder(nullptr, "/home/account"), "/home/account");
    EXPECT_EQ(GXHomeFolder("relative", "/home/account"), "/home/account");
    EXPECT_EQ(GXHomeFolder("", "relative"), "");
    EXPECT_EQ(GXHomeFolder(nullptr, ""), "");
}

class GXUserFoldersPictures : public TTempFolderTest {};

// Only XDG_PICTURES_DIR lines with a quoted value that starts with $HOME or "/" count.
// Indentation, trailing blanks and CRLF are allowed, a trailing slash is dropped, and the last
// valid line wins. With no valid line the result is home plus "/Pictures".
TEST_F(GXUserFoldersPictures, TheDesktopsNameForItOrHomesPictures) {
    struct TCase {
        const char* Name;
        const char* Lines; // of user-dirs.dirs; null: no such file
        const char* Expected;
    };
    const TCase cases[] = {
        {"no file", nullptr, "/home/u/Pictures"},
        {"the usual line", "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/u/Pictures"},
        {"a translated name",
         "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
         "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         "/home/u/Bilder"},
        {"an absolute path", "XDG_PICTURES_DIR=\"/data/photos/\"\r\n", "/data/photos"},
        {"indented, the last counts",
         "  XDG_PICTURES_DIR=\"$HOME/a\"\n\tXDG_PICTURES_DIR=\"$HOME/b\"  \n", "/home/u/b"},
        {"the home itself", "XDG_PICTURES_DIR=\"$HOME\"\n", "/home/u"},
        {"unquoted or relative lines are passed over",
         "XDG_PICTURES_DIR=$HOME/x\nXDG_PICTURES_DIR=\"relative\"\n#XDG_PICTURES_DIR=\"/c\"\n",
         "/home/u/Pictures"},
        {"another name", "XDG_PICTURES_DIRS=\"/other\"\n", "/home/u/Pictures"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts without the file, so a case with null Lines doesn't see the previous
        // case's file.
        std::filesystem::remove(FFolder / "user-dirs.dirs");
        // Binary mode writes "\r\n" unchanged, so the CRLF case really holds a carriage return.
        if (c.Lines)
            std::ofstream(FFolder / "user-dirs.dirs", std::ios::binary) << c.Lines;
        EXPECT_EQ(GXPicturesFolder(FFolder.string(), "/home/u"), c.Expected);
    }
    // An empty home gives no folder even though a file is there. An empty settings folder means no
    // file is read, so the default under home is used.
    EXPECT_EQ(GXPicturesFolder(FFolder.string(), ""), "");
    EXPECT_EQ(GXPicturesFolder("", "/home/u"), "/home/u/Pictures");
}

class GXUserFoldersDialog : public TTempFolderTest {};

// The picture's own folder wins if it exists, even when the file does not. Next comes the pictures
// folder if it is an existing folder, then home if it exists, and otherwise the result is empty.
TEST_F(GXUserFoldersDialog, BesideThePictureElseInPicturesElseAtHomeNeverHere) {
    namespace fs = std::filesystem;
    fs::create_directories(FFolder / "home/Pictures");
    fs::create_directories(FFolder / "photos");
    std::ofstream(FFolder / "file") << "x";
    // An empty name stays empty instead of becoming FFolder itself, so the "none" cases keep
    // meaning none.
    const auto at = [this](const char* Path) {
        return *Path ? (FFolder / Path).string() : std::string();
    };
    struct TCase {
        const char* Picture;
        const char* Pictures;
        const char* Home;
        const char* Expected; // empty: none
    };
    const TCase cases[] = {
        {"photos/beach.jpg", "home/Pictures", "home", "photos"},
        {"photos/missing.jpg", "home/Pictures", "home", "photos"}, // the folder counts
        {"", "home/Pictures", "home", "home/Pictures"},
        {"gone/beach.jpg", "home/Pictures", "home", "home/Pictures"},
        {"gone/beach.jpg", "home/Bilder", "home", "home"},
        {"", "", "home", "home"},
        {"", "file", "home", "home"}, // a file is no folder
        {"gone/beach.jpg", "gone", "gone", ""},
        {"", "", "", ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(GXFileDialogFolder(at(c.Picture), at(c.Pictures), at(c.Home)), at(c.Expected))
            << c.Picture << " | " << c.Pictures << " | " << c.Home;
    // Relative names would be read from the current folder: they count as none.
    EXPECT_EQ(GXFileDialogFolder("beach.jpg", "Pictures", "."), "");
    // The relative picture path is passed over, and the absolute pictures folder, which exists, is
    // chosen.
    EXPECT_EQ(GXFileDialogFolder("photos/beach.jpg", at("home/Pictures"), "."),
              at("home/Pictures"));
}
