#pragma once

#include <cstddef>
#include <cstdint>

// The inner loops of the candidate search, in versions for the processor's vector units. Every
// version computes the same exact integer sums; the correlations are rounded as
// TCorrelator::Value rounds them.

// Instruction sets a kernel may use, in ascending order.
enum class TKernelLevel { Portable, Avx2, Avx512, Avx512Vnni };

// The best level this processor runs.
TKernelLevel SupportedKernelLevel();
// The level in use: the supported one unless lowered (to test the other versions).
TKernelLevel CurrentKernelLevel();
// Uses at most Level (never more than the processor runs).
void SetKernelLevel(TKernelLevel Level);

// Grid positions summed together by the coarse kernel.
constexpr std::int32_t kCoarseLanes = 64;
// Samples one coarse call may take: its sums stay below 2^31.
constexpr std::int32_t kCoarseMaxSamples = 11000;

// The correlation sums of kCoarseLanes neighbouring grid positions of one grid row over
// Samples samples. The picture values of sample s for the first position are at
// Rows[s] + Row * Advance, four bytes per position (blue, green, red, 0); Rim[s] holds the
// rim's colour in the same order, blue | green << 8 | red << 16. Reads 4 × kCoarseLanes bytes at
// each place.
void CoarseSums(const std::uint8_t* const* Rows, std::ptrdiff_t Advance, const std::uint32_t* Rim,
                std::int32_t Samples, std::ptrdiff_t Row, std::uint32_t* SumA, std::uint32_t* SumAA,
                std::uint32_t* SumAB);

// The correlations of kCoarseLanes positions from their sums, rounded to single precision.
void CoarseCorrelations(const std::uint32_t* SumA, const std::uint32_t* SumAA,
                        const std::uint32_t* SumAB, double N, double SumB, double SumBB,
                        float* Scores);

// Spreads Count pixels of a picture row (blue, green, red) over Step column phases: pixel i
// goes to Phases + (i % Step) * PhaseBytes + (i / Step) * 4 as blue, green, red, 0.
void SplitPhases(const std::uint8_t* Pixels, std::int32_t Count, std::int32_t Step,
                 std::uint8_t* Phases, std::ptrdiff_t PhaseBytes);

// Samples a full-rim kernel takes: its 32-bit lane sums stay exact up to this many.
constexpr std::int32_t kFullMaxSamples = 100000;

// The correlation sums of one position over Count samples: sample s is the pixel (blue,
// green, red) at Base + Offsets[s], compared with the rim colour RimBlueRed[s] (blue in the low
// 16 bits, red in the high) and RimGreen[s]. Reads four bytes at each pixel: the caller makes
// sure the byte after the last one is readable.
void FullSums(const std::uint8_t* Base, const std::int32_t* Offsets,
              const std::uint32_t* RimBlueRed, const std::uint32_t* RimGreen, std::int32_t Count,
              std::uint64_t& SumA, std::uint64_t& SumAA, std::uint64_t& SumAB);
