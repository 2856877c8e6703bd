/*
 * Exact squared distance maps come from two passes of one routine. TransformLine takes the lower
 * envelope of parabolas rooted at the finite inputs. SquaredDistanceTransform runs it over every
 * row, with 0 at sources and kFar elsewhere, then over every column with the row results as input,
 * so each output adds a vertical squared offset to a horizontal one. Scratch is allocated once and
 * shared by both passes.
 */
#include "repair/engine/DistanceTransform.h"

#include <algorithm>
#include <cstddef>
#include <new>

namespace {

// One line: Out[q] = min over p of (q - p)^2 + In[p]. Envelope and Bounds have room for N and
// N + 1 entries.
void TransformLine(const double* In, std::int32_t N, double* Out, std::int32_t* Envelope,
                   double* Bounds) {
    std::int32_t k = -1;
    for (std::int32_t q = 0; q < N; ++q) {
        // A kFar cell roots no parabola, and skipping it also keeps kFar - kFar out of the
        // intersection below.
        if (In[q] == kFar)
            continue;
        double s = 0;
        while (k >= 0) {
            const std::int32_t p = Envelope[k];
            // This is where parabola q overtakes parabola p; if that point lies at or before p's
            // own start, p is hidden and popped. For example, with In = {0, kFar, kFar, 0}, s = (9
            // - 0) / 6 = 1.5, so q = 1 reads 1 from cell 0 and q = 2 reads 1 from cell 3.
            s = ((In[q] + double(q) * q) - (In[p] + double(p) * p)) / (2.0 * (q - p));
            if (s > Bounds[k])
                break;
            --k;
        }
        ++k;
        Envelope[k] = q;
        Bounds[k] = k == 0 ? -kFar : s;
        // This is the sentinel end of the last range, which is why Bounds needs room for N + 1
        // entries.
        Bounds[k + 1] = kFar;
    }
    if (k < 0) {
        std::fill_n(Out, N, kFar);
        return;
    }
    k = 0;
    for (std::int32_t q = 0; q < N; ++q) {
        while (Bounds[k + 1] < q)
            ++k;
        const double d = q - Envelope[k];
        Out[q] = d * d + In[Envelope[k]];
    }
}

} // namespace

std::vector<double> SquaredDistanceTransform(const std::vector<std::uint8_t>& IsSource,
                                             std::int32_t Width, std::int32_t Height) {
    const std::size_t count = std::size_t(std::max(Width, 0)) * std::size_t(std::max(Height, 0));
    // A negative side was clamped to 0 above, so it lands here as an empty grid.
    if (IsSource.size() != count || count == 0)
        return {};
    // Columns are done a few at a time, read and written row by row: one column alone would
    // touch a cache line per pixel.
    constexpr std::int32_t kColumns = 8;
    std::vector<double> distances, in, out, columns, bounds;
    std::vector<std::int32_t> envelope;
    // These are sized to the longer side so the same scratch serves both rows and columns.
    const std::size_t longest = std::size_t(std::max(Width, Height));
    try {
        distances.resize(count);
        in.resize(longest);
        out.resize(longest);
        columns.resize(std::size_t(kColumns) * std::size_t(Height));
        bounds.resize(longest + 1);
        envelope.resize(longest);
    } catch (const std::bad_alloc&) {
        return {};
    }
    for (std::int32_t y = 0; y < Height; ++y) {
        const std::size_t row = std::size_t(y) * std::size_t(Width);
        for (std::int32_t x = 0; x < Width; ++x)
            in[std::size_t(x)] = IsSource[row + std::size_t(x)] ? 0.0 : kFar;
        TransformLine(in.data(), Width, distances.data() + row, envelope.data(), bounds.data());
    }
    const auto h = std::size_t(Height);
    for (std::int32_t first = 0; first < Width; first += kColumns) {
        const auto n = std::size_t(std::min(kColumns, Width - first));
        for (std::size_t y = 0; y < h; ++y)
            for (std::size_t j = 0; j < n; ++j)
                columns[j * h + y] = distances[y * std::size_t(Width) + std::size_t(first) + j];
        for (std::size_t j = 0; j < n; ++j) {
            // TransformLine still reads In while it writes Out, so the result goes to out and is
            // copied back rather than written in place.
            TransformLine(columns.data() + j * h, Height, out.data(), envelope.data(),
                          bounds.data());
            std::copy_n(out.data(), h, columns.data() + j * h);
        }
        for (std::size_t y = 0; y < h; ++y)
            for (std::size_t j = 0; j < n; ++j)
                distances[y * std::size_t(Width) + std::size_t(first) + j] = columns[j * h + y];
    }
    return distances;
}
