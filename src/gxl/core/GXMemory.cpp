/*
 * Manages a large zero-filled memory mapping and estimates how many bytes the process may still
 * take. The estimate starts from the MemAvailable figure in /proc/meminfo. It is then narrowed by
 * the room left under the RLIMIT_AS address-space limit and under a control group version 2
 * memory.max, each read from text files under /proc and /sys/fs/cgroup. A source that can't be
 * read is skipped, and -1 means none gave a figure. The last two functions turn byte counts into
 * decimal-gigabyte text for messages.
 */
#include "gxl/core/GXMemory.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/mman.h>
#include <sys/resource.h>

// The old mapping is released before the other's is taken over, and Other is emptied so its
// destructor cannot unmap the same pages; the self check keeps a block from releasing the mapping
// it is about to keep.
TGXLargeBlock& TGXLargeBlock::operator=(TGXLargeBlock&& Other) noexcept {
    if (this != &Other) {
        Release();
        FData = Other.FData;
        FSize = Other.FSize;
        Other.FData = nullptr;
        Other.FSize = 0;
    }
    return *this;
}

bool TGXLargeBlock::Allocate(std::size_t Size) {
    // Releasing first is what leaves the block empty when the mapping below fails.
    Release();
    // Zero bytes gives an empty block and success, without calling mmap, which refuses a zero
    // length.
    if (Size == 0)
        return true;
    void* memory =
        ::mmap(nullptr, Size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return false;
#ifdef MADV_HUGEPAGE
    ::madvise(memory, Size, MADV_HUGEPAGE); // a hint: without huge pages it works all the same
#endif
    FData = static_cast<std::uint8_t*>(memory);
    FSize = Size;
    return true;
}

void TGXLargeBlock::Release() {
    // munmap must get the same length that mmap got, which FSize holds.
    if (FData)
        ::munmap(FData, FSize);
    FData = nullptr;
    FSize = 0;
}

namespace {

// The number after Key in a "Key: value kB" file such as /proc/meminfo, in bytes; -1 without it.
std::int64_t ReadKilobytes(const char* FileName, const std::string& Key) {
    std::ifstream file(FileName);
    std::string line;
    while (std::getline(file, line)) {
        if (line.compare(0, Key.size(), Key) != 0)
            continue;
        long long kilobytes = -1;
        std::istringstream(line.substr(Key.size())) >> kilobytes;
        // Example: "MemAvailable:  8000000 kB" gives 8000000 × 1024 bytes; a negative number is
        // reported as -1.
        return kilobytes >= 0 ? kilobytes * 1024 : -1;
    }
    return -1;
}

// A whole number file of the control group tree; -1 when missing or "max".
std::int64_t ReadNumber(const std::string& FileName) {
    std::ifstream file(FileName);
    long long value = -1;
    // The stream's state, not the value, decides: a missing file or the word "max" fails
    // extraction and yields -1.
    return file >> value ? value : -1;
}

// What the control group (version 2) still allows; -1 without a limit.
std::int64_t ControlGroupRoom() {
    std::ifstream membership("/proc/self/cgroup");
    std::string line;
    while (std::getline(membership, line)) {
        // Only the version 2 entry, "0::" followed by the group's path, is used; the first such
        // line decides.
        if (line.compare(0, 3, "0::") != 0)
            continue;
        const std::string folder = "/sys/fs/cgroup" + line.substr(3);
        const std::int64_t limit = ReadNumber(folder + "/memory.max");
        const std::int64_t used = ReadNumber(folder + "/memory.current");
        if (limit < 0)
            return -1;
        // Room is the limit minus the current use, with an unreadable use counted as 0 and the
        // result kept at or above 0; example: limit 4 GiB, use 1 GiB gives 3 GiB.
        return std::max<std::int64_t>(limit - std::max<std::int64_t>(used, 0), 0);
    }
    return -1;
}

} // namespace

std::int64_t GXAvailableMemory() {
    std::int64_t room = ReadKilobytes("/proc/meminfo", "MemAvailable:");
    // Each limit narrows room to the smaller of the two; when MemAvailable was missing (room -1),
    // the first known limit is taken as it stands, and a limit of -1 changes nothing.
    const auto within = [&room](std::int64_t Limit) {
        if (Limit >= 0)
            room = room < 0 ? Limit : std::min(room, Limit);
    };
    rlimit limit{};
    // RLIMIT_AS counts address space already mapped, so the room is the limit minus VmSize;
    // example: limit 8 GB with 3 GB mapped leaves 5 GB.
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const std::int64_t mapped =
            std::max<std::int64_t>(ReadKilobytes("/proc/self/status", "VmSize:"), 0);
        within(std::max<std::int64_t>(static_cast<std::int64_t>(limit.rlim_cur) - mapped, 0));
    }
    within(ControlGroupRoom());
    return room;
}

std::string GXGigabytes(std::int64_t Bytes) {
    char text[32];
    // Decimal gigabytes (1e9 bytes), one decimal: 7200000000 gives "7.2 GB".
    std::snprintf(text, sizeof text, "%.1f GB", double(Bytes) / 1e9);
    return text;
}

std::string GXMemoryShortage(std::int64_t Needed, std::int64_t Available) {
    return "the picture needs " + GXGigabytes(Needed) + " of memory, but only " +
           GXGigabytes(Available) + " are available";
}
