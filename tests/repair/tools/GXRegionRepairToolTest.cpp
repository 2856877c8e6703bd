// Region repair on the offscreen platform: marks made through its view control, and the repair
// of what they cover as one step.
#include "repair/tools/GXRegionRepairTool.h"

#include "demo/GXDemonstration.h"
#include "repair/tools/GXRegionRepairFrame.h"
#include "support/PixelChecks.h"
#include "support/ScriptNames.h"
#include "support/ToolFixture.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>

namespace {

class GXRegionRepair : public TToolFixture {
protected:
    void SetUp() override {
        TToolFixture::SetUp();
        Application().CreateModule(Demo);
        Application().CreateModule(Region);
        HandHost();
        Application().LoadSettings();
        // The demonstration browser that would open at start is not wanted.
        Application().DiscardQueuedCalls(Demo);
        Application().SetMessageBoxHandler([this](const QString& Text, const QString&, int) {
            Said << Text;
            return GXMessageBox::IdOK;
        });
    }
    void TearDown() override {
        // An abandoned repair's thread is done before the next test.
        WaitForWorkers();
        TToolFixture::TearDown();
    }
    // A 160 × 120 picture with a grain everywhere and a dark disc of radius 8 at (100, 60).
    void Show() {
        ShowWithPicture(160, 120);
        ASSERT_NE(View, nullptr);
        Editor->Zoom().ActualSize();
        for (std::int32_t y = 0; y < 120; ++y)
            for (std::int32_t x = 0; x < 160; ++x) {
                const int grain = int((x * 7919u + y * 104729u) % 23u) - 11;
                const bool object = (x - 100) * (x - 100) + (y - 60) * (y - 60) <= 64;
                Image().Pixel(x, y) = Document().BeforeImage().Pixel(x, y) =
                    object ? TBGRPixel{10, 10, 200}
                           : TBGRPixel{std::uint8_t(110 + grain), std::uint8_t(130 + grain),
                                       std::uint8_t(90 + grain)};
            }
        ASSERT_TRUE(Document().SavePictures(Start, nullptr));
        Editor->Tools().SetCurrentTool(Region);
    }
    TGXRegionRepairToolControl& Control() const {
        return *dynamic_cast<TGXRegionRepairToolControl*>(Region->Controls(0));
    }
    TGXPoint At(std::int32_t X, std::int32_t Y) const {
        const QPoint p = View->ImageToView({X, Y});
        return {p.x(), p.y()};
    }
    // A stroke through the points as the pointer reports them, with Button and Shift.
    void Stroke(std::initializer_list<TGXPoint> Points, Qt::MouseButton Button = Qt::LeftButton,
                Qt::KeyboardModifiers Shift = {}) {
        const TGXPoint first = *Points.begin();
        Control().MouseMove(Shift, At(first.X, first.Y));
        Control().MouseDown(Button, Shift, At(first.X, first.Y));
        for (const TGXPoint& p : Points)
            Control().MouseMove(Shift, At(p.X, p.Y));
        const TGXPoint last = *(Points.end() - 1);
        Control().MouseUp(Button, Shift, At(last.X, last.Y));
    }
    bool Marked(std::int32_t X, std::int32_t Y) const { return Region->Marks().At(X, Y); }
    int Steps() const { return Document().History().Position(); }
    void WaitForWorkers() {
        for (int i = 0; i < 2000 && Region && Region->PendingWorkers() > 0; ++i) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // Every pixel off the marks as it was; ChangedInside counts the marked ones that changed.
    void ExpectOnlyMarkedChanged(const TGXRegionMarks& Marks, int& ChangedInside) const {
        ChangedInside = 0;
        for (std::int32_t y = 0; y < 120; ++y)
            for (std::int32_t x = 0; x < 160; ++x) {
                const bool same = Image().Pixel(x, y) == Start.Pixel(x, y);
                if (Marks.At(x, y))
                    ChangedInside += same ? 0 : 1;
                else
                    ASSERT_TRUE(same) << "changed outside the marks at " << x << ", " << y;
            }
    }

    TGXDemonstrationModule* Demo = nullptr;
    TGXRegionRepairTool* Region = nullptr;
    TGXPixelBuffer Start;
    QStringList Said;
};

// A quick stroke, the pointer reporting far apart, marks every pixel within half the brush of
// its way and none beyond, for small and large brushes, straight and slanting.
TEST_F(GXRegionRepair, AQuickStrokeMarksItsWholeWayWithoutGaps) {
    Show();
    struct TCase {
        std::int32_t Size;
        TGXPoint A, B, C;
    };
    for (const TCase& c :
         {TCase{1, {5, 20}, {80, 20}, {150, 21}}, TCase{9, {10, 10}, {90, 100}, {150, 30}},
          TCase{40, {0, 60}, {159, 60}, {159, 119}}}) {
        SCOPED_TRACE(testing::Message() << "size " << c.Size);
        Region->ClearMarks();
        Region->SetBrushSize(c.Size);
        Stroke({c.A, c.B, c.C});
        EXPECT_EQ(Steps(), 0) << "marks are not a change of the picture";
        const double radius = c.Size / 2.0;
        for (std::int32_t y = 0; y < 120; ++y)
            for (std::int32_t x = 0; x < 160; ++x) {
                double d = 1e9;
                for (const auto& [p, q] : {std::pair{c.A, c.B}, std::pair{c.B, c.C}}) {
                    const double dx = q.X - p.X, dy = q.Y - p.Y;
                    const double t = std::clamp(
                        ((x - p.X) * dx + (y - p.Y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
                    d = std::min(d, std::hypot(x - (p.X + t * dx), y - (p.Y + t * dy)));
                }
                if (d < radius - 1e-6) {
                    ASSERT_TRUE(Marked(x, y)) << "gap at " << x << ", " << y;
                } else if (d > radius + 1e-6) {
                    ASSERT_FALSE(Marked(x, y)) << "beyond the brush at " << x << ", " << y;
                }
            }
    }
}

// Marks are picture pixels: made at 100 %, they stay on the same pixels when the view zooms
// in and scrolls, and a stroke made there lands on the pixels under the pointer.
TEST_F(GXRegionRepair, MarksStayOnThePicturePixelsWhileTheViewZoomsAndScrolls) {
    Show();
    Region->SetBrushSize(6);
    Stroke({{20, 30}, {50, 30}});
    const std::int64_t first = Region->Marks().Count();
    Editor->Zoom().ZoomIn();
    Editor->Zoom().ZoomIn();
    View->CenterOn({120, 90});
    QCoreApplication::processEvents();
    ASSERT_GT(View->MapMode().ViewportExtX, View->MapMode().WindowExtX);
    EXPECT_EQ(Region->Marks().Count(), first);
    EXPECT_TRUE(Marked(35, 30));
    Stroke({{110, 90}, {130, 90}});
    EXPECT_TRUE(Marked(120, 90));
    EXPECT_TRUE(Marked(110, 92));
    EXPECT_FALSE(Marked(120, 95));
    EXPECT_FALSE(Marked(120, 70));
    // A stroke abandoned with Escape marks no more than it had.
    Region->SetMarkMode(TGXRegionRepairTool::TMarkMode::Lasso);
    const std::int64_t before = Region->Marks().Count();
    Control().MouseMove({}, At(100, 80));
    Control().MouseDown(Qt::LeftButton, {}, At(100, 80));
    Control().MouseMove({}, At(140, 80));
    Control().MouseMove({}, At(140, 100));
    EXPECT_TRUE(Control().KeyDown(Qt::Key_Escape, {}));
    Control().MouseUp(Qt::LeftButton, {}, At(140, 100));
    EXPECT_EQ(Region->Marks().Count(), before);
}

// Ctrl held, or the right button, takes marks away along the stroke and leaves the rest.
TEST_F(GXRegionRepair, CtrlOrTheRightButtonTakesMarksAway) {
    Show();
    for (const bool right : {false, true}) {
        SCOPED_TRACE(right ? "right button" : "Ctrl");
        Region->ClearMarks();
        Region->SetBrushSize(30);
        Stroke({{20, 60}, {140, 60}});
        ASSERT_TRUE(Marked(80, 60));
        Region->SetBrushSize(10);
        if (right)
            Stroke({{80, 30}, {80, 90}}, Qt::RightButton);
        else
            Stroke({{80, 30}, {80, 90}}, Qt::LeftButton, Qt::ControlModifier);
        for (std::int32_t y = 46; y <= 74; ++y)
            for (std::int32_t x = 76; x <= 84; ++x)
                ASSERT_FALSE(Marked(x, y)) << x << ", " << y;
        EXPECT_TRUE(Marked(60, 60));
        EXPECT_TRUE(Marked(100, 60));
    }
}

// With the lasso a loop drawn round an area closes itself and marks its inside; the same with
// Ctrl takes marks away.
TEST_F(GXRegionRepair, TheLassoClosesItsLoopAndMarksTheInside) {
    Show();
    Region->SetMarkMode(TGXRegionRepairTool::TMarkMode::Lasso);
    Stroke({{30, 20}, {120, 20}, {120, 100}, {30, 100}});
    EXPECT_TRUE(Region->Outline().empty());
    for (std::int32_t y = 0; y < 120; ++y)
        for (std::int32_t x = 0; x < 160; ++x)
            ASSERT_EQ(Marked(x, y), x >= 30 && x <= 120 && y >= 20 && y <= 100) << x << ", " << y;
    Stroke({{50, 40}, {70, 40}, {70, 60}, {50, 60}}, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_FALSE(Marked(60, 50));
    EXPECT_TRUE(Marked(40, 50));
    EXPECT_EQ(Steps(), 0);
}

// Repair fills the marked object from the grain around it: only marked pixels change, the
// whole repair is one step, and undoing it gives back the picture exactly.
TEST_F(GXRegionRepair, RepairChangesOnlyTheMarkedPixelsAsOneUndoStep) {
    Show();
    Region->SetBrushSize(24);
    Stroke({{96, 60}, {104, 60}});
    // A second, separate area: two areas, still one step.
    Region->SetBrushSize(6);
    Stroke({{20, 20}, {30, 25}});
    const TGXRegionMarks marks = Region->Marks(); // the repair clears them
    QTest::keyClick(View, Qt::Key_Return);
    EXPECT_TRUE(Said.isEmpty()) << Said.join('\n').toStdString();
    EXPECT_EQ(Steps(), 1);
    int changed = 0;
    ExpectOnlyMarkedChanged(marks, changed);
    EXPECT_GT(changed, 300);
    for (std::int32_t y = 52; y <= 68; ++y)
        for (std::int32_t x = 92; x <= 108; ++x)
            ASSERT_GT(Image().Pixel(x, y).G, 60) << "the object is left at " << x << ", " << y;
    EXPECT_TRUE(Region->Marks().IsEmpty()) << "what was repaired is no longer marked";

    Editor->Undo();
    EXPECT_TRUE(SamePixels(Image(), Start));
    EXPECT_EQ(Steps(), 0);
}

// Marks over the whole picture leave nothing to fill from: the user is told, and nothing
// changes.
TEST_F(GXRegionRepair, AnAreaThatCannotBeFilledIsReportedAndNothingChanges) {
    Show();
    Region->SetBrushSize(500);
    Stroke({{80, 60}});
    ASSERT_EQ(Region->Marks().Count(), 160 * 120);
    Region->RegionFrame()->RepairButton->click();
    ASSERT_EQ(Said.size(), 1);
    EXPECT_TRUE(Said[0].contains("could not be repaired")) << Said[0].toStdString();
    EXPECT_TRUE(SamePixels(Image(), Start));
    EXPECT_EQ(Steps(), 0);
    EXPECT_EQ(Region->Marks().Count(), 160 * 120) << "the marks stay";
}

// An area no place elsewhere fits (most of the picture) is filled all the same, with a small
// one beside it, as one step; the marks go.
TEST_F(GXRegionRepair, AnAreaNoPlaceFitsIsFilledWithTheOthers) {
    Show();
    Region->SetMarkMode(TGXRegionRepairTool::TMarkMode::Lasso);
    Stroke({{12, 12}, {147, 12}, {147, 107}, {12, 107}});
    Region->SetMarkMode(TGXRegionRepairTool::TMarkMode::Brush);
    Region->SetBrushSize(3);
    Stroke({{3, 3}, {5, 3}});
    const TGXRegionMarks marks = Region->Marks(); // the repair clears them
    Region->Repair();
    EXPECT_TRUE(Said.isEmpty()) << Said.join('\n').toStdString();
    EXPECT_EQ(Steps(), 1);
    int changed = 0;
    ExpectOnlyMarkedChanged(marks, changed);
    EXPECT_GT(changed, 0);
    EXPECT_FALSE(Image().Pixel(80, 60) == Start.Pixel(80, 60)) << "the large area is filled";
    EXPECT_FALSE(Marked(80, 60));
    EXPECT_FALSE(Marked(4, 3));
}

// A repair that takes longer than half a second shows that it works while the window goes on;
// when it ends its result is one step and the bar goes.
TEST_F(GXRegionRepair, ALongRepairShowsThatItWorksThenCommits) {
    Show();
    Region->SetBrushSize(24);
    Stroke({{96, 60}, {104, 60}});
    std::atomic<bool> released{false};
    Region->SetWorkerStartHook([&released] {
        while (!released)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    QProgressBar& bar = *Region->RegionFrame()->ProgressBar;
    bool shown = false;
    QTimer::singleShot(0, View, [&] {
        for (int i = 0; i < 1000 && bar.isHidden(); ++i) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        shown = !bar.isHidden();
        released = true;
    });
    Region->Repair();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(bar.isHidden());
    EXPECT_EQ(Steps(), 1);
    EXPECT_FALSE(SamePixels(Image(), Start));
    Region->SetWorkerStartHook({});
}

// Escape while the engine works abandons its copy: the picture stays as it was, no step is
// made, the marks stay, and the copy's late end changes nothing either.
TEST_F(GXRegionRepair, EscapeCancelsTheRepairWithNothingChanged) {
    Show();
    Region->SetBrushSize(24);
    Stroke({{96, 60}, {104, 60}});
    const std::int64_t marked = Region->Marks().Count();
    std::atomic<bool> released{false};
    Region->SetWorkerStartHook([&released] {
        while (!released)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    QTimer::singleShot(0, View, [this, &released] {
        EXPECT_TRUE(Region->Repairing());
        QTest::keyClick(View, Qt::Key_Escape);
        released = true;
    });
    Region->Repair();
    EXPECT_FALSE(Region->Repairing());
    WaitForWorkers();
    EXPECT_EQ(Region->PendingWorkers(), 0u);
    EXPECT_TRUE(SamePixels(Image(), Start));
    EXPECT_EQ(Steps(), 0);
    EXPECT_EQ(Region->Marks().Count(), marked);
    EXPECT_TRUE(Said.isEmpty());
    Region->SetWorkerStartHook({});
}

// Scripts reach the tool by its names: the size, the way of marking and the two buttons, which
// are also targets of the script's pointer.
TEST_F(GXRegionRepair, ScriptsSetTheSizeAndPressTheButtons) {
    Show();
    TGXDemoScriptParams params;
    params.SetInteger(0, 120);
    EXPECT_TRUE(GXTestDispatch(*Demo, "REGIONREPAIRSIZE", params));
    EXPECT_EQ(Region->BrushSize(), 120);
    Stroke({{96, 60}, {104, 60}});
    ASSERT_FALSE(Region->Marks().IsEmpty());
    EXPECT_TRUE(GXTestDispatch(*Demo, "REGIONREPAIRCLEARBUTTON"));
    EXPECT_TRUE(Region->Marks().IsEmpty());

    params.SetInteger(0, 1);
    EXPECT_TRUE(GXTestDispatch(*Demo, "REGIONREPAIRLASSO", params));
    EXPECT_EQ(Region->MarkMode(), TGXRegionRepairTool::TMarkMode::Lasso);
    Stroke({{88, 48}, {112, 48}, {112, 72}, {88, 72}});
    EXPECT_TRUE(GXTestDispatch(*Demo, "REGIONREPAIRREPAIRBUTTON"));
    EXPECT_EQ(Steps(), 1);
    EXPECT_TRUE(Said.isEmpty()) << Said.join('\n').toStdString();
    EXPECT_GT(Image().Pixel(100, 60).G, 60) << "the object is gone";

    QCoreApplication::processEvents();
    QPoint point;
    for (const char* name : {"RegionRepairRepairButton", "RegionRepairClearButton", "RegionRepair"})
        EXPECT_TRUE(GXTestResolve(*Demo, name, point)) << name;
}

} // namespace
