// The tools framework on the offscreen platform: the tool panel and its settings record, the
// Tools menu, plug-in mode, and the hand tool held by the space bar.
#include "editor/GXToolPanel.h"

#include "editor/GXScrollTool.h"
#include "editor/core/GXExchangeFile.h"
#include "gxl/core/GXSDFReader.h"
#include "gxl/core/GXSDFWriter.h"
#include "gxl/core/GXStream.h"
#include "repair/tools/GXDrawTool.h"
#include "support/ScriptNames.h"
#include "support/ToolFixture.h"

#include <QDockWidget>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

class TTestFrame : public TGXFrame {};

// A tool with a panel button and frame: a brush or not.
template <class TBase> class TPanelTool : public TBase {
public:
    TPanelTool() {
        this->AddToolButton(QStringLiteral("Crop"), QKeySequence(Qt::Key_K));
        this->template CreateFrame<TTestFrame>();
        this->FScriptName = QStringLiteral("PanelTool");
    }
    void MakeExclusive() { this->FExclusive = true; }
    void Localize() override {
        if (this->FButton)
            this->FButton->setText(QStringLiteral("&Panel Tool"));
    }
};
using TPlainTool = TPanelTool<TGXGraphicsTool>;
using TBrush = TPanelTool<TGXBrushTool>;

class GXToolPanel : public TToolFixture {};

std::vector<std::uint8_t> Record(const TGXToolPanelState& State) {
    const auto bytes = State.Encode();
    return {bytes.begin(), bytes.end()};
}

// Settings holding only the panel's node with Value as its record.
std::vector<std::uint8_t> PanelSettings(const std::vector<std::uint8_t>& Value) {
    TGXSDFWriter writer(new TGXMemoryStream, true);
    writer.BeginNode(1, TGXToolPanelModule::kSettingsGuid);
    writer.WriteBinary(1, Value.data(), std::uint32_t(Value.size()));
    writer.EndNode();
    return static_cast<TGXMemoryStream*>(writer.Stream())->Data();
}

TEST_F(GXToolPanel, TheStateRecordIsFortySevenBytesAndOtherLengthsAreIgnored) {
    TGXToolPanelState state;
    state.Side = TGXToolPanelState::Left;
    state.DockedWidth = 0x01020304;
    const std::vector<std::uint8_t> bytes = Record(state);
    ASSERT_EQ(bytes.size(), 47u);
    EXPECT_EQ(bytes[0], 47);
    EXPECT_EQ(bytes[4], 1) << "visible";
    EXPECT_EQ(bytes[22], TGXToolPanelState::Left);
    EXPECT_EQ(bytes[31], 0x04) << "docked width, little-endian";
    EXPECT_EQ(bytes[34], 0x01);
    const auto decoded = TGXToolPanelState::Decode(bytes.data(), bytes.size());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->Side, TGXToolPanelState::Left);
    EXPECT_EQ(decoded->DockedWidth, 0x01020304);
    EXPECT_FALSE(TGXToolPanelState::Decode(bytes.data(), 46));
    std::vector<std::uint8_t> wrongSize = bytes;
    wrongSize[0] = 46;
    EXPECT_FALSE(TGXToolPanelState::Decode(wrongSize.data(), wrongSize.size()));

    // Through the settings: a 46-byte record leaves the panel where the program put it, a
    // 47-byte one moves it.
    ShowWithPicture(40, 30);
    const auto load = [&](const std::vector<std::uint8_t>& Value) {
        TGXSDFReader reader(new TGXMemoryStream(PanelSettings(Value)), true);
        Panel->LoadSettings(reader);
        QCoreApplication::processEvents();
        return Form->dockWidgetArea(Panel->Panel);
    };
    EXPECT_EQ(load(std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 1)),
              Qt::RightDockWidgetArea);
    EXPECT_EQ(load(bytes), Qt::LeftDockWidgetArea);
    TGXSDFWriter writer(new TGXMemoryStream, true);
    Panel->SaveSettings(writer);
    TGXSDFReader reader(new TGXMemoryStream(static_cast<TGXMemoryStream*>(writer.Stream())->Data()),
                        true);
    ASSERT_TRUE(reader.EnterNode(1, TGXToolPanelModule::kSettingsGuid));
    std::array<std::uint8_t, 47> saved{};
    ASSERT_TRUE(reader.ReadBinary(1, saved.data(), 47));
    EXPECT_EQ(saved[22], TGXToolPanelState::Left);
    EXPECT_EQ(saved[5], 0) << "never floating";
}

