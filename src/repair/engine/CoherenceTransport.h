#pragma once

#include <cstdint>

class TRepairWindow;

// Fills the area of a window by coherence transport: pixel layer by pixel layer, in order of
// their distance from the known pixels, each pixel becomes a weighted mean of the known or
// already filled pixels within Epsilon, weighted towards those along the isophote through it
// (the direction of least change of the structure tensor of the known neighbourhood), the
// more so the more coherent the structure is. Pixels of one layer do not read each other.
struct TCoherenceOptions {
    double Epsilon = 5.0;   // neighbourhood radius
    double Mu = 25.0;       // sharpness of the weighting across the isophote
    double Sigma = 1.4;     // pre-smoothing of the channels, known pixels only
    double Rho = 4.0;       // smoothing of the structure tensor
    double GoodShare = 0.7; // share of known pixels a gradient's neighbourhood needs
};

// False when the window has no known pixel to fill from.
[[nodiscard]] bool CoherenceTransportFill(TRepairWindow& Window,
                                          const TCoherenceOptions& Options = {});
