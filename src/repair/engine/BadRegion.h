#pragma once

#include "gxl/core/GXMemory.h"
#include "gxl/core/GXParallel.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

// One byte per image pixel marking places that must never serve as a source: bit 0 is set by
// the user's bad-region brush, bit 1 by a running search on its own rim.
class TBadRegion {
public:
    static constexpr std::uint8_t kMarked = 1;
    static constexpr std::uint8_t kSearchRim = 2;

    // Resizes to Width × Height, all clear; false (unchanged) when the memory can't be had.
    [[nodiscard]] bool SetSize(std::int32_t Width, std::int32_t Height) {
        const std::int64_t count = std::int64_t{std::max(Width, 0)} * std::max(Height, 0);
        // In huge pages: a search reads all of it, and thousands of small page faults would
        // cost more than the scan.
        TGXLargeBlock data;
        if (count > 0 && !data.Allocate(static_cast<std::size_t>(count)))
            return false;
        FData = std::move(data);
        FWidth = count > 0 ? Width : 0;
        FHeight = count > 0 ? Height : 0;
        return true;
    }
    void Clear() {
        if (FData.Data())
            std::fill_n(FData.Data(), FData.Size(), std::uint8_t{0});
    }

    // Whether any pixel carries the user's mark; rows are scanned on up to Threads threads.
    bool HasMarks(int Threads) const {
        constexpr std::int32_t kRowsPerBand = 256;
        const std::int32_t bands = (FHeight + kRowsPerBand - 1) / kRowsPerBand;
        std::atomic<bool> marked{false};
        GXParallelFor(Threads, bands, [&](int, int band) {
            const std::int32_t end = std::min(FHeight, (band + 1) * kRowsPerBand);
            for (std::int32_t y = band * kRowsPerBand; y < end && !marked; ++y) {
                const std::uint8_t* row = Row(y);
                // Eight pixels a word; the tail byte by byte.
                std::uint64_t any = 0;
                std::int32_t x = 0;
                for (; x + 8 <= FWidth; x += 8) {
                    std::uint64_t word;
                    std::memcpy(&word, row + x, 8);
                    any |= word;
                }
                for (; x < FWidth; ++x)
                    any |= row[x];
                if (any & 0x0101010101010101u * kMarked)
                    marked = true;
            }
        });
        return marked;
    }

    std::int32_t Width() const { return FWidth; }
    std::int32_t Height() const { return FHeight; }
    // No bounds check: callers stay inside Width × Height.
    std::uint8_t& At(std::int32_t X, std::int32_t Y) {
        return FData.Data()[std::ptrdiff_t{Y} * FWidth + X];
    }
    std::uint8_t At(std::int32_t X, std::int32_t Y) const {
        return FData.Data()[std::ptrdiff_t{Y} * FWidth + X];
    }
    const std::uint8_t* Row(std::int32_t Y) const {
        return FData.Data() + std::ptrdiff_t{Y} * FWidth;
    }

private:
    TGXLargeBlock FData;
    std::int32_t FWidth = 0;
    std::int32_t FHeight = 0;
};
