/*
 * Implements the opacity plane and the helpers that combine it with BGR24 colours. Each transform
 * builds a fresh plane or buffer and swaps it into the target only when it is complete, so a false
 * return leaves the target unchanged. ResizeInto repeats the colour resampler's fixed-point
 * arithmetic on one channel. GXResizeWithAlpha premultiplies a copy of the colours, resizes it
 * along with the plane, then divides again. The flatten functions composite straight colours over
 * white.
 */
#include "gxl/core/GXAlphaPlane.h"

#include "gxl/core/GXParallel.h"
#include "gxl/core/GXPixelResampler.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

bool TGXAlphaPlane::SetSize(std::int32_t Width, std::int32_t Height, std::uint8_t Value) {
    if (Width < 0 || Height < 0)
        return false;
    // A zero side empties the plane, so IsEmpty, which checks only the width, also covers a zero
    // height.
    if (Width == 0 || Height == 0) {
        Clear();
        return true;
    }
    TGXAlphaPlane plane;
    // The sides are widened before multiplying, so 50000 x 50000 asks for 2.5e9 bytes instead of
    // overflowing int32.
    if (!plane.FBlock.Allocate(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height)))
        return false;
    plane.FWidth = Width;
    plane.FHeight = Height;
    // The anonymous mapping arrives zero-filled, so only a non-zero Value needs a fill.
    if (Value != 0)
        std::memset(plane.FBlock.Data(), Value, plane.FBlock.Size());
    // The swap puts the new block in place; the old one is released with the local plane.
    Swap(plane);
    return true;
}

void TGXAlphaPlane::Clear() {
    FBlock.Release();
    FWidth = FHeight = 0;
}

void TGXAlphaPlane::Swap(TGXAlphaPlane& Other) noexcept {
    std::swap(FBlock, Other.FBlock);
    std::swap(FWidth, Other.FWidth);
    std::swap(FHeight, Other.FHeight);
}

bool TGXAlphaPlane::IsOpaque() const {
    const std::uint8_t* data = FBlock.Data();
    // Checks FWidth * FHeight bytes from the data pointer. For an empty plane the range is empty
    // and all_of returns true.
    return std::all_of(data, data + static_cast<std::ptrdiff_t>(FWidth) * FHeight,
                       [](std::uint8_t A) { return A == 255; });
}

bool TGXAlphaPlane::CopyTo(TGXAlphaPlane& Target) const {
    if (IsEmpty()) {
        Target.Clear();
        return true;
    }
    TGXAlphaPlane copy;
    if (!copy.SetSize(FWidth, FHeight, 0))
        return false;
    std::memcpy(copy.FBlock.Data(), FBlock.Data(), copy.FBlock.Size());
    Target.Swap(copy);
    return true;
}

bool TGXAlphaPlane::CropInto(const TGXRect& Rect, TGXAlphaPlane& Target) const {
    TGXRect kept;
    // IntersectRect clips Rect to the plane into kept; no overlap means failure.
    if (IsEmpty() || !IntersectRect(kept, Rect, GetBounds()))
        return false;
    TGXAlphaPlane cropped;
    if (!cropped.SetSize(kept.Width(), kept.Height(), 0))
        return false;
    for (std::int32_t y = 0; y < kept.Height(); ++y)
        std::memcpy(cropped.Row(y), Row(kept.Top + y) + kept.Left,
                    static_cast<std::size_t>(kept.Width()));
    Target.Swap(cropped);
    return true;
}

