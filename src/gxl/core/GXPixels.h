#pragma once

#include "gxl/core/GXColors.h"
#include "gxl/core/GXTypes.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

// A rectangle of pixels addressed in image coordinates: rows top first, each row starting
// `Stride` bytes after the previous. The memory belongs to a subclass or an owner.
// 24-bit rows padded to 4 bytes are laid out as QImage::Format_BGR888.
class TGXPixels {
public:
    // Describes memory owned elsewhere; takes no ownership.
    void Attach(const TGXRect& Rect, std::uint8_t* Data, std::int32_t Format, std::int32_t Stride);

    TGXRect GetBounds() const { return TGXRect::FromSize(FLeft, FTop, FWidth, FHeight); }
    std::uint8_t* Data() const { return FData; }
    std::int32_t Left() const { return FLeft; }
    std::int32_t Top() const { return FTop; }
    std::int32_t Width() const { return FWidth; }
    std::int32_t Height() const { return FHeight; }
    std::int32_t Stride() const { return FStride; }
    std::int32_t Format() const { return FFormat; }
    std::int32_t BytesPerPixel() const { return FBytesPerPixel; }

    // No bounds are checked: callers stay inside GetBounds.
    std::uint8_t* PixelAddress(std::int32_t X, std::int32_t Y) const {
        return FData + std::ptrdiff_t{X - FLeft} * FBytesPerPixel +
               std::ptrdiff_t{Y - FTop} * FStride;
    }
    TBGRPixel& Pixel(std::int32_t X, std::int32_t Y) const {
        return *reinterpret_cast<TBGRPixel*>(PixelAddress(X, Y));
    }

    // Copies Source's pixels inside SourceRect so that its top-left lands on (X, Y) here;
    // nothing when the formats differ or nothing overlaps.
    void CopyRect(std::int32_t X, std::int32_t Y, const TGXPixels& Source,
                  const TGXRect& SourceRect);
    // Copies wherever the two overlap, at the same image coordinates.
    void Assign(const TGXPixels& Source);

protected:
    std::uint8_t* FData = nullptr;
    std::int32_t FLeft = 0;
    std::int32_t FTop = 0;
    std::int32_t FWidth = 0;
    std::int32_t FHeight = 0;
    std::int32_t FStride = 0;
    std::int32_t FFormat = 0;
    std::int32_t FBytesPerPixel = 0;
};

// Pixels in memory of their own, zero-filled when allocated (a fresh buffer is black).
class TGXPixelBuffer : public TGXPixels {
public:
    TGXPixelBuffer() = default;
    ~TGXPixelBuffer() { Clear(); }
    TGXPixelBuffer(const TGXPixelBuffer&) = delete;
    TGXPixelBuffer& operator=(const TGXPixelBuffer&) = delete;

    // The stride of a row of Width pixels of BitsPerPixel bits, padded to 4 bytes; -1 when
    // it does not fit 32 bits.
    static std::int64_t RowStride(std::int64_t Width, int BitsPerPixel);

    void SetFormat(std::int32_t Format);
    // Re-sizes the buffer to cover Rect. False, leaving the buffer as it was, when the memory
    // can't be had or the size is out of range.
    [[nodiscard]] bool SetBounds(const TGXRect& Rect, bool KeepPixels);
    [[nodiscard]] bool Reallocate(const TGXRect& Rect) { return SetBounds(Rect, false); }
    [[nodiscard]] bool SetFormatAndBounds(std::int32_t Format, const TGXRect& Rect);
    // Bounds and stride to 0 and the memory released; the format stays.
    void Clear();
    // Exchanges everything with Other; cannot fail.
    void Swap(TGXPixelBuffer& Other) noexcept;

private:
    struct TFree {
        void operator()(std::uint8_t* P) const { std::free(P); }
    };
    std::unique_ptr<std::uint8_t, TFree> FMemory;
    std::int32_t FMemoryBytesPerPixel = 0;
};

// Attached to memory of an image bitmap; never frees it.
class TGXLTPixels : public TGXPixels {};
// Attached to the view's off-screen surface while it paints; never frees it.
class TGXCanvasPixels : public TGXPixels {};

// One coverage byte per pixel (0 unmarked, up to 255), rows without padding.
class TGXPixelMask {
public:
    TGXPixelMask() = default;
    TGXPixelMask(const TGXPixelMask&) = delete;
    TGXPixelMask& operator=(const TGXPixelMask&) = delete;

    // New bounds, every byte 0; negative sizes count as 0. False (mask unchanged) when the
    // memory can't be had.
    [[nodiscard]] bool SetBounds(std::int32_t Left, std::int32_t Top, std::int32_t Width,
                                 std::int32_t Height);
    TGXRect GetBounds() const { return TGXRect::FromSize(FLeft, FTop, FWidth, FHeight); }
    // Moves the mask to another place of the picture, keeping its values.
    void SetOrigin(std::int32_t Left, std::int32_t Top) { FLeft = Left, FTop = Top; }
    // Null outside the bounds or without memory.
    std::uint8_t* ValueAddress(std::int32_t X, std::int32_t Y) const;
    // Grows the mask to cover Rect too, keeping every value. False (unchanged) without memory.
    [[nodiscard]] bool Include(const TGXRect& Rect);
    // Includes Other's bounds, then keeps the larger value at every pixel.
    [[nodiscard]] bool Merge(const TGXPixelMask& Other);
    void Clear();

    std::uint8_t* Data() const { return FData.get(); }
    std::int32_t Left() const { return FLeft; }
    std::int32_t Top() const { return FTop; }
    std::int32_t Width() const { return FWidth; }
    std::int32_t Height() const { return FHeight; }

private:
    struct TFree {
        void operator()(std::uint8_t* P) const { std::free(P); }
    };
    std::int32_t FLeft = 0;
    std::int32_t FTop = 0;
    std::int32_t FWidth = 0;
    std::int32_t FHeight = 0;
    std::unique_ptr<std::uint8_t, TFree> FData;
};
