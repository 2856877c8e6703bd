// The graphics editor: zoom, fitting, stepping through a folder, recording, demonstration
// commands and plug-in mode, on the offscreen platform.
#include "editor/GXGraphicsEditor.h"

#include "app/GXMainForm.h"
#include "editor/GXEditorScriptCommands.h"
#include "editor/GXGraphicsDocument.h"
#include "editor/GXGraphicsView.h"
#include "editor/GXStatusPanels.h"
#include "editor/GXZoomCommands.h"
#include "editor/core/GXExchangeFile.h"
#include "gxl/core/GXProperties.h"
#include "gxl/core/GXSDFReader.h"
#include "gxl/core/GXSDFWriter.h"
#include "gxl/core/GXStream.h"
#include "gxl/imaging/GXGPUtils.h"
#include "support/FakeToolHost.h"
#include "support/FileSizeLimit.h"
#include "support/GuiTestSupport.h"
#include "support/PictureFixtures.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>
#include <deque>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <sys/stat.h>

namespace {

// Keeps each line the editor writes, asks for messages and supplies a fixed one, so a test can
// compare a whole recording.
class TRecorder : public IGXScriptRecorder {
public:
    QStringList Lines;
    void InsertLine(const QString& Line) override { Lines << Line; }
    bool RecordMessages() const override { return true; }
    QString CurrentMessage() const override { return "Brush here"; }
};

class GXGraphicsEditorTest : public TTempFolderTest, public TGuiFixture {
protected:
    void SetUp() override {
        TTempFolderTest::SetUp();
        Application().SetTitle("Lumivex");
        Application().CreateForm(Form);
        Application().CreateModule(Editor);
        // The editor's script names, where the editor also finds its recorder.
        Application().CreateModule(Names);
        TGXEditorScriptCommands(*Editor).Register(*Names);
        // Each message the editor shows is logged; the answer is the next queued one, or Cancel
        // once the queue is empty, so an unplanned question never confirms anything.
        Application().SetMessageBoxHandler([this](const QString& Text, const QString&, int) {
            Asked << Text;
            if (Answers.empty())
                return GXMessageBox::IdCancel;
            const int answer = Answers.front();
            Answers.pop_front();
            return answer;
        });
        // A fixed window size that is exposed before any test runs, so the views have a real size
        // to fit pictures into.
        Form->resize(900, 700);
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form));
    }
    // Writes a pattern picture as PNG into the test's temporary folder and returns its path.
    QString MakePicture(const std::string& Name, std::int32_t Width, std::int32_t Height) {
        TGXPixelBuffer picture;
        fixtures::FillPattern(picture, Width, Height);
        const std::string path = (FFolder / Name).string();
        EXPECT_TRUE(GXSavePicture(picture, path, gxsPNG));
        return QString::fromStdString(path);
    }
    // Opens the file with the third argument true and returns whatever view is then current;
    // callers check it for null.
    TGXGraphicsView* Open(const QString& Path) {
        TGXDocument* document = nullptr;
        EXPECT_TRUE(Editor->OpenFile(Path, document, true));
        return Editor->CurrentView();
    }
    // The view's scale as a ratio of extents: 1.0 at actual size, 1.5 after one step in from
    // there.
    static double Zoom(const TGXGraphicsView& View) {
        return double(View.MapMode().ViewportExtX) / View.MapMode().WindowExtX;
    }

    TMainForm* Form = nullptr;
    TGXGraphicsEditor* Editor = nullptr;
    TFakeDemoModule* Names = nullptr;
    QStringList Asked;
    std::deque<int> Answers;
};

TEST_F(GXGraphicsEditorTest, ASmallPictureShowsAtActualSizeAndALargeOneFits) {
    TGXGraphicsView* view = Open(MakePicture("small.png", 400, 300));
    ASSERT_NE(view, nullptr);
    // A picture smaller than the view opens at 100%, and the status bar shows its width.
    EXPECT_EQ(Zoom(*view), 1.0);
    EXPECT_TRUE(view->DocumentView().IsVisible());
    EXPECT_EQ(Editor->StatusPanels().W->text(), "400");

    view = Open(MakePicture("large.png", 3000, 1000));
    ASSERT_NE(view, nullptr);
    // The 3000-pixel-wide picture opens fitted: the view's width in screen pixels stands for 3000
    // picture pixels.
    EXPECT_EQ(view->MapMode().ViewportExtX, view->width());
    EXPECT_EQ(view->MapMode().WindowExtX, 3000);
    EXPECT_EQ(Editor->StatusPanels().H->text(), "1000");
}

TEST_F(GXGraphicsEditorTest, AFittedPictureStaysFittedAsTheWindowChangesUntilAZoom) {
    TGXGraphicsView* view = Open(MakePicture("wide.png", 3000, 1000));
    ASSERT_NE(view, nullptr);
    const auto fitted = [&] {
        // Events are processed first so that a pending resize has reached the view.
        QCoreApplication::processEvents();
        return view->MapMode().ViewportExtX == view->width() && view->MapMode().WindowExtX == 3000;
    };
    EXPECT_TRUE(fitted());
    Form->resize(700, 600);
    // Opening fitted keeps the picture fitted while the window is resized.
    EXPECT_TRUE(fitted()) << "opened fitted: refitted";
    Editor->Zoom().BestFit();
    Form->resize(1000, 650);
    EXPECT_TRUE(fitted()) << "Best Fit: refitted";
    // After a zoom step the scale stays put: the next resize must not change the map mode.
    Editor->Zoom().ZoomIn();
    const TGXMapMode zoomed = view->MapMode();
    Form->resize(800, 600);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->MapMode().ViewportExtX, zoomed.ViewportExtX) << "a zoom ends the fitting";
    EXPECT_EQ(view->MapMode().WindowExtX, zoomed.WindowExtX);
}

