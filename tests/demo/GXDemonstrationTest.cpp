// The demonstration module on the offscreen platform with a pretend pointer: which module answers
// a command or a target, the questions around a run, and a run through the real editor.
#include "demo/GXDemonstration.h"

#include "app/GXMainForm.h"
#include "editor/GXGraphicsEditor.h"
#include "editor/GXGraphicsView.h"
#include "gxl/imaging/GXGPUtils.h"
#include "support/GuiTestSupport.h"
#include "support/PictureFixtures.h"
#include "support/TempFolder.h"

#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

class TPointer : public IGXDemoDevice {
public:
    std::uint32_t Now = 0;
    TGXPoint Pointer;
    std::vector<std::string> Presses;

    std::uint32_t TickCount() override { return Now += 50; }
    TGXPoint PointerPosition() override { return Pointer; }
    void MovePointer(const TGXPoint& Point) override { Pointer = Point; }
    bool SendButton(TButton, bool Down, std::string&) override {
        Presses.push_back(Down ? "down" : "up");
        return true;
    }
    bool ButtonsSwapped() override { return false; }
    void ShowBalloon(const TGXPoint&, int, const std::string&) override {}
    void HideBalloon() override {}
    void SetPointerHidden(bool) override {}
    void SetHintsEnabled(bool) override {}
};

// A module that answers every command and target it is asked about, and says it was asked.
class TParticipant : public TGXModule, public IGXDemoParticipant {
public:
    QStringList Asked;
    void ExecuteCommand(IGXScriptRecorder*, const QString& Name, bool& Handled,
                        TGXDemoScriptAction*, const TGXCustomProperties&) override {
        Asked << Name;
        Handled = Name != QLatin1String("BADCOMMAND");
    }
    void GetControlPoint(IGXScriptRecorder*, const TGXCustomProperties&, bool& Found,
                         QPoint& Point) override {
        Found = true;
        Point = {-1, -1};
    }
    void BeginRecording(IGXScriptRecorder*) override {}
    void EndRecording(IGXScriptRecorder*) override {}
    void Localize() override {}
};

class GXDemonstration : public TTempFolderTest, public TGuiFixture {
protected:
    void SetUp() override {
        TTempFolderTest::SetUp();
        Application().CreateForm(Form);
        Application().CreateModule(Editor);
        Application().CreateModule(Demo);
        Application().CreateModule(Participant);
        auto device = std::make_unique<TPointer>();
        Pointer = device.get();
        Demo->SetDevice(std::move(device));
        Application().SetMessageBoxHandler([this](const QString& Text, const QString&, int) {
            Said << Text;
            return GXMessageBox::IdYes;
        });
        Form->resize(800, 600);
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form));
    }
    bool Dispatch(const char* Command, TGXDemoScriptParams Params = {}) {
        bool handled = false;
        TGXDemoScriptUserAction action(Demo->Playback(), Params, Command);
        Demo->DispatchUserCommand(Command, handled, action, Params);
        return handled;
    }
    TGXPoint Resolve(const char* Name) {
        TGXDemoScriptParams params;
        params.SetString(0, Name);
        bool handled = false;
        TGXPoint point;
        Demo->ResolvePoint(params, handled, point);
        return point;
    }
    // Plays Lines to the end (or 2000 ticks).
    void Play(const std::string& Lines) {
        TGXDemoScript script;
        script.LoadFromBytes("[Info]\nTitle=Tour\n[Script]\n" + Lines);
        ASSERT_TRUE(Demo->PlayScript(script));
        for (int i = 0; i < 2000 && Demo->Playback().Tick(); ++i)
            QCoreApplication::processEvents();
    }

    TMainForm* Form = nullptr;
    TGXGraphicsEditor* Editor = nullptr;
    TGXDemonstrationModule* Demo = nullptr;
    TParticipant* Participant = nullptr;
    TPointer* Pointer = nullptr;
    QStringList Said;
};

