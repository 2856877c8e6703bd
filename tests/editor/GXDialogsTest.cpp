/*
 * Tests the file dialogs and the worker thread that makes their previews. TScriptedPreview stands
 * in for both thumbnail making and delivery, and it can hold one chosen file inside the maker so
 * the tests can queue requests while the worker is busy. Those tests check that only the newest
 * request is made and delivered, and that destruction joins the thread. The GXDialogs fixture
 * gives the dialogs a two-format catalogue backed by the real codecs. It then checks filters, the
 * preview box, the save note, sizing and the starting folder.
 */
#include "editor/GXDialogs.h"

#include "editor/GXPreviewWorker.h"
#include "gxl/imaging/GXGPUtils.h"
#include "gxl/imaging/GXGraphicsFileInfo.h"
#include "gxl/imaging/GXGraphicsThumbnail.h"
#include "support/ProcessEvents.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScreen>
#include <QTemporaryDir>
#include <QTreeView>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <vector>

namespace {

// Generous: only a broken build ever waits this long.
constexpr auto WaitLimit = std::chrono::seconds(20);

// A thumbnail that only remembers which file it was made of.
class TNamedThumbnail : public TGXThumbnail {
public:
    // Draw paints nothing; the tests only read FName to learn which request a delivered thumbnail
    // answers.
    explicit TNamedThumbnail(std::string Name) : FName(std::move(Name)) {}
    bool Draw(TGXPixels&, const TGXRect&, TGXRect&) const override { return false; }
    std::string FName;
};

// A thumbnail maker whose work on one chosen file waits until the test opens the gate, and
// a deliverer that records what arrives.
struct TScriptedPreview {
    // Lock guards every field below. Changed is signalled whenever Started, GateOpen or Delivered
    // changes, so any waiter can recheck its predicate.
    std::mutex Lock;
    std::condition_variable Changed;
    std::string BlockedFile;
    bool Started = false;
    bool GateOpen = false;
    std::vector<std::string> Made;
    std::vector<std::pair<std::uint64_t, std::string>> Delivered;

    // Runs on the preview thread. Each name is recorded before any waiting, so Made also lists
    // work whose result is later dropped. For BlockedFile it raises Started and then waits for
    // GateOpen. The wait releases Lock, which lets the test thread call OpenGate or WaitFor
    // meanwhile. Width and height are ignored.
    std::unique_ptr<TGXThumbnail> Make(const std::string& Name, std::int32_t, std::int32_t) {
        std::unique_lock lock(Lock);
        Made.push_back(Name);
        if (Name == BlockedFile) {
            Started = true;
            Changed.notify_all();
            Changed.wait(lock, [this] { return GateOpen; });
        }
        return std::make_unique<TNamedThumbnail>(Name);
    }
    // The cast assumes each delivered thumbnail came from Make. Each entry keeps the request id
    // next to the file name, so the tests can match results to requests.
    void Deliver(std::uint64_t Request, std::unique_ptr<TGXThumbnail> Thumbnail) {
        std::lock_guard lock(Lock);
        Delivered.emplace_back(Request, static_cast<TNamedThumbnail&>(*Thumbnail).FName);
        Changed.notify_all();
    }
    // Returns false if WaitLimit passes with the predicate still false, so a stuck worker fails an
    // ASSERT instead of hanging the run.
    template <class TPredicate> bool WaitFor(TPredicate Predicate) {
        std::unique_lock lock(Lock);
        return Changed.wait_for(lock, WaitLimit, Predicate);
    }
    void OpenGate() {
        std::lock_guard lock(Lock);
        GateOpen = true;
        Changed.notify_all();
    }
    // Both callbacks capture this, so the script must outlive the thread. Each test declares the
    // script first, so the thread is destroyed before it.
    std::unique_ptr<TGXDialogPreviewThread> MakeThread() {
        return std::make_unique<TGXDialogPreviewThread>(
            [this](const std::string& N, std::int32_t W, std::int32_t H) { return Make(N, W, H); },
            [this](std::uint64_t R, std::unique_ptr<TGXThumbnail> T) { Deliver(R, std::move(T)); });
    }
};

} // namespace