TEST_F(GXGraphicsEditorTest, TheStatusBarShowsOnlyWhatIsUnderThePointerAndTheZoom) {
    TGXGraphicsView* view = Open(MakePicture("p.png", 100, 80));
    ASSERT_NE(view, nullptr);
    TGXStatusPanels& status = Editor->StatusPanels();
    EXPECT_EQ(status.Zoom->text(), "100%");
    QTest::mouseMove(view, view->ImageToView({10, 20}));
    EXPECT_EQ(status.X->text(), "10");
    EXPECT_EQ(status.Y->text(), "20");
    EXPECT_FALSE(status.R->text().isEmpty());
    // Beside the picture, and after the picture is closed, nothing stale is shown.
    QTest::mouseMove(view, view->ImageToView({300, 20}));
    EXPECT_TRUE(status.X->text().isEmpty());
    QTest::mouseMove(view, view->ImageToView({10, 20}));
    Editor->Zoom().ZoomOut();
    // One step out from 100% is 75%.
    EXPECT_EQ(status.Zoom->text(), "75%");
    Editor->CurrentDocument()->Close();
    Editor->UpdateControls();
    // Once the picture is closed every panel, the zoom among them, is blank.
    for (QLabel* panel : {status.X, status.Y, status.W, status.H, status.R, status.Zoom})
        EXPECT_TRUE(panel->text().isEmpty());
    // 1 / 16 is 6.25%, shown as "6.3%"; 1 / 3 is 33.3…%, shown as "33%".
    EXPECT_EQ(TGXStatusPanels::ZoomText(1, 16), "6.3%");
    EXPECT_EQ(TGXStatusPanels::ZoomText(1, 3), "33%");
}

TEST_F(GXGraphicsEditorTest, TheReadoutsFollowThePictureUnderAPointerThatStaysPut) {
    TGXGraphicsView* view = Open(MakePicture("large.png", 2000, 1500));
    ASSERT_NE(view, nullptr);
    // At actual size the 2000 × 1500 picture is larger than the view, so it can scroll under the
    // pointer.
    Editor->Zoom().ActualSize();
    TGXStatusPanels& status = Editor->StatusPanels();
    const QPoint pointer(200, 150);
    QTest::mouseMove(view, pointer);
    const auto shown = [&] {
        return TGXPoint{status.X->text().toInt(), status.Y->text().toInt()};
    };
    EXPECT_EQ(shown(), view->ViewToImage(pointer));
    const TGXPoint before = shown();
    Editor->Zoom().ZoomOut(); // about the view's centre: another point is under the pointer now
    EXPECT_FALSE(shown() == before);
    EXPECT_EQ(shown(), view->ViewToImage(pointer));
    const TGXPoint zoomed = shown();
    // A turn of −120, one notch toward the user, with no modifier scrolls down, so the row under
    // the still pointer grows.
    QWheelEvent turn(pointer, view->mapToGlobal(pointer), {}, {0, -120}, Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view, &turn);
    EXPECT_GT(shown().Y, zoomed.Y) << "scrolled by the wheel";
    EXPECT_EQ(shown(), view->ViewToImage(pointer));
}

// Every key belongs to one action of the window, so none is ambiguous (and then dead).
void ExpectNoKeyTwice(QWidget& Window) {
    // Maps each shortcut's text to the action that first claimed it; a second claim fails, naming
    // both actions.
    std::map<QString, QString> owners;
    for (QAction* action : Window.findChildren<QAction*>())
        for (const QKeySequence& key : action->shortcuts()) {
            const QString name = key.toString();
            EXPECT_FALSE(owners.count(name))
                << name.toStdString() << ": " << owners[name].toStdString() << " and "
                << action->text().toStdString();
            owners[name] = action->text();
        }
}

