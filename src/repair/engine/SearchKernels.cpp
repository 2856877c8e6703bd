/*
 * Holds the inner loops of the correlation search, each in a portable version and in x86-64 vector
 * versions chosen at run time through one process-wide kernel level. CoarseSums accumulates Σa,
 * Σa² and Σa·rim over the rim's samples for kCoarseLanes adjacent positions at once, and
 * CoarseCorrelations turns such sums into normalised correlation scores. FullSums computes the
 * same three sums for a single position from a list of byte offsets. SplitPhases regroups a row of
 * three-byte pixels into Step column phases of four-byte values, the same per-position layout
 * CoarseSums reads. The level starts at the processor's best and SetKernelLevel can only lower it,
 * so a dispatched kernel never needs instructions the processor lacks.
 */
#include "repair/engine/SearchKernels.h"

#include "repair/engine/Correlator.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
// The compiler's own intrinsic headers trip its uninitialised-value warnings.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace {

// ---- Portable versions: the definition every other version must match.

void PortableCoarseSums(const std::uint8_t* const* Rows, std::ptrdiff_t Advance,
                        const std::uint32_t* Rim, std::int32_t Samples, std::ptrdiff_t Row,
                        std::uint32_t* SumA, std::uint32_t* SumAA, std::uint32_t* SumAB) {
    // Each of the kCoarseLanes positions is four bytes (blue, green, red and a fourth byte that is
    // never read), one after another, so lane l reads bytes 4l..4l+2; the sums start from zero on
    // every call.
    for (std::int32_t lane = 0; lane < kCoarseLanes; ++lane)
        SumA[lane] = SumAA[lane] = SumAB[lane] = 0;
    for (std::int32_t s = 0; s < Samples; ++s) {
        // Every sample's row pointer is stepped by the same Row·Advance bytes, so all samples are
        // read at one shared offset.
        const std::uint8_t* values = Rows[s] + Row * Advance;
        // The rim sample packs blue in bits 0–7, green in 8–15 and red in 16–23, the same order as
        // the values' bytes, so channel c of a position meets channel c of the rim.
        const std::uint32_t rim[3] = {Rim[s] & 0xFF, (Rim[s] >> 8) & 0xFF, (Rim[s] >> 16) & 0xFF};
        for (std::int32_t lane = 0; lane < kCoarseLanes; ++lane)
            for (int c = 0; c < 3; ++c) {
                const std::uint32_t value = values[4 * lane + c];
                SumA[lane] += value;
                SumAA[lane] += value * value;
                // Each sample adds at most 3·255² = 195075 to SumAA or SumAB, so these sums stay
                // below 2^31 only while Samples is at most 11008.
                SumAB[lane] += value * rim[c];
            }
    }
}

void PortableCorrelations(const std::uint32_t* SumA, const std::uint32_t* SumAA,
                          const std::uint32_t* SumAB, double N, double SumB, double SumBB,
                          float* Scores) {
    // N, SumB and SumBB belong to the rim and are shared by every lane; only the window sums
    // differ per position, and each double score is narrowed to float.
    for (std::int32_t lane = 0; lane < kCoarseLanes; ++lane)
        Scores[lane] = static_cast<float>(TCorrelator::Value(
            N, SumB, double(SumA[lane]), double(SumAB[lane]), SumBB, double(SumAA[lane])));
}

void PortableFullSums(const std::uint8_t* Base, const std::int32_t* Offsets,
                      const std::uint32_t* RimBlueRed, const std::uint32_t* RimGreen,
                      std::int32_t Count, std::uint64_t& SumA, std::uint64_t& SumAA,
                      std::uint64_t& SumAB) {
    SumA = SumAA = SumAB = 0;
    for (std::int32_t s = 0; s < Count; ++s) {
        // Offsets are byte offsets from Base to each sample's pixel, whose first three bytes are
        // blue, green and red.
        const std::uint8_t* pixel = Base + Offsets[s];
        const std::uint64_t blue = pixel[0], green = pixel[1], red = pixel[2];
        SumA += blue + green + red;
        SumAA += blue * blue + green * green + red * red;
        // The rim comes pre-split as the vector versions need it: blue in the low 16 bits of
        // RimBlueRed, red in the high 16 bits, and green in RimGreen; here the sums are 64-bit.
        SumAB +=
            blue * (RimBlueRed[s] & 0xFFFF) + green * RimGreen[s] + red * (RimBlueRed[s] >> 16);
    }
}

