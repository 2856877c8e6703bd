// The brush base: settings and their recorded lines, strokes of the three stroke modes over the
// picture and its edges, one exact undo step per stroke, sizing by wheel and keys, the outline.
#include "repair/tools/GXDrawTool.h"

#include "app/GXPaintBox.h"
#include "gxl/core/GXProperties.h"
#include "repair/tools/GXDrawToolControl.h"
#include "support/ScriptNames.h"
#include "support/ToolFixture.h"

#include <QSlider>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A panel frame stacking the size, opacity and hardness sliders and a 60 × 60 preview in one
// column. The members are initialised before the constructor body runs, so the loop adds widgets
// that already exist, and the layout parents them to the frame.
class TBrushFrame : public TGXFrame {
public:
    TBrushFrame() {
        auto* column = new QVBoxLayout(this);
        for (QWidget* widget : {static_cast<QWidget*>(Size), static_cast<QWidget*>(Opacity),
                                static_cast<QWidget*>(Hardness), static_cast<QWidget*>(Preview)})
            column->addWidget(widget);
        Preview->setFixedSize(60, 60);
    }
    QSlider* Size = new QSlider(Qt::Horizontal);
    QSlider* Opacity = new QSlider(Qt::Horizontal);
    QSlider* Hardness = new QSlider(Qt::Horizontal);
    TGXPaintBox* Preview = new TGXPaintBox;
};

// Paints black through the stamp, from the before-image, and keeps the rectangles it was given.
template <class TBase> class TBlackBrush : public TBase {
public:
    // The script name TestBrush prefixes both the recorded lines, as in "TestBrushSize 25", and
    // the script commands, as in TESTBRUSHSIZE.
    TBlackBrush() {
        this->AddToolButton(QStringLiteral("Concealer"), {});
        Frame = this->template CreateFrame<TBrushFrame>();
        this->FScriptName = QStringLiteral("TestBrush");
        this->AttachSizeTrackBar(Frame->Size);
        this->AttachOpacityTrackBar(Frame->Opacity);
        // The hardness bar is attached only when the base derives from TGXBrushTool. For any other
        // base the call is discarded at compile time.
        if constexpr (std::is_base_of_v<TGXBrushTool, TBase>)
            this->AttachHardnessTrackBar(Frame->Hardness);
        this->AttachPreview(Frame->Preview);
    }
    void SetMode(TGXDrawTool::TStrokeMode Mode) { this->FStrokeMode = Mode; }
    // Records each rectangle and paints black through the current mask, taking the underlying
    // pixels from the before-image.
    void DrawRect(const TGXRect& Rect) override {
        Stamps.push_back(Rect);
        GXPaintColorThroughMask(this->CurrentMask(), *this->FBeforeImage, TGXPaintMode::Normal,
                                0x000000, Rect, *this->FImagePixels);
    }
    using TBase::SetAccumulateStroke;

    std::vector<TGXRect> Stamps;
    TBrushFrame* Frame = nullptr;
};
using TTestBrush = TBlackBrush<TGXBrushTool>;
using TTestBlurBrush = TBlackBrush<TGXCustomBlurBrushTool>;

// The picture's background. Untouched compares against it, channel order B, G, R.
const TBGRPixel kGrey{96, 128, 160};

class GXDrawTool : public TToolFixture {
protected:
    // Opens a 200 × 150 grey picture, makes the brush the current tool, and takes its first
    // control, which receives the mouse calls.
    void SetUp() override {
        TToolFixture::SetUp();
        Application().CreateModule(Demo);
        Application().CreateModule(Brush);
        HandHost();
        ShowWithPicture(200, 150, &kGrey);
        ASSERT_NE(View, nullptr);
        Editor->Tools().SetCurrentTool(Brush);
        Control = dynamic_cast<TGXBrushToolControl*>(Brush->Controls(0));
        ASSERT_NE(Control, nullptr);
    }
    // The control works in view coordinates, so image points are mapped through the view.
    TGXPoint At(std::int32_t X, std::int32_t Y) const {
        const QPoint p = View->ImageToView({X, Y});
        return {p.x(), p.y()};
    }
    void Move(std::int32_t X, std::int32_t Y) { Control->MouseMove({}, At(X, Y)); }
    void Press() { Control->MouseDown(Qt::LeftButton, {}, {}); }
    void Release() { Control->MouseUp(Qt::LeftButton, {}, {}); }
    // Counts the history entries, one for each stroke that changed something.
    int UndoSteps() const { return Document().History().Count(); }
    bool Untouched(std::int32_t X, std::int32_t Y) const { return Image().Pixel(X, Y) == kGrey; }