TEST_F(GXGraphicsEditorTest, TheUsualKeysReachTheirCommands) {
    // Ctrl+S and Ctrl+Shift+S are both expected on Save As.
    const std::pair<QAction*, QKeySequence> keys[] = {
        {Editor->SaveAsMenuItem, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {Editor->SaveAsMenuItem, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {Editor->CloseMenuItem, QKeySequence(Qt::CTRL | Qt::Key_W)},
        {Form->ExitMenuItem, QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {Form->FullScreenMenuItem, QKeySequence(Qt::Key_F11)},
        {Editor->Zoom().ScaleToBestFitMenuItem, QKeySequence(Qt::CTRL | Qt::Key_0)},
        {Editor->Zoom().ActualSizeMenuItem, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_0)},
        {Editor->PrevImageButton, QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
        {Editor->NextImageButton, QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
    };
    for (const auto& [action, key] : keys)
        EXPECT_TRUE(action->shortcuts().contains(key)) << key.toString().toStdString();
    ExpectNoKeyTwice(*Form);

    // Stepping through a folder needs an open picture.
    const QString first = MakePicture("a1.png", 8, 8);
    MakePicture("a2.png", 8, 8);
    Open(first);
    Editor->UpdateControls();
    // With a second picture in the folder, stepping on is enabled while a picture is open, and
    // disabled once it is closed though the files remain.
    EXPECT_TRUE(Editor->NextImageButton->isEnabled());
    Editor->CurrentDocument()->Close();
    Editor->UpdateControls();
    EXPECT_FALSE(Editor->NextImageButton->isEnabled());
}

TEST_F(GXGraphicsEditorTest, OnlyALongLoadOrSaveShowsItsProgress) {
    QProgressBar& bar = *Editor->StatusPanels().Progress;
    TGXStatusProgress progress(bar);
    progress.Begin();
    progress.Show(0.5);
    EXPECT_FALSE(bar.isVisible()) << "quick work shows nothing";
    // Only work that is still going on after the delay shows the bar; 100 ms more keeps the wait
    // clear of the threshold.
    QTest::qWait(TGXStatusProgress::kDelayMs + 100);
    progress.Show(0.6);
    EXPECT_TRUE(bar.isVisible());
    // 0.6 of the work is shown as 600, so the bar counts in thousandths.
    EXPECT_EQ(bar.value(), 600);
    progress.End();
    EXPECT_FALSE(bar.isVisible());
}

TEST_F(GXGraphicsEditorTest, ThePointUnderTheCentreStaysThereAcrossZoomSteps) {
    TGXGraphicsView* view = Open(MakePicture("p.png", 1200, 900));
    ASSERT_NE(view, nullptr);
    Editor->Zoom().ActualSize();
    // Scrolled away from the top left, so the point under the middle is not simply the picture's
    // corner.
    view->ScrollBy(-130, -70);
    const QRect client = view->ClientRect();
    const TGXPoint centre = view->ViewToImage({client.width() / 2, client.height() / 2});
    // Three steps in from 100%: 1.5, 2 and then 3; each keeps the middle's picture point within
    // one pixel, allowing for rounding.
    for (int i = 0; i < 3; ++i) {
        Editor->Zoom().ZoomIn();
        const QRect c = view->ClientRect();
        const TGXPoint now = view->ViewToImage({c.width() / 2, c.height() / 2});
        EXPECT_LE(std::abs(now.X - centre.X), 1);
        EXPECT_LE(std::abs(now.Y - centre.Y), 1);
    }
    EXPECT_EQ(Zoom(*view), 3.0);
    // Forty more steps stop at the largest scale, 16.
    for (int i = 0; i < 40; ++i)
        Editor->Zoom().ZoomIn();
    EXPECT_EQ(Zoom(*view), 16.0);
}

TEST_F(GXGraphicsEditorTest, AFitWaitsForTheViewsFirstRealSize) {
    // With the window hidden the view has no real size yet, so the fit waits, though the extents
    // are already positive.
    Form->hide();
    TGXGraphicsView* view = Open(MakePicture("p.png", 3000, 2000));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->FitPending());
    EXPECT_GT(view->MapMode().ViewportExtX, 0);
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form));
    // Once the window is shown the waiting fit is made to the view's real width.
    EXPECT_FALSE(view->FitPending());
    EXPECT_EQ(view->MapMode().WindowExtX, 3000);
    EXPECT_EQ(view->MapMode().ViewportExtX, view->width());
}

TEST_F(GXGraphicsEditorTest, TheFolderIsSteppedInNaturalOrderByExactExtension) {
    // Only names with a picture extension, matched whole and in any case, are listed: c.txt, d.jp
    // and noext are left out, while a10.jpg is listed though it holds one byte.
    for (const char* name : {"a10.jpg", "c.txt", "d.jp", "noext"})
        fixtures::WriteBytes(FFolder / name, {1});
    const QString a2 = MakePicture("a2.PNG", 8, 8);
    const QString first = MakePicture("A1.png", 8, 8);
    MakePicture("e.TIFF", 8, 8);
    const QStringList pictures = GXListFolderPictures(QString::fromStdString(FFolder.string()));
    QStringList names;
    for (const QString& path : pictures)
        names << QFileInfo(path).fileName();
    // Natural order puts a2 before a10, and the letter case of A1 doesn't move it.
    EXPECT_EQ(names, (QStringList{"A1.png", "a2.PNG", "a10.jpg", "e.TIFF"}));

    Open(a2);
    // The opened a2.PNG is at index 1.
    EXPECT_EQ(Editor->Folder().Index(), 1);
    Editor->UpdateControls();
    EXPECT_TRUE(Editor->PrevImageButton->isEnabled());
    Editor->PrevImage();
    EXPECT_EQ(Editor->CurrentDocument()->FileName(), first);
    Editor->UpdateControls();
    EXPECT_FALSE(Editor->PrevImageButton->isEnabled());
    // a10.jpg is not a picture: the failure is reported and the index has moved on.
    Editor->NextImage();
    Editor->NextImage();
    EXPECT_EQ(Asked.size(), 1);
    EXPECT_EQ(Editor->Folder().Index(), 2);
}

TEST_F(GXGraphicsEditorTest, AFileMissingFromTheListingStartsBeforeTheFirst) {
    const QString first = MakePicture("b.png", 8, 8);
    // B.png is not in the listing, only b.png is, so the index is −1: nothing before, and the next
    // step opens b.png.
    Editor->Folder().List(QString::fromStdString((FFolder / "B.png").string()));
    EXPECT_EQ(Editor->Folder().Index(), -1);
    EXPECT_FALSE(Editor->Folder().HasPrevious());
    EXPECT_TRUE(Editor->Folder().HasNext());
    Editor->NextImage();
    ASSERT_NE(Editor->CurrentDocument(), nullptr);
    EXPECT_EQ(Editor->CurrentDocument()->FileName(), first);
}

TEST_F(GXGraphicsEditorTest, AClickAndDragIsRecordedInImagePoints) {
    TGXGraphicsView* view = Open(MakePicture("rec.png", 200, 150));
    ASSERT_NE(view, nullptr);
    TRecorder recorder;
    Names->Recorder = &recorder;
    const QPoint origin = view->ImageToView({0, 0});
    // A press, two moves to the same point, a third move and a release, all in view points from
    // the picture's origin.
    QTest::mousePress(view, Qt::LeftButton, {}, origin + QPoint(10, 20));
    QTest::mouseMove(view, origin + QPoint(11, 20));
    QTest::mouseMove(view, origin + QPoint(11, 20));
    QTest::mouseMove(view, origin + QPoint(12, 22));
    QTest::mouseRelease(view, Qt::LeftButton, {}, origin + QPoint(12, 22));
    Names->Recorder = nullptr;
    // With the recorder removed, this click writes nothing.
    QTest::mouseClick(view, Qt::LeftButton, {}, origin + QPoint(5, 5)); // not recorded
    // The press first writes a pointer move and the recorder's message; the repeated point at 11,
    // 20 is written once, and the release is followed by a pause.
    EXPECT_EQ(recorder.Lines,
              (QStringList{"MouseCurvedMove Image, 10, 20", "Message \"Brush here\"",
                           "MouseDown Image, 10, 20", "MouseTo Image, 11, 20",
                           "MouseTo Image, 12, 22", "MouseUp Image, 12, 22", "Pause 0.5"}));
}

TEST_F(GXGraphicsEditorTest, OpeningAndZoomingAreRecordedWithQuotedNames) {
    TRecorder recorder;
    Names->Recorder = &recorder;
    // A file name holding double quotes.
    TGXGraphicsView* view = Open(MakePicture("say \"cheese\".png", 20, 10));
    ASSERT_NE(view, nullptr);
    Editor->Zoom().ZoomIn();
    Names->Recorder = nullptr;
    Editor->Zoom().ZoomOut(); // not recorded
    // Three lines for the open and three for the zoom; the second open line is not checked here.
    ASSERT_EQ(recorder.Lines.size(), 6);
    EXPECT_EQ(recorder.Lines[0], "MouseCurvedMove Open");
    // The name is quoted in single quotes, its double quotes kept as they are, followed by the
    // view's size.
    EXPECT_EQ(recorder.Lines[2], QStringLiteral("ImageOpen 'say \"cheese\".png', %1, %2")
                                     .arg(view->width())
                                     .arg(view->height()));
    EXPECT_EQ(recorder.Lines.mid(3),
              (QStringList{"MouseCurvedMove ZoomIn", "Message \"Zoom In\"", "ZoomIn"}));
}

TEST_F(GXGraphicsEditorTest, DemonstrationCommandsOpenZoomAndReportFailures) {
    MakePicture("demo.png", 300, 200);
    // Script file names are looked up in this folder.
    Editor->SetImageFolder(QString::fromStdString(FFolder.string()));
    TGXCustomProperties params;
    params.SetString(0, "demo.png");
    EXPECT_TRUE(Names->RunScript("IMAGEOPEN", params));
    // A command that succeeds leaves a single empty refusal.
    EXPECT_EQ(Names->Refusals, QStringList{""});
    ASSERT_NE(Editor->CurrentDocument(), nullptr);
    // The document is marked as opened by a demonstration, which plug-in mode later treats
    // differently.
    EXPECT_TRUE(Editor->CurrentDocument()->OpenedByDemo());
    EXPECT_TRUE(Names->Run("ZOOMIN"));
    // One zoom step from 100% is 150%.
    EXPECT_EQ(Zoom(*Editor->CurrentView()), 1.5);

    TGXCustomProperties point;
    point.SetString(0, "image");
    point.SetInteger(1, 10);
    point.SetInteger(2, 4);
    QPoint screen;
    // "image, 10, 4" names a picture point; it resolves to the screen point of that pixel in the
    // current view.
    EXPECT_TRUE(Names->Resolve(point, screen));
    EXPECT_EQ(screen,
              Editor->CurrentView()->mapToGlobal(Editor->CurrentView()->ImageToView({10, 4})));
    // The toolbar's buttons, where the pointer clicks them.
    for (const auto& [name, button] : {std::pair{"ZoomIn", Editor->Zoom().ZoomInButton},
                                       std::pair{"OpenButton", Editor->OpenToolButton},
                                       std::pair{"Undo", Editor->UndoToolButton}}) {
        EXPECT_TRUE(Names->Resolve(name, screen)) << name;
        // A button name resolves to the middle of its widget on the standard toolbar, where the
        // pointer is sent to click it.
        EXPECT_EQ(screen, GXControlCenter(*Editor->StandardToolbar->widgetForAction(button)))
            << name;
    }
    point.SetString(1, "left");
    // A word where the first number should be leaves no point to resolve.
    EXPECT_FALSE(Names->Resolve(point, screen)) << "no number, no point";

    Names->Refusals.clear();
    params.SetString(0, "missing.png");
    Names->RunScript("IMAGEOPEN", params);
    // A missing file is refused with this text, and an unknown command fails outright.
    EXPECT_EQ(Names->Refusals, QStringList{"Cannot open the file."});
    EXPECT_FALSE(Names->Run("NOSUCHTHING"));
}

TEST_F(GXGraphicsEditorTest, ScriptSizesStayWithinTheScreen) {
    MakePicture("pic.png", 30, 20);
    Editor->SetImageFolder(QString::fromStdString(FFolder.string()));
    // The screen area a window may take, without panels and docks.
    const QSize area = Form->screen()->availableGeometry().size();
    const QSize before = Form->size();
    struct TCase {
        const char* Command;
        std::vector<TGXVariant> Args;
    };
    // Sizes far beyond any screen, up to the largest 32-bit value, and 1e9 passed as doubles for
    // the open's size.
    const TCase cases[] = {
        {"SETMINWINDOWSIZE", {20000, 20000}}, // 2.7 GB of window before
        {"SETMINVIEWSIZE", {2147483647, 2147483647}},
        {"IMAGEOPEN", {std::string("pic.png"), 1e9, 1e9}},
    };
    for (const TCase& c : cases) {
        TGXCustomProperties params;
        // Each argument is stored by the type it holds in the variant: text, whole number or
        // double.
        for (std::size_t i = 0; i < c.Args.size(); ++i) {
            const int id = static_cast<int>(i);
            if (const auto* text = std::get_if<std::string>(&c.Args[i]))
                params.SetString(id, *text);
            else if (const auto* whole = std::get_if<std::int32_t>(&c.Args[i]))
                params.SetInteger(id, *whole);
            else
                params.SetDouble(id, std::get<double>(c.Args[i]));
        }
        Names->Refusals.clear();
        EXPECT_TRUE(Names->RunScript(c.Command, params)) << c.Command;
        EXPECT_EQ(Names->Refusals, QStringList{""}) << c.Command;
        // The window never grows past the larger of its size before and the screen's area.
        EXPECT_LE(Form->width(), std::max(before.width(), area.width())) << c.Command;
        EXPECT_LE(Form->height(), std::max(before.height(), area.height())) << c.Command;
    }
    // What is no size at all is refused.
    for (const char* command : {"SETMINWINDOWSIZE", "SETMINVIEWSIZE"}) {
        TGXCustomProperties params;
        params.SetString(0, "wide");
        params.SetInteger(1, 300);
        Names->Refusals.clear();
        Names->RunScript(command, params);
        EXPECT_EQ(Names->Refusals, QStringList{"Invalid arguments."}) << command;
    }
}

TEST_F(GXGraphicsEditorTest, AScriptPathWithAControlCharacterOpensNothing) {
    MakePicture("pic.png", 30, 20);
    Editor->SetImageFolder(QString::fromStdString(FFolder.string()));
    // The length 12 keeps the embedded NUL, so the first name carries ".jpg" after it; the second
    // ends in a newline. Neither opens anything.
    for (const std::string& name : {std::string("pic.png\0.jpg", 12), std::string("pic.png\n")}) {
        TGXCustomProperties params;
        params.SetString(0, name);
        Names->Refusals.clear();
        Names->RunScript("IMAGEOPEN", params);
        EXPECT_EQ(Editor->CurrentDocument(), nullptr);
        EXPECT_EQ(
            Names->Refusals,
            QStringList{"Cannot open the file: the name of the file holds a control character."});
    }
}

TEST_F(GXGraphicsEditorTest, TheJpegQualityIsKeptInTheEditorsNode) {
    Editor->GraphicsFormats().SetJpegQuality(42);
    // The settings are written with quality 42, the value is changed to 80, and reading the
    // written bytes back must give 42 again.
    TGXSDFWriter writer(new TGXMemoryStream, true);
    Editor->SaveSettings(writer);
    Editor->GraphicsFormats().SetJpegQuality(80);
    TGXSDFReader reader(new TGXMemoryStream(static_cast<TGXMemoryStream*>(writer.Stream())->Data()),
                        true);
    Editor->LoadSettings(reader);
    EXPECT_EQ(Editor->GraphicsFormats().JpegQuality(), 42);
}

TEST_F(GXGraphicsEditorTest, AFailedSaveSaysWhyAndTheWorkStaysUnsaved) {
    Open(MakePicture("photo.png", 40, 30));
    TGXDocument* document = Editor->CurrentDocument();
    ASSERT_NE(document, nullptr);
    document->SetModified(true);
    struct TCase {
        const char* Name;
        std::string Target;
        rlim_t SizeLimit; // 0: none
        const char* Reason;
    };
    const TCase cases[] = {
        {"a folder that is not there", (FFolder / "gone" / "a.png").string(), 0,
         "No such file or directory"},
        {"a full disk (a size limit)", (FFolder / "b.png").string(), 100, "File too large"},
        {"a folder in the way", FFolder.string(), 0, "Is a directory"},
        {"a link to a device", (FFolder / "null.png").string(), 0, "not a regular file"},
        {"a write-protected file", (FFolder / "protected.png").string(), 0,
         "the file is write-protected"},
    };
    // The link to a device and the read-only file are made here; the missing folder and the folder
    // itself need no setup.
    std::filesystem::create_symlink("/dev/null", FFolder / "null.png");
    fixtures::WriteBytes(FFolder / "protected.png", {1, 2, 3});
    ::chmod((FFolder / "protected.png").c_str(), 0444);
    // For each case a single message names the file and ends with the reason, and the document
    // stays modified under its old name.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Asked.clear();
        {
            // The size limit lives only in this block, so it is gone before the message is checked
            // and before the next case.
            std::optional<TFileSizeLimit> limit;
            if (c.SizeLimit)
                limit.emplace(c.SizeLimit);
            EXPECT_FALSE(
                document->SaveToFile(QString::fromStdString(c.Target), TGXGraphicsFormats::kPng));
        }
        ASSERT_EQ(Asked.size(), 1);
        EXPECT_TRUE(Asked[0].startsWith("The file \"" + QString::fromStdString(c.Target) +
                                        "\" cannot be saved.\n\n"))
            << Asked[0].toStdString();
        EXPECT_TRUE(Asked[0].endsWith(c.Reason)) << Asked[0].toStdString();
        EXPECT_TRUE(document->Modified());
        EXPECT_EQ(document->FileName(), QString::fromStdString((FFolder / "photo.png").string()));
    }
    // The protected file keeps its bytes, and the folder holds only the picture, the link and that
    // file, so no failed save left a file behind.
    EXPECT_EQ(fixtures::ReadBytes(FFolder / "protected.png"), (fixtures::TBytes{1, 2, 3}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FFolder), {}), 3)
        << "nothing but the picture, the link and the protected file is in the folder";

    // A script's save hands the reason to the script, which reports it once: no message here.
    Asked.clear();
    // This save hands its reason to the caller instead of showing a message.
    QString reason;
    EXPECT_FALSE(
        Editor->SaveCurrentAs(QString::fromStdString((FFolder / "null.png").string()), reason));
    EXPECT_EQ(reason, "not a regular file");
    EXPECT_TRUE(Asked.isEmpty());
    // The device behind the link is still a character device after the refused save.
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