// Request ids rise with each call, and IsCurrent holds only for the newest one. The worker makes
// a.png, then skips b.png, which was replaced before it started, and makes only c.png.
TEST(GXDialogPreviewThread, ALateResultForAnEarlierRequestIsDropped) {
    TScriptedPreview script;
    script.BlockedFile = "a.png";
    auto thread = script.MakeThread();
    const std::uint64_t first = thread->RequestPreview("a.png", 100, 100);
    // Waiting until a.png is inside Make makes sure the next two requests arrive while the worker
    // is busy. Otherwise b.png might be taken up before c.png replaces it.
    ASSERT_TRUE(script.WaitFor([&] { return script.Started; }));
    // Selected while a.png is being made: b.png waits, then c.png replaces it.
    const std::uint64_t second = thread->RequestPreview("b.png", 100, 100);
    const std::uint64_t third = thread->RequestPreview("c.png", 100, 100);
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    EXPECT_FALSE(thread->IsCurrent(first));
    EXPECT_TRUE(thread->IsCurrent(third));
    script.OpenGate();
    // Only one delivery is awaited. The reset joins the worker, so Made and Delivered can then be
    // read without the lock and without further changes.
    ASSERT_TRUE(script.WaitFor([&] { return !script.Delivered.empty(); }));
    thread.reset();
    // a.png was made but its result dropped; b.png was never made.
    EXPECT_EQ(script.Made, (std::vector<std::string>{"a.png", "c.png"}));
    ASSERT_EQ(script.Delivered.size(), 1u);
    EXPECT_EQ(script.Delivered[0].first, third);
    EXPECT_EQ(script.Delivered[0].second, "c.png");
}

// After Terminate, the a.png already being made still finishes, but nothing is delivered and the
// waiting b.png is never made.
TEST(GXDialogPreviewThread, StopsCleanlyWithARequestPending) {
    TScriptedPreview script;
    script.BlockedFile = "a.png";
    auto thread = script.MakeThread();
    const std::uint64_t first = thread->RequestPreview("a.png", 50, 50);
    ASSERT_TRUE(script.WaitFor([&] { return script.Started; }));
    thread->RequestPreview("b.png", 50, 50);
    thread->Terminate();
    EXPECT_TRUE(thread->Terminated());
    EXPECT_FALSE(thread->IsCurrent(first));
    // The gate must open before the reset, because the join would otherwise wait forever on the
    // worker stuck inside Make.
    script.OpenGate();
    thread.reset(); // joins
    EXPECT_EQ(script.Made, std::vector<std::string>{"a.png"});
    EXPECT_TRUE(script.Delivered.empty());

    // Destroyed at once with a name waiting: joins, whatever the thread was doing.
    TScriptedPreview idle;
    auto other = idle.MakeThread();
    other->RequestPreview("c.png", 50, 50);
    other.reset();
    EXPECT_LE(idle.Delivered.size(), 1u);
}

namespace {

// A picture catalogue as the graphics document will give one: PNG and JPEG, with file
// information and thumbnails from the codec layer.
class TPictureFormats : public TGXFileFormats {
public:
    // Ids 1 and 2 with their patterns and default extensions. JPEG comes first, so it is filter 0
    // in both dialogs.
    TPictureFormats()
        : FFormats{MakeFormatInfo(1, "JPEG", "*.JPG;*.JPEG", ".jpg"),
                   MakeFormatInfo(2, "PNG", "*.PNG", ".png")} {}
    std::int32_t FormatCount() const override { return static_cast<std::int32_t>(FFormats.size()); }
    // Any index outside 0 to FormatCount()-1 gives nullptr.
    const TGXFileFormatInfo* GetFormat(std::int32_t Index) const override {
        return Index >= 0 && Index < FormatCount() ? &FFormats[Index] : nullptr;
    }
    // A file counts as known only when TGXGraphicsFileInfo produces some text. Otherwise Info is
    // left as it was and false is returned.
    bool GetFileInfo(const std::string& FileName, std::unique_ptr<TGXFileInfo>& Info) override {
        auto info = std::make_unique<TGXGraphicsFileInfo>(FileName);
        if (info->Text().empty())
            return false;
        Info = std::move(info);
        return true;
    }
    // Delegates to the codec layer's MakeThumbnail. On failure Thumbnail is left unchanged.
    bool GetThumbnail(const std::string& FileName, std::int32_t Width, std::int32_t Height,
                      std::unique_ptr<TGXThumbnail>& Thumbnail) override {
        std::unique_ptr<TGXGraphicsThumbnail> thumbnail;
        if (!MakeThumbnail(FileName, Width, Height, thumbnail))
            return false;
        Thumbnail = std::move(thumbnail);
        return true;
    }

private:
    TGXFileFormatArray FFormats;
};

// Runs events until Done holds or the generous limit passes.
template <class TPredicate> bool ProcessEventsUntil(TPredicate Done) {
    // Same as the shared helper, but always with WaitLimit.
    return ::ProcessEventsUntil(Done, WaitLimit);
}

class GXDialogs : public testing::Test {
protected:
    // Runs once, before the first test of the suite, so the codecs are ready when the dialogs ask
    // for file information or thumbnails.
    static void SetUpTestSuite() { GXInitializeCodecs(); }
    TPictureFormats FFormats;
};

} // namespace

