// Crop, resize, rotation and flip, brightness and contrast on the offscreen platform: what the
// user does in the panel and on the picture, and exact undo and redo.
#include "adjust/GXBrightnessContrastFrame.h"
#include "adjust/GXBrightnessContrastTool.h"
#include "adjust/GXCropFrame.h"
#include "adjust/GXCropTool.h"
#include "adjust/GXResizeFrame.h"
#include "adjust/GXResizeTool.h"
#include "adjust/GXRotateFrame.h"
#include "adjust/GXRotateTool.h"
#include "adjust/core/GXResizeGeometry.h"
#include "adjust/core/GXStraighten.h"
#include "demo/GXDemonstration.h"
#include "support/HorizonPicture.h"
#include "support/PixelChecks.h"
#include "support/ScriptNames.h"
#include "support/ToolFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

// Fixture for the adjustment tools: the four tool pointers are filled by CreateModule in SetUp,
// every message box is caught into Said instead of being shown, and Show keeps a snapshot of the
// picture and its original so that each undo can be compared pixel for pixel.
class GXAdjustmentTools : public TToolFixture {
protected:
    // The order matters: the base fixture first, then any extra modules a subclass makes, then the
    // four tools, then HandHost so the tools find those modules, and only then the settings and
    // the message-box handler.
    void SetUp() override {
        TToolFixture::SetUp();
        MakeModules();
        Application().CreateModule(Tone);
        Application().CreateModule(Rotation);
        Application().CreateModule(Resize);
        Application().CreateModule(Crop);
        HandHost();
        Application().LoadSettings();
        // Each message-box text is appended to Said in order and answered with OK, so no dialog
        // waits for a click; tests count Said to see how many errors were reported.
        Application().SetMessageBoxHandler([this](const QString& Text, const QString&, int) {
            Said << Text;
            return GXMessageBox::IdOK;
        });
    }
    // Modules a test wants besides the tools, made before them as the program makes its own,
    // so that the tools find them when they are handed the host.
    virtual void MakeModules() {}
    // Shows a picture of the given size at actual-size zoom, so At maps picture pixels through a
    // known zoom, then snapshots the picture and its original into Picture and Original.
    void Show(std::int32_t Width, std::int32_t Height) {
        ShowWithPicture(Width, Height);
        // A fatal assertion here ends only Show; the calling test goes on, so later steps may fail
        // as well.
        ASSERT_NE(View, nullptr);
        Editor->Zoom().ActualSize();
        // The original differs from the picture, so that both are seen to be kept.
        for (std::int32_t x = 0; x < Width; ++x)
            Document().GetOriginalPixels()->Pixel(x, 0) = {1, 2, 3};
        // The snapshot is taken after row 0 of the original became {1, 2, 3}, so Original holds
        // that row while Picture does not.
        ASSERT_TRUE(Document().SavePictures(Picture, &Original));
    }
    // Exact undo must bring back all three buffers: the shown picture, the original and the
    // before-image that previews start from.
    void ExpectAsAtStart() {
        EXPECT_TRUE(SamePixels(Image(), Picture));
        EXPECT_TRUE(SamePixels(*Document().GetOriginalPixels(), Original));
        EXPECT_TRUE(SamePixels(Document().BeforeImage(), Picture));
    }
    // Turns picture coordinates into view coordinates through the view's current zoom and scroll,
    // as the controls' mouse handlers expect.
    TGXPoint At(std::int32_t X, std::int32_t Y) const {
        const QPoint p = View->ImageToView({X, Y});
        return {p.x(), p.y()};
    }

    // Set by CreateModule in SetUp; the fixture does not delete them.
    TGXBrightnessContrastTool* Tone = nullptr;
    TGXRotateTool* Rotation = nullptr;
    TGXResizeTool* Resize = nullptr;
    TGXCropTool* Crop = nullptr;
    TGXPixelBuffer Picture, Original;
    // Every message-box text in the order it was shown; some tests clear it before each step they
    // check.
    QStringList Said;
};

// TGXRect is left, top, right, bottom here: a drag from 10,10 to 20,30 is a 10 × 20 frame, and the
// crop leaves a picture 10 wide and 20 high whose top-left pixel was 10,10.
TEST_F(GXAdjustmentTools, ACropCutsToTheDraggedRectangleAndUndoesExactly) {
    Show(60, 40);
    Editor->Tools().SetCurrentTool(Crop);
    auto& control = *static_cast<TGXCropToolControl*>(Crop->Controls(0));
    // MouseDown returns true when the control takes the press; from then on the tools stay locked
    // until Perform.
    EXPECT_TRUE(control.MouseDown(Qt::LeftButton, {}, At(10, 10)));
    EXPECT_TRUE(Editor->Tools().Locked()) << "no other tool while the rectangle is there";
    control.MouseMove({}, At(20, 30));
    control.MouseUp(Qt::LeftButton, {}, At(20, 30));
    EXPECT_EQ(control.Selection(), (TGXRect{10, 10, 20, 30}));
    EXPECT_EQ(control.State(), TGXCropToolControl::Shown);
    EXPECT_TRUE(SamePixels(Image(), Picture)) << "the darkening is on the screen only";

    // The left handle dragged past the right edge: nothing changes.
    const QPoint left = View->ImageToView({10, 20});
    // The press lands on the frame's left edge at mid-height, 10,20; dragging it to 45, past the
    // right edge at 20, is expected to leave the frame unchanged.
    EXPECT_TRUE(control.MouseDown(Qt::LeftButton, {}, {left.x(), left.y()}));
    control.MouseMove({}, At(45, 20));
    control.MouseUp(Qt::LeftButton, {}, At(45, 20));
    EXPECT_EQ(control.Selection(), (TGXRect{10, 10, 20, 30}));

    // Perform cuts the picture, puts the control back to Idle and unlocks the tools, all three
    // checked below.
    Crop->Perform();
    EXPECT_EQ(Document().GetImageRect(), (TGXRect{0, 0, 10, 20}));
    EXPECT_EQ(Image().Pixel(0, 0), Picture.Pixel(10, 10));
    EXPECT_EQ(control.State(), TGXCropToolControl::Idle);
    EXPECT_FALSE(Editor->Tools().Locked());
    // Undo restores picture, original and before-image; redo then repeats the same cut with the
    // same top-left pixel.
    Editor->Undo();
    ExpectAsAtStart();
    Editor->Redo();
    EXPECT_EQ(Document().GetImageRect(), (TGXRect{0, 0, 10, 20}));
    EXPECT_EQ(Image().Pixel(0, 0), Picture.Pixel(10, 10));
}

