#include "gxl/core/GXCommandHistory.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A change of one cell of a shared "document": undo writes Before back, redo writes After.
// The journal records each call and each destruction.
struct TDocument {
    std::vector<int> Cells = std::vector<int>(4, 0);
    std::vector<std::string> Journal;
};

class TCellState : public TGXCommandState {
public:
    TCellState(TDocument& Document, std::string Name, int Cell, int After, std::size_t Size = 0)
        : FDocument(Document), FName(std::move(Name)), FCell(Cell), FBefore(Document.Cells[Cell]),
          FAfter(After), FSize(Size) {
        FDocument.Cells[Cell] = After; // made after its change, as the tools do
    }
    ~TCellState() override { FDocument.Journal.push_back("free " + FName); }
    void Undo() override {
        FDocument.Cells[FCell] = FBefore;
        FDocument.Journal.push_back("undo " + FName);
    }
    void Redo() override {
        FDocument.Cells[FCell] = FAfter;
        FDocument.Journal.push_back("redo " + FName);
    }
    std::size_t MemorySize() const override { return FSize; }

private:
    TDocument& FDocument;
    std::string FName;
    int FCell, FBefore, FAfter;
    std::size_t FSize;
};

class GXCommandHistory : public ::testing::Test {
protected:
    TGXCommandState* Change(const std::string& Name, int Cell, int Value, std::size_t Size = 0) {
        auto state = std::make_unique<TCellState>(FDoc, Name, Cell, Value, Size);
        TGXCommandState* raw = state.get();
        EXPECT_TRUE(FHistory.Add(std::move(state)));
        return raw;
    }

    TDocument FDoc;
    TGXCommandHistoryList FHistory;
};

TEST_F(GXCommandHistory, EmptyHistoryDoesNothing) {
    EXPECT_FALSE(FHistory.CanUndo());
    EXPECT_FALSE(FHistory.CanRedo());
    EXPECT_FALSE(FHistory.Undo());
    EXPECT_FALSE(FHistory.Redo());
    EXPECT_EQ(FHistory.CurrentIndex(), -1);
    EXPECT_EQ(FHistory.LastDoneState(), nullptr);
    EXPECT_EQ(FHistory.NextRedoState(), nullptr);
    EXPECT_EQ(FHistory.Items(0), nullptr);
    EXPECT_TRUE(FHistory.IsAtSavePoint());
    EXPECT_EQ(FHistory.MemoryLimit(), GXDefaultHistoryMemoryLimit);
}

TEST_F(GXCommandHistory, UndoAndRedoWalkThePosition) {
    TGXCommandState* a = Change("a", 0, 1);
    TGXCommandState* b = Change("b", 1, 2);
    EXPECT_EQ(FHistory.LastDoneState(), b);
    EXPECT_EQ(FHistory.CurrentIndex(), 1);

    EXPECT_TRUE(FHistory.Undo());
    EXPECT_EQ(FHistory.LastDoneState(), a);
    EXPECT_EQ(FHistory.NextRedoState(), b);
    EXPECT_TRUE(FHistory.Undo());
    EXPECT_EQ(FHistory.LastDoneState(), nullptr); // back at the start
    EXPECT_FALSE(FHistory.Undo());
    EXPECT_EQ(FDoc.Cells, (std::vector<int>{0, 0, 0, 0}));

    EXPECT_TRUE(FHistory.Redo());
    EXPECT_TRUE(FHistory.Redo());
    EXPECT_FALSE(FHistory.Redo());
    EXPECT_EQ(FHistory.NextRedoState(), nullptr);
    EXPECT_EQ(FDoc.Cells, (std::vector<int>{1, 2, 0, 0}));
    EXPECT_EQ(FDoc.Journal, (std::vector<std::string>{"undo b", "undo a", "redo a", "redo b"}));
}