TEST_F(GXGraphicsEditorTest, ADamagedJpegOpensWithAWarning) {
    TGXPixelBuffer picture;
    fixtures::FillPattern(picture, 64, 48);
    std::vector<std::uint8_t> jpeg;
    ASSERT_TRUE(GXEncodePicture(picture, gxsJPEG, 90, nullptr, jpeg));
    // Half the data is kept and the end-of-image marker 0xFF 0xD9 appended, so the file ends as a
    // JPEG should but lacks the rest of its picture.
    jpeg.resize(jpeg.size() / 2);
    jpeg.insert(jpeg.end(), {0xFF, 0xD9});
    const std::string file = (FFolder / "cut.jpg").string();
    fixtures::WriteBytes(file, jpeg);
    ASSERT_NE(Open(QString::fromStdString(file)), nullptr);
    ASSERT_EQ(Asked.size(), 1);
    EXPECT_TRUE(Asked[0].contains("is incomplete")) << Asked[0].toStdString();
    // The warning doesn't mark the opened picture as modified.
    EXPECT_FALSE(Editor->CurrentDocument()->Modified());
}

TEST_F(GXGraphicsEditorTest, AMissingCommandLineFileIsReportedWithTheReason) {
    const QString missing = QString::fromStdString((FFolder / "gone.jpg").string());
    // A missing command-line file gives one message holding its path and ending with the reason,
    // and no document.
    Editor->OpenCommandLineFile({missing});
    ASSERT_EQ(Asked.size(), 1);
    EXPECT_TRUE(Asked[0].contains(missing));
    EXPECT_TRUE(Asked[0].endsWith("No such file or directory")) << Asked[0].toStdString();
    EXPECT_EQ(Editor->CurrentDocument(), nullptr);
}

