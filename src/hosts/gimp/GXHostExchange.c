/*
 * Writes a picture of packed 3-byte pixels into a new exchange file, and reads the answer back
 * only after every header field and the file's length have been checked. Both directions use
 * little-endian 32-bit fields through PutInt32 and GetInt32, and rows padded by Stride to a
 * multiple of four bytes. WriteAll and ReadAll repeat the system call until every byte has moved.
 * Every failure goes through Fail, which puts the file name before a one-line reason. The reader
 * accepts wider pixels and longer rows than the writer makes, and keeps only the first three bytes
 * of each pixel.
 */
#include "hosts/gimp/GXHostExchange.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/* Rows start at byte kHeaderSize (36), while the header's size field at offset 4 is written as
   kHeaderSizeField (32); the reader places rows by kHeaderSize and never reads that field. */
enum { kHeaderSize = 36, kHeaderSizeField = 32, kVersion = 3, kBytesPerPixel = 3 };
/* As the program: no exchange file holds more. */
static const gint64 kMaxPixels = 500000000;

/* Stores the least significant byte first: 0x01020304 becomes the bytes 04 03 02 01. */
static void PutInt32(guint8* Bytes, guint32 Value) {
    for (int i = 0; i < 4; ++i)
        Bytes[i] = (guint8)(Value >> (8 * i));
}

/* Builds the value in unsigned arithmetic so the shift into bit 31 is defined, then reinterprets
   it; a field of 2^31 or more comes back negative. */
static gint32 GetInt32(const guint8* Bytes) {
    return (gint32)((guint32)Bytes[0] | (guint32)Bytes[1] << 8 | (guint32)Bytes[2] << 16 |
                    (guint32)Bytes[3] << 24);
}

/* Rounds a row up to a multiple of 4 bytes, in 64 bits: width 5 gives 15 bytes, and (15 + 3) / 4 *
   4 = 16. */
static gint64 Stride(gint Width) {
    return ((gint64)Width * kBytesPerPixel + 3) / 4 * 4;
}

/* A short write moves on by what was written, EINTR retries, and a return of 0 counts as failure
   so the loop cannot spin. */