void PortableSplitPhases(const std::uint8_t* Pixels, std::int32_t Count, std::int32_t Step,
                         std::uint8_t* Phases, std::ptrdiff_t PhaseBytes) {
    // Phase p gets pixels p, p+Step, p+2·Step and so on, written to its own block at Phases +
    // p·PhaseBytes. Example: Count 10 and Step 4 give phase 0 pixels 0, 4, 8, phase 1 pixels 1, 5,
    // 9, phase 2 pixels 2, 6 and phase 3 pixels 3, 7; with Count < Step, only Count phases get a
    // pixel.
    for (std::int32_t phase = 0; phase < std::min(Step, Count); ++phase) {
        std::uint8_t* out = Phases + phase * PhaseBytes;
        const std::uint8_t* pixel = Pixels + 3 * phase;
        std::int32_t i = phase;
        // A pixel's three bytes and the next as one word, while a next byte exists.
        for (; i < Count - 1; i += Step, pixel += 3 * Step, out += 4) {
            std::uint32_t word;
            std::memcpy(&word, pixel, 4);
            // This clears the borrowed fourth byte, the next pixel's blue (the word's top byte on
            // a little-endian processor), so each output is blue, green, red, 0.
            word &= 0x00FFFFFFu;
            std::memcpy(out, &word, 4);
        }
        // The row's last pixel, reached only in its own phase, is copied byte by byte because a
        // four-byte read there would go past the row's end.
        if (i < Count) {
            out[0] = pixel[0], out[1] = pixel[1], out[2] = pixel[2], out[3] = 0;
        }
    }
}

#if defined(__x86_64__)

// ---- Splitting rows into four column phases with byte permutes: 64 pixels (three registers)
// give 16 pixels of each phase. Each output byte comes from the first or the last two thirds
// of the input, picked by two permutes under complementary masks; the fourth bytes stay zero.
struct TSplitTables {
    alignas(64) std::uint8_t Low[4][64];  // indices into input bytes 0..127
    alignas(64) std::uint8_t High[4][64]; // indices into input bytes 64..191
    std::uint64_t LowMask[4];
    std::uint64_t HighMask[4];
};

// The tables are built at compile time, so the permute split needs no set-up at run time.
constexpr TSplitTables MakeSplitTables() {
    TSplitTables t{};
    for (int phase = 0; phase < 4; ++phase) {
        t.LowMask[phase] = t.HighMask[phase] = 0;
        for (int b = 0; b < 64; ++b) {
            // Output byte b of a phase is channel b % 4 of that phase's pixel b / 4, which is
            // input pixel 4·(b/4) + phase, hence input byte 12·(b/4) + 3·phase + channel. Example:
            // phase 3 with b = 62 gives 12·15 + 9 + 2 = 191, the last of the 192 input bytes,
            // which High indexes as 191 − 64 = 127.
            const int channel = b % 4, source = 12 * (b / 4) + 3 * phase + channel;
            t.Low[phase][b] = t.High[phase][b] = 0;
            // Fourth bytes are in neither mask, so the zero-masking permutes leave them zero.
            if (channel == 3)
                continue;
            // Input bytes 0–127 lie in registers a and b, the pair the first permute indexes.
            // Later bytes come from b and c, where index 0 is input byte 64.
            if (source < 128) {
                t.Low[phase][b] = static_cast<std::uint8_t>(source);
                t.LowMask[phase] |= std::uint64_t{1} << b;
            } else {
                t.High[phase][b] = static_cast<std::uint8_t>(source - 64);
                t.HighMask[phase] |= std::uint64_t{1} << b;
            }
        }
    }
    return t;
}

