/*
 * Implements TGXLTBitmap's storage and transforms. CreateStorage checks the size, then allocates a
 * pixel view and a large block and attaches one to the other. Every transform fills such a storage
 * and only then hands it to the target, so a failure leaves the target as it was; the in-place
 * forms build into a temporary and Swap. Turns and mirrors copy pixel by pixel through TiledCopy
 * in tiles shared among threads, except the vertical mirror, which copies whole rows. Resizing
 * goes through ResampleRect with a Lanczos kernel.
 */
#include "gxl/core/GXBitmap.h"

#include "gxl/core/GXParallel.h"
#include "gxl/core/GXPixelResampler.h"

#include <cstring>
#include <limits>
#include <new>

namespace {

// Square tiles whose source and destination rows both stay in cache while a tile is turned.
constexpr std::int32_t kTile = 64;

// Fills Dst (fmtBGR24) pixel by pixel, in tiles, bands of tile rows shared among threads.
// Source(X, Y) gives the source pixel of destination (X, Y), and the source pixel of (X + 1, Y)
// lies Step bytes further on.
template <class TSource>
void TiledCopy(const TGXPixels& Dst, std::ptrdiff_t Step, int Threads, TSource&& Source) {
    const std::int32_t width = Dst.Width();
    const std::int32_t height = Dst.Height();
    // Each band of kTile rows goes to one body call, so threads write disjoint rows: 130 rows give
    // 3 bands.
    const std::int32_t bands = (height + kTile - 1) / kTile;
    GXParallelFor(GXThreadCount(Threads), bands, [&](int, int Band) {
        const std::int32_t top = Band * kTile;
        const std::int32_t bottom = std::min(height, top + kTile);
        for (std::int32_t left = 0; left < width; left += kTile) {
            const std::int32_t right = std::min(width, left + kTile);
            for (std::int32_t y = top; y < bottom; ++y) {
                // Source is called once per tile row; the following pixels are reached by adding
                // Step.
                const std::uint8_t* from = Source(left, y);
                std::uint8_t* to = Dst.PixelAddress(left, y);
                // The destination always advances 3 bytes a pixel, since it is fmtBGR24.
                for (std::int32_t x = left; x < right; ++x, from += Step, to += 3) {
                    to[0] = from[0];
                    to[1] = from[1];
                    to[2] = from[2];
                }
            }
        }
    });
}

} // namespace

bool TGXLTBitmap::CreateStorage(TStorage& Storage, std::int32_t Width, std::int32_t Height,
                                std::int32_t Format) {
    const int bits = BitsPerPixel(Format);
    // Only whole-byte pixel formats with a known bit count are accepted.
    if (Width <= 0 || Height <= 0 || bits == 0 || bits % 8 != 0)
        return false;
    const std::int64_t stride = TGXPixelBuffer::RowStride(Width, bits);
    // Checks that stride * Height fits in int64 before multiplying; the next check makes sure the
    // size also fits in size_t where that type is narrower.
    if (stride <= 0 || stride > std::numeric_limits<std::int64_t>::max() / Height)
        return false;
    const std::int64_t size = stride * Height;
    if (static_cast<std::uint64_t>(size) > std::numeric_limits<std::size_t>::max())
        return false;
    Storage.Pixels.reset(new (std::nothrow) TGXLTPixels);
    // On any failure the pixel view is dropped, leaving the storage empty.
    if (!Storage.Pixels || !Storage.Block.Allocate(static_cast<std::size_t>(size))) {
        Storage.Pixels.reset();
        return false;
    }
    // The stride comes from RowStride, so rows may be padded. The view is placed at (0, 0) over
    // memory that Block owns.
    Storage.Pixels->Attach({0, 0, Width, Height}, Storage.Block.Data(), Format,
                           static_cast<std::int32_t>(stride));
    return true;
}