// A host's exchange file that can't be read is reported with the reason, and the program ends
// with the cancel status whatever happens next: the host must never take it as written back.
TEST_F(GXGraphicsEditorTest, ABrokenExchangeFileIsReportedAndNeverAnswered) {
    TGXPixelBuffer picture;
    fixtures::FillPattern(picture, 9, 6);
    const std::string file = (FFolder / "host.tmp").string();
    // The file exists and is empty before WriteExchange fills it with the 9 × 6 picture.
    fixtures::WriteBytes(file, {});
    ASSERT_TRUE(WriteExchange(file, picture));
    const fixtures::TBytes whole = fixtures::ReadBytes(file);
    struct TCase {
        const char* Name;
        fixtures::TBytes Data;
        const char* Reason;
    };
    fixtures::TBytes narrow = whole;
    narrow[28] = 4; // stride of 4 bytes for 9 pixels
    const TCase cases[] = {
        {"cut short", fixtures::TBytes(whole.begin(), whole.end() - 10), "cut short"},
        {"stride too small", narrow, "too small for the picture's width"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Asked.clear();
        // The exit code is reset for each case, so the −1 checked below comes from this open.
        Application().SetExitCode(0);
        fixtures::WriteBytes(file, c.Data);
        Editor->OpenCommandLineFile({QString::fromStdString(file)});
        // A file that can't be read doesn't put the editor into plug-in mode, and it is left
        // exactly as written.
        EXPECT_FALSE(Editor->PluginMode());
        ASSERT_EQ(Asked.size(), 1);
        EXPECT_TRUE(Asked[0].contains(c.Reason)) << Asked[0].toStdString();
        EXPECT_EQ(Application().ExitCode(), -1);
        EXPECT_EQ(fixtures::ReadBytes(file), c.Data);
    }
}

// The picture point at a client point of View, to a fraction of a pixel.
QPointF PicturePointAt(const TGXGraphicsView& View, const QPoint& Client) {
    // Undoes the map mode: the client point less the viewport origin, scaled by window over
    // viewport extent, plus the window origin, kept in doubles so fractions of a pixel remain.
    const TGXMapMode& map = View.MapMode();
    return {
        double(Client.x() - map.ViewportOrgX) * map.WindowExtX / map.ViewportExtX + map.WindowOrgX,
        double(Client.y() - map.ViewportOrgY) * map.WindowExtY / map.ViewportExtY + map.WindowOrgY};
}

// Notches of the wheel turned with Ctrl held, the pointer at Client (away from the user when
// positive).
void CtrlWheel(TGXGraphicsView& View, const QPoint& Client, int Notches) {
    // 120 per notch is one standard wheel step in Qt's angle delta, so Notches = 1 is one step
    // away from the user.
    QWheelEvent event(QPointF(Client), View.mapToGlobal(QPointF(Client)), {},
                      QPoint(0, 120 * Notches), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&View, &event);
}

TEST_F(GXGraphicsEditorTest, CtrlWheelZoomsAboutThePointerAndTheButtonsAboutTheMiddle) {
    TGXGraphicsView* view = Open(MakePicture("large.png", 4000, 3000));
    ASSERT_NE(view, nullptr);
    const QRect client = view->ClientRect();
    // The pointer off the middle every way; 1/3 to 3/4 and back, the picture larger than the
    // view all the way.
    const QPoint pointers[] = {{client.width() / 5, client.height() / 4},
                               {client.width() * 4 / 5, client.height() * 3 / 4},
                               {client.width() / 2 + 7, 20}};
    // From 1/3: one notch away gives 1/2, another 3/4, then one back gives 1/2 and another 1/3.
    const std::pair<int, double> steps[] = {{1, 0.5}, {1, 0.75}, {-1, 0.5}, {-1, 1.0 / 3}};
    for (const QPoint& pointer : pointers) {
        // Each pointer starts again from 1/3, at which the 4000 × 3000 picture is still larger
        // than the view.
        Editor->Zoom().SetZoom(view, 1, 3);
        for (const auto& [notches, zoom] : steps) {
            const QPointF before = PicturePointAt(*view, pointer);
            CtrlWheel(*view, pointer, notches);
            ASSERT_DOUBLE_EQ(Zoom(*view), zoom);
            const QPointF moved = PicturePointAt(*view, pointer) - before;
            // Within half a pixel of the screen, in picture pixels.
            const double halfPixel = 0.5 / zoom + 1e-9;
            EXPECT_LE(std::abs(moved.x()), halfPixel) << pointer.x() << ", " << pointer.y();
            EXPECT_LE(std::abs(moved.y()), halfPixel) << pointer.x() << ", " << pointer.y();
        }
    }
    // The buttons zoom about the middle of the view (less its scroll bars), wherever the
    // pointer is.
    QTest::mouseMove(view, pointers[0]);
    // The pointer is left off the middle, yet each button must keep the middle's picture point
    // within half a screen pixel.
    for (QAction* button : {Editor->Zoom().ZoomInButton, Editor->Zoom().ZoomOutButton}) {
        const QRect area = view->ClientRect();
        const QPoint middle(area.width() / 2, area.height() / 2);
        const QPointF before = PicturePointAt(*view, middle);
        button->trigger();
        const QPointF moved = PicturePointAt(*view, middle) - before;
        EXPECT_LE(std::abs(moved.x()), 0.5 / Zoom(*view) + 1e-9);
        EXPECT_LE(std::abs(moved.y()), 0.5 / Zoom(*view) + 1e-9);
    }
}

TEST_F(GXGraphicsEditorTest, AFittedPictureIsFittedAgainAfterATurnACropOrAResize) {
    struct TCase {
        const char* Name;
        std::function<bool(TGXGraphicsDocument&)> Change;
    };
    // Each change gives the 3000 × 2000 picture another size or shape: 2000 × 3000, 1500 × 1900 or
    // 6000 × 1500.
    const TCase cases[] = {
        {"turn",
         [](TGXGraphicsDocument& D) {
             return D.RotateRight();
         }},
        {"crop",
         [](TGXGraphicsDocument& D) {
             return D.Crop({0, 0, 1500, 1900});
         }},
        {"resize",
         [](TGXGraphicsDocument& D) {
             return D.Resize(6000, 1500, true);
         }},
    };
    enum TFit { Opened, BestFit, Zoomed };
    // Every change is tried on a picture opened fitted, one given Best Fit, and one zoomed a step,
    // each opened afresh and closed at the end.
    for (const TFit fit : {Opened, BestFit, Zoomed})
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + " " + std::to_string(fit));
            TGXGraphicsView* view = Open(MakePicture("wide.png", 3000, 2000));
            ASSERT_NE(view, nullptr);
            if (fit == BestFit)
                Editor->Zoom().BestFit();
            else if (fit == Zoomed)
                Editor->Zoom().ZoomIn();
            const TGXMapMode before = view->MapMode();
            ASSERT_TRUE(c.Change(view->Document()));
            const auto& image = view->Document().Image();
            const TGXZoomStep best =
                GXBestFitZoom(view->width(), view->height(), image.GetWidth(), image.GetHeight());
            const TGXMapMode& map = view->MapMode();
            if (fit == Zoomed) {
                EXPECT_EQ(map.ViewportExtX, before.ViewportExtX) << "a zoom ended the fitting";
                EXPECT_EQ(map.WindowExtX, before.WindowExtX);
            } else {
                // The scale is compared with the best fit by cross-multiplying in 64 bits, so
                // neither division rounding nor overflow can hide a difference.
                EXPECT_EQ(std::int64_t{map.ViewportExtX} * best.Denominator,
                          std::int64_t{map.WindowExtX} * best.Numerator);
            }
            Editor->CurrentDocument()->Close();
        }
}

