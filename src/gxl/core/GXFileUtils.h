#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Why a file could not be read or written: 0, an errno value, or one of these.
constexpr int GXErrorNotRegularFile = -1; // a folder, pipe or device where a file was expected
constexpr int GXErrorFileTooLarge = -2;   // larger than the reader takes
constexpr int GXErrorWriteProtected = -3; // a file nobody may write, kept as the user set it

// The reason in a few words, as the system words it ("No space left on device").
std::string GXFileErrorText(int Error);

struct TGXFileResult {
    int Error = 0;

    explicit operator bool() const { return Error == 0; }
    std::string Text() const { return GXFileErrorText(Error); }
};

// A file descriptor closed on every way out.
class TGXFileDescriptor {
public:
    explicit TGXFileDescriptor(int Handle = -1) : FHandle(Handle) {}
    ~TGXFileDescriptor();
    TGXFileDescriptor(const TGXFileDescriptor&) = delete;
    TGXFileDescriptor& operator=(const TGXFileDescriptor&) = delete;

    int Get() const { return FHandle; }
    bool IsOpen() const { return FHandle >= 0; }
    // False when close reports an error: a write may have been lost on the way.
    bool Close();

private:
    int FHandle;
};

// Replaces FileName with Data so that a failure at any point leaves the old file as it was and
// nothing behind: the data goes to an unnamed file in the same folder, which is synced, given a
// short temporary name and renamed over the target (a named temporary file where the filesystem
// has no unnamed ones). A symbolic link is followed: its target is replaced. The folder must
// exist; the old file's permissions are kept. What the name finally stands for is never replaced
// when it is not a regular file (a device, a pipe: GXErrorNotRegularFile), when the user may not
// write it, or when it has no write permission for anyone (GXErrorWriteProtected, also for root).
// A name holding a NUL byte is refused (EINVAL): the system would take a shorter one.
TGXFileResult GXWriteFileAtomically(const std::string& FileName, const void* Data,
                                    std::size_t Count);

inline TGXFileResult GXWriteFileAtomically(const std::string& FileName,
                                           const std::vector<std::uint8_t>& Data) {
    return GXWriteFileAtomically(FileName, Data.data(), Data.size());
}

// Whether GXWriteFileAtomically may replace what FileName stands for (after following links):
// 0 when it is a regular file the user may write, or nothing yet; else the error it would give.
int GXCheckReplaceable(const std::string& FileName);

// Opens FileName (for reading, or as Flags ask) only if it is a regular file, without ever
// blocking on a pipe or a device given in its place. The descriptor (close it), or -1 with Error
// set; Size receives the file's length.
int GXOpenRegularFile(const std::string& FileName, int& Error, std::int64_t& Size,
                      int Flags = 0 /* O_RDONLY */);

// Reads a whole regular file of at most MaxSize bytes.
TGXFileResult GXReadFile(const std::string& FileName, std::vector<std::uint8_t>& Data,
                         std::uint64_t MaxSize);
