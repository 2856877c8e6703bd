/*
 * Fits three colour surfaces over one shared set of points: each point's three values are stored
 * per channel, and the same system solves each channel in turn.
 */
#include "repair/engine/ApproximationBGR.h"

TApproximationBGR::TApproximationBGR(int Capacity, int Degree)
    : FLSM(Capacity, Degree), FBlueCoefficients(FLSM.TermCount(), 0.0),
      FGreenCoefficients(FLSM.TermCount(), 0.0), FRedCoefficients(FLSM.TermCount(), 0.0) {
    FBlueValues.reserve(FLSM.Capacity());
    FGreenValues.reserve(FLSM.Capacity());
    FRedValues.reserve(FLSM.Capacity());
}

void TApproximationBGR::AddPoint(double Blue, double Green, double Red, double U, double V) {
    // Capping here keeps all three value lists as long as the shared point list.
    if (FLSM.PointCount() >= FLSM.Capacity())
        return;
    FLSM.AddPoint(1.0, U, V);
    FBlueValues.push_back(Blue);
    FGreenValues.push_back(Green);
    FRedValues.push_back(Red);
}

bool TApproximationBGR::Solve() {
    // All three solves run even when one fails, so no channel is skipped.
    const bool blue = FLSM.Solve(FBlueValues, FBlueCoefficients);
    const bool green = FLSM.Solve(FGreenValues, FGreenCoefficients);
    const bool red = FLSM.Solve(FRedValues, FRedCoefficients);
    return blue && green && red;
}

void TApproximationBGR::Evaluate(double U, double V, double& Red, double& Green,
                                 double& Blue) const {
    // The outputs come red first, the reverse of AddPoint's blue-first order.
    Red = FLSM.Evaluate(FRedCoefficients, U, V);
    Green = FLSM.Evaluate(FGreenCoefficients, U, V);
    Blue = FLSM.Evaluate(FBlueCoefficients, U, V);
}