TEST_F(GXGraphicsEditorTest, TheZoomKeysReadAsUsersKnowThemAndTheKeypadsWorkToo) {
    // The shortcuts read as users know them in the platform's own text.
    EXPECT_EQ(Editor->Zoom().ZoomInMenuItem->shortcut().toString(QKeySequence::NativeText),
              "Ctrl++");
    EXPECT_EQ(Editor->Zoom().ZoomOutMenuItem->shortcut().toString(QKeySequence::NativeText),
              "Ctrl+-");
    TGXGraphicsView* view = Open(MakePicture("p.png", 100, 80));
    ASSERT_NE(view, nullptr);
    struct TCase {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        double Zoom;
    };
    const Qt::KeyboardModifiers keypad = Qt::ControlModifier | Qt::KeypadModifier;
    // From 100%: keypad plus gives 150%, keypad minus 100%, Ctrl+Plus 150%, Ctrl+= 200% (it zooms
    // in as plus does) and Ctrl+− 150%.
    const TCase cases[] = {
        {Qt::Key_Plus, keypad, 1.5},
        {Qt::Key_Minus, keypad, 1.0},
        {Qt::Key_Plus, Qt::ControlModifier, 1.5},
        {Qt::Key_Equal, Qt::ControlModifier, 2.0},
        {Qt::Key_Minus, Qt::ControlModifier, 1.5},
    };
    // To the window, not the view, whose hand tool zooms with the bare keys.
    for (const TCase& c : cases) {
        QTest::keyClick(Form, c.Key, c.Modifiers);
        EXPECT_EQ(Zoom(*view), c.Zoom)
            << QKeySequence(c.Key | c.Modifiers).toString().toStdString();
    }
}

