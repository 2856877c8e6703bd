#pragma once

#include "gxl/core/GXTypes.h"

#include <cstdint>
#include <vector>

// The area a user marked on a picture, in picture pixels: one byte a pixel, non-zero where
// marked. Marks are made by round strokes and by closed outlines, and taken away by the same;
// every change returns the rectangle it may have touched, so that only that part is shown anew.
class TGXRegionMarks {
public:
    // Width × Height, nothing marked; false (marks unchanged) without the memory.
    [[nodiscard]] bool SetSize(std::int32_t Width, std::int32_t Height);
    void Clear();

    std::int32_t Width() const { return FWidth; }
    std::int32_t Height() const { return FHeight; }
    TGXRect GetBounds() const { return {0, 0, FWidth, FHeight}; }
    // No bounds check: callers stay inside Width × Height.
    bool At(std::int32_t X, std::int32_t Y) const {
        return FData[std::size_t(Y) * std::size_t(FWidth) + std::size_t(X)] != 0;
    }
    const std::uint8_t* Row(std::int32_t Y) const {
        return FData.data() + std::size_t(Y) * std::size_t(FWidth);
    }
    // A rectangle holding every marked pixel (it may be larger after marks were taken away).
    const TGXRect& MarkedBounds() const { return FMarked; }
    bool IsEmpty() const;
    std::int64_t Count() const;

    // One pixel marked or unmarked; no bounds check.
    void SetAt(std::int32_t X, std::int32_t Y, bool Mark);

    // Every pixel whose centre lies within Diameter / 2 of the segment From–To (pixel centres)
    // is marked (Mark) or unmarked: a stroke's consecutive pointer positions joined this way
    // leave no gap however far apart they are. Returns the area touched, empty when none.
    TGXRect PaintSegment(const TGXPoint& From, const TGXPoint& To, std::int32_t Diameter,
                         bool Mark);
    // The closed outline through Points (the last joined to the first) with its inside, by the
    // non-zero winding rule: a loop drawn either way round is filled, and so is the outline.
    TGXRect FillOutline(const std::vector<TGXPoint>& Points, bool Mark);

private:
    void FillSpan(std::int32_t Y, std::int32_t X0, std::int32_t X1, bool Mark);
    TGXRect Touched(TGXRect Area, bool Mark);

    std::vector<std::uint8_t> FData;
    std::int32_t FWidth = 0;
    std::int32_t FHeight = 0;
    TGXRect FMarked;
};
