#include "repair/engine/LeastSquaresMethod.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

constexpr int MaxSweeps = 30;
constexpr double SingularFactor = 5e-16;

// √(a² + b²) without overflow or destructive underflow.
double Hypot(double A, double B) {
    const double absA = std::fabs(A);
    const double absB = std::fabs(B);
    const double big = std::max(absA, absB);
    if (big == 0.0)
        return 0.0;
    const double ratio = std::min(absA, absB) / big;
    return big * std::sqrt(1.0 + ratio * ratio);
}

// True when X is negligible next to Norm in double precision.
bool Negligible(double X, double Norm) {
    return std::fabs(X) + Norm == Norm;
}

// Decomposes the square matrix A (N × N) into U · diag(S) · Vᵀ: Householder reduction to
// upper bidiagonal form, then implicit-shift QR sweeps on the bidiagonal. A is overwritten by
// U. False when a singular value needs more than MaxSweeps sweeps (or the input is not
// finite), in which case the outputs are meaningless.
bool DecomposeSingularValues(TReal2DArray& A, TReal1DArray& S, TReal2DArray& V) {
    const int n = A.Rows();
    S.assign(n, 0.0);
    V.Resize(n, n);
    TReal1DArray super(n, 0.0); // super-diagonal of the bidiagonal form, super[0] unused

    // Householder reduction: left reflections clear columns below the diagonal, right ones
    // clear rows right of the super-diagonal.
    double g = 0.0;
    double scale = 0.0;
    double norm = 0.0;
    int l = 0;
    for (int i = 0; i < n; ++i) {
        l = i + 1;
        super[i] = scale * g;
        g = 0.0;
        scale = 0.0;
        for (int k = i; k < n; ++k)
            scale += std::fabs(A(k, i));
        if (scale != 0.0) {
            double s = 0.0;
            for (int k = i; k < n; ++k) {
                A(k, i) /= scale;
                s += A(k, i) * A(k, i);
            }
            const double f = A(i, i);
            g = -std::copysign(std::sqrt(s), f);
            const double h = f * g - s;
            A(i, i) = f - g;
            for (int j = l; j < n; ++j) {
                double dot = 0.0;
                for (int k = i; k < n; ++k)
                    dot += A(k, i) * A(k, j);
                const double factor = dot / h;
                for (int k = i; k < n; ++k)
                    A(k, j) += factor * A(k, i);
            }
            for (int k = i; k < n; ++k)
                A(k, i) *= scale;
        }
        S[i] = scale * g;

        g = 0.0;
        scale = 0.0;
        if (i != n - 1) {
            for (int k = l; k < n; ++k)
                scale += std::fabs(A(i, k));
            if (scale != 0.0) {
                double s = 0.0;
                for (int k = l; k < n; ++k) {
                    A(i, k) /= scale;
                    s += A(i, k) * A(i, k);
                }
                const double f = A(i, l);
                g = -std::copysign(std::sqrt(s), f);
                const double h = f * g - s;
                A(i, l) = f - g;
                for (int k = l; k < n; ++k)
                    super[k] = A(i, k) / h;
                for (int j = l; j < n; ++j) {
                    double dot = 0.0;
                    for (int k = l; k < n; ++k)
                        dot += A(j, k) * A(i, k);
                    for (int k = l; k < n; ++k)
                        A(j, k) += dot * super[k];
                }
                for (int k = l; k < n; ++k)
                    A(i, k) *= scale;
            }
        }
        norm = std::max(norm, std::fabs(S[i]) + std::fabs(super[i]));
    }

    // Right-hand reflections into V.
    for (int i = n - 1; i >= 0; --i) {
        if (i < n - 1) {
            if (g != 0.0) {
                // Two divisions rather than one product keep a tiny A(i, l) from underflowing.
                for (int j = l; j < n; ++j)
                    V(j, i) = (A(i, j) / A(i, l)) / g;
                for (int j = l; j < n; ++j) {
                    double dot = 0.0;
                    for (int k = l; k < n; ++k)
                        dot += A(i, k) * V(k, j);
                    for (int k = l; k < n; ++k)
                        V(k, j) += dot * V(k, i);
                }
            }
            for (int j = l; j < n; ++j) {
                V(i, j) = 0.0;
                V(j, i) = 0.0;
            }
        }
        V(i, i) = 1.0;
        g = super[i];
        l = i;
    }

    // Left-hand reflections into U, in place of A.
    for (int i = n - 1; i >= 0; --i) {
        l = i + 1;
        g = S[i];
        for (int j = l; j < n; ++j)
            A(i, j) = 0.0;
        if (g != 0.0) {
            g = 1.0 / g;
            for (int j = l; j < n; ++j) {
                double dot = 0.0;
                for (int k = l; k < n; ++k)
                    dot += A(k, i) * A(k, j);
                const double factor = (dot / A(i, i)) * g;
                for (int k = i; k < n; ++k)
                    A(k, j) += factor * A(k, i);
            }
            for (int j = i; j < n; ++j)
                A(j, i) *= g;
        } else {
            for (int j = i; j < n; ++j)
                A(j, i) = 0.0;
        }
        A(i, i) += 1.0;
    }

    // Diagonalise the bidiagonal form, one singular value at a time from the bottom.
    for (int k = n - 1; k >= 0; --k) {
        for (int sweep = 0;; ++sweep) {
            // Find the top l of the unreduced block ending at k. super[0] is always 0, so the
            // search stops at l = 0 even when the norm is not finite.
            bool cancel = true;
            int top = k;
            for (; top >= 0; --top) {
                if (top == 0 || Negligible(super[top], norm)) {
                    cancel = false;
                    break;
                }
                if (Negligible(S[top - 1], norm))
                    break;
            }
            if (cancel) {
                // S[top - 1] is negligible: chase super[top] out with left rotations.
                const int above = top - 1;
                double c = 0.0;
                double s = 1.0;
                for (int i = top; i <= k; ++i) {
                    const double f = s * super[i];
                    super[i] = c * super[i];
                    if (Negligible(f, norm))
                        break;
                    const double d = S[i];
                    double h = Hypot(f, d);
                    S[i] = h;
                    h = 1.0 / h;
                    c = d * h;
                    s = -f * h;
                    for (int j = 0; j < n; ++j) {
                        const double y = A(j, above);
                        const double z = A(j, i);
                        A(j, above) = y * c + z * s;
                        A(j, i) = z * c - y * s;
                    }
                }
            }

            const double z = S[k];
            if (top == k) {
                // Converged: singular values are kept non-negative.
                if (z < 0.0) {
                    S[k] = -z;
                    for (int j = 0; j < n; ++j)
                        V(j, k) = -V(j, k);
                }
                break;
            }
            if (sweep == MaxSweeps)
                return false;

            // Shift from the bottom 2 × 2 minor.
            double x = S[top];
            double y = S[k - 1];
            double g2 = super[k - 1];
            double h = super[k];
            double f = ((y - z) * (y + z) + (g2 - h) * (g2 + h)) / (2.0 * h * y);
            g2 = Hypot(f, 1.0);
            f = ((x - z) * (x + z) + h * ((y / (f + std::copysign(g2, f))) - h)) / x;

            // One QR sweep by Givens rotations.
            double c = 1.0;
            double s = 1.0;
            for (int j = top; j < k; ++j) {
                const int i = j + 1;
                g2 = super[i];
                y = S[i];
                h = s * g2;
                g2 = c * g2;
                double r = Hypot(f, h);
                super[j] = r;
                c = f / r;
                s = h / r;
                f = x * c + g2 * s;
                g2 = g2 * c - x * s;
                h = y * s;
                y *= c;
                for (int row = 0; row < n; ++row) {
                    const double a = V(row, j);
                    const double b = V(row, i);
                    V(row, j) = a * c + b * s;
                    V(row, i) = b * c - a * s;
                }
                r = Hypot(f, h);
                S[j] = r;
                if (r != 0.0) {
                    r = 1.0 / r;
                    c = f * r;
                    s = h * r;
                }
                f = c * g2 + s * y;
                x = c * y - s * g2;
                for (int row = 0; row < n; ++row) {
                    const double a = A(row, j);
                    const double b = A(row, i);
                    A(row, j) = a * c + b * s;
                    A(row, i) = b * c - a * s;
                }
            }
            super[top] = 0.0;
            super[k] = f;
            S[k] = x;
        }
    }
    return true;
}

} // namespace