class GXPluginModeTest : public GXGraphicsEditorTest {
protected:
    // Writes a 9 × 6 picture as the host's exchange file, keeps its bytes, and opens it from the
    // command line, which must put the editor into plug-in mode.
    void SetUp() override {
        GXGraphicsEditorTest::SetUp();
        fixtures::FillPattern(Picture, 9, 6);
        File = (FFolder / "host.tmp").string();
        fixtures::WriteBytes(File, {});
        ASSERT_TRUE(WriteExchange(File, Picture));
        Stored = fixtures::ReadBytes(File);
        Editor->OpenCommandLineFile({QString::fromStdString(File)});
        ASSERT_TRUE(Editor->PluginMode());
    }
    // Changes one pixel directly and marks the document modified, without an undo step.
    void Paint() {
        Editor->CurrentGraphicsDocument()->GetImagePixels()->Pixel(2, 3) = {0, 0, 255};
        Editor->CurrentDocument()->SetModified(true);
    }

    TGXPixelBuffer Picture;
    std::string File;
    fixtures::TBytes Stored;
};

TEST_F(GXPluginModeTest, TheWindowBecomesAPlugInWithOkAndCancel) {
    ExpectNoKeyTwice(*Form); // Ctrl+W is Cancel now, not Close
    // The [*] in the title is the window's modified mark, shown only once the document changes.
    EXPECT_EQ(Form->windowTitle(), "Lumivex Plug-in[*]");
    EXPECT_EQ(GXShownTitle(*Form), "Lumivex Plug-in");
    // The host's picture changed: the title says so, as it does for a file of the user's.
    Paint();
    Editor->UpdateControls(); // as at the next idle moment
    EXPECT_EQ(GXShownTitle(*Form), "Lumivex Plug-in*");
    // The File menu is hidden in plug-in mode.
    EXPECT_FALSE(Form->FileMenuItem->menuAction()->isVisible());
    ASSERT_NE(Editor->OkButton, nullptr);
    EXPECT_EQ(Editor->OkButton->text(), "OK");
    // Until OK succeeds the exit code is −1, the cancel status, so a run that ends early is never
    // taken as written back.
    EXPECT_EQ(Application().ExitCode(), -1);
    // Another exchange file can't be opened later.
    TGXDocument* document = nullptr;
    // A second exchange file is refused while one is open.
    EXPECT_FALSE(Editor->OpenFile(QString::fromStdString(File), document, false));
}

