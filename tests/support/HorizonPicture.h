#pragma once

// A picture with a tilted horizon, and the measure of an edge's slope, for straightening.
#include "gxl/core/GXPixels.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace fixtures {

// The edge's height at X in a W × H picture whose horizon runs through the middle at Degrees
// (y down).
inline double HorizonAt(int W, int H, double Degrees, double X) {
    return H / 2.0 + (X - W / 2.0) * std::tan(Degrees * std::numbers::pi / 180);
}

// Dark above the horizon, light below, the edge's pixels covered in proportion (4 × 4 samples).
inline void Horizon(int W, int H, double Degrees, TGXPixels& P) {
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            int below = 0;
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    below += y + (j + 0.5) / 4 > HorizonAt(W, H, Degrees, x + (i + 0.5) / 4);
            const auto v = std::uint8_t(40 + (200 - 40) * below / 16);
            P.Pixel(x, y) = {v, v, v};
        }
}

inline void Horizon(int W, int H, double Degrees, TGXPixelBuffer& P) {
    ASSERT_TRUE(P.SetFormatAndBounds(fmtBGR24, {0, 0, W, H}));
    Horizon(W, H, Degrees, static_cast<TGXPixels&>(P));
}

// The edge's slope in degrees: in every column (but 10 at each side) the point where the grey
// crosses half way from the top, fitted by least squares.
inline double EdgeAngle(const TGXPixels& P) {
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int n = 0;
    for (int x = 10; x < P.Width() - 10; ++x)
        for (int y = 1; y < P.Height(); ++y) {
            const double a = P.Pixel(x, y - 1).G, b = P.Pixel(x, y).G;
            if (a < 120 && b >= 120) {
                const double at = y - 1 + (120 - a) / (b - a);
                sx += x, sy += at, sxx += double(x) * x, sxy += x * at, ++n;
                break;
            }
        }
    EXPECT_GT(n, P.Width() / 2) << "the edge is not found";
    if (n < 2)
        return 90;
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    return std::atan(slope) * 180 / std::numbers::pi;
}

} // namespace fixtures
