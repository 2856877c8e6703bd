/*
 * Builds the polynomial term vector of a point for a fit of degree 0..5 and sums coefficients
 * against it; TReal2DArray is a zero-filled row-major matrix.
 */
#include "repair/engine/ArgumentTransfer.h"

#include <algorithm>
#include <array>

void TReal2DArray::Resize(int Rows, int Cols) {
    FRows = std::max(Rows, 0);
    FCols = std::max(Cols, 0);
    FData.assign(static_cast<std::size_t>(FRows) * static_cast<std::size_t>(FCols), 0.0);
}

namespace {

// Terms per degree. Degree 2 keeps 1, u, v and u·v; degree 3 adds u² and v².
constexpr std::array<int, TArgumentTransfer::MaxDegree + 1> TermCounts = {1, 3, 4, 6, 8, 10};

} // namespace

TArgumentTransfer::TArgumentTransfer(int Degree)
    : FDegree(std::clamp(Degree, 0, MaxDegree)), FTermCount(TermCounts[FDegree]),
      FTerms(FTermCount, 0.0) {}

void TArgumentTransfer::ComputeTerms(double U, double V, double* Terms) const {
    const std::array<double, MaxTermCount> all = {
        1.0, U, V, U * V, U * U, V * V, U * U * V, U * V * V, U * U * U, V * V * V};
    std::copy_n(all.begin(), FTermCount, Terms);
}

void TArgumentTransfer::Fill(double U, double V) {
    ComputeTerms(U, V, FTerms.data());
}

double TArgumentTransfer::Evaluate(const TReal1DArray& Coefficients, double U, double V) const {
    std::array<double, MaxTermCount> terms{};
    ComputeTerms(U, V, terms.data());
    // Extra coefficients are ignored, and missing ones add nothing.
    const int count = std::min(FTermCount, static_cast<int>(Coefficients.size()));
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += Coefficients[i] * terms[i];
    return sum;
}
