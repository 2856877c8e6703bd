/*
 * A histogram of distinct colours is clustered around a list of centroids by k-means. AddColor
 * folds pixels into one weighted entry per colour, and AddCentroid appends the seeds. Iterate
 * reassigns each entry by pixel-weighted distance, then moves the active centroids to the
 * pixel-weighted mean of their clusters. Iterate does nothing until a centroid exists, and every
 * entry starts in cluster 0.
 */
#include "repair/engine/KMean.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint32_t ColorMask = 0x00FFFFFF;

// Blue, green, red of a 0x00RRGGBB colour.
int Channel(std::uint32_t Color, int Index) {
    return (Color >> (8 * Index)) & 0xFF;
}

} // namespace

TKMean::TKMean(int ExpectedColors) {
    const int expected = std::max(ExpectedColors, 0);
    FEntries.reserve(expected);
    FIndex.reserve(expected);
    FCentroids.reserve(2);
}

void TKMean::AddColor(std::uint32_t Color) {
    Color &= ColorMask;
    // A new colour maps to the index it is about to take at the back of FEntries.
    const auto [it, added] = FIndex.try_emplace(Color, static_cast<int>(FEntries.size()));
    if (added)
        FEntries.push_back({Color, 0, 1});
    else
        ++FEntries[it->second].Pixels;
}

void TKMean::AddCentroid(bool Active, std::uint32_t Color) {
    TCentroid centroid;
    for (int c = 0; c < 3; ++c)
        centroid.Position[c] = static_cast<float>(Channel(Color, c));
    centroid.Active = Active;
    FCentroids.push_back(centroid);
}

double TKMean::Distance(int Entry, int Centroid) const {
    const TEntry& entry = FEntries[Entry];
    const TCentroid& centroid = FCentroids[Centroid];
    double sum = 0.0;
    for (int c = 0; c < 3; ++c) {
        const double d = Channel(entry.Color, c) - static_cast<double>(centroid.Position[c]);
        sum += d * d;
    }
    return std::sqrt(sum) * entry.Pixels;
}

int TKMean::Iterate() {
    if (FCentroids.empty())
        return 0;
    for (TCentroid& centroid : FCentroids) {
        std::fill(std::begin(centroid.Sums), std::end(centroid.Sums), 0.0f);
        centroid.Pixels = 0;
    }

    int changes = 0;
    FTotalDistance = 0.0;
    const int centroidCount = CentroidCount();
    for (int e = 0; e < EntryCount(); ++e) {
        TEntry& entry = FEntries[e];
        const int start = entry.Cluster;
        // Starting from the current cluster and replacing it only on a strictly smaller distance
        // gives the tie rule: stay, and otherwise take the lowest index.
        double best = Distance(e, start);
        for (int i = 0; i < centroidCount; ++i) {
            if (i == start)
                continue;
            const double d = Distance(e, i);
            if (d < best) {
                best = d;
                entry.Cluster = i;
            }
        }
        if (entry.Cluster != start)
            ++changes;
        FTotalDistance += best;

        TCentroid& cluster = FCentroids[entry.Cluster];
        for (int c = 0; c < 3; ++c)
            cluster.Sums[c] += static_cast<float>(Channel(entry.Color, c) * entry.Pixels);
        cluster.Pixels += entry.Pixels;
    }

    for (TCentroid& centroid : FCentroids) {
        // An inactive or empty centroid keeps its position.
        if (!centroid.Active || centroid.Pixels <= 0)
            continue;
        for (int c = 0; c < 3; ++c)
            centroid.Position[c] = centroid.Sums[c] / static_cast<float>(centroid.Pixels);
    }
    return changes;
}

int TKMean::IterateUntilStable(int MaxIterations) {
    int passes = 0;
    // A MaxIterations of 0 or less runs no pass and returns 0.
    while (passes < MaxIterations) {
        ++passes;
        if (Iterate() == 0)
            break;
    }
    return passes;
}

void TKMean::CentroidPosition(int Centroid, float& Blue, float& Green, float& Red) const {
    const TCentroid& centroid = FCentroids[Centroid];
    Blue = centroid.Position[0];
    Green = centroid.Position[1];
    Red = centroid.Position[2];
}