bool TGXAlphaPlane::TurnInto(TGXLTBitmap::TTurn Turn, TGXAlphaPlane& Target) const {
    using enum TGXLTBitmap::TTurn;
    if (IsEmpty())
        return false;
    const std::int32_t w = FWidth, h = FHeight;
    const bool turned = Turn == Left || Turn == Right;
    TGXAlphaPlane out;
    // Quarter turns swap the sides: a 4 x 2 plane turned left or right becomes 2 x 4.
    if (!out.SetSize(turned ? h : w, turned ? w : h, 0))
        return false;
    // The same mappings as the colours': new (X, Y) from old (SourceX, SourceY).
    for (std::int32_t y = 0; y < out.FHeight; ++y) {
        std::uint8_t* to = out.Row(y);
        for (std::int32_t x = 0; x < out.FWidth; ++x) {
            switch (Turn) {
            case Left:
                // Turning left, new (x, y) reads old (w - 1 - y, x). With w = 4, the new top row
                // is old column 3, read from top to bottom.
                to[x] = At(w - 1 - y, x);
                break;
            case Right:
                // Turning right, new (x, y) reads old (y, h - 1 - x), so the new top row is old
                // column 0, read from bottom to top.
                to[x] = At(y, h - 1 - x);
                break;
            case Horizontal:
                to[x] = At(w - 1 - x, y);
                break;
            case Vertical:
                to[x] = At(x, h - 1 - y);
                break;
            }
        }
    }
    Target.Swap(out);
    return true;
}

