#include "repair/engine/WindowBlur.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

std::vector<float> GaussianKernel(double Sigma) {
    const int radius = std::max(1, static_cast<int>(std::ceil(3.0 * Sigma)));
    std::vector<float> kernel(std::size_t(2 * radius + 1));
    for (int i = -radius; i <= radius; ++i)
        kernel[std::size_t(i + radius)] =
            static_cast<float>(std::exp(-0.5 * i * i / (Sigma * Sigma)));
    return kernel;
}

void BlurPlanes(std::vector<float>& Data, int Planes, std::int32_t Width, std::int32_t Height,
                const std::vector<float>& Kernel) {
    const int radius = static_cast<int>(Kernel.size() / 2);
    std::vector<float> line(std::size_t(std::max(Width, Height)) * std::size_t(Planes));
    auto pass = [&](std::int32_t Lines, std::int32_t Length, std::size_t LineStep,
                    std::size_t Step) {
        for (std::int32_t l = 0; l < Lines; ++l) {
            float* base = Data.data() + std::size_t(l) * LineStep;
            for (std::int32_t i = 0; i < Length; ++i) {
                const int from = std::max(-radius, -i), to = std::min(radius, Length - 1 - i);
                for (int p = 0; p < Planes; ++p) {
                    float sum = 0;
                    for (int k = from; k <= to; ++k)
                        sum += Kernel[std::size_t(k + radius)] *
                               base[std::size_t(i + k) * Step + std::size_t(p)];
                    line[std::size_t(i) * std::size_t(Planes) + std::size_t(p)] = sum;
                }
            }
            for (std::int32_t i = 0; i < Length; ++i)
                for (int p = 0; p < Planes; ++p)
                    base[std::size_t(i) * Step + std::size_t(p)] =
                        line[std::size_t(i) * std::size_t(Planes) + std::size_t(p)];
        }
    };
    const auto planes = std::size_t(Planes);
    pass(Height, Width, std::size_t(Width) * planes, planes);
    pass(Width, Height, planes, std::size_t(Width) * planes);
}
