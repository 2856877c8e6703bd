#pragma once

#include <cstddef>
#include <vector>

using TReal1DArray = std::vector<double>;

// A row-major matrix of doubles.
class TReal2DArray {
public:
    TReal2DArray() = default;
    TReal2DArray(int Rows, int Cols) { Resize(Rows, Cols); }

    // Discards the contents: every element becomes 0. Negative sizes count as 0.
    void Resize(int Rows, int Cols);

    int Rows() const { return FRows; }
    int Cols() const { return FCols; }

    double& operator()(int Row, int Col) { return FData[Index(Row, Col)]; }
    double operator()(int Row, int Col) const { return FData[Index(Row, Col)]; }

private:
    std::size_t Index(int Row, int Col) const {
        return static_cast<std::size_t>(Row) * static_cast<std::size_t>(FCols) +
               static_cast<std::size_t>(Col);
    }

    int FRows = 0;
    int FCols = 0;
    std::vector<double> FData;
};

// The polynomial terms of a point (u, v) for a fit of degree 0..5. Every degree's set is
// symmetric in u and v, so swapping the axes never changes what a fit can express.
class TArgumentTransfer {
public:
    static constexpr int MaxDegree = 5;
    static constexpr int MaxTermCount = 10;

    // A degree outside 0..5 is clamped to that range.
    explicit TArgumentTransfer(int Degree);

    int Degree() const { return FDegree; }
    int TermCount() const { return FTermCount; }

    // Computes the term vector of (U, V): 1, u, v, u·v, u², v², u²·v, u·v², u³, v³,
    // truncated to TermCount.
    void Fill(double U, double V);
    const TReal1DArray& Terms() const { return FTerms; }

    // Σ Coefficients[i] · term[i](U, V), summed in term order. Missing coefficients count
    // as 0. Leaves Terms() alone.
    double Evaluate(const TReal1DArray& Coefficients, double U, double V) const;

private:
    void ComputeTerms(double U, double V, double* Terms) const;

    int FDegree = 0;
    int FTermCount = 1;
    TReal1DArray FTerms;
};
