#pragma once

#include "repair/engine/LSM2.h"

// Three polynomial surfaces over the same points, one per colour channel.
class TApproximationBGR {
public:
    TApproximationBGR(int Capacity, int Degree);

    // A point beyond the capacity is ignored.
    void AddPoint(double Blue, double Green, double Red, double U, double V);
    int PointCount() const { return FLSM.PointCount(); }

    // True only when all three channels were solved; otherwise every surface stays 0.
    bool Solve();
    // 0 in every channel until a solve succeeded.
    void Evaluate(double U, double V, double& Red, double& Green, double& Blue) const;

private:
    TLSM2 FLSM;
    TReal1DArray FBlueValues;
    TReal1DArray FGreenValues;
    TReal1DArray FRedValues;
    TReal1DArray FBlueCoefficients;
    TReal1DArray FGreenCoefficients;
    TReal1DArray FRedCoefficients;
};
