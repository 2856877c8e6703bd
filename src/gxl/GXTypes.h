#pragma once

#include <cstdint>
#include <vector>

struct TGXPoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;

    friend bool operator==(const TGXPoint&, const TGXPoint&) = default;
};

// A list of points, kept in the order added.
class TGXPointList {
public:
    void Add(const TGXPoint& Point) { FItems.push_back(Point); }
    const TGXPoint& Get(std::size_t Index) const { return FItems[Index]; }
    std::size_t Count() const { return FItems.size(); }
    void Clear() { FItems.clear(); }

private:
    std::vector<TGXPoint> FItems;
};

// A rectangle with Right and Bottom exclusive; empty when Right <= Left or Bottom <= Top.
struct TGXRect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;

    std::int32_t Width() const { return Right - Left; }
    std::int32_t Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }

    friend bool operator==(const TGXRect&, const TGXRect&) = default;
};
