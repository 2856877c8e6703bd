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
