/*
 * Gathers points and their values for one least-squares fit, then solves for the coefficients that
 * Evaluate reads.
 */
#include "repair/engine/Approximation.h"

TApproximation::TApproximation(int Capacity, int Degree)
    : FLSM(Capacity, Degree), FCoefficients(FLSM.TermCount(), 0.0) {
    FValues.reserve(FLSM.Capacity());
}

void TApproximation::AddPoint(double Value, double U, double V) {
    // Stops both lists together, so values and points stay paired.
    if (FLSM.PointCount() >= FLSM.Capacity())
        return;
    FLSM.AddPoint(1.0, U, V);
    FValues.push_back(Value);
}

bool TApproximation::Solve() {
    return FLSM.Solve(FValues, FCoefficients);
}
