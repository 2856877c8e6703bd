/*
 * Fills the window's fill pixels by coherence transport. Guides first derives, for each fill
 * pixel, a unit direction across the isophotes and a coherence from a structure tensor: the
 * channels are smoothed over known pixels only, Sobel gradients are taken where enough of the
 * neighbourhood is known, and their tensors are blurred with Rho. CoherenceTransportFill then
 * sorts the fill pixels by distance to the nearest known pixel and cuts them into layers one pixel
 * thick. Each layer is computed entirely from the known mask as it stood before that layer, and
 * only then written back and marked known. The guides are computed once, from the original known
 * pixels, and are not updated as layers fill.
 */
#include "repair/engine/CoherenceTransport.h"

#include "repair/engine/DistanceTransform.h"
#include "repair/engine/RepairWindow.h"
#include "repair/engine/WindowBlur.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <vector>

namespace {

constexpr int kChannels = TRepairWindow::kChannels;

// The structure of the known neighbourhood at one pixel: the unit direction across the
// isophotes and how coherent the structure is (0 none, 1 a clean edge).
struct TGuide {
    float AcrossX = 1, AcrossY = 0;
    float Coherence = 0;
};

std::vector<TGuide> Guides(const TRepairWindow& Window, const TCoherenceOptions& Options) {
    const std::int32_t w = Window.Width(), h = Window.Height();
    const std::size_t count = std::size_t(w) * std::size_t(h);
    const auto& states = Window.States();
    const auto& colours = Window.Colours();

    // The channels smoothed over known pixels only: blur(I * known) / blur(known).
    std::vector<float> smooth(count * (kChannels + 1));
    // Each pixel gets kChannels + 1 interleaved values, its channels times its known flag and then
    // the flag itself, so one blur of all planes gives both numerator and denominator of a mean
    // over known pixels.
    for (std::size_t i = 0; i < count; ++i) {
        const float known = states[i] == TRepairWindow::Known ? 1.0f : 0.0f;
        for (int c = 0; c < kChannels; ++c)
            smooth[i * (kChannels + 1) + std::size_t(c)] =
                known * colours[i * kChannels + std::size_t(c)];
        smooth[i * (kChannels + 1) + kChannels] = known;
    }
    const std::vector<float> sigmaKernel = GaussianKernel(Options.Sigma);
    BlurPlanes(smooth, kChannels + 1, w, h, sigmaKernel);
    float sigmaTotal = 0;
    for (float k : sigmaKernel)
        sigmaTotal += k;
    // The known plane reaches sigmaTotal squared where every pixel in the kernel's reach is known,
    // so GoodShare is a fraction of that full weight.
    const float fullWeight = sigmaTotal * sigmaTotal;

    // Sobel gradients where enough of the neighbourhood is known, as tensors summed over the
    // channels, with a weight plane saying where they exist.
    std::vector<float> tensor(count * 4, 0.0f);
    auto share = [&](std::int32_t x, std::int32_t y) {
        return smooth[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * (kChannels + 1) +
                      kChannels];
    };
    auto value = [&](std::int32_t x, std::int32_t y, int c) {
        const std::size_t i = (std::size_t(y) * std::size_t(w) + std::size_t(x)) * (kChannels + 1);
        // Divides by the blurred known share, which the 3 × 3 check below keeps above a small
        // fraction of the full weight.
        return smooth[i + std::size_t(c)] / smooth[i + kChannels];
    };
    // The one-pixel border is skipped so the Sobel neighbours stay inside; tensors there stay
    // zero.
    for (std::int32_t y = 1; y + 1 < h; ++y) {
        for (std::int32_t x = 1; x + 1 < w; ++x) {
            // The centre needs GoodShare (0.7 by default) of the full weight, while each neighbour
            // only needs a non-negligible share so the division in value stays finite.
            bool valid = share(x, y) >= Options.GoodShare * fullWeight;
            for (int dy = -1; dy <= 1 && valid; ++dy)
                for (int dx = -1; dx <= 1 && valid; ++dx)
                    valid = share(x + dx, y + dy) > 1e-6f * fullWeight;
            if (!valid)
                continue;
            // Outer products of the gradients are summed over the channels, so an edge in any one
            // channel counts.
            float jxx = 0, jxy = 0, jyy = 0;
            for (int c = 0; c < kChannels; ++c) {
                const float gx =
                    (value(x + 1, y - 1, c) + 2 * value(x + 1, y, c) + value(x + 1, y + 1, c)) -
                    (value(x - 1, y - 1, c) + 2 * value(x - 1, y, c) + value(x - 1, y + 1, c));
                const float gy =
                    (value(x - 1, y + 1, c) + 2 * value(x, y + 1, c) + value(x + 1, y + 1, c)) -
                    (value(x - 1, y - 1, c) + 2 * value(x, y - 1, c) + value(x + 1, y - 1, c));
                jxx += gx * gx;
                jxy += gx * gy;
                jyy += gy * gy;
            }
            float* t = &tensor[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
            t[0] = jxx;
            t[1] = jxy;
            t[2] = jyy;
            // Marks a valid gradient; after the Rho blur this plane is the weight of valid
            // gradients nearby and normalises the tensor below.
            t[3] = 1;
        }
    }
    BlurPlanes(tensor, 4, w, h, GaussianKernel(Options.Rho));

    std::vector<TGuide> guides(count);
    // Other pixels keep the default guide, and fill pixels with no valid gradient within reach
    // keep it too: coherence 0 makes their weighting isotropic.
    for (const std::size_t i : Window.FillIndices()) {
        const float* t = &tensor[i * 4];
        if (t[3] <= 1e-6f)
            continue;
        const double a = t[0] / t[3], b = t[1] / t[3], c = t[2] / t[3];
        const double half = 0.5 * (a - c);
        // Eigenvalues of the symmetric matrix [[a, b], [b, c]]. For a = 4, b = 0, c = 1: half =
        // 1.5, root = 1.5, l1 = 4, l2 = 1, coherence 3 / 5 = 0.6, direction (1, 0).
        const double root = std::sqrt(half * half + b * b);
        const double l1 = 0.5 * (a + c) + root, l2 = 0.5 * (a + c) - root;
        if (l1 + l2 <= 1e-12)
            continue;
        // The eigenvector of the larger eigenvalue points across the isophotes.
        double vx = 0, vy = 0;
        if (std::abs(b) > 1e-12) {
            // (l1 − c, b) satisfies b·vx + (c − l1)·vy = 0, the second row of (A − l1 I) v = 0.
            vx = l1 - c;
            vy = b;
        } else if (a >= c) {
            vx = 1;
        } else {
            vy = 1;
        }
        const double norm = std::hypot(vx, vy);
        guides[i] = {static_cast<float>(vx / norm), static_cast<float>(vy / norm),
                     static_cast<float>((l1 - l2) / (l1 + l2))};
    }
    return guides;
}

struct TOffset {
    std::int32_t Dx, Dy;
    float LogDistance; // log |offset|
};

// Every integer offset except the origin within Radius, with its log length. Radius 1.5 gives r =
// 1 and the eight neighbours: log length 0 for the four axial ones, 0.5 log 2 ≈ 0.35 for the
// diagonals.
std::vector<TOffset> DiscOffsets(double Radius) {
    std::vector<TOffset> offsets;
    const int r = static_cast<int>(std::floor(Radius));
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            const int sq = dx * dx + dy * dy;
            if (sq > 0 && sq <= Radius * Radius)
                offsets.push_back({dx, dy, static_cast<float>(0.5 * std::log(double(sq)))});
        }
    return offsets;
}

} // namespace