static gboolean WriteAll(int Handle, const guint8* Bytes, gint64 Count) {
    while (Count > 0) {
        const ssize_t n = write(Handle, Bytes, (size_t)Count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return FALSE;
        Bytes += n, Count -= n;
    }
    return TRUE;
}

/* pread takes an explicit offset, so the file position never matters; end of file (0) before Count
   bytes is a failure. */
static gboolean ReadAll(int Handle, guint8* Bytes, gint64 Count, gint64 Offset) {
    while (Count > 0) {
        const ssize_t n = pread(Handle, Bytes, (size_t)Count, (off_t)Offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return FALSE;
        Bytes += n, Count -= n, Offset += n;
    }
    return TRUE;
}

static gboolean Fail(GError** Error, const gchar* FileName, const gchar* What) {
    g_set_error(Error, G_FILE_ERROR, G_FILE_ERROR_FAILED, "%s: %s", FileName, What);
    return FALSE;
}

gboolean GXHostWriteExchange(const gchar* FileName, const guint8* Rgb, gint Width, gint Height,
                             GError** Error) {
    /* Stride must fit the 32-bit stride field, and the pixel limit keeps Width * Height * 3 far
       inside 64 bits. */
    if (Width < 1 || Height < 1 || (gint64)Width * Height > kMaxPixels ||
        Stride(Width) > G_MAXINT32)
        return Fail(Error, FileName, "the picture is too large for an exchange file");
    const gint64 stride = Stride(Width);
    /* O_EXCL makes open fail when FileName already exists rather than write into it; mode 0600
       limits the file to the user. */
    const int handle = open(FileName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (handle < 0)
        return Fail(Error, FileName, g_strerror(errno));

    guint8 header[kHeaderSize] = {0};
    memcpy(header, "PSPF", 4);
    PutInt32(header + 4, kHeaderSizeField);
    PutInt32(header + 8, kVersion);
    PutInt32(header + 20, (guint32)Width);
    PutInt32(header + 24, (guint32)Height);
    PutInt32(header + 28, (guint32)stride);
    PutInt32(header + 32, kBytesPerPixel);
    gboolean ok = WriteAll(handle, header, sizeof header);
    guint8* row = g_malloc0((gsize)stride); /* the padding stays zero */
    for (gint y = 0; ok && y < Height; ++y) {
        /* Each packed source row is copied into the zeroed buffer, so the bytes after Width * 3 go
           out as zeros. */
        memcpy(row, Rgb + (gint64)y * Width * kBytesPerPixel, (size_t)Width * kBytesPerPixel);
        ok = WriteAll(handle, row, stride);
    }
    g_free(row);
    /* errno is saved before close can change it; a write that returned 0 may leave errno at 0, and
       ENOSPC is reported then. */
    const int error = errno;
    /* A failing close is reported only when every write succeeded; otherwise the write's own error
       wins. */
    if (close(handle) != 0 && ok)
        return Fail(Error, FileName, g_strerror(errno));
    if (!ok)
        return Fail(Error, FileName, g_strerror(error ? error : ENOSPC));
    return TRUE;
}

gboolean GXHostReadExchange(const gchar* FileName, guint8* Rgb, gint Width, gint Height,
                            GError** Error) {
    /* O_NOFOLLOW refuses a symbolic link as the last path component, and O_NONBLOCK keeps open
       from waiting on a FIFO; fstat below then rejects anything but a regular file. */
    const int handle = open(FileName, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (handle < 0)
        return Fail(Error, FileName, g_strerror(errno));
    struct stat info;
    gboolean ok = FALSE;
    const gchar* problem = NULL;
    guint8 header[kHeaderSize];
    guint8* row = NULL;
    /* The checks stop at the first problem, so the header is read only once the file is known to
       be long enough for it. */
    if (fstat(handle, &info) != 0 || !S_ISREG(info.st_mode))
        problem = "the answer is no regular file";
    else if (info.st_size < kHeaderSize || !ReadAll(handle, header, kHeaderSize, 0))
        problem = "the answer is too short for an exchange file";
    else if (memcmp(header, "PSPF", 4) != 0)
        problem = "the answer has no exchange file signature";
    else if (GetInt32(header + 8) != kVersion)
        problem = "the answer's exchange file version is not known";
    if (problem) {
        close(handle);
        return Fail(Error, FileName, problem);
    }
    /* Each field is below 2^31, so no product of two leaves 63 bits. */
    const gint64 width = GetInt32(header + 20);
    const gint64 height = GetInt32(header + 24);
    const gint64 stride = GetInt32(header + 28);
    const gint64 bytesPerPixel = GetInt32(header + 32);
    /* Only a picture of the size that was sent can go back into the layer, so the message gives
       both sizes. */
    if (width != Width || height != Height) {
        close(handle);
        g_set_error(Error, G_FILE_ERROR, G_FILE_ERROR_FAILED,
                    "%s: the answer is %" G_GINT64_FORMAT " x %" G_GINT64_FORMAT
                    " pixels, not the %d x %d that were sent (a change of size can't be taken "
                    "back into the layer)",
                    FileName, width, height, Width, Height);
        return FALSE;
    }
    /* Example: width 4 at 4 bytes per pixel needs a stride of at least 3 + 3 * 4 = 15, because the
       last pixel needs only its three colour bytes. */
    if (bytesPerPixel < kBytesPerPixel)
        problem = "the answer has too few bytes per pixel";
    else if (stride < kBytesPerPixel + (width - 1) * bytesPerPixel)
        problem = "the answer's row stride is too small for its width";
    else if (info.st_size - kHeaderSize < height * stride)
        problem = "the answer is cut short";
    if (problem) {
        close(handle);
        return Fail(Error, FileName, problem);
    }

    /* Everything goes into a copy first: a read that fails half-way leaves Rgb alone. */
    const gint64 rowBytes = (width - 1) * bytesPerPixel + kBytesPerPixel;
    guint8* pixels = g_try_malloc((gsize)(width * height * kBytesPerPixel));
    row = g_try_malloc((gsize)rowBytes);
    ok = pixels && row;
    if (!ok)
        problem = "there is not enough memory for the answer";
    for (gint64 y = 0; ok && y < height; ++y) {
        if (!ReadAll(handle, row, rowBytes, kHeaderSize + y * stride)) {
            ok = FALSE;
            problem = "the answer could not be read to its end";
            break;
        }
        guint8* to = pixels + y * width * kBytesPerPixel;
        /* Keeps the first three bytes of each pixel and drops any further ones. */
        for (gint64 x = 0; x < width; ++x, to += kBytesPerPixel)
            memcpy(to, row + x * bytesPerPixel, kBytesPerPixel);
    }
    close(handle);
    g_free(row);
    /* Rgb is written only after every row has been read. */
    if (ok)
        memcpy(Rgb, pixels, (size_t)(width * height * kBytesPerPixel));
    g_free(pixels);
    return ok ? TRUE : Fail(Error, FileName, problem);
}