constexpr TSplitTables kSplitTables = MakeSplitTables();

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void
VbmiSplitPhases4(const std::uint8_t* Pixels, std::int32_t Count, std::uint8_t* Phases,
                 std::ptrdiff_t PhaseBytes) {
    __m512i low[4], high[4];
    for (int phase = 0; phase < 4; ++phase) {
        low[phase] = _mm512_load_si512(kSplitTables.Low[phase]);
        high[phase] = _mm512_load_si512(kSplitTables.High[phase]);
    }
    std::int32_t i = 0;
    // Each block is exactly 64 pixels, 192 bytes read as three 64-byte registers, so no load goes
    // past the row; the remaining pixels go to the portable split.
    for (; i + 64 <= Count; i += 64) {
        const std::uint8_t* in = Pixels + 3 * i;
        const __m512i a = _mm512_loadu_si512(in), b = _mm512_loadu_si512(in + 64),
                      c = _mm512_loadu_si512(in + 128);
#pragma GCC unroll 4
        for (int phase = 0; phase < 4; ++phase) {
            const __m512i first =
                _mm512_maskz_permutex2var_epi8(kSplitTables.LowMask[phase], a, low[phase], b);
            const __m512i second =
                _mm512_maskz_permutex2var_epi8(kSplitTables.HighMask[phase], b, high[phase], c);
            // 64 input pixels give 16 pixels, or 64 bytes, per phase, so the output byte offset in
            // each phase block equals the input pixel index i.
            _mm512_storeu_si512(Phases + phase * PhaseBytes + i, _mm512_or_si512(first, second));
        }
    }
    // i is a multiple of 64, hence of 4, so phase p of the remaining pixels is still phase p of
    // the row, and its output continues at byte i of each phase block.
    PortableSplitPhases(Pixels + 3 * i, Count - i, 4, Phases + i, PhaseBytes);
}

bool ProcessorHasVbmi() {
    // __builtin_cpu_init is called first so the feature test does not depend on the order in which
    // static initialisers and the runtime's own set-up run.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512vbmi");
}

// ---- Coarse sums. The values of a position are four bytes (blue, green, red, 0).

// With byte dot products: a × (a - 128) and a × (rim - 128) fit signed bytes, and adding
// 128 × Σa restores a × a and a × rim.
__attribute__((target("avx512f,avx512bw,avx512vnni"))) void
VnniCoarseSums(const std::uint8_t* const* Rows, std::ptrdiff_t Advance, const std::uint32_t* Rim,
               std::int32_t Samples, std::ptrdiff_t Row, std::uint32_t* SumA, std::uint32_t* SumAA,
               std::uint32_t* SumAB) {
    // 16 positions of four bytes fill one 64-byte register, and kGroups registers cover all
    // kCoarseLanes positions.
    constexpr int kGroups = kCoarseLanes / 16;
    const __m512i ones = _mm512_set1_epi32(0x01010101);
    const __m512i flip = _mm512_set1_epi32(int(0x80808080u));
    __m512i a[kGroups], aa[kGroups], ab[kGroups];
#pragma GCC unroll 8
    for (int g = 0; g < kGroups; ++g)
        a[g] = aa[g] = ab[g] = _mm512_setzero_si512();
    for (std::int32_t s = 0; s < Samples; ++s) {
        const std::uint8_t* values = Rows[s] + Row * Advance;
        // XOR with 0x80 on the three colour bytes turns each rim value r into the signed byte r −
        // 128 (10 becomes −118, 200 becomes 72); the fourth byte stays 0.
        const __m512i rim = _mm512_set1_epi32(int(Rim[s] ^ 0x00808080u));
#pragma GCC unroll 8
        for (int g = 0; g < kGroups; ++g) {
            const __m512i v = _mm512_loadu_si512(values + 64 * g);
            // dpbusd multiplies the unsigned bytes of v by the signed bytes of its third operand
            // and adds each lane's four products; with ones, that gives blue + green + red.
            a[g] = _mm512_dpbusd_epi32(a[g], v, ones);
            // v XOR 0x80, read as signed, is v − 128, so this adds Σ v·(v − 128); v's fourth byte
            // is 0, so the −128 there contributes nothing.
            aa[g] = _mm512_dpbusd_epi32(aa[g], v, _mm512_xor_si512(v, flip));
            ab[g] = _mm512_dpbusd_epi32(ab[g], v, rim);
        }
    }
#pragma GCC unroll 8
    for (int g = 0; g < kGroups; ++g) {
        // Adding 128·Σa (a shift by 7) turns Σ v·(v − 128) into Σ v² and Σ v·(r − 128) into Σ v·r.
        // The running sums may go negative, but 32-bit wrap-around leaves the final sums exact.
        // Example with v = 50 and r = 10: 50·(−78) + 6400 = 2500 and 50·(−118) + 6400 = 500.
        const __m512i correction = _mm512_slli_epi32(a[g], 7);
        _mm512_storeu_si512(SumA + 16 * g, a[g]);
        _mm512_storeu_si512(SumAA + 16 * g, _mm512_add_epi32(aa[g], correction));
        _mm512_storeu_si512(SumAB + 16 * g, _mm512_add_epi32(ab[g], correction));
    }
}

