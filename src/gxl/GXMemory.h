#pragma once

#include <cstddef>
#include <cstdint>

// A large zero-filled block of memory, asked for in huge pages where the system offers them:
// picture-sized work buffers then cost a few page faults instead of thousands.
class TGXLargeBlock {
public:
    TGXLargeBlock() = default;
    ~TGXLargeBlock() { Release(); }
    TGXLargeBlock(TGXLargeBlock&& Other) noexcept { *this = static_cast<TGXLargeBlock&&>(Other); }
    TGXLargeBlock& operator=(TGXLargeBlock&& Other) noexcept;
    TGXLargeBlock(const TGXLargeBlock&) = delete;
    TGXLargeBlock& operator=(const TGXLargeBlock&) = delete;

    // Replaces the block by Size zero bytes; false (and empty) when they can't be had.
    [[nodiscard]] bool Allocate(std::size_t Size);
    void Release();

    std::uint8_t* Data() const { return FData; }
    std::size_t Size() const { return FSize; }

private:
    std::uint8_t* FData = nullptr;
    std::size_t FSize = 0;
};
