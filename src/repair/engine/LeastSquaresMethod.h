#pragma once

#include "repair/engine/ArgumentTransfer.h"

// Weighted linear least squares: finds the M coefficients C minimising
// Σₖ (W[k] · (Y[k] − Σᵢ C[i] · F(k, i)))² over the first N rows of F (N × M or larger).
// The normal equations are solved through a singular value decomposition, so a singular
// system still gets an answer: the minimum-norm solution, with singular values at or below
// M · σmax · 5e-16 taken as 0, and the result false. False with C all zeros when the
// decomposition does not converge, the arrays are smaller than M and N say, or the answer is
// not finite. C always ends up with M elements.
bool SolveLeastSquares(const TReal1DArray& Y, const TReal1DArray& W, const TReal2DArray& F, int M,
                       int N, TReal1DArray& C);

// A least-squares fit built row by row: each row is its terms, a weight and (set at once for
// all rows) a value; Solve fits the coefficients with SolveLeastSquares.
class TLSM {
public:
    // Room for Capacity rows of TermCount terms.
    TLSM(int Capacity, int TermCount);

    void Clear() { FRows = 0; }
    // Rows beyond the capacity are dropped.
    void AddRow(const double* Terms, double Weight);
    void SetValues(const TReal1DArray& Values) { FValues = Values; }
    bool Solve();
    const TReal1DArray& Coefficients() const { return FCoefficients; }
    int RowCount() const { return FRows; }
    int TermCount() const { return FTerms; }

private:
    int FCapacity;
    int FTerms;
    int FRows = 0;
    TReal2DArray FDesign;
    TReal1DArray FWeights;
    TReal1DArray FValues;
    TReal1DArray FCoefficients;
};
