// One-click and hand inpainting on the offscreen platform, driven through their view controls
// and the view's keys: browsing, accepting, cancelling, the bad region, the same result as the
// command-line tool, and picking a source by hand.
#include "repair/tools/GXInpaintingTool.h"

#include "gxl/core/GXProperties.h"
#include "gxl/imaging/GXGPUtils.h"
#include "repair/tools/GXCandidateGrid.h"
#include "repair/tools/GXHandInpaintingFrame.h"
#include "repair/tools/GXHandInpaintingTool.h"
#include "repair/tools/GXInpaintingFrame.h"
#include "support/PixelChecks.h"
#include "support/ScriptNames.h"
#include "support/ToolFixture.h"

#include <QCheckBox>
#include <QWheelEvent>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Fixture for the one-click and hand inpainting tests. SetUp builds the modules, Show puts a
// picture in the view at actual size and keeps a copy of it in Original, and the helpers drive a
// tool's control or the view with pointer and key events. Steps reads how far the document's
// history stands.
class GXInpainting : public TToolFixture {
protected:
    void SetUp() override {
        TToolFixture::SetUp();
        // The tests dereference Demo, Hand and Tool after SetUp, so these calls are what fill the
        // three pointers.
        Application().CreateModule(Demo);
        Application().CreateModule(Hand);
        Application().CreateModule(Tool);
        HandHost();
        // Settings are loaded only after every module exists and HandHost has run.
        Application().LoadSettings(); // the modules start: texts, and the idle updates
    }
    // A photograph's texture: the 240 × 180 frame of a stream.
    void Show(std::int32_t Width = 0, std::int32_t Height = 0) {
        // A positive Width gives a plain picture of Width × Height. Otherwise the stream frame is
        // opened from the test data, and Height is not used.
        if (Width > 0) {
            ShowWithPicture(Width, Height);
        } else {
            Form->resize(900, 700);
            Form->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(Form));
            TGXDocument* document = nullptr;
            // The view is read back only after the file opened, since OpenFile creates the
            // document and its view.
            ASSERT_TRUE(Editor->OpenFile(LUMIVEX_TEST_DATA "/stream-240x180.ppm", document, true));
            View = Editor->CurrentView();
        }
        // An ASSERT inside this helper only returns from Show, not from the test. A test that
        // needs the view must not rely on Show to stop it.
        ASSERT_NE(View, nullptr);
        // The zoom is fixed before Original is taken and before any point is mapped with At.
        Editor->Zoom().ActualSize();
        ASSERT_TRUE(Document().SavePictures(Original, nullptr));
    }
    // Of is made the current tool first, so the keys sent to the view in the tests act on it. Its
    // first control is then returned as the type the caller names.
    template <class TControl> TControl& ControlOf(TGXGraphicsTool& Of) {
        Editor->Tools().SetCurrentTool(&Of);
        return *dynamic_cast<TControl*>(Of.Controls(0));
    }
    // Controls take view coordinates, so picture pixels are mapped through the view's current zoom
    // and scroll.
    TGXPoint At(std::int32_t X, std::int32_t Y) const {
        const QPoint p = View->ImageToView({X, Y});
        return {p.x(), p.y()};
    }
    // The move comes before the press, so the control has the pointer's place before the button
    // goes down. DoIdle then runs the idle updates, so the test sees their result.
    void Click(TGXBrushToolControl& Control, std::int32_t X, std::int32_t Y) {
        Control.MouseMove({}, At(X, Y));
        Control.MouseDown(Qt::LeftButton, {}, At(X, Y));
        Control.MouseUp(Qt::LeftButton, {}, At(X, Y));
        Application().DoIdle();
    }
    // Keys go to the view, not to the control, so they pass through the view's own key handling.
    void Key(int Key, Qt::KeyboardModifiers Shift = {}) {
        QKeyEvent event(QEvent::KeyPress, Key, Shift);
        QCoreApplication::sendEvent(View, &event);
        Application().DoIdle();
    }
    // This is the number of history steps now applied. It is 0 on a fresh picture, and each undo
    // lowers it by one.
    int Steps() const { return Document().History().Position(); }

    TGXDemonstrationModule* Demo = nullptr;
    TGXHandInpaintingTool* Hand = nullptr;
    TGXInpaintingTool* Tool = nullptr;
    TGXPixelBuffer Original;
};

