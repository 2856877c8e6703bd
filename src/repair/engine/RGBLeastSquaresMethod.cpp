/*
 * Fits a colour surface to sampled pixels. Each added pixel becomes one row of polynomial terms in
 * a single least-squares fit, and its three channel values are stored in separate arrays. Solve
 * reuses that one system for blue, green and red in turn, swapping only the values. Evaluate sums
 * each channel's coefficients against the same terms, so every AddPixel call belongs before Solve,
 * and Solve before Evaluate.
 */
#include "repair/engine/RGBLeastSquaresMethod.h"

#include <algorithm>
#include <cmath>

TRGBLSM::TRGBLSM(int Capacity, bool Quadratic)
    : FQuadratic(Quadratic), FFit(Capacity, Quadratic ? 6 : 3) {
    for (TReal1DArray* channel : {&FBlue, &FGreen, &FRed})
        channel->reserve(std::size_t(std::max(Capacity, 0)));
}

void TRGBLSM::Terms(int I, int J, double* Out) const {
    Out[0] = 1;
    Out[1] = I;
    Out[2] = J;
    if (FQuadratic) {
        Out[3] = double(I) * I;
        Out[4] = double(J) * J;
        Out[5] = double(I) * J;
    }
}

void TRGBLSM::AddPixel(int I, int J, std::uint8_t Blue, std::uint8_t Green, std::uint8_t Red) {
    const int before = FFit.RowCount();
    double terms[6];
    Terms(I, J, terms);
    FFit.AddRow(terms, 1.0);
    // An unchanged row count means the fit took no row, so the channel values are skipped too and
    // stay aligned with the rows.
    if (FFit.RowCount() == before)
        return; // full
    FBlue.push_back(Blue);
    FGreen.push_back(Green);
    FRed.push_back(Red);
}

bool TRGBLSM::Solve() {
    bool solved = true;
    const TReal1DArray* values[3] = {&FBlue, &FGreen, &FRed};
    for (int c = 0; c < 3; ++c) {
        FFit.SetValues(*values[c]);
        // Every channel is solved even after an earlier one fails, and solved turns false if any
        // of them did.
        solved = FFit.Solve() && solved;
        FCoefficients[c] = FFit.Coefficients();
    }
    return solved;
}

void TRGBLSM::Evaluate(int I, int J, std::uint8_t& Blue, std::uint8_t& Green,
                       std::uint8_t& Red) const {
    double terms[6];
    Terms(I, J, terms);
    std::uint8_t* out[3] = {&Blue, &Green, &Red};
    for (int c = 0; c < 3; ++c) {
        double value = 0;
        for (int t = 0; t < FFit.TermCount(); ++t)
            value += FCoefficients[c][std::size_t(t)] * terms[t];
        *out[c] = static_cast<std::uint8_t>(std::nearbyint(std::clamp(value, 0.0, 255.0)));
    }
}
