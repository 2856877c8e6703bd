/*
 * Tests the least-squares tools behind rim fitting. TArgumentTransfer turns a (u, v) place into
 * polynomial terms for a degree. SolveLeastSquares solves a weighted system over a row-per-point
 * term matrix and reports failure on rank loss, too few points or unusable input, still leaving a
 * coefficient vector of the requested size. TLSM2, TApproximation and TApproximationBGR collect
 * points, then solve and evaluate. Their checks cover capacity limits, zero results before or
 * without a solution, and each colour channel fitted separately. A fixed pseudo-random sequence
 * and a ring of places supply reproducible inputs.
 */
#include "repair/engine/Approximation.h"
#include "repair/engine/ApproximationBGR.h"
#include "repair/engine/ArgumentTransfer.h"
#include "repair/engine/LSM2.h"
#include "repair/engine/LeastSquaresMethod.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <utility>
#include <vector>

namespace {

// A small deterministic generator: the same data on every platform.
class TSequence {
public:
    // The state wraps modulo 2⁶⁴. Its top 53 bits divided by 2⁵³ give a value in [0, 1), which is
    // then mapped to [−1, 1).
    double Next() {
        FState = FState * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(FState >> 11) / 9007199254740992.0 * 2.0 - 1.0;
    }

private:
    // A fixed seed, so every run draws the same values.
    std::uint64_t FState = 12345;
};

// The (row, column) places of a ring around the centre of a Size × Size square, as the
// rim of a round defect lies in its rectangle.
std::vector<std::pair<int, int>> Ring(int Size) {
    // Keeps places whose distance from the centre lies in (outer − 1.5, outer]. For Size 25 the
    // centre is 12 and the band is (11, 12.5].
    std::vector<std::pair<int, int>> places;
    const double centre = (Size - 1) / 2.0;
    const double outer = Size / 2.0;
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x) {
            const double r = std::hypot(x - centre, y - centre);
            if (r <= outer && r > outer - 1.5)
                places.emplace_back(y, x);
        }
    return places;
}

bool AllFinite(const TReal1DArray& Values) {
    for (double v : Values)
        if (!std::isfinite(v))
            return false;
    return true;
}

TEST(ArgumentTransfer, TermsFollowTheDegreeTable) {
    // Terms of (u, v) = (2, 3): 1, u, v, uv, u², v², u²v, uv², u³, v³.
    const std::vector<double> all = {1, 2, 3, 6, 4, 9, 12, 18, 8, 27};
    // The term count does not grow as a full triangle: degree 2 adds only uv, then each degree
    // adds two terms. Degrees −1 and 9 give the counts of degrees 0 and 5, so out-of-range degrees
    // act as the ends of the table.
    const std::vector<std::pair<int, int>> cases = {{0, 1}, {1, 3},  {2, 4},  {3, 6},
                                                    {4, 8}, {5, 10}, {-1, 1}, {9, 10}};
    for (const auto& [degree, count] : cases) {
        SCOPED_TRACE(degree);
        TArgumentTransfer transfer(degree);
        ASSERT_EQ(transfer.TermCount(), count);
        transfer.Fill(2, 3);
        EXPECT_EQ(transfer.Terms(), TReal1DArray(all.begin(), all.begin() + count));

        TReal1DArray coefficients;
        double expected = 0;
        // Coefficients 1, 2, 3, … make the expected value a plain dot product; for degree 1 that
        // is 1·1 + 2·2 + 3·3 = 14.
        for (int i = 0; i < count; ++i) {
            coefficients.push_back(i + 1);
            expected += (i + 1) * all[i];
        }
        EXPECT_EQ(transfer.Evaluate(coefficients, 2, 3), expected);
    }
}

TEST(SolveLeastSquares, RecoversAnExactPolynomialOfEveryDegree) {
    for (int degree = 0; degree <= 5; ++degree) {
        SCOPED_TRACE(degree);
        TArgumentTransfer transfer(degree);
        const int m = transfer.TermCount();
        TReal1DArray truth;
        for (int i = 0; i < m; ++i)
            truth.push_back((i % 2 ? -0.5 : 1.0) * (i + 1));

        // A 7 × 7 grid gives 49 points, more than the 10 terms of the largest degree. The truth
        // coefficients alternate in sign (1, −1, 3, −2, …), so a dropped term shows.
        TReal2DArray f(49, m);
        TReal1DArray y, w;
        int k = 0;
        for (int u = -3; u <= 3; ++u)
            for (int v = -3; v <= 3; ++v, ++k) {
                transfer.Fill(u, v);
                for (int i = 0; i < m; ++i)
                    f(k, i) = transfer.Terms()[i];
                y.push_back(transfer.Evaluate(truth, u, v));
                w.push_back(1.0);
            }

        TReal1DArray c;
        // The arguments are values, weights, the term matrix, term count, point count and the
        // output coefficients.
        EXPECT_TRUE(SolveLeastSquares(y, w, f, m, k, c));
        ASSERT_EQ(c.size(), truth.size());
        for (int i = 0; i < m; ++i)
            EXPECT_NEAR(c[i], truth[i], 1e-9) << i;
    }
}

