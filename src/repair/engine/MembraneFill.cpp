#include "repair/engine/MembraneFill.h"

#include "repair/engine/ConjugateGradients.h"
#include "repair/engine/RepairWindow.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

namespace {

constexpr int kChannels = TRepairWindow::kChannels;

// The area's pixels with their neighbours inside the area and the known ones beside them.
struct TGraph {
    std::vector<std::size_t> Pixels;
    std::vector<std::int32_t> Slot; // per window pixel: its place in Pixels, or -1
    std::vector<std::uint8_t> Degree;
    std::vector<std::int32_t> Neighbours; // four per pixel, -1 for none in the area
    // The known neighbours of each pixel, four places per pixel, kNone where there are fewer.
    std::vector<std::size_t> Known;
    static constexpr std::size_t kNone = ~std::size_t{0};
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
    Graph.Known.assign(Graph.Pixels.size() * 4, TGraph::kNone);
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
                Graph.Known[k * 4 + std::size_t(d)] = n;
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
            for (int c = 0; c < kChannels; ++c)
                coarse.Colours[cell * kChannels + std::size_t(c)] +=
                    Grid.Colours[i * kChannels + std::size_t(c)];
        } else if (Grid.States[i] == TRepairWindow::ToFill) {
            fill[cell] = 1;
        }
    }
    try {
        for (std::size_t cell = 0; cell < cells; ++cell) {
            if (known[cell]) {
                coarse.States[cell] = TRepairWindow::Known;
                for (int c = 0; c < kChannels; ++c)
                    coarse.Colours[cell * kChannels + std::size_t(c)] /= float(known[cell]);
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
    for (const std::size_t i : Grid.Fill) {
        const std::size_t cell = cellOf(i);
        if (coarse.States[cell] == TRepairWindow::ToFill)
            for (int c = 0; c < kChannels; ++c)
                Grid.Colours[i * kChannels + std::size_t(c)] =
                    coarse.Colours[cell * kChannels + std::size_t(c)];
    }
    return true;
}

bool Solve(const TGridView& Grid, std::int32_t MaxIterations) {
    if (Grid.Fill.size() > kCoarseStart && !StartFromCoarse(Grid, MaxIterations))
        return false;
    TGraph graph;
    std::vector<double> x, b;
    try {
        if (!BuildGraph(Grid, graph))
            return false;
        x.resize(graph.Pixels.size());
        b.resize(graph.Pixels.size());
    } catch (const std::bad_alloc&) {
        return false;
    }
    const std::size_t n = graph.Pixels.size();
    // A: each pixel's degree on the diagonal, -1 for each neighbour in the area (symmetric,
    // positive definite once every part is anchored); b: the sum of the known neighbours.
    const TLinearOperator apply = [&](const std::vector<double>& In, std::vector<double>& Out) {
        for (std::size_t k = 0; k < n; ++k) {
            double sum = graph.Degree[k] * In[k];
            for (int d = 0; d < 4; ++d) {
                const std::int32_t m = graph.Neighbours[k * 4 + std::size_t(d)];
                if (m >= 0)
                    sum -= In[std::size_t(m)];
            }
            Out[k] = sum;
        }
    };
    std::vector<float>& colours = Grid.Colours;
    for (int c = 0; c < kChannels; ++c) {
        double bNorm = 0;
        for (std::size_t k = 0; k < n; ++k) {
            double sum = 0;
            for (int d = 0; d < 4; ++d)
                if (const std::size_t known = graph.Known[k * 4 + std::size_t(d)];
                    known != TGraph::kNone)
                    sum += colours[known * kChannels + std::size_t(c)];
            b[k] = sum;
            bNorm += sum * sum;
            x[k] = colours[graph.Pixels[k] * kChannels + std::size_t(c)];
        }
        // A residual of a thousandth of a grey level per pixel: the colours are exact to
        // within one level once rounded, at a fraction of the iterations of a tighter bound.
        const double tolerance = std::max(1e-14 * bNorm, 1e-6 * double(n));
        if (!ConjugateGradients(apply, b, x, tolerance, MaxIterations))
            return false;
        for (std::size_t k = 0; k < n; ++k)
            colours[graph.Pixels[k] * kChannels + std::size_t(c)] = static_cast<float>(x[k]);
    }
    return true;
}

} // namespace

bool MembraneFill(TRepairWindow& Window, std::int32_t MaxIterations) {
    return Solve(
        {Window.Width(), Window.Height(), Window.States(), Window.Colours(), Window.FillIndices()},
        MaxIterations);
}