    TGXDemonstrationModule* Demo = nullptr;
    TTestBrush* Brush = nullptr;
    TGXBrushToolControl* Control = nullptr;
};

// Values outside a setting's range, and values equal to the current one, leave the setting as it
// was and record no line. Size, for example, rejects 0 and 51 and stays at 10.
TEST_F(GXDrawTool, SettersKeepToTheirRangesAndRecordOnlyChanges) {
    TTestBlurBrush* blur = nullptr;
    Application().CreateModule(blur);
    HandHost();
    ASSERT_TRUE(Demo->Playback().StartRecording(-1));
    struct TCase {
        const char* Name;
        std::function<void()> Set;
        std::function<std::int32_t()> Get;
        std::int32_t Expected;
        QString Line; // empty: nothing recorded
    };
    const TCase cases[] = {
        {"size below", [&] { Brush->SetBrushSize(0); }, [&] { return Brush->BrushSize(); }, 10, {}},
        {"size above",
         [&] { Brush->SetBrushSize(51); },
         [&] { return Brush->BrushSize(); },
         10,
         {}},
        {"size equal",
         [&] { Brush->SetBrushSize(10); },
         [&] { return Brush->BrushSize(); },
         10,
         {}},
        {"size", [&] { Brush->SetBrushSize(25); }, [&] { return Brush->BrushSize(); }, 25,
         "TestBrushSize 25"},
        {"opacity above",
         [&] { Brush->SetOpacity(256); },
         [&] { return Brush->Opacity(); },
         255,
         {}},
        {"opacity", [&] { Brush->SetOpacity(0); }, [&] { return Brush->Opacity(); }, 0,
         "TestBrushOpacity 0"},
        {"hardness equal",
         [&] { Brush->SetHardness(128); },
         [&] { return Brush->Hardness(); },
         128,
         {}},
        {"hardness below",
         [&] { Brush->SetHardness(-1); },
         [&] { return Brush->Hardness(); },
         128,
         {}},
        {"hardness", [&] { Brush->SetHardness(255); }, [&] { return Brush->Hardness(); }, 255,
         "TestBrushHardness 255"},
        {"smoothing above",
         [&] { blur->SetBlurRadius(60); },
         [&] { return blur->BlurRadius(); },
         10,
         {}},
        {"smoothing", [&] { blur->SetBlurRadius(7); }, [&] { return blur->BlurRadius(); }, 7,
         "TestBrushSmoothing 7"},
        // The smoothing follows the size, without a line of its own (the size line replays it).
        {"linked size", [&] { blur->SetBrushSize(31); }, [&] { return blur->BlurRadius(); }, 31,
         "TestBrushSize 31"},
    };
    for (const TCase& c : cases) {
        // Draining the pending lines first means each case sees only the lines its own setter
        // recorded.
        GXTakeRecordedLines(*Demo);
        c.Set();
        EXPECT_EQ(c.Get(), c.Expected) << c.Name;
        QStringList expected;
        if (!c.Line.isEmpty())
            expected << c.Line;
        EXPECT_EQ(GXTakeRecordedLines(*Demo), expected) << c.Name;
    }
    // The bars follow the tool and move it.
    EXPECT_EQ(Brush->Frame->Size->value(), 25);
    EXPECT_EQ(Brush->Frame->Size->minimum(), 1);
    EXPECT_EQ(Brush->Frame->Size->maximum(), 50);
    EXPECT_EQ(Brush->Frame->Size->tickInterval(), 5);
    EXPECT_EQ(Brush->Frame->Hardness->maximum(), 255);
    Brush->Frame->Opacity->setValue(77);
    EXPECT_EQ(Brush->Opacity(), 77);
    Demo->Playback().StopRecording();
}

