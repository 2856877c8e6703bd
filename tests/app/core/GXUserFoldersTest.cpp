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
    for (const TCase& c : cases)
        EXPECT_EQ(GXConfigHome(c.XdgConfigHome, c.Home, c.AccountHome), c.Expected)
            << (c.XdgConfigHome ? c.XdgConfigHome : "(unset)") << " "
            << (c.Home ? c.Home : "(unset)") << " " << c.AccountHome;
    // This process's user has an entry.
    EXPECT_EQ(GXAccountHome().substr(0, 1), "/");
}

class GXUserFoldersProbe : public TTempFolderTest {};

TEST_F(GXUserFoldersProbe, ASettingsFileThatCantBeWrittenIsFoundOutWithoutWriting) {
    namespace fs = std::filesystem;
    std::ofstream(FFolder / "file") << "x";
    fs::create_directories(FFolder / "folder");
    ASSERT_EQ(::mkfifo((FFolder / "pipe").c_str(), 0600), 0);
    fs::create_symlink(FFolder / "pipe", FFolder / "link-to-pipe");
    fs::create_symlink("/dev/null", FFolder / "link-to-device");
    fs::create_symlink(FFolder / "missing", FFolder / "dangling");
    struct TCase {
        const char* Path; // in the test folder
        int Expected;
    };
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
    EXPECT_FALSE(fs::exists(FFolder / "new")) << "nothing is made";
    EXPECT_FALSE(fs::exists(FFolder / "missing"));
    // A folder without write permission (which the superuser has anyway).
    if (::geteuid() != 0) {
        fs::permissions(FFolder / "folder", fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_EQ(GXProbeWritableFile((FFolder / "folder/settings.cfg").string()), EACCES);
    }
}
