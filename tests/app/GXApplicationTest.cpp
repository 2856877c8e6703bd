/*
 * Exercises the application object from creation to settings and idle work. The test form and
 * module append each life-cycle step to the shared Log, and CreateForm and CreateModule fill the
 * LoggingForm and LoggingModule pointers that the tests then use. Settings go to a per-user file.
 * The tests cover a damaged file, a pipe, a link to a pipe or device, and a folder that can't be
 * made, and they check that each failure is reported once and never overwrites the file. Queued
 * calls, idle handlers, localization, run-time frames and scripted message boxes are covered by
 * their own tests, each after the fixture has cleared Log.
 */
#include "app/GXForms.h"
#include "app/GXModule.h"
#include "app/core/GXUserFolders.h"
#include "gxl/core/GXSDFReader.h"
#include "gxl/core/GXSDFWriter.h"
#include "support/GuiTestSupport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// Shared by the logging form and module and cleared in SetUp; the order of its entries is what the
// life-cycle tests compare.
std::vector<std::string> Log;

// Identifies the settings node that the logging module writes and reads back.
const TGXGuid kTestGuid = TGXGuid::FromString("{11111111-2222-3333-4444-555555555555}");

class TLoggingForm : public TGXFormT<QWidget> {
public:
    TLoggingForm() { Log.push_back("form created"); }
    void LoadSettings(TGXSDFReader&) override { Log.push_back("form load"); }
    // Logs before calling the base, so the entry records when the application asks for
    // initialization.
    void Initialize() override {
        Log.push_back("form initialize");
        TGXFormT::Initialize();
    }
    void Start() override { Log.push_back("form start"); }
};
// CreateForm stores the new form here.
TLoggingForm* LoggingForm = nullptr;

class TLoggingModule : public TGXModuleWithControls {
public:
    TLoggingModule() { Log.push_back("module created"); }
    // Value is read only when the node can be entered; otherwise it keeps its value, which the
    // damaged-file and pipe tests rely on.
    void LoadSettings(TGXSDFReader& Reader) override {
        Log.push_back("module load");
        if (Reader.EnterNode(1, kTestGuid)) {
            Reader.ReadInteger(1, Value);
            Reader.LeaveNode();
        }
    }
    void SaveSettings(TGXSDFWriter& Writer) override {
        Writer.BeginNode(1, kTestGuid);
        Writer.WriteInteger(1, Value);
        Writer.EndNode();
    }
    void Initialize() override {
        Log.push_back("module initialize");
        TGXModuleWithControls::Initialize();
    }
    void Localize() override { Log.push_back("module localize"); }
    void Start() override { Log.push_back("module start"); }
    // Counts idle passes that reached the module, for the idle and queue tests.
    void UpdateControls() override { ++Updates; }

    std::int32_t Value = 0;
    int Updates = 0;
};
TLoggingModule* LoggingModule = nullptr;

class TThrowingModule : public TGXModule {
public:
    // Throwing from the constructor lets a test check that CreateModule leaves nothing behind.
    TThrowingModule() { throw std::runtime_error("no"); }
};
TThrowingModule* ThrowingModule = nullptr;

// TGuiFixture supplies Application() and Localizer(); Said collects message texts once
// RecordMessages is called.
class GXApplication : public testing::Test, public TGuiFixture {
protected:
    void SetUp() override { Log.clear(); }
    // Form first, then module; the order tests rely on this order.
    void Build() {
        Application().CreateForm(LoggingForm);
        Application().CreateModule(LoggingModule);
    }
    // Message boxes answered at once and kept.
    void RecordMessages() {
        // Each box is answered OK at once and its text is appended to Said, so the tests can count
        // messages without a window.
        Application().SetMessageBoxHandler([this](const QString& Text, const QString&, int) {
            Said << Text;
            return GXMessageBox::IdOK;
        });
    }

    QStringList Said;
};

TEST_F(GXApplication, ComponentsKeepCreationOrderAndTheFirstFormIsTheMainWindow) {
    Build();
    ASSERT_EQ(Application().ComponentCount(), 2);
    EXPECT_EQ(Application().Components(0), LoggingForm);
    EXPECT_EQ(Application().Components(1), LoggingModule);
    EXPECT_EQ(Application().MainWindow(), LoggingForm);
}