// A click starts browsing with the best candidate already painted as one step. Escape must restore
// both the picture and the before-image and take that step away.
TEST_F(GXInpainting, BrowsingEveryCandidateThenCancellingLeavesThePictureAsItWas) {
    Show();
    auto& control = ControlOf<TGXInpaintingToolControl>(*Tool);
    Click(control, 120, 90);
    ASSERT_TRUE(Tool->Browsing());
    const int count = Tool->Correlator()->CandidateCount();
    ASSERT_GT(count, 3);
    EXPECT_FALSE(SamePixels(Image(), Original));
    EXPECT_EQ(Steps(), 1);
    EXPECT_FALSE(Editor->UndoMenuItem->isEnabled()) << "only the tool steps back while browsing";
    // Browsing starts at index 0, so count − 1 presses end on the last candidate. With 5
    // candidates, 4 presses reach index 4.
    for (int i = 1; i < count; ++i)
        Key(Qt::Key_Right);
    EXPECT_EQ(Tool->Correlator()->CurrentIndex(), count - 1);
    EXPECT_EQ(Steps(), 1) << "each candidate replaces the one before";
    Key(Qt::Key_Escape);
    EXPECT_FALSE(Tool->Browsing());
    EXPECT_TRUE(SamePixels(Image(), Original));
    EXPECT_TRUE(SamePixels(Document().BeforeImage(), Original));
    EXPECT_EQ(Steps(), 0);
}