TEST_F(GXToolPanel, ToolsJoinThePanelAndTheToolsMenuAndFollowTheCurrentTool) {
    TGXDemonstrationModule* demo = nullptr;
    Application().CreateModule(demo);
    TPlainTool* plain = nullptr;
    TBrush* brush = nullptr;
    Application().CreateModule(plain);
    Application().CreateModule(brush);
    HandHost();
    Application().LoadSettings(); // localises
    ShowWithPicture(40, 30);
    EXPECT_EQ(Panel->Panel->width(), TGXToolPanelModule::kDefaultWidth);
    EXPECT_FALSE(Panel->Panel->isFloating());
    // The hand tool, made before the panel, has a menu entry but no panel button.
    QStringList entries;
    for (QAction* action : Panel->ToolsMenu->actions())
        entries << action->text();
    EXPECT_EQ(entries, (QStringList{"&Hand Tool", "&Panel Tool", "&Panel Tool"}));

    brush->Button()->trigger();
    Application().DoIdle();
    EXPECT_EQ(Editor->Tools().CurrentTool(), brush);
    EXPECT_TRUE(brush->Button()->isChecked());
    EXPECT_FALSE(plain->Button()->isChecked());
    EXPECT_EQ(Panel->CurrentFrame(), brush->Frame());
    EXPECT_TRUE(brush->Frame()->FrameEnabled());
    EXPECT_FALSE(plain->Frame()->FrameEnabled());

    EXPECT_TRUE(GXTestDispatch(*demo, "PANELTOOL"));
    EXPECT_EQ(Panel->CurrentFrame(), plain->Frame());

    // While an exclusive tool's operation is pending the others can't be used.
    plain->MakeExclusive();
    plain->BeginOperation(*View);
    Application().DoIdle();
    EXPECT_FALSE(brush->Button()->isEnabled());
    EXPECT_TRUE(plain->Button()->isEnabled());
    plain->EndOperation();
    Application().DoIdle();
    EXPECT_TRUE(brush->Button()->isEnabled());
}

TEST_F(GXToolPanel, InPlugInModeOnlyTheBrushesAreOffered) {
    TPlainTool* plain = nullptr;
    TBrush* brush = nullptr;
    Application().CreateModule(plain);
    Application().CreateModule(brush);
    HandHost();
    Form->show();
    TGXPixelBuffer picture;
    fixtures::FillPattern(picture, 9, 6);
    const std::string file = (FFolder / "host.tmp").string();
    fixtures::WriteBytes(file, {}); // the host's file, written back into
    ASSERT_TRUE(WriteExchange(file, picture));
    Editor->OpenCommandLineFile({QString::fromStdString(file)});
    ASSERT_TRUE(Editor->PluginMode());
    EXPECT_FALSE(plain->Enabled());
    EXPECT_FALSE(plain->Button()->isVisible());
    EXPECT_TRUE(brush->Enabled());
    EXPECT_TRUE(brush->Button()->isVisible());
    EXPECT_TRUE(Editor->ScrollTool()->Enabled());
}

class GXScrollTool : public TToolFixture {
protected:
    void SetUp() override {
        TToolFixture::SetUp();
        Application().CreateModule(Brush);
        HandHost();
        ShowWithPicture(2000, 1500);
        ASSERT_NE(View, nullptr);
        Editor->Zoom().ActualSize();
        Editor->Tools().SetCurrentTool(Brush);
    }
    TBrush* Brush = nullptr;
};