void TGXLTBitmap::Replace(TStorage& Storage) {
    // The view and the block move together, since the view points into the block.
    FPixels = std::move(Storage.Pixels);
    FBlock = std::move(Storage.Block);
}

void TGXLTBitmap::Clear() {
    FPixels.reset();
    FBlock.Release();
}

void TGXLTBitmap::Swap(TGXLTBitmap& Other) noexcept {
    std::swap(FPixels, Other.FPixels);
    std::swap(FBlock, Other.FBlock);
}

bool TGXLTBitmap::SetSize(std::int32_t Width, std::int32_t Height, std::int32_t Format) {
    if (Width < 0 || Height < 0)
        return false;
    if (Width == 0 || Height == 0) {
        Clear();
        return true;
    }
    TStorage storage;
    if (!CreateStorage(storage, Width, Height, Format))
        return false;
    Replace(storage);
    return true;
}

bool TGXLTBitmap::AssignPixels(const TGXPixels& Source) {
    if (Source.Width() <= 0 || Source.Height() <= 0)
        return SetSize(0, 0, Source.Format());
    TStorage storage;
    if (!CreateStorage(storage, Source.Width(), Source.Height(), Source.Format()))
        return false;
    storage.Pixels->Assign(Source);
    Replace(storage);
    return true;
}

bool TGXLTBitmap::CopyTo(TGXPixelBuffer& Buffer) const {
    if (!FPixels) {
        Buffer.Clear();
        return true;
    }
    if (!Buffer.SetFormatAndBounds(FPixels->Format(), GetBounds()))
        return false;
    Buffer.Assign(*FPixels);
    return true;
}

std::unique_ptr<TGXLTBitmap> TGXLTBitmap::Clone() const {
    std::unique_ptr<TGXLTBitmap> copy(new (std::nothrow) TGXLTBitmap);
    // Cloning an empty bitmap gives an empty one; a failed copy gives null rather than a partial
    // bitmap.
    if (!copy || (FPixels && !copy->AssignPixels(*FPixels)))
        return nullptr;
    return copy;
}

bool TGXLTBitmap::Crop(const TGXRect& Rect) {
    TGXLTBitmap cropped;
    if (!CropInto(Rect, cropped))
        return false;
    Swap(cropped);
    return true;
}

void TGXLTBitmap::Deliver(TStorage& Storage, TGXLTBitmap& Target) {
    Target.Replace(Storage);
}

bool TGXLTBitmap::CropInto(const TGXRect& Rect, TGXLTBitmap& Target) const {
    TGXRect kept;
    // Fails with no pixels or no overlap. The kept area is copied to (0, 0) of the new storage.
    if (!FPixels || !IntersectRect(kept, Rect, GetBounds()))
        return false;
    TStorage storage;
    if (!CreateStorage(storage, kept.Width(), kept.Height(), FPixels->Format()))
        return false;
    storage.Pixels->CopyRect(0, 0, *FPixels, kept);
    Deliver(storage, Target);
    return true;
}

bool TGXLTBitmap::Resize(std::int32_t NewWidth, std::int32_t NewHeight, int Threads) {
    TGXLTBitmap resized;
    if (!ResizeInto(NewWidth, NewHeight, resized, Threads))
        return false;
    Swap(resized);
    return true;
}

bool TGXLTBitmap::ResizeInto(std::int32_t NewWidth, std::int32_t NewHeight, TGXLTBitmap& Target,
                             int Threads) const {
    // As with the turns, resizing requires CanTurn, and the result is always fmtBGR24.
    if (!CanTurn())
        return false;
    TStorage storage;
    if (!CreateStorage(storage, NewWidth, NewHeight, fmtBGR24))
        return false;
    const TLanczosResampler kernel;
    const TGXRect bounds = storage.Pixels->GetBounds();
    // The whole source is resampled onto the whole target. For 400 x 300 to 200 x 150, each output
    // pixel covers about two source pixels each way.
    if (!ResampleRect(*storage.Pixels, bounds, bounds, *FPixels, GetBounds(), kernel, Threads))
        return false;
    Deliver(storage, Target);
    return true;
}

