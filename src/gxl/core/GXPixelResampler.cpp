/*
 * Scales 24-bit BGR pictures with a separable kernel, one destination row at a time.
 * MakeMappingTable turns the kernel into per-column and per-row lists of source positions with
 * integer weights in 1/256, so a finished total is in 1/65536 and its bits 16-23 are the output
 * byte. Flatten lays those lists out contiguously. For each row the vertical pass adds the
 * weighted source rows into a per-worker integer buffer, and the horizontal pass then sums
 * weighted entries of that buffer into each pixel. ResampleRect builds both tables and the
 * buffers, then hands out groups of eight rows to the threads, choosing AVX2 passes at run time
 * where the processor has them.
 */
#include "gxl/core/GXPixelResampler.h"

#include "gxl/core/GXParallel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <numbers>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

double Sinc(double X) {
    // The limit of the quotient at 0 is 1; dividing would give 0/0.
    if (X == 0)
        return 1;
    const long double angle = std::numbers::pi_v<long double> * X;
    return static_cast<double>(std::sin(angle) / angle);
}

double TWindowedSincResampler::Evaluate(double X) const {
    const double a = std::fabs(X);
    // The kernel is symmetric and is 0 at and beyond its radius.
    if (a >= FRadius)
        return 0;
    return WindowAt(a) * Sinc(a);
}

namespace {

// Taps that fall outside the source are moved to its nearest edge pixel, which repeats the edge.
std::int32_t ClampPos(std::int64_t J, std::int64_t Lo, std::int64_t Hi) {
    return static_cast<std::int32_t>(J < Lo ? Lo : J > Hi ? Hi : J);
}

// Round to nearest, halves to even (the default rounding mode).
std::int32_t RoundWeight(double W) {
    return static_cast<std::int32_t>(std::nearbyint(W));
}

} // namespace

TMappingTable MakeMappingTable(std::int32_t DstLo, std::int32_t DstHi, std::int32_t ClipLo,
                               std::int32_t ClipHi, std::int32_t SrcLo, std::int32_t SrcHi,
                               const TPixelResampler& Kernel) {
    // Spans are taken in 64 bits so that the difference of two extreme 32-bit coordinates cannot
    // overflow.
    const std::int64_t srcW = std::int64_t{SrcHi} - SrcLo;
    const std::int64_t dstW = std::int64_t{DstHi} - DstLo;
    const std::int64_t clipW = std::int64_t{ClipHi} - ClipLo;
    // No destination span means no scale to map by.
    if (srcW <= 0 || dstW <= 0 || clipW <= 0)
        return {};

    TMappingTable table(static_cast<std::size_t>(clipW));
    if (srcW == 1) {
        // A one-pixel source gives every destination pixel that pixel at full weight.
        for (TCluster& cluster : table)
            cluster.push_back({SrcLo, 256});
        return table;
    }

    const double scale = static_cast<double>(dstW) / static_cast<double>(srcW);
    const double inv = 1 / scale;
    const double radius = Kernel.Radius();
    const bool reducing = scale < 1;
    // When reducing, the kernel is stretched by 1/scale so it averages over more source pixels,
    // and its weights are multiplied by scale so they still add up to about 256; example: 1000 to
    // 250 pixels with radius 3 reaches 12 source pixels to each side.
    const double reach = reducing ? radius * inv : radius;
    const std::int64_t lastSrc = std::int64_t{SrcHi} - 1;
    for (std::int64_t i = 0; i < clipW; ++i) {
        TCluster& cluster = table[static_cast<std::size_t>(i)];
        // The destination pixel's centre mapped back into source coordinates, pixel centres lying
        // at +0.5; example: SrcLo 0 and inv 4 put destination 0 at 1.5, the middle of source
        // pixels 0 to 3.
        const double center = (SrcLo - 0.5) + (static_cast<double>(i + ClipLo - DstLo) + 0.5) * inv;
        // The range may include taps of zero weight; the loop drops them.
        const auto first = static_cast<std::int64_t>(std::floor(center - reach));
        const auto last = static_cast<std::int64_t>(std::ceil(center + reach));
        std::int32_t sum = 0;
        for (std::int64_t j = first; j <= last; ++j) {
            const double distance = center - static_cast<double>(j);
            const std::int32_t w =
                reducing ? RoundWeight(Kernel.Evaluate(distance * scale) * 256 * scale)
                         : RoundWeight(Kernel.Evaluate(distance) * 256);
            if (w == 0)
                continue;
            // Clamping can make the same Pos appear more than once in a cluster.
            cluster.push_back({ClampPos(j, SrcLo, lastSrc), w});
            sum += w;
        }
        if (cluster.empty()) {
            // A reduction so strong that every rounded tap vanished: the nearest source pixel.
            cluster.push_back(
                {ClampPos(static_cast<std::int64_t>(std::floor(center)), SrcLo, lastSrc), 256});
        } else if (sum != 256) {
            // The rounding error goes to the middle tap (the lower middle one for an even count),
            // so the weights add up to exactly 256; example: a sum of 257 takes 1 off it.
            cluster[(cluster.size() - 1) / 2].Weight -= sum - 256;
        }
    }
    return table;
}

