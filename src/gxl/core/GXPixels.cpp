/*
 * Describes and copies rectangles of pixels placed in image coordinates, owns zero-filled pixel
 * memory and keeps byte masks that can grow. TGXPixels only points at memory it does not own, and
 * maps an image (X, Y) to an address through its left/top origin, bytes per pixel and stride.
 * TGXPixelBuffer allocates its own memory in SetBounds, builds a temporary TGXPixels over it and
 * copies the old pixels across before taking it over. TGXPixelMask keeps one unpadded byte per
 * pixel: Include re-allocates to a union rectangle and Merge then keeps the larger value at each
 * pixel.
 */
#include "gxl/core/GXPixels.h"

#include <cstring>
#include <limits>
#include <utility>

namespace {

constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// Zero-filled memory of Count bytes; null for 0 bytes or when it can't be had.
std::uint8_t* AllocateZeroed(std::int64_t Count) {
    // Counts above size_t are refused before the cast, so they cannot wrap into a small
    // allocation.
    if (Count <= 0 || static_cast<std::uint64_t>(Count) > std::numeric_limits<std::size_t>::max())
        return nullptr;
    return static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(Count), 1));
}

} // namespace

void TGXPixels::Attach(const TGXRect& Rect, std::uint8_t* Data, std::int32_t Format,
                       std::int32_t Stride) {
    FLeft = Rect.Left;
    FTop = Rect.Top;
    FWidth = Rect.Width();
    FHeight = Rect.Height();
    FFormat = Format;
    FBytesPerPixel = BitsPerPixel(Format) / 8;
    FStride = Stride;
    FData = Data;
}

void TGXPixels::CopyRect(std::int32_t X, std::int32_t Y, const TGXPixels& Source,
                         const TGXRect& SourceRect) {
    // Differing formats would have different bytes per pixel, so a row copy of raw bytes would be
    // meaningless.
    if (Source.FFormat != FFormat || !Source.FData || !FData)
        return;
    TGXRect r;
    if (!IntersectRect(r, SourceRect, Source.GetBounds()))
        return;
    // The first intersection clips to what Source really has; shifting by (X - SourceRect.Left, Y
    // - SourceRect.Top) moves it into destination coordinates, where it is clipped again to this
    // object's bounds.
    if (!IntersectRect(r, OffsetRect(r, X - SourceRect.Left, Y - SourceRect.Top), GetBounds()))
        return;
    // Maps the clipped destination corner back into Source: with SourceRect at (10, 10), X = Y = 0
    // and destination bounds starting at (5, 5), r.Left is 5 and sourceX is 10 + 5 - 0 = 15.
    const std::int32_t sourceX = SourceRect.Left + r.Left - X;
    const std::int32_t sourceY = SourceRect.Top + r.Top - Y;
    const std::size_t rowBytes = static_cast<std::size_t>(FBytesPerPixel) * r.Width();
    const std::uint8_t* from = Source.PixelAddress(sourceX, sourceY);
    std::uint8_t* to = PixelAddress(r.Left, r.Top);
    for (std::int32_t row = 0; row < r.Height(); ++row) {
        // memmove rather than memcpy, since Source and this object may describe the same memory.
        std::memmove(to, from, rowBytes);
        from += Source.FStride;
        to += FStride;
    }
}

void TGXPixels::Assign(const TGXPixels& Source) {
    // The target point equals SourceRect's corner, so the offset is zero and each pixel keeps its
    // image position.
    CopyRect(Source.FLeft, Source.FTop, Source, Source.GetBounds());
}

std::int64_t TGXPixelBuffer::RowStride(std::int64_t Width, int BitsPerPixel) {
    if (Width < 0)
        return -1;
    // Rounds bits up to a whole 32-bit word: 3 pixels of 24 bits give (72 + 31) / 32 * 4 = 12
    // bytes.
    const std::int64_t stride = (Width * BitsPerPixel + 31) / 32 * 4;
    return stride > kInt32Max ? -1 : stride;
}

void TGXPixelBuffer::SetFormat(std::int32_t Format) {
    FFormat = Format;
    FBytesPerPixel = BitsPerPixel(Format) / 8;
}

