#pragma once

// Pictures in our own pixel memory: TGXBitmap, what can be measured and read, and TGXLTBitmap,
// the document's image bitmap with the whole-picture transforms (turns, flips, crop, resize).
// The "LT" is a fixed part of that class's name and stands for nothing else.

#include "gxl/core/GXMemory.h"
#include "gxl/core/GXPixels.h"

#include <cstdint>
#include <memory>

// A picture that can be measured and read. Painting and printing live in the window layer
// (TGXBitmapPainter), so that the core needs no Qt.
class TGXBitmap {
public:
    virtual ~TGXBitmap() = default;
    // 0 when empty.
    virtual std::int32_t GetWidth() const = 0;
    virtual std::int32_t GetHeight() const = 0;
    // Null when empty.
    virtual TGXPixels* GetPixels() const = 0;

    TGXRect GetBounds() const { return {0, 0, GetWidth(), GetHeight()}; }
};

// The image bitmap of a document: one zero-filled pixel block of its own, seen as TGXLTPixels
// at (0, 0) with rows padded to 4 bytes, and the whole-picture transforms. Every transform
// builds the result in a new block and gives up the old one only once that is done, so a
// failure (false) leaves the bitmap as it was; a pixel object from GetPixels is stale after a
// transform. Threads: 0 uses every core; the result is the same for any count.
class TGXLTBitmap : public TGXBitmap {
public:
    TGXLTBitmap() = default;
    TGXLTBitmap(const TGXLTBitmap&) = delete;
    TGXLTBitmap& operator=(const TGXLTBitmap&) = delete;

    std::int32_t GetWidth() const override { return FPixels ? FPixels->Width() : 0; }
    std::int32_t GetHeight() const override { return FPixels ? FPixels->Height() : 0; }
    TGXLTPixels* GetPixels() const override { return FPixels.get(); }

    // A black picture of that size; a zero width or height empties the bitmap. False for
    // negative sizes, formats of no whole bytes per pixel, or memory that can't be had.
    [[nodiscard]] bool SetSize(std::int32_t Width, std::int32_t Height,
                               std::int32_t Format = fmtBGR24);
    // Takes Source's size and format, and its pixels where it overlaps (0, 0, width, height).
    [[nodiscard]] bool AssignPixels(const TGXPixels& Source);
    // Buffer gets this bitmap's format, bounds and pixels.
    [[nodiscard]] bool CopyTo(TGXPixelBuffer& Buffer) const;
    // A copy; null when the memory can't be had.
    std::unique_ptr<TGXLTBitmap> Clone() const;

    // Keeps Rect ∩ bounds, moved to (0, 0); false when that is empty.
    [[nodiscard]] bool Crop(const TGXRect& Rect);
    enum class TTurn { Left, Right, Horizontal, Vertical };
    // The picture cropped, resampled, turned or mirrored into Target (what Target held goes);
    // this picture stays. False, with Target as it was, without memory or pixels.
    [[nodiscard]] bool CropInto(const TGXRect& Rect, TGXLTBitmap& Target) const;
    [[nodiscard]] bool ResizeInto(std::int32_t NewWidth, std::int32_t NewHeight,
                                  TGXLTBitmap& Target, int Threads = 0) const;
    [[nodiscard]] bool TurnInto(TTurn Turn, TGXLTBitmap& Target, int Threads = 0) const;
    // Lanczos resampling of the whole picture to the new size (fmtBGR24, sizes above 0).
    [[nodiscard]] bool Resize(std::int32_t NewWidth, std::int32_t NewHeight, int Threads = 0);
    // Quarter turns and mirrors of a fmtBGR24 picture; false on an empty bitmap.
    [[nodiscard]] bool RotateLeft(int Threads = 0);
    [[nodiscard]] bool RotateRight(int Threads = 0);
    [[nodiscard]] bool FlipHorizontal(int Threads = 0);
    [[nodiscard]] bool FlipVertical(int Threads = 0);

    void Clear();
    // Exchanges the pictures; cannot fail.
    void Swap(TGXLTBitmap& Other) noexcept;

private:
    struct TStorage {
        TGXLargeBlock Block;
        std::unique_ptr<TGXLTPixels> Pixels;
    };
    [[nodiscard]] static bool CreateStorage(TStorage& Storage, std::int32_t Width,
                                            std::int32_t Height, std::int32_t Format);
    void Replace(TStorage& Storage);
    bool CanTurn() const { return FPixels && FPixels->Format() == fmtBGR24; }
    // A new picture (of swapped sides when Turned) whose pixel (X, Y) is SourceOf(X, Y).
    template <class TSourceOf>
    bool Build(bool Turned, std::ptrdiff_t Step, int Threads, const TSourceOf& SourceOf,
               TStorage& Out) const;
    // Puts Storage into Target.
    static void Deliver(TStorage& Storage, TGXLTBitmap& Target);

    TGXLargeBlock FBlock;
    std::unique_ptr<TGXLTPixels> FPixels;
};