// Each position's two partial sums (lanes 2p and 2p + 1 of Partial's rows, Positions of them)
// summed and stored from position First on.
template <std::size_t Lanes>
void StorePairSums(const std::uint32_t (&Partial)[3][Lanes], int Positions, int First,
                   std::uint32_t* SumA, std::uint32_t* SumAA, std::uint32_t* SumAB) {
    for (int p = 0; p < Positions; ++p) {
        SumA[First + p] = Partial[0][2 * p] + Partial[0][2 * p + 1];
        SumAA[First + p] = Partial[1][2 * p] + Partial[1][2 * p + 1];
        SumAB[First + p] = Partial[2][2 * p] + Partial[2][2 * p + 1];
    }
}

// With 16-bit multiply-adds over the pairs (blue, green) and (red, 0): two partial sums per
// position, added at the end.
__attribute__((target("avx512f,avx512bw"))) void
Avx512CoarseSums(const std::uint8_t* const* Rows, std::ptrdiff_t Advance, const std::uint32_t* Rim,
                 std::int32_t Samples, std::ptrdiff_t Row, std::uint32_t* SumA,
                 std::uint32_t* SumAA, std::uint32_t* SumAB) {
    constexpr int kGroups = kCoarseLanes / 8; // 8 positions: 32 bytes: 16 partial sums
    const __m512i ones = _mm512_set1_epi16(1);
    __m512i a[kGroups], aa[kGroups], ab[kGroups];
#pragma GCC unroll 8
    for (int g = 0; g < kGroups; ++g)
        a[g] = aa[g] = ab[g] = _mm512_setzero_si512();
    for (std::int32_t s = 0; s < Samples; ++s) {
        const std::uint8_t* values = Rows[s] + Row * Advance;
        // The rim's three bytes go to 16-bit slots 0, 1 and 2 of a 64-bit pattern, with slot 3
        // zero, matching one position's four widened values; set1_epi64 repeats the pattern for
        // all eight positions.
        const std::uint64_t r = Rim[s] & 0xFF, gr = (Rim[s] >> 8) & 0xFF, b = (Rim[s] >> 16) & 0xFF;
        const __m512i rim = _mm512_set1_epi64(std::int64_t(r | gr << 16 | b << 32));
#pragma GCC unroll 8
        for (int g = 0; g < kGroups; ++g) {
            // 32 bytes widened to 16 bits hold 8 positions. madd multiplies and adds adjacent
            // pairs, giving (blue, green) and (red, 0) partial sums in two 32-bit lanes per
            // position, at most 2·255² = 130050 each per sample.
            const __m512i v = _mm512_cvtepu8_epi16(
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values + 32 * g)));
            a[g] = _mm512_add_epi32(a[g], _mm512_madd_epi16(v, ones));
            aa[g] = _mm512_add_epi32(aa[g], _mm512_madd_epi16(v, v));
            ab[g] = _mm512_add_epi32(ab[g], _mm512_madd_epi16(v, rim));
        }
    }
    // Lanes 2p and 2p + 1 of group g belong to position 8g + p; they are added only once, after
    // all samples.
    alignas(64) std::uint32_t partial[3][16];
    for (int g = 0; g < kGroups; ++g) {
        _mm512_store_si512(partial[0], a[g]);
        _mm512_store_si512(partial[1], aa[g]);
        _mm512_store_si512(partial[2], ab[g]);
        StorePairSums(partial, 8, 8 * g, SumA, SumAA, SumAB);
    }
}

