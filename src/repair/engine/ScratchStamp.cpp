/*
 * Repaints the scratch pixels under one eraser stamp from the colours around them. Build copies
 * the brush-covered pixels into a grid of cells and marks them all Scratch. Classify ranks the
 * cells' local contrasts and turns the low-contrast ones into Background, holding the caller's
 * threshold between two quantiles of that ranking. Repair recolours the remaining Scratch cells
 * from the Background ones, or marks them, and WriteTo puts the cells into an image. Without
 * Classify first, Repair finds no background and changes nothing.
 */
#include "repair/engine/ScratchStamp.h"

#include "repair/engine/RGBLeastSquaresMethod.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// These are shares of the sorted contrasts: Classify holds its threshold between the 33 % and the
// 80 % values, and MeasureNoise reads the 90 % value.
constexpr double kLowShare = 0.33;
constexpr double kHighShare = 0.8;
constexpr double kNoiseShare = 0.9;

} // namespace

bool TScratchStamp::Build(const TGXPixelMask& Mask, const TGXRect& Rect, const TGXPixels& Source) {
    FRect = Rect;
    FWidth = std::max(Rect.Width(), 0);
    FHeight = std::max(Rect.Height(), 0);
    FBrushCells = 0;
    try {
        // Every cell starts Outside and black; a failed allocation leaves a stamp of no cells.
        FCells.assign(std::size_t(FWidth) * std::size_t(FHeight), TCell{});
    } catch (const std::bad_alloc&) {
        FWidth = FHeight = 0;
        FCells.clear();
        return false;
    }
    const TGXRect source = Source.GetBounds();
    for (int i = 0; i < FWidth; ++i)
        for (int j = 0; j < FHeight; ++j) {
            const std::int32_t x = Rect.Left + i, y = Rect.Top + j;
            const std::uint8_t* coverage = Mask.ValueAddress(x, y);
            // A cell joins the brush only where the placed mask has non-zero coverage and the
            // source has a pixel; a null coverage address is skipped like zero coverage.
            if (!coverage || *coverage == 0 || !source.Contains(x, y))
                continue;
            const TBGRPixel p = Source.Pixel(x, y);
            At(i, j) = {p.B, p.G, p.R, Scratch};
            ++FBrushCells;
        }
    return true;
}

double TScratchStamp::Contrast(int I, int J) const {
    const TCell& c = Cell(I, J);
    double sum = 0;
    int count = 0;
    const int neighbours[4][2] = {{I, J - 1}, {I, J + 1}, {I + 1, J}, {I - 1, J}};
    for (const auto& n : neighbours) {
        // Neighbours beyond the stamp and Outside cells are ignored, so the mean is taken over 0
        // to 4 neighbours.
        if (n[0] < 0 || n[1] < 0 || n[0] >= FWidth || n[1] >= FHeight)
            continue;
        const TCell& other = Cell(n[0], n[1]);
        if (other.State == Outside)
            continue;
        const double dr = double(other.R) - c.R, dg = double(other.G) - c.G,
                     db = double(other.B) - c.B;
        // Example: two brush neighbours at colour distances 3 and 5 give a mean of 4 and a
        // contrast of 16.
        sum += std::sqrt(dr * dr + dg * dg + db * db);
        ++count;
    }
    // A lone cell has nothing to differ from.
    return count == 0 ? 0.0 : sum / count * 4;
}

std::vector<double> TScratchStamp::SortedContrasts() const {
    std::vector<double> contrasts;
    contrasts.reserve(std::size_t(FBrushCells));
    for (int i = 0; i < FWidth; ++i)
        for (int j = 0; j < FHeight; ++j)
            if (Cell(i, j).State != Outside)
                contrasts.push_back(Contrast(i, j));
    std::sort(contrasts.begin(), contrasts.end());
    return contrasts;
}

int TScratchStamp::ShareIndex(int N, double S) {
    // The index is round(N·S) − 1, kept in 0..N−1. For N = 10, the shares 0.33, 0.8 and 0.9 give
    // indices 2, 7 and 8, and N = 0 gives 0.
    return std::clamp(static_cast<int>(std::nearbyint(N * S)) - 1, 0, std::max(N - 1, 0));
}