// The cases run in order on a 400 × 300 picture, each from the state the one before left. Width
// 100 gives 100 × 300 / 400 = 75; height 10 gives 10 × 400 / 300 = 13.3, kept as 13; width 0 is
// raised to 1 and its height 0.75 becomes 1; turning proportions back on fits the 100 × 100 box as
// 100 × 75.
TEST_F(GXAdjustmentTools, ResizeKeepsProportionsAsTheUserExpects) {
    Show(400, 300);
    Editor->Tools().SetCurrentTool(Resize);
    struct TCase {
        const char* Name;
        std::function<void()> Enter;
        std::int32_t Width, Height;
    };
    const TCase cases[] = {
        {"width 100", [&] { Resize->SetNewWidth(100); }, 100, 75},
        {"height 10: width rounded down", [&] { Resize->SetNewHeight(10); }, 13, 10},
        {"width 0 is 1", [&] { Resize->SetNewWidth(0); }, 1, 1},
        {"free box",
         [&] {
             Resize->SetProportional(false);
             Resize->SetNewWidth(100);
             Resize->SetNewHeight(100);
         },
         100, 100},
        {"proportions on fit the box", [&] { Resize->SetProportional(true); }, 100, 75},
    };
    for (const TCase& c : cases) {
        c.Enter();
        EXPECT_EQ(Resize->NewWidth(), c.Width) << c.Name;
        EXPECT_EQ(Resize->NewHeight(), c.Height) << c.Name;
    }
    EXPECT_EQ(Resize->ResizeFrame()->WidthEdit->value(), 100) << "the fields show the size";
    // DoIdle runs the idle update that enables or disables OK: enabled while the entered size
    // differs from the picture's, disabled once they match.
    Application().DoIdle();
    EXPECT_TRUE(Resize->ResizeFrame()->OkButton->isEnabled());
    Resize->Perform();
    EXPECT_EQ(Document().GetImageRect(), (TGXRect{0, 0, 100, 75}));
    Application().DoIdle();
    EXPECT_FALSE(Resize->ResizeFrame()->OkButton->isEnabled()) << "the size is the picture's";
    // One undo takes the resize back fully, and redo gives 100 × 75 again.
    Editor->Undo();
    ExpectAsAtStart();
    Editor->Redo();
    EXPECT_EQ(Document().GetImageRect(), (TGXRect{0, 0, 100, 75}));
}

