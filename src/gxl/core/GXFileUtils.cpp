#include "gxl/core/GXFileUtils.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <new>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Links followed at most, as the system itself does before giving up with ELOOP.
constexpr int kMaxLinks = 40;

int WriteAll(int Handle, const std::uint8_t* Data, std::size_t Count) {
    while (Count > 0) {
        const ssize_t n = ::write(Handle, Data, Count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return ENOSPC;
        Data += n;
        Count -= static_cast<std::size_t>(n);
    }
    return 0;
}

void SyncFolder(const fs::path& Folder) {
    const int handle = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle >= 0) {
        ::fsync(handle);
        ::close(handle);
    }
}

// The file a name finally stands for, through any symbolic links; the name itself when it is
// none (or does not exist yet).
int ResolveLinks(fs::path& Path) {
    for (int hops = 0; hops < kMaxLinks; ++hops) {
        struct stat info {};
        if (::lstat(Path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return 0;
        std::error_code error;
        const fs::path target = fs::read_symlink(Path, error);
        if (error)
            return error.value();
        Path = target.is_absolute() ? target : Path.parent_path() / target;
    }
    return ELOOP;
}

// A short name of our own in Folder: the target's name may already be near the length limit.
fs::path TemporaryName(const fs::path& Folder) {
    static thread_local std::mt19937 random{std::random_device{}()};
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = ".lumivex-";
    for (int i = 0; i < 8; ++i)
        name += kLetters[random() % (sizeof kLetters - 1)];
    return Folder / name;
}

// Whether an existing target may be replaced by a rename: only a regular file the user may write.
// The rename itself would replace a device node or a write-protected file without asking.
int CheckReplaceable(const fs::path& Target) {
    struct stat info {};
    if (::lstat(Target.c_str(), &info) != 0)
        return errno == ENOENT ? 0 : errno;
    if (S_ISDIR(info.st_mode))
        return EISDIR;
    if (!S_ISREG(info.st_mode))
        return GXErrorNotRegularFile;
    // Root may write anything; a file without any write permission was protected on purpose.
    if ((info.st_mode & 0222) == 0)
        return GXErrorWriteProtected;
    if (::access(Target.c_str(), W_OK) != 0)
        return errno == EACCES || errno == EPERM ? EACCES : errno;
    return 0;
}

mode_t NewFileMode(const fs::path& Target) {
    struct stat existing {};
    if (::stat(Target.c_str(), &existing) == 0)
        return existing.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Writes and syncs Data through Handle, then gives it the target's permissions.
int FillFile(int Handle, const std::uint8_t* Data, std::size_t Count, mode_t Mode) {
    if (const int error = WriteAll(Handle, Data, Count))
        return error;
    if (::fsync(Handle) != 0)
        return errno;
    ::fchmod(Handle, Mode);
    return 0;
}

// The unnamed way: nothing has a name until the data is complete. EOPNOTSUPP when the
// filesystem (or the system) has no unnamed files.
int WriteUnnamed(const fs::path& Folder, const fs::path& Target, const std::uint8_t* Data,
                 std::size_t Count, mode_t Mode) {
    TGXFileDescriptor file(::open(Folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (file.Get() < 0)
        return errno == EISDIR || errno == EINVAL ? EOPNOTSUPP : errno;
    if (const int error = FillFile(file.Get(), Data, Count, Mode))
        return error;
    const std::string self = "/proc/self/fd/" + std::to_string(file.Get());
    for (int attempt = 0;; ++attempt) {
        const fs::path temporary = TemporaryName(Folder);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST && attempt < 100)
                continue;
            // Without /proc the file can't be given a name: write it the named way instead.
            return errno == ENOENT ? EOPNOTSUPP : errno;
        }
        if (!file.Close() || ::rename(temporary.c_str(), Target.c_str()) != 0) {
            const int error = errno;
            ::unlink(temporary.c_str());
            return error;
        }
        return 0;
    }
}

int WriteNamed(const fs::path& Folder, const fs::path& Target, const std::uint8_t* Data,
               std::size_t Count, mode_t Mode) {
    std::string pattern = (Folder / ".lumivex-XXXXXX").string();
    TGXFileDescriptor file(::mkstemp(pattern.data()));
    if (file.Get() < 0)
        return errno;
    int error = FillFile(file.Get(), Data, Count, Mode);
    if (!error && !file.Close())
        error = errno;
    if (!error && ::rename(pattern.c_str(), Target.c_str()) != 0)
        error = errno;
    if (error)
        ::unlink(pattern.c_str());
    return error;
}

} // namespace

std::string GXFileErrorText(int Error) {
    switch (Error) {
    case 0:
        return "no error";
    case GXErrorNotRegularFile:
        return "not a regular file";
    case GXErrorFileTooLarge:
        return "the file is too large";
    case GXErrorWriteProtected:
        return "the file is write-protected";
    default:
        return std::error_code(Error, std::generic_category()).message();
    }
}

TGXFileResult GXWriteFileAtomically(const std::string& FileName, const void* Data,
                                    std::size_t Count) {
    if (FileName.empty() || FileName.find('\0') != std::string::npos)
        return {EINVAL};
    fs::path target(FileName);
    if (const int error = ResolveLinks(target))
        return {error};
    fs::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0)
        return {errno};
    if (!S_ISDIR(info.st_mode))
        return {ENOTDIR};
    if (const int error = CheckReplaceable(target))
        return {error};

    const auto* bytes = static_cast<const std::uint8_t*>(Data);
    const mode_t mode = NewFileMode(target);
    int error = WriteUnnamed(folder, target, bytes, Count, mode);
    if (error == EOPNOTSUPP)
        error = WriteNamed(folder, target, bytes, Count, mode);
    if (error)
        return {error};
    SyncFolder(folder);
    return {};
}

int GXCheckReplaceable(const std::string& FileName) {
    fs::path target(FileName);
    if (const int error = ResolveLinks(target))
        return error;
    return CheckReplaceable(target);
}

TGXFileDescriptor::~TGXFileDescriptor() {
    if (FHandle >= 0)
        ::close(FHandle);
}

bool TGXFileDescriptor::Close() {
    const int handle = FHandle;
    FHandle = -1;
    return ::close(handle) == 0;
}

int GXOpenRegularFile(const std::string& FileName, int& Error, std::int64_t& Size, int Flags) {
    const int handle = ::open(FileName.c_str(), Flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (handle < 0) {
        Error = errno;
        return -1;
    }
    struct stat info {};
    if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode)) {
        Error = GXErrorNotRegularFile;
        ::close(handle);
        return -1;
    }
    ::fcntl(handle, F_SETFL, ::fcntl(handle, F_GETFL) & ~O_NONBLOCK);
    Size = info.st_size;
    return handle;
}

TGXFileResult GXReadFile(const std::string& FileName, std::vector<std::uint8_t>& Data,
                         std::uint64_t MaxSize) {
    int error = 0;
    std::int64_t size = 0;
    TGXFileDescriptor file(GXOpenRegularFile(FileName, error, size));
    if (file.Get() < 0)
        return {error};
    if (static_cast<std::uint64_t>(size) > MaxSize)
        return {GXErrorFileTooLarge};
    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        return {ENOMEM};
    }
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n =
            ::pread(file.Get(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {errno};
        if (n == 0)
            return {EIO}; // cut short while we read
        done += static_cast<std::size_t>(n);
    }
    Data = std::move(bytes);
    return {};
}
