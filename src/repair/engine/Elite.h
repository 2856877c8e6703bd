#pragma once

#include "gxl/core/GXPixels.h"
#include "gxl/core/GXTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

// The best few candidates in descending order of score; a new entry goes after all entries
// with an equal or higher score, and when the list is full the last one drops out.
class TElite {
public:
    struct TEntry {
        float Score = 0;
        TGXPoint Point;
        std::uint8_t Orientation = 0;
        std::unique_ptr<TGXPixelBuffer> Thumbnail;
    };

    explicit TElite(int Capacity);

    int Count() const { return FCount; }
    int Capacity() const { return FCapacity; }
    void Add(const TGXPoint& Point, std::uint8_t Orientation, float Score);
    // Frees the entry's thumbnail and closes the gap.
    void Delete(int Index);

    float Score(int Index) const { return FEntries[Index].Score; }
    TGXPoint Position(int Index) const { return FEntries[Index].Point; }
    std::uint8_t Orientation(int Index) const { return FEntries[Index].Orientation; }
    TGXPixelBuffer* Thumbnail(int Index) const { return FEntries[Index].Thumbnail.get(); }
    void SetThumbnail(int Index, std::unique_ptr<TGXPixelBuffer> Bitmap) {
        FEntries[Index].Thumbnail = std::move(Bitmap);
    }

private:
    int FCapacity;
    int FCount = 0;
    std::vector<TEntry> FEntries; // Capacity + 1: the last is the spare
};