__attribute__((target("avx2"))) void Avx2CoarseSums(const std::uint8_t* const* Rows,
                                                    std::ptrdiff_t Advance,
                                                    const std::uint32_t* Rim, std::int32_t Samples,
                                                    std::ptrdiff_t Row, std::uint32_t* SumA,
                                                    std::uint32_t* SumAA, std::uint32_t* SumAB) {
    // Four positions per register; the 64 positions in four passes to stay in registers.
    constexpr int kGroups = 4;
    const __m256i ones = _mm256_set1_epi16(1);
    // Each pass covers 16 positions, 64 bytes of every sample's row, and re-reads the rim; there
    // are kCoarseLanes / 16 passes.
    for (int pass = 0; pass < kCoarseLanes / (4 * kGroups); ++pass) {
        __m256i a[kGroups], aa[kGroups], ab[kGroups];
#pragma GCC unroll 8
        for (int g = 0; g < kGroups; ++g)
            a[g] = aa[g] = ab[g] = _mm256_setzero_si256();
        for (std::int32_t s = 0; s < Samples; ++s) {
            const std::uint8_t* values = Rows[s] + Row * Advance + 64 * pass;
            const std::uint64_t r = Rim[s] & 0xFF, gr = (Rim[s] >> 8) & 0xFF,
                                b = (Rim[s] >> 16) & 0xFF;
            const __m256i rim = _mm256_set1_epi64x(std::int64_t(r | gr << 16 | b << 32));
#pragma GCC unroll 8
            for (int g = 0; g < kGroups; ++g) {
                const __m256i v = _mm256_cvtepu8_epi16(
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + 16 * g)));
                a[g] = _mm256_add_epi32(a[g], _mm256_madd_epi16(v, ones));
                aa[g] = _mm256_add_epi32(aa[g], _mm256_madd_epi16(v, v));
                ab[g] = _mm256_add_epi32(ab[g], _mm256_madd_epi16(v, rim));
            }
        }
        alignas(32) std::uint32_t partial[3][8];
        for (int g = 0; g < kGroups; ++g) {
            _mm256_store_si256(reinterpret_cast<__m256i*>(partial[0]), a[g]);
            _mm256_store_si256(reinterpret_cast<__m256i*>(partial[1]), aa[g]);
            _mm256_store_si256(reinterpret_cast<__m256i*>(partial[2]), ab[g]);
            // Group g of a pass holds the four positions from 16·pass + 4g on.
            StorePairSums(partial, 4, 16 * pass + 4 * g, SumA, SumAA, SumAB);
        }
    }
}

// A pixel gathered as a 32-bit lane (blue, green, red, and a byte after them) splits into the
// 16-bit pairs (blue, red) and (green, 0); multiply-adds of such pairs give the channel sums.

