/*
 * Owns the program's components in creation order and drives them around the event loop: Run loads
 * the settings into each module, initialises and starts them all, shows the main window, runs the
 * loop, then saves the settings. Idle work hangs on the dispatcher's aboutToBlock signal, and
 * queued calls sit in a deque that is drained one call per event posted to the main window.
 * Failures caught in idle handlers and queued calls end up in ReportFailure, which shows one
 * message box at a time. Every message box goes through MessageBox, whose handler can be replaced.
 */
#include "app/GXApplication.h"

#include "app/GXModule.h"
#include "app/core/GXLocalizer.h"
#include "app/core/GXTextFormat.h"
#include "app/core/GXUserFolders.h"
#include "gxl/core/GXFileUtils.h"
#include "gxl/core/GXSDFReader.h"
#include "gxl/core/GXSDFWriter.h"
#include "gxl/core/GXStream.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <utility>

// Set by the constructor; the destructor clears it only while it still points at that instance.
TGXApplication* GXApplication = nullptr;

QString LocalText(int Id, const char* Default) {
    return QString::fromStdString(GetLocalString(Id, Default));
}

QString PlainText(const QString& MenuText) {
    return QString::fromStdString(GXStripMnemonic(MenuText.toStdString()));
}

QString LocalPlainText(int Id, const char* Default) {
    return PlainText(LocalText(Id, Default));
}

// When no event dispatcher exists yet, idle handling is never connected and DoIdle runs only when
// called directly.
TGXApplication::TGXApplication() {
    GXApplication = this;
    // Idle: the moment the event loop is about to wait for more events.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TGXApplication::DoIdle);
}

// Components are destroyed while GXApplication still points here, so their destructors can still
// unregister from it (as TGXFrame does).
TGXApplication::~TGXApplication() {
    DestroyComponents();
    if (GXApplication == this)
        GXApplication = nullptr;
}

void TGXApplication::Initialize() {}

void TGXApplication::DestroyComponents() {
    while (!FComponents.empty()) {
        // The component leaves the vector before its destructor runs, so ComponentCount and
        // FindInterface never see it half destroyed.
        std::unique_ptr<QObject> last = std::move(FComponents.back());
        FComponents.pop_back();
        // FMainWindow is cleared before the window is deleted, so nothing reached from its
        // destructor sees a dangling main window.
        if (last.get() == FMainWindow)
            FMainWindow = nullptr;
        last.reset();
    }
}

QWidget* TGXApplication::FindMainWindow(QObject* Object) {
    auto* widget = qobject_cast<QWidget*>(Object);
    // Only a top-level widget counts as a main window; a form that is a child widget yields null.
    return widget && widget->isWindow() ? widget : nullptr;
}

int TGXApplication::Run() {
    LoadSettings();
    if (FMainWindow && !FMainWindow->isVisible())
        FMainWindow->show();
    const int result = QCoreApplication::exec();
    if (FSaveSettingsOnExit)
        SaveSettings();
    // A nonzero code from the event loop wins; otherwise SetExitCode decides. For example, exec
    // returning 0 after SetExitCode(3) gives 3.
    return result != 0 ? result : FExitCode;
}

QString TGXApplication::GetSettingsFileName() const {
    // Without a home folder there is no place for settings (and none is made at the root).
    const std::string folder = GXConfigHome();
    if (folder.empty())
        return {};
    const QString baseName = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    // For a program file "viewer.bin" and a folder F, completeBaseName gives "viewer" and the
    // result is F/viewer/viewer.cfg.
    return QDir(QString::fromStdString(folder)).filePath(baseName + '/' + baseName + ".cfg");
}

void TGXApplication::LoadSettings() {
    std::unique_ptr<TGXSDFReader> reader;
    const std::string fileName = GetSettingsFileName().toStdString();
    int error = 0;
    if (fileName.empty()) {
        std::fputs("lumivex: no home folder is known; the settings are neither read nor saved\n",
                   stderr);
        FSettingsProblem = QString::fromStdString(GetLocalString(
            1127, "No home folder is known for this user, so the settings are neither read nor "
                  "saved."));
    } else if (auto stream = TGXFileReadStream::Open(fileName, &error)) {
        // The reader takes the stream over, so release stops the local owner from deleting it.
        reader = std::make_unique<TGXSDFReader>(stream.release(), true);
    } else if (error != ENOENT) {
        std::fprintf(stderr,
                     "lumivex: the settings file %s can't be read (%s); the defaults are used\n",
                     fileName.c_str(), GXFileErrorText(error).c_str());
    }
    // Said now, while the window is there to say it; the settings are written at the end.
    if (!fileName.empty())
        if (const int problem = GXProbeWritableFile(fileName))
            FSettingsProblem = QString::fromStdString(FormatLocalString(
                1126, "The settings can't be saved to %s (%s); changes to them will be lost.",
                {fileName, GXFileErrorText(problem)}));

    // By index: a module may create further components while it is initialised.
    for (std::size_t i = 0; i < FComponents.size(); ++i) {
        if (auto* module = dynamic_cast<IGXModule*>(FComponents[i].get())) {
            // Without a readable file the modules skip loading but are still initialised.
            if (reader)
                module->LoadSettings(*reader);
            module->Initialize();
        }
    }
    // The reader, and with it the file, is released before any module is started.
    reader.reset();
    for (std::size_t i = 0; i < FComponents.size(); ++i)
        if (auto* module = dynamic_cast<IGXModule*>(FComponents[i].get()))
            module->Start();
    // Queued rather than shown here, because the message needs the running event loop; EnqueueCall
    // drops it when there is no main window.
    if (!FSettingsProblem.isEmpty())
        QueueCall<&TGXApplication::ReportSettingsProblem>(this);
}