TEST(SolveLeastSquares, WeightsCountSquared) {
    // Three readings of a constant: 0 with weight 1, 10 with weight 2, 1000 with weight 0.
    TReal2DArray f(3, 1);
    f(0, 0) = f(1, 0) = f(2, 0) = 1;
    TReal1DArray c;
    // Weight 0 takes the 1000 out of the fit entirely.
    EXPECT_TRUE(SolveLeastSquares({0, 10, 1000}, {1, 2, 0}, f, 1, 3, c));
    ASSERT_EQ(c.size(), 1u);
    EXPECT_NEAR(c[0], 8.0, 1e-12); // (1·0 + 4·10) / 5
}

TEST(SolveLeastSquares, PointsOnOneLineGiveTheMinimumNormSolution) {
    // Terms 1, u, v at u = v = t with y = 2 + 3t: u and v can't be told apart, and of all
    // exact fits the one with the smallest norm splits the slope evenly.
    TArgumentTransfer transfer(1);
    TReal2DArray f(5, 3);
    TReal1DArray y, w;
    for (int t = 0; t < 5; ++t) {
        transfer.Fill(t, t);
        for (int i = 0; i < 3; ++i)
            f(t, i) = transfer.Terms()[i];
        y.push_back(2 + 3 * t);
        w.push_back(1);
    }
    TReal1DArray c;
    // The system is singular, so the call reports false yet still fills c with the minimum-norm
    // fit.
    EXPECT_FALSE(SolveLeastSquares(y, w, f, 3, 5, c));
    ASSERT_EQ(c.size(), 3u);
    EXPECT_NEAR(c[0], 2.0, 1e-9);
    EXPECT_NEAR(c[1], 1.5, 1e-9);
    EXPECT_NEAR(c[2], 1.5, 1e-9);
}

TEST(SolveLeastSquares, TooFewPointsGiveAFiniteAnswerOfTheRightSize) {
    TSequence random;
    for (int m = 1; m <= 10; ++m)
        for (int n = 0; n <= 12; ++n) {
            SCOPED_TRACE(testing::Message() << "m=" << m << " n=" << n);
            TReal2DArray f(n, m);
            TReal1DArray y(n), w(n, 1.0);
            for (int k = 0; k < n; ++k) {
                y[k] = 100 * random.Next();
                for (int i = 0; i < m; ++i)
                    f(k, i) = 10 * random.Next();
            }
            // c starts with a stale element to show it is resized to m.
            TReal1DArray c = {42};
            const bool solved = SolveLeastSquares(y, w, f, m, n, c);
            ASSERT_EQ(c.size(), static_cast<std::size_t>(m));
            EXPECT_TRUE(AllFinite(c));
            // With fewer points than terms the call always reports false; with no points every
            // coefficient is 0.
            if (n < m) {
                EXPECT_FALSE(solved);
            }
            if (n == 0) {
                EXPECT_EQ(c, TReal1DArray(m, 0.0));
            }
            // With as many points as terms a random system is solved exactly.
            if (n == m && solved) {
                for (int k = 0; k < n; ++k) {
                    double fit = 0;
                    for (int i = 0; i < m; ++i)
                        fit += c[i] * f(k, i);
                    EXPECT_NEAR(fit, y[k], 1e-6 * (1 + std::fabs(y[k])));
                }
            }
        }
}

// Each case must fail and leave m zeros. The matrix is 4 × 2, so 5 rows or 3 terms overrun it,
// three values cannot cover four rows, and NaN or infinity makes the data unusable.
TEST(SolveLeastSquares, RejectsUnusableInputWithZeros) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    TReal2DArray f(4, 2);
    for (int k = 0; k < 4; ++k) {
        f(k, 0) = 1;
        f(k, 1) = k;
    }
    struct TCase {
        const char* Name;
        TReal1DArray Y, W;
        int M, N;
    };
    const std::vector<TCase> cases = {
        {"NaN value", {1, nan, 3, 4}, {1, 1, 1, 1}, 2, 4},
        {"infinite weight", {1, 2, 3, 4}, {1, inf, 1, 1}, 2, 4},
        {"more rows than the matrix", {1, 2, 3, 4, 5}, {1, 1, 1, 1, 1}, 2, 5},
        {"more terms than the matrix", {1, 2, 3, 4}, {1, 1, 1, 1}, 3, 4},
        {"fewer values than rows", {1, 2, 3}, {1, 1, 1, 1}, 2, 4},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        TReal1DArray c;
        EXPECT_FALSE(SolveLeastSquares(test.Y, test.W, f, test.M, test.N, c));
        EXPECT_EQ(c, TReal1DArray(test.M, 0.0));
    }
}

