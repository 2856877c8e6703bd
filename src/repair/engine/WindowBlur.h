#pragma once

#include <cstdint>
#include <vector>

// A sampled Gaussian of width Sigma reaching three widths each side (at least one sample),
// not normalised.
std::vector<float> GaussianKernel(double Sigma);

// Blurs Planes interleaved planes of a Width x Height grid in place, rows then columns; nothing
// comes in from beyond the edges (the caller normalises by a blurred weight plane).
void BlurPlanes(std::vector<float>& Data, int Planes, std::int32_t Width, std::int32_t Height,
                const std::vector<float>& Kernel);
