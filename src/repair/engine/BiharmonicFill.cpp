#include "repair/engine/BiharmonicFill.h"

#include "repair/engine/ConjugateGradients.h"
#include "repair/engine/RepairWindow.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <vector>

namespace {

constexpr int kChannels = TRepairWindow::kChannels;

// The system's shape: which pixels are solved for, and where a Laplacian is counted.
struct TSystem {
    std::int32_t Width = 0, Height = 0;
    std::vector<std::size_t> Unknowns;
    std::vector<std::uint8_t> IsUnknown;
    std::vector<std::size_t> Terms; // pixels whose Laplacian enters the energy

    // The 5-point Laplacian over the neighbours inside the window: at the picture's edge the
    // surface lies flat against it (a pixel there is not extrapolated from the ones inside).
    template <typename TVisit> void ForEachNeighbour(std::size_t P, TVisit Visit) const {
        const auto w = std::size_t(Width), h = std::size_t(Height);
        const std::size_t x = P % w, y = P / w;
        if (x > 0)
            Visit(P - 1);
        if (x + 1 < w)
            Visit(P + 1);
        if (y > 0)
            Visit(P - w);
        if (y + 1 < h)
            Visit(P + w);
    }
    // Out = the Laplacian of In at the terms; Out's other entries are left alone (zero).
    void Laplacian(const std::vector<double>& In, std::vector<double>& Out) const {
        for (const std::size_t p : Terms) {
            double sum = 0;
            ForEachNeighbour(p, [&](std::size_t n) { sum += In[n] - In[p]; });
            Out[p] = sum;
        }
    }
    // Out at the unknowns = the Laplacian's transpose applied to In (In zero off the terms).
    void LaplacianTransposed(const std::vector<double>& In, std::vector<double>& Out) const {
        for (std::size_t k = 0; k < Unknowns.size(); ++k) {
            const std::size_t q = Unknowns[k];
            double sum = 0;
            ForEachNeighbour(q, [&](std::size_t n) { sum += In[n] - In[q]; });
            Out[k] = sum;
        }
    }
};

bool BuildSystem(const TRepairWindow& Window, TSystem& System) {
    const std::int32_t w = Window.Width(), h = Window.Height();
    const auto& states = Window.States();
    System.Width = w;
    System.Height = h;
    System.IsUnknown.assign(states.size(), 0);
    // The area, and other damaged pixels within two of it (they share Laplacians with it).
    for (const std::size_t i : Window.FillIndices())
        System.IsUnknown[i] = 1;
    for (const std::size_t i : Window.FillIndices()) {
        const auto x = static_cast<std::int32_t>(i % std::size_t(w));
        const auto y = static_cast<std::int32_t>(i / std::size_t(w));
        for (std::int32_t dy = -2; dy <= 2; ++dy)
            for (std::int32_t dx = -2; dx <= 2; ++dx) {
                const std::int32_t nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                    continue;
                const std::size_t n = std::size_t(ny) * std::size_t(w) + std::size_t(nx);
                if (states[n] == TRepairWindow::Unknown)
                    System.IsUnknown[n] = 1;
            }
    }
    for (std::size_t i = 0; i < states.size(); ++i)
        if (System.IsUnknown[i])
            System.Unknowns.push_back(i);
    // A Laplacian counts where it touches an unknown and reads no damaged pixel left out of
    // the system. The window reaches beyond the area except at the picture's edge.
    for (std::size_t p = 0; p < states.size(); ++p) {
        bool touches = System.IsUnknown[p] != 0;
        bool clean = touches || states[p] == TRepairWindow::Known;
        System.ForEachNeighbour(p, [&](std::size_t s) {
            touches |= System.IsUnknown[s] != 0;
            clean &= System.IsUnknown[s] || states[s] == TRepairWindow::Known;
        });
        if (touches && clean)
            System.Terms.push_back(p);
    }
    return true;
}

} // namespace

bool BiharmonicFill(TRepairWindow& Window, std::int32_t MaxIterations) {
    if (!Window.HasKnown())
        return false;
    TSystem system;
    std::vector<double> grid, laplacian, x, b;
    try {
        BuildSystem(Window, system);
        const std::size_t count = Window.States().size(), n = system.Unknowns.size();
        grid.resize(count);
        laplacian.resize(count);
        x.resize(n);
        b.resize(n);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const std::size_t n = system.Unknowns.size();
    std::vector<float>& colours = Window.Colours();
    // A x = b with A = L^T L on the unknowns and b = -L^T L applied to the known values. The
    // grids stay zero off the unknowns and the terms: only those entries are ever written.
    const TLinearOperator apply = [&](const std::vector<double>& In, std::vector<double>& Out) {
        for (std::size_t k = 0; k < n; ++k)
            grid[system.Unknowns[k]] = In[k];
        system.Laplacian(grid, laplacian);
        system.LaplacianTransposed(laplacian, Out);
    };
    for (int c = 0; c < kChannels; ++c) {
        for (std::size_t i = 0; i < grid.size(); ++i)
            grid[i] = system.IsUnknown[i] ? 0.0 : colours[i * kChannels + std::size_t(c)];
        system.Laplacian(grid, laplacian);
        system.LaplacianTransposed(laplacian, b);
        std::fill(grid.begin(), grid.end(), 0.0);
        double bNorm = 0;
        for (std::size_t k = 0; k < n; ++k) {
            b[k] = -b[k];
            bNorm += b[k] * b[k];
            x[k] = colours[system.Unknowns[k] * kChannels + std::size_t(c)];
        }
        // Converged when the residual is far below what one grey level would make.
        const double tolerance = std::max(1e-12 * bNorm, 1e-6 * double(n));
        if (!ConjugateGradients(apply, b, x, tolerance, MaxIterations))
            return false;
        for (std::size_t k = 0; k < n; ++k)
            colours[system.Unknowns[k] * kChannels + std::size_t(c)] = static_cast<float>(x[k]);
    }
    return true;
}
