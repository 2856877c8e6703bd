/*
 * Computes MulDiv in 64 bits, so A × B cannot overflow before the division.
 */
#include "gxl/core/GXTypes.h"

#include <limits>

std::int32_t MulDiv(std::int32_t A, std::int32_t B, std::int32_t C) {
    if (C == 0)
        return -1;
    const std::int64_t product = std::int64_t{A} * B;
    const std::int64_t divisor = C;
    std::int64_t quotient = product / divisor;
    const std::int64_t remainder = product % divisor;
    // |remainder| * 2 >= |divisor|: round away from zero.
    const std::int64_t twice = (remainder < 0 ? -remainder : remainder) * 2;
    // For example, 7 × 1 / 2 gives quotient 3, remainder 1, twice 2 ≥ 2, so 4; −7 / 2 gives −3
    // with remainder −1, and the signs differ, so −4.
    if (twice >= (divisor < 0 ? -divisor : divisor))
        quotient += (product < 0) == (divisor < 0) ? 1 : -1;
    if (quotient < std::numeric_limits<std::int32_t>::min() ||
        quotient > std::numeric_limits<std::int32_t>::max())
        return -1;
    return static_cast<std::int32_t>(quotient);
}