TEST_F(GXDialogs, FiltersComeFromTheCatalogue) {
    std::unique_ptr<TGXOpenDialog> open(GXCreateOwned<TGXOpenDialog>(nullptr, &FFormats));
    EXPECT_TRUE(open->testOption(QFileDialog::DontUseNativeDialog));
    const QStringList openFilters = open->nameFilters();
    ASSERT_EQ(openFilters.size(), 4);
    EXPECT_EQ(openFilters[0], "JPEG (*.jpg *.JPG *.jpeg *.JPEG)");
    EXPECT_EQ(openFilters[1], "PNG (*.png *.PNG)");
    EXPECT_TRUE(openFilters[2].endsWith("(*.jpg *.JPG *.jpeg *.JPEG *.png *.PNG)"));
    EXPECT_TRUE(openFilters[3].endsWith("(*)"));
    // The all-supported entry is preselected.
    EXPECT_EQ(open->FilterIndex(), 2);

    std::unique_ptr<TGXSaveDialog> save(GXCreateOwned<TGXSaveDialog>(nullptr, &FFormats));
    EXPECT_EQ(save->acceptMode(), QFileDialog::AcceptSave);
    // Titles show menu texts without their access key markers.
    EXPECT_EQ(open->windowTitle(), "Open");
    EXPECT_EQ(save->windowTitle(), "Save");
    // The editor asks about replacing, once, for the name it finally writes.
    EXPECT_TRUE(save->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(save->nameFilters(),
              (QStringList{"JPEG (*.jpg *.JPG *.jpeg *.JPEG)", "PNG (*.png *.PNG)"}));
    // The filter index can be set and read back as a plain position in nameFilters.
    save->SetFilterIndex(1);
    EXPECT_EQ(save->FilterIndex(), 1);
}

// Writes a red PNG, a blue JPEG and a text file. It then checks the info label, the thumbnail and
// the frame for each.
TEST_F(GXDialogs, PreviewShowsTheFileInformationAndAThumbnail) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString red = folder.filePath("red.png");
    const QString blue = folder.filePath("blue.jpg");
    QImage picture(120, 80, QImage::Format_RGB888);
    picture.fill(QColor(255, 0, 0));
    ASSERT_TRUE(picture.save(red));
    picture.fill(QColor(0, 0, 255));
    // JPEG is lossy even at quality 95, so the blue is later checked within a margin rather than
    // exactly.
    ASSERT_TRUE(picture.save(blue, "JPEG", 95));
    const QString notAPicture = folder.filePath("notes.txt");
    {
        QFile file(notAPicture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }

    std::unique_ptr<TGXOpenDialog> dialog(GXCreateOwned<TGXOpenDialog>(nullptr, &FFormats));
    dialog->show();
    QWidget* box = dialog->PreviewBox();
    // Grabs the preview box as it is drawn and samples its middle pixel, which lies inside the
    // thumbnail when one is shown.
    const auto centreColour = [&] {
        const QImage shot = box->grab().toImage();
        return shot.pixelColor(shot.width() / 2, shot.height() / 2);
    };

    // The info label is filled at once, while the thumbnail comes from the worker and only appears
    // once events are processed. The label is compared with TGXGraphicsFileInfo's own text; the
    // 120 is the picture's width.
    dialog->PreviewFile(red);
    EXPECT_EQ(dialog->InfoLabel()->text().toStdString(),
              TGXGraphicsFileInfo(red.toStdString()).Text());
    EXPECT_TRUE(dialog->InfoLabel()->text().contains("120"));
    ASSERT_TRUE(ProcessEventsUntil([&] { return dialog->Thumbnail() != nullptr; }));
    EXPECT_EQ(centreColour(), QColor(255, 0, 0));
    // The frame in the colour of button shadows.
    EXPECT_EQ(box->grab().toImage().pixel(0, 0), box->palette().color(QPalette::Dark).rgb());

    dialog->PreviewFile(blue);
    // Choosing another file drops the old thumbnail at once, before the new one arrives.
    EXPECT_EQ(dialog->Thumbnail(), nullptr);
    ASSERT_TRUE(ProcessEventsUntil([&] { return dialog->Thumbnail() != nullptr; }));
    const QColor blueish = centreColour();
    EXPECT_LT(blueish.red(), 20);
    EXPECT_GT(blueish.blue(), 235);

    // An unknown file empties the label and leaves only the frame.
    dialog->PreviewFile(notAPicture);
    EXPECT_TRUE(dialog->InfoLabel()->text().isEmpty());
    EXPECT_EQ(dialog->Thumbnail(), nullptr);
    // With no thumbnail installed, the middle no longer shows the blue picture.
    EXPECT_NE(centreColour(), blueish);
}

// Ten previews are asked for without running events in between. Only the last, p9, filled with
// 9*20 = 180 red, should reach the box. PNG is lossless, so its colour is compared exactly.
TEST_F(GXDialogs, QuickSelectionsShowTheLastAndClosingStopsThePreview) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QStringList files;
    for (int i = 0; i < 10; ++i) {
        QImage picture(64, 48, QImage::Format_RGB888);
        picture.fill(QColor(i * 20, 100, 0));
        files.append(folder.filePath(QStringLiteral("p%1.png").arg(i)));
        ASSERT_TRUE(picture.save(files.back()));
    }
    std::unique_ptr<TGXOpenDialog> dialog(GXCreateOwned<TGXOpenDialog>(nullptr, &FFormats));
    dialog->show();
    int shown = 0;
    // Counts PreviewChanged, which is how each thumbnail that reaches the box is seen.
    QObject::connect(dialog.get(), &TGXOpenDialog::PreviewChanged, [&] { ++shown; });
    for (const QString& file : files)
        dialog->PreviewFile(file);
    ASSERT_TRUE(ProcessEventsUntil([&] { return dialog->Thumbnail() != nullptr; }));
    EXPECT_EQ(shown, 1); // only the latest selection reaches the box
    const QImage shot = dialog->PreviewBox()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() / 2), QColor(180, 100, 0));

    // Closing with a thumbnail requested: nothing is installed afterwards.
    dialog->PreviewFile(files[0]);
    dialog->reject();
    QCoreApplication::processEvents();
    dialog.reset(); // joins the thread; a queued result goes with the dialog
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, 1);
}

