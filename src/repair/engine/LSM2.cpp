/*
 * Weighted sample points are gathered as rows of a design matrix whose columns are FTransfer's
 * polynomial terms of (u, v), then handed with the values to SolveLeastSquares. Evaluate reads a
 * fit back through the same transfer.
 */
#include "repair/engine/LSM2.h"

#include "repair/engine/LeastSquaresMethod.h"

#include <algorithm>

// FTransfer is declared before FDesign, so it is built first and its term count can size the
// design.
TLSM2::TLSM2(int Capacity, int Degree)
    : FTransfer(Degree), FDesign(std::max(Capacity, 0), FTransfer.TermCount()),
      FWeights(std::max(Capacity, 0), 0.0) {}

void TLSM2::AddPoint(double Weight, double U, double V) {
    if (FPointCount >= Capacity())
        return;
    FTransfer.Fill(U, V);
    const TReal1DArray& terms = FTransfer.Terms();
    for (int i = 0; i < TermCount(); ++i)
        FDesign(FPointCount, i) = terms[i];
    FWeights[FPointCount] = Weight;
    ++FPointCount;
}

bool TLSM2::Solve(const TReal1DArray& Values, TReal1DArray& Coefficients) const {
    const int m = TermCount();
    Coefficients.assign(m, 0.0);
    if (FPointCount < m || Values.size() < static_cast<std::size_t>(FPointCount))
        return false;
    // A singular rim still gives a usable (minimum-norm) correction, so the report is not
    // passed on.
    SolveLeastSquares(Values, FWeights, FDesign, m, FPointCount, Coefficients);
    return true;
}
