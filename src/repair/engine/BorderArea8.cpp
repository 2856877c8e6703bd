/*
 * Keeps a list of defect pixels, each with its eight symmetric positions, in two parallel vectors
 * (places and flags) that Add, Clear and Compact keep the same length.
 */
#include "repair/engine/BorderArea8.h"

TPlace8 TBorderArea8::MakePlace(std::int32_t A, std::int32_t B, const TGXRect& Rect) {
    const std::int32_t w = Rect.Width();
    const std::int32_t h = Rect.Height();
    // Mirrored coordinates count from the far edge: with w = 4 and A = 1, w − A − 1 = 2; the
    // swapped entries put B in x.
    const std::int32_t local[8][2] = {
        {A, B},         {w - A - 1, B},         {B, w - A - 1}, {B, A}, {w - A - 1, h - B - 1},
        {A, h - B - 1}, {h - B - 1, w - A - 1}, {h - B - 1, A},
    };
    TPlace8 place;
    for (int k = 0; k < 8; ++k)
        place[k] = {local[k][0], local[k][1], local[k][0] + Rect.Left, local[k][1] + Rect.Top};
    return place;
}

void TBorderArea8::Add(std::int32_t A, std::int32_t B) {
    FPlaces.push_back(MakePlace(A, B, FRect));
    // Default flags, so flag i stays paired with place i.
    FFlags.push_back({});
}

void TBorderArea8::Clear() {
    FPlaces.clear();
    FFlags.clear();
}

int TBorderArea8::IndexOf(std::int32_t ImageX, std::int32_t ImageY) const {
    for (std::size_t i = 0; i < FPlaces.size(); ++i)
        if (FPlaces[i][0].ImageX == ImageX && FPlaces[i][0].ImageY == ImageY)
            return static_cast<int>(i);
    return -1;
}

void TBorderArea8::Compact() {
    // Stable in-place compaction: flags move with their places.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < FPlaces.size(); ++i) {
        if (FFlags[i].Removed)
            continue;
        FPlaces[kept] = FPlaces[i];
        FFlags[kept] = FFlags[i];
        ++kept;
    }
    FPlaces.resize(kept);
    FFlags.resize(kept);
}
