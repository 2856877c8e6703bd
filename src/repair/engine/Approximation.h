#pragma once

#include "repair/engine/LSM2.h"

// A polynomial surface fitted to one value per point.
class TApproximation {
public:
    TApproximation(int Capacity, int Degree);

    // A point beyond the capacity is ignored.
    void AddPoint(double Value, double U, double V);
    int PointCount() const { return FLSM.PointCount(); }

    // False (and the surface stays 0) when there are fewer points than terms.
    bool Solve();
    // 0 everywhere until a solve succeeded.
    double Evaluate(double U, double V) const { return FLSM.Evaluate(FCoefficients, U, V); }
    const TReal1DArray& Coefficients() const { return FCoefficients; }

private:
    TLSM2 FLSM;
    TReal1DArray FValues;
    TReal1DArray FCoefficients;
};