TEST_F(GXCommandHistory, NewStepAfterUndoFreesTheUndoneSteps) {
    Change("a", 0, 1);
    Change("b", 1, 2);
    Change("c", 2, 3);
    FHistory.Undo();
    FHistory.Undo();
    FDoc.Journal.clear();

    TGXCommandState* d = Change("d", 3, 4);
    EXPECT_EQ(FDoc.Journal, (std::vector<std::string>{"free c", "free b"}));
    EXPECT_FALSE(FHistory.CanRedo());
    EXPECT_EQ(FHistory.Count(), 2);
    EXPECT_EQ(FHistory.LastDoneState(), d);
}

TEST_F(GXCommandHistory, StepWithoutMemoryAddsNothing) {
    Change("a", 0, 1);
    FHistory.Undo();
    FHistory.MarkSaved();
    EXPECT_FALSE(FHistory.Add(nullptr));
    // The undone step and the save point are untouched.
    EXPECT_TRUE(FHistory.CanRedo());
    EXPECT_EQ(FHistory.Count(), 1);
    EXPECT_TRUE(FHistory.IsAtSavePoint());
}

// Sizes of the steps a, b, c, d added in turn under a budget, and which stay.
TEST_F(GXCommandHistory, BudgetDropsTheOldestDoneSteps) {
    struct TCase {
        std::size_t Limit;
        std::vector<std::size_t> Sizes;
        std::vector<std::string> Kept;
    };
    const TCase cases[] = {
        {100, {40, 40, 40, 40}, {"c", "d"}},
        {100, {10, 20, 30, 40}, {"a", "b", "c", "d"}}, // exactly the budget
        {100, {10, 20, 30, 41}, {"b", "c", "d"}},
        {100, {10, 10, 10, 500}, {"d"}}, // the newest stays even alone over the budget
        {0, {0, 0, 0, 0}, {"a", "b", "c", "d"}},
    };
    const char* names[] = {"a", "b", "c", "d"};
    for (const TCase& c : cases) {
        TDocument doc;
        TGXCommandHistoryList history;
        history.SetMemoryLimit(c.Limit);
        for (std::size_t i = 0; i < c.Sizes.size(); ++i)
            history.Add(std::make_unique<TCellState>(doc, names[i], 0, int(i) + 1, c.Sizes[i]));

        std::size_t used = 0;
        for (std::size_t i = c.Sizes.size() - c.Kept.size(); i < c.Sizes.size(); ++i)
            used += c.Sizes[i];
        EXPECT_EQ(history.Count(), static_cast<std::int32_t>(c.Kept.size())) << c.Limit;
        EXPECT_EQ(history.Position(), history.Count());
        EXPECT_EQ(history.MemoryUsed(), used);
        // Undo all: the kept steps are undone newest first.
        doc.Journal.clear();
        while (history.Undo()) {
        }
        std::vector<std::string> expected;
        for (auto it = c.Kept.rbegin(); it != c.Kept.rend(); ++it)
            expected.push_back("undo " + *it);
        EXPECT_EQ(doc.Journal, expected);
    }
}

TEST_F(GXCommandHistory, BudgetCountsTheFreedRedoBranch) {
    FHistory.SetMemoryLimit(100);
    Change("a", 0, 1, 30);
    Change("b", 1, 1, 60);
    FHistory.Undo();
    Change("c", 2, 1, 60); // b is freed first, so a fits beside c
    EXPECT_EQ(FHistory.Count(), 2);
    EXPECT_EQ(FHistory.MemoryUsed(), 90u);
}

TEST_F(GXCommandHistory, LoweringTheBudgetKeepsUndoneSteps) {
    Change("a", 0, 1, 50);
    Change("b", 1, 1, 50);
    Change("c", 2, 1, 50);
    FHistory.Undo();
    FHistory.Undo(); // a done; b, c undone
    FHistory.SetMemoryLimit(60);
    // Only the done step may go; b and c must stay redoable in order.
    EXPECT_EQ(FHistory.Count(), 2);
    EXPECT_EQ(FHistory.Position(), 0);
    EXPECT_EQ(FHistory.MemoryUsed(), 100u);
    EXPECT_TRUE(FHistory.Redo());
    EXPECT_TRUE(FHistory.Redo());
    EXPECT_EQ(FDoc.Cells, (std::vector<int>{1, 1, 1, 0}));
}