// The note comes from the source given to SetNoteSource and shows only when that text is
// non-empty. A name's extension chooses the format regardless of case, and a name without one
// falls back to the selected filter. The steps run in order, each starting from the state the
// previous one left. For example, the third step relies on PNG being selected by the second.
TEST_F(GXDialogs, TheSaveNoteFollowsTheFormatTheNameAndFilterChoose) {
    std::unique_ptr<TGXSaveDialog> save(GXCreateOwned<TGXSaveDialog>(nullptr, &FFormats));
    save->show();
    EXPECT_FALSE(save->NoteLabel()->isVisibleTo(save.get()));
    // The catalogue's JPEG (id 1) loses the transparency, its PNG (id 2) nothing.
    std::vector<std::int32_t> asked;
    save->SetNoteSource([&](std::int32_t FormatId) {
        asked.push_back(FormatId);
        return FormatId == 1 ? QStringLiteral("JPEG keeps no transparency.") : QString();
    });
    // This object name belongs to the line edit of Qt's own (non-native) file dialog, which the
    // dialogs use.
    auto* name = save->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    struct TStep {
        const char* Name;
        std::function<void()> Do;
        bool Shown;
    };
    const TStep steps[] = {
        {"JPEG selected", [&] { save->SetFilterIndex(0), save->UpdateNote(); }, true},
        {"PNG chosen by the user", [&] { save->SetFilterIndex(1), emit save->filterSelected({}); },
         false},
        {"a .jpg name typed with PNG selected", [&] { name->setText("photo.JPG"); }, true},
        {"a name without extension: the filter's PNG", [&] { name->setText("photo"); }, false},
        {"a .png name with JPEG selected",
         [&] {
             save->SetFilterIndex(0);
             name->setText("photo.png");
         },
         false},
    };
    for (const TStep& step : steps) {
        step.Do();
        EXPECT_EQ(save->NoteLabel()->isVisibleTo(save.get()), step.Shown) << step.Name;
        EXPECT_EQ(save->NoteLabel()->text().isEmpty(), !step.Shown) << step.Name;
    }
    // Shows the note source was actually consulted, not just left unused.
    EXPECT_FALSE(asked.empty());
}

