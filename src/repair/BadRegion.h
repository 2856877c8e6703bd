#pragma once

#include "gxl/GXParallel.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>

// One byte per image pixel marking places that must never serve as a source: bit 0 is set by
// the user's bad-region brush, bit 1 by a running search on its own rim.
class TBadRegion {
public:
    static constexpr std::uint8_t kMarked = 1;
    static constexpr std::uint8_t kSearchRim = 2;

    // Resizes to Width × Height, all clear; false (unchanged) when the memory can't be had.
    [[nodiscard]] bool SetSize(std::int32_t Width, std::int32_t Height) {
        const std::int64_t count = std::int64_t{std::max(Width, 0)} * std::max(Height, 0);
        std::unique_ptr<std::uint8_t, TFree> data;
        if (count > 0) {
            data.reset(static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(count), 1)));
            if (!data)
                return false;
        }
        FData = std::move(data);
        FWidth = count > 0 ? Width : 0;
        FHeight = count > 0 ? Height : 0;
        return true;
    }
    void Clear() {
        if (FData)
            std::fill_n(FData.get(), std::size_t(FWidth) * std::size_t(FHeight), std::uint8_t{0});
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
                if (std::any_of(row, row + FWidth, [](std::uint8_t v) { return v & kMarked; }))
                    marked = true;
            }
        });
        return marked;
    }

    std::int32_t Width() const { return FWidth; }
    std::int32_t Height() const { return FHeight; }
    // No bounds check: callers stay inside Width × Height.
    std::uint8_t& At(std::int32_t X, std::int32_t Y) {
        return FData.get()[std::ptrdiff_t{Y} * FWidth + X];
    }
    std::uint8_t At(std::int32_t X, std::int32_t Y) const {
        return FData.get()[std::ptrdiff_t{Y} * FWidth + X];
    }
    const std::uint8_t* Row(std::int32_t Y) const {
        return FData.get() + std::ptrdiff_t{Y} * FWidth;
    }

private:
    struct TFree {
        void operator()(std::uint8_t* P) const { std::free(P); }
    };
    std::unique_ptr<std::uint8_t, TFree> FData;
    std::int32_t FWidth = 0;
    std::int32_t FHeight = 0;
};