// Dispatch finds commands by their upper-case names, and an unknown name returns false. Resolve
// accepts the lower-case name and gives the opacity slider's centre in global coordinates. The
// frame is shown and events are processed first so the slider has its geometry.
TEST_F(GXDrawTool, ScriptCommandsSetAndFindTheSettings) {
    TGXDemoScriptParams params;
    params.SetInteger(0, 33);
    EXPECT_TRUE(GXTestDispatch(*Demo, "TESTBRUSHSIZE", params));
    EXPECT_EQ(Brush->BrushSize(), 33);
    EXPECT_TRUE(GXTestDispatch(*Demo, "TESTBRUSHHARDNESS", params));
    EXPECT_EQ(Brush->Hardness(), 33);
    EXPECT_FALSE(GXTestDispatch(*Demo, "OTHERSIZE", params));

    Panel->ShowFrame(Brush->Frame);
    QCoreApplication::processEvents();
    QPoint point;
    ASSERT_TRUE(GXTestResolve(*Demo, "testbrushopacity", point));
    QSlider* bar = Brush->Frame->Opacity;
    EXPECT_EQ(point, bar->mapToGlobal(QPoint(bar->width() / 2, bar->height() / 2)));
}

// Drag stamps at the press and every 2 pixels from 50 to 70, giving (70 − 50) / 2 + 1 = 11 stamps.
// Press stamps once at the press, and Release stamps once at the release. Each stroke adds one
// undo step.
TEST_F(GXDrawTool, EachStrokeModeStampsWhereItShouldAndMakesOneUndoStep) {
    struct TCase {
        TGXDrawTool::TStrokeMode Mode;
        std::size_t StampsAfterPress, StampsAtEnd;
    };
    // A drag stamps every 2 pixels (a quarter of size 10) along its way from 50 to 70.
    const TCase cases[] = {
        {TGXDrawTool::TStrokeMode::Drag, 1, 11},
        {TGXDrawTool::TStrokeMode::Press, 1, 1},
        {TGXDrawTool::TStrokeMode::Release, 0, 1},
    };
    // Counts on from the steps already present, so each stroke must add exactly one.
    int steps = UndoSteps();
    for (const TCase& c : cases) {
        Brush->SetMode(c.Mode);
        Brush->Stamps.clear();
        Move(50, 50);
        Press();
        EXPECT_EQ(Brush->Stamps.size(), c.StampsAfterPress);
        Move(60, 50);
        Move(70, 50);
        Release();
        EXPECT_EQ(Brush->Stamps.size(), c.StampsAtEnd);
        EXPECT_FALSE(Control->Drawing());
        EXPECT_EQ(UndoSteps(), ++steps) << "one step per stroke";
    }
    // The stamp is the brush square around the pointer: size 10 covers 11 × 11.
    EXPECT_EQ(Brush->Stamps.back(), (TGXRect{65, 45, 76, 56}));
}

// A press at (−40, −40) stamps nothing and adds no step. At (198, 2), the square from 193 to 203
// and −3 to 7 is clipped to {193, 0, 200, 8}.
TEST_F(GXDrawTool, StampsAreClippedToThePictureAndOutsideOnesMarkNothing) {
    Brush->SetMode(TGXDrawTool::TStrokeMode::Press);
    const int steps = UndoSteps();
    Move(-40, -40);
    Press();
    Release();
    EXPECT_TRUE(Brush->Stamps.empty());
    EXPECT_EQ(UndoSteps(), steps) << "an empty stroke is no undo step";

    Move(198, 2);
    Press();
    Release();
    ASSERT_EQ(Brush->Stamps.size(), 1u);
    EXPECT_EQ(Brush->Stamps[0], (TGXRect{193, 0, 200, 8}));
    EXPECT_EQ(UndoSteps(), steps + 1);
}

