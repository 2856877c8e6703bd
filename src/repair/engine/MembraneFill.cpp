#include "repair/engine/MembraneFill.h"

#include "repair/engine/RepairWindow.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <new>
#include <vector>

namespace {

constexpr std::size_t kChannels = TRepairWindow::kChannels;

// The area's pixels with their neighbours inside the area and the known ones beside them.
struct TGraph {
    std::vector<std::size_t> Pixels;
    std::vector<std::int32_t> Slot; // per window pixel: its place in Pixels, or -1
    std::vector<std::uint8_t> Degree;
    std::vector<std::int32_t> Neighbours; // four per pixel, -1 for none in the area
    std::vector<float> Pinned;            // per pixel and channel: the sum of its known neighbours
};

// A grid of pixels in the states of a repair window, with interleaved colours.
struct TGridView {
    std::int32_t Width;
    std::int32_t Height;
    const std::vector<std::uint8_t>& States;
    std::vector<float>& Colours;
    const std::vector<std::size_t>& Fill;
};

// A grid of its own: a coarser copy of another.
struct TGrid {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::vector<std::uint8_t> States;
    std::vector<float> Colours;
    std::vector<std::size_t> Fill;
    TGridView View() { return {Width, Height, States, Colours, Fill}; }
};

// Below this many pixels to fill the solve starts from the colours as they are; above, from the
// membrane of the grid at half the size, which leaves the iterations only the fine detail.
constexpr std::size_t kCoarseStart = 4096;

bool BuildGraph(const TGridView& Grid, TGraph& Graph) {
    const std::int32_t w = Grid.Width, h = Grid.Height;
    const auto& states = Grid.States;
    Graph.Pixels = Grid.Fill;
    Graph.Slot.assign(states.size(), -1);
    for (std::size_t k = 0; k < Graph.Pixels.size(); ++k)
        Graph.Slot[Graph.Pixels[k]] = static_cast<std::int32_t>(k);
    Graph.Degree.assign(Graph.Pixels.size(), 0);
    Graph.Neighbours.assign(Graph.Pixels.size() * 4, -1);
    Graph.Pinned.assign(Graph.Pixels.size() * kChannels, 0.0f);
    // Parts of the area not reaching a known pixel are left undetermined: found by a flood
    // from the pixels that do.
    std::vector<std::uint8_t> anchored(Graph.Pixels.size(), 0);
    std::vector<std::size_t> stack;
    for (std::size_t k = 0; k < Graph.Pixels.size(); ++k) {
        const std::size_t i = Graph.Pixels[k];
        const auto x = static_cast<std::int32_t>(i % std::size_t(w));
        const auto y = static_cast<std::int32_t>(i / std::size_t(w));
        const std::int32_t dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, -1, 1};
        bool touchesKnown = false;
        for (int d = 0; d < 4; ++d) {
            const std::int32_t nx = x + dx[d], ny = y + dy[d];
            if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                continue;
            const std::size_t n = std::size_t(ny) * std::size_t(w) + std::size_t(nx);
            if (states[n] == TRepairWindow::Known) {
                for (std::size_t c = 0; c < kChannels; ++c)
                    Graph.Pinned[k * kChannels + c] += Grid.Colours[n * kChannels + c];
                ++Graph.Degree[k];
                touchesKnown = true;
            } else if (Graph.Slot[n] >= 0) {
                Graph.Neighbours[k * 4 + std::size_t(d)] = Graph.Slot[n];
                ++Graph.Degree[k];
            }
        }
        if (touchesKnown) {
            anchored[k] = 1;
            stack.push_back(k);
        }
    }
    while (!stack.empty()) {
        const std::size_t k = stack.back();
        stack.pop_back();
        for (int d = 0; d < 4; ++d) {
            const std::int32_t n = Graph.Neighbours[k * 4 + std::size_t(d)];
            if (n >= 0 && !anchored[std::size_t(n)]) {
                anchored[std::size_t(n)] = 1;
                stack.push_back(std::size_t(n));
            }
        }
    }
    for (const std::uint8_t a : anchored)
        if (!a)
            return false;
    return true;
}

bool Solve(const TGridView& Grid, std::int32_t MaxIterations);

