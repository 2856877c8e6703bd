#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// Solves A x = B for a symmetric positive (semi-)definite A given as a product (Apply(In, Out)
// sets Out = A In), by conjugate gradients from X as it comes, until the squared residual is at
// most Tolerance or after MaxIterations. False when the memory for the work could not be had.
using TLinearOperator = std::function<void(const std::vector<double>&, std::vector<double>&)>;
[[nodiscard]] bool ConjugateGradients(const TLinearOperator& Apply, const std::vector<double>& B,
                                      std::vector<double>& X, double Tolerance,
                                      std::int32_t MaxIterations);