namespace {

// A mapping table laid out for the inner loops: the taps of cluster i are
// Offsets/Weights[Starts[i] .. Starts[i + 1]).
struct TFlatTable {
    std::vector<std::int32_t> Offsets;
    std::vector<std::int32_t> Weights;
    std::vector<std::size_t> Starts;
};

// Offsets are (Pos - Origin) × Unit.
TFlatTable Flatten(const TMappingTable& Table, std::int32_t Origin, std::int32_t Unit) {
    TFlatTable flat;
    std::size_t taps = 0;
    for (const TCluster& cluster : Table)
        taps += cluster.size();
    flat.Offsets.reserve(taps);
    flat.Weights.reserve(taps);
    flat.Starts.reserve(Table.size() + 1);
    for (const TCluster& cluster : Table) {
        flat.Starts.push_back(flat.Offsets.size());
        for (const TClusterEntry& entry : cluster) {
            flat.Offsets.push_back((entry.Pos - Origin) * Unit);
            flat.Weights.push_back(entry.Weight);
        }
    }
    // The closing entry makes Starts one longer than the table, so the last cluster also ends at
    // Starts[i + 1].
    flat.Starts.push_back(flat.Offsets.size());
    return flat;
}

// Sum[b] := Σ Rows[k][b] × Weights[k] for From <= b < To. Columns go in blocks that stay in
// the first-level cache across the taps.
void PortableVerticalPass(std::int32_t* Sum, const std::uint8_t* const* Rows,
                          const std::int32_t* Weights, std::int32_t Taps, std::int32_t From,
                          std::int32_t To) {
    constexpr std::int32_t block = 2048;
    for (std::int32_t lo = From; lo < To; lo += block) {
        const std::int32_t hi = std::min(To, lo + block);
        // The first tap assigns rather than adds, so the buffer needs no clearing between rows.
        for (std::int32_t b = lo; b < hi; ++b)
            Sum[b] = Rows[0][b] * Weights[0];
        for (std::int32_t k = 1; k < Taps; ++k)
            for (std::int32_t b = lo; b < hi; ++b)
                Sum[b] += Rows[k][b] * Weights[k];
    }
}

// Totals are in 1/65536: clipped to 0..0xFF0000 and cut to their bits 16-23.
inline std::uint8_t ClampedByte(std::int32_t Total) {
    // Needed because a total of 256.0 (0x1000000) would otherwise shift to 0x100 and store 0;
    // negative totals from the kernel's lobes become 0.
    if (Total > 0xFF0000)
        return 255;
    if (Total < 0)
        return 0;
    return static_cast<std::uint8_t>(Total >> 16);
}
inline std::uint8_t WrappedByte(std::int32_t Total) {
    // Used when the kernel does not clamp: only bits 16-23 are kept, so -65536 (-1.0) becomes 255.
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(Total) >> 16);
}

// Each output pixel from the column sums.
void PortableHorizontalPass(std::uint8_t* Out, const std::int32_t* Sum, const TFlatTable& Table,
                            std::int32_t Count, bool Clamp) {
    const std::int32_t* offsets = Table.Offsets.data();
    const std::int32_t* weights = Table.Weights.data();
    const std::size_t* starts = Table.Starts.data();
    for (std::int32_t x = 0; x < Count; ++x) {
        std::int32_t total[3] = {0, 0, 0};
        for (std::size_t k = starts[x]; k < starts[x + 1]; ++k)
            for (int c = 0; c < 3; ++c)
                total[c] += Sum[offsets[k] + c] * weights[k];
        for (int c = 0; c < 3; ++c)
            Out[3 * x + c] = Clamp ? ClampedByte(total[c]) : WrappedByte(total[c]);
    }
}

#if defined(__x86_64__)