bool TGXPixelBuffer::SetBounds(const TGXRect& Rect, bool KeepPixels) {
    // Memory allocated for another pixel size must be replaced even when the bounds match.
    if (Rect == GetBounds() && FMemoryBytesPerPixel == FBytesPerPixel)
        return true;
    const std::int64_t width = std::max<std::int64_t>(0, std::int64_t{Rect.Right} - Rect.Left);
    const std::int64_t height = std::max<std::int64_t>(0, std::int64_t{Rect.Bottom} - Rect.Top);
    if (width > kInt32Max || height > kInt32Max)
        return false;
    const std::int64_t stride = RowStride(width, FBytesPerPixel * 8);
    // Guards stride * height against 64-bit overflow before it is passed to AllocateZeroed.
    if (stride < 0 || (height > 0 && stride > std::numeric_limits<std::int64_t>::max() / height))
        return false;

    std::unique_ptr<std::uint8_t, TFree> memory;
    if (stride > 0 && height > 0) {
        memory.reset(AllocateZeroed(stride * height));
        if (!memory)
            return false;
    }

    TGXPixels fresh;
    fresh.Attach(TGXRect::FromSize(Rect.Left, Rect.Top, static_cast<std::int32_t>(width),
                                   static_cast<std::int32_t>(height)),
                 memory.get(), FFormat, static_cast<std::int32_t>(stride));
    // The old pixels are copied while FData still points at the old memory, which is released only
    // on the move below.
    if (KeepPixels && FData)
        fresh.Assign(*this);

    // State changes only from here on, so every earlier return leaves the buffer as it was.
    FMemory = std::move(memory);
    FMemoryBytesPerPixel = FBytesPerPixel;
    Attach(fresh.GetBounds(), FMemory.get(), FFormat, fresh.Stride());
    return true;
}

bool TGXPixelBuffer::SetFormatAndBounds(std::int32_t Format, const TGXRect& Rect) {
    SetFormat(Format);
    return SetBounds(Rect, false);
}

void TGXPixelBuffer::Clear() {
    FLeft = FTop = FWidth = FHeight = FStride = 0;
    FMemory.reset();
    FData = nullptr;
    FMemoryBytesPerPixel = 0;
}

void TGXPixelBuffer::Swap(TGXPixelBuffer& Other) noexcept {
    // The base parts swap first, then the memory; each FData keeps pointing at the block now owned
    // by the same object, and nothing here allocates.
    std::swap(static_cast<TGXPixels&>(*this), static_cast<TGXPixels&>(Other));
    std::swap(FMemory, Other.FMemory);
    std::swap(FMemoryBytesPerPixel, Other.FMemoryBytesPerPixel);
}

bool TGXPixelMask::SetBounds(std::int32_t Left, std::int32_t Top, std::int32_t Width,
                             std::int32_t Height) {
    Width = std::max(Width, 0);
    Height = std::max(Height, 0);
    std::unique_ptr<std::uint8_t, TFree> memory;
    if (Width > 0 && Height > 0) {
        memory.reset(AllocateZeroed(std::int64_t{Width} * Height));
        if (!memory)
            return false;
    }
    FLeft = Left, FTop = Top, FWidth = Width, FHeight = Height;
    FData = std::move(memory);
    return true;
}

std::uint8_t* TGXPixelMask::ValueAddress(std::int32_t X, std::int32_t Y) const {
    if (!FData || !GetBounds().Contains(X, Y))
        return nullptr;
    // Rows are Width bytes with no padding; the byte at (X, Y) is (Y - Top) * Width + (X - Left)
    // from the start.
    return FData.get() + std::ptrdiff_t{Y - FTop} * FWidth + (X - FLeft);
}

bool TGXPixelMask::Include(const TGXRect& Rect) {
    const TGXRect old = GetBounds();
    // An empty mask must not pull its stale origin into the union, so Rect alone becomes the new
    // area.
    const TGXRect grown = old.IsEmpty() ? Rect : UnionRect(old, Rect);
    if (grown == old || grown.IsEmpty())
        return true;
    TGXPixelMask bigger;
    if (!bigger.SetBounds(grown.Left, grown.Top, grown.Width(), grown.Height()))
        return false;
    if (FData) {
        // Each old row is copied to its same image position inside the larger, zero-filled mask.
        for (std::int32_t row = 0; row < FHeight; ++row)
            std::memcpy(bigger.ValueAddress(FLeft, FTop + row),
                        FData.get() + std::ptrdiff_t{row} * FWidth,
                        static_cast<std::size_t>(FWidth));
    }
    FLeft = bigger.FLeft, FTop = bigger.FTop, FWidth = bigger.FWidth, FHeight = bigger.FHeight;
    FData = std::move(bigger.FData);
    return true;
}

bool TGXPixelMask::Merge(const TGXPixelMask& Other) {
    // After Include, every pixel of Other lies inside this mask, so ValueAddress below does not
    // return null.
    if (!Include(Other.GetBounds()))
        return false;
    if (!Other.FData)
        return true;
    for (std::int32_t row = 0; row < Other.FHeight; ++row) {
        const std::uint8_t* from = Other.FData.get() + std::ptrdiff_t{row} * Other.FWidth;
        std::uint8_t* to = ValueAddress(Other.FLeft, Other.FTop + row);
        for (std::int32_t column = 0; column < Other.FWidth; ++column)
            if (from[column] > to[column])
                to[column] = from[column];
    }
    return true;
}

void TGXPixelMask::Clear() {
    FLeft = FTop = FWidth = FHeight = 0;
    FData.reset();
}
