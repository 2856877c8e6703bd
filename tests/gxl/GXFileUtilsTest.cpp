/*
 * Tests GXWriteFileAtomically and GXReadFile in a temporary folder, FFolder, from TTempFolderTest.
 * A write creates missing folders and replaces the target. A failed write keeps the old contents
 * and leaves no temporary file. A read refuses files above its size limit, missing paths and
 * folders. Counting folder entries shows that nothing extra was left behind.
 */
#include "gxl/GXFileUtils.h"

#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

using GXFileUtils = TTempFolderTest;

TEST_F(GXFileUtils, WritesCreatingFoldersAndReplacesAtomically) {
    const std::string file = (FFolder / "a" / "b.cfg").string();
    ASSERT_TRUE(GXWriteFileAtomically(file, std::vector<std::uint8_t>{1, 2, 3}));
    ASSERT_TRUE(GXWriteFileAtomically(file, std::vector<std::uint8_t>{4}));
    std::vector<std::uint8_t> data;
    ASSERT_TRUE(GXReadFile(file, data, 100));
    EXPECT_EQ(data, std::vector<std::uint8_t>{4});
    // Only b.cfg may remain in folder a after two writes; a leftover temporary file would make the
    // count 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(FFolder / "a"), fs::directory_iterator()), 1)
        << "no temporary file is left behind";
    // The file now holds one byte, so a limit of 0 must refuse it.
    EXPECT_FALSE(GXReadFile(file, data, 0)) << "larger than allowed";
    EXPECT_FALSE(GXReadFile((FFolder / "missing").string(), data, 100));
    EXPECT_FALSE(GXReadFile(FFolder.string(), data, 100)) << "a folder is not a file";
}

TEST_F(GXFileUtils, AFailedWriteKeepsTheOldFile) {
    const std::string file = (FFolder / "keep.cfg").string();
    const std::vector<std::uint8_t> old{9, 9};
    ASSERT_TRUE(GXWriteFileAtomically(file, old));
    std::vector<std::uint8_t> data;
    {
        // The new contents run out of room half-way.
        TFileSizeLimit limit(4096);
        ASSERT_TRUE(limit.Set());
        EXPECT_FALSE(GXWriteFileAtomically(file, std::vector<std::uint8_t>(10000, 1)));
    }
    ASSERT_TRUE(GXReadFile(file, data, 100));
    EXPECT_EQ(data, old);
    EXPECT_EQ(std::distance(fs::directory_iterator(FFolder), fs::directory_iterator()), 1)
        << "the half-written temporary file is removed";

    // Root may write into a read-only folder.
    if (::geteuid() != 0) {
        // With only read and execute for the owner, the folder accepts no new file, so the write
        // fails and keep.cfg keeps its two bytes.
        fs::permissions(FFolder, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(GXWriteFileAtomically(file, std::vector<std::uint8_t>{1}));
        ASSERT_TRUE(GXReadFile(file, data, 100));
        EXPECT_EQ(data, old);
    }
}

} // namespace

namespace {

TEST_F(GXFileUtils, AFailedRenameLeavesNoTemporaryFile) {
    // The target is a folder with contents, so the final rename must fail even for root.
    fs::create_directories(FFolder / "target" / "inside");
    EXPECT_FALSE(
        GXWriteFileAtomically((FFolder / "target").string(), std::vector<std::uint8_t>{1}));
    EXPECT_TRUE(fs::is_directory(FFolder / "target" / "inside"));
    // Only target may remain in FFolder, so the failed write must have deleted its temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(FFolder), fs::directory_iterator()), 1);
}

} // namespace
