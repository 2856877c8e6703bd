#pragma once

#include <cstdint>
#include <limits>
#include <vector>

// Exact squared Euclidean distances on a grid of Width x Height (row by row): for every cell,
// the squared distance to the nearest cell where IsSource is non-zero; kFar where there is
// none. Linear time (lower envelopes of parabolas, rows then columns). An empty vector when the
// memory could not be had.
inline constexpr double kFar = std::numeric_limits<double>::infinity();
std::vector<double> SquaredDistanceTransform(const std::vector<std::uint8_t>& IsSource,
                                             std::int32_t Width, std::int32_t Height);