bool TGXAlphaPlane::ResizeInto(std::int32_t NewWidth, std::int32_t NewHeight, TGXAlphaPlane& Target,
                               int Threads) const {
    if (IsEmpty() || NewWidth <= 0 || NewHeight <= 0)
        return false;
    try {
        // The colours' kernel and arithmetic: weights in 1/256 a pass, rows first, totals cut to
        // their bits 16-23 and clipped, so that a grey picture of these values comes out alike.
        const TLanczosResampler kernel;
        // Each table holds one list of (Pos, Weight) taps per output column or row. A table of any
        // other size makes the resize fail.
        const TMappingTable columns = MakeMappingTable(0, NewWidth, 0, NewWidth, 0, FWidth, kernel);
        const TMappingTable rows = MakeMappingTable(0, NewHeight, 0, NewHeight, 0, FHeight, kernel);
        if (columns.size() != std::size_t(NewWidth) || rows.size() != std::size_t(NewHeight))
            return false;
        TGXAlphaPlane out;
        if (!out.SetSize(NewWidth, NewHeight, 0))
            return false;
        constexpr std::int32_t kRowsPerTask = 16;
        // Output rows are handed out in tasks of 16: 100 rows give 7 tasks, the last with 4 rows.
        const std::int32_t tasks = (NewHeight + kRowsPerTask - 1) / kRowsPerTask;
        // There are never more workers than tasks, so every scratch row in sums is used.
        const int workers = std::clamp(GXThreadCount(Threads), 1, tasks);
        // One column-sum row per worker, indexed by the Worker argument, so threads never share
        // scratch space.
        std::vector<std::vector<std::int32_t>> sums(static_cast<std::size_t>(workers),
                                                    std::vector<std::int32_t>(FWidth));
        GXParallelFor(workers, tasks, [&](int Worker, int Task) {
            std::vector<std::int32_t>& sum = sums[static_cast<std::size_t>(Worker)];
            const std::int32_t end = std::min(NewHeight, (Task + 1) * kRowsPerTask);
            for (std::int32_t y = Task * kRowsPerTask; y < end; ++y) {
                // The vertical pass runs first: for each source column, sum holds the weighted
                // total of the source rows that feed output row y.
                std::fill(sum.begin(), sum.end(), 0);
                for (const TClusterEntry& tap : rows[static_cast<std::size_t>(y)]) {
                    const std::uint8_t* from = Row(tap.Pos);
                    for (std::int32_t x = 0; x < FWidth; ++x)
                        sum[static_cast<std::size_t>(x)] += from[x] * tap.Weight;
                }
                std::uint8_t* to = out.Row(y);
                for (std::int32_t x = 0; x < NewWidth; ++x) {
                    std::int32_t total = 0;
                    for (const TClusterEntry& tap : columns[static_cast<std::size_t>(x)])
                        total += sum[static_cast<std::size_t>(tap.Pos)] * tap.Weight;
                    // The Lanczos lobes can make totals negative. Totals above 0xFF0000 clip to
                    // 255, negative ones to 0, and the rest shift down.
                    to[x] = total > 0xFF0000 ? 255
                            : total < 0      ? 0
                                             : static_cast<std::uint8_t>(total >> 16);
                }
            }
        });
        Target.Swap(out);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool GXFlattenOnWhiteInPlace(const TGXPixels& Pixels, const TGXAlphaPlane& Alpha) {
    // Alpha may be larger than Pixels, but it is always read from its own (0, 0), whatever Pixels'
    // Left and Top are.
    if (Pixels.Format() != fmtBGR24 || Alpha.Width() < Pixels.Width() ||
        Alpha.Height() < Pixels.Height())
        return false;
    for (std::int32_t y = 0; y < Pixels.Height(); ++y) {
        std::uint8_t* p = Pixels.PixelAddress(Pixels.Left(), Pixels.Top() + y);
        const std::uint8_t* alpha = Alpha.Row(y);
        for (std::int32_t x = 0; x < Pixels.Width(); ++x, p += 3)
            for (int c = 0; c < 3; ++c)
                p[c] = GXOverWhite(p[c], alpha[x]);
    }
    return true;
}

bool GXFlattenOnWhite(const TGXPixels& Pixels, const TGXAlphaPlane& Alpha, TGXPixelBuffer& Target) {
    if (Pixels.Format() != fmtBGR24 || Alpha.Width() < Pixels.Width() ||
        Alpha.Height() < Pixels.Height())
        return false;
    TGXPixelBuffer flat;
    if (!flat.SetFormatAndBounds(fmtBGR24, Pixels.GetBounds()))
        return false;
    // The copy is flattened, not Pixels itself. The in-place call has the format and sizes already
    // checked, since flat takes Pixels' bounds.
    flat.Assign(Pixels);
    GXFlattenOnWhiteInPlace(flat, Alpha);
    Target.Swap(flat);
    return true;
}

bool GXResizeWithAlpha(const TGXLTBitmap& Image, const TGXAlphaPlane& Alpha, std::int32_t NewWidth,
                       std::int32_t NewHeight, TGXLTBitmap& ImageTarget, TGXAlphaPlane& AlphaTarget,
                       int Threads) {
    const TGXPixels* pixels = Image.GetPixels();
    // Unlike the flatten functions, this needs Alpha to match the pixel size exactly.
    if (!pixels || pixels->Format() != fmtBGR24 || Alpha.Width() != pixels->Width() ||
        Alpha.Height() != pixels->Height())
        return false;
    // The colours multiplied by their opacity, resampled, and divided by the resampled opacity.
    TGXLTBitmap weighted;
    // Premultiplying a copy leaves Image untouched.
    if (!weighted.AssignPixels(*pixels))
        return false;
    const TGXPixels& w = *weighted.GetPixels();
    for (std::int32_t y = 0; y < w.Height(); ++y) {
        std::uint8_t* p = w.PixelAddress(0, y);
        const std::uint8_t* alpha = Alpha.Row(y);
        for (std::int32_t x = 0; x < w.Width(); ++x, p += 3)
            if (alpha[x] != 255)
                for (int c = 0; c < 3; ++c)
                    p[c] = static_cast<std::uint8_t>((p[c] * alpha[x] + 127) / 255);
    }
    TGXLTBitmap image;
    TGXAlphaPlane alpha;
    // Both resizes must succeed before either target changes. The colours and the plane use the
    // same Lanczos mapping, so their weights line up pixel for pixel.
    if (!weighted.ResizeInto(NewWidth, NewHeight, image, Threads) ||
        !Alpha.ResizeInto(NewWidth, NewHeight, alpha, Threads))
        return false;
    // The premultiplied copy is freed before the division pass, since it is no longer needed.
    weighted.Clear();
    const TGXPixels& out = *image.GetPixels();
    for (std::int32_t y = 0; y < out.Height(); ++y) {
        std::uint8_t* p = out.PixelAddress(0, y);
        const std::uint8_t* a = alpha.Row(y);
        for (std::int32_t x = 0; x < out.Width(); ++x, p += 3)
            if (a[x] != 255)
                for (int c = 0; c < 3; ++c)
                    p[c] = a[x] == 0 ? 0
                                     : static_cast<std::uint8_t>(
                                           std::min(255, (p[c] * 255 + a[x] / 2) / a[x]));
    }
    // Both targets change together, and only after every step has succeeded.
    ImageTarget.Swap(image);
    AlphaTarget.Swap(alpha);
    return true;
}
