#pragma once

#include "gxl/core/GXTypes.h"

#include <array>
#include <cstdint>
#include <vector>

// A pixel of a defect under one of the eight symmetries of the square: local coordinates
// relative to the defect rectangle, and those plus the rectangle's top-left.
struct TPlace8Entry {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    std::int32_t ImageX = 0;
    std::int32_t ImageY = 0;
};

// Entry k holds the pixel's position after symmetry k; only entry 0 is a real pixel position.
using TPlace8 = std::array<TPlace8Entry, 8>;

struct TPlaceFlags {
    std::int32_t Removed = 0;
    std::int32_t InnerWeight = 0;
    std::int32_t RimWeight = 0;
};

// A list of defect pixels (the rim or the interior) with their eight orientations.
class TBorderArea8 {
public:
    // Orientations of a pixel at local (A, B) in a W × H rectangle.
    static TPlace8 MakePlace(std::int32_t A, std::int32_t B, const TGXRect& Rect);

    explicit TBorderArea8(const TGXRect& DefectRect) : FRect(DefectRect) {}

    std::int32_t Count() const { return static_cast<std::int32_t>(FPlaces.size()); }
    const TPlace8& Place(std::int32_t Index) const { return FPlaces[Index]; }
    const TPlace8Entry& Entry(std::int32_t Index, int Orientation) const {
        return FPlaces[Index][Orientation];
    }
    const TPlaceFlags& Flags(std::int32_t Index) const { return FFlags[Index]; }
    TPlaceFlags& Flags(std::int32_t Index) { return FFlags[Index]; }
    const TGXRect& Rect() const { return FRect; }

    void Add(std::int32_t A, std::int32_t B);
    void Clear();
    // The first place at that image position, or -1.
    int IndexOf(std::int32_t ImageX, std::int32_t ImageY) const;
    bool Contains(std::int32_t ImageX, std::int32_t ImageY) const {
        return IndexOf(ImageX, ImageY) >= 0;
    }
    void SetRemoved(std::int32_t Index) { FFlags[Index].Removed = 1; }
    // Drops the places flagged removed, keeping the order of the rest.
    void Compact();
    std::int32_t InnerWeight(std::int32_t Index) const { return FFlags[Index].InnerWeight; }
    std::int32_t RimWeight(std::int32_t Index) const { return FFlags[Index].RimWeight; }
    bool TouchesRim(std::int32_t Index) const { return RimWeight(Index) > 0; }

private:
    TGXRect FRect;
    std::vector<TPlace8> FPlaces;
    std::vector<TPlaceFlags> FFlags;
};