TEST_F(GXDemonstration, RegisteredCommandsComeFirstThenTheModulesInOrder) {
    QStringList calls;
    Demo->RegisterCommand("twice", [&] { calls << "first"; });
    Demo->RegisterCommand("TWICE", [&] { calls << "second"; });
    Demo->RegisterBooleanCommand("Flag", true, [&](bool V) { calls << (V ? "on" : "off"); });
    Demo->RegisterIntegerCommand("Count", 7, [&](std::int32_t V) { calls << QString::number(V); });
    EXPECT_TRUE(Dispatch("TWICE"));
    TGXDemoScriptParams zero;
    zero.SetInteger(0, 0);
    EXPECT_TRUE(Dispatch("FLAG", zero));
    EXPECT_TRUE(Dispatch("FLAG"));
    EXPECT_TRUE(Dispatch("COUNT"));
    TGXDemoScriptParams three;
    three.SetDouble(0, 3.4);
    EXPECT_TRUE(Dispatch("COUNT", three));
    EXPECT_EQ(calls, (QStringList{"first", "off", "on", "7", "3"}));
    EXPECT_TRUE(Participant->Asked.isEmpty());

    // The editor comes before the participant made after it; what it leaves, the participant.
    EXPECT_TRUE(Dispatch("ZOOMIN"));
    EXPECT_TRUE(Dispatch("SOMETHINGELSE"));
    EXPECT_EQ(Participant->Asked, QStringList{"SOMETHINGELSE"});
    // Saving from a script is for runs from the command line only.
    Participant->Asked.clear();
    Dispatch("IMAGESAVEAS");
    EXPECT_EQ(Participant->Asked, QStringList{"IMAGESAVEAS"});
}

TEST_F(GXDemonstration, RegisteredControlsComeBeforeTheModulesAnswers) {
    auto* button = new QPushButton("Here", Form);
    button->setGeometry(40, 60, 81, 21);
    button->show();
    Demo->RegisterComponent("Here", button);
    const QPoint centre = button->mapToGlobal(QPoint(40, 10));
    EXPECT_EQ(Resolve("here"), (TGXPoint{centre.x(), centre.y()}));
    // A toolbar item: the middle of its button as laid out now.
    Demo->RegisterComponent("Open", Editor->OpenToolButton);
    QWidget* open = Editor->StandardToolbar->widgetForAction(Editor->OpenToolButton);
    const QPoint middle = open->mapToGlobal(QPoint(open->width() / 2, open->height() / 2));
    EXPECT_EQ(Resolve("OPEN"), (TGXPoint{middle.x(), middle.y()}));
    // Names nobody registered go to the modules: the editor's zoom button, then anyone.
    const QPoint zoom = TGXDemonstrationModule::ToolbarItemCenter(*Editor->ZoomInButton);
    EXPECT_EQ(Resolve("ZoomIn"), (TGXPoint{zoom.x(), zoom.y()}));
    EXPECT_EQ(Resolve("Unknown"), (TGXPoint{-1, -1}));
}

TEST_F(GXDemonstration, ARunAsksToCloseThePictureShowsItsTitleAndSaysWhenItIsDone) {
    TGXPixelBuffer picture;
    fixtures::FillPattern(picture, 300, 200);
    const std::string file = (FFolder / "p.png").string();
    ASSERT_TRUE(GXSavePicture(picture, file, gxsPNG));
    TGXDocument* document = nullptr;
    ASSERT_TRUE(Editor->OpenFile(QString::fromStdString(file), document, true));
    Application().SetTitle("Lumivex");

    QString titleWhilePlaying;
    Demo->RegisterCommand("LookAtTitle", [&] { titleWhilePlaying = Application().GetTitle(); });
    Play("IMAGEOPEN \"" + file + "\"\nMouseMove Image, 10, 20\nLookAtTitle\nZoomIn\n");
    ASSERT_EQ(Said.size(), 2);
    EXPECT_TRUE(Said[0].contains("close the current picture")) << Said[0].toStdString();
    EXPECT_TRUE(Said[1].contains("complete")) << Said[1].toStdString();
    EXPECT_EQ(titleWhilePlaying, "Lumivex - Tour");
    EXPECT_EQ(Application().GetTitle(), "Lumivex");
    // The pointer went to the image point as the view shows it, and the zoom ran.
    TGXGraphicsView* view = Editor->CurrentView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(Editor->CurrentDocument()->OpenedByDemo());
    EXPECT_GT(view->MapMode().ViewportExtX, view->MapMode().WindowExtX);

    // A picture the last run opened closes without a question.
    Said.clear();
    Play("BadCommand\n");
    ASSERT_EQ(Said.size(), 1);
    EXPECT_EQ(Said[0], "Unknown command: \"BADCOMMAND\"\nBadCommand");
    EXPECT_EQ(Editor->DocumentCount(), 0);
}

} // namespace