// The cases build on each other: 100 typed gives 100 × 75 and one step; Return again changes
// nothing since the size is already the picture's; 30 typed as height gives 30 × 100 / 75 = 40
// wide and a second step; Tab after typing 20 adds no step.
TEST_F(GXAdjustmentTools, ReturnInASizeFieldResizesAsOKDoes) {
    Show(400, 300);
    Editor->Tools().SetCurrentTool(Resize);
    Application().DoIdle();
    TGXResizeFrame& frame = *Resize->ResizeFrame();
    struct TCase {
        const char* Name;
        QSpinBox* Field;
        const char* Typed; // nothing: only the key
        Qt::Key Key;
        TGXRect Size;
        int Steps;
    };
    const TCase cases[] = {
        {"a width typed, Return", frame.WidthEdit, "100", Qt::Key_Return, {0, 0, 100, 75}, 1},
        {"Return again: nothing left to do",
         frame.WidthEdit,
         "",
         Qt::Key_Return,
         {0, 0, 100, 75},
         1},
        {"a height typed, Enter on the keypad",
         frame.HeightEdit,
         "30",
         Qt::Key_Enter,
         {0, 0, 40, 30},
         2},
        {"a key other than Return applies nothing",
         frame.WidthEdit,
         "20",
         Qt::Key_Tab,
         {0, 0, 40, 30},
         2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Field->setFocus();
        // An empty Typed sends only the key; otherwise the field's text is selected first so the
        // typed digits replace it.
        if (*c.Typed) {
            c.Field->selectAll();
            QTest::keyClicks(c.Field, c.Typed);
        }
        QTest::keyClick(c.Field, c.Key);
        EXPECT_EQ(Document().GetImageRect(), c.Size);
        EXPECT_EQ(Document().History().Count(), c.Steps);
    }
    // The 20 typed before Tab was taken as the new width even though nothing was resized; two
    // undos take back the two steps.
    EXPECT_EQ(Resize->NewWidth(), 20) << "the size typed last stays entered";
    Editor->Undo();
    Editor->Undo();
    ExpectAsAtStart();
}

// On a 100 × 1000 picture the sides are held within 1 and kGXMaxResizeSide, and the spin boxes
// show the same values the tool holds.
TEST_F(GXAdjustmentTools, AnEnteredSizeStaysWithinWhatCanBeAskedFor) {
    Show(100, 1000);
    Editor->Tools().SetCurrentTool(Resize);
    EXPECT_EQ(Resize->ResizeFrame()->WidthEdit->maximum(), kGXMaxResizeSide);
    EXPECT_EQ(Resize->ResizeFrame()->HeightEdit->minimum(), 1);
    struct TCase {
        const char* Name;
        std::function<void()> Enter;
        std::int32_t Width, Height;
    };
    // Cases run in order. The largest width would need ten times that height, so the width gives
    // way to 3276, whose height 32760 fits; -5 becomes 1 with height 10; height 40000 is held to
    // the largest side with width 3277; without proportions -3 and 99999 are each held on their
    // own.
    const TCase cases[] = {
        {"a width whose height would pass the largest gives way",
         [&] { Resize->SetNewWidth(kGXMaxResizeSide); }, 3276, 32760},
        {"a negative width is the smallest", [&] { Resize->SetNewWidth(-5); }, 1, 10},
        {"a height beyond the largest", [&] { Resize->SetNewHeight(40000); }, 3277,
         kGXMaxResizeSide},
        {"without proportions each side on its own",
         [&] {
             Resize->SetProportional(false);
             Resize->SetNewWidth(-3);
             Resize->SetNewHeight(99999);
         },
         1, kGXMaxResizeSide},
    };
    for (const TCase& c : cases) {
        c.Enter();
        EXPECT_EQ(Resize->NewWidth(), c.Width) << c.Name;
        EXPECT_EQ(Resize->NewHeight(), c.Height) << c.Name;
        EXPECT_EQ(Resize->ResizeFrame()->WidthEdit->value(), c.Width) << c.Name;
        EXPECT_EQ(Resize->ResizeFrame()->HeightEdit->value(), c.Height) << c.Name;
    }
}

// From 40 × 30, width 400 gives 400 × 300. Three copies of 400 × 300 × 3 bytes are 1,080,000
// bytes, more than the 1,048,576 of 1 << 20, so the resize is refused; 2 << 20 is 2,097,152 bytes
// and it goes through.
TEST_F(GXAdjustmentTools, AResizeBeyondTheMemoryIsRefusedAtOnceAndTheHistoryStaysAsItWas) {
    Show(40, 30);
    // 400 × 300 takes 1.08 MB for the new picture, its before-image and original.
    std::int64_t room = 1 << 20;
    // The probe captures room by reference, so changing room below changes what the next Perform
    // is told.
    Resize->SetMemoryProbe([&room] { return room; });
    Editor->Tools().SetCurrentTool(Resize);
    Resize->SetNewWidth(400);
    Resize->Perform();
    ASSERT_EQ(Said.size(), 1);
    EXPECT_TRUE(Said[0].contains(QStringLiteral("400 × 300"))) << Said[0].toStdString();
    ExpectAsAtStart();
    EXPECT_EQ(Document().History().Count(), 0);
    EXPECT_FALSE(Document().Modified());
    // Redo with nothing undone must not create a step from the refused resize.
    Editor->RedoCommand(nullptr);
    EXPECT_EQ(Document().History().Count(), 0) << "no step to redo";
    EXPECT_EQ(Resize->NewWidth(), 400) << "the size stays entered for another try";

    // Same entered size, now with enough room: still only the one earlier message, and a single
    // history step.
    room = 2 << 20;
    Resize->Perform();
    EXPECT_EQ(Said.size(), 1);
    EXPECT_EQ(Document().GetImageRect(), (TGXRect{0, 0, 400, 300}));
    EXPECT_EQ(Document().History().Count(), 1);
}

// Adds the demonstration module through MakeModules, so it exists before the tools are handed the
// host, and shows a 400 × 300 picture before each test.
class GXResizeScript : public GXAdjustmentTools {
protected:
    void MakeModules() override { Application().CreateModule(Demo); }
    void SetUp() override {
        GXAdjustmentTools::SetUp();
        Show(400, 300);
    }
    // Dispatches a script command as playback would, with a user action built from the playback,
    // the parameters and the command; every command used must be handled.
    void Dispatch(const char* Command, TGXDemoScriptParams Params = {}) {
        bool handled = false;
        TGXDemoScriptUserAction action(Demo->Playback(), Params, Command);
        Demo->DispatchUserCommand(Command, handled, action, Params);
        EXPECT_TRUE(handled) << Command;
    }

    TGXDemonstrationModule* Demo = nullptr;
};

// Cases run in order on 400 × 300. ResizeWidth without a number uses the default 100, giving 100 ×
// 75; 200 gives 200 × 150. Every later case is an error and leaves 200 × 150: 0, -5 and 40000 are
// outside the allowed sides, height 30000 would need width 30000 × 400 / 300 = 40000, and a text
// argument is not a whole number.
TEST_F(GXResizeScript, SizesOutOfRangeAreErrorsOfTheScriptAndChangeNothing) {
    // Parameters holding one integer at index 0, as a script line with one number would give.
    const auto number = [](std::int32_t Value) {
        TGXDemoScriptParams params;
        params.SetInteger(0, Value);
        return params;
    };
    TGXDemoScriptParams text;
    text.SetString(0, "wide");
    struct TCase {
        const char* Command;
        TGXDemoScriptParams Params;
        const char* Error; // empty: taken
        std::int32_t Width, Height;
    };
    const TCase cases[] = {
        {"ResizeWidth", {}, "", 100, 75}, // no number: the default
        {"ResizeWidth", number(200), "", 200, 150},
        {"ResizeWidth", number(0), "ResizeWidth: the width must be 1 to 32767 pixels, not 0.", 200,
         150},
        {"ResizeHeight", number(-5), "ResizeHeight: the height must be 1 to 32767 pixels, not -5.",
         200, 150},
        {"ResizeWidth", number(40000),
         "ResizeWidth: the width must be 1 to 32767 pixels, not 40000.", 200, 150},
        {"ResizeHeight", number(30000),
         "ResizeHeight: with the proportions kept the width would be 40000 pixels, more than "
         "32767.",
         200, 150},
        {"ResizeWidth", text, "ResizeWidth: its argument is not a whole number.", 200, 150},
    };
    for (const TCase& c : cases) {
        Said.clear();
        Dispatch(c.Command, c.Params);
        // A non-empty Error is the expected start of exactly one message; startsWith lets the
        // message go on past it.
        if (*c.Error) {
            ASSERT_EQ(Said.size(), 1) << c.Error;
            EXPECT_TRUE(Said[0].startsWith(QString::fromUtf8(c.Error))) << Said[0].toStdString();
        } else {
            EXPECT_TRUE(Said.isEmpty()) << c.Command;
        }
        EXPECT_EQ(Resize->NewWidth(), c.Width) << c.Error;
        EXPECT_EQ(Resize->NewHeight(), c.Height) << c.Error;
    }

    // A refused resize is an error too, with what it would have needed.
    Resize->SetMemoryProbe([] { return std::int64_t{0}; });
    Said.clear();
    Dispatch("ResizePerform");
    ASSERT_EQ(Said.size(), 1);
    EXPECT_TRUE(Said[0].startsWith("ResizePerform: The picture can't be resized to 200 × 150"))
        << Said[0].toStdString();
    ExpectAsAtStart();
}

// Four left turns of 40 × 30 give the picture back but leave four steps; four undos give it back
// too. A horizontal flip moves pixel 39,0 to 0,0, and a right turn makes it 30 × 40.
TEST_F(GXAdjustmentTools, FourLeftTurnsOrTwoFlipsGiveThePictureBackAndEveryUndoIsExact) {
    Show(40, 30);
    for (int i = 0; i < 4; ++i)
        Rotation->RotateLeftNow();
    ExpectAsAtStart();
    EXPECT_EQ(Document().History().Count(), 4);
    for (int i = 0; i < 4; ++i)
        Editor->Undo();
    ExpectAsAtStart();
    Rotation->FlipHorizontalNow();
    EXPECT_EQ(Image().Pixel(0, 0), Picture.Pixel(39, 0));
    Rotation->FlipHorizontalNow();
    ExpectAsAtStart();
    Rotation->RotateRightNow();
    EXPECT_EQ(Document().GetImageRect(), (TGXRect{0, 0, 30, 40}));
    Editor->Undo();
    ExpectAsAtStart();
}

// Every value differs, none is opaque: any misplaced value shows.
void FillAlpha(TGXAlphaPlane& Alpha, std::int32_t Width, std::int32_t Height) {
    // Values are (x × 5 + y × 3) mod 250, so none reaches 255: at 2,1 it is 13, and at 50,0 it
    // wraps to 0.
    ASSERT_TRUE(Alpha.SetSize(Width, Height));
    for (std::int32_t y = 0; y < Height; ++y)
        for (std::int32_t x = 0; x < Width; ++x)
            Alpha.Row(y)[x] = std::uint8_t((x * 5 + y * 3) % 250);
}

::testing::AssertionResult SameAlpha(const TGXAlphaPlane& A, const TGXAlphaPlane& B) {
    // Bounds are compared first, so the pixel loop never reads outside B; the failure names the
    // first differing pixel.
    if (A.GetBounds() != B.GetBounds())
        return ::testing::AssertionFailure()
               << A.Width() << "x" << A.Height() << " against " << B.Width() << "x" << B.Height();
    for (std::int32_t y = 0; y < A.Height(); ++y)
        for (std::int32_t x = 0; x < A.Width(); ++x)
            if (A.At(x, y) != B.At(x, y))
                return ::testing::AssertionFailure() << "differs at " << x << "," << y;
    return ::testing::AssertionSuccess();
}

// For each step the expected opacity plane is computed from start with the plane's own operations
// and compared after the step, after undo, and after redo; the last undo lets every step begin
// from the starting plane.
TEST_F(GXAdjustmentTools, TheOpacityFollowsEveryWholePictureChangeAndItsUndo) {
    TGXAlphaPlane start;
    FillAlpha(start, 60, 40);
    ShowWithPicture(60, 40, nullptr, &start);
    ASSERT_NE(View, nullptr);
    Editor->Zoom().ActualSize();
    ASSERT_TRUE(Document().HasAlpha());
    ASSERT_TRUE(SameAlpha(Document().Alpha(), start));
    // An ASSERT inside the lambda ends only that call, so a failed expected plane does not stop
    // the other steps.
    const auto expect = [&](const char* Step, auto Make) {
        SCOPED_TRACE(Step);
        TGXAlphaPlane expected;
        ASSERT_TRUE(Make(expected));
        EXPECT_EQ(Document().GetImageRect(), expected.GetBounds());
        EXPECT_TRUE(SameAlpha(Document().Alpha(), expected));
    };
    const auto atStart = [&](TGXAlphaPlane& A) {
        return start.CopyTo(A);
    };

    struct TStep {
        const char* Name;
        std::function<void()> Do;
        std::function<bool(TGXAlphaPlane&)> Expected;
    };
    using enum TGXLTBitmap::TTurn;
    const TStep steps[] = {
        {"rotate left", [&] { Rotation->RotateLeftNow(); },
         [&](TGXAlphaPlane& A) {
             return start.TurnInto(Left, A);
         }},
        {"rotate right", [&] { Rotation->RotateRightNow(); },
         [&](TGXAlphaPlane& A) {
             return start.TurnInto(Right, A);
         }},
        {"flip horizontal", [&] { Rotation->FlipHorizontalNow(); },
         [&](TGXAlphaPlane& A) {
             return start.TurnInto(Horizontal, A);
         }},
        {"flip vertical", [&] { Rotation->FlipVerticalNow(); },
         [&](TGXAlphaPlane& A) {
             return start.TurnInto(Vertical, A);
         }},
        {"resize",
         [&] {
             Editor->Tools().SetCurrentTool(Resize);
             Resize->SetNewWidth(33);
             Resize->Perform();
         },
         [&](TGXAlphaPlane& A) {
             return start.ResizeInto(33, 22, A);
         }},
        {"crop",
         [&] {
             Editor->Tools().SetCurrentTool(Crop);
             auto& control = *static_cast<TGXCropToolControl*>(Crop->Controls(0));
             control.MouseDown(Qt::LeftButton, {}, At(10, 5));
             control.MouseMove({}, At(30, 25));
             control.MouseUp(Qt::LeftButton, {}, At(30, 25));
             Crop->Perform();
         },
         [&](TGXAlphaPlane& A) {
             return start.CropInto({10, 5, 30, 25}, A);
         }},
        {"straighten",
         [&] {
             Rotation->SetAngle(6);
             Rotation->StraightenNow();
         },
         [&](TGXAlphaPlane& A) {
             std::int32_t w = 0, h = 0;
             GXLargestUprightSize(60, 40, 6, w, h);
             return GXTurnAlpha(start, 6, w, h, A);
         }},
    };
    for (const TStep& step : steps) {
        step.Do();
        expect(step.Name, step.Expected);
        Editor->Undo();
        expect("undone", atStart);
        Editor->Redo();
        expect("redone", step.Expected);
        Editor->Undo();
    }
}

// In plugin mode the Ctrl+Shift+L menu entry is disabled, and calling RotateLeftNow directly also
// leaves 40 × 30.
TEST_F(GXAdjustmentTools, AHostsPictureIsNotTurnedFromTheEditMenu) {
    Editor->EnterPluginMode(true);
    Show(40, 30);
    Application().DoIdle();
    // The entry is found by its shortcut; if several had it, the last would be kept.
    QAction* rotate = nullptr;
    for (QAction* action : Editor->EditMenuItem->actions())
        if (action->shortcut() == QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L))
            rotate = action;
    ASSERT_NE(rotate, nullptr);
    EXPECT_FALSE(rotate->isEnabled());
    Rotation->RotateLeftNow(); // as the key would, whatever the menu shows
    EXPECT_EQ(Document().GetImageRect(), (TGXRect{0, 0, 40, 30}));
}