__attribute__((target("avx512f,avx512bw"))) void
Avx512FullSums(const std::uint8_t* Base, const std::int32_t* Offsets,
               const std::uint32_t* RimBlueRed, const std::uint32_t* RimGreen, std::int32_t Count,
               std::uint64_t& SumA, std::uint64_t& SumAA, std::uint64_t& SumAB) {
    const __m512i lowBytes = _mm512_set1_epi32(0x00FF00FF), lowByte = _mm512_set1_epi32(0xFF);
    const __m512i ones = _mm512_set1_epi32(0x00010001);
    __m512i a = _mm512_setzero_si512(), aa = a, ab = a;
    for (std::int32_t s = 0; s < Count; s += 16) {
        // Only the last block can be partial. With Count − s = 5 the mask is 0b11111, so lanes
        // 5–15 load no offset, gather nothing, keep zero pixels and rims, and add nothing.
        const __mmask16 live =
            Count - s >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << (Count - s)) - 1);
        const __m512i offsets = _mm512_maskz_loadu_epi32(live, Offsets + s);
        // With scale 1 the offsets are in bytes; each lane reads four bytes, blue, green, red and
        // the byte after them, which the masks below discard.
        const __m512i pixels =
            _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), live, offsets, Base, 1);
        // Masking with 0x00FF00FF keeps byte 0 (blue) in the low 16 bits and byte 2 (red) in the
        // high 16 bits; green is shifted down to sit alone in the low 16 bits.
        const __m512i blueRed = _mm512_and_si512(pixels, lowBytes);
        const __m512i green = _mm512_and_si512(_mm512_srli_epi32(pixels, 8), lowByte);
        const __m512i rimBlueRed = _mm512_maskz_loadu_epi32(live, RimBlueRed + s);
        const __m512i rimGreen = _mm512_maskz_loadu_epi32(live, RimGreen + s);
        // madd with ones adds blue and red, and green is added after; the same pairing gives blue²
        // + red² + green² and blue·rimBlue + red·rimRed + green·rimGreen.
        a = _mm512_add_epi32(a, _mm512_add_epi32(_mm512_madd_epi16(blueRed, ones), green));
        aa = _mm512_add_epi32(aa, _mm512_add_epi32(_mm512_madd_epi16(blueRed, blueRed),
                                                   _mm512_madd_epi16(green, green)));
        ab = _mm512_add_epi32(ab, _mm512_add_epi32(_mm512_madd_epi16(blueRed, rimBlueRed),
                                                   _mm512_madd_epi16(green, rimGreen)));
    }
    // Each lane has summed every 16th sample in 32 bits; the lanes are widened and added into the
    // 64-bit results.
    alignas(64) std::uint32_t lanes[3][16];
    _mm512_store_si512(lanes[0], a);
    _mm512_store_si512(lanes[1], aa);
    _mm512_store_si512(lanes[2], ab);
    SumA = SumAA = SumAB = 0;
    for (int i = 0; i < 16; ++i)
        SumA += lanes[0][i], SumAA += lanes[1][i], SumAB += lanes[2][i];
}

__attribute__((target("avx2"))) void
Avx2FullSums(const std::uint8_t* Base, const std::int32_t* Offsets, const std::uint32_t* RimBlueRed,
             const std::uint32_t* RimGreen, std::int32_t Count, std::uint64_t& SumA,
             std::uint64_t& SumAA, std::uint64_t& SumAB) {
    const __m256i lowBytes = _mm256_set1_epi32(0x00FF00FF), lowByte = _mm256_set1_epi32(0xFF);
    const __m256i ones = _mm256_set1_epi32(0x00010001);
    __m256i a = _mm256_setzero_si256(), aa = a, ab = a;
    for (std::int32_t s = 0; s < Count; s += 8) {
        // AVX2 has no mask registers, so a live lane is marked by an all-ones value, whose sign
        // bit maskload and the masked gather test. Example: Count 13 with s = 8 leaves lanes 0–4
        // live.
        alignas(32) std::int32_t liveLanes[8];
        for (int i = 0; i < 8; ++i)
            liveLanes[i] = s + i < Count ? -1 : 0;
        const __m256i live = _mm256_load_si256(reinterpret_cast<const __m256i*>(liveLanes));
        const __m256i offsets = _mm256_maskload_epi32(Offsets + s, live);
        // Dead lanes keep the zero source, so, as in the AVX-512 version, they add nothing.
        const __m256i pixels = _mm256_mask_i32gather_epi32(
            _mm256_setzero_si256(), reinterpret_cast<const int*>(Base), offsets, live, 1);
        const __m256i blueRed = _mm256_and_si256(pixels, lowBytes);
        const __m256i green = _mm256_and_si256(_mm256_srli_epi32(pixels, 8), lowByte);
        const __m256i rimBlueRed =
            _mm256_maskload_epi32(reinterpret_cast<const int*>(RimBlueRed + s), live);
        const __m256i rimGreen =
            _mm256_maskload_epi32(reinterpret_cast<const int*>(RimGreen + s), live);
        a = _mm256_add_epi32(a, _mm256_add_epi32(_mm256_madd_epi16(blueRed, ones), green));
        aa = _mm256_add_epi32(aa, _mm256_add_epi32(_mm256_madd_epi16(blueRed, blueRed),
                                                   _mm256_madd_epi16(green, green)));
        ab = _mm256_add_epi32(ab, _mm256_add_epi32(_mm256_madd_epi16(blueRed, rimBlueRed),
                                                   _mm256_madd_epi16(green, rimGreen)));
    }
    alignas(32) std::uint32_t lanes[3][8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[0]), a);
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[1]), aa);
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[2]), ab);
    SumA = SumAA = SumAB = 0;
    for (int i = 0; i < 8; ++i)
        SumA += lanes[0][i], SumAA += lanes[1][i], SumAB += lanes[2][i];
}

