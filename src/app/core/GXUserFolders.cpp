#include "app/core/GXUserFolders.h"

#include "gxl/core/GXFileUtils.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool IsAbsolute(const char* Path) {
    return Path && Path[0] == '/';
}

} // namespace

std::string GXConfigHome(const char* XdgConfigHome, const char* Home,
                         const std::string& AccountHome) {
    if (IsAbsolute(XdgConfigHome))
        return XdgConfigHome;
    const std::string home = IsAbsolute(Home) ? std::string(Home) : AccountHome;
    if (home.empty() || home[0] != '/')
        return {};
    // Joined as a path: a home of "/" gives "/.config", not "//.config".
    return (std::filesystem::path(home) / ".config").lexically_normal().string();
}

std::string GXConfigHome() {
    return GXConfigHome(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"), GXAccountHome());
}

std::string GXAccountHome() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(std::size_t(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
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
    while (!folder.empty() && ::stat(folder.c_str(), &info) != 0) {
        if (errno != ENOENT)
            return errno;
        folder = folder.parent_path();
    }
    if (folder.empty())
        folder = ".";
    if (!S_ISDIR(info.st_mode))
        return ENOTDIR;
    return ::access(folder.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}
