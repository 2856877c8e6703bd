/*
 * Computes, for a row of neighbouring positions at once, how well each position's samples
 * correlate with a fixed rim. GXCoarseSums adds up each lane's values, their squares and their
 * products with the rim as exact integers, and GXCoarseCorrelations turns those three sums, with
 * the rim's own count and sums, into one float score per lane, so the sums come first and feed the
 * correlations. Each entry point picks its implementation once, on its first call, from what the
 * processor supports: AVX-512, AVX2 or SSE2 on x86-64, plain loops elsewhere. All variants are
 * meant to give identical results.
 */
#include "repair/SearchKernels.h"

#include "repair/Correlator.h"

#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>
// The compiler's own intrinsic headers trip its uninitialised-value warnings.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace {

using TKernel = void (*)(const std::uint8_t* const*, const std::ptrdiff_t*, const std::uint32_t*,
                         std::int32_t, std::ptrdiff_t, std::uint32_t*, std::uint32_t*,
                         std::uint32_t*);

// Reference form of the sums: for each sample channel s, lane i reads byte i of the row at Rows[s]
// + Row × Advance[s]. E.g. two samples whose lane values are 10 and 20, rim 5 and 7: SumA 30,
// SumAA 100 + 400 = 500, SumAB 50 + 140 = 190.
[[maybe_unused]] void PortableSums(const std::uint8_t* const* Rows, const std::ptrdiff_t* Advance,
                                   const std::uint32_t* Rim, std::int32_t SampleChannels,
                                   std::ptrdiff_t Row, std::uint32_t* SumA, std::uint32_t* SumAA,
                                   std::uint32_t* SumAB) {
    // The outputs are overwritten, not added to, so callers need not clear them.
    for (std::int32_t lane = 0; lane < kGXCoarseLanes; ++lane)
        SumA[lane] = SumAA[lane] = SumAB[lane] = 0;
    for (std::int32_t s = 0; s < SampleChannels; ++s) {
        const std::uint8_t* values = Rows[s] + Row * Advance[s];
        for (std::int32_t lane = 0; lane < kGXCoarseLanes; ++lane) {
            const std::uint32_t value = values[lane];
            SumA[lane] += value;
            SumAA[lane] += value * value;
            SumAB[lane] += value * Rim[s];
        }
    }
}

#if defined(__x86_64__)

// The values widen to 32-bit lanes whose upper halves are zero, so a multiply-add of 16-bit
// pairs gives value × value and value × rim exactly in one instruction.

__attribute__((target("avx512f,avx512bw"))) void
Avx512Sums(const std::uint8_t* const* Rows, const std::ptrdiff_t* Advance, const std::uint32_t* Rim,
           std::int32_t SampleChannels, std::ptrdiff_t Row, std::uint32_t* SumA,
           std::uint32_t* SumAA, std::uint32_t* SumAB) {
    // Four groups of 16 lanes: one pass over the samples reads 64 neighbouring bytes of each.
    __m512i a[4], aa[4], ab[4];
    for (int g = 0; g < 4; ++g)
        a[g] = aa[g] = ab[g] = _mm512_setzero_si512();
    for (std::int32_t s = 0; s < SampleChannels; ++s) {
        const std::uint8_t* values = Rows[s] + Row * Advance[s];
        const __m512i rim = _mm512_set1_epi32(int(Rim[s]));
        for (int g = 0; g < 4; ++g) {
            // Sixteen bytes widen to sixteen 32-bit lanes with zero above the low byte, the form
            // the multiply-adds below rely on.
            const __m512i v = _mm512_cvtepu8_epi32(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + 16 * g)));
            a[g] = _mm512_add_epi32(a[g], v);
            aa[g] = _mm512_add_epi32(aa[g], _mm512_madd_epi16(v, v));
            // The multiply-add treats 16-bit halves as signed, so the product is exact only while
            // Rim[s] fits in a signed 16-bit half, up to 32767; the zero upper halves add nothing.
            ab[g] = _mm512_add_epi32(ab[g], _mm512_madd_epi16(v, rim));
        }
    }
    // Stored unaligned, so the output arrays need no 64-byte alignment.
    for (int g = 0; g < 4; ++g) {
        _mm512_storeu_si512(SumA + 16 * g, a[g]);
        _mm512_storeu_si512(SumAA + 16 * g, aa[g]);
        _mm512_storeu_si512(SumAB + 16 * g, ab[g]);
    }
}

