#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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

// The bytes this process may still take, as far as the system tells: its available memory,
// within the process's address-space limit and its control group's limit. -1 when nothing can
// be told.
std::int64_t GXAvailableMemory();

// "the picture needs 7.2 GB of memory, but only 2.9 GB are available"
std::string GXMemoryShortage(std::int64_t Needed, std::int64_t Available);
// "7.2 GB"
std::string GXGigabytes(std::int64_t Bytes);