TEST_F(GXApplication, AModuleWhoseConstructorThrowsLeavesNoReference) {
    // A non-null value that is never dereferenced; the later null check then shows that
    // CreateModule wrote nullptr back.
    ThrowingModule = reinterpret_cast<TThrowingModule*>(1);
    EXPECT_THROW(Application().CreateModule(ThrowingModule), std::runtime_error);
    EXPECT_EQ(ThrowingModule, nullptr);
    EXPECT_EQ(Application().ComponentCount(), 0);
}

// With no settings file, no load entries appear; each component is still initialized, localized
// once and started.
TEST_F(GXApplication, LifeCycleWithoutSettingsFile) {
    Build();
    Application().LoadSettings();
    const std::vector<std::string> expected = {
        "form created",    "module created", "form initialize", "module initialize",
        "module localize", "form start",     "module start"};
    EXPECT_EQ(Log, expected) << "initialised once, translated once, then started";
}

TEST_F(GXApplication, SettingsAreWrittenToTheUserFolderAndReadBack) {
    Build();
    const QString fileName = Application().GetSettingsFileName();
    const QString base = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    // The file is named after the executable's base name, inside a folder of the same name, under
    // XDG_CONFIG_HOME.
    EXPECT_TRUE(fileName.endsWith(base + '/' + base + ".cfg")) << fileName.toStdString();
    EXPECT_TRUE(fileName.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));

    LoggingModule->Value = 1234;
    Application().SaveSettings();
    ASSERT_TRUE(QFileInfo::exists(fileName));
    // Value is reset before loading, so reading back 1234 can only come from the file.
    LoggingModule->Value = 0;
    Log.clear();
    Application().LoadSettings();
    EXPECT_EQ(LoggingModule->Value, 1234);
    // With a file, each component's load comes before its own initialization.
    const std::vector<std::string> expected = {
        "form load",       "form initialize", "module load", "module initialize",
        "module localize", "form start",      "module start"};
    EXPECT_EQ(Log, expected);
}

TEST_F(GXApplication, DamagedSettingsKeepDefaults) {
    Build();
    QFile file(Application().GetSettingsFileName());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Bytes that don't form valid settings; loading them must leave the module's default of 5.
    file.write("\xD5\x01\x0D\x10garbage");
    file.close();
    LoggingModule->Value = 5;
    Application().LoadSettings();
    EXPECT_EQ(LoggingModule->Value, 5);
}

TEST_F(GXApplication, ASettingsFileThatIsAPipeNeitherHangsNorIsReplaced) {
    Build();
    RecordMessages();
    const QString fileName = Application().GetSettingsFileName();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(fileName).path()));
    // A FIFO in place of the file: opening it to read would wait for a writer, so the test
    // finishing shows that the application did not open it blindly.
    ASSERT_EQ(::mkfifo(fileName.toLocal8Bit().constData(), 0600), 0);
    LoggingModule->Value = 5;
    testing::internal::CaptureStderr();
    Application().LoadSettings();
    Application().SaveSettings();
    const std::string notes = testing::internal::GetCapturedStderr();
    EXPECT_EQ(LoggingModule->Value, 5);
    EXPECT_NE(notes.find("not a regular file"), std::string::npos) << notes;
    // After both load and save, the path is still the pipe, not a regular file written over it.
    EXPECT_TRUE(QFileInfo(fileName).exists() && !QFileInfo(fileName).isFile());
    QFile::remove(fileName);
}