__attribute__((target("avx2"))) void Avx2Sums(const std::uint8_t* const* Rows,
                                              const std::ptrdiff_t* Advance,
                                              const std::uint32_t* Rim, std::int32_t SampleChannels,
                                              std::ptrdiff_t Row, std::uint32_t* SumA,
                                              std::uint32_t* SumAA, std::uint32_t* SumAB) {
    // Eight groups of 8 lanes over 64 neighbouring bytes, in two halves to stay in registers.
    for (int half = 0; half < 2; ++half) {
        __m256i a[4], aa[4], ab[4];
        for (int g = 0; g < 4; ++g)
            a[g] = aa[g] = ab[g] = _mm256_setzero_si256();
        for (std::int32_t s = 0; s < SampleChannels; ++s) {
            // The second half starts 32 bytes on, so lanes 32 to 63 come from bytes 32 to 63 of
            // each row.
            const std::uint8_t* values = Rows[s] + Row * Advance[s] + 32 * half;
            const __m256i rim = _mm256_set1_epi32(int(Rim[s]));
            for (int g = 0; g < 4; ++g) {
                // Each load reads just 8 bytes, one group's worth, so the last group of the second
                // half ends exactly at byte 64.
                const __m256i v = _mm256_cvtepu8_epi32(
                    _mm_loadl_epi64(reinterpret_cast<const __m128i*>(values + 8 * g)));
                a[g] = _mm256_add_epi32(a[g], v);
                aa[g] = _mm256_add_epi32(aa[g], _mm256_madd_epi16(v, v));
                ab[g] = _mm256_add_epi32(ab[g], _mm256_madd_epi16(v, rim));
            }
        }
        for (int g = 0; g < 4; ++g) {
            // Group g of half h holds lanes 32h + 8g to 32h + 8g + 7, e.g. half 1, group 2: lanes
            // 48 to 55.
            const int at = 32 * half + 8 * g;
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(SumA + at), a[g]);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(SumAA + at), aa[g]);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(SumAB + at), ab[g]);
        }
    }
}

// SSE2 form for 16 lanes starting Offset bytes into each row; it needs no target attribute, since
// every x86-64 processor has SSE2.
void Sse2Sums16(const std::uint8_t* const* Rows, const std::ptrdiff_t* Advance,
                const std::uint32_t* Rim, std::int32_t SampleChannels, std::ptrdiff_t Row,
                std::ptrdiff_t Offset, std::uint32_t* SumA, std::uint32_t* SumAA,
                std::uint32_t* SumAB) {
    const __m128i zero = _mm_setzero_si128();
    __m128i a[4] = {zero, zero, zero, zero}, aa[4] = {zero, zero, zero, zero},
            ab[4] = {zero, zero, zero, zero};
    for (std::int32_t s = 0; s < SampleChannels; ++s) {
        const __m128i bytes =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(Rows[s] + Row * Advance[s] + Offset));
        // Bytes widen in two steps, first to 16-bit words by interleaving with zero, then to
        // 32-bit lanes, because SSE2 has no widening load; accumulator i = half × 2 + part then
        // holds lanes 4i to 4i + 3 in order.
        const __m128i words[2] = {_mm_unpacklo_epi8(bytes, zero), _mm_unpackhi_epi8(bytes, zero)};
        const __m128i rim = _mm_set1_epi32(int(Rim[s]));
        for (int half = 0; half < 2; ++half) {
            const __m128i values[2] = {_mm_unpacklo_epi16(words[half], zero),
                                       _mm_unpackhi_epi16(words[half], zero)};
            for (int part = 0; part < 2; ++part) {
                const int i = half * 2 + part;
                a[i] = _mm_add_epi32(a[i], values[part]);
                aa[i] = _mm_add_epi32(aa[i], _mm_madd_epi16(values[part], values[part]));
                ab[i] = _mm_add_epi32(ab[i], _mm_madd_epi16(values[part], rim));
            }
        }
    }
    for (int i = 0; i < 4; ++i) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(SumA + 4 * i), a[i]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(SumAA + 4 * i), aa[i]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(SumAB + 4 * i), ab[i]);
    }
}

