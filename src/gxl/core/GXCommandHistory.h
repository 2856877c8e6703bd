#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// One recorded change that knows how to take itself back and do itself again. It is made after
// its change has been applied to the document.
class TGXCommandState {
public:
    virtual ~TGXCommandState() = default;
    TGXCommandState() = default;
    TGXCommandState(const TGXCommandState&) = delete;
    TGXCommandState& operator=(const TGXCommandState&) = delete;

    virtual void Undo() = 0;
    virtual void Redo() = 0;
    // The bytes the state keeps alive (its pixel copies); the history's budget counts them.
    virtual std::size_t MemorySize() const { return 0; }
};

// What a document's history may keep in memory unless told otherwise.
inline constexpr std::size_t GXDefaultHistoryMemoryLimit = std::size_t{1} << 30;

// The linear undo history of one document: the states oldest first and a position that parts
// the done steps from the undone ones. It also remembers the position of the last save (or of
// opening), so the document is modified exactly when the position is elsewhere.
class TGXCommandHistoryList {
public:
    TGXCommandHistoryList() = default;
    TGXCommandHistoryList(const TGXCommandHistoryList&) = delete;
    TGXCommandHistoryList& operator=(const TGXCommandHistoryList&) = delete;

    bool CanUndo() const { return FPosition > 0; }
    bool CanRedo() const { return FPosition < Count(); }

    // Frees the undone steps, appends State and makes it done; then drops the oldest steps
    // while the history is over its budget, never the new one. False, with nothing changed,
    // when State is null (it could not get its memory) or the list cannot grow.
    bool Add(std::unique_ptr<TGXCommandState> State);
    // One step back or forward; false (and nothing happens) when there is none.
    bool Undo();
    bool Redo();

    std::int32_t Count() const { return static_cast<std::int32_t>(FStates.size()); }
    std::int32_t Position() const { return FPosition; }
    std::int32_t CurrentIndex() const { return FPosition - 1; }
    // Null outside 0..Count-1.
    TGXCommandState* Items(std::int32_t Index) const;
    // The state Redo would redo, or null.
    TGXCommandState* NextRedoState() const { return Items(FPosition); }
    // The state Undo would undo, or null.
    TGXCommandState* LastDoneState() const { return Items(FPosition - 1); }

    // The budget in bytes; lowering it drops the oldest done steps at once.
    void SetMemoryLimit(std::size_t Limit);
    std::size_t MemoryLimit() const { return FMemoryLimit; }
    std::size_t MemoryUsed() const { return FMemoryUsed; }

    // Frees the undone steps: what they did can't come back.
    void DiscardUndone() { DeleteUndone(); }
    // The document now matches its file at the current position.
    void MarkSaved() { FSavePoint = FPosition; }
    bool IsAtSavePoint() const { return FSavePoint == FPosition; }
    // False once the saved position was cut off or dropped: no undo or redo reaches it again.
    bool HasSavePoint() const { return FSavePoint >= 0; }

private:
    struct TEntry {
        std::unique_ptr<TGXCommandState> State;
        std::size_t Size = 0;
    };

    void DeleteUndone();
    void DropOldest();
    void Trim();

    std::vector<TEntry> FStates;
    std::int32_t FPosition = 0;
    // -1 when the saved position is gone.
    std::int32_t FSavePoint = 0;
    std::size_t FMemoryLimit = GXDefaultHistoryMemoryLimit;
    std::size_t FMemoryUsed = 0;
};