void TGXApplication::ReportSettingsProblem() {
    // A scripted run leaves the settings alone, so they are no concern of it.
    const QString problem = std::exchange(FSettingsProblem, QString());
    if (!problem.isEmpty() && FSaveSettingsOnExit)
        MessageBox(problem, GXMessageBox::OK | GXMessageBox::IconWarning);
}

void TGXApplication::SaveSettings() {
    auto* stream = new TGXMemoryStream;
    TGXSDFWriter writer(stream, true);
    for (std::size_t i = 0; i < FComponents.size(); ++i)
        if (auto* module = dynamic_cast<IGXModule*>(FComponents[i].get()))
            module->SaveSettings(writer);
    // When no module wrote anything, the existing file is left untouched.
    if (stream->Data().empty())
        return;
    const std::string fileName = GetSettingsFileName().toStdString();
    if (fileName.empty())
        return;
    // A failed write keeps the previous file; the window said so at the start when it could
    // be foreseen, the error stream hears of it now. Something that is not a file in its place,
    // also behind a link (a pipe, a device), is refused by the write and left as it is.
    std::error_code ignored;
    // Errors are ignored here; a missing folder then makes the write itself fail and get reported.
    std::filesystem::create_directories(std::filesystem::path(fileName).parent_path(), ignored);
    const TGXFileResult written = GXWriteFileAtomically(fileName, stream->Data());
    if (!written)
        std::fprintf(stderr, "lumivex: the settings can't be saved to %s (%s)\n", fileName.c_str(),
                     written.Text().c_str());
}

void TGXApplication::DoIdle() {
    // A handler that spins a nested event loop (a message box) makes aboutToBlock fire again; this
    // guard keeps idle passes from nesting.
    if (FInIdle)
        return;
    FInIdle = true;
    bool done = true;
    // Called by the event dispatcher, not through an event: a failure is caught here.
    try {
        // FOnIdle can set done to false to skip the idle handlers for this pass.
        if (FOnIdle)
            FOnIdle(done);
        if (done) {
            // The count is read on every step, so handlers added during the pass still run in it.
            for (std::size_t i = 0; i < FIdleHandlers.Count(); ++i) {
                const TGXMethod handler = FIdleHandlers.Get(i);
                handler();
            }
        }
    } catch (...) {
        // Idle passes come one after the other: a handler that keeps failing is said once.
        if (!FIdleFailureReported)
            ReportFailure(std::current_exception());
        else
            std::fputs("lumivex: an idle handler failed again\n", stderr);
        // Never reset, so after the first failure every later idle failure goes only to the error
        // stream.
        FIdleFailureReported = true;
    }
    FInIdle = false;
}

void TGXApplication::EnqueueCall(TQueuedCall Call) {
    if (!FMainWindow)
        return;
    FQueuedCalls.push_back(std::move(Call));
    // At most one posted event is outstanding: only a call into an empty queue posts one, and
    // RunQueuedCall posts the next. A call queued while another runs is picked up when that one
    // finishes.
    if (FQueuedCalls.size() == 1 && !FRunningQueuedCall)
        PostQueuedCallEvent();
}

void TGXApplication::PostQueuedCallEvent() {
    if (FMainWindow)
        QCoreApplication::postEvent(FMainWindow, new QEvent(GXQueuedCallEvent));
}

void TGXApplication::RunQueuedCall() {
    if (FQueuedCalls.empty() || FRunningQueuedCall)
        return;
    // Copied before the pop, so the call survives even if the method changes the queue.
    const TQueuedCall call = FQueuedCalls.front();
    FQueuedCalls.pop_front();
    // A guarded call whose QObject has been destroyed is dropped without running; unguarded calls
    // always run.
    if (!call.Guarded || call.Guard) {
        // A call that opens a nested event loop can receive the next posted event; this flag makes
        // that event a no-op, and the outer run reposts afterwards.
        FRunningQueuedCall = true;
        try {
            call.Method();
        } catch (...) {
            ReportFailure(std::current_exception());
        }
        FRunningQueuedCall = false;
    }
    if (!FQueuedCalls.empty())
        PostQueuedCallEvent();
}