// The same sums two taps at a time: bytes of two rows side by side as 16-bit pairs, multiplied
// by the two weights and added in one step (weights must fit 16 bits).
__attribute__((target("avx2"))) void Avx2VerticalPass(std::int32_t* Sum,
                                                      const std::uint8_t* const* Rows,
                                                      const std::int32_t* Weights,
                                                      std::int32_t Taps, std::int32_t Count) {
    std::int32_t b = 0;
    // Sixteen columns per step; the portable pass finishes the remaining columns from b on.
    for (; b + 16 <= Count; b += 16) {
        __m256i lo = _mm256_setzero_si256();
        __m256i hi = _mm256_setzero_si256();
        for (std::int32_t k = 0; k < Taps; k += 2) {
            const bool pair = k + 1 < Taps;
            const auto w0 = static_cast<std::uint32_t>(Weights[k]) & 0xFFFF;
            const auto w1 = pair ? static_cast<std::uint32_t>(Weights[k + 1]) << 16 : 0;
            // Weight k sits in the low 16 bits and weight k + 1 in the high 16 bits, so madd
            // computes a × w0 + c × w1 per column; with an odd tap count the last pair has c and
            // w1 both 0.
            const __m256i w = _mm256_set1_epi32(static_cast<std::int32_t>(w0 | w1));
            const __m256i a = _mm256_cvtepu8_epi16(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(Rows[k] + b)));
            const __m256i c = pair ? _mm256_cvtepu8_epi16(_mm_loadu_si128(
                                         reinterpret_cast<const __m128i*>(Rows[k + 1] + b)))
                                   : _mm256_setzero_si256();
            // The unpacks work within each 128-bit half, so lo holds columns 0-3 and 8-11 and hi
            // holds columns 4-7 and 12-15.
            lo = _mm256_add_epi32(lo, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, c), w));
            hi = _mm256_add_epi32(hi, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, c), w));
        }
        // The unpacking works within 128-bit halves: put the columns back in order.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(Sum + b),
                            _mm256_permute2x128_si256(lo, hi, 0x20));
        // Selector 0x20 joins the low halves (columns 0-7) and 0x31 the high halves (columns
        // 8-15).
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(Sum + b + 8),
                            _mm256_permute2x128_si256(lo, hi, 0x31));
    }
    PortableVerticalPass(Sum, Rows, Weights, Taps, b, Count);
}

// The three channels of a tap as one vector; the fourth lane is the next column's (or the
// padding's) and is dropped.
__attribute__((target("avx2"))) void Avx2HorizontalPass(std::uint8_t* Out, const std::int32_t* Sum,
                                                        const TFlatTable& Table, std::int32_t Count,
                                                        bool Clamp) {
    const std::int32_t* offsets = Table.Offsets.data();
    const std::int32_t* weights = Table.Weights.data();
    const std::size_t* starts = Table.Starts.data();
    const __m128i zero = _mm_setzero_si128();
    const __m128i top = _mm_set1_epi32(0xFF0000);
    const __m128i low = _mm_set1_epi32(0xFF);
    for (std::int32_t x = 0; x < Count; ++x) {
        __m128i total = zero;
        for (std::size_t k = starts[x]; k < starts[x + 1]; ++k)
            total = _mm_add_epi32(
                total,
                _mm_mullo_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(Sum + offsets[k])),
                                _mm_set1_epi32(weights[k])));
        // The same clipping and wrapping as ClampedByte and WrappedByte, four lanes at once.
        total = Clamp ? _mm_srli_epi32(_mm_min_epi32(_mm_max_epi32(total, zero), top), 16)
                      : _mm_and_si128(_mm_srli_epi32(total, 16), low);
        // Values are already 0 to 255, so the saturating packs leave them as they are and put B,
        // G, R in the low three bytes.
        total = _mm_packus_epi16(_mm_packus_epi32(total, zero), zero);
        const auto bytes = static_cast<std::uint32_t>(_mm_cvtsi128_si32(total));
        // Three separate stores, since writing four bytes would touch the next pixel or run past
        // the row.
        Out[3 * x] = static_cast<std::uint8_t>(bytes);
        Out[3 * x + 1] = static_cast<std::uint8_t>(bytes >> 8);
        Out[3 * x + 2] = static_cast<std::uint8_t>(bytes >> 16);
    }
}

bool HasAvx2() {
    // Fills in the processor feature data that __builtin_cpu_supports reads.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

#else

bool HasAvx2() {
    return false;
}

#endif

// Atomic so that it can be switched from any thread; each call to ResampleRect reads it once.
std::atomic<bool> GVectorUnits{true};

constexpr std::int32_t kRowsPerTask = 8;

} // namespace

void GXSetResamplerVectorUnits(bool Allowed) {
    GVectorUnits = Allowed;
}

