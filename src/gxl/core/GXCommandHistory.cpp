#include "gxl/core/GXCommandHistory.h"

#include <new>

bool TGXCommandHistoryList::Add(std::unique_ptr<TGXCommandState> State) {
    if (!State)
        return false;
    // Grow first, so that a failure leaves the undone steps and the save point as they were.
    try {
        FStates.reserve(FStates.size() + 1);
    } catch (const std::bad_alloc&) {
        return false;
    }
    DeleteUndone();
    const std::size_t size = State->MemorySize();
    FStates.push_back({std::move(State), size});
    FMemoryUsed += size;
    ++FPosition;
    Trim();
    return true;
}

bool TGXCommandHistoryList::Undo() {
    if (!CanUndo())
        return false;
    --FPosition;
    FStates[static_cast<std::size_t>(FPosition)].State->Undo();
    return true;
}

bool TGXCommandHistoryList::Redo() {
    if (!CanRedo())
        return false;
    FStates[static_cast<std::size_t>(FPosition)].State->Redo();
    ++FPosition;
    return true;
}

TGXCommandState* TGXCommandHistoryList::Items(std::int32_t Index) const {
    if (Index < 0 || Index >= Count())
        return nullptr;
    return FStates[static_cast<std::size_t>(Index)].State.get();
}

void TGXCommandHistoryList::SetMemoryLimit(std::size_t Limit) {
    FMemoryLimit = Limit;
    Trim();
}

void TGXCommandHistoryList::DeleteUndone() {
    if (FSavePoint > FPosition)
        FSavePoint = -1;
    // Newest first, as they were made.
    while (Count() > FPosition) {
        FMemoryUsed -= FStates.back().Size;
        FStates.pop_back();
    }
}

void TGXCommandHistoryList::DropOldest() {
    FMemoryUsed -= FStates.front().Size;
    FStates.erase(FStates.begin());
    --FPosition;
    // Position 0 (before the dropped step) can no longer be reached.
    FSavePoint = FSavePoint > 0 ? FSavePoint - 1 : -1;
}

void TGXCommandHistoryList::Trim() {
    // Only done steps can go: an undone step without the steps before it can't be redone. The
    // newest step stays even when it alone is over the budget, so the last change can be undone.
    while (FMemoryUsed > FMemoryLimit && FPosition > 0 && Count() > 1)
        DropOldest();
}
