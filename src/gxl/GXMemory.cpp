/*
 * Owns an anonymous private mapping used as a large block. Allocate releases the old mapping and
 * maps a fresh one, and Release unmaps it. A move hands the mapping over and empties the source,
 * so each mapping is unmapped exactly once.
 */
#include "gxl/GXMemory.h"

#include <sys/mman.h>

TGXLargeBlock& TGXLargeBlock::operator=(TGXLargeBlock&& Other) noexcept {
    if (this != &Other) {
        // Releasing first keeps the mapping already held from leaking.
        Release();
        FData = Other.FData;
        FSize = Other.FSize;
        Other.FData = nullptr;
        Other.FSize = 0;
    }
    return *this;
}

bool TGXLargeBlock::Allocate(std::size_t Size) {
    Release();
    // A zero size succeeds with an empty block, since mmap rejects a length of 0.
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
    if (FData)
        ::munmap(FData, FSize);
    FData = nullptr;
    FSize = 0;
}
