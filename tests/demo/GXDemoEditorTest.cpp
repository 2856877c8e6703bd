// The demo editor on the offscreen platform: sections as tabs, languages added and deleted, and
// recording: what the user does becomes script lines, and playing them from the same start
// gives the same picture.
#include "demo/GXDemoEditor.h"

#include "adjust/GXColorTool.h"
#include "demo/GXDemonstration.h"
#include "editor/GXEditorScriptCommands.h"
#include "repair/tools/GXBrushFrame.h"
#include "repair/tools/GXConcealerTool.h"
#include "support/PixelChecks.h"
#include "support/ToolFixture.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QToolButton>
#include <fstream>

namespace {

// A pointer that stays in the picture: its moves and button changes become mouse events of the
// picture's view, at the point of the screen the script aimed at.
class TViewPointer : public IGXDemoDevice {
public:
    // Keeps its own pointer position and held buttons, and turns every change into a mouse event
    // sent straight to the editor's current view. Playback thus drives the view without a real
    // pointer.
    explicit TViewPointer(TGXGraphicsEditor& Editor) : FEditor(Editor) {}

    // Every call advances the clock by 20, so the player's timing moves on each time it asks,
    // without waiting in real time.
    std::uint32_t TickCount() override { return FNow += 20; }
    TGXPoint PointerPosition() override { return FPointer; }
    void MovePointer(const TGXPoint& Point) override {
        FPointer = Point;
        Send(QEvent::MouseMove, Qt::NoButton);
    }
    // The held-button mask is updated before sending, so a press event carries its button among
    // the held ones and a release does not. The error text is left untouched, and true is returned
    // every time.
    bool SendButton(TButton Button, bool Down, std::string&) override {
        const Qt::MouseButton button = Button == TButton::Left ? Qt::LeftButton : Qt::RightButton;
        if (Down)
            FButtons |= button;
        else
            FButtons &= ~button;
        Send(Down ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, button);
        return true;
    }
    // No edge: the points aimed at are the view's, wherever the offscreen window lies.
    TGXRect ScreenBounds() override { return {}; }
    bool ButtonsSwapped() override { return false; }
    void ShowBalloon(const TGXPoint&, int, const std::string&) override {}
    void HideBalloon() override {}
    void SetPointerHidden(bool) override {}
    void SetHintsEnabled(bool) override {}

private:
    // Events are dropped while no view exists, for example before ImageOpen has run. The script's
    // screen point is the global position, and mapFromGlobal gives the view-local one.
    void Send(QEvent::Type Type, Qt::MouseButton Button) {
        TGXGraphicsView* view = FEditor.CurrentView();
        if (!view)
            return;
        const QPointF global(FPointer.X, FPointer.Y);
        QMouseEvent event(Type, view->mapFromGlobal(global), global, Button, FButtons, {});
        QCoreApplication::sendEvent(view, &event);
    }

