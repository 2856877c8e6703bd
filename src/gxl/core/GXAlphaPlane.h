#pragma once

#include "gxl/core/GXBitmap.h"
#include "gxl/core/GXMemory.h"
#include "gxl/core/GXPixels.h"

#include <cstddef>
#include <cstdint>

// The opacity of every pixel of a picture that came with transparency: one byte a pixel (0
// transparent, 255 opaque), rows without padding, at (0, 0). The colours beside it are
// straight, not multiplied by the opacity. Every transform builds its result in a new block,
// so that a failure (false) leaves the target as it was.
class TGXAlphaPlane {
public:
    TGXAlphaPlane() = default;
    TGXAlphaPlane(const TGXAlphaPlane&) = delete;
    TGXAlphaPlane& operator=(const TGXAlphaPlane&) = delete;

    // Width × Height bytes of Value; a zero side empties the plane. False, unchanged, for a
    // negative side or memory that can't be had.
    [[nodiscard]] bool SetSize(std::int32_t Width, std::int32_t Height, std::uint8_t Value = 255);
    void Clear();
    void Swap(TGXAlphaPlane& Other) noexcept;

    bool IsEmpty() const { return FWidth == 0; }
    std::int32_t Width() const { return FWidth; }
    std::int32_t Height() const { return FHeight; }
    TGXRect GetBounds() const { return {0, 0, FWidth, FHeight}; }
    std::size_t MemorySize() const { return FBlock.Size(); }
    // No bounds are checked.
    std::uint8_t* Row(std::int32_t Y) const {
        return FBlock.Data() + static_cast<std::ptrdiff_t>(Y) * FWidth;
    }
    std::uint8_t At(std::int32_t X, std::int32_t Y) const { return Row(Y)[X]; }
    // Whether every pixel is fully opaque (an empty plane is).
    bool IsOpaque() const;

    [[nodiscard]] bool CopyTo(TGXAlphaPlane& Target) const;
    // As TGXLTBitmap's transforms do with the colours: Rect ∩ bounds moved to (0, 0), quarter
    // turns and mirrors, Lanczos resampling. False on an empty plane.
    [[nodiscard]] bool CropInto(const TGXRect& Rect, TGXAlphaPlane& Target) const;
    [[nodiscard]] bool TurnInto(TGXLTBitmap::TTurn Turn, TGXAlphaPlane& Target) const;
    [[nodiscard]] bool ResizeInto(std::int32_t NewWidth, std::int32_t NewHeight,
                                  TGXAlphaPlane& Target, int Threads = 0) const;

private:
    TGXLargeBlock FBlock;
    std::int32_t FWidth = 0;
    std::int32_t FHeight = 0;
};

// A straight colour over white, rounded.
inline std::uint8_t GXOverWhite(unsigned Colour, unsigned Alpha) {
    return static_cast<std::uint8_t>((Colour * Alpha + 255 * (255 - Alpha) + 127) / 255);
}

// Pixels (fmtBGR24, straight colours) composited over white, in place; Alpha covers Pixels
// from its top left. False, nothing changed, on another format or an Alpha too small.
bool GXFlattenOnWhiteInPlace(const TGXPixels& Pixels, const TGXAlphaPlane& Alpha);
// The same into Target, which takes Pixels' bounds. False also without memory.
[[nodiscard]] bool GXFlattenOnWhite(const TGXPixels& Pixels, const TGXAlphaPlane& Alpha,
                                    TGXPixelBuffer& Target);

// Image (straight colours) and its opacity resampled together to the new size: the colours are
// weighted by their opacity, so that the colour of transparent pixels does not bleed into the
// edges of what is visible. Fully opaque parts come out as TGXLTBitmap::ResizeInto gives them.
// False, targets unchanged, without memory or on mismatched sizes.
[[nodiscard]] bool GXResizeWithAlpha(const TGXLTBitmap& Image, const TGXAlphaPlane& Alpha,
                                     std::int32_t NewWidth, std::int32_t NewHeight,
                                     TGXLTBitmap& ImageTarget, TGXAlphaPlane& AlphaTarget,
                                     int Threads = 0);
