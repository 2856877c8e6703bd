// The demonstration module on the offscreen platform with a pretend pointer: which registered
// name answers a command or a target, the questions around a run, and a run through the real
// editor.
#include "demo/GXDemonstration.h"

#include "app/GXMainForm.h"
#include "demo/GXDemonstrationForm.h"
#include "demo/core/GXScriptParams.h"
#include "editor/GXEditorScriptCommands.h"
#include "editor/GXGraphicsEditor.h"
#include "editor/GXGraphicsView.h"
#include "editor/GXZoomCommands.h"
#include "gxl/imaging/GXGPUtils.h"
#include "support/GuiTestSupport.h"
#include "support/LookChecks.h"
#include "support/PictureFixtures.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolBar>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>

namespace {

class TPointer : public IGXDemoDevice {
public:
    std::uint32_t Now = 0;
    TGXPoint Pointer;
    std::vector<std::string> Presses;

    std::uint32_t TickCount() override { return Now += 50; }
    TGXPoint PointerPosition() override { return Pointer; }
    void MovePointer(const TGXPoint& Point) override { Pointer = Point; }
    TGXRect ScreenBounds() override { return {0, 0, 1920, 1080}; }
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

class GXDemonstration : public TTempFolderTest, public TGuiFixture {
protected:
    void SetUp() override {
        TTempFolderTest::SetUp();
        Application().CreateForm(Form);
        Application().CreateModule(Editor);
        Application().CreateModule(Demo);
        // As the program does once the rest is made.
        TGXEditorScriptCommands(*Editor).Register(*Demo);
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
    std::optional<TGXPoint> Resolve(const TGXDemoScriptParams& Params) {
        bool handled = false;
        TGXPoint point;
        Demo->ResolvePoint(Params, handled, point);
        return handled ? std::optional(point) : std::nullopt;
    }
    std::optional<TGXPoint> Resolve(const char* Name) {
        TGXDemoScriptParams params;
        params.SetString(0, Name);
        return Resolve(params);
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
    TPointer* Pointer = nullptr;
    QStringList Said;
};

TEST_F(GXDemonstration, TheFirstCommandRegisteredUnderANameRuns) {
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

    // The editor's names, made known before this one, win over it.
    Demo->RegisterCommand("ZoomIn", [&] { calls << "late"; });
    EXPECT_TRUE(Dispatch("ZOOMIN"));
    EXPECT_FALSE(calls.contains("late"));
    EXPECT_FALSE(Dispatch("SOMETHINGELSE"));
    // Saving from a script is for runs from the command line only.
    EXPECT_FALSE(Dispatch("IMAGESAVEAS"));
}

TEST_F(GXDemonstration, ACheckedCommandStopsTheScriptWithItsOwnSentence) {
    QStringList calls;
    Demo->RegisterCheckedScriptCommand("Level", [&](const TGXCustomProperties& Params) {
        std::int32_t value = 0;
        if (!GXNumericParam(Params, 0, value))
            return QString("The level must be a number.");
        calls << QString::number(value);
        return QString();
    });
    Play("Level 4\nLevel high\nLevel 5\n");
    EXPECT_EQ(calls, QStringList{"4"});
    EXPECT_EQ(Said, QStringList{"The level must be a number.\nLevel high"});
}

TEST_F(GXDemonstration, RegisteredControlsAndTheEditorsButtonsAreAimedAtTheirMiddles) {
    auto* button = new QPushButton("Here", Form);
    button->setGeometry(40, 60, 81, 21);
    button->show();
    Demo->RegisterComponent("Here", button);
    const QPoint centre = button->mapToGlobal(QPoint(40, 10));
    EXPECT_EQ(Resolve("here"), (TGXPoint{centre.x(), centre.y()}));
    // A toolbar item: the middle of its button as laid out now.
    Demo->RegisterComponent("Save", Editor->SaveToolButton);
    QWidget* save = Editor->StandardToolbar->widgetForAction(Editor->SaveToolButton);
    const QPoint middle = save->mapToGlobal(QPoint(save->width() / 2, save->height() / 2));
    EXPECT_EQ(Resolve("SAVE"), (TGXPoint{middle.x(), middle.y()}));
    // The editor's own: its zoom button. A name nobody registered has no point.
    const QPoint zoom = TGXDemonstrationModule::ToolbarItemCenter(*Editor->Zoom().ZoomInButton);
    EXPECT_EQ(Resolve("ZoomIn"), (TGXPoint{zoom.x(), zoom.y()}));
    EXPECT_EQ(Resolve("Unknown"), std::nullopt);
}

TEST_F(GXDemonstration, AControlIsUnderThePointerOnlyWhereItIsSeen) {
    auto* button = new QPushButton("Here", Form);
    button->setGeometry(40, 60, 81, 21);
    button->show();
    Demo->RegisterComponent("Here", button);
    const auto hit = [&](const char* Name, const QPoint& At) {
        TGXDemoScriptParams params;
        params.SetString(0, Name);
        TGXTargetHit result = TGXTargetHit::NoControl;
        Demo->TargetAt(params, {At.x(), At.y()}, result);
        return result;
    };
    const QPoint centre = button->mapToGlobal(QPoint(40, 10));
    EXPECT_EQ(hit("Here", centre), TGXTargetHit::Under);
    EXPECT_EQ(hit("here", centre + QPoint(0, 30)), TGXTargetHit::Elsewhere) << "beside it";
    // The editor's toolbar buttons stand for their actions; worked-out points without a control
    // (the picture's) are no control.
    const QPoint zoom = TGXDemonstrationModule::ToolbarItemCenter(*Editor->Zoom().ZoomInButton);
    EXPECT_EQ(hit("ZoomIn", zoom), TGXTargetHit::Under);
    EXPECT_EQ(hit("ZoomOut", zoom), TGXTargetHit::Elsewhere);
    Demo->RegisterPoint("Spot", [](QPoint& Point) {
        Point = {5, 5};
        return true;
    });
    EXPECT_EQ(hit("Spot", centre), TGXTargetHit::NoControl);
    EXPECT_EQ(hit("Unknown", centre), TGXTargetHit::NoControl);

    // Another of the program's windows over it.
    QWidget cover(nullptr, Qt::Tool);
    cover.setGeometry(QRect(centre - QPoint(20, 20), QSize(40, 40)));
    cover.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cover));
    EXPECT_EQ(hit("Here", centre), TGXTargetHit::Elsewhere);
    cover.hide();
    EXPECT_EQ(hit("Here", centre), TGXTargetHit::Under);

