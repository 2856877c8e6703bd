#include "editor/core/GXExchangeFile.h"

#include "gxl/core/GXFileUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

static_assert(sizeof(off_t) >= 8, "exchange files may be larger than 2 GB");

namespace {

constexpr std::uint8_t kSignature[4] = {'P', 'S', 'P', 'F'};
constexpr std::int32_t kHeaderSizeField = 32;
constexpr std::int32_t kVersion = 3;
constexpr std::int64_t kBytesPerPixel = 3;
// Rows go through a buffer of at most this many bytes, however wide the picture.
constexpr std::int64_t kPieceBytes = 1 << 20;

struct THeader {
    std::int64_t Width = 0;
    std::int64_t Height = 0;
    std::int64_t Stride = 0;
    std::int64_t BytesPerPixel = 0;
};

TGXExchangeResult Fail(TGXExchangeStatus Status, std::string Message) {
    return {Status, std::move(Message)};
}

std::int32_t GetInt32(const std::uint8_t* Bytes) {
    return static_cast<std::int32_t>(std::uint32_t{Bytes[0]} | std::uint32_t{Bytes[1]} << 8 |
                                     std::uint32_t{Bytes[2]} << 16 | std::uint32_t{Bytes[3]} << 24);
}

void PutInt32(std::uint8_t* Bytes, std::int64_t Value) {
    const auto bits = static_cast<std::uint32_t>(Value);
    for (int i = 0; i < 4; ++i)
        Bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

// Opens a regular file; a pipe or a device given as the name can't hang us.
int OpenRegular(const std::string& FileName, int Flags, std::int64_t& Size, int& Error) {
    return GXOpenRegularFile(FileName, Error, Size, Flags);
}

bool ReadAt(int Handle, std::uint8_t* Buffer, std::int64_t Count, std::int64_t Offset) {
    while (Count > 0) {
        const ssize_t n = ::pread(Handle, Buffer, static_cast<std::size_t>(Count), Offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        Buffer += n, Count -= n, Offset += n;
    }
    return true;
}

// Short writes are carried on; false with Error set on the first that fails.
bool WriteAt(int Handle, const std::uint8_t* Buffer, std::int64_t Count, std::int64_t Offset,
             int& Error) {
    while (Count > 0) {
        const ssize_t n = ::pwrite(Handle, Buffer, static_cast<std::size_t>(Count), Offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            Error = n < 0 ? errno : ENOSPC;
            return false;
        }
        Buffer += n, Count -= n, Offset += n;
    }
    return true;
}

// Everything the header and the file's length tell. Bytes holds GXExchangeHeaderSize bytes
// whenever FileSize has room for them.
TGXExchangeResult CheckHeader(const std::uint8_t* Bytes, std::int64_t FileSize, THeader& Header) {
    using enum TGXExchangeStatus;
    if (FileSize < GXExchangeHeaderSize)
        return Fail(NotExchangeFile, "The file is too short for an exchange file header");
    if (std::memcmp(Bytes, kSignature, sizeof kSignature) != 0)
        return Fail(NotExchangeFile, "The file has no exchange file signature");
    if (const std::int32_t version = GetInt32(Bytes + 8); version != kVersion)
        return Fail(NotExchangeFile,
                    "The exchange file version " + std::to_string(version) + " is not known");
    // Each field is below 2^31, so no product or sum of two of them leaves 63 bits.
    THeader h;
    h.Width = GetInt32(Bytes + 20);
    h.Height = GetInt32(Bytes + 24);
    h.Stride = GetInt32(Bytes + 28);
    h.BytesPerPixel = GetInt32(Bytes + 32);
    if (h.Width < 1 || h.Height < 1)
        return Fail(NotExchangeFile, "The picture size " + std::to_string(h.Width) + " x " +
                                         std::to_string(h.Height) + " is not valid");
    if (h.BytesPerPixel < kBytesPerPixel)
        return Fail(NotExchangeFile,
                    std::to_string(h.BytesPerPixel) + " bytes per pixel are too few");
    if (h.Stride < kBytesPerPixel + (h.Width - 1) * h.BytesPerPixel)
        return Fail(NotExchangeFile, "The row stride " + std::to_string(h.Stride) +
                                         " is too small for the picture's width");
    if (h.Width * h.Height > GXMaxExchangePixels)
        return Fail(TooLarge, "The picture has more pixels than the program can edit");
    if ((FileSize - GXExchangeHeaderSize) < h.Height * h.Stride)
        return Fail(NotExchangeFile, "The exchange file is cut short");
    Header = h;
    return {};
}

TGXExchangeResult ReadHeader(int Handle, std::int64_t FileSize, THeader& Header) {
    std::uint8_t bytes[GXExchangeHeaderSize] = {};
    if (FileSize >= GXExchangeHeaderSize && !ReadAt(Handle, bytes, sizeof bytes, 0))
        return Fail(TGXExchangeStatus::CantOpen, "The exchange file can't be read");
    return CheckHeader(bytes, FileSize, Header);
}

} // namespace

bool GXHasExchangeSignature(const std::string& FileName) {
    std::int64_t size = 0;
    int error = 0;
    TGXFileDescriptor file(OpenRegular(FileName, O_RDONLY, size, error));
    std::uint8_t bytes[sizeof kSignature] = {};
    return file.IsOpen() && size >= std::int64_t{sizeof bytes} &&
           ReadAt(file.Get(), bytes, sizeof bytes, 0) &&
           std::memcmp(bytes, kSignature, sizeof kSignature) == 0;
}

bool GXIsExchangeFile(const std::string& FileName) {
    std::int64_t size = 0;
    int error = 0;
    TGXFileDescriptor file(OpenRegular(FileName, O_RDONLY, size, error));
    THeader header;
    return file.IsOpen() && ReadHeader(file.Get(), size, header);
}

TGXExchangeResult ReadExchange(const std::string& FileName, TGXPixelBuffer& Pixels) {
    using enum TGXExchangeStatus;
    std::int64_t size = 0;
    int error = 0;
    TGXFileDescriptor file(OpenRegular(FileName, O_RDONLY, size, error));
    if (!file.IsOpen())
        return Fail(CantOpen, "Can't open " + FileName + ": " + GXFileErrorText(error));
    THeader header;
    if (TGXExchangeResult checked = ReadHeader(file.Get(), size, header); !checked)
        return checked;

    // A pixel may be far wider than the 3 bytes used, so rows are read in pieces of whole
    // pixels that fit the buffer: one pixel at least.
    const std::int64_t step = header.BytesPerPixel;
    const std::int64_t perPiece = std::min(header.Width, (kPieceBytes - kBytesPerPixel) / step + 1);
    const std::int64_t bufferBytes = (perPiece - 1) * step + kBytesPerPixel;
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[bufferBytes]);
    if (!buffer || !Pixels.SetFormatAndBounds(
                       fmtBGR24, TGXRect::FromSize(0, 0, static_cast<std::int32_t>(header.Width),
                                                   static_cast<std::int32_t>(header.Height)))) {
        Pixels.Clear();
        return Fail(OutOfMemory, "There is not enough memory for the picture");
    }

    for (std::int64_t y = 0; y < header.Height; ++y) {
        std::uint8_t* to = Pixels.PixelAddress(0, static_cast<std::int32_t>(y));
        const std::int64_t rowOffset = GXExchangeHeaderSize + y * header.Stride;
        for (std::int64_t x = 0; x < header.Width;) {
            const std::int64_t count = std::min(perPiece, header.Width - x);
            // The length was checked, so only a file cut meanwhile ends early.
            if (!ReadAt(file.Get(), buffer.get(), (count - 1) * step + kBytesPerPixel,
                        rowOffset + x * step)) {
                Pixels.Clear();
                return Fail(CantOpen, "The exchange file could not be read to its end");
            }
            const std::uint8_t* from = buffer.get();
            for (std::int64_t i = 0; i < count; ++i, from += step, to += 3) {
                to[0] = from[2];
                to[1] = from[1];
                to[2] = from[0];
            }
            x += count;
        }
    }
    return {};
}

TGXExchangeResult WriteExchange(const std::string& FileName, const TGXPixels& Pixels) {
    using enum TGXExchangeStatus;
    if (Pixels.Format() != fmtBGR24 || !Pixels.Data() || Pixels.Width() < 1 || Pixels.Height() < 1)
        return Fail(BadPixels, "Only a non-empty 24-bit picture can be written");
    const std::int64_t width = Pixels.Width();
    const std::int64_t height = Pixels.Height();
    // Nothing is written that ReadExchange would refuse.
    const std::int64_t stride = TGXPixelBuffer::RowStride(width, 24);
    if (stride < 0 || width * height > GXMaxExchangePixels)
        return Fail(TooLarge, "The picture has more pixels than an exchange file may hold");
    const std::int64_t fileSize = GXExchangeHeaderSize + stride * height;

    // In place, never through a new file renamed over it: the host may keep the file open or
    // mapped and read the result through that, and the folder may not be ours to write in.
    // Nothing is created: a missing file means the host did not hand us one.
    std::int64_t oldSize = 0;
    int error = 0;
    TGXFileDescriptor file(OpenRegular(FileName, O_RDWR, oldSize, error));
    if (!file.IsOpen())
        return Fail(CantOpen, "Can't open " + FileName + " for writing: " + GXFileErrorText(error));

    // The host's file is either answered in full or left exactly as it was: its contents are
    // kept until every byte of the answer is in place, and put back on any failure.
    std::unique_ptr<std::uint8_t[]> saved(new (std::nothrow)
                                              std::uint8_t[std::max<std::int64_t>(oldSize, 1)]);
    if (!saved)
        return Fail(OutOfMemory, "There is not enough memory to write the picture back");
    if (!ReadAt(file.Get(), saved.get(), oldSize, 0))
        return Fail(CantOpen, "Can't read " + FileName);
    const auto restore = [&] {
        int ignored = 0;
        WriteAt(file.Get(), saved.get(), oldSize, 0, ignored);
        while (::ftruncate(file.Get(), static_cast<off_t>(oldSize)) != 0 && errno == EINTR) {
        }
        ::fsync(file.Get());
    };
    const auto writeFailed = [&](int Error) {
        restore();
        return Fail(CantOpen, "Can't write " + FileName + ": " + GXFileErrorText(Error));
    };

    // The room for the whole answer first: a full disk or a size limit then fails before a byte
    // of the host's picture is touched.
    if (fileSize > oldSize) {
        if (const int failed = ::posix_fallocate(file.Get(), static_cast<off_t>(oldSize),
                                                 static_cast<off_t>(fileSize - oldSize));
            failed != 0)
            return writeFailed(failed);
    }

    std::uint8_t header[GXExchangeHeaderSize] = {};
    std::memcpy(header, kSignature, sizeof kSignature);
    PutInt32(header + 4, kHeaderSizeField);
    PutInt32(header + 8, kVersion);
    PutInt32(header + 20, width);
    PutInt32(header + 24, height);
    PutInt32(header + 28, stride);
    PutInt32(header + 32, kBytesPerPixel);
    if (!WriteAt(file.Get(), header, sizeof header, 0, error))
        return writeFailed(error);

    // A row goes out in one write when it fits the buffer, its padding (zero) with it.
    const std::int64_t perPiece = std::min(width, kPieceBytes / kBytesPerPixel);
    const std::int64_t padding = stride - width * kBytesPerPixel;
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow)
                                               std::uint8_t[perPiece * kBytesPerPixel + 4]);
    if (!buffer) {
        restore();
        return Fail(OutOfMemory, "There is not enough memory to write the picture back");
    }
    for (std::int64_t y = 0; y < height; ++y) {
        const std::uint8_t* from =
            Pixels.PixelAddress(Pixels.Left(), Pixels.Top() + static_cast<std::int32_t>(y));
        std::int64_t offset = GXExchangeHeaderSize + y * stride;
        for (std::int64_t x = 0; x < width;) {
            const std::int64_t count = std::min(perPiece, width - x);
            std::uint8_t* to = buffer.get();
            for (std::int64_t i = 0; i < count; ++i, from += 3, to += 3) {
                to[0] = from[2];
                to[1] = from[1];
                to[2] = from[0];
            }
            x += count;
            if (x == width) {
                std::memset(to, 0, static_cast<std::size_t>(padding));
                to += padding;
            }
            const std::int64_t bytes = to - buffer.get();
            if (!WriteAt(file.Get(), buffer.get(), bytes, offset, error))
                return writeFailed(error);
            offset += bytes;
        }
    }

    // The old file may have been longer; the host takes the length as part of the answer.
    if (::ftruncate(file.Get(), static_cast<off_t>(fileSize)) != 0 || ::fsync(file.Get()) != 0)
        return writeFailed(errno);
    if (!file.Close())
        return Fail(CantOpen, "Can't write " + FileName + ": " + GXFileErrorText(errno));
    return {};
}