// The correlation from exact integer sums, lane by lane, with the operations of
// TCorrelator::Value in the same order: vector and scalar arithmetic round alike.
__attribute__((target("avx512f"))) void
Avx512Correlations(const std::uint32_t* SumA, const std::uint32_t* SumAA,
                   const std::uint32_t* SumAB, double N, double SumB, double SumBB, float* Scores) {
    // The rim's variance term N·SumBB − SumB² is the same for every position, so it is computed
    // once.
    const __m512d n = _mm512_set1_pd(N), sumB = _mm512_set1_pd(SumB);
    const __m512d rimVariance = _mm512_set1_pd(N * SumBB - SumB * SumB);
    const __m512d tiny = _mm512_set1_pd(1e-10);
    for (int half = 0; half < kCoarseLanes / 8; ++half) {
        // Unsigned 32-bit sums convert to double exactly.
        const __m512d a = _mm512_cvtepu32_pd(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(SumA + 8 * half)));
        const __m512d aa = _mm512_cvtepu32_pd(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(SumAA + 8 * half)));
        const __m512d ab = _mm512_cvtepu32_pd(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(SumAB + 8 * half)));
        const __m512d variance = _mm512_sub_pd(_mm512_mul_pd(n, aa), _mm512_mul_pd(a, a));
        const __m512d d = _mm512_sqrt_pd(_mm512_mul_pd(rimVariance, variance));
        const __m512d value =
            _mm512_div_pd(_mm512_sub_pd(_mm512_mul_pd(n, ab), _mm512_mul_pd(sumB, a)), d);
        // Where |d| ≤ 1e−10 (a flat window or a flat rim), the score is 0, replacing whatever the
        // division gave.
        const __mmask8 flat = _mm512_cmp_pd_mask(_mm512_abs_pd(d), tiny, _CMP_LE_OQ);
        // Narrowing to float comes last, as does the portable version's cast.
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
    // −0.0 has only the sign bit set, so andnot with it clears that bit and gives |d| without an
    // absolute-value instruction.
    const __m256d signBit = _mm256_set1_pd(-0.0);
    for (int quarter = 0; quarter < kCoarseLanes / 4; ++quarter) {
        // The sums stay below 2^31 (see kCoarseMaxSamples): a signed conversion is exact.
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
        // blendv takes the zero where the comparison set all bits, and the value elsewhere.
        _mm_storeu_ps(Scores + 4 * quarter,
                      _mm256_cvtpd_ps(_mm256_blendv_pd(value, _mm256_setzero_pd(), flat)));
    }
}

#endif

// The level starts at the best the processor supports. Loads are relaxed because only the level
// itself is read, with no other data published alongside it. Every dispatch reads it afresh, so a
// SetKernelLevel call affects later kernel calls.
std::atomic<TKernelLevel> GLevel{SupportedKernelLevel()};

} // namespace

TKernelLevel SupportedKernelLevel() {
#if defined(__x86_64__)
    // Levels are tried from best to worst; other architectures have only the portable kernels.
    __builtin_cpu_init();
    // The VNNI level also requires AVX-512BW, which VnniCoarseSums targets as well.
    if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vnni"))
        return TKernelLevel::Avx512Vnni;
    if (__builtin_cpu_supports("avx512bw"))
        return TKernelLevel::Avx512;
    if (__builtin_cpu_supports("avx2"))
        return TKernelLevel::Avx2;
#endif
    return TKernelLevel::Portable;
}