bool CoherenceTransportFill(TRepairWindow& Window, const TCoherenceOptions& Options) {
    if (!Window.HasKnown())
        return false;
    const std::int32_t w = Window.Width(), h = Window.Height();
    const auto& states = Window.States();
    std::vector<float>& colours = Window.Colours();
    std::vector<std::uint8_t> known(states.size());
    for (std::size_t i = 0; i < states.size(); ++i)
        known[i] = states[i] == TRepairWindow::Known;
    // Squared distance to the nearest known pixel; empty on failure, kFar where no known pixel can
    // be reached.
    const std::vector<double> distances = SquaredDistanceTransform(known, w, h);
    if (distances.empty())
        return false;
    std::vector<TGuide> guides;
    struct TPending {
        double Distance;
        std::size_t Index;
    };
    std::vector<TPending> order;
    try {
        guides = Guides(Window, Options);
        order.reserve(Window.FillIndices().size());
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (const std::size_t i : Window.FillIndices()) {
        // Colours are not touched until every fill pixel is known to be reachable, so this return
        // leaves the window unchanged.
        if (distances[i] == kFar)
            return false;
        order.push_back({std::sqrt(distances[i]), i});
    }
    // Ties are broken by index because std::sort is not stable, which keeps the order and the
    // result deterministic.
    std::sort(order.begin(), order.end(), [](const TPending& A, const TPending& B) {
        return A.Distance < B.Distance || (A.Distance == B.Distance && A.Index < B.Index);
    });

    const std::vector<TOffset> disc = DiscOffsets(Options.Epsilon);
    // With the defaults, across = 625 / 50 = 12.5: at coherence 1, an offset one pixel across the
    // isophote loses 12.5 in log weight against one of the same length along it.
    const double across = Options.Mu * Options.Mu / (2.0 * Options.Epsilon * Options.Epsilon);
    std::vector<float> layerColours;
    std::vector<float> logWeights;
    std::vector<std::size_t> sources;

    // One pixel from the available pixels among Offsets; false when there is none.
    auto fillPixel = [&](std::size_t Index, const std::vector<TOffset>& Offsets, float* Out) {
        const auto x = static_cast<std::int32_t>(Index % std::size_t(w));
        const auto y = static_cast<std::int32_t>(Index / std::size_t(w));
        const TGuide& g = guides[Index];
        logWeights.clear();
        sources.clear();
        float best = -1e30f;
        for (const TOffset& o : Offsets) {
            const std::int32_t sx = x + o.Dx, sy = y + o.Dy;
            if (sx < 0 || sy < 0 || sx >= w || sy >= h)
                continue;
            const std::size_t s = std::size_t(sy) * std::size_t(w) + std::size_t(sx);
            // known holds the original pixels and earlier layers only, since a layer is marked
            // after it is computed.
            if (!known[s])
                continue;
            const double projection = o.Dx * g.AcrossX + o.Dy * g.AcrossY;
            const auto logWeight =
                static_cast<float>(-across * g.Coherence * projection * projection - o.LogDistance);
            logWeights.push_back(logWeight);
            sources.push_back(s);
            best = std::max(best, logWeight);
        }
        if (sources.empty())
            return false;
        double sum[kChannels] = {}, total = 0;
        for (std::size_t k = 0; k < sources.size(); ++k) {
            // Subtracting the largest log weight makes the largest weight exactly 1, so total is
            // at least 1 and exp cannot underflow all terms to zero.
            const double weight = std::exp(double(logWeights[k] - best));
            total += weight;
            for (int c = 0; c < kChannels; ++c)
                sum[c] += weight * colours[sources[k] * kChannels + std::size_t(c)];
        }
        for (int c = 0; c < kChannels; ++c)
            Out[c] = static_cast<float>(sum[c] / total);
        return true;
    };

    // Layers of one pixel's thickness: distances in (k - 1, k].
    std::size_t begin = 0;
    while (begin < order.size()) {
        // The 1e-9 keeps an exact integer distance such as 2.0 in its own layer despite sqrt
        // rounding: 1 is layer 1; √2 and 2 are layer 2; √5 ≈ 2.24 is layer 3.
        const double layer = std::ceil(order[begin].Distance - 1e-9);
        std::size_t end = begin;
        while (end < order.size() && order[end].Distance <= layer + 1e-9)
            ++end;
        layerColours.assign((end - begin) * kChannels, 0.0f);
        for (std::size_t k = begin; k < end; ++k) {
            float* out = &layerColours[(k - begin) * kChannels];
            // The nearest original known pixel lies exactly Distance away, inside a disc of
            // Distance + 0.5, so the second call finds at least that one.
            if (!fillPixel(order[k].Index, disc, out))
                // Farther than Epsilon from anything available: the disc that reaches the
                // nearest known pixel.
                (void)fillPixel(order[k].Index, DiscOffsets(order[k].Distance + 0.5), out);
        }
        // Writing inside the loop above would make a layer's results depend on the order of its
        // pixels.
        for (std::size_t k = begin; k < end; ++k) {
            const std::size_t i = order[k].Index;
            for (int c = 0; c < kChannels; ++c)
                colours[i * kChannels + std::size_t(c)] =
                    layerColours[(k - begin) * kChannels + std::size_t(c)];
            known[i] = 1;
        }
        begin = end;
    }
    return true;
}