    TGXGraphicsEditor& FEditor;
    std::uint32_t FNow = 0;
    TGXPoint FPointer;
    // Default-constructed QFlags hold no buttons, so the first press starts from an empty mask.
    Qt::MouseButtons FButtons;
};

class GXDemoEditor : public TToolFixture {
protected:
    // Editor script commands are registered on Demo before the device is set. The demo folder,
    // with a trailing slash, becomes the editor's image folder, so a recorded ImageOpen of a bare
    // file name resolves there. Save prompts are off, and each message box is recorded in Said and
    // answered Yes so runs never block.
    void SetUp() override {
        TToolFixture::SetUp();
        Application().CreateModule(Demo);
        Application().CreateModule(DemoEditorModule);
        Application().CreateModule(Colour);
        Application().CreateModule(Concealer);
        HandHost();
        Colour->SetHost(Editor->ToolHost());
        TGXEditorScriptCommands(*Editor).Register(*Demo);
        Demo->SetDevice(std::make_unique<TViewPointer>(*Editor));
        Demo->SetDemoFolder(QString::fromStdString(FFolder.string()) + '/');
        Editor->SetImageFolder(Demo->DemoFolder());
        Editor->SetAskToSave(false);
        Application().SetMessageBoxHandler([this](const QString& Text, const QString&, int) {
            Said << Text;
            return GXMessageBox::IdYes;
        });
        DemoEditorModule->ShowEditor();
        DemoEditor = DemoEditorModule->Editor();
    }
    // The view's client point of an image pixel.
    QPoint At(std::int32_t X, std::int32_t Y) const { return View->ImageToView({X, Y}); }
    // Button is the one that changes; Held is the set down after the event. The global point is
    // derived from the local one, as a real event would carry.
    void Mouse(QEvent::Type Type, const QPoint& Point, Qt::MouseButton Button,
               Qt::MouseButtons Held) {
        QMouseEvent event(Type, Point, View->mapToGlobal(QPointF(Point)), Button, Held, {});
        QCoreApplication::sendEvent(View, &event);
    }
    // The move comes first so the recorder knows where the click lands before the press.
    void Click(const QPoint& Point) {
        Mouse(QEvent::MouseMove, Point, Qt::NoButton, Qt::NoButton);
        Mouse(QEvent::MouseButtonPress, Point, Qt::LeftButton, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, Point, Qt::LeftButton, Qt::NoButton);
    }
    std::vector<std::string> ScriptLines() const { return DemoEditor->Script().Lines(); }
    // Copies the current image into a new BGR24 buffer of the same bounds. The copy outlives
    // closing or replacing the document, so pictures from different runs can be compared with
    // SamePixels.
    std::unique_ptr<TGXPixelBuffer> Picture() const {
        auto copy = std::make_unique<TGXPixelBuffer>();
        EXPECT_TRUE(copy->SetFormatAndBounds(fmtBGR24, Image().GetBounds()));
        copy->Assign(Image());
        return copy;
    }