TKernelLevel CurrentKernelLevel() {
    return GLevel.load(std::memory_order_relaxed);
}

void SetKernelLevel(TKernelLevel Level) {
    // The request is clamped to what the processor supports, so it cannot select missing
    // instructions; asking for Avx512Vnni on a processor whose best is Avx2 stores Avx2.
    GLevel = std::min(Level, SupportedKernelLevel());
}

void CoarseSums(const std::uint8_t* const* Rows, std::ptrdiff_t Advance, const std::uint32_t* Rim,
                std::int32_t Samples, std::ptrdiff_t Row, std::uint32_t* SumA, std::uint32_t* SumAA,
                std::uint32_t* SumAB) {
    // Each level picks the sums for its instruction set; default covers Portable and every build
    // that is not x86-64.
    switch (CurrentKernelLevel()) {
#if defined(__x86_64__)
    case TKernelLevel::Avx512Vnni:
        return VnniCoarseSums(Rows, Advance, Rim, Samples, Row, SumA, SumAA, SumAB);
    case TKernelLevel::Avx512:
        return Avx512CoarseSums(Rows, Advance, Rim, Samples, Row, SumA, SumAA, SumAB);
    case TKernelLevel::Avx2:
        return Avx2CoarseSums(Rows, Advance, Rim, Samples, Row, SumA, SumAA, SumAB);
#endif
    default:
        return PortableCoarseSums(Rows, Advance, Rim, Samples, Row, SumA, SumAA, SumAB);
    }
}

void CoarseCorrelations(const std::uint32_t* SumA, const std::uint32_t* SumAA,
                        const std::uint32_t* SumAB, double N, double SumB, double SumBB,
                        float* Scores) {
    // VNNI changes only the byte sums, so both AVX-512 levels share one correlation kernel.
    switch (CurrentKernelLevel()) {
#if defined(__x86_64__)
    case TKernelLevel::Avx512Vnni:
    case TKernelLevel::Avx512:
        return Avx512Correlations(SumA, SumAA, SumAB, N, SumB, SumBB, Scores);
    case TKernelLevel::Avx2:
        return Avx2Correlations(SumA, SumAA, SumAB, N, SumB, SumBB, Scores);
#endif
    default:
        return PortableCorrelations(SumA, SumAA, SumAB, N, SumB, SumBB, Scores);
    }
}

void SplitPhases(const std::uint8_t* Pixels, std::int32_t Count, std::int32_t Step,
                 std::uint8_t* Phases, std::ptrdiff_t PhaseBytes) {
#if defined(__x86_64__)
    // The VBMI test runs once, on first use; it is separate because the kernel levels do not
    // include VBMI.
    static const bool vbmi = ProcessorHasVbmi();
    // The permute split handles only Step 4 and needs level Avx512 or above, so lowering the level
    // with SetKernelLevel also turns it off.
    if (Step == 4 && vbmi && CurrentKernelLevel() >= TKernelLevel::Avx512)
        return VbmiSplitPhases4(Pixels, Count, Phases, PhaseBytes);
#endif
    PortableSplitPhases(Pixels, Count, Step, Phases, PhaseBytes);
}

void FullSums(const std::uint8_t* Base, const std::int32_t* Offsets,
              const std::uint32_t* RimBlueRed, const std::uint32_t* RimGreen, std::int32_t Count,
              std::uint64_t& SumA, std::uint64_t& SumAA, std::uint64_t& SumAB) {
    // The VNNI level has no full-sum kernel of its own and uses the AVX-512 one.
    switch (CurrentKernelLevel()) {
#if defined(__x86_64__)
    case TKernelLevel::Avx512Vnni:
    case TKernelLevel::Avx512:
        return Avx512FullSums(Base, Offsets, RimBlueRed, RimGreen, Count, SumA, SumAA, SumAB);
    case TKernelLevel::Avx2:
        return Avx2FullSums(Base, Offsets, RimBlueRed, RimGreen, Count, SumA, SumAA, SumAB);
#endif
    default:
        return PortableFullSums(Base, Offsets, RimBlueRed, RimGreen, Count, SumA, SumAA, SumAB);
    }
}