void Sse2Sums(const std::uint8_t* const* Rows, const std::ptrdiff_t* Advance,
              const std::uint32_t* Rim, std::int32_t SampleChannels, std::ptrdiff_t Row,
              std::uint32_t* SumA, std::uint32_t* SumAA, std::uint32_t* SumAB) {
    // Blocks of 16 lanes cover the row, and each block's outputs start 16 entries further on.
    for (int block = 0; block < kGXCoarseLanes / 16; ++block)
        Sse2Sums16(Rows, Advance, Rim, SampleChannels, Row, 16 * block, SumA + 16 * block,
                   SumAA + 16 * block, SumAB + 16 * block);
}

// The correlation from exact integer sums, lane by lane, with the operations of
// TCorrelator::Value in the same order: vector and scalar arithmetic round alike.
__attribute__((target("avx512f"))) void
Avx512Correlations(const std::uint32_t* SumA, const std::uint32_t* SumAA,
                   const std::uint32_t* SumAB, double N, double SumB, double SumBB, float* Scores) {
    const __m512d n = _mm512_set1_pd(N), sumB = _mm512_set1_pd(SumB);
    // The rim's factor of the denominator is the same for every lane, so it is worked out once.
    const __m512d rimVariance = _mm512_set1_pd(N * SumBB - SumB * SumB);
    const __m512d tiny = _mm512_set1_pd(1e-10);
    for (int half = 0; half < kGXCoarseLanes / 8; ++half) {
        // Unsigned conversion: every 32-bit sum converts to double exactly.
        const __m512d a = _mm512_cvtepu32_pd(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(SumA + 8 * half)));
        const __m512d aa = _mm512_cvtepu32_pd(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(SumAA + 8 * half)));
        const __m512d ab = _mm512_cvtepu32_pd(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(SumAB + 8 * half)));
        const __m512d variance = _mm512_sub_pd(_mm512_mul_pd(n, aa), _mm512_mul_pd(a, a));
        const __m512d d = _mm512_sqrt_pd(_mm512_mul_pd(rimVariance, variance));
        // Per lane: (N·SumAB − SumB·SumA) / sqrt((N·SumBB − SumB²)(N·SumAA − SumA²)). E.g. rim 1,
        // 2, 3 and samples 2, 4, 6: N 3, SumB 6, SumBB 14, SumA 12, SumAA 56, SumAB 28, so (84 −
        // 72) / sqrt(6 × 24) = 12 / 12 = 1.
        const __m512d value =
            _mm512_div_pd(_mm512_sub_pd(_mm512_mul_pd(n, ab), _mm512_mul_pd(sumB, a)), d);
        // Where the samples or the rim don't vary, the denominator is 0 (every sample 7 gives
        // N·SumAA − SumA² = 0); such lanes score 0 instead of the division's infinity or NaN.
        const __mmask8 flat = _mm512_cmp_pd_mask(_mm512_abs_pd(d), tiny, _CMP_LE_OQ);
        _mm256_storeu_ps(Scores + 8 * half,
                         _mm512_cvtpd_ps(_mm512_mask_blend_pd(flat, value, _mm512_setzero_pd())));
    }
}

