#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

// K-means clustering of a histogram of 24-bit colours, each distinct colour weighted by its
// pixel count. Colours are 0x00RRGGBB (blue in the low byte); the top byte is ignored.
class TKMean {
public:
    // ExpectedColors only sizes the histogram up front.
    explicit TKMean(int ExpectedColors);

    // Counts one pixel of Color; a colour not seen before gets a new entry in cluster 0.
    void AddColor(std::uint32_t Color);
    // Appends a centroid at Color. An inactive centroid takes part in the assignment but
    // never moves.
    void AddCentroid(bool Active, std::uint32_t Color);

    // One k-means pass: every entry moves to a strictly nearer centroid (ties keep the
    // current cluster, then the lower index), then every active centroid with pixels moves
    // to the mean of its cluster. Returns the number of entries that changed cluster.
    int Iterate();
    // Iterates until a pass changes nothing or MaxIterations passes have run; returns the
    // passes run. The cap matters: the moves minimise weighted distance, not squared
    // distance, so a pass is not guaranteed to improve on the one before.
    int IterateUntilStable(int MaxIterations = 100);

    // Euclidean distance in (blue, green, red) between the entry's colour and the centroid,
    // times the entry's pixel count. Computed in double from the single-precision centroid
    // position.
    double Distance(int Entry, int Centroid) const;

    int EntryCount() const { return static_cast<int>(FEntries.size()); }
    std::uint32_t EntryColor(int Entry) const { return FEntries[Entry].Color; }
    int EntryCluster(int Entry) const { return FEntries[Entry].Cluster; }
    int EntryPixels(int Entry) const { return FEntries[Entry].Pixels; }

    int CentroidCount() const { return static_cast<int>(FCentroids.size()); }
    // The pixels assigned to the centroid by the last pass.
    int CentroidPixels(int Centroid) const { return FCentroids[Centroid].Pixels; }
    bool CentroidActive(int Centroid) const { return FCentroids[Centroid].Active; }
    void CentroidPosition(int Centroid, float& Blue, float& Green, float& Red) const;
    // Σ of the entries' distances to their clusters in the last pass; for inspection only.
    double TotalDistance() const { return FTotalDistance; }

private:
    struct TEntry {
        std::uint32_t Color = 0;
        std::int32_t Cluster = 0;
        std::int32_t Pixels = 0;
    };
    struct TCentroid {
        float Position[3] = {0, 0, 0}; // blue, green, red
        float Sums[3] = {0, 0, 0};
        std::int32_t Pixels = 0;
        bool Active = false;
    };

    std::vector<TEntry> FEntries;
    std::unordered_map<std::uint32_t, int> FIndex; // colour → entry
    std::vector<TCentroid> FCentroids;
    double FTotalDistance = 0.0;
};