// Up to 960x640 when the screen has room for it. Below that, the cases give 95 per cent of the
// width and 90 per cent of the height: 800x600 gives 760x540, and 640x480 gives 608x432. Every
// expected size also fits within the available size.
TEST(GXDialogSize, LargeEnoughForItsColumnsWithinTheScreen) {
    struct TCase {
        QSize Available;
        QSize Expected;
    };
    const TCase cases[] = {
        {{1920, 1080}, {960, 640}},
        {{1024, 768}, {960, 640}},
        {{1280, 1024}, {960, 640}},
        // Smaller screens: all but a margin for the window's frame.
        {{800, 600}, {760, 540}},
        {{640, 480}, {608, 432}},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(TGXOpenDialog::PreferredSize(c.Available), c.Expected)
            << c.Available.width() << "x" << c.Available.height();
        EXPECT_LE(c.Expected.width(), c.Available.width());
        EXPECT_LE(c.Expected.height(), c.Available.height());
    }
}

TEST_F(GXDialogs, OpensAtItsSizeWithTheColumnsAndTheFolderBoxReadable) {
    std::unique_ptr<TGXOpenDialog> open(GXCreateOwned<TGXOpenDialog>(nullptr, &FFormats));
    // The primary screen's available size is used, so the check matches whatever screen runs the
    // test.
    const QSize available = QGuiApplication::primaryScreen()->availableGeometry().size();
    open->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(open->size(), TGXOpenDialog::PreferredSize(available));
    // As it opens on a usual screen (the test's is small).
    open->resize(TGXOpenDialog::PreferredSize({1920, 1080}));
    QCoreApplication::processEvents();
    // "treeView" and "lookInCombo" are the object names of the file list and folder box in Qt's
    // non-native dialog.
    auto* list = open->findChild<QTreeView*>("treeView");
    ASSERT_NE(list, nullptr);
    QHeaderView* header = list->header();
    ASSERT_GE(header->count(), 4);
    const QFontMetrics metrics = list->fontMetrics();
    // A size of hundreds of megabytes and the column's caption fit.
    EXPECT_GE(header->sectionSize(1),
              metrics.horizontalAdvance(QLocale().formattedDataSize(999'900'000)));
    EXPECT_GE(header->sectionSize(1), header->sectionSizeHint(1));
    // The two columns after size get at least their hinted widths.
    for (int column = 2; column < 4; ++column)
        EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column)) << column;
    // The name takes what is left, and more than any other column.
    EXPECT_GT(header->sectionSize(0), header->sectionSize(1));
    auto* folderBox = open->findChild<QComboBox*>("lookInCombo");
    ASSERT_NE(folderBox, nullptr);
    EXPECT_GE(folderBox->width(), 240);
}

// HOME is pointed at a temporary folder holding Pictures and photos, and is restored at the end.
TEST_F(GXDialogs, StartInThePicturesFolderOrBesideThePicture) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(QDir(home.path()).mkpath("Pictures"));
    ASSERT_TRUE(QDir(home.path()).mkpath("photos"));
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    // Never the program's current folder: a fresh dialog starts in the Pictures folder.
    std::unique_ptr<TGXOpenDialog> open(GXCreateOwned<TGXOpenDialog>(nullptr, &FFormats));
    EXPECT_EQ(open->directory().absolutePath(), QDir(home.filePath("Pictures")).absolutePath());
    // The picture itself need not exist; its folder is enough.
    open->StartIn(home.filePath("photos/beach.jpg"));
    EXPECT_EQ(open->directory().absolutePath(), QDir(home.filePath("photos")).absolutePath());
    // The picture's folder gone: the Pictures folder; that gone too: the home folder.
    std::unique_ptr<TGXSaveDialog> save(GXCreateOwned<TGXSaveDialog>(nullptr, &FFormats));
    save->StartIn(home.filePath("gone/beach.jpg"));
    EXPECT_EQ(save->directory().absolutePath(), QDir(home.filePath("Pictures")).absolutePath());
    ASSERT_TRUE(QDir(home.filePath("Pictures")).removeRecursively());
    // An empty name, with Pictures removed, leaves only the home folder.
    save->StartIn({});
    EXPECT_EQ(save->directory().absolutePath(), QDir(home.path()).absolutePath());
    qputenv("HOME", oldHome);
}
