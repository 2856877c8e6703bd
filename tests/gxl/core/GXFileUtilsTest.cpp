/*
 * Tests atomic file replacement and bounded reading on POSIX, inside a temporary folder from the
 * fixture base. Each write case checks the outcome, the error code and text in TGXFileResult, and
 * that no temporary file is left behind. Failures are forced with a file-size limit, a small
 * filesystem, a read-only folder, special files and a child process killed mid-write. Every one of
 * them must leave the old contents unchanged. Reading accepts only regular files no larger than
 * the given byte limit.
 */
#include "gxl/core/GXFileUtils.h"

#include "gxl/core/GXStream.h"
#include "support/FileSizeLimit.h"
#include "support/SmallFilesystem.h"
#include "support/TempFolder.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

class GXFileUtils : public TTempFolderTest {
protected:
    // The folder's entry count shows whether a temporary file was left over.
    std::size_t EntriesIn(const fs::path& Folder) const {
        return std::size_t(std::distance(fs::directory_iterator(Folder), fs::directory_iterator()));
    }
    Bytes Read(const std::string& File) const {
        Bytes data;
        // Reads up to 1 MiB. This returns a value, so failure is recorded with EXPECT_TRUE rather
        // than ASSERT_TRUE.
        EXPECT_TRUE(GXReadFile(File, data, 1 << 20));
        return data;
    }
};

TEST_F(GXFileUtils, ReplacesAtomicallyAndLeavesNothingBehind) {
    const std::string file = (FFolder / "b.cfg").string();
    ASSERT_TRUE(GXWriteFileAtomically(file, Bytes{1, 2, 3}));
    ::chmod(file.c_str(), 0640);
    ASSERT_TRUE(GXWriteFileAtomically(file, Bytes{4}));
    EXPECT_EQ(Read(file), Bytes{4});
    EXPECT_EQ(fs::status(file).permissions(), fs::perms(0640)) << "the old file's permissions";
    EXPECT_EQ(EntriesIn(FFolder), 1u) << "no temporary file is left behind";

    // A name at the length limit: the temporary name must not grow from it.
    const std::string longName = (FFolder / std::string(250, 'n')).string() + ".jpg";
    EXPECT_TRUE(GXWriteFileAtomically(longName, Bytes{7}));
    EXPECT_EQ(Read(longName), Bytes{7});
}

TEST_F(GXFileUtils, ASymbolicLinkKeepsPointingAtTheReplacedFile) {
    fs::create_directories(FFolder / "real");
    const fs::path target = FFolder / "real" / "photo.png";
    ASSERT_TRUE(GXWriteFileAtomically(target.string(), Bytes{1}));
    // The link's relative target resolves from the link's own folder.
    fs::create_symlink("real/photo.png", FFolder / "link.png");
    ASSERT_TRUE(GXWriteFileAtomically((FFolder / "link.png").string(), Bytes{2}));
    // The write goes through the link to its target, and the link itself survives.
    EXPECT_TRUE(fs::is_symlink(FFolder / "link.png"));
    EXPECT_EQ(Read(target.string()), Bytes{2});
}

