/*
 * A ranked list is kept in Capacity + 1 slots. Add shifts lower scores down one slot, so on a full
 * list the last entry spills into the spare and its thumbnail is freed there, while Delete closes
 * the gap upward.
 */
#include "repair/engine/Elite.h"

#include <algorithm>

TElite::TElite(int Capacity) : FCapacity(std::max(Capacity, 0)) {
    FEntries.resize(static_cast<std::size_t>(FCapacity) + 1);
}

void TElite::Add(const TGXPoint& Point, std::uint8_t Orientation, float Score) {
    int place = FCount;
    // Strict < leaves entries with an equal score ahead of the new one.
    while (place > 0 && FEntries[place - 1].Score < Score) {
        FEntries[place] = std::move(FEntries[place - 1]);
        --place;
    }
    FEntries[place] = TEntry{Score, Point, Orientation, nullptr};
    FCount = std::min(FCount + 1, FCapacity);
    FEntries[FCapacity].Thumbnail.reset(); // whatever ended in the spare is gone
}

void TElite::Delete(int Index) {
    if (Index < 0 || Index >= FCount)
        return;
    FEntries[Index].Thumbnail.reset();
    for (int i = Index; i + 1 < FCount; ++i)
        FEntries[i] = std::move(FEntries[i + 1]);
    FEntries[FCount - 1] = TEntry{};
    --FCount;
}
