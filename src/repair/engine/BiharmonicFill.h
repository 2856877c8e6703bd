#pragma once

#include <cstdint>

class TRepairWindow;

// Fills the area of a window with the smoothest surface its surroundings allow: per channel,
// the values that minimise the sum of squared discrete Laplacians (the biharmonic equation),
// with the known pixels as boundary values, by conjugate gradients started from the window's
// current colours. Pixels of other damaged areas next to the area are solved for too but not
// kept; Laplacians that would read other damaged pixels farther out are left out.
// False when the window has no known pixel.
[[nodiscard]] bool BiharmonicFill(TRepairWindow& Window, std::int32_t MaxIterations = 2000);