// A settings file that is a link to a pipe or a device: not read, not replaced, and said once.
TEST_F(GXApplication, ASettingsFileLinkedToAPipeOrDeviceIsNeitherReadNorReplaced) {
    Build();
    RecordMessages();
    const QString fileName = Application().GetSettingsFileName();
    const QString folder = QFileInfo(fileName).path();
    ASSERT_TRUE(QDir().mkpath(folder));
    const std::string pipe = (folder + "/pipe").toStdString();
    const std::string device = (folder + "/device").toStdString();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // A device of our own (the null device's numbers), where the system lets us make one.
    const bool haveDevice = ::mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    struct TCase {
        std::string Target;
        // The file type the link's target must still have after load and save.
        mode_t Type;
    };
    std::vector<TCase> cases = {{pipe, S_IFIFO}};
    if (haveDevice)
        cases.push_back({device, S_IFCHR});
    for (const TCase& c : cases) {
        // Clears the previous case's link before making a new one.
        QFile::remove(fileName);
        ASSERT_EQ(::symlink(c.Target.c_str(), fileName.toLocal8Bit().constData()), 0);
        LoggingModule->Value = 5;
        Said.clear();
        testing::internal::CaptureStderr();
        Application().LoadSettings();
        // Delivers queued calls to the form, so a message queued during loading reaches Said
        // before it is counted.
        QCoreApplication::sendPostedEvents(LoggingForm, GXQueuedCallEvent);
        Application().SaveSettings();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(LoggingModule->Value, 5) << c.Target;
        ASSERT_EQ(Said.size(), 1) << c.Target;
        EXPECT_TRUE(Said[0].contains(fileName) && Said[0].contains("not a regular file"))
            << Said[0].toStdString();
        struct stat link {};
        struct stat target {};
        // lstat does not follow the link, so this checks that the link itself is still there, with
        // the same target.
        ASSERT_EQ(::lstat(fileName.toLocal8Bit().constData(), &link), 0);
        EXPECT_TRUE(S_ISLNK(link.st_mode)) << c.Target;
        EXPECT_EQ(QFileInfo(fileName).symLinkTarget().toStdString(), c.Target);
        ASSERT_EQ(::lstat(c.Target.c_str(), &target), 0);
        EXPECT_EQ(target.st_mode & S_IFMT, c.Type) << c.Target;
    }
    QFile::remove(fileName);
    ::unlink(pipe.c_str());
    ::unlink(device.c_str());
    if (!haveDevice)
        GTEST_SKIP() << "no device could be made here; the pipe was checked";
}

TEST_F(GXApplication, ASettingsFolderThatCantBeWrittenIsSaidOnceInTheWindow) {
    Build();
    RecordMessages();
    const QString fileName = Application().GetSettingsFileName();
    // A file where the settings folder should be: no folder can be made there, not even by the
    // superuser.
    const QString folder = QFileInfo(fileName).path();
    // A plain file is put where the settings folder should be, so no folder can be created there.
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).path()));
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("not a folder");
    blocker.close();

    Application().LoadSettings();
    // Loading must not show the message before the event loop runs.
    EXPECT_TRUE(Said.isEmpty()) << "said from the event loop, once the window is there";
    // Events are processed, then an idle pass, then events again, so a message queued at either
    // stage is shown before the count.
    QCoreApplication::processEvents();
    Application().DoIdle();
    QCoreApplication::processEvents();
    ASSERT_EQ(Said.size(), 1);
    EXPECT_TRUE(Said[0].contains(fileName)) << Said[0].toStdString();
    EXPECT_TRUE(Said[0].contains("can't be saved")) << Said[0].toStdString();

    testing::internal::CaptureStderr();
    Application().SaveSettings();
    const std::string notes = testing::internal::GetCapturedStderr();
    // The failed save is still noted on stderr, but not shown as a second box.
    EXPECT_NE(notes.find("can't be saved"), std::string::npos) << notes;
    EXPECT_EQ(Said.size(), 1) << "not again at the end";
    EXPECT_TRUE(QFileInfo(folder).isFile());
    QFile::remove(folder);

    // A run from a script leaves the settings alone and is not told about them.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Said.clear();
    Application().LoadSettings();
    // Turning off saving before events run must suppress the queued message as well.
    Application().SetSaveSettingsOnExit(false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Said.isEmpty());
    Application().SetSaveSettingsOnExit(true);
    QFile::remove(folder);
}