__attribute__((target("avx2"))) void Avx2Correlations(const std::uint32_t* SumA,
                                                      const std::uint32_t* SumAA,
                                                      const std::uint32_t* SumAB, double N,
                                                      double SumB, double SumBB, float* Scores) {
    const __m256d n = _mm256_set1_pd(N), sumB = _mm256_set1_pd(SumB);
    const __m256d rimVariance = _mm256_set1_pd(N * SumBB - SumB * SumB);
    const __m256d tiny = _mm256_set1_pd(1e-10);
    // -0.0 has only the sign bit set; andnot with it clears that bit, which is how |d| is taken
    // here.
    const __m256d signBit = _mm256_set1_pd(-0.0);
    for (int quarter = 0; quarter < kGXCoarseLanes / 4; ++quarter) {
        // The sums stay below 2^31 (see GXCoarseMaxSampleChannels): a signed conversion is exact.
        const __m256d a = _mm256_cvtepi32_pd(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(SumA + 4 * quarter)));
        const __m256d aa = _mm256_cvtepi32_pd(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(SumAA + 4 * quarter)));
        const __m256d ab = _mm256_cvtepi32_pd(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(SumAB + 4 * quarter)));
        const __m256d variance = _mm256_sub_pd(_mm256_mul_pd(n, aa), _mm256_mul_pd(a, a));
        const __m256d d = _mm256_sqrt_pd(_mm256_mul_pd(rimVariance, variance));
        const __m256d value =
            _mm256_div_pd(_mm256_sub_pd(_mm256_mul_pd(n, ab), _mm256_mul_pd(sumB, a)), d);
        const __m256d flat = _mm256_cmp_pd(_mm256_andnot_pd(signBit, d), tiny, _CMP_LE_OQ);
        // blendv takes zero in the lanes where flat is set, as the mask blend does in the AVX-512
        // form.
        _mm_storeu_ps(Scores + 4 * quarter,
                      _mm256_cvtpd_ps(_mm256_blendv_pd(value, _mm256_setzero_pd(), flat)));
    }
}

// Picks the widest sums kernel the processor runs; __builtin_cpu_init fills in the feature data
// the checks read, whenever this first call happens.
TKernel ChooseKernel() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512bw"))
        return Avx512Sums;
    if (__builtin_cpu_supports("avx2"))
        return Avx2Sums;
    return Sse2Sums;
}

#else

// Away from x86-64 only the plain loops are built.
TKernel ChooseKernel() {
    return PortableSums;
}

#endif

using TCorrelationKernel = void (*)(const std::uint32_t*, const std::uint32_t*,
                                    const std::uint32_t*, double, double, double, float*);

// The scalar definition the vector forms follow, lane by lane; TCorrelator::Value takes N, SumB,
// SumA, SumAB, SumBB, SumAA in that order.
void PortableCorrelations(const std::uint32_t* SumA, const std::uint32_t* SumAA,
                          const std::uint32_t* SumAB, double N, double SumB, double SumBB,
                          float* Scores) {
    for (std::int32_t lane = 0; lane < kGXCoarseLanes; ++lane)
        Scores[lane] = static_cast<float>(TCorrelator::Value(
            N, SumB, double(SumA[lane]), double(SumAB[lane]), SumBB, double(SumAA[lane])));
}

// Chosen apart from the sums kernel: these forms need AVX-512F only, not BW, so a processor may
// get AVX2 sums with AVX-512 correlations.
TCorrelationKernel ChooseCorrelationKernel() {
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f"))
        return Avx512Correlations;
    if (__builtin_cpu_supports("avx2"))
        return Avx2Correlations;
#endif
    return PortableCorrelations;
}

} // namespace

// The function-local static is set once, on the first call, and C++ makes that initialisation
// thread-safe, so threads calling together all get the same kernel.
void GXCoarseCorrelations(const std::uint32_t* SumA, const std::uint32_t* SumAA,
                          const std::uint32_t* SumAB, double N, double SumB, double SumBB,
                          float* Scores) {
    static const TCorrelationKernel kernel = ChooseCorrelationKernel();
    kernel(SumA, SumAA, SumAB, N, SumB, SumBB, Scores);
}

// SumA, SumAA and SumAB receive one entry per lane; Rows, Advance and Rim hold one entry per
// sample channel.
void GXCoarseSums(const std::uint8_t* const* Rows, const std::ptrdiff_t* Advance,
                  const std::uint32_t* Rim, std::int32_t SampleChannels, std::ptrdiff_t Row,
                  std::uint32_t* SumA, std::uint32_t* SumAA, std::uint32_t* SumAB) {
    static const TKernel kernel = ChooseKernel();
    kernel(Rows, Advance, Rim, SampleChannels, Row, SumA, SumAA, SumAB);
}