// The wheel steps through the candidates as the panel's arrows do, over the picture and over the
// grid alike: a notch down (towards the user) goes where the Next arrow goes, so the first turn
// from the best candidate shows the second; a notch up goes back as the Previous arrow does.
TEST_F(GXInpainting, TheWheelStepsThroughTheCandidatesAsThePanelsArrowsDo) {
    Show();
    auto& control = ControlOf<TGXInpaintingToolControl>(*Tool);
    Click(control, 120, 90);
    ASSERT_TRUE(Tool->Browsing());
    ASSERT_GT(Tool->Correlator()->CandidateCount(), 3);
    TGXInpaintingFrame& frame = *Tool->InpaintingFrame();
    frame.HideCheckBox->setChecked(false); // the grid shown (it starts hidden)
    Application().DoIdle();
    ASSERT_TRUE(frame.Grid->isEnabled());
    const auto current = [this] {
        return Tool->Correlator()->CurrentIndex();
    };
    // The same wheel sequence is run over the picture and over the grid, each under its own trace
    // name.
    const struct {
        const char* Name;
        QWidget* Target;
        QPoint At;
    } targets[] = {
        {"picture", View, View->ImageToView({120, 90})},
        {"grid", frame.Grid, {2, 2}},
    };
    for (const auto& t : targets) {
        SCOPED_TRACE(t.Name);
        const auto wheel = [&](int Delta) {
            // The angle delta is {0, Delta}, so −120 is one notch down and +120 one notch up. The
            // pixel delta is left empty.
            QWheelEvent event(t.At, t.Target->mapToGlobal(t.At), {}, {0, Delta}, Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(t.Target, &event);
            Application().DoIdle();
        };
        // Each comparison starts from candidate 0, so the arrow's result and the wheel's result
        // are measured from the same place.
        Tool->SelectCandidateAndSync(0);
        frame.NextAction->trigger();
        const int next = current();
        ASSERT_EQ(next, 1);
        Tool->SelectCandidateAndSync(0);
        wheel(-120);
        EXPECT_EQ(current(), next) << "the first notch down is the Next arrow";
        // Starting at 1, a second notch down reaches 2.
        wheel(-120);
        EXPECT_EQ(current(), 2);
        // From 2, Previous gives the index the upward notch must reproduce. Next then returns to 2
        // before the wheel turns up.
        frame.PreviousAction->trigger();
        const int previous = current();
        frame.NextAction->trigger();
        wheel(120);
        EXPECT_EQ(current(), previous) << "a notch up is the Previous arrow";
        EXPECT_EQ(frame.Grid->Current(), current()) << "the grid's frame follows";
    }
    EXPECT_EQ(Steps(), 1) << "each candidate replaces the one before";
}

// While browsing, a click elsewhere accepts the candidate on show rather than starting a new
// search, so the picture must equal what was shown.
TEST_F(GXInpainting, ASecondClickAcceptsAndDeletingTheLastCandidateCancels) {
    Show();
    auto& control = ControlOf<TGXInpaintingToolControl>(*Tool);
    Click(control, 60, 60);
    Key(Qt::Key_Down); // the second candidate
    TGXPixelBuffer shown;
    ASSERT_TRUE(Document().SavePictures(shown, nullptr));
    Click(control, 200, 20);
    EXPECT_FALSE(Tool->Browsing());
    EXPECT_TRUE(SamePixels(Image(), shown));
    EXPECT_EQ(Steps(), 1);
    EXPECT_TRUE(Editor->CanUndo()) << "the picture is free again";

    // A new search starts at (150, 120). Candidates are deleted until one is left. Correlator is
    // checked on each pass because it may be gone once browsing ends.
    Click(control, 150, 120);
    while (Tool->Correlator() && Tool->Correlator()->CandidateCount() > 1)
        Key(Qt::Key_Delete);
    ASSERT_TRUE(Tool->Browsing());
    // Deleting the only remaining candidate ends browsing and removes its preview. The earlier
    // accepted step is untouched, so Steps stays 1.
    Key(Qt::Key_Delete);
    EXPECT_FALSE(Tool->Browsing());
    EXPECT_TRUE(SamePixels(Image(), shown)) << "the last delete cancels";
    EXPECT_EQ(Steps(), 1) << "and leaves the accepted step alone";
}

// The slider value from a script selects a candidate index. The count must never change, so no
// value acts as a delete.
TEST_F(GXInpainting, TheScriptsSliderPositionIsACandidateNeverACode) {
    Show();
    auto& control = ControlOf<TGXInpaintingToolControl>(*Tool);
    Click(control, 120, 90);
    ASSERT_TRUE(Tool->Browsing());
    const int count = Tool->Correlator()->CandidateCount();
    struct TCase {
        std::int32_t Position;
        int Current;
    };
    // -5 and -3 were "delete the candidate" and "the next one"; beyond the last selects nothing.
    const TCase cases[] = {{2, 2}, {-5, 0}, {-3, 0}, {1, 1}, {2000000000, 1}};
    for (const TCase& c : cases) {
        TGXDemoScriptParams params;
        params.SetInteger(0, c.Position);
        EXPECT_TRUE(GXTestDispatch(*Demo, "INPAINTINGINDEXTRACKBAR", params));
        EXPECT_EQ(Tool->Correlator()->CandidateCount(), count) << c.Position;
        EXPECT_EQ(Tool->Correlator()->CurrentIndex(), c.Current) << c.Position;
    }
}

// Eleven clicks along y = 150, at x = 20, 40, …, 220, mark a bad region. Leaving the mode restores
// the look without a history step or a redo entry, and the marks remain.
TEST_F(GXInpainting, ABadRegionIsNeverASourceAndItsLookGoesWithTheMode) {
    Show();
    auto& control = ControlOf<TGXInpaintingToolControl>(*Tool);
    Tool->SetSelectBadMode(true);
    for (std::int32_t x = 20; x <= 220; x += 20)
        Click(control, x, 150);
    EXPECT_FALSE(SamePixels(Image(), Original)) << "the marks show inverted";
    Tool->SetSelectBadMode(false);
    EXPECT_TRUE(SamePixels(Image(), Original));
    EXPECT_EQ(Steps(), 0);
    EXPECT_FALSE(Editor->CanRedo()) << "Redo can't bring the inverted look back";
    EXPECT_NE(Tool->BadRegion().At(20, 150), 0) << "the marks stay";

    Click(control, 120, 60);
    const TAreaCorrelator& search = *Tool->Correlator();
    ASSERT_GT(search.CandidateCount(), 0);
    // Each candidate's source place and orientation is checked against the marks.
    for (int i = 0; i < search.CandidateCount(); ++i)
        EXPECT_FALSE(search.SourceTouchesMarks(search.Candidates()->Position(i).X,
                                               search.Candidates()->Position(i).Y,
                                               search.Candidates()->Orientation(i)));
    // Accepting the search makes the first step.
    Tool->OK();

    // Ctrl+B leaves the mode and searches where the pointer is, without browsing.
    Tool->SetSelectBadMode(true);
    control.MouseMove({}, At(60, 40));
    Key(Qt::Key_B, Qt::ControlModifier);
    EXPECT_FALSE(Tool->SelectBadMode());
    EXPECT_FALSE(Tool->Browsing());
    EXPECT_EQ(Steps(), 2);
}

TEST_F(GXInpainting, AClickRepairsAsTheCommandLineToolDoesWithTheSameDisc) {
    Show();
    // The command-line tool repairs this copy of the untouched picture.
    const std::string picture = (FFolder / "picture.png").string();
    ASSERT_TRUE(GXSavePicture(Original, picture, gxsPNG));
    auto& control = ControlOf<TGXInpaintingToolControl>(*Tool);
    const TGXPoint point{117, 84};
    Click(control, point.X, point.Y);
    // Return accepts the best candidate, so the picture holds the click's result before the
    // comparison.
    Key(Qt::Key_Return);
    ASSERT_FALSE(Tool->Browsing());

    // The disc the click repaired, as a mask.
    TGXPixelMask disc;
    ASSERT_TRUE(GXBuildPowerDisc(disc, Tool->BrushSize(), 255, 160));
    // The disc is placed at the top-left of the rectangle the tool repaired around the point.
    const TGXRect rect = Tool->InpaintingRect(point);
    disc.SetOrigin(rect.Left, rect.Top);
    TGXPixelBuffer mask;
    ASSERT_TRUE(mask.SetFormatAndBounds(fmtBGR24, Original.GetBounds()));
    // Only nonzero disc values that fall inside the picture become white in the mask.
    for (std::int32_t y = rect.Top; y < rect.Bottom; ++y)
        for (std::int32_t x = rect.Left; x < rect.Right; ++x)
            if (const std::uint8_t* c = disc.ValueAddress(x, y);
                c && *c && Original.GetBounds().Contains(x, y))
                mask.Pixel(x, y) = {255, 255, 255};
    const std::string maskFile = (FFolder / "mask.png").string();
    const std::string output = (FFolder / "repaired.png").string();
    ASSERT_TRUE(GXSavePicture(mask, maskFile, gxsPNG));
    // --grow 0 keeps the repaired area exactly the mask. The tool's output is discarded, and
    // std::system returns 0 when the command succeeds.
    const std::string command = std::string(LUMIVEX_REPAIR_TOOL) + " " + picture + " " + maskFile +
                                " " + output + " --mode search --grow 0 > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    TGXPixelBuffer repaired;
    std::int32_t format = 0;
    ASSERT_TRUE(GXLoadPicture(output, repaired, format));
    // The command-line result must be pixel-identical to the click's result, and it must differ
    // from the original so the comparison means something.
    EXPECT_TRUE(SamePixels(repaired, Image()));
    EXPECT_FALSE(SamePixels(repaired, Original));
}

TEST_F(GXInpainting, ASearchWithoutCandidatesTakesNothingBackThatItDidNotDo) {
    // A picture the brush fills: there is no other place to take from.
    Show(20, 20);
    auto& hand = ControlOf<TGXHandInpaintingToolControl>(*Hand);
    // The hand tool makes the user's own step first. A click picks the defect, the move chooses
    // the source, and the second click accepts it.
    Click(hand, 10, 10);
    hand.MouseMove({}, At(14, 12));
    Click(hand, 14, 12);
    ASSERT_EQ(Steps(), 1) << "the user's own change";
    TGXPixelBuffer before;
    ASSERT_TRUE(Document().SavePictures(before, nullptr));

    auto& control = ControlOf<TGXInpaintingToolControl>(*Tool);
    Click(control, 12, 12);
    ASSERT_TRUE(Tool->Browsing());
    // Browsing starts even though no candidate was found.
    EXPECT_EQ(Tool->Correlator()->CandidateCount(), 0);
    // Delete with nothing to browse ends browsing. It must leave the hand tool's step and picture
    // alone.
    Key(Qt::Key_Delete);
    EXPECT_FALSE(Tool->Browsing());
    EXPECT_EQ(Steps(), 1);
    EXPECT_TRUE(SamePixels(Image(), before));
}

TEST_F(GXInpainting, HandInpaintingAcceptsAsOneStepAndCancelsWithoutATrace) {
    Show();
    auto& control = ControlOf<TGXHandInpaintingToolControl>(*Hand);
    // The first click starts picking a source. Moving the pointer previews that source.
    Click(control, 60, 60);
    EXPECT_TRUE(Hand->Picking());
    control.MouseMove({}, At(150, 100));
    EXPECT_FALSE(SamePixels(Image(), Original)) << "the source shows live";
    Click(control, 150, 100);
    EXPECT_FALSE(Hand->Picking());
    EXPECT_EQ(Steps(), 1);
    Editor->Undo();
    EXPECT_TRUE(SamePixels(Image(), Original));

    Click(control, 60, 60);
    control.MouseMove({}, At(170, 40));
    Key(Qt::Key_Escape);
    EXPECT_FALSE(Hand->Picking());
    EXPECT_TRUE(SamePixels(Image(), Original));
    // The undone first step is still in the history, so Count is 1 while Position is 0. Escape
    // added nothing.
    EXPECT_EQ(Document().History().Count(), 1) << "no step was made";
    EXPECT_EQ(Steps(), 0);
}

TEST_F(GXInpainting, HandInpaintingCopiesUnalteredWithoutAdjustmentAndAutoIgnoresTheWheel) {
    Show();
    auto& control = ControlOf<TGXHandInpaintingToolControl>(*Hand);
    // One notch up over (150, 100) in the view, with no global position given.
    const auto wheel = [&] {
        QWheelEvent event(QPointF(At(150, 100).X, At(150, 100).Y), QPointF(), {}, {0, 120},
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(View, &event);
    };
    Click(control, 60, 60);
    control.MouseMove({}, At(150, 100));
    // In Auto the reflection is chosen by the tool, so the wheel must leave it as it was.
    const int chosen = Hand->AreaReflection();
    wheel();
    EXPECT_EQ(Hand->AreaReflection(), chosen) << "Auto chooses, not the wheel";

    Key(Qt::Key_R, Qt::ControlModifier); // Auto off
    // Reflection 0 and no adjustment copy the source as it is.
    Hand->SetAreaReflection(0);
    Key(Qt::Key_A, Qt::ControlModifier); // Adjustment off
    EXPECT_EQ(Hand->Adjustment(), 0);
    // The pointer is moved again so the preview is redrawn with the new settings.
    control.MouseMove({}, At(150, 100));
    // The middle of the defect is the middle of the source, as it is.
    EXPECT_EQ(Image().Pixel(60, 60), Original.Pixel(150, 100));
    wheel();
    // Once Auto is off, one notch up moves the reflection from 0 to 1.
    EXPECT_EQ(Hand->AreaReflection(), 1);
    Key(Qt::Key_Escape);
    EXPECT_TRUE(SamePixels(Image(), Original));
}

} // namespace