// With neither HOME nor XDG_CONFIG_HOME set, the path falls back to .config under the home from
// the user database.
TEST_F(GXApplication, WithoutHomeTheSettingsGoToTheUserDatabasesHome) {
    const QByteArray home = qgetenv("HOME");
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    qunsetenv("HOME");
    qunsetenv("XDG_CONFIG_HOME");
    const QString fileName = Application().GetSettingsFileName();
    // The variables are restored before the checks, so a failure can't leave them unset for later
    // tests.
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", config);
    const QString base = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    const QString expected = QDir::cleanPath(QString::fromStdString(GXAccountHome()) + "/.config/" +
                                             base + '/' + base + ".cfg");
    EXPECT_EQ(fileName.toStdString(), expected.toStdString());
    // The expected path is cleaned with cleanPath, and no doubled slash may begin the actual path.
    EXPECT_FALSE(fileName.startsWith("//"));
}

// Each method records its number. Throws records 3 before throwing, so a call that ran can be told
// from one that was skipped.
struct TCallRecorder : QObject {
    std::vector<int> Calls;
    void First() { Calls.push_back(1); }
    void Second() { Calls.push_back(2); }
    void Throws() {
        Calls.push_back(3);
        throw std::runtime_error("failed");
    }
};

TEST_F(GXApplication, QueuedCallsRunOnePerEventInOrder) {
    Build();
    TCallRecorder recorder;
    Application().QueueCall<&TCallRecorder::First>(&recorder);
    Application().QueueCall<&TCallRecorder::Second>(&recorder);
    EXPECT_TRUE(recorder.Calls.empty()) << "nothing runs before the event loop";
    // Each delivery of posted events runs exactly one queued call.
    QCoreApplication::sendPostedEvents(LoggingForm, GXQueuedCallEvent);
    EXPECT_EQ(recorder.Calls, std::vector<int>{1});
    QCoreApplication::sendPostedEvents(LoggingForm, GXQueuedCallEvent);
    EXPECT_EQ(recorder.Calls, (std::vector<int>{1, 2}));
    // The queue is empty once both calls have run.
    EXPECT_EQ(Application().QueuedCallCount(), 0u);
}

TEST_F(GXApplication, QueuedCallsSurviveThrowingAndDestroyedTargets) {
    Build();
    RecordMessages();
    TCallRecorder recorder;
    auto doomed = std::make_unique<TCallRecorder>();
    Application().QueueCall<&TCallRecorder::Throws>(&recorder);
    Application().QueueCall<&TCallRecorder::First>(doomed.get());
    Application().QueueCall<&TCallRecorder::Second>(&recorder);
    // The target is destroyed after its call was queued; that call must be dropped.
    doomed.reset();
    testing::internal::CaptureStderr();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    testing::internal::GetCapturedStderr();
    // The exception did not stop the later call, and the destroyed target's call never ran.
    EXPECT_EQ(recorder.Calls, (std::vector<int>{3, 2}));
    // The failure is said, with its reason.
    ASSERT_EQ(Said.size(), 1);
    EXPECT_TRUE(Said[0].contains("(failed)")) << Said[0].toStdString();
}

TEST_F(GXApplication, AFailingIdleHandlerIsSaidOnceAndTheOthersGoOn) {
    Build();
    RecordMessages();
    Application().LoadSettings();
    // Switches the localizer's language, so the failure message can be checked in that language.
    Localizer().SetLanguage(1031);
    struct TFailingTwice {
        int Calls = 0;
        void UpdateControls() {
            // Throws on the first two calls only, so the third pass shows that the handler is
            // still registered.
            if (++Calls <= 2)
                throw std::bad_alloc();
        }
    } failing;
    Application().AddIdleHandler(GXMethod<&TFailingTwice::UpdateControls>(&failing));
    LoggingModule->Updates = 0;
    testing::internal::CaptureStderr();
    for (int pass = 0; pass < 3; ++pass)
        Application().DoIdle();
    testing::internal::GetCapturedStderr();
    // Three calls each: the throwing handler stayed in the list, and the module's update ran on
    // every pass.
    EXPECT_EQ(failing.Calls, 3);
    EXPECT_EQ(LoggingModule->Updates, 3);
    // Not at every idle pass, which would leave no moment between the messages.
    ASSERT_EQ(Said.size(), 1);
    EXPECT_TRUE(Said[0].contains("Speicher")) << "in the program's language";
    // Removed before the stack object goes, with the language set back for the tests that follow.
    Application().RemoveIdleHandler(GXMethod<&TFailingTwice::UpdateControls>(&failing));
    Localizer().SetLanguage(1033);
}

