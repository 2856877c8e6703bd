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
    const auto planes = std::ptrdiff_t(Planes);
    const std::ptrdiff_t rowLength = std::ptrdiff_t(Width) * planes;
    std::vector<float> sum(std::size_t(rowLength), 0.0f);
    // Adds Weight times Source shifted by Shift values to Sum, where the shifted index lies in
    // the row: contiguous loops the compiler vectorises.
    const auto addShifted = [&](const float* Source, std::ptrdiff_t Shift, float Weight) {
        const std::ptrdiff_t from = std::max<std::ptrdiff_t>(0, -Shift);
        const std::ptrdiff_t to = std::min(rowLength, rowLength - Shift);
        for (std::ptrdiff_t j = from; j < to; ++j)
            sum[std::size_t(j)] += Weight * Source[j + Shift];
    };
    // Along each row.
    for (std::int32_t y = 0; y < Height; ++y) {
        float* row = Data.data() + std::ptrdiff_t(y) * rowLength;
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (int k = -radius; k <= radius; ++k)
            addShifted(row, k * planes, Kernel[std::size_t(k + radius)]);
        std::copy(sum.begin(), sum.end(), row);
    }
    // Down the columns, a row at a time: the rows above the one written are kept, as they
    // were, in a ring of radius + 1 rows.
    const auto ringRows = std::size_t(radius + 1);
    std::vector<float> ring(ringRows * std::size_t(rowLength));
    const auto ringRow = [&](std::int32_t Y) {
        return ring.data() + (std::size_t(Y) % ringRows) * std::size_t(rowLength);
    };
    for (std::int32_t y = 0; y < Height; ++y) {
        float* row = Data.data() + std::ptrdiff_t(y) * rowLength;
        std::copy(row, row + rowLength, ringRow(y));
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (int k = std::max(-radius, -y); k <= std::min(radius, Height - 1 - y); ++k) {
            const float* source =
                k <= 0 ? ringRow(y + k) : Data.data() + std::ptrdiff_t(y + k) * rowLength;
            addShifted(source, 0, Kernel[std::size_t(k + radius)]);
        }
        std::copy(sum.begin(), sum.end(), row);
    }
}