TEST(LSM2, FewerPointsThanTermsAreNotSolved) {
    // A rim of three pixels with degree 2 (four terms).
    TLSM2 lsm(10, 2);
    TReal1DArray c = {1, 2};
    for (int i = 0; i < 3; ++i)
        lsm.AddPoint(1.0, i, 2 * i);
    // Three points can't fix four terms, so Solve fails and c becomes four zeros, replacing its
    // two old values.
    EXPECT_FALSE(lsm.Solve({5, 5, 5}, c));
    EXPECT_EQ(c, TReal1DArray(4, 0.0));

    lsm.AddPoint(1.0, 7, 1);
    // The fourth point makes the system solvable. Constant values give 5 everywhere.
    EXPECT_TRUE(lsm.Solve({5, 5, 5, 5}, c));
    EXPECT_NEAR(lsm.Evaluate(c, 3, 3), 5.0, 1e-9);
}

TEST(LSM2, ASingularSystemStillCountsAsSolved) {
    TLSM2 lsm(5, 1);
    for (int t = 0; t < 5; ++t)
        lsm.AddPoint(1.0, t, t);
    TReal1DArray c;
    // Unlike SolveLeastSquares, this Solve reports success on a singular system. Along u = v the
    // fit still gives 2 + 3 · 10 = 32.
    EXPECT_TRUE(lsm.Solve({2, 5, 8, 11, 14}, c));
    EXPECT_NEAR(lsm.Evaluate(c, 10, 10), 32.0, 1e-9);
}

TEST(Approximation, UniformOffsetOnARimGivesTheConstant) {
    // The normal equations square the conditioning of the high powers of pixel coordinates,
    // so the higher degrees are only as exact as that allows.
    const std::vector<std::pair<int, double>> cases = {{0, 1e-12}, {1, 1e-9}, {2, 1e-9},
                                                       {3, 1e-9},  {4, 5e-9}, {5, 2e-6}};
    const auto ring = Ring(25);
    for (const auto& [degree, tolerance] : cases) {
        SCOPED_TRACE(degree);
        // The capacity equals the ring size, so every ring place is used.
        TApproximation fit(static_cast<int>(ring.size()), degree);
        for (const auto& [y, x] : ring)
            fit.AddPoint(10.0, y, x);
        ASSERT_TRUE(fit.Solve());
        for (int y = 0; y < 25; y += 4)
            for (int x = 0; x < 25; x += 4)
                EXPECT_NEAR(fit.Evaluate(y, x), 10.0, tolerance) << y << "," << x;
    }
}

TEST(Approximation, PointsBeyondTheCapacityAreIgnored) {
    // With capacity 4 the two 100s are dropped, and the fit of degree 0 is the mean of four 1s.
    // Evaluate returns 0 until Solve has run.
    TApproximation fit(4, 0);
    for (double value : {1.0, 1.0, 1.0, 1.0, 100.0, 100.0})
        fit.AddPoint(value, 0, 0);
    EXPECT_EQ(fit.PointCount(), 4);
    EXPECT_EQ(fit.Evaluate(3, 3), 0.0); // nothing until solved
    ASSERT_TRUE(fit.Solve());
    EXPECT_NEAR(fit.Evaluate(3, 3), 1.0, 1e-12);
}

TEST(ApproximationBGR, FitsEachChannelOnItsOwn) {
    const auto ring = Ring(15);
    // Degree 2 includes the uv term, so the red surface 3 + u − 2v + 0.25uv is fitted exactly, as
    // are the lower-degree blue and green.
    TApproximationBGR fit(static_cast<int>(ring.size()), 2);
    auto blue = [](double, double) {
        return 10.0;
    };
    auto green = [](double u, double) {
        return -5 + 0.5 * u;
    };
    auto red = [](double u, double v) {
        return 3 + u - 2 * v + 0.25 * u * v;
    };
    for (const auto& [y, x] : ring)
        fit.AddPoint(blue(y, x), green(y, x), red(y, x), y, x);
    ASSERT_TRUE(fit.Solve());
    for (const auto& [u, v] : {std::pair{7.0, 7.0}, std::pair{2.0, 11.0}}) {
        double r = 0, g = 0, b = 0;
        // AddPoint takes blue, green, red, but Evaluate writes red, green, blue.
        fit.Evaluate(u, v, r, g, b);
        EXPECT_NEAR(r, red(u, v), 1e-9);
        EXPECT_NEAR(g, green(u, v), 1e-9);
        EXPECT_NEAR(b, blue(u, v), 1e-9);
    }
}

TEST(ApproximationBGR, ARimTooSmallLeavesEveryChannelZero) {
    TApproximationBGR fit(3, 2);
    for (int i = 0; i < 3; ++i)
        fit.AddPoint(10, 20, 30, i, i + 1);
    // Three points for four terms fail, and Evaluate then overwrites the 1s with zeros in every
    // channel.
    EXPECT_FALSE(fit.Solve());
    double r = 1, g = 1, b = 1;
    fit.Evaluate(1, 1, r, g, b);
    EXPECT_EQ(r, 0.0);
    EXPECT_EQ(g, 0.0);
    EXPECT_EQ(b, 0.0);
}

} // namespace