    // Hidden: a played click stops before the press and names the control.
    button->hide();
    EXPECT_EQ(hit("Here", centre), TGXTargetHit::Elsewhere);
    Play("MouseClick Here\nZoomIn\n");
    EXPECT_TRUE(Pointer->Presses.empty());
    ASSERT_EQ(Said.size(), 1);
    EXPECT_TRUE(Said[0].startsWith(QStringLiteral("\"Here\" is not under the pointer")))
        << Said[0].toStdString();
    EXPECT_FALSE(Demo->Playback().IsPlaying());
}

TEST_F(GXDemonstration, APointerMovedByTheUserEndsTheRunWithTheReason) {
    // The user's hand between two moves: stopped, and said (not "complete").
    TGXDemoScript script;
    script.LoadFromBytes("[Script]\nMouseTo 500, 300\nMouseTo 10, 10\n");
    ASSERT_TRUE(Demo->PlayScript(script));
    Demo->Playback().Tick();
    Pointer->Pointer = {450, 320};
    for (int i = 0; i < 100 && Demo->Playback().Tick(); ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(Demo->Playback().IsPlaying());
    EXPECT_EQ(Said, QStringList{QStringLiteral("The pointer was moved during the demonstration "
                                               "(from 500, 300 to 450, 320), so the "
                                               "demonstration was stopped.")});
    EXPECT_EQ(Pointer->Pointer, (TGXPoint{450, 320})) << "left where the user put it";
}

TEST_F(GXDemonstration, ANameThatDeclinesLeavesTheLineOrTargetToTheNext) {
    // A command reading its own argument takes only numbers; the next of its name the rest.
    QStringList calls;
    Demo->RegisterScriptCommand("Level", [&](const TGXCustomProperties& Params) {
        std::int32_t value = 0;
        if (!GXNumericParam(Params, 0, value))
            return false;
        calls << QString::number(value);
        return true;
    });
    Demo->RegisterCommand("Level", [&] { calls << "fallback"; });
    TGXDemoScriptParams four;
    four.SetInteger(0, 4);
    TGXDemoScriptParams word;
    word.SetString(0, "high");
    EXPECT_TRUE(Dispatch("LEVEL", four));
    EXPECT_TRUE(Dispatch("LEVEL", word));
    EXPECT_EQ(calls, (QStringList{"4", "fallback"}));

    // A worked-out point, while there is one; then the modules answer.
    bool shown = true;
    Demo->RegisterPoint("Spot", [&](QPoint& Point) {
        Point = {12, 34};
        return shown;
    });
    EXPECT_EQ(Resolve("SPOT"), (TGXPoint{12, 34}));
    shown = false;
    EXPECT_EQ(Resolve("SPOT"), std::nullopt);

    // A target that reads the line's numbers after its name, and the next of its name for
    // lines without them.
    Demo->RegisterScriptPoint("Cell", [](const TGXCustomProperties& Params, QPoint& Point) {
        std::int32_t x = 0, y = 0;
        if (!GXNumericParam(Params, 1, x) || !GXNumericParam(Params, 2, y))
            return false;
        Point = {x * 10, y * 10};
        return true;
    });
    Demo->RegisterPoint("Cell", [](QPoint& Point) {
        Point = {1, 1};
        return true;
    });
    TGXDemoScriptParams cell;
    cell.SetString(0, "cell");
    cell.SetInteger(1, 2);
    cell.SetInteger(2, 3);
    EXPECT_EQ(Resolve(cell), (TGXPoint{20, 30}));
    cell.SetString(1, "left");
    EXPECT_EQ(Resolve(cell), (TGXPoint{1, 1}));
}

TEST_F(GXDemonstration, ARunPutsTheProgramsOtherWindowsOutOfTheWay) {
    // The help window, say, open over the picture the script clicks in.
    QWidget help;
    help.setWindowFlags(Qt::Window);
    help.show();
    QString title;
    Demo->RegisterCommand("LookAtTitle", [&] { title = Application().GetTitle(); });
    Application().SetTitle("Lumivex");
    TGXDemoScript script;
    script.LoadFromBytes("[Script]\nLookAtTitle\n"); // no title: none is added
    ASSERT_TRUE(Demo->PlayScript(script));
    EXPECT_FALSE(help.isVisible());
    EXPECT_TRUE(Form->isVisible());
    for (int i = 0; i < 100 && Demo->Playback().Tick(); ++i) {
    }
    EXPECT_EQ(title, "Lumivex");
}

TEST_F(GXDemonstration, ACheckBoxOrRadioButtonIsAimedAtWhereItTakesClicks) {
    // As wide as a tool panel: the middle of the control is far right of the caption.
    auto* box = new QCheckBox("Trial Mode", Form);
    auto* radio = new QRadioButton("Luminosity", Form);
    box->setGeometry(10, 100, 260, 22);
    radio->setGeometry(10, 130, 260, 22);
    box->show();
    radio->show();
    for (QAbstractButton* button :
         {static_cast<QAbstractButton*>(box), static_cast<QAbstractButton*>(radio)}) {
        const QPoint aim = button->mapFromGlobal(GXControlCenter(*button));
        EXPECT_LT(aim.x(), 130) << button->text().toStdString();
        QTest::mouseClick(button, Qt::LeftButton, {}, aim);
        EXPECT_TRUE(button->isChecked()) << button->text().toStdString();
    }
}

// A tool whose work goes on while the window takes events holds the run: the next line waits
// until the hold is released, however many ticks come meanwhile; holds are counted, and one
// left on when the run ends does not hold the next run.
TEST_F(GXDemonstration, AHeldRunWaitsForItsRelease) {
    QStringList calls;
    Demo->RegisterCommand("Work", [&] {
        calls << "work";
        Demo->HoldRun(true);
        Demo->HoldRun(true);
    });
    Demo->RegisterCommand("Next", [&] { calls << "next"; });
    TGXDemoScript script;
    script.LoadFromBytes("[Info]\nTitle=Tour\n[Script]\nWork\nNext\n");
    ASSERT_TRUE(Demo->PlayScript(script));
    const auto tick = [&] {
        for (int i = 0; i < 50 && Demo->Playback().Tick(); ++i)
            QCoreApplication::processEvents();
    };
    tick();
    EXPECT_EQ(calls, QStringList{"work"});
    EXPECT_TRUE(Demo->Playback().IsPlaying());
    Demo->HoldRun(false);
    tick();
    EXPECT_EQ(calls, QStringList{"work"}) << "one hold is still on";
    Demo->HoldRun(false);
    Demo->HoldRun(false); // one release too many changes nothing
    tick();
    EXPECT_EQ(calls, (QStringList{"work", "next"}));
    EXPECT_FALSE(Demo->Playback().IsPlaying());

    // Held and never released: the run is stopped; the next one is not held by it.
    calls.clear();
    ASSERT_TRUE(Demo->PlayScript(script));
    tick();
    Demo->Playback().Halt();
    Demo->Playback().Tick();
    ASSERT_FALSE(Demo->Playback().IsPlaying());
    TGXDemoScript next;
    next.LoadFromBytes("[Info]\nTitle=Tour\n[Script]\nNext\n");
    ASSERT_TRUE(Demo->PlayScript(next));
    Demo->HoldRun(false); // the release of the first run's holds
    tick();
    EXPECT_EQ(calls, (QStringList{"work", "next"}));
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

TEST_F(GXDemonstration, ADemonstrationsPictureStaysOutOfRecentFiles) {
    TGXPixelBuffer picture;
    fixtures::FillPattern(picture, 30, 20);
    ASSERT_TRUE(GXSavePicture(picture, (FFolder / "p.png").string(), gxsPNG));
    Editor->SetImageFolder(QString::fromStdString(FFolder.string()));
    Play("IMAGEOPEN \"p.png\"\n");
    ASSERT_NE(Editor->CurrentDocument(), nullptr);
    EXPECT_TRUE(Editor->CurrentDocument()->OpenedByDemo());
    EXPECT_TRUE(Editor->RecentFiles().isEmpty());
    EXPECT_TRUE(Editor->RecentFileItems().empty());
}

// The browser over a folder of four demonstrations, each a line long.
class GXDemonstrationBrowser : public GXDemonstration {
protected:
    void SetUp() override {
        GXDemonstration::SetUp();
        Demo->SetDemoFolder(QString::fromStdString(FFolder.string()));
        // Named so that name order and title order differ.
        const char* files[] = {"4.dsc", "1.dsc", "3.dsc", "2.dsc"};
        const char* titles[] = {"Delta", "Alpha", "Gamma", "Beta"};
        for (int i = 0; i < 4; ++i)
            std::ofstream(FFolder / files[i])
                << "[Info]\nTitle=" << titles[i] << "\nImage=p.png\n[Script]\nPause 0\n";
    }
    // Opens the browser, starts the demonstration at Index and plays it to its end.
    void StartFromBrowser(int Index) {
        const auto form = Demo->CreateBrowser();
        form->findChild<QListWidget*>("DemoListView")->setCurrentRow(Index);
        Demo->BrowserClosed(*form, true);
        ASSERT_TRUE(Demo->ReopenBrowser());
        for (int i = 0; i < 100 && Demo->Playback().Tick(); ++i) {
        }
        // Finished: the browser is queued to open again, once.
        EXPECT_FALSE(Demo->ReopenBrowser());
        Application().DiscardQueuedCalls(Demo);
    }
};

TEST_F(GXDemonstrationBrowser, ListsByFileNameAndPreselectsTheNextAfterAPlay) {
    auto form = Demo->CreateBrowser();
    ASSERT_EQ(form->Count(), 4);
    EXPECT_EQ(form->ItemCaption(0), "Alpha");
    EXPECT_EQ(form->ItemCaption(3), "Delta");
    EXPECT_EQ(form->SelectedIndex(), 0);
    form.reset();

    StartFromBrowser(2); // the third
    EXPECT_EQ(Demo->CreateBrowser()->SelectedIndex(), 3);
    StartFromBrowser(3); // the last
    EXPECT_EQ(Demo->CreateBrowser()->SelectedIndex(), 3);
    ASSERT_EQ(Said.size(), 2); // "complete", twice
}

TEST_F(GXDemonstrationBrowser, TheStartUpBoxCountsAtOnceAndCloseStartsNothing) {
    ASSERT_TRUE(Demo->ShowAtStartup());
    const auto form = Demo->CreateBrowser();
    auto* box = form->findChild<QCheckBox*>("ShowAtStartupCheckBox");
    ASSERT_TRUE(box && box->isChecked());
    box->click();
    EXPECT_FALSE(Demo->ShowAtStartup());
    Demo->BrowserClosed(*form, false);
    EXPECT_FALSE(Demo->Playback().IsPlaying());
    EXPECT_FALSE(Demo->ReopenBrowser());
    EXPECT_EQ(Demo->CreateBrowser()->findChild<QCheckBox*>("ShowAtStartupCheckBox")->isChecked(),
              false);
}

TEST_F(GXDemonstrationBrowser, GettingStartedClosesTheBrowserThenOpensThePage) {
    int pages = 0;
    Demo->SetGettingStartedHandler([&pages] { ++pages; });
    const auto form = Demo->CreateBrowser();
    auto* button = form->findChild<QPushButton*>("GettingStartedButton");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "&Getting Started");
    EXPECT_FALSE(button->isDefault()); // Enter still starts the selected demonstration
    form->show();
    button->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), TGXDemonstrationForm::GettingStartedResult);
    EXPECT_EQ(pages, 0); // not while the browser is there
    Demo->BrowserClosed(*form, false);
    EXPECT_EQ(pages, 1);
    EXPECT_FALSE(Demo->Playback().IsPlaying());
    EXPECT_FALSE(Demo->ReopenBrowser());
    // Close opens nothing.
    const auto again = Demo->CreateBrowser();
    again->show();
    again->findChild<QPushButton*>("CloseButton")->click();
    Demo->BrowserClosed(*again, false);
    EXPECT_EQ(pages, 1);
}

TEST_F(GXDemonstrationBrowser, ThumbnailsFitTheSquareWithAGreyOutlineOrFallBack) {
    TGXPixelBuffer picture;
    fixtures::FillPattern(picture, 40, 20);
    for (std::int32_t y = 0; y < 20; ++y)
        for (std::int32_t x = 0; x < 40; ++x)
            picture.Pixel(x, y) = {200, 10, 10}; // blue, in BGR
    ASSERT_TRUE(GXSavePicture(picture, (FFolder / "p.png").string(), gxsPNG));
    TGXDemoScript script;
    script.LoadFromBytes("[Info]\nImage=p.png\n[Script]\n");
    const QString folder = QString::fromStdString(FFolder.string());
    const QImage thumbnail = TGXDemonstrationForm::MakeThumbnail(script, folder);
    ASSERT_EQ(thumbnail.size(), QSize(64, 64));
    EXPECT_EQ(thumbnail.pixelColor(0, 0), QColor(203, 203, 203));
    EXPECT_EQ(thumbnail.pixelColor(63, 40), QColor(203, 203, 203));
    // Enlarged to 64 × 32 and centred: rows 16 to 47 hold the picture.
    EXPECT_EQ(thumbnail.pixelColor(32, 32), QColor(10, 10, 200));
    EXPECT_EQ(thumbnail.pixelColor(32, 17), QColor(10, 10, 200));
    EXPECT_EQ(thumbnail.pixelColor(32, 10), QColor(Qt::white));

    // Pictures that can't be read, or outside the folder, give none.
    std::filesystem::create_directory(FFolder / "sub");
    for (const char* image : {"missing.png", "4.dsc", "", "../p.png"}) {
        script.LoadFromBytes(std::string("[Info]\nImage=") + image + "\n[Script]\n");
        const QString in = image == std::string("../p.png") ? folder + "/sub" : folder;
        EXPECT_TRUE(TGXDemonstrationForm::MakeThumbnail(script, in).isNull()) << image;
    }
}

TEST_F(GXDemonstrationBrowser, ThumbnailsHaveTheScreensPixels) {
    TGXPixelBuffer picture;
    fixtures::FillPattern(picture, 40, 20);
    ASSERT_TRUE(GXSavePicture(picture, (FFolder / "p.png").string(), gxsPNG));
    TGXDemoScript script;
    script.LoadFromBytes("[Info]\nImage=p.png\n[Script]\n");
    const QString folder = QString::fromStdString(FFolder.string());
    const QImage fine = TGXDemonstrationForm::MakeThumbnail(script, folder, 2.0);
    ASSERT_EQ(fine.size(), QSize(128, 128));
    EXPECT_EQ(fine.devicePixelRatio(), 2.0);
    EXPECT_EQ(fine.deviceIndependentSize(), QSizeF(64, 64));
    // A one-pixel outline of the fine screen; the picture from row 32 to row 95.
    EXPECT_EQ(fine.pixelColor(127, 80), QColor(203, 203, 203));
    EXPECT_NE(fine.pixelColor(126, 80), QColor(203, 203, 203));
    EXPECT_EQ(fine.pixelColor(64, 20), QColor(Qt::white));
    EXPECT_NE(fine.pixelColor(64, 34), QColor(Qt::white));
    EXPECT_TRUE(TGXDemonstrationForm::MakeThumbnail(script, folder, 0).isNull());
}

TEST_F(GXDemonstrationBrowser, CaptionsShowWholeInTheirCellsWithLargerFonts) {
    const char* titles[] = {"Scratch Eraser and Concealer", "Kratzerentferner und Abdeckstift",
                            "Undo Brush and the original", "Rotate, crop, tone, resize"};
    for (int i = 0; i < 4; ++i)
        std::ofstream(FFolder / (std::to_string(i + 1) + ".dsc"))
            << "[Info]\nTitle=" << titles[i] << "\nImage=p.png\n[Script]\nPause 0\n";
    const QFont normal = QApplication::font();
    for (const double scale : {1.0, 1.25, 1.5}) {
        QFont font = normal;
        font.setPointSizeF(normal.pointSizeF() * scale);
        QApplication::setFont(font);
        const auto form = Demo->CreateBrowser();
        const auto* view = form->findChild<QListView*>("DemoListView");
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(form->Count(), 4);
        const QStringList cut = CaptionsCutIn(*view);
        EXPECT_TRUE(cut.isEmpty()) << scale << ": " << cut.join("; ").toStdString();
        // Two rows of three cells without scrolling.
        EXPECT_GE(view->minimumWidth(), 3 * view->gridSize().width());
    }
    QApplication::setFont(normal);
}

} // namespace
