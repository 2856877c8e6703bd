#pragma once

#include <cmath>
#include <cstdint>

// Pearson correlation of sample pairs (a: candidate value, b: rim value).
class TCorrelator {
public:
    void Reset() { *this = TCorrelator(); }
    void Add(double A, double B) {
        ++FCount;
        FSumB += B;
        FSumA += A;
        FSumAB += A * B;
        FSumBB += B * B;
        FSumAA += A * A;
    }
    double Value() const { return Value(FCount, FSumB, FSumA, FSumAB, FSumBB, FSumAA); }
    std::int32_t Count() const { return FCount; }

    // The correlation from its sums, evaluated exactly this way wherever it is computed.
    static double Value(double N, double SumB, double SumA, double SumAB, double SumBB,
                        double SumAA) {
        const double d = std::sqrt((N * SumBB - SumB * SumB) * (N * SumAA - SumA * SumA));
        if (std::fabs(d) <= 1e-10)
            return 0.0;
        return (N * SumAB - SumB * SumA) / d;
    }

private:
    std::int32_t FCount = 0;
    double FSumB = 0;
    double FSumA = 0;
    double FSumAB = 0;
    double FSumBB = 0;
    double FSumAA = 0;
};
