#include "app/GXApplication.h"

#include "app/GXModule.h"
#include "app/core/GXLocalizer.h"
#include "app/core/GXTextFormat.h"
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
#include <QStandardPaths>
#include <QWidget>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <sys/stat.h>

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

TGXApplication::TGXApplication() {
    GXApplication = this;
    // Idle: the moment the event loop is about to wait for more events.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TGXApplication::DoIdle);
}

TGXApplication::~TGXApplication() {
    DestroyComponents();
    if (GXApplication == this)
        GXApplication = nullptr;
}

void TGXApplication::Initialize() {}

void TGXApplication::DestroyComponents() {
    while (!FComponents.empty()) {
        std::unique_ptr<QObject> last = std::move(FComponents.back());
        FComponents.pop_back();
        if (last.get() == FMainWindow)
            FMainWindow = nullptr;
        last.reset();
    }
}

QWidget* TGXApplication::FindMainWindow(QObject* Object) {
    auto* widget = qobject_cast<QWidget*>(Object);
    return widget && widget->isWindow() ? widget : nullptr;
}

int TGXApplication::Run() {
    LoadSettings();
    if (FMainWindow && !FMainWindow->isVisible())
        FMainWindow->show();
    const int result = QCoreApplication::exec();
    if (FSaveSettingsOnExit)
        SaveSettings();
    return result != 0 ? result : FExitCode;
}

QString TGXApplication::GetSettingsFileName() const {
    const QFileInfo program(QCoreApplication::applicationFilePath());
    const QString baseName = program.completeBaseName();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (!folder.isEmpty())
        return QDir(folder).filePath(baseName + '/' + baseName + ".cfg");
    return program.dir().filePath(baseName + ".cfg");
}

void TGXApplication::LoadSettings() {
    std::unique_ptr<TGXSDFReader> reader;
    const std::string fileName = GetSettingsFileName().toStdString();
    int error = 0;
    if (auto stream = TGXFileReadStream::Open(fileName, &error))
        reader = std::make_unique<TGXSDFReader>(stream.release(), true);
    else if (error != ENOENT)
        std::fprintf(stderr,
                     "lumivex: the settings file %s can't be read (%s); the defaults are used\n",
                     fileName.c_str(), GXFileErrorText(error).c_str());

    // By index: a module may create further components while it is initialised.
    for (std::size_t i = 0; i < FComponents.size(); ++i) {
        if (auto* module = dynamic_cast<IGXModule*>(FComponents[i].get())) {
            if (reader)
                module->LoadSettings(*reader);
            module->Initialize();
        }
    }
    reader.reset();
    for (std::size_t i = 0; i < FComponents.size(); ++i)
        if (auto* module = dynamic_cast<IGXModule*>(FComponents[i].get()))
            module->Start();
}

void TGXApplication::SaveSettings() {
    auto* stream = new TGXMemoryStream;
    TGXSDFWriter writer(stream, true);
    for (std::size_t i = 0; i < FComponents.size(); ++i)
        if (auto* module = dynamic_cast<IGXModule*>(FComponents[i].get()))
            module->SaveSettings(writer);
    if (stream->Data().empty())
        return;
    // A failed write keeps the previous file; the program keeps no log, so only the error
    // stream hears of it. Something that is not a file in its place is not replaced.
    const std::string fileName = GetSettingsFileName().toStdString();
    struct stat info {};
    TGXFileResult written{GXErrorNotRegularFile};
    if (::lstat(fileName.c_str(), &info) != 0 || S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)) {
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(fileName).parent_path(), ignored);
        written = GXWriteFileAtomically(fileName, stream->Data());
    }
    if (!written)
        std::fprintf(stderr, "lumivex: the settings can't be saved to %s (%s)\n", fileName.c_str(),
                     written.Text().c_str());
}

void TGXApplication::DoIdle() {
    if (FInIdle)
        return;
    FInIdle = true;
    bool done = true;
    if (FOnIdle)
        FOnIdle(done);
    if (done) {
        for (std::size_t i = 0; i < FIdleHandlers.Count(); ++i) {
            const TGXMethod handler = FIdleHandlers.Get(i);
            handler();
        }
    }
    FInIdle = false;
}

void TGXApplication::EnqueueCall(TQueuedCall Call) {
    if (!FMainWindow)
        return;
    FQueuedCalls.push_back(std::move(Call));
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
    const TQueuedCall call = FQueuedCalls.front();
    FQueuedCalls.pop_front();
    if (!call.Guarded || call.Guard) {
        FRunningQueuedCall = true;
        try {
            call.Method();
        } catch (const std::exception& error) {
            qWarning("A deferred call failed: %s", error.what());
        } catch (...) {
            qWarning("A deferred call failed.");
        }
        FRunningQueuedCall = false;
    }
    if (!FQueuedCalls.empty())
        PostQueuedCallEvent();
}

void TGXApplication::DiscardQueuedCalls(const void* Instance) {
    std::erase_if(FQueuedCalls,
                  [Instance](const TQueuedCall& c) { return c.Method.Instance() == Instance; });
}

void TGXApplication::SetTitle(const QString& Text) {
    FTitle = Text;
    QGuiApplication::setApplicationDisplayName(Text);
    if (FOnTitleChange)
        FOnTitleChange();
}

int TGXApplication::MessageBox(const QString& Text, int Flags) {
    return MessageBox(Text, FTitle, Flags);
}

int TGXApplication::MessageBox(const QString& Text, const QString& Caption, int Flags) {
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
    default:
        buttons = {{IdOK, QMessageBox::Ok}};
        break;
    }
    for (const TButton& b : buttons) {
        QPushButton* button = box.addButton(b.Standard);
        if (b.Id == IdOK)
            button->setText(LocalText(1, "OK"));
        else if (b.Id == IdCancel)
            button->setText(LocalText(2, "Cancel"));
    }
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    for (const TButton& b : buttons)
        if (b.Standard == clicked)
            return b.Id;
    // Closed without a button: Cancel where there is one, else the only answer.
    for (const TButton& b : buttons)
        if (b.Id == IdCancel)
            return IdCancel;
    return buttons.front().Id;
}