// The thumbnail of 400 × 300 is 148 wide and 148 × 300 / 400 = 111 high; turned left it is 111 ×
// 148. Centred in the box, (kViewWidth - 111) / 2 is 32 with integer division.
TEST_F(GXAdjustmentTools, ThePreviewOfTheRotationIsThePictureScaledAndTurned) {
    Show(400, 300);
    Editor->Tools().SetCurrentTool(Rotation);
    Rotation->SetOptionsShown(true);
    ASSERT_NE(Rotation->Thumbnail(), nullptr);
    EXPECT_EQ(Rotation->Thumbnail()->GetWidth(), 148);
    EXPECT_EQ(Rotation->Thumbnail()->GetHeight(), 111);
    Rotation->RotateFrame()->RotateLeftRadioButton->click();
    ASSERT_NE(Rotation->Preview(), nullptr);
    EXPECT_EQ(Rotation->Preview()->GetWidth(), 111);
    EXPECT_EQ(Rotation->Preview()->GetHeight(), 148);
    // Drawn centred in the 176 × 150 box.
    EXPECT_EQ((TGXRotateFrame::kViewWidth - 111) / 2, 32);
    // Each PerformChosen applies the chosen left turn again: 400 × 300 becomes 300 × 400, then 400
    // × 300.
    Rotation->PerformChosen();
    EXPECT_EQ(Document().GetImageRect(), (TGXRect{0, 0, 300, 400}));
    Rotation->PerformChosen();
    EXPECT_EQ(Document().GetImageRect(), (TGXRect{0, 0, 400, 300})) << "the choice stays";
    Rotation->SetOptionsShown(false);
}

