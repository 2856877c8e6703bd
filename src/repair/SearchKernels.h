#pragma once

#include <cstddef>
#include <cstdint>

// Grid positions summed together by the coarse search kernel.
constexpr std::int32_t kGXCoarseLanes = 64;

// Sample channels a coarse pass may have: their sums stay below 2^31.
constexpr std::int32_t kGXCoarseMaxSampleChannels = 33000;

// The correlation sums of kGXCoarseLanes neighbouring grid positions of one grid row, over
// every sample channel: the values of sample channel s for the first position are at
// Rows[s] + Row * Advance[s], one byte per position, and Rim[s] (at most 255) is the rim's
// value. Reads kGXCoarseLanes bytes at each place; all sums are exact.
void GXCoarseSums(const std::uint8_t* const* Rows, const std::ptrdiff_t* Advance,
                  const std::uint32_t* Rim, std::int32_t SampleChannels, std::ptrdiff_t Row,
                  std::uint32_t* SumA, std::uint32_t* SumAA, std::uint32_t* SumAB);

// The correlations of kGXCoarseLanes positions from their sums, each exactly as
// TCorrelator::Value computes it, rounded to single precision.
void GXCoarseCorrelations(const std::uint32_t* SumA, const std::uint32_t* SumAA,
                          const std::uint32_t* SumAB, double N, double SumB, double SumBB,
                          float* Scores);