std::int32_t TScratchStamp::MeasureNoise() const {
    const std::vector<double> contrasts = SortedContrasts();
    if (contrasts.empty())
        return 0;
    const int n = static_cast<int>(contrasts.size());
    // round(N · 0.9) − 1, kept inside the list.
    return static_cast<std::int32_t>(
        std::nearbyint(contrasts[std::size_t(ShareIndex(n, kNoiseShare))]));
}

void TScratchStamp::Classify(std::int32_t Threshold) {
    const std::vector<double> contrasts = SortedContrasts();
    if (contrasts.empty())
        return;
    const int n = static_cast<int>(contrasts.size());
    const double low = contrasts[std::size_t(ShareIndex(n, kLowShare))];
    const double high = contrasts[std::size_t(ShareIndex(n, kHighShare))];
    // With 100 brush cells, the threshold lies between the 33rd and the 80th smallest contrast. So
    // at least the 33 lowest-contrast cells end up background, and every scratch cell above the
    // 80th value stays scratch.
    const double threshold = std::clamp(double(Threshold), low, high);
    // Contrasts first, then the states: a cell's contrast is of the stamp as it was read.
    std::vector<std::uint8_t> background(FCells.size(), 0);
    // Only Scratch cells change state; a cell that is already Background stays so.
    for (int i = 0; i < FWidth; ++i)
        for (int j = 0; j < FHeight; ++j)
            if (Cell(i, j).State == Scratch && Contrast(i, j) <= threshold)
                background[std::size_t(j) * FWidth + i] = 1;
    for (std::size_t k = 0; k < FCells.size(); ++k)
        if (background[k])
            FCells[k].State = Background;
}

void TScratchStamp::Repair(bool OnlyShow) {
    if (OnlyShow) {
        // Marking flips each channel to the far end, so 200 becomes 0 and 50 becomes 255; the mark
        // stands out against the colour it covers, and background cells are untouched.
        for (TCell& c : FCells)
            if (c.State == Scratch)
                for (std::uint8_t* v : {&c.B, &c.G, &c.R})
                    *v = *v >= 128 ? 0 : 255;
        return;
    }
    // The surface is fitted in stamp coordinates (i, j) from every Background cell. It is then
    // evaluated at the Scratch cells, which receive their new colour in place.
    TRGBLSM surface(FWidth * FHeight, true);
    // The channel sums feed the fallback mean, used when no surface is solved.
    long sum[3] = {0, 0, 0};
    int count = 0;
    for (int i = 0; i < FWidth; ++i)
        for (int j = 0; j < FHeight; ++j)
            if (const TCell& c = Cell(i, j); c.State == Background) {
                surface.AddPixel(i, j, c.B, c.G, c.R);
                sum[0] += c.B, sum[1] += c.G, sum[2] += c.R;
                ++count;
            }
    // A failed Solve with some background falls through to the mean below.
    if (count > 0 && surface.Solve()) {
        for (int i = 0; i < FWidth; ++i)
            for (int j = 0; j < FHeight; ++j)
                if (TCell& c = At(i, j); c.State == Scratch)
                    surface.Evaluate(i, j, c.B, c.G, c.R);
        return;
    }
    if (count == 0)
        return; // nothing to take a colour from: the scratch keeps its own
    const auto mean = [count](long Sum) {
        // Example: background blues 10, 11 and 13 sum to 34 over 3 cells, giving 11.
        return static_cast<std::uint8_t>(std::nearbyint(double(Sum) / count));
    };
    for (TCell& c : FCells)
        if (c.State == Scratch)
            c = {mean(sum[0]), mean(sum[1]), mean(sum[2]), Scratch};
}

void TScratchStamp::WriteTo(TGXPixels& Image) const {
    const TGXRect bounds = Image.GetBounds();
    for (int i = 0; i < FWidth; ++i)
        for (int j = 0; j < FHeight; ++j) {
            const TCell& c = Cell(i, j);
            const std::int32_t x = FRect.Left + i, y = FRect.Top + j;
            // Background cells still hold the colours read from Source, so only Scratch cells
            // differ from it; Outside cells and pixels beyond Image are skipped.
            if (c.State != Outside && bounds.Contains(x, y))
                Image.Pixel(x, y) = {c.B, c.G, c.R};
        }
}