void TGXApplication::DiscardQueuedCalls(const void* Instance) {
    // Matches on the bound instance alone, so every method queued for it is dropped.
    std::erase_if(FQueuedCalls,
                  [Instance](const TQueuedCall& c) { return c.Method.Instance() == Instance; });
}

void TGXApplication::SetTitle(const QString& Text) {
    FTitle = Text;
    QGuiApplication::setApplicationDisplayName(Text);
    if (FOnTitleChange)
        FOnTitleChange();
}

namespace {

// The message for a failed action; the error stream hears of it at once.
QString FailureText(const std::exception_ptr& Error) {
    try {
        // Rethrowing is the only way to tell the stored exception's type; each branch logs first,
        // then builds the localised text.
        std::rethrow_exception(Error);
    } catch (const std::bad_alloc&) {
        std::fputs("lumivex: an action ran out of memory\n", stderr);
        return QString::fromStdString(GetLocalString(
            1128, "There was not enough memory to finish this action. Your work is still open; "
                  "save it."));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "lumivex: an action failed: %s\n", error.what());
        return QString::fromStdString(FormatLocalString(
            1129, "This action failed (%s). Your work is still open; save it.", {error.what()}));
    } catch (...) {
        std::fputs("lumivex: an action failed\n", stderr);
        return QString::fromStdString(FormatLocalString(
            1129, "This action failed (%s). Your work is still open; save it.", {"?"}));
    }
}

} // namespace

void TGXApplication::ReportFailure(const std::exception_ptr& Error) {
    // Showing the box runs a nested event loop where another action can fail; only the outermost
    // failure gets a box.
    if (FReportingFailure) {
        std::fputs("lumivex: a further action failed\n", stderr);
        return;
    }
    FReportingFailure = true;
    // Even the message may fail for want of memory; the error stream then has the last word.
    try {
        MessageBox(FailureText(Error), GXMessageBox::OK | GXMessageBox::IconError);
    } catch (...) {
        std::fputs("lumivex: the failure could not be shown\n", stderr);
    }
    FReportingFailure = false;
}

int TGXApplication::MessageBox(const QString& Text, int Flags) {
    return MessageBox(Text, FTitle, Flags);
}

int TGXApplication::MessageBox(const QString& Text, const QString& Caption, int Flags) {
    // A handler set for tests replaces the box entirely, and its answer is returned as it is.
    if (FMessageBoxHandler)
        return FMessageBoxHandler(Text, Caption, Flags);
    return ShowMessageBox(Text, Caption, Flags);
}

int TGXApplication::ShowMessageBox(const QString& Text, const QString& Caption, int Flags) {
    using namespace GXMessageBox;
    QWidget* parent = QApplication::activeWindow();
    if (!parent)
        parent = FMainWindow;
    QMessageBox box(parent);
    box.setWindowTitle(Caption);
    box.setText(Text);
    // The high nibble picks the icon and the low nibble the buttons. For example, YesNo |
    // IconQuestion = 0x24 gives a question icon with Yes and No.
    switch (Flags & 0xF0) {
    case IconError:
        box.setIcon(QMessageBox::Critical);
        break;
    case IconQuestion:
        box.setIcon(QMessageBox::Question);
        break;
    case IconWarning:
        box.setIcon(QMessageBox::Warning);
        break;
    case IconInformation:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }

    struct TButton {
        int Id;
        QMessageBox::StandardButton Standard;
    };
    std::vector<TButton> buttons;
    switch (Flags & 0x0F) {
    case OKCancel:
        buttons = {{IdOK, QMessageBox::Ok}, {IdCancel, QMessageBox::Cancel}};
        break;
    case YesNoCancel:
        buttons = {
            {IdYes, QMessageBox::Yes}, {IdNo, QMessageBox::No}, {IdCancel, QMessageBox::Cancel}};
        break;
    case YesNo:
        buttons = {{IdYes, QMessageBox::Yes}, {IdNo, QMessageBox::No}};
        break;
    // Any unknown button code, such as 0x02, falls back to a single OK.
    default:
        buttons = {{IdOK, QMessageBox::Ok}};
        break;
    }
    for (const TButton& b : buttons) {
        QPushButton* button = box.addButton(b.Standard);
        // Only OK and Cancel get localised captions; Yes and No keep Qt's own.
        if (b.Id == IdOK)
            button->setText(LocalText(1, "OK"));
        else if (b.Id == IdCancel)
            button->setText(LocalText(2, "Cancel"));
    }
    box.exec();
    // With no button clicked, clickedButton is null and this yields NoButton, which matches no
    // entry.
    const auto clicked = box.standardButton(box.clickedButton());
    for (const TButton& b : buttons)
        if (b.Standard == clicked)
            return b.Id;
    // Closed without a button: Cancel where there is one, else the only answer.
    for (const TButton& b : buttons)
        if (b.Id == IdCancel)
            return IdCancel;
    // Without a Cancel button, closing the box answers the first button's Id.
    return buttons.front().Id;
}