template <class TSourceOf>
bool TGXLTBitmap::Build(bool Turned, std::ptrdiff_t Step, int Threads, const TSourceOf& SourceOf,
                        TStorage& Out) const {
    if (!CanTurn())
        return false;
    const std::int32_t w = FPixels->Width(), h = FPixels->Height();
    // Quarter turns swap width and height.
    if (!CreateStorage(Out, Turned ? h : w, Turned ? w : h, fmtBGR24))
        return false;
    TiledCopy(*Out.Pixels, Step, Threads, SourceOf);
    return true;
}

bool TGXLTBitmap::TurnInto(TTurn Turn, TGXLTBitmap& Target, int Threads) const {
    if (!CanTurn())
        return false;
    const TGXPixels& source = *FPixels;
    const std::int32_t w = source.Width(), h = source.Height();
    TStorage storage;
    bool built = false;
    switch (Turn) {
    case TTurn::Left:
        // Old (x, y) goes to (y, w - 1 - x).
        built = Build(
            true, source.Stride(), Threads,
            [&](std::int32_t X, std::int32_t Y) { return source.PixelAddress(w - 1 - Y, X); },
            storage);
        break;
    case TTurn::Right:
        // Old (x, y) goes to (h - 1 - y, x).
        built = Build(
            true, -std::ptrdiff_t{source.Stride()}, Threads,
            [&](std::int32_t X, std::int32_t Y) { return source.PixelAddress(Y, h - 1 - X); },
            storage);
        break;
    case TTurn::Horizontal:
        // Moving one pixel right in the target moves one source pixel left, so Step is -3 bytes.
        built = Build(
            false, -3, Threads,
            [&](std::int32_t X, std::int32_t Y) { return source.PixelAddress(w - 1 - X, Y); },
            storage);
        break;
    case TTurn::Vertical: {
        if (!CreateStorage(storage, w, h, fmtBGR24))
            return false;
        // Whole rows, padding included.
        const TGXPixels& target = *storage.Pixels;
        const auto rowBytes = static_cast<std::size_t>(source.Stride());
        // Target row y takes source row h - 1 - y, in bands of kTile rows shared among threads.
        GXParallelFor(GXThreadCount(Threads), (h + kTile - 1) / kTile, [&](int, int Band) {
            const std::int32_t end = std::min(h, (Band + 1) * kTile);
            for (std::int32_t y = Band * kTile; y < end; ++y)
                std::memcpy(target.PixelAddress(0, y), source.PixelAddress(0, h - 1 - y), rowBytes);
        });
        built = true;
        break;
    }
    }
    // Build fails when CanTurn is false or storage can't be had; nothing is delivered then.
    if (!built)
        return false;
    Deliver(storage, Target);
    return true;
}

namespace {

// Shared by the four in-place transforms: the result is built separately and swapped in, so a
// false return leaves Bitmap as it was.
bool TurnInPlace(TGXLTBitmap& Bitmap, TGXLTBitmap::TTurn Turn, int Threads) {
    TGXLTBitmap turned;
    if (!Bitmap.TurnInto(Turn, turned, Threads))
        return false;
    Bitmap.Swap(turned);
    return true;
}

} // namespace

bool TGXLTBitmap::RotateLeft(int Threads) {
    return TurnInPlace(*this, TTurn::Left, Threads);
}

bool TGXLTBitmap::RotateRight(int Threads) {
    return TurnInPlace(*this, TTurn::Right, Threads);
}

bool TGXLTBitmap::FlipHorizontal(int Threads) {
    return TurnInPlace(*this, TTurn::Horizontal, Threads);
}

bool TGXLTBitmap::FlipVertical(int Threads) {
    return TurnInPlace(*this, TTurn::Vertical, Threads);
}
