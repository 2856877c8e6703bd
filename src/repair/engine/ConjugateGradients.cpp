/*
 * Runs conjugate gradients starting from X as passed, so a caller's guess is a warm start. Each
 * iteration costs one Apply and updates X, the residual and the search direction in place. It
 * returns true whether it met Tolerance, ran out of iterations or met a non-positive curvature;
 * only a failed allocation gives false.
 */
#include "repair/engine/ConjugateGradients.h"

#include <cstddef>
#include <new>

bool ConjugateGradients(const TLinearOperator& Apply, const std::vector<double>& B,
                        std::vector<double>& X, double Tolerance, std::int32_t MaxIterations) {
    const std::size_t n = B.size();
    std::vector<double> r, p, ap;
    try {
        r.resize(n), p.resize(n), ap.resize(n);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The first residual B − A X uses X as passed in.
    Apply(X, ap);
    double rr = 0;
    for (std::size_t k = 0; k < n; ++k) {
        r[k] = B[k] - ap[k];
        p[k] = r[k];
        rr += r[k] * r[k];
    }
    // Tolerance bounds rr, the squared residual norm, not its root.
    for (std::int32_t iteration = 0; iteration < MaxIterations && rr > Tolerance; ++iteration) {
        Apply(p, ap);
        double pap = 0;
        for (std::size_t k = 0; k < n; ++k)
            pap += p[k] * ap[k];
        if (pap <= 0)
            break; // a direction the system does not constrain
        const double alpha = rr / pap;
        double next = 0;
        for (std::size_t k = 0; k < n; ++k) {
            X[k] += alpha * p[k];
            r[k] -= alpha * ap[k];
            next += r[k] * r[k];
        }
        // beta is the ratio of new to old squared residual, which keeps the next direction
        // conjugate to the previous one under A.
        const double beta = next / rr;
        rr = next;
        for (std::size_t k = 0; k < n; ++k)
            p[k] = r[k] + beta * p[k];
    }
    return true;
}