TEST_F(GXPluginModeTest, OkWritesThePictureBackAndCancelLeavesTheFile) {
    // No answer is given until the window is closed.
    EXPECT_EQ(Editor->PluginAnswer(), std::nullopt);
    Paint();
    // Cancel leaves the exchange file's bytes as they were despite the change, and hides the
    // window.
    Editor->PluginCancel(nullptr);
    EXPECT_EQ(fixtures::ReadBytes(File), Stored);
    EXPECT_EQ(Application().ExitCode(), -1);
    // What a scripted run closed this way ends with.
    EXPECT_EQ(Editor->PluginAnswer(), -1);
    EXPECT_FALSE(Form->isVisible());

    Form->show();
    // The same exchange file is opened again to try OK on a fresh picture.
    Editor->OpenCommandLineFile({QString::fromStdString(File)});
    Paint();
    Editor->PluginOK(nullptr);
    EXPECT_EQ(Application().ExitCode(), 0);
    EXPECT_EQ(Editor->PluginAnswer(), 0);
    TGXPixelBuffer back;
    ASSERT_TRUE(ReadExchange(File, back));
    // OK writes the changed pixel back into the exchange file, and the exit status is 0.
    EXPECT_EQ(back.Pixel(2, 3), (TBGRPixel{0, 0, 255}));
    EXPECT_FALSE(Form->isVisible());
}

TEST_F(GXPluginModeTest, ADemonstrationsPictureIsNotWrittenOverUnasked) {
    // A demonstration closed the host's picture and opened one of its own, then changed it.
    TGXPixelBuffer picture;
    fixtures::FillPattern(picture, 12, 8);
    const std::string demo = (FFolder / "demo.png").string();
    ASSERT_TRUE(GXSavePicture(picture, demo, gxsPNG));
    const fixtures::TBytes before = fixtures::ReadBytes(demo);
    TGXDocument* document = nullptr;
    // A picture opened by a demonstration and then changed; OK would write it over its own file,
    // so the editor asks first.
    ASSERT_TRUE(Editor->OpenFile(QString::fromStdString(demo), document, false));
    document->SetOpenedByDemo(true);
    Paint();
    Asked.clear();
    Answers = {GXMessageBox::IdNo};
    Editor->PluginOK(nullptr);
    ASSERT_EQ(Asked.size(), 1);
    EXPECT_TRUE(Asked[0].contains("already exists")) << Asked[0].toStdString();
    // Answering No writes neither file, gives no answer, and leaves the window open with the
    // picture still modified.
    EXPECT_EQ(fixtures::ReadBytes(demo), before);
    EXPECT_EQ(fixtures::ReadBytes(File), Stored);
    EXPECT_EQ(Application().ExitCode(), -1);
    EXPECT_EQ(Editor->PluginAnswer(), std::nullopt);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_TRUE(Editor->CurrentDocument()->Modified());
}

TEST_F(GXPluginModeTest, AFailedWriteBackKeepsTheWindowOpenAndTellsTheHostNothingCameBack) {
    Paint();
    // The host's file is gone: nothing can be written back.
    std::filesystem::remove(File);
    Editor->PluginOK(nullptr);
    EXPECT_EQ(Asked.size(), 1);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(Application().ExitCode(), -1);
    EXPECT_EQ(Editor->PluginAnswer(), std::nullopt);
    // Closing asks; Yes tries again, and once the file is back it goes through.
    fixtures::WriteBytes(File, {});
    // Closing the window asks again; Yes retries the write back, which goes through now that the
    // file exists.
    Answers = {GXMessageBox::IdYes};
    EXPECT_TRUE(Form->close());
    EXPECT_EQ(Application().ExitCode(), 0);
    EXPECT_EQ(Editor->PluginAnswer(), 0);
}

TEST_F(GXGraphicsEditorTest, AScriptedSaveKeepsTransparencyOrSaysWhatItLost) {
    TGXPixelBuffer picture;
    fixtures::FillPattern(picture, 20, 10);
    TGXAlphaPlane alpha;
    ASSERT_TRUE(alpha.SetSize(20, 10, 0));
    const std::string path = (FFolder / "clear.png").string();
    // The saved PNG is fully transparent, so its opacity is read with the picture when it is
    // opened.
    ASSERT_TRUE(GXSavePicture(picture, path, gxsPNG, 0, nullptr, &alpha));
    ASSERT_NE(Open(QString::fromStdString(path)), nullptr);
    struct TCase {
        const char* File;
        const char* Note;
        bool KeepsAlpha;
    };
    for (const TCase& c :
         {TCase{"a.png", "", true}, TCase{"a.tif", "", true},
          TCase{"a.jpg", "JPEG keeps no transparency: the transparent parts are saved on white",
                false},
          TCase{"a.gxi",
                "a project file keeps no transparency: the transparent parts are saved on white",
                false}}) {
        SCOPED_TRACE(c.File);
        const QString file = QString::fromStdString((FFolder / c.File).string());
        // "stale" must be overwritten, with an empty note when nothing was lost.
        QString reason, note = "stale";
        ASSERT_TRUE(Editor->SaveCurrentAs(file, reason, &note)) << reason.toStdString();
        EXPECT_EQ(note.toStdString(), c.Note);
        // Only the formats that keep transparency are read back and checked for a 20 × 10 opacity.
        if (!c.KeepsAlpha)
            continue;
        std::vector<std::uint8_t> data;
        ASSERT_TRUE(GXReadPictureFile(file.toStdString(), data));
        TGXPixelBuffer back;
        TGXAlphaPlane backAlpha;
        ASSERT_TRUE(GXDecodePictureWithAlpha(data, back, backAlpha));
        EXPECT_EQ(backAlpha.GetBounds(), (TGXRect{0, 0, 20, 10}));
    }
}

} // namespace