bool ResampleRect(TGXPixels& Dst, const TGXRect& DstRect, const TGXRect& DstClip,
                  const TGXPixels& Src, const TGXRect& SrcRect, const TPixelResampler& Kernel,
                  int Threads) {
    if (Dst.Format() != fmtBGR24 || Src.Format() != fmtBGR24)
        return false;
    TGXRect clip;
    // A clip outside Dst or an empty source leaves nothing to write, which counts as success.
    if (!IntersectRect(clip, DstClip, Dst.GetBounds()) || SrcRect.IsEmpty())
        return true;
    TGXRect inside;
    // SrcRect must lie wholly inside Src: its intersection with the bounds must be SrcRect itself.
    if (!IntersectRect(inside, SrcRect, Src.GetBounds()) || inside != SrcRect || !Src.Data() ||
        !Dst.Data())
        return false;

    try {
        const TMappingTable horizontal =
            MakeMappingTable(DstRect.Left, DstRect.Right, clip.Left, clip.Right, SrcRect.Left,
                             SrcRect.Right, Kernel);
        const TMappingTable vertical =
            MakeMappingTable(DstRect.Top, DstRect.Bottom, clip.Top, clip.Bottom, SrcRect.Top,
                             SrcRect.Bottom, Kernel);
        if (horizontal.empty() || vertical.empty())
            return true;

        // The columns any cluster uses; taken over every tap, as skipped zero weights can make
        // a later cluster start left of the first.
        std::int32_t colLo = std::numeric_limits<std::int32_t>::max();
        std::int32_t colHi = std::numeric_limits<std::int32_t>::min();
        for (const TCluster& cluster : horizontal)
            for (const TClusterEntry& entry : cluster) {
                colLo = std::min(colLo, entry.Pos);
                colHi = std::max(colHi, entry.Pos);
            }
        // Three ints per used column, from the leftmost to the rightmost tap; example: columns 10
        // to 409 give 1200.
        const std::int32_t sumCount = (colHi - colLo + 1) * 3;
        const TFlatTable columns = Flatten(horizontal, colLo, 3);
        const TFlatTable rows = Flatten(vertical, 0, 1);

        const std::int32_t height = clip.Height();
        // Rounded up: a clip 20 rows high gives 3 tasks.
        const std::int32_t tasks = (height + kRowsPerTask - 1) / kRowsPerTask;
        // More workers than tasks would only allocate buffers that are never used.
        const int workers = std::clamp(GXThreadCount(Threads), 1, tasks);
        struct TScratch {
            std::unique_ptr<std::int32_t[]> Sum;
            std::vector<const std::uint8_t*> Rows;
        };
        // One buffer per worker, indexed by the worker number the loop passes, so no two threads
        // write the same sums.
        std::vector<TScratch> scratch(static_cast<std::size_t>(workers));
        std::size_t maxTaps = 0;
        for (const TCluster& cluster : vertical)
            maxTaps = std::max(maxTaps, cluster.size());
        for (TScratch& s : scratch) {
            // One more lane: the vector pass reads a fourth channel after the last column.
            s.Sum.reset(new (std::nothrow) std::int32_t[static_cast<std::size_t>(sumCount) + 1]);
            if (!s.Sum)
                return false;
            // The extra lane is only read and then dropped; zeroing it keeps that read defined.
            s.Sum[static_cast<std::size_t>(sumCount)] = 0;
            s.Rows.resize(maxTaps);
        }

        const bool clamp = Kernel.ClampsResult();
        const bool avx2 = GVectorUnits && HasAvx2();
        const bool pairs = avx2 && std::all_of(rows.Weights.begin(), rows.Weights.end(),
                                               [](std::int32_t W) { return W == std::int16_t(W); });
        GXParallelFor(workers, tasks, [&](int Worker, int Task) {
            TScratch& s = scratch[static_cast<std::size_t>(Worker)];
            const std::int32_t end = std::min(height, (Task + 1) * kRowsPerTask);
            // Each destination row is computed on its own from the same tables, which is why the
            // thread count cannot change the result.
            for (std::int32_t row = Task * kRowsPerTask; row < end; ++row) {
                const std::size_t first = rows.Starts[static_cast<std::size_t>(row)];
                const auto taps = static_cast<std::int32_t>(
                    rows.Starts[static_cast<std::size_t>(row) + 1] - first);
                for (std::int32_t k = 0; k < taps; ++k)
                    s.Rows[static_cast<std::size_t>(k)] =
                        Src.PixelAddress(colLo, rows.Offsets[first + static_cast<std::size_t>(k)]);
                const std::int32_t* weights = rows.Weights.data() + first;
                // Row indices count from the clip's top, as the vertical table starts at the first
                // clipped row.
                std::uint8_t* out = Dst.PixelAddress(clip.Left, clip.Top + row);
#if defined(__x86_64__)
                if (pairs)
                    Avx2VerticalPass(s.Sum.get(), s.Rows.data(), weights, taps, sumCount);
                else
                    PortableVerticalPass(s.Sum.get(), s.Rows.data(), weights, taps, 0, sumCount);
                if (avx2)
                    Avx2HorizontalPass(out, s.Sum.get(), columns, clip.Width(), clamp);
                else
                    PortableHorizontalPass(out, s.Sum.get(), columns, clip.Width(), clamp);
#else
                PortableVerticalPass(s.Sum.get(), s.Rows.data(), weights, taps, 0, sumCount);
                PortableHorizontalPass(out, s.Sum.get(), columns, clip.Width(), clamp);
#endif
            }
        });
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}