TEST_F(GXCommandHistory, ModifiedIsPositionAwayFromTheSavePoint) {
    Change("a", 0, 1);
    EXPECT_FALSE(FHistory.IsAtSavePoint());
    FHistory.MarkSaved(); // saved after a
    Change("b", 1, 1);
    EXPECT_FALSE(FHistory.IsAtSavePoint());
    FHistory.Undo();
    EXPECT_TRUE(FHistory.IsAtSavePoint());
    FHistory.Undo(); // behind the save: differs from the file
    EXPECT_FALSE(FHistory.IsAtSavePoint());
    FHistory.Redo();
    EXPECT_TRUE(FHistory.IsAtSavePoint());
}

TEST_F(GXCommandHistory, SavePointCutOffIsModifiedForGood) {
    Change("a", 0, 1);
    Change("b", 1, 1);
    FHistory.MarkSaved();
    FHistory.Undo();
    Change("c", 2, 1); // the saved state (with b) is gone
    EXPECT_FALSE(FHistory.HasSavePoint());
    while (FHistory.Undo())
        EXPECT_FALSE(FHistory.IsAtSavePoint());
    EXPECT_FALSE(FHistory.IsAtSavePoint());
    while (FHistory.Redo())
        EXPECT_FALSE(FHistory.IsAtSavePoint());
}

TEST_F(GXCommandHistory, SavePointAtTheCutStaysReachable) {
    Change("a", 0, 1);
    FHistory.MarkSaved();
    Change("b", 1, 1);
    FHistory.Undo();
    Change("c", 2, 1); // cuts b, not the saved position after a
    EXPECT_TRUE(FHistory.HasSavePoint());
    FHistory.Undo();
    EXPECT_TRUE(FHistory.IsAtSavePoint());
}

TEST_F(GXCommandHistory, SavePointDroppedByTheBudgetIsModifiedForGood) {
    FHistory.SetMemoryLimit(100);
    Change("a", 0, 1, 40); // the opened file is at position 0
    Change("b", 1, 1, 40);
    FHistory.MarkSaved();  // saved at position 2
    Change("c", 2, 1, 40); // drops a: the save moves to position 1
    EXPECT_TRUE(FHistory.HasSavePoint());
    FHistory.Undo();
    EXPECT_TRUE(FHistory.IsAtSavePoint());
    FHistory.Redo();
    Change("d", 3, 1, 40); // drops b
    Change("e", 3, 2, 40); // drops c: the saved position is no longer reachable
    EXPECT_FALSE(FHistory.HasSavePoint());
    while (FHistory.Undo())
        EXPECT_FALSE(FHistory.IsAtSavePoint());
    EXPECT_FALSE(FHistory.IsAtSavePoint());
}

TEST_F(GXCommandHistory, OpenedDocumentIsUnmodifiedUntilItsStartIsDropped) {
    FHistory.SetMemoryLimit(50);
    Change("a", 0, 1, 40);
    FHistory.Undo();
    EXPECT_TRUE(FHistory.IsAtSavePoint()); // undo all back to the file as opened
    FHistory.Redo();
    Change("b", 1, 1, 40); // drops a: the picture as opened can't be reached
    while (FHistory.Undo()) {
    }
    EXPECT_FALSE(FHistory.IsAtSavePoint());
}

TEST_F(GXCommandHistory, FreesItsStatesWithIt) {
    {
        TGXCommandHistoryList history;
        history.Add(std::make_unique<TCellState>(FDoc, "a", 0, 1));
        history.Add(std::make_unique<TCellState>(FDoc, "b", 1, 1));
        history.Undo();
    }
    EXPECT_EQ(std::count(FDoc.Journal.begin(), FDoc.Journal.end(), "free a"), 1);
    EXPECT_EQ(std::count(FDoc.Journal.begin(), FDoc.Journal.end(), "free b"), 1);
}

} // namespace