// The value labels beside the sliders follow every change, whether dragged, keyed, set by a
// script, clamped or cancelled, without the sliders changing length.
TEST_F(GXAdjustmentTools, TheSlidersShowTheirValuesBesideThemWhileDragged) {
    Show(50, 40);
    Editor->Tools().SetCurrentTool(Tone);
    Tone->SetOptionsShown(true);
    Application().DoIdle();
    TGXBrightnessContrastFrame& frame = *Tone->ToneFrame();
    QSlider& brightness = *frame.BrightnessTrackBar;
    QSlider& contrast = *frame.ContrastTrackBar;
    QLabel& brightnessNumber = *frame.BrightnessValueLabel;
    QLabel& contrastNumber = *frame.ContrastValueLabel;
    ASSERT_TRUE(brightnessNumber.isVisible());
    EXPECT_EQ(brightnessNumber.text(), "0");
    EXPECT_EQ(contrastNumber.text(), "0");
    // Beside its slider, on its line.
    const QRect slider(brightness.mapTo(&frame, QPoint()), brightness.size());
    const QRect number(brightnessNumber.mapTo(&frame, QPoint()), brightnessNumber.size());
    EXPECT_GT(number.left(), slider.right());
    EXPECT_LT(number.top(), slider.bottom());
    EXPECT_GT(number.bottom(), slider.top());
    const int length = brightness.width();

    struct TCase {
        const char* Name;
        std::function<void()> Do;
        const char* Brightness;
        const char* Contrast;
    };
    // Cases run in order. While the slider is held down each position shows at once; 500 is shown
    // as the limit 127; Cancel puts both back to 0.
    const TCase cases[] = {
        {"dragged: every position on the way",
         [&] {
             brightness.setSliderDown(true);
             brightness.setSliderPosition(-127);
         },
         "-127", "0"},
        {"released", [&] { brightness.setSliderDown(false); }, "-127", "0"},
        {"a key on the contrast slider",
         [&] {
             contrast.setFocus();
             QTest::keyClick(&contrast, Qt::Key_Right);
         },
         "-127", "1"},
        {"set by a script", [&] { Tone->SetContrast(99); }, "-127", "99"},
        {"beyond the range", [&] { Tone->SetBrightness(500); }, "127", "99"},
        {"cancelled: back to nothing", [&] { Tone->Cancel(); }, "0", "0"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Do();
        EXPECT_EQ(brightnessNumber.text(), c.Brightness);
        EXPECT_EQ(contrastNumber.text(), c.Contrast);
        EXPECT_EQ(QString::number(Tone->Brightness()), c.Brightness) << "the tool has it too";
        EXPECT_EQ(brightness.width(), length) << "the slider keeps its length";
    }
    // The number is as wide as the widest value, whatever the language's captions.
    Localizer().SetLanguage(1049);
    QCoreApplication::processEvents();
    EXPECT_GE(brightnessNumber.width(), brightnessNumber.fontMetrics().horizontalAdvance("-127"));
    EXPECT_EQ(brightnessNumber.text(), "0");
    Localizer().SetLanguage(1033);
}

// Live preview changes the picture while the before-image stays the starting one; Cancel restores
// everything with no step. Perform then makes one step for all the moves and resets the sliders.
TEST_F(GXAdjustmentTools, BrightnessAndContrastPreviewLiveCancelExactlyAndCommitOnce) {
    Show(50, 40);
    Editor->Tools().SetCurrentTool(Tone);
    Tone->SetOptionsShown(true);
    Tone->SetBrightness(40);
    Tone->SetContrast(-30);
    Tone->SetBrightness(-20);
    EXPECT_FALSE(SamePixels(Image(), Picture));
    EXPECT_TRUE(SamePixels(Document().BeforeImage(), Picture)) << "every change from the start";
    Tone->Cancel();
    ExpectAsAtStart();
    EXPECT_EQ(Document().History().Count(), 0);
    EXPECT_EQ(Tone->Brightness(), 0);

    Tone->SetBrightness(30);
    Tone->SetContrast(20);
    Tone->Perform();
    EXPECT_EQ(Document().History().Count(), 1) << "one step for all the moves";
    EXPECT_EQ(Tone->Contrast(), 0);
    Editor->Undo();
    ExpectAsAtStart();
}

TEST_F(GXAdjustmentTools, StraighteningCutsToTheLargestUprightRectangleAndUndoesExactly) {
    Show(60, 40);
    std::int32_t w = 0, h = 0;
    GXLargestUprightSize(60, 40, 3, w, h);
    Rotation->SetAngle(3);
    // The slider holds the angle in tenths of a degree: 3 degrees is 30.
    EXPECT_EQ(Rotation->RotateFrame()->AngleSlider->value(), 30);
    // Straightening turns the original too, makes one step and sets the angle back to 0.
    Rotation->StraightenNow();
    EXPECT_EQ(Document().GetImageRect(), (TGXRect{0, 0, w, h}));
    EXPECT_EQ(Document().GetOriginalPixels()->Width(), w) << "the original turns along";
    EXPECT_EQ(Document().History().Count(), 1) << "one step";
    EXPECT_EQ(Rotation->Angle(), 0) << "the angle is used up";
    Editor->Undo();
    ExpectAsAtStart();
    Editor->Redo();
    EXPECT_EQ(Document().GetImageRect(), (TGXRect{0, 0, w, h}));
    Editor->Undo();
    ExpectAsAtStart();

    // The picture's proportions kept: a smaller cut of 3:2.
    Rotation->RotateFrame()->KeepProportionsCheckBox->click();
    EXPECT_TRUE(Rotation->KeepProportions());
    GXProportionalUprightSize(60, 40, 3, w, h);
    EXPECT_EQ(w * 2, h * 3) << w << "x" << h;
    Rotation->SetAngle(3);
    Rotation->StraightenNow();
    EXPECT_EQ(Document().GetImageRect(), (TGXRect{0, 0, w, h}));
    Editor->Undo();
    ExpectAsAtStart();
    Rotation->SetKeepProportions(false);

    // The canvas kept: the size stays, the corners are filled, and undo is exact as well.
    Rotation->SetFillCorners(true);
    Rotation->SetAngle(-3);
    Rotation->StraightenNow();
    EXPECT_EQ(Document().GetImageRect(), (TGXRect{0, 0, 60, 40}));
    EXPECT_FALSE(SamePixels(Image(), Picture));
    for (const TGXPoint corner :
         {TGXPoint{0, 0}, TGXPoint{59, 0}, TGXPoint{0, 39}, TGXPoint{59, 39}})
        EXPECT_NE(Image().Pixel(corner.X, corner.Y), TBGRPixel{})
            << "the corner at " << corner.X << "," << corner.Y << " is filled";
    Editor->Undo();
    ExpectAsAtStart();
    // Nothing to straighten at 0: no step (the undone one stays to be redone).
    Rotation->StraightenNow();
    EXPECT_EQ(Document().History().Count(), 1);
    EXPECT_TRUE(Document().History().CanRedo());
}

// Horizon mode must be switched on before a press is taken. The line from 10,40 to 190,49 rises 9
// over 180, so the levelling angle is -atan2(9, 180) in degrees, about -2.86; the mode ends after
// one line and nothing is applied.
TEST_F(GXAdjustmentTools, ALineDrawnAlongTheHorizonSetsTheAngleThatLevelsIt) {
    Show(200, 100);
    Editor->Tools().SetCurrentTool(Rotation);
    auto& control = *static_cast<TGXRotateToolControl*>(Rotation->Controls(0));
    EXPECT_FALSE(control.MouseDown(Qt::LeftButton, {}, At(10, 40))) << "not without the mode";
    Rotation->RotateFrame()->HorizonButton->click();
    EXPECT_TRUE(Rotation->HorizonMode());
    EXPECT_TRUE(control.MouseDown(Qt::LeftButton, {}, At(10, 40)));
    control.MouseMove({}, At(100, 45));
    EXPECT_TRUE(control.MouseUp(Qt::LeftButton, {}, At(190, 49)));
    EXPECT_FALSE(Rotation->HorizonMode()) << "one line, then the preview";
    EXPECT_NEAR(Rotation->Angle(), GXLevelingAngle(10, 40, 190, 49), 1e-9);
    EXPECT_NEAR(Rotation->Angle(), -std::atan2(9.0, 180.0) * 180 / 3.14159265358979, 1e-9);
    EXPECT_EQ(Document().History().Count(), 0) << "shown, not done";
    ExpectAsAtStart();
}

// On 120 × 90, width 40 with no frame makes one centred: left (120 - 40) / 2 = 40, right 80, full
// height. Height 30 then keeps the top-left corner.
TEST_F(GXAdjustmentTools, TheCropsSizeFieldsAndProportionsShapeTheFrame) {
    Show(120, 90);
    Editor->Tools().SetCurrentTool(Crop);
    TGXCropFrame& frame = *Crop->CropFrame();
    auto& control = *static_cast<TGXCropToolControl*>(Crop->Controls(0));
    // Without a frame, a typed width makes one as tall as the picture, in the middle.
    frame.WidthEdit->setValue(40);
    EXPECT_EQ(control.State(), TGXCropToolControl::Shown);
    EXPECT_EQ(control.Selection(), (TGXRect{40, 0, 80, 90}));
    frame.HeightEdit->setValue(30);
    EXPECT_EQ(control.Selection(), (TGXRect{40, 0, 80, 30})) << "kept at its top left";
    // A proportion chosen: the shown frame takes it, its width deciding, in whole steps.
    const int wide = frame.RatioBox->findText(QStringLiteral("16:9"));
    ASSERT_GE(wide, 0);
    frame.RatioBox->setCurrentIndex(wide);
    // setCurrentIndex does not emit activated, so it is emitted here as a user's choice would.
    emit frame.RatioBox->activated(wide);
    EXPECT_EQ(Crop->Ratio(), (TGXCropRatio{16, 9}));
    // With 16:9 the width decides in whole steps of 16 × 9: 48 × 27 is 3 steps; dragging the
    // corner to 110,40 gives 64 × 36, 4 steps.
    EXPECT_EQ(control.Selection(), (TGXRect{40, 0, 88, 27})) << "48 × 27: 3 steps of 16:9";
    EXPECT_EQ(frame.WidthEdit->value(), 48);
    EXPECT_EQ(frame.HeightEdit->value(), 27);
    // Dragging a corner keeps it.
    const TGXPoint corner = At(88, 27);
    ASSERT_TRUE(control.MouseDown(Qt::LeftButton, {}, corner));
    control.MouseMove({}, At(110, 40));
    control.MouseUp(Qt::LeftButton, {}, At(110, 40));
    EXPECT_EQ(control.Selection(), (TGXRect{40, 0, 104, 36})) << "64 × 36 from the top left";
    // The picture's own proportion: 120:90 is 4:3.
    const int own = frame.RatioBox->findData(QSize(-1, -1));
    frame.RatioBox->setCurrentIndex(own);
    emit frame.RatioBox->activated(own);
    EXPECT_EQ(GXReducedRatio(Crop->Ratio()), (TGXCropRatio{4, 3}));
    EXPECT_EQ(control.Selection().Width() * 3, control.Selection().Height() * 4);
    Crop->Perform();
    EXPECT_EQ(Document().GetImageRect().Width() * 3, Document().GetImageRect().Height() * 4);
    Editor->Undo();
    ExpectAsAtStart();
}

// A horizon tilted 2.7 degrees is drawn into the 600 × 300 picture; RebuildBeforeImage makes the
// before-image match it, and the edge measure is checked on the tilted picture before being
// trusted.
TEST_F(GXAdjustmentTools, APictureStraightenedAlongItsDrawnHorizonComesOutLevel) {
    const int w = 600, h = 300;
    const double tilt = 2.7;
    Show(w, h);
    fixtures::Horizon(w, h, tilt, Image());
    ASSERT_TRUE(Document().RebuildBeforeImage());
    ASSERT_NEAR(fixtures::EdgeAngle(Image()), tilt, 0.05) << "the measure itself";
    // The line's ends where the edge passes nearest a whole pixel, as a careful user's would be.
    const auto nearest = [&](int From, int To) {
        int best = From;
        for (int x = From; x <= To; ++x) {
            const auto miss = [&](int X) {
                const double y = fixtures::HorizonAt(w, h, tilt, X);
                return std::fabs(y - std::round(y));
            };
            if (miss(x) < miss(best))
                best = x;
        }
        return TGXPoint{best, int(std::lround(fixtures::HorizonAt(w, h, tilt, best)))};
    };
    const TGXPoint from = nearest(20, 80), to = nearest(520, 580);
    Editor->Tools().SetCurrentTool(Rotation);
    auto& control = *static_cast<TGXRotateToolControl*>(Rotation->Controls(0));
    Rotation->SetHorizonMode(true);
    ASSERT_TRUE(control.MouseDown(Qt::LeftButton, {}, At(from.X, from.Y)));
    control.MouseMove({}, At(to.X, to.Y));
    control.MouseUp(Qt::LeftButton, {}, At(to.X, to.Y));
    // After straightening along the drawn line the picture is narrower and its edge within 0.1
    // degrees of level.
    Rotation->StraightenNow();
    EXPECT_LT(Document().GetImageRect().Width(), w) << "cut to the upright rectangle";
    EXPECT_NEAR(fixtures::EdgeAngle(Image()), 0.0, 0.1);
}

// The same fixture as GXResizeScript under another name, with the demonstration module and a 400 ×
// 300 picture.
class GXAdjustmentScript : public GXResizeScript {};

// 2.5 degrees is taken; 50 is outside -45 to 45, gives one message and keeps 2.5; no parameter
// changes nothing.
TEST_F(GXAdjustmentScript, RotationAngleAndCropRatioWorkFromScripts) {
    TGXDemoScriptParams angle;
    angle.SetDouble(0, 2.5);
    Dispatch("RotationAngle", angle);
    EXPECT_DOUBLE_EQ(Rotation->Angle(), 2.5);
    TGXDemoScriptParams wide;
    wide.SetInteger(0, 50);
    Said.clear();
    Dispatch("RotationAngle", wide);
    ASSERT_EQ(Said.size(), 1);
    EXPECT_TRUE(Said[0].contains("-45 to 45")) << Said[0].toStdString();
    EXPECT_DOUBLE_EQ(Rotation->Angle(), 2.5);
    Dispatch("RotationAngle", {});
    EXPECT_DOUBLE_EQ(Rotation->Angle(), 2.5) << "no angle, no change";
    Rotation->SetAngle(0);

    TGXDemoScriptParams ratio;
    ratio.SetInteger(0, 16);
    ratio.SetInteger(1, 9);
    Editor->Tools().SetCurrentTool(Crop);
    Dispatch("CropRatio", ratio);
    EXPECT_EQ(Crop->Ratio(), (TGXCropRatio{16, 9}));
    TGXDemoScriptParams size;
    size.SetInteger(0, 100);
    size.SetInteger(1, 10);
    // With 16:9 set, width 100 decides and the 10 is overridden: 6 steps give 96 × 54, centred in
    // 400 × 300 at left (400 - 96) / 2 = 152 and top (300 - 54) / 2 = 123.
    Dispatch("CropSize", size);
    auto& control = *static_cast<TGXCropToolControl*>(Crop->Controls(0));
    EXPECT_EQ(control.Selection(), (TGXRect{152, 123, 248, 177})) << "96 × 54, centred";
    Dispatch("CropPerform");
    EXPECT_EQ(Document().GetImageRect(), (TGXRect{0, 0, 96, 54}));
    TGXDemoScriptParams free;
    free.SetInteger(0, 0);
    free.SetInteger(1, 0);
    // A ratio of 0, 0 sets the crop free again.
    Dispatch("CropRatio", free);
    EXPECT_TRUE(Crop->Ratio().IsFree());
}

// The first GXTakeRecordedLines call empties what recording has gathered so far. Clicked buttons
// and boxes are recorded with a MouseCurvedMove line before them; the lines are looked up by
// content, not by position.
TEST_F(GXAdjustmentScript, WhatTheUserDoesInThePanelsIsRecordedAsTheirScriptLines) {
    ASSERT_TRUE(Demo->Playback().StartRecording(-1));
    GXTakeRecordedLines(*Demo);
    Editor->Tools().SetCurrentTool(Rotation);
    TGXRotateFrame& rotation = *Rotation->RotateFrame();
    rotation.AngleEdit->setValue(-2.5);
    rotation.FillCornersCheckBox->click();
    rotation.StraightenButton->click();
    Editor->Tools().SetCurrentTool(Crop);
    TGXCropFrame& crop = *Crop->CropFrame();
    const int square = crop.RatioBox->findText(QStringLiteral("1:1"));
    crop.RatioBox->setCurrentIndex(square);
    emit crop.RatioBox->activated(square);
    crop.WidthEdit->setValue(50);
    const QStringList lines = GXTakeRecordedLines(*Demo);
    Demo->Playback().StopRecording();
    const QStringList expected = {"RotationAngle -2.5",    "MouseCurvedMove RotationFillCorners",
                                  "RotationFillCorners 1", "MouseCurvedMove RotationStraighten",
                                  "RotationStraighten",    "CropRatio 1, 1",
                                  "CropSize 50, 50"};
    for (const QString& line : expected)
        EXPECT_TRUE(lines.contains(line))
            << line.toStdString() << " in " << lines.join('|').toStdString();
    // Fill corners was on, so straightening kept 400 × 300; with 1:1 the typed width 50 makes a 50
    // × 50 frame.
    EXPECT_EQ(Document().GetImageRect(), (TGXRect{0, 0, 400, 300})) << "the canvas kept";
    EXPECT_EQ(Crop->CurrentControl()->Selection().Width(), 50);
    EXPECT_EQ(Crop->CurrentControl()->Selection().Height(), 50) << "1:1: the width decides";
}

} // namespace