TEST_F(GXFileUtils, FailuresSayWhyAndKeepTheOldFile) {
    const std::string file = (FFolder / "keep.cfg").string();
    const Bytes old{9, 9};
    ASSERT_TRUE(GXWriteFileAtomically(file, old));
    {
        // The new contents run out of room half-way.
        TFileSizeLimit limit(4096);
        ASSERT_TRUE(limit.Set());
        const TGXFileResult result = GXWriteFileAtomically(file, Bytes(10000, 1));
        // A write past the process's file-size limit fails with EFBIG.
        EXPECT_EQ(result.Error, EFBIG);
        EXPECT_EQ(result.Text(), "File too large");
    }
    EXPECT_EQ(Read(file), old);
    EXPECT_EQ(EntriesIn(FFolder), 1u) << "the half-written temporary file is gone";

    // A folder that does not exist is not made.
    const TGXFileResult missing = GXWriteFileAtomically((FFolder / "no" / "x").string(), old);
    EXPECT_EQ(missing.Text(), "No such file or directory");
    EXPECT_FALSE(fs::exists(FFolder / "no"));

    // The target is a folder with contents: nothing may replace it, not even for root.
    fs::create_directories(FFolder / "target" / "inside");
    EXPECT_EQ(GXWriteFileAtomically((FFolder / "target").string(), old).Error, EISDIR);
    EXPECT_TRUE(fs::is_directory(FFolder / "target" / "inside"));

    // A full disk.
    const std::optional<std::string> full =
        GXRunOnSmallFilesystem(FFolder.string(), 64 << 10, [&](const std::string& Folder) {
            const std::string name = Folder + "/keep.cfg";
            if (!GXWriteFileAtomically(name, old))
                return std::string("the first write failed");
            const TGXFileResult result = GXWriteFileAtomically(name, Bytes(100000, 1));
            if (result.Text() != "No space left on device")
                return "wrong reason: " + result.Text();
            Bytes data;
            if (!GXReadFile(name, data, 100) || data != old)
                return std::string("the old file changed");
            return EntriesIn(Folder) == 1 ? std::string() : "a temporary file was left";
        });
    if (full) {
        EXPECT_EQ(*full, "");
    }

    // Root may write into a read-only folder.
    if (::geteuid() != 0) {
        // Without owner write on the folder, no temporary file can be created beside the target.
        fs::permissions(FFolder, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_EQ(GXWriteFileAtomically(file, Bytes{1}).Text(), "Permission denied");
        EXPECT_EQ(Read(file), old);
    }
}

// A rename would put a plain file in place of a device, a pipe or a protected file, also for
// root: each is refused and left exactly as it was, named directly or through a link.
TEST_F(GXFileUtils, RefusesToReplaceWhatIsNotAWritableRegularFile) {
    // A copy of /dev/null (only root may make one; others test it through the link to the real
    // one).
    fs::path device = FFolder / "null";
    // Making a device node needs privilege. Without it, the link below points at the system's own
    // device.
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        device = "/dev/null";
    const fs::path pipe = FFolder / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    const fs::path protectedFile = FFolder / "protected.png";
    ASSERT_TRUE(GXWriteFileAtomically(protectedFile.string(), Bytes{3}));
    ::chmod(protectedFile.c_str(), 0444);
    fs::create_symlink(device, FFolder / "to-null.png");
    fs::create_symlink("pipe", FFolder / "to-pipe.png");
    fs::create_symlink("protected.png", FFolder / "to-protected.png");

    const struct {
        const char* Name;
        int Error;
    } cases[] = {
        {"to-null.png", GXErrorNotRegularFile},      {"pipe", GXErrorNotRegularFile},
        {"to-pipe.png", GXErrorNotRegularFile},      {"protected.png", GXErrorWriteProtected},
        {"to-protected.png", GXErrorWriteProtected},
    };
    // The count before the writes, compared at the end to catch leftovers.
    const std::size_t entries = EntriesIn(FFolder);
    EXPECT_EQ(GXWriteFileAtomically(device.string(), Bytes{1}).Error, GXErrorNotRegularFile);
    for (const auto& c : cases) {
        const TGXFileResult result = GXWriteFileAtomically((FFolder / c.Name).string(), Bytes{1});
        EXPECT_EQ(result.Error, c.Error) << c.Name;
        EXPECT_FALSE(result.Text().empty());
    }
    EXPECT_TRUE(fs::is_character_file(device));
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_EQ(Read(protectedFile.string()), Bytes{3});
    EXPECT_EQ(fs::status(protectedFile).permissions(), fs::perms(0444));
    EXPECT_EQ(EntriesIn(FFolder), entries) << "nothing left behind";

    // A NUL byte would cut the name short: "x.png\0.txt" must not write "x.png".
    const std::string withNul = (FFolder / "x.png").string() + std::string(1, '\0') + ".txt";
    // The name must not reach the system truncated at the NUL byte.
    EXPECT_EQ(GXWriteFileAtomically(withNul, Bytes{1}).Error, EINVAL);
    EXPECT_FALSE(fs::exists(FFolder / "x.png"));
}

TEST_F(GXFileUtils, AProcessKilledWhileSavingLeavesOnlyTheOldFile) {
    const std::string file = (FFolder / "photo.jpg").string();
    const Bytes old{5, 5, 5};
    ASSERT_TRUE(GXWriteFileAtomically(file, old));
    // The child does the write and the parent inspects the result afterwards.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Killed by the file-size limit's signal in the middle of the write.
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        GXWriteFileAtomically(file, Bytes(100000, 1));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(Read(file), old);
    EXPECT_EQ(EntriesIn(FFolder), 1u) << "nothing is left of the interrupted save";
}

TEST_F(GXFileUtils, ReadsOnlyRegularFilesAndNeverBlocks) {
    const std::string file = (FFolder / "a.cfg").string();
    ASSERT_TRUE(GXWriteFileAtomically(file, Bytes{1, 2}));
    const std::string fifo = (FFolder / "fifo.cfg").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    Bytes data;
    // The file is 2 bytes and the limit is 1.
    EXPECT_EQ(GXReadFile(file, data, 1).Error, GXErrorFileTooLarge);
    EXPECT_EQ(GXReadFile((FFolder / "missing").string(), data, 100).Error, ENOENT);
    // Opening a FIFO for reading can wait for a writer, and /dev/zero never ends. Both are
    // refused, as is the folder.
    for (const std::string& name : {fifo, FFolder.string(), std::string("/dev/zero")}) {
        SCOPED_TRACE(name);
        const TGXFileResult read = GXReadFile(name, data, 100);
        EXPECT_EQ(read.Text(), "not a regular file");
        int error = 0;
        // Open refuses the same names and reports the code through the pointer.
        EXPECT_EQ(TGXFileReadStream::Open(name, &error), nullptr);
        EXPECT_EQ(error, GXErrorNotRegularFile);
    }
}

} // namespace
