/*
 * Replaces a file whole by writing a hidden temporary beside it, syncing it and renaming it over
 * the target, and reads a whole file into memory up to a size cap. After the rename the folder is
 * synced as well, so the new name lasts too.
 */
#include "gxl/GXFileUtils.h"

#include "gxl/GXStream.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool WriteAll(int Handle, const std::uint8_t* Data, std::size_t Count) {
    while (Count > 0) {
        const ssize_t n = ::write(Handle, Data, Count);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes counts as failure, so the loop cannot spin forever.
        if (n <= 0)
            return false;
        Data += n;
        Count -= static_cast<std::size_t>(n);
    }
    return true;
}

void SyncFolder(const std::filesystem::path& Folder) {
    const int handle = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle >= 0) {
        ::fsync(handle);
        ::close(handle);
    }
}

} // namespace

bool GXWriteFileAtomically(const std::string& FileName, const void* Data, std::size_t Count) {
    namespace fs = std::filesystem;
    const fs::path target(FileName);
    fs::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        return false;

    // The temporary lives in the target's folder because rename replaces only within one file
    // system; for example "a/pic.png" gives "a/.pic.png.XXXXXX".
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int handle = ::mkstemp(pattern.data());
    if (handle < 0)
        return false;

    // Keep the permissions of the file being replaced; new files get the usual 0666 & umask.
    struct stat existing {};
    if (::stat(FileName.c_str(), &existing) == 0) {
        ::fchmod(handle, existing.st_mode & 07777);
    } else {
        // The umask can only be read by setting it, so it is set to 0 and restored at once.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(handle, 0666 & ~mask);
    }

    const bool written =
        WriteAll(handle, static_cast<const std::uint8_t*>(Data), Count) && ::fsync(handle) == 0;
    const bool closed = ::close(handle) == 0;
    // On any failure the temporary is removed and the target stays untouched.
    if (!written || !closed || ::rename(pattern.c_str(), FileName.c_str()) != 0) {
        ::unlink(pattern.c_str());
        return false;
    }
    SyncFolder(folder);
    return true;
}

bool GXReadFile(const std::string& FileName, std::vector<std::uint8_t>& Data,
                std::uint64_t MaxSize) {
    auto stream = TGXFileReadStream::Open(FileName);
    // An oversized file is refused before any memory is allocated.
    if (!stream || static_cast<std::uint64_t>(stream->Size()) > MaxSize)
        return false;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stream->Size()));
    if (!stream->ReadExact(bytes.data(), bytes.size()))
        return false;
    // Data changes only on success; a failed read leaves it as it was.
    Data = std::move(bytes);
    return true;
}
