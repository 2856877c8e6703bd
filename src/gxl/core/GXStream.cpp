/*
 * Provides two streams: a growable in-memory buffer and a read-only file read by offset. Each
 * keeps its own position, advanced by Read, and refuses seeks outside 0..Size.
 */
#include "gxl/core/GXStream.h"

#include "gxl/core/GXFileUtils.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::size_t TGXMemoryStream::Read(void* Buffer, std::size_t Count) {
    // Nothing is available once the position reaches the end, so Read there returns 0.
    const std::size_t available = FPosition < FData.size() ? FData.size() - FPosition : 0;
    const std::size_t n = Count < available ? Count : available;
    if (n > 0) {
        std::memcpy(Buffer, FData.data() + FPosition, n);
        FPosition += n;
    }
    return n;
}

bool TGXMemoryStream::Write(const void* Buffer, std::size_t Count) {
    if (Count == 0)
        return true;
    // Writing past the end grows the buffer; memcpy then fills the new bytes.
    if (FPosition + Count > FData.size())
        FData.resize(FPosition + Count);
    std::memcpy(FData.data() + FPosition, Buffer, Count);
    FPosition += Count;
    return true;
}

bool TGXMemoryStream::Seek(std::int64_t Position) {
    // Seeking to Size itself is allowed, which positions a write to append.
    if (Position < 0 || Position > Size())
        return false;
    FPosition = static_cast<std::size_t>(Position);
    return true;
}

TGXFileReadStream::~TGXFileReadStream() {
    ::close(FHandle);
}

std::unique_ptr<TGXFileReadStream> TGXFileReadStream::Open(const std::string& FileName,
                                                           int* Error) {
    int error = 0;
    std::int64_t size = 0;
    const int handle = GXOpenRegularFile(FileName, error, size);
    if (handle < 0) {
        if (Error)
            *Error = error;
        return nullptr;
    }
    // The size is fixed at open, and Seek checks against it.
    return std::unique_ptr<TGXFileReadStream>(new TGXFileReadStream(handle, size));
}

std::size_t TGXFileReadStream::Read(void* Buffer, std::size_t Count) {
    auto* out = static_cast<std::uint8_t*>(Buffer);
    std::size_t done = 0;
    while (done < Count) {
        // pread takes the offset explicitly and leaves the descriptor's own offset unchanged.
        const ssize_t n = ::pread(FHandle, out + done, Count - done, FPosition);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means end of file; an error also stops the loop, and the caller sees a short count.
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
        FPosition += n;
    }
    return done;
}

bool TGXFileReadStream::Seek(std::int64_t Position) {
    if (Position < 0 || Position > FSize)
        return false;
    FPosition = Position;
    return true;
}
