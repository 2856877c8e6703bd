/*
 * Tests the project-file header mask on JPEG data. GXMaskProjectHeader XORs the first 16 bytes of
 * a JPEG that begins with a JFIF or Exif APPn segment, and GXUnmaskProjectHeader reverses that.
 * MakeJpeg builds such headers, and Masked computes the expected bytes by plain XOR. Every call
 * that refuses its input must leave the data unchanged.
 */
#include "editor/core/GXProjectFile.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The start of a JPEG: SOI, then an APPn segment whose name starts at byte 6.
Bytes MakeJpeg(std::uint8_t Marker, const std::string& Name, std::size_t Size = 64) {
    // The vector is zero-filled, so after a four-letter name bytes 10 to 15 stay zero; both loops
    // stop at Size, so a short buffer holds only the part of the header that fits.
    Bytes data(Size, 0);
    const std::uint8_t start[] = {0xFF, 0xD8, 0xFF, Marker, 0x00, 0x10};
    for (std::size_t i = 0; i < sizeof start && i < Size; ++i)
        data[i] = start[i];
    for (std::size_t i = 0; i < Name.size() && 6 + i < Size; ++i)
        data[6 + i] = static_cast<std::uint8_t>(Name[i]);
    // From byte 16 on the bytes follow a varying pattern, so a mask that reached past the 16-byte
    // header would show up in the comparison with Masked.
    for (std::size_t i = 16; i < Size; ++i)
        data[i] = static_cast<std::uint8_t>(i * 13);
    return data;
}

Bytes Masked(Bytes Data) {
    for (std::size_t i = 0; i < 16 && i < Data.size(); ++i)
        Data[i] ^= GXProjectHeaderMask;
    return Data;
}

TEST(GXProjectFile, MasksAndUnmasksJfifAndExifHeaders) {
    struct TCase {
        const char* Name;
        Bytes Jpeg;
    };
    // The 17-byte case is the shortest one accepted, since the other test expects 16 bytes to be
    // refused; names match without regard to case.
    const TCase cases[] = {
        {"JFIF", MakeJpeg(0xE0, "JFIF")},
        {"Exif", MakeJpeg(0xE1, "Exif")},
        {"lower-case jfif", MakeJpeg(0xE0, "jfif")},
        {"mixed case", MakeJpeg(0xE1, "EXiF")},
        {"17 bytes", MakeJpeg(0xE0, "JFIF", 17)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Bytes data = c.Jpeg;
        ASSERT_TRUE(GXMaskProjectHeader(data));
        EXPECT_EQ(data, Masked(c.Jpeg)) << "the first 16 bytes only";
        EXPECT_FALSE(GXMaskProjectHeader(data)) << "masked twice";
        ASSERT_TRUE(GXUnmaskProjectHeader(data));
        EXPECT_EQ(data, c.Jpeg);
        EXPECT_FALSE(GXUnmaskProjectHeader(data)) << "a plain JPEG is no project file";
        EXPECT_EQ(data, c.Jpeg);
    }
}

TEST(GXProjectFile, LeavesEverythingElseAlone) {
    const Bytes jfif = MakeJpeg(0xE0, "JFIF");
    Bytes wrongSecondByte = jfif;
    // 0xD9 in place of 0xD8 spoils the start-of-image marker and leaves every other byte as it
    // was.
    wrongSecondByte[1] = 0xD9;
    const struct {
        const char* Name;
        Bytes Data;
    } cases[] = {
        // Stays a plain JPEG every viewer reads.
        {"JPEG without JFIF or Exif marker", MakeJpeg(0xDB, "")},
        {"other APP segment", MakeJpeg(0xE2, "ICC_PROFILE")},
        {"marker in the wrong place", MakeJpeg(0xE0, "xJFIF")},
        {"not a JPEG", wrongSecondByte},
        {"16 bytes", MakeJpeg(0xE0, "JFIF", 16)},
        {"10 bytes", MakeJpeg(0xE0, "JFIF", 10)},
        {"empty", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Bytes data = c.Data;
        EXPECT_FALSE(GXMaskProjectHeader(data));
        EXPECT_EQ(data, c.Data);
        // Nor is its masked form taken for a project file.
        Bytes masked = Masked(c.Data);
        EXPECT_FALSE(GXUnmaskProjectHeader(masked));
        EXPECT_EQ(masked, Masked(c.Data));
    }
}

} // namespace