// Drags in steps of 4 from (20, 20) down to (120, 50). Undo must give back the exact saved pixels
// of both the image and the before-image, and redo must give back the stroke.
TEST_F(GXDrawTool, UndoGivesBackTheExactPixelsAndRedoTheStroke) {
    TGXPixelBuffer before, after;
    ASSERT_TRUE(Document().SavePictures(before, nullptr));
    Brush->SetMode(TGXDrawTool::TStrokeMode::Drag);
    Move(20, 20);
    Press();
    for (std::int32_t x = 24; x <= 120; x += 4)
        Move(x, 20 + x / 4);
    Release();
    EXPECT_FALSE(Untouched(20, 20));
    EXPECT_TRUE(Untouched(20, 60));
    ASSERT_TRUE(Document().SavePictures(after, nullptr));
    Editor->Undo();
    // Assumes both pictures have the same size.
    const auto same = [](const TGXPixels& A, const TGXPixels& B) {
        for (std::int32_t y = 0; y < A.Height(); ++y)
            for (std::int32_t x = 0; x < A.Width(); ++x)
                if (!(A.Pixel(x, y) == B.Pixel(x, y)))
                    return false;
        return true;
    };
    EXPECT_TRUE(same(Image(), before));
    EXPECT_TRUE(same(Document().BeforeImage(), before)) << "the before-image follows undo";
    Editor->Redo();
    EXPECT_TRUE(same(Image(), after));
}

// The size-16 stamps at 50 and 54 each reach the same value at x = 52, 2 pixels from their
// centres. Keeping the larger coverage therefore equals one stamp's value, where a sum would
// double it. The bounds span x 42 to 62 and y 42 to 58, with exclusive right and bottom edges.
TEST_F(GXDrawTool, AnAccumulatedStrokeKeepsTheLargerCoverage) {
    Brush->SetAccumulateStroke(true);
    Brush->SetHardness(0); // soft: overlapping rims differ from a sum
    Brush->SetMode(TGXDrawTool::TStrokeMode::Drag);
    // Size 16: stamps 4 pixels apart, so a move of 4 makes exactly one more.
    Brush->SetBrushSize(16);
    TGXPixelMask stamp;
    ASSERT_TRUE(GXBuildSoftDisc(stamp, 16, 255, 0));
    std::uint8_t atOverlap = 0;
    // Watch the stroke mask while the stroke is on.
    Move(50, 50);
    Press();
    Move(54, 50);
    ASSERT_EQ(Brush->Stamps.size(), 2u);
    atOverlap = *Brush->StrokeMask().ValueAddress(52, 50);
    // At x = 52: two pixels right of the first centre and two left of the second.
    EXPECT_EQ(atOverlap, *stamp.ValueAddress(2, 0));
    EXPECT_EQ(Brush->StrokeMask().GetBounds(), (TGXRect{42, 42, 63, 59}));
    Release();
    EXPECT_TRUE(Brush->StrokeMask().GetBounds().IsEmpty()) << "emptied when the stroke ends";
}

// The pointer reports a drag only now and then: the stamps still lie a quarter of the brush
// apart all along its way, the last one where it ends, and the line they paint has no gap.
TEST_F(GXDrawTool, ASparseDragIsStampedAllAlongItsWay) {
    // The expected centres are 20 to 100 along row 30 in steps of 5, then 35 to 120 down column
    // 100, then the end point (100, 122). Spacing carries on past the turn.
    Brush->SetMode(TGXDrawTool::TStrokeMode::Drag);
    Brush->SetBrushSize(20); // stamps 5 pixels apart
    Brush->SetHardness(255);
    const int steps = UndoSteps();
    Move(20, 30);
    Press();
    Move(46, 30);
    Move(100, 30);  // a long jump, as when the window merges moves
    Move(100, 122); // a turn
    Release();
    std::vector<TGXPoint> centres;
    for (const TGXRect& r : Brush->Stamps)
        centres.push_back({(r.Left + r.Right - 1) / 2, (r.Top + r.Bottom - 1) / 2});
    std::vector<TGXPoint> expected;
    for (std::int32_t x = 20; x <= 100; x += 5)
        expected.push_back({x, 30});
    for (std::int32_t y = 35; y <= 120; y += 5)
        expected.push_back({100, y});
    expected.push_back({100, 122});
    EXPECT_EQ(centres, expected);
    for (std::int32_t x = 20; x <= 100; ++x)
        EXPECT_FALSE(Untouched(x, 30)) << "gap at " << x;
    for (std::int32_t y = 30; y <= 122; ++y)
        EXPECT_FALSE(Untouched(100, y)) << "gap at " << y;
    // (60, 60) lies off the path and must keep its grey.
    EXPECT_TRUE(Untouched(60, 60));
    EXPECT_EQ(UndoSteps(), steps + 1) << "the drag is one step";
}

