#pragma once

#include "repair/engine/LeastSquaresMethod.h"

#include <cstdint>

// A colour surface over a grid: one fit per channel of the terms 1, i, j (and with Quadratic
// also i², j², i·j) of the cell (i, j).
class TRGBLSM {
public:
    TRGBLSM(int Capacity, bool Quadratic);

    void AddPixel(int I, int J, std::uint8_t Blue, std::uint8_t Green, std::uint8_t Red);
    // True only when all three channels were fitted.
    bool Solve();
    // The surface at (I, J), each channel clipped to 0..255 and rounded half to even.
    void Evaluate(int I, int J, std::uint8_t& Blue, std::uint8_t& Green, std::uint8_t& Red) const;
    int PixelCount() const { return FFit.RowCount(); }

private:
    void Terms(int I, int J, double* Out) const;

    bool FQuadratic;
    TLSM FFit;
    TReal1DArray FBlue, FGreen, FRed;
    TReal1DArray FCoefficients[3]; // blue, green, red
};