TEST_F(GXScrollTool, TheSpaceBarHoldsTheHandToolThroughAutoRepeat) {
    SendKey(*View, QEvent::KeyPress, Qt::Key_Space);
    EXPECT_EQ(Editor->Tools().CurrentTool(), Editor->ScrollTool());
    // A held key repeats as release and press pairs: the hand stays.
    for (int i = 0; i < 3; ++i) {
        SendKey(*View, QEvent::KeyRelease, Qt::Key_Space, true);
        EXPECT_EQ(Editor->Tools().CurrentTool(), Editor->ScrollTool());
        SendKey(*View, QEvent::KeyPress, Qt::Key_Space, true);
        EXPECT_EQ(Editor->Tools().CurrentTool(), Editor->ScrollTool());
    }
    SendKey(*View, QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_EQ(Editor->Tools().CurrentTool(), Brush);

    // "=" and "-" zoom whatever tool is current.
    const std::int32_t extent = View->MapMode().ViewportExtX * 1000 / View->MapMode().WindowExtX;
    SendKey(*View, QEvent::KeyPress, Qt::Key_Equal);
    EXPECT_GT(View->MapMode().ViewportExtX * 1000 / View->MapMode().WindowExtX, extent);
    SendKey(*View, QEvent::KeyPress, Qt::Key_Minus);
    EXPECT_EQ(View->MapMode().ViewportExtX * 1000 / View->MapMode().WindowExtX, extent);
}

TEST_F(GXScrollTool, APanWithTheSpaceBarFollowsThePointerThroughRepeatsAndEndsWithTheDrag) {
    View->CenterOn({1000, 750});
    const auto topLeft = [&] {
        return View->ViewToImage({0, 0});
    };
    const TGXPoint first = topLeft();
    SendKey(*View, QEvent::KeyPress, Qt::Key_Space);
    const QPoint start(300, 200);
    QTest::mousePress(View, Qt::LeftButton, {}, start);
    // The repeats of the held key come as flagged pairs, or as plain ones when the windowing
    // system can't tell them from a release and a press.
    for (int i = 1; i <= 4; ++i) {
        QTest::mouseMove(View, start - QPoint(20 * i, 10 * i));
        const bool flagged = i % 2 == 0;
        SendKey(*View, QEvent::KeyRelease, Qt::Key_Space, flagged);
        SendKey(*View, QEvent::KeyPress, Qt::Key_Space, flagged);
    }
    QTest::mouseMove(View, start - QPoint(100, 50));
    EXPECT_EQ(topLeft(), (TGXPoint{first.X + 100, first.Y + 50})) << "the pan kept up";
    // Let go of the key first: the drag goes on, and the tool returns when it ends.
    SendKey(*View, QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_EQ(Editor->Tools().CurrentTool(), Editor->ScrollTool());
    QTest::mouseMove(View, start - QPoint(130, 50));
    EXPECT_EQ(topLeft().X, first.X + 130);
    QTest::mouseRelease(View, Qt::LeftButton, {}, start - QPoint(130, 50));
    EXPECT_EQ(Editor->Tools().CurrentTool(), Brush);
}

TEST_F(GXScrollTool, DraggingMovesThePictureWithThePointerAndStopsAtTheEdges) {
    Editor->Tools().SetCurrentTool(Editor->ScrollTool());
    View->CenterOn({1000, 750});
    const auto topLeft = [&] {
        return View->ViewToImage({0, 0});
    };
    const TGXPoint first = topLeft();
    ASSERT_GT(first.X, 100);
    ASSERT_GT(first.Y, 50);
    const QPoint start(300, 200);
    QTest::mousePress(View, Qt::LeftButton, {}, start);
    QTest::mouseMove(View, start - QPoint(100, 50));
    EXPECT_EQ(topLeft(), (TGXPoint{first.X + 100, first.Y + 50}))
        << "the picture follows the pointer";
    // Dragging right and down past the top-left corner: it stops there, and the anchor with it.
    const QPoint far = start + QPoint(3000, 3000);
    QTest::mouseMove(View, far);
    EXPECT_EQ(topLeft(), (TGXPoint{0, 0}));
    // The anchor stayed where the picture stopped: only coming back past it moves it again.
    const QPoint anchor = start + QPoint(first.X, first.Y);
    QTest::mouseMove(View, anchor + QPoint(10, 10));
    EXPECT_EQ(topLeft(), (TGXPoint{0, 0}));
    QTest::mouseMove(View, anchor - QPoint(50, 20));
    EXPECT_EQ(topLeft(), (TGXPoint{50, 20}));
    QTest::mouseRelease(View, Qt::LeftButton, {}, far);
    Qt::CursorShape cursor = Qt::ArrowCursor;
    EXPECT_TRUE(Editor->ScrollTool()->Controls(0)->GetCursor({}, {}, cursor));
    EXPECT_EQ(cursor, Qt::OpenHandCursor);
}

} // namespace