bool SolveLeastSquares(const TReal1DArray& Y, const TReal1DArray& W, const TReal2DArray& F, int M,
                       int N, TReal1DArray& C) {
    const int m = std::max(M, 0);
    C.assign(m, 0.0);
    if (m == 0 || N < 0 || F.Cols() < m || F.Rows() < N || Y.size() < static_cast<std::size_t>(N) ||
        W.size() < static_cast<std::size_t>(N))
        return false;

    // Normal equations A·c = b.
    TReal2DArray a(m, m);
    TReal1DArray b(m, 0.0);
    for (int k = 0; k < N; ++k) {
        const double w2 = W[k] * W[k];
        for (int i = 0; i < m; ++i) {
            const double wf = w2 * F(k, i);
            for (int j = 0; j < m; ++j)
                a(i, j) += wf * F(k, j);
            b[i] += wf * Y[k];
        }
    }

    TReal1DArray s;
    TReal2DArray v;
    if (!DecomposeSingularValues(a, s, v))
        return false;

    const double largest = *std::max_element(s.begin(), s.end());
    const double threshold = m * largest * SingularFactor;
    bool regular = true;
    // c = V · diag(1/s) · Uᵀ · b, with the negligible singular values dropped.
    TReal1DArray projected(m, 0.0);
    for (int j = 0; j < m; ++j) {
        if (!(s[j] > threshold)) {
            regular = false;
            continue;
        }
        double dot = 0.0;
        for (int i = 0; i < m; ++i)
            dot += a(i, j) * b[i];
        projected[j] = dot / s[j];
    }
    for (int i = 0; i < m; ++i) {
        double sum = 0.0;
        for (int j = 0; j < m; ++j)
            sum += v(i, j) * projected[j];
        if (!std::isfinite(sum)) {
            C.assign(m, 0.0);
            return false;
        }
        C[i] = sum;
    }
    return regular;
}

TLSM::TLSM(int Capacity, int TermCount)
    : FCapacity(std::max(Capacity, 0)), FTerms(std::max(TermCount, 1)), FDesign(FCapacity, FTerms),
      FWeights(std::size_t(FCapacity), 0.0), FCoefficients(std::size_t(FTerms), 0.0) {}

void TLSM::AddRow(const double* Terms, double Weight) {
    if (FRows >= FCapacity)
        return;
    for (int i = 0; i < FTerms; ++i)
        FDesign(FRows, i) = Terms[i];
    FWeights[std::size_t(FRows)] = Weight;
    ++FRows;
}

bool TLSM::Solve() {
    if (FRows == 0 || FValues.size() < std::size_t(FRows))
        return false;
    return SolveLeastSquares(FValues, FWeights, FDesign, FTerms, FRows, FCoefficients);
}