// A wheel turn of 120 adds 1 to the size, three turns of 40 add up to one step, and −240 takes off
// 2. Page Up and Right each add 1, while Down takes 1 off. During a stroke the wheel changes
// nothing.
TEST_F(GXDrawTool, TheWheelAndKeysSizeTheBrushButNotDuringAStroke) {
    const QPoint inside = View->ImageToView({40, 40});
    const auto wheel = [&](int Delta) {
        QWheelEvent event(inside, View->mapToGlobal(inside), {}, {0, Delta}, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(View, &event);
    };
    wheel(120);
    EXPECT_EQ(Brush->BrushSize(), 11);
    for (int i = 0; i < 3; ++i)
        wheel(40); // a touchpad: three small turns make one step
    EXPECT_EQ(Brush->BrushSize(), 12);
    wheel(-240);
    EXPECT_EQ(Brush->BrushSize(), 10);

    SendKey(*View, QEvent::KeyPress, Qt::Key_PageUp);
    SendKey(*View, QEvent::KeyPress, Qt::Key_Right);
    EXPECT_EQ(Brush->BrushSize(), 12);
    SendKey(*View, QEvent::KeyPress, Qt::Key_Down);
    EXPECT_EQ(Brush->BrushSize(), 11);

    Move(40, 40);
    Press();
    wheel(120);
    EXPECT_EQ(Brush->BrushSize(), 11) << "the wheel waits for the stroke to end";
    Release();
}

// The outline inverts the pixels it crosses: kGrey's red 160, green 128 and blue 96 show as 95,
// 127 and 159. The centre stays grey, and the pointer is hidden.
TEST_F(GXDrawTool, TheOutlineInvertsThePictureAndHidesThePointer) {
    Qt::CursorShape cursor = Qt::ArrowCursor;
    EXPECT_TRUE(Control->GetCursor({}, {}, cursor));
    EXPECT_EQ(cursor, Qt::BlankCursor);
    Brush->SetBrushSize(21);
    Move(100, 75);
    Control->SetVisible(true);
    const QImage shown = View->grab().toImage();
    const TGXRect outline = Control->OutlineRect(View->MapMode());
    // The ellipse touches its box in the middle of the left edge.
    const QColor rim = shown.pixelColor(outline.Left, (outline.Top + outline.Bottom - 1) / 2);
    EXPECT_EQ(rim, QColor(255 - kGrey.R, 255 - kGrey.G, 255 - kGrey.B));
    const QColor centre = shown.pixelColor(View->ImageToView({100, 75}));
    EXPECT_EQ(centre, QColor(kGrey.R, kGrey.G, kGrey.B));
    // What is repainted as it moves: the outline's box and a little more, not the view.
    const TGXRect repaint = Control->GetOverlayRect(View->MapMode());
    // The repaint rectangle may be at most 6 pixels wider than the outline's box.
    EXPECT_LE(repaint.Width(), outline.Width() + 6);
}

// After a hard brush of size 21 is set, the preview's centre must be black, (3, 3) white and (0,
// 0) grey at 128.
TEST_F(GXDrawTool, ThePreviewShowsTheStampInBlackOnWhite) {
    Panel->ShowFrame(Brush->Frame);
    Brush->Frame->SetEnabled(true);
    Brush->SetBrushSize(21);
    Brush->SetHardness(255);
    const QImage preview = Brush->Frame->Preview->grab().toImage();
    EXPECT_EQ(preview.pixelColor(30, 30), QColor(Qt::black));
    EXPECT_EQ(preview.pixelColor(3, 3), QColor(Qt::white));
    EXPECT_EQ(preview.pixelColor(0, 0), QColor(128, 128, 128));
}

} // namespace