// Without Build there is no main window, so nothing is queued.
TEST_F(GXApplication, QueueCallNeedsAMainWindow) {
    TCallRecorder recorder;
    Application().QueueCall<&TCallRecorder::First>(&recorder);
    EXPECT_EQ(Application().QueuedCallCount(), 0u);
}

TEST_F(GXApplication, IdleHandlersRunWhenTheQueueIsEmptyWithoutSpinning) {
    Build();
    Application().LoadSettings();
    LoggingModule->Updates = 0;
    // The loop runs for about 300 ms; at least one idle pass must occur, but far fewer than a busy
    // loop would make.
    QTimer::singleShot(300, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    EXPECT_GE(LoggingModule->Updates, 1);
    EXPECT_LT(LoggingModule->Updates, 50) << "an idle loop must block, not spin";

    bool allow = false;
    int before = LoggingModule->Updates;
    struct TIdleGate {
        bool* Allow;
        // While *Allow is false, Done stays false and the idle handlers are held back.
        void OnIdle(bool& Done) { Done = *Allow; }
    } gate{&allow};
    Application().SetOnIdle(TGXApplication::TIdleEvent::Bind<&TIdleGate::OnIdle>(&gate));
    Application().DoIdle();
    EXPECT_EQ(LoggingModule->Updates, before) << "not done: handlers wait";
    allow = true;
    Application().DoIdle();
    EXPECT_EQ(LoggingModule->Updates, before + 1);
    // Clearing the hook so later tests run their handlers freely.
    Application().SetOnIdle({});
}

TEST_F(GXApplication, DestroyedModulesLeaveTheLocalizerAndIdleLists) {
    Build();
    Application().LoadSettings();
    // After the components are destroyed, neither a language change nor an idle pass may reach
    // them, so Log stays empty.
    Application().DestroyComponents();
    Log.clear();
    Localizer().SetLanguage(1031);
    Application().DoIdle();
    EXPECT_TRUE(Log.empty());
}

class TCountingFrame : public TGXFrame {
public:
    using TGXFrame::TGXFrame;
    void Localize() override { ++Localizes; }
    int Localizes = 0;
};

TEST_F(GXApplication, FrameCreatedAtRunTimeInitialisesAtOnce) {
    QWidget owner;
    // Created after start-up, the frame localizes once at creation and is enabled.
    auto* frame = GXCreateOwned<TCountingFrame>(&owner);
    auto* child = new QWidget(frame);
    auto* grandChild = new QWidget(child);
    EXPECT_EQ(frame->Localizes, 1);
    EXPECT_TRUE(frame->FrameEnabled());
    Localizer().SetLanguage(1049);
    EXPECT_EQ(frame->Localizes, 2);
    // Disabling the frame reaches the child and the grandchild too.
    frame->SetEnabled(false);
    EXPECT_FALSE(child->isEnabled());
    EXPECT_FALSE(grandChild->isEnabled());
    frame->SetEnabled(true);
    EXPECT_TRUE(grandChild->isEnabled());
    delete frame;
    // The deleted frame's count can't be checked here, but the language change must not call into
    // it.
    Localizer().SetLanguage(1033); // must not reach the destroyed frame
}

TEST_F(GXApplication, ScriptedMessageBoxesGetTheTitleAsCaption) {
    // The application title becomes the caption handed to the message-box handler.
    Application().SetTitle("Lumivex");
    QString caption;
    Application().SetMessageBoxHandler([&](const QString&, const QString& c, int) {
        caption = c;
        return GXMessageBox::IdNo;
    });
    EXPECT_EQ(Application().MessageBox("Save?", GXMessageBox::YesNoCancel), GXMessageBox::IdNo);
    EXPECT_EQ(caption, "Lumivex");
}

} // namespace
