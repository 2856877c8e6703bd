/*
 * Works out the user's settings, home and pictures folders from environment values and the user
 * database, picks the folder a file dialog starts in, and checks whether a settings file could be
 * written. Each folder function comes in two forms. One takes its inputs as arguments. The other
 * takes none, reads getenv and GXAccountHome, and passes them to the first, so the logic can be
 * driven with chosen values. Throughout, only paths that start with '/' are accepted, and empty or
 * relative values count as unset.
 */
#include "app/core/GXUserFolders.h"

#include "gxl/core/GXFileUtils.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Null counts as not absolute, so an unset variable from getenv is rejected here as well.
bool IsAbsolute(const char* Path) {
    return Path && Path[0] == '/';
}

} // namespace

std::string GXConfigHome(const char* XdgConfigHome, const char* Home,
                         const std::string& AccountHome) {
    if (IsAbsolute(XdgConfigHome))
        return XdgConfigHome;
    const std::string home = GXHomeFolder(Home, AccountHome);
    if (home.empty())
        return {};
    // Joined as a path: a home of "/" gives "/.config", not "//.config".
    return (std::filesystem::path(home) / ".config").lexically_normal().string();
}

std::string GXConfigHome() {
    return GXConfigHome(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"), GXAccountHome());
}

std::string GXHomeFolder(const char* Home, const std::string& AccountHome) {
    if (IsAbsolute(Home))
        return Home;
    // An AccountHome that is empty or relative gives an empty home, which GXConfigHome turns into
    // an empty result.
    return !AccountHome.empty() && AccountHome[0] == '/' ? AccountHome : std::string();
}

std::string GXHomeFolder() {
    return GXHomeFolder(std::getenv("HOME"), GXAccountHome());
}

std::string GXPicturesFolder(const std::string& ConfigHome, const std::string& Home) {
    namespace fs = std::filesystem;
    if (Home.empty() || Home[0] != '/')
        return {};
    std::string folder = (fs::path(Home) / "Pictures").string();
    if (ConfigHome.empty())
        return folder;
    // Shell-like lines: XDG_PICTURES_DIR="$HOME/Pictures"; the last one counts.
    std::ifstream file(fs::path(ConfigHome) / "user-dirs.dirs");
    std::string line;
    constexpr std::string_view key = "XDG_PICTURES_DIR=";
    // At most 1000 lines are read. A missing file yields no lines and leaves Home's "Pictures" in
    // place.
    for (int count = 0; count < 1000 && std::getline(file, line); ++count) {
        const std::size_t start = line.find_first_not_of(" \t");
        // Leading blanks are skipped. A commented-out line starts with '#' and so never matches
        // the key.
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0)
            continue;
        std::string value = line.substr(start + key.size());
        while (!value.empty() &&
               (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
            value.pop_back();
        if (value.size() < 2 || value.front() != '"' || value.back() != '"')
            continue;
        value = value.substr(1, value.size() - 2);
        // Only "$HOME" itself or a "$HOME/" prefix is expanded, so "$HOME/Bilder" gives
        // Home/Bilder. "$HOME" alone gives "Home/", whose slash is removed below. Any other
        // relative value is ignored.
        if (value == "$HOME" || value.rfind("$HOME/", 0) == 0)
            folder = (fs::path(Home) / value.substr(std::min<std::size_t>(value.size(), 6)))
                         .lexically_normal()
                         .string();
        else if (!value.empty() && value[0] == '/')
            folder = fs::path(value).lexically_normal().string();
    }
    // "Home/" as "Home".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::string GXPicturesFolder() {
    return GXPicturesFolder(GXConfigHome(), GXHomeFolder());
}

std::string GXFileDialogFolder(const std::string& PictureFile, const std::string& PicturesFolder,
                               const std::string& Home) {
    namespace fs = std::filesystem;
    const auto isFolder = [](const std::string& Path) {
        std::error_code error;
        return !Path.empty() && Path[0] == '/' && fs::is_directory(Path, error);
    };
    // A relative PictureFile is passed over rather than resolved against the current folder.
    if (!PictureFile.empty() && PictureFile[0] == '/') {
        const std::string folder = fs::path(PictureFile).lexically_normal().parent_path().string();
        if (isFolder(folder))
            return folder;
    }
    // PicturesFolder is tried before Home, each only if it is an absolute path to an existing
    // folder.
    for (const std::string* folder : {&PicturesFolder, &Home})
        if (isFolder(*folder))
            return *folder;
    return {};
}

std::string GXAccountHome() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf may return -1 when it sets no limit, so 16384 bytes is then the first try.
    std::vector<char> buffer(std::size_t(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    // On ERANGE the buffer doubles, up to 1 MiB. Any other result ends the loop, including a
    // missing entry, which leaves found null.
    while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    return found && found->pw_dir ? std::string(found->pw_dir) : std::string();
}

int GXProbeWritableFile(const std::string& FileName) {
    namespace fs = std::filesystem;
    // A folder in the settings file's place is no file to write, as a pipe is not.
    if (const int error = GXCheckReplaceable(FileName))
        return error == EISDIR ? GXErrorNotRegularFile : error;
    struct stat info {};
    // The nearest folder that exists decides: the missing ones would be made in it.
    fs::path folder = fs::path(FileName).parent_path();
    // The walk goes upwards. For /a/b/c.ini with only /a existing, /a/b fails with ENOENT and /a
    // is then stat'ed. A stat error other than ENOENT is returned as it is.
    while (!folder.empty() && ::stat(folder.c_str(), &info) != 0) {
        if (errno != ENOENT)
            return errno;
        folder = folder.parent_path();
    }
    if (folder.empty())
        folder = ".";
    if (!S_ISDIR(info.st_mode))
        return ENOTDIR;
    // Creating a file needs both write and search permission on the folder.
    return ::access(folder.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}
