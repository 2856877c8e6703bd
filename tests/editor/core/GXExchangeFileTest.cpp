/*
 * Tests the exchange-file reader and writer against files built byte by byte. Each file is a
 * 36-byte header of little-endian 32-bit fields: the signature, the value 32, version, width,
 * height, stride and bytes per pixel. Height rows of Stride bytes follow the header. RGBAt gives
 * every pixel a colour from its position, so FillPattern, MakeExchangeFile and HoldsPattern can
 * write and check whole pictures. The fixture's HostFile makes the file a host has handed over,
 * which must exist before each write. The tests cover round trips, wider pixels, refused headers,
 * in-place writes, failing writes and read-only access.
 */
#include "editor/core/GXExchangeFile.h"

#include "gxl/imaging/GXGPUtils.h"
#include "support/FileSizeLimit.h"
#include "support/SmallFilesystem.h"
#include "support/TempFolder.h"

#include <array>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

// An exchange file must not hold a picture the rest of the program refuses.
static_assert(GXMaxExchangePixels == GXMaxPicturePixels);

namespace {

using Bytes = std::vector<std::uint8_t>;

// The colour the made-up files and pictures have at (X, Y).
std::array<std::uint8_t, 3> RGBAt(std::int64_t X, std::int64_t Y) {
    // Each channel depends on X, Y or both and wraps through the uint8_t cast, so swapped
    // coordinates or channel order show up; e.g. (1, 2) gives 9, 103, 228.
    return {static_cast<std::uint8_t>(X * 7 + Y), static_cast<std::uint8_t>(100 + X * 3),
            static_cast<std::uint8_t>(250 - Y * 11)};
}

// The defaults describe a valid 3 x 2 file: three 3-byte pixels take 9 bytes, padded to a stride
// of 12, so the whole file is 36 + 24 = 60 bytes.
struct THeaderFields {
    std::string Signature = "PSPF";
    std::int32_t Version = 3;
    std::int32_t Width = 3;
    std::int32_t Height = 2;
    std::int32_t Stride = 12;
    std::int32_t BytesPerPixel = 3;
};

// Stores Value little-endian through uint32_t, so 0x01020304 becomes 04 03 02 01 and -1 becomes FF
// FF FF FF.
void PutInt32(Bytes& Data, std::size_t Offset, std::int32_t Value) {
    for (int i = 0; i < 4; ++i)
        Data[Offset + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(Value) >> 8 * i);
}

// at() makes a read past the end of a short file throw instead of reading outside the vector.
std::int32_t GetInt32(const Bytes& Data, std::size_t Offset) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= std::uint32_t{Data.at(Offset + i)} << 8 * i;
    return static_cast<std::int32_t>(value);
}

// Offsets 12 and 16 stay zero, as the writer is checked to leave them; the memcpy takes exactly
// four bytes, so Signature needs at least four characters.
Bytes MakeHeader(const THeaderFields& Fields) {
    Bytes data(36, 0);
    std::memcpy(data.data(), Fields.Signature.data(), 4);
    PutInt32(data, 4, 32);
    PutInt32(data, 8, Fields.Version);
    PutInt32(data, 20, Fields.Width);
    PutInt32(data, 24, Fields.Height);
    PutInt32(data, 28, Fields.Stride);
    PutInt32(data, 32, Fields.BytesPerPixel);
    return data;
}

// A whole file: every pixel RGBAt, the bytes after a pixel's colour 0x77, padding 0x99.
Bytes MakeExchangeFile(const THeaderFields& Fields) {
    Bytes data = MakeHeader(Fields);
    // Rows are first filled with 0x99 so padding can be told from pixel bytes and from the zero
    // padding the writer produces.
    data.resize(36 + std::size_t(Fields.Height) * Fields.Stride, 0x99);
    // Broken sizes may put pixels past the end: those bytes are left out.
    const auto put = [&](std::int64_t Offset, std::uint8_t Value) {
        // Drops bytes outside the buffer: with width 3, 4 bytes per pixel and stride 10, the last
        // pixel of row 1 starts at 36 + 10 + 8 = 54 and its byte 56 lies past the 56-byte file.
        if (Offset >= 0 && Offset < std::int64_t(data.size()))
            data[std::size_t(Offset)] = Value;
    };
    for (std::int64_t y = 0; y < Fields.Height; ++y) {
        for (std::int64_t x = 0; x < Fields.Width; ++x) {
            // With the defaults, pixel (2, 1) starts at 36 + 12 + 6 = 54.
            const std::int64_t at = 36 + y * Fields.Stride + x * Fields.BytesPerPixel;
            const auto rgb = RGBAt(x, y);
            for (int i = 0; i < 3; ++i)
                put(at + i, rgb[i]);
            // The gap after the last pixel of a row is padding, not part of a pixel.
            if (x + 1 < Fields.Width) {
                // Bytes 3 and up of every pixel but the last in a row are 0x77, which the reader
                // has to skip, not take as colour.
                for (std::int64_t i = 3; i < Fields.BytesPerPixel; ++i)
                    put(at + i, 0x77);
            }
        }
    }
    return data;
}

