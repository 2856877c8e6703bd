#pragma once

#include <algorithm>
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
    bool Contains(std::int32_t X, std::int32_t Y) const {
        return X >= Left && X < Right && Y >= Top && Y < Bottom;
    }

    static TGXRect FromSize(std::int32_t Left, std::int32_t Top, std::int32_t Width,
                            std::int32_t Height) {
        return {Left, Top, Left + Width, Top + Height};
    }

    friend bool operator==(const TGXRect&, const TGXRect&) = default;
};

// The overlap of A and B; false, with Result all zero, when they don't overlap.
inline bool IntersectRect(TGXRect& Result, const TGXRect& A, const TGXRect& B) {
    Result = {std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
              std::min(A.Bottom, B.Bottom)};
    if (Result.IsEmpty()) {
        Result = {};
        return false;
    }
    return true;
}

// A when B is empty; else the smallest rectangle holding both, A's edges counting even when A
// is empty; an empty result becomes all zero.
inline TGXRect UnionRect(const TGXRect& A, const TGXRect& B) {
    if (B.IsEmpty())
        return A;
    TGXRect result{std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
                   std::max(A.Bottom, B.Bottom)};
    return result.IsEmpty() ? TGXRect{} : result;
}

// R grown by D on every side (shrunk when D is negative).
inline TGXRect InflateRect(const TGXRect& R, std::int32_t D) {
    return {R.Left - D, R.Top - D, R.Right + D, R.Bottom + D};
}

inline TGXRect OffsetRect(const TGXRect& R, std::int32_t DX, std::int32_t DY) {
    return {R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY};
}

// A × B / C in 64 bits, rounded to nearest with halves away from zero; -1 when C is 0 or the
// result does not fit 32 signed bits.
std::int32_t MulDiv(std::int32_t A, std::int32_t B, std::int32_t C);