// The grid at half the size: a cell is known when a pixel of it is (the mean of those), to fill
// when it holds pixels to fill and no known one, and neither otherwise. Every pixel to fill
// takes its cell's solution as its start.
bool StartFromCoarse(const TGridView& Grid, std::int32_t MaxIterations) {
    TGrid coarse;
    coarse.Width = (Grid.Width + 1) / 2;
    coarse.Height = (Grid.Height + 1) / 2;
    const std::size_t cells = std::size_t(coarse.Width) * std::size_t(coarse.Height);
    std::vector<std::uint8_t> known, fill;
    try {
        coarse.States.assign(cells, TRepairWindow::Unknown);
        coarse.Colours.assign(cells * kChannels, 0.0f);
        known.assign(cells, 0);
        fill.assign(cells, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const auto cellOf = [&](std::size_t I) {
        const auto x = static_cast<std::int32_t>(I % std::size_t(Grid.Width)) / 2;
        const auto y = static_cast<std::int32_t>(I / std::size_t(Grid.Width)) / 2;
        return std::size_t(y) * std::size_t(coarse.Width) + std::size_t(x);
    };
    for (std::size_t i = 0; i < Grid.States.size(); ++i) {
        const std::size_t cell = cellOf(i);
        if (Grid.States[i] == TRepairWindow::Known) {
            ++known[cell];
            for (std::size_t c = 0; c < kChannels; ++c)
                coarse.Colours[cell * kChannels + c] += Grid.Colours[i * kChannels + c];
        } else if (Grid.States[i] == TRepairWindow::ToFill) {
            fill[cell] = 1;
        }
    }
    try {
        for (std::size_t cell = 0; cell < cells; ++cell) {
            if (known[cell]) {
                coarse.States[cell] = TRepairWindow::Known;
                for (std::size_t c = 0; c < kChannels; ++c)
                    coarse.Colours[cell * kChannels + c] /= float(known[cell]);
            } else if (fill[cell]) {
                coarse.States[cell] = TRepairWindow::ToFill;
                coarse.Fill.push_back(cell);
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    // A coarse grid that loses an anchor gives no start; the fine solve then goes alone.
    if (coarse.Fill.empty() || !Solve(coarse.View(), MaxIterations))
        return true;
    // Bilinear between the four nearest cells that hold colours: a blocky start would leave the
    // iterations a residual along every cell's edge.
    for (const std::size_t i : Grid.Fill) {
        const auto x = static_cast<std::int32_t>(i % std::size_t(Grid.Width));
        const auto y = static_cast<std::int32_t>(i / std::size_t(Grid.Width));
        const float u = (float(x) - 0.5f) / 2, v = (float(y) - 0.5f) / 2;
        const auto u0 = static_cast<std::int32_t>(std::floor(u));
        const auto v0 = static_cast<std::int32_t>(std::floor(v));
        const float fu = u - float(u0), fv = v - float(v0);
        float sum[kChannels] = {}, weights = 0;
        for (std::int32_t dv = 0; dv < 2; ++dv)
            for (std::int32_t du = 0; du < 2; ++du) {
                const std::int32_t cu = std::clamp(u0 + du, 0, coarse.Width - 1);
                const std::int32_t cv = std::clamp(v0 + dv, 0, coarse.Height - 1);
                const std::size_t cell =
                    std::size_t(cv) * std::size_t(coarse.Width) + std::size_t(cu);
                if (coarse.States[cell] == TRepairWindow::Unknown)
                    continue;
                const float weight = (du ? fu : 1 - fu) * (dv ? fv : 1 - fv);
                weights += weight;
                for (std::size_t c = 0; c < kChannels; ++c)
                    sum[c] += weight * coarse.Colours[cell * kChannels + c];
            }
        if (weights > 0)
            for (std::size_t c = 0; c < kChannels; ++c)
                Grid.Colours[i * kChannels + c] = sum[c] / weights;
    }
    return true;
}

// Conjugate gradients on A x = b for the three channels at once (A: each pixel's degree on the
// diagonal, -1 for each neighbour in the area; symmetric, positive definite once every part is
// anchored; b: the sum of the known neighbours), each channel with its own step. One plane per
// channel, in float with sums in double: the work is memory-bound (the neighbours are read once
// for the three), and single precision holds the colours far beyond the tolerance.
class TMembraneSystem {
public:
    using TSums = std::array<double, kChannels>;
    using TPlanes = std::array<std::vector<float>, kChannels>;

    explicit TMembraneSystem(const TGraph& Graph) : FGraph(Graph), FCount(Graph.Pixels.size()) {}

    // X from its start to the solution: until each channel's squared residual is at most
    // Tolerance, or after MaxIterations.
    void Solve(TPlanes& X, double Tolerance, std::int32_t MaxIterations) const {
        TPlanes r, p, ap;
        for (std::size_t c = 0; c < kChannels; ++c)
            r[c].resize(FCount), p[c].resize(FCount), ap[c].resize(FCount);
        Apply(X, ap);
        TSums rr{};
        for (std::size_t c = 0; c < kChannels; ++c)
            for (std::size_t k = 0; k < FCount; ++k) {
                r[c][k] = FGraph.Pinned[k * kChannels + c] - ap[c][k];
                p[c][k] = r[c][k];
                rr[c] += double(r[c][k]) * r[c][k];
            }
        std::array<bool, kChannels> going{};
        going.fill(true);
        for (std::int32_t iteration = 0; iteration < MaxIterations; ++iteration) {
            bool any = false;
            for (std::size_t c = 0; c < kChannels; ++c)
                any |= going[c] = going[c] && rr[c] > Tolerance;
            if (!any)
                break;
            const TSums pap = Apply(p, ap);
            for (std::size_t c = 0; c < kChannels; ++c) {
                // A direction the system does not constrain ends that channel.
                if (!going[c] || pap[c] <= 0) {
                    going[c] = false;
                    continue;
                }
                const auto alpha = float(rr[c] / pap[c]);
                float* x = X[c].data();
                float* rc = r[c].data();
                const float* pc = p[c].data();
                const float* apc = ap[c].data();
                double next = 0;
#pragma omp simd reduction(+ : next)
                for (std::size_t k = 0; k < FCount; ++k) {
                    x[k] += alpha * pc[k];
                    rc[k] -= alpha * apc[k];
                    next += double(rc[k]) * rc[k];
                }
                const auto beta = float(next / rr[c]);
                rr[c] = next;
                float* pw = p[c].data();
#pragma omp simd
                for (std::size_t k = 0; k < FCount; ++k)
                    pw[k] = rc[k] + beta * pw[k];
            }
        }
    }

private:
    // Out = A In for the channels; returns the products In . A In.
    TSums Apply(const TPlanes& In, TPlanes& Out) const {
        TSums dot{};
        const float* in[kChannels] = {In[0].data(), In[1].data(), In[2].data()};
        float* out[kChannels] = {Out[0].data(), Out[1].data(), Out[2].data()};
        for (std::size_t k = 0; k < FCount; ++k) {
            const float degree = FGraph.Degree[k];
            float sum[kChannels];
            for (std::size_t c = 0; c < kChannels; ++c)
                sum[c] = degree * in[c][k];
            for (std::size_t d = 0; d < 4; ++d) {
                const std::int32_t m = FGraph.Neighbours[k * 4 + d];
                if (m < 0)
                    continue;
                for (std::size_t c = 0; c < kChannels; ++c)
                    sum[c] -= in[c][std::size_t(m)];
            }
            for (std::size_t c = 0; c < kChannels; ++c) {
                out[c][k] = sum[c];
                dot[c] += double(in[c][k]) * sum[c];
            }
        }
        return dot;
    }

    const TGraph& FGraph;
    std::size_t FCount;
};

bool Solve(const TGridView& Grid, std::int32_t MaxIterations) {
    if (Grid.Fill.size() > kCoarseStart && !StartFromCoarse(Grid, MaxIterations))
        return false;
    TGraph graph;
    TMembraneSystem::TPlanes x;
    try {
        if (!BuildGraph(Grid, graph))
            return false;
        const std::size_t n = graph.Pixels.size();
        for (std::size_t c = 0; c < kChannels; ++c) {
            x[c].resize(n);
            for (std::size_t k = 0; k < n; ++k)
                x[c][k] = Grid.Colours[graph.Pixels[k] * kChannels + c];
        }
        // A residual of a thousandth of a grey level per pixel: the colours come within a level
        // or two of the exact solution, at a fraction of the iterations of a tighter bound.
        TMembraneSystem(graph).Solve(x, 1e-6 * double(n), MaxIterations);
        for (std::size_t k = 0; k < n; ++k)
            for (std::size_t c = 0; c < kChannels; ++c)
                Grid.Colours[graph.Pixels[k] * kChannels + c] = x[c][k];
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

} // namespace

bool MembraneFill(TRepairWindow& Window, std::int32_t MaxIterations) {
    return Solve(
        {Window.Width(), Window.Height(), Window.States(), Window.Colours(), Window.FillIndices()},
        MaxIterations);
}

bool MembraneFill(TGXPixels& Picture, const TDamageMask& Damage, const TDamageRegion& Region) {
    TRepairWindow window;
    try {
        if (!window.Load(Picture, Damage, Region, 1) || window.FillIndices().empty() ||
            !window.HasKnown() || !MembraneFill(window))
            return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    window.Store(Picture, window.Colours());
    return true;
}