// ASSERT_TRUE in a void helper only returns from the helper; the calling test goes on, with the
// failure recorded.
void WriteBytes(const fs::path& File, const Bytes& Data) {
    std::ofstream out(File, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(Data.data()), std::streamsize(Data.size()));
    ASSERT_TRUE(out.good());
}

// A file that can't be opened reads as no bytes.
Bytes ReadBytes(const fs::path& File) {
    std::ifstream in(File, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Pixels (fmtBGR24) whose every pixel is RGBAt relative to its top-left corner.
::testing::AssertionResult HoldsPattern(const TGXPixels& Pixels, std::int32_t Width,
                                        std::int32_t Height) {
    // Format and size are checked first, so a wrong picture fails with its size rather than at
    // some pixel.
    if (Pixels.Format() != fmtBGR24 || Pixels.Width() != Width || Pixels.Height() != Height)
        return ::testing::AssertionFailure() << "size " << Pixels.Width() << " x "
                                             << Pixels.Height() << ", format " << Pixels.Format();
    for (std::int32_t y = 0; y < Height; ++y) {
        for (std::int32_t x = 0; x < Width; ++x) {
            // Positions are relative to Left and Top, so a picture with any origin is checked the
            // same way.
            const std::uint8_t* p = Pixels.PixelAddress(Pixels.Left() + x, Pixels.Top() + y);
            const auto rgb = RGBAt(x, y);
            // Memory order is blue, green, red, so p[0] is compared with the third RGBAt value.
            if (p[0] != rgb[2] || p[1] != rgb[1] || p[2] != rgb[0])
                return ::testing::AssertionFailure() << "pixel " << x << ", " << y;
        }
    }
    return ::testing::AssertionSuccess();
}

// Writes the same BGR order HoldsPattern checks, relative to the picture's own top-left corner.
void FillPattern(TGXPixels& Pixels) {
    for (std::int32_t y = 0; y < Pixels.Height(); ++y) {
        for (std::int32_t x = 0; x < Pixels.Width(); ++x) {
            std::uint8_t* p = Pixels.PixelAddress(Pixels.Left() + x, Pixels.Top() + y);
            const auto rgb = RGBAt(x, y);
            p[0] = rgb[2], p[1] = rgb[1], p[2] = rgb[0];
        }
    }
}

class GXExchangeFile : public TTempFolderTest {
protected:
    // A file the host has handed over: it exists before we write.
    std::string HostFile(const Bytes& Contents = Bytes{0}) {
        // Every call writes the same name, so each call replaces the previous host file; the
        // default contents are one zero byte.
        const fs::path file = FFolder / "exchange.tmp";
        WriteBytes(file, Contents);
        return file.string();
    }
};

TEST_F(GXExchangeFile, WritesTheLayoutAndReadsItBack) {
    struct TCase {
        // Strides round 3 x Width up to a multiple of 4: 15 to 16, 3 to 4, 12 stays 12, 1,200,003
        // to 1,200,004.
        std::int32_t Width, Height, Stride; // Stride: of the file, rows padded to 4 bytes
    };
    // Rows with 3, 1 and no bytes of padding; one row too wide for a single write.
    for (const TCase c :
         {TCase{5, 3, 16}, TCase{1, 4, 4}, TCase{4, 2, 12}, TCase{400'001, 2, 1'200'004}}) {
        SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height);
        // Written from inside a larger buffer: an origin of its own and a wider stride.
        TGXPixelBuffer canvas;
        // Bounds are left, top, right, bottom: the canvas is Width + 5 wide, and the picture
        // attached at (-1, 12) sits inside it with the canvas's wider stride.
        ASSERT_TRUE(canvas.SetFormatAndBounds(fmtBGR24, {-3, 10, c.Width + 2, 20 + c.Height}));
        // 0xEE around the picture would show up as wrong colours if the writer read outside the
        // picture.
        std::memset(canvas.Data(), 0xEE, std::size_t(canvas.Stride()) * canvas.Height());
        TGXPixels picture;
        picture.Attach(TGXRect::FromSize(-1, 12, c.Width, c.Height), canvas.PixelAddress(-1, 12),
                       fmtBGR24, canvas.Stride());
        FillPattern(picture);

        const std::string file = HostFile();
        const TGXExchangeResult written = WriteExchange(file, picture);
        ASSERT_TRUE(written) << written.Message;

        const Bytes data = ReadBytes(file);
        ASSERT_EQ(data.size(), 36 + std::size_t(c.Stride) * c.Height);
        EXPECT_EQ(std::memcmp(data.data(), "PSPF", 4), 0);
        EXPECT_EQ(GetInt32(data, 4), 32);
        EXPECT_EQ(GetInt32(data, 8), 3);
        EXPECT_EQ(GetInt32(data, 12), 0);
        EXPECT_EQ(GetInt32(data, 16), 0);
        EXPECT_EQ(GetInt32(data, 20), c.Width);
        EXPECT_EQ(GetInt32(data, 24), c.Height);
        EXPECT_EQ(GetInt32(data, 28), c.Stride);
        EXPECT_EQ(GetInt32(data, 32), 3);
        for (std::int32_t y = 0; y < c.Height; ++y) {
            const std::uint8_t* row = data.data() + 36 + std::size_t(y) * c.Stride;
            // Only the first and last pixel of each row are compared, which keeps the 400,001-wide
            // case cheap.
            for (std::int32_t x : {0, c.Width - 1}) {
                const auto rgb = RGBAt(x, y);
                EXPECT_EQ(std::memcmp(row + 3 * x, rgb.data(), 3), 0) << x << ", " << y;
            }
            for (std::int32_t i = c.Width * 3; i < c.Stride; ++i)
                EXPECT_EQ(row[i], 0) << "padding of row " << y;
        }

        EXPECT_TRUE(GXIsExchangeFile(file));
        TGXPixelBuffer read;
        const TGXExchangeResult result = ReadExchange(file, read);
        ASSERT_TRUE(result) << result.Message;
        // Whatever origin the written picture had, the read one starts at (0, 0).
        EXPECT_EQ(read.Left(), 0);
        EXPECT_EQ(read.Top(), 0);
        EXPECT_TRUE(HoldsPattern(read, c.Width, c.Height));
    }
}

TEST_F(GXExchangeFile, ReadsWiderPixelsAndPaddedRowsAndWritesThreeBytesBack) {
    struct TCase {
        std::int32_t Width, Height, Stride, BytesPerPixel;
    };
    // The least stride a row needs leaves the last pixel's unused bytes out of the file; the
    // widest pixels take several reads per row.
    for (const TCase c : {TCase{3, 2, 9, 3}, TCase{3, 2, 16, 4}, TCase{3, 3, 17, 7},
                          TCase{2, 2, 40, 4}, TCase{3, 1, 1'200'003, 600'000}}) {
        SCOPED_TRACE(testing::Message()
                     << c.BytesPerPixel << " bytes per pixel, stride " << c.Stride);
        THeaderFields fields;
        fields.Width = c.Width, fields.Height = c.Height;
        fields.Stride = c.Stride, fields.BytesPerPixel = c.BytesPerPixel;
        const std::string file = HostFile(MakeExchangeFile(fields));
        EXPECT_TRUE(GXIsExchangeFile(file));
        TGXPixelBuffer pixels;
        const TGXExchangeResult result = ReadExchange(file, pixels);
        ASSERT_TRUE(result) << result.Message;
        EXPECT_TRUE(HoldsPattern(pixels, c.Width, c.Height));

        ASSERT_TRUE(WriteExchange(file, pixels));
        const Bytes data = ReadBytes(file);
        // The answer always uses 3 bytes per pixel with rows padded to 4 bytes, e.g. width 3 gives
        // 9 bytes, stride 12.
        const std::int32_t stride = (c.Width * 3 + 3) / 4 * 4;
        EXPECT_EQ(GetInt32(data, 28), stride);
        EXPECT_EQ(GetInt32(data, 32), 3);
        EXPECT_EQ(data.size(), 36 + std::size_t(stride) * c.Height);
    }
}

TEST_F(GXExchangeFile, RefusesBrokenFilesWithoutTouchingThePixels) {
    struct TCase {
        const char* Name;
        Bytes Data;
        // Cases that don't name a status must be refused as not an exchange file.
        TGXExchangeStatus Status = TGXExchangeStatus::NotExchangeFile;
    };
    const auto with = [](auto Change) {
        THeaderFields fields;
        Change(fields);
        return MakeExchangeFile(fields);
    };
    // Only the header: the sizes in it claim far more than the file holds.
    const auto header = [](auto Change) {
        THeaderFields fields;
        Change(fields);
        return MakeHeader(fields);
    };
    // 60 bytes; the first cases cut it to 35, to 36 with no rows, and to 59.
    const Bytes valid = MakeExchangeFile({});
    std::vector<TCase> cases = {
        {"empty", {}},
        {"header cut short", Bytes(valid.begin(), valid.begin() + 35)},
        {"header only", Bytes(valid.begin(), valid.begin() + 36)},
        {"last row cut short", Bytes(valid.begin(), valid.end() - 1)},
        {"lower-case signature", with([](auto& f) { f.Signature = "pspf"; })},
        {"other signature", with([](auto& f) { f.Signature = "PSPX"; })},
        {"version 2", with([](auto& f) { f.Version = 2; })},
        {"version 4", with([](auto& f) { f.Version = 4; })},
        {"width 0", with([](auto& f) { f.Width = 0; })},
        {"width -1", header([](auto& f) { f.Width = -1; })},
        {"height 0", with([](auto& f) { f.Height = 0; })},
        {"height -5", header([](auto& f) { f.Height = -5; })},
        {"stride 0", header([](auto& f) { f.Stride = 0; })},
        {"stride -12", header([](auto& f) { f.Stride = -12; })},
        {"0 bytes per pixel", header([](auto& f) { f.BytesPerPixel = 0; })},
        {"2 bytes per pixel", with([](auto& f) { f.BytesPerPixel = 2; })},
        {"-3 bytes per pixel", header([](auto& f) { f.BytesPerPixel = -3; })},
        {"stride one byte short of the last pixel", with([](auto& f) {
             f.BytesPerPixel = 4;
             // Three 4-byte pixels need 2 x 4 + 3 = 11 bytes; a stride of 10 is one byte short.
             f.Stride = 3 + 2 * 4 - 1;
         })},
        // Products that wrap in 32 bits and would look small.
        {"width x bytes per pixel wraps", header([](auto& f) {
             // (2^31 - 1) squared leaves 1 in its low 32 bits, so a 32-bit product would look like
             // a one-byte row.
             f.Width = 0x7FFFFFFF;
             f.Height = 1;
             f.BytesPerPixel = 0x7FFFFFFF;
             f.Stride = 0x7FFFFFFF;
         })},
        {"height x stride beyond the file", header([](auto& f) {
             f.Width = 1;
             f.Height = 400'000'000;
             f.Stride = 0x7FFFFFFF;
         })},
        {"widest rows, most rows", header([](auto& f) {
             // These sizes exceed the pixel limit, so TooLarge is reported even though the file
             // holds only a header.
             f.Width = 0x7FFFFFFF / 3;
             f.Height = 0x7FFFFFFF;
             f.Stride = 0x7FFFFFFF;
         }),
         TGXExchangeStatus::TooLarge},
        {"above the pixel limit", header([](auto& f) {
             // 10^10 pixels, with a stride of exactly three bytes per pixel.
             f.Width = 100'000;
             f.Height = 100'000;
             f.Stride = 300'000;
         }),
         TGXExchangeStatus::TooLarge},
        {"just above the pixel limit", header([](auto& f) {
             // One pixel more than the 500,000,000 accepted at the end of this test.
             f.Width = 1;
             f.Height = 500'000'001;
             f.Stride = 4;
         }),
         TGXExchangeStatus::TooLarge},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string file = HostFile(c.Data);
        EXPECT_FALSE(GXIsExchangeFile(file));
        TGXPixelBuffer pixels;
        // A 1 x 1 buffer set up beforehand shows whether a refused read reallocated the pixels.
        ASSERT_TRUE(pixels.SetFormatAndBounds(fmtBGR24, {0, 0, 1, 1}));
        const TGXExchangeResult result = ReadExchange(file, pixels);
        EXPECT_EQ(result.Status, c.Status) << result.Message;
        EXPECT_FALSE(result.Message.empty());
        EXPECT_EQ(result.Message.find('\n'), std::string::npos);
        EXPECT_EQ(pixels.Width(), 1) << "refused before anything was allocated";
        EXPECT_EQ(ReadBytes(file), c.Data) << "the host's file is left alone";
    }
    // The sizes of the pixel limit itself are taken.
    THeaderFields atLimit;
    // Exactly 500,000,000 pixels of 3 bytes, so the file must hold 1,500,000,000 bytes of rows to
    // be accepted.
    atLimit.Width = 1, atLimit.Height = 500'000'000, atLimit.Stride = 3;
    const std::string file = HostFile(MakeHeader(atLimit));
    fs::resize_file(file, 36 + 1'500'000'000ull); // sparse
    EXPECT_TRUE(GXIsExchangeFile(file));
}

TEST_F(GXExchangeFile, WritesIntoTheSameFileTheHostHoldsOpen) {
    const std::string file = HostFile(Bytes(10'000, 0xEE));
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    // The descriptor is opened before the write; reading through it afterwards shows the data went
    // into this same file, not into a new one under the name.
    const int hostHandle = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(hostHandle, 0);

    TGXPixelBuffer picture;
    ASSERT_TRUE(picture.SetFormatAndBounds(fmtBGR24, {0, 0, 7, 5}));
    FillPattern(picture);
    const TGXExchangeResult result = WriteExchange(file, picture);
    ASSERT_TRUE(result) << result.Message;

    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    // Same inode and mode: the file was rewritten in place.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    // The old, longer contents are cut off.
    EXPECT_EQ(after.st_size, 36 + 24 * 5);
    // What the host reads through the descriptor it already had is the answer.
    char signature[4] = {};
    EXPECT_EQ(::pread(hostHandle, signature, 4, 0), 4);
    EXPECT_EQ(std::memcmp(signature, "PSPF", 4), 0);
    ::close(hostHandle);
}

TEST_F(GXExchangeFile, FailsWithoutAFileOrWithPixelsItCantWrite) {
    TGXPixelBuffer picture;
    ASSERT_TRUE(picture.SetFormatAndBounds(fmtBGR24, {0, 0, 2, 2}));
    const std::string missing = (FFolder / "missing.tmp").string();
    // WriteExchange writes only into a file that already exists; a missing one is an open failure,
    // not created.
    EXPECT_EQ(WriteExchange(missing, picture).Status, TGXExchangeStatus::CantOpen);
    EXPECT_FALSE(fs::exists(missing)) << "nothing is created";
    EXPECT_EQ(WriteExchange((FFolder / "no" / "such.tmp").string(), picture).Status,
              TGXExchangeStatus::CantOpen);
    // A folder can't be opened as the file either.
    EXPECT_EQ(WriteExchange(FFolder.string(), picture).Status, TGXExchangeStatus::CantOpen);
    TGXPixelBuffer read;
    EXPECT_EQ(ReadExchange(missing, read).Status, TGXExchangeStatus::CantOpen);
    EXPECT_EQ(ReadExchange(FFolder.string(), read).Status, TGXExchangeStatus::CantOpen);
    EXPECT_FALSE(GXIsExchangeFile(missing));
    EXPECT_FALSE(GXIsExchangeFile(FFolder.string()));

    const Bytes old = MakeExchangeFile({});
    const std::string file = HostFile(old);
    TGXPixelBuffer empty;
    // A format with no bounds holds no pixels to write.
    empty.SetFormat(fmtBGR24);
    EXPECT_EQ(WriteExchange(file, empty).Status, TGXExchangeStatus::BadPixels);
    TGXPixels other;
    // Only fmtBGR24 is written; the same memory attached as fmtBGRA32 is refused.
    other.Attach(picture.GetBounds(), picture.Data(), fmtBGRA32, picture.Stride());
    EXPECT_EQ(WriteExchange(file, other).Status, TGXExchangeStatus::BadPixels);
    // Neither refusal may touch the host's file.
    EXPECT_EQ(ReadBytes(file), old);

    // Root ignores permission bits, so the read-only case runs only for other users.
    if (::geteuid() != 0) {
        fs::permissions(file, fs::perms::owner_read);
        EXPECT_EQ(WriteExchange(file, picture).Status, TGXExchangeStatus::CantOpen);
    }
}

// A larger answer than the host's file, where there is no room for it: the host's picture must
// come through byte for byte, whether a size limit or a full disk stops the write.
std::string WriteWithoutRoom(const std::string& File, const TGXPixels& Picture) {
    // Returns an empty string when all is well, or the reason, so the EXPECT shows what went
    // wrong.
    const Bytes old = ReadBytes(File);
    const TGXExchangeResult result = WriteExchange(File, Picture);
    if (result.Status != TGXExchangeStatus::CantOpen || result.Message.empty())
        return "the write did not fail as it should: " + result.Message;
    if (ReadBytes(File) != old)
        return "the host's file was changed";
    TGXPixelBuffer read;
    // 20 x 20 is the size of the old file this is called with.
    if (!ReadExchange(File, read) || !HoldsPattern(read, 20, 20))
        return "the host's picture can't be read back";
    return {};
}

TEST_F(GXExchangeFile, AWriteWithoutRoomLeavesTheHostsFileAsItWas) {
    // The old file is 36 + 20 x 80 = 1,636 bytes; the 100 x 100 answer needs 36 + 300 x 100 =
    // 30,036, past the 4,096-byte limit.
    const Bytes old = MakeExchangeFile({"PSPF", 3, 20, 20, 80, 4});
    TGXPixelBuffer picture;
    ASSERT_TRUE(picture.SetFormatAndBounds(fmtBGR24, {0, 0, 100, 100}));
    FillPattern(picture);
    {
        // Room for the old file and a little more, not for the answer.
        const std::string file = HostFile(old);
        // Kept inside the block so the limit object is gone before the writes that follow.
        TFileSizeLimit limit(4096);
        ASSERT_TRUE(limit.Set());
        EXPECT_EQ(WriteWithoutRoom(file, picture), "");
    }
    const std::optional<std::string> full =
        GXRunOnSmallFilesystem(FFolder.string(), 64 << 10, [&](const std::string& Folder) {
            const std::string file = Folder + "/exchange.tmp";
            WriteBytes(file, old);
            WriteBytes(Folder + "/filler", Bytes(48 << 10, 0));
            return WriteWithoutRoom(file, picture);
        });
    if (full) {
        EXPECT_EQ(*full, "");
    } else {
        std::printf("no small filesystem could be made here: only the size limit was tried\n");
    }

    // Once there is room, the same write succeeds.
    const std::string file = HostFile(old);
    EXPECT_TRUE(WriteExchange(file, picture));
    TGXPixelBuffer read;
    ASSERT_TRUE(ReadExchange(file, read));
    EXPECT_TRUE(HoldsPattern(read, 100, 100));
}

TEST_F(GXExchangeFile, ReadingNeverOpensTheFileForWriting) {
    const std::string file = HostFile(MakeExchangeFile({}));
    // Read-only permissions as well: a read that opened for writing would fail outright.
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // Opens too: the kernel merges like events that follow each other.
    ASSERT_GE(::inotify_add_watch(watch, file.c_str(),
                                  IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE | IN_MODIFY),
              0);

    EXPECT_TRUE(GXIsExchangeFile(file));
    TGXPixelBuffer pixels;
    const TGXExchangeResult result = ReadExchange(file, pixels);
    EXPECT_TRUE(result) << result.Message;
    EXPECT_TRUE(HoldsPattern(pixels, 3, 2));

    alignas(inotify_event) char buffer[4096];
    std::uint32_t seen = 0;
    int closes = 0;
    // The watch is non-blocking, so this drains the queued events and stops once read has nothing
    // more.
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            seen |= event->mask;
            closes += (event->mask & IN_CLOSE_NOWRITE) != 0;
            // Events vary in length: each header is followed by len bytes of name.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    ::close(watch);
    // One close each from GXIsExchangeFile and ReadExchange, both without writing.
    EXPECT_EQ(closes, 2) << "each call opened it once, for reading";
    EXPECT_EQ(seen & (IN_CLOSE_WRITE | IN_MODIFY), 0u);
}

} // namespace
