#pragma once

#include "repair/engine/ArgumentTransfer.h"

// A least-squares fit of a polynomial surface in (u, v) to up to Capacity weighted points.
class TLSM2 {
public:
    TLSM2(int Capacity, int Degree);

    // Appends a design row; a point beyond the capacity is ignored.
    void AddPoint(double Weight, double U, double V);

    int Capacity() const { return FDesign.Rows(); }
    int PointCount() const { return FPointCount; }
    int TermCount() const { return FTransfer.TermCount(); }

    // Fits Values (one per point, in the order added) into Coefficients (TermCount of them).
    // False, with the coefficients all 0, when there are fewer points than terms or fewer
    // values than points. A numerically singular system still counts as solved: it gets
    // the minimum-norm fit.
    bool Solve(const TReal1DArray& Values, TReal1DArray& Coefficients) const;

    double Evaluate(const TReal1DArray& Coefficients, double U, double V) const {
        return FTransfer.Evaluate(Coefficients, U, V);
    }

private:
    TArgumentTransfer FTransfer;
    TReal2DArray FDesign;
    TReal1DArray FWeights;
    int FPointCount = 0;
};