    TGXDemonstrationModule* Demo = nullptr;
    TGXDemoEditorModule* DemoEditorModule = nullptr;
    TGXColorModule* Colour = nullptr;
    TGXConcealerTool* Concealer = nullptr;
    TGXDemoEditorForm* DemoEditor = nullptr;
    QStringList Said;
};

TEST_F(GXDemoEditor, RecordedActionsBecomeTheirLinesAndPlayBackToTheSamePicture) {
    ShowWithPicture(160, 120);
    const auto opened = Picture();
    const QString file = QString::fromStdString((FFolder / "picture.png").string());
    // The picture is closed so that opening it again is part of the recording.
    Editor->CurrentDocument()->Close();
    Colour->SetColor({200, 40, 40});

    DemoEditor->CmRecord();
    ASSERT_TRUE(Demo->Playback().IsRecording());
    // The memo is read-only while recording and is enabled again after CmStop.
    EXPECT_FALSE(DemoEditor->Memo().isEnabled());
    TGXDocument* document = nullptr;
    ASSERT_TRUE(Editor->OpenFile(file, document, true));
    View = Editor->CurrentView();
    // The view size is kept because the recorded ImageOpen line carries the view's width and
    // height.
    const QSize view = View->size();
    Concealer->Button()->trigger();
    Concealer->SetBrushSize(9);
    // A stroke from (10, 20) to (12, 20) passing (11, 20); a click when zoomed in; Undo takes
    // the click back.
    Mouse(QEvent::MouseMove, At(10, 20), Qt::NoButton, Qt::NoButton);
    Mouse(QEvent::MouseButtonPress, At(10, 20), Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, At(11, 20), Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, At(12, 20), Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, At(12, 20), Qt::LeftButton, Qt::NoButton);
    Editor->Zoom().ZoomInMenuItem->trigger();
    Click(At(60, 50));
    // Undo is only enabled after idle processing, so without this call the menu item would still
    // be disabled.
    Application().DoIdle(); // Undo is enabled when the program is idle
    ASSERT_TRUE(Editor->CanUndo());
    ASSERT_TRUE(Editor->UndoMenuItem->isEnabled());
    Editor->UndoMenuItem->trigger();
    DemoEditor->CmStop();
    EXPECT_TRUE(DemoEditor->Memo().isEnabled());
    const auto recorded = Picture();
    // The stroke stays while the zoomed click was undone, so the picture differs from the one
    // opened.
    EXPECT_FALSE(SamePixels(*recorded, *opened));

    // A command given through a button becomes three lines: a MouseCurvedMove to its name, a
    // Message with its caption, then the command. Each press gets a move and "Click" message
    // before it, each drag step becomes MouseTo, and "Pause 0.5" follows each release.
    const std::vector<std::string> expected = {
        "MouseCurvedMove Open",
        "Message \"Open Image\"",
        QStringLiteral("ImageOpen \"picture.png\", %1, %2")
            .arg(view.width())
            .arg(view.height())
            .toStdString(),
        "MouseCurvedMove Concealer",
        "Message \"Concealer\"",
        "Concealer",
        "ConcealerSize 9",
        "MouseCurvedMove Image, 10, 20",
        "Message \"Click\"",
        "MouseDown Image, 10, 20",
        "MouseTo Image, 11, 20",
        "MouseTo Image, 12, 20",
        "MouseUp Image, 12, 20",
        "Pause 0.5",
        "MouseCurvedMove ZoomIn",
        "Message \"Zoom In\"",
        "ZoomIn",
        "MouseCurvedMove Image, 60, 50",
        "Message \"Click\"",
        "MouseDown Image, 60, 50",
        "MouseUp Image, 60, 50",
        "Pause 0.5",
        "MouseCurvedMove Undo",
        "Message \"Undo\"",
        "Undo",
    };
    EXPECT_EQ(ScriptLines(), expected);
    // The memo shows the recorded lines.
    EXPECT_TRUE(DemoEditor->Memo().toPlainText().startsWith("MouseCurvedMove Open\n"));

    // The same start: the brush as it was, no picture open. Played from the editor, which
    // hides while the script runs and comes back after.
    Concealer->SetBrushSize(20);
    // The brush size, tool and open picture are reset, so playback has to choose the tool, set
    // size 9 and reopen the file itself to reach the same pixels.
    Editor->Tools().SetCurrentTool(nullptr);
    Editor->CurrentDocument()->Close();
    ASSERT_EQ(Editor->DocumentCount(), 0);
    DemoEditor->CmPlay();
    ASSERT_TRUE(Demo->Playback().IsPlaying());
    EXPECT_FALSE(DemoEditor->isVisible());
    // The loop is capped at 20000 ticks, so a run that never ends fails the test instead of
    // hanging it.
    for (int i = 0; i < 20000 && Demo->Playback().Tick(); ++i)
        QCoreApplication::processEvents();
    ASSERT_FALSE(Demo->Playback().IsPlaying());
    EXPECT_TRUE(DemoEditor->isVisible());
    // Only the completion message may appear, since any error during the run would add another.
    ASSERT_EQ(Said.size(), 1) << Said.join('|').toStdString();
    EXPECT_TRUE(Said[0].contains("complete")) << Said[0].toStdString();
    View = Editor->CurrentView();
    ASSERT_NE(View, nullptr);
    EXPECT_TRUE(SamePixels(*Picture(), *recorded));
    // The player's own handlers are back: a run now reports to the module alone.
    QCoreApplication::processEvents();
    // Said is emptied so the count covers only the short run below.
    Said.clear();
    TGXDemoScript script;
    script.LoadFromBytes("[Script]\nPause 0\n");
    ASSERT_TRUE(Demo->PlayScript(script));
    // The empty body is deliberate, because Tick alone advances this one-line script.
    for (int i = 0; i < 100 && Demo->Playback().Tick(); ++i) {
    }
    EXPECT_EQ(Said.size(), 1);
}

TEST_F(GXDemoEditor, SectionsAreTabsLanguagesAreAddedOnceAndDeletedFromTheThirdTab) {
    const std::string file = (FFolder / "tour.dsc").string();
    // The bytes hold a UTF-8 byte-order mark, CRLF line ends and a section "1049" whose title is
    // non-ASCII UTF-8.
    std::ofstream(file, std::ios::binary)
        << "\xEF\xBB\xBF[Info]\r\nTitle=Tour\r\n[Script]\r\nPause 1\r\n[1049]\r\n"
           "Title=\xD0\xA2\xD1\x83\xD1\x80\r\n";
    ASSERT_TRUE(DemoEditor->OpenFile(QString::fromStdString(file)));
    EXPECT_EQ(DemoEditor->TabNames(), (QStringList{"Info", "Script", "1049"}));
    // After opening, tab 1, the Script section, is the one shown.
    EXPECT_EQ(DemoEditor->CurrentTab(), 1);
    EXPECT_EQ(DemoEditor->Memo().toPlainText(), "Pause 1");

    // Edits of a tab are kept when another is shown.
    DemoEditor->Memo().setPlainText("Pause 2\nZoomIn");
    DemoEditor->SelectTab(2);
    EXPECT_EQ(DemoEditor->Memo().toPlainText(), QString::fromUtf8("Title=Тур"));
    // The padding is trimmed, so the tab is named "1031". The new tab becomes current with an
    // empty memo.
    DemoEditor->AddLanguage(" 1031 ");
    EXPECT_EQ(DemoEditor->TabNames(), (QStringList{"Info", "Script", "1049", "1031"}));
    EXPECT_EQ(DemoEditor->CurrentTab(), 3);
    EXPECT_TRUE(DemoEditor->Memo().toPlainText().isEmpty());
    DemoEditor->Memo().setPlainText("Title=Rundgang");
    // A language that exists is shown, not added again.
    DemoEditor->AddLanguage("1049");
    EXPECT_EQ(DemoEditor->TabNames().size(), 4);
    EXPECT_EQ(DemoEditor->CurrentTab(), 2);
    EXPECT_EQ(DemoEditor->Memo().toPlainText(), QString::fromUtf8("Title=Тур"));
    // This deletes the current tab, 1049, while 1031 remains.
    DemoEditor->CmDeleteLanguage();
    EXPECT_EQ(DemoEditor->TabNames(), (QStringList{"Info", "Script", "1031"}));

    // Saved and read again: the edits, the new language and the UTF-8 texts.
    ASSERT_TRUE(DemoEditor->SaveFile(QString::fromStdString(file)));
    TGXDemoScript saved;
    ASSERT_TRUE(saved.LoadFromFile(file));
    // The Script edit made before switching tabs survives into the saved file.
    EXPECT_EQ(saved.Lines(), (std::vector<std::string>{"Pause 2", "ZoomIn"}));
    EXPECT_EQ(saved.GetTitle(1031, 1033), "Rundgang");
    EXPECT_TRUE(saved.Utf8());
}

TEST_F(GXDemoEditor, TheMessageTextAppliesToLaterRecordedLines) {
    ShowWithPicture(80, 60);
    DemoEditor->CmRecord();
    // Each recorded click gives five lines: MouseCurvedMove, Message, MouseDown, MouseUp and Pause
    // 0.5. Two clicks give 10, and the second click's Message is at index 5 + 1 = 6.
    Click(At(5, 5));
    // A new text applies only to clicks recorded after it, so the first click keeps "Click".
    DemoEditor->MessageComboBox->setEditText("Look here");
    Click(At(6, 6));
    DemoEditor->CmStop();
    const std::vector<std::string> lines = ScriptLines();
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[1], "Message \"Click\"");
    EXPECT_EQ(lines[6], "Message \"Look here\"");
    // Without messages no Message lines.
    DemoEditor->MessageToolButton->click();
    EXPECT_FALSE(Demo->Playback().RecordMessages());
    // CmNew starts an empty script, so the size check counts only the new recording.
    DemoEditor->CmNew();
    QCoreApplication::processEvents();
    DemoEditor->CmRecord();
    Click(At(5, 5));
    DemoEditor->CmStop();
    EXPECT_EQ(ScriptLines().size(), 4u);
}

TEST_F(GXDemoEditor, APanelsLinkPlaysItsDemonstrationWhenThereIsOne) {
    ShowWithPicture(80, 60);
    auto* frame = Form->findChild<TGXBrushFrame*>("ConcealerFrame");
    ASSERT_NE(frame, nullptr);
    // The second link plays "4.dsc" from the demo folder, the one the fixture set.
    ASSERT_EQ(frame->DemoLinks.size(), 2u);
    // No "4.dsc" yet: nothing happens.
    frame->DemoLinks[1]->click();
    EXPECT_FALSE(Demo->Playback().IsPlaying());
    // Once the file exists the same click starts it, and its title is read for language 1033.
    std::ofstream(FFolder / "4.dsc") << "[Info]\nTitle=Four\n[Script]\nPause 0\n";
    frame->DemoLinks[1]->click();
    ASSERT_TRUE(Demo->Playback().IsPlaying());
    EXPECT_EQ(Demo->Playback().Script().GetTitle(1033, 1033), "Four");
    for (int i = 0; i < 100 && Demo->Playback().Tick(); ++i) {
    }
    // Not started from the browser: the browser does not open afterwards.
    EXPECT_FALSE(Demo->ReopenBrowser());
}

} // namespace
