#pragma once

#include "app/GXDemoInterfaces.h"
#include "app/GXModule.h"
#include "gxl/core/GXCommandHistory.h"
#include "gxl/core/GXFileFormats.h"
#include "gxl/core/GXGuid.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QMenu;
class QToolBar;
class QWidget;
class TMainForm;
class TGXDocument;
class TGXEditor;

// A view that follows a document.
class IGXDocumentObserver {
public:
    virtual ~IGXDocumentObserver() = default;
    virtual void DocumentChanged(TGXDocument* Document) = 0;
    virtual void DocumentClosed(TGXDocument* Document) = 0;
};

// The file format catalogue of a kind of document, able to load and save one.
class TGXDocumentFormats : public TGXFileFormats {
public:
    // FormatId receives the format the file was read as.
    virtual bool LoadDocument(TGXDocument& Document, const QString& FileName,
                              std::int32_t& FormatId) = 0;
    virtual bool SaveDocument(TGXDocument& Document, const QString& FileName,
                              std::int32_t FormatId) = 0;
    virtual bool CanSave(std::int32_t FormatId) const = 0;
    // One line for the save dialog about what saving Document as FormatId can't keep; empty
    // when it keeps everything.
    virtual QString SaveNote(TGXDocument&, std::int32_t) const { return {}; }

    // Why the last load or save failed, one line in English; empty after success or a cancel.
    const QString& LastError() const { return FLastError; }

protected:
    // Keeps Message as the last error; false, for returning at once.
    bool Fail(const QString& Message) {
        FLastError = Message;
        return false;
    }

    QString FLastError;
};

// One open file: its name and format, its undo history, its observers and its view. It reaches
// its editor through GXEditor (there is one).
class TGXDocument : public QObject {
    Q_OBJECT

public:
    TGXDocument();
    ~TGXDocument() override;

    // Set when a demonstration opened the file: it closes without the save question.
    bool OpenedByDemo() const { return FOpenedByDemo; }
    void SetOpenedByDemo(bool Value) { FOpenedByDemo = Value; }

    // The document's view, made on first use; the document deletes it.
    QWidget* GetView();
    // True, with the view, when it has been made.
    bool HasView(QWidget*& View) const;

    virtual void NotifyClosing() {}
    virtual void NotifyBeforeSave() {}
    // Ends a change still in progress as its OK would, so that what is written or printed is
    // what the screen shows and the undo history holds.
    virtual void CommitPending() {}
    virtual void NotifyOpened() {}
    virtual void AddObserver(IGXDocumentObserver* Observer);
    virtual void RemoveObserver(IGXDocumentObserver* Observer);
    virtual bool LoadFromFile(const QString& FileName);
    virtual bool SaveToFile(const QString& FileName, std::int32_t FormatId);
    virtual bool CanSave();
    // Saves to the file it came from; false without one.
    virtual bool Save();
    // Asks to save when modified; false when the user cancelled. A closed document is freed.
    virtual bool Close();

    // Tells the observers, last added first.
    void Changed();
    void NotifyClosed();
    // The file name without folder, or "Untitled".
    QString DisplayName() const;

    // Unsaved changes: the history is off its save point, or a change outside the history.
    bool Modified() const { return FModified || !FHistory.IsAtSavePoint(); }
    // Records a change the history does not hold (true), or that the file matches (false).
    void SetModified(bool Value);

    const QString& FileName() const { return FFileName; }
    std::int32_t FormatId() const { return FFormatId; }
    TGXCommandHistoryList& History() { return FHistory; }

protected:
    virtual QWidget* CreateView() = 0;

private:
    bool FOpenedByDemo = false;
    bool FModified = false;
    QString FFileName;
    std::int32_t FFormatId = 0;
    std::vector<IGXDocumentObserver*> FObservers;
    QPointer<QWidget> FView;
    TGXCommandHistoryList FHistory;
};

// The module that owns the open document and offers the file and edit commands. One
// document is open at a time: opening a file first closes the current one.
class TGXEditor : public TGXModuleWithControls {
    Q_OBJECT

public:
    static const TGXGuid kSettingsGuid;
    static constexpr std::int32_t kMaxRecentFiles = 5;
    static constexpr std::int32_t kDefaultHistoryMemoryMiB =
        static_cast<std::int32_t>(GXDefaultHistoryMemoryLimit >> 20);
    static constexpr std::int32_t kMinHistoryMemoryMiB = 16;
    static constexpr std::int32_t kMaxHistoryMemoryMiB = 1 << 20;

    // Needs the main window; adds the file and edit commands to it.
    TGXEditor();
    ~TGXEditor() override;

    QAction* OpenMenuItem = nullptr;
    QAction* SaveMenuItem = nullptr;
    QAction* SaveAsMenuItem = nullptr;
    QAction* CloseMenuItem = nullptr;
    QMenu* EditMenuItem = nullptr;
    QAction* UndoMenuItem = nullptr;
    QAction* RedoMenuItem = nullptr;
    QAction* UndoAllMenuItem = nullptr;
    QAction* RedoAllMenuItem = nullptr;
    QToolBar* StandardToolbar = nullptr;
    QAction* OpenToolButton = nullptr;
    QAction* SaveToolButton = nullptr;
    QAction* UndoToolButton = nullptr;
    QAction* RedoToolButton = nullptr;
    QAction* RecentFilesMenuSeparator = nullptr;
    QAction* EditToolbarSeparator = nullptr;

    // Whether closing a modified document asks to save it, and whether undo is offered
    // (demonstrations turn both off while they play).
    bool AskToSave() const { return FAskToSave; }
    void SetAskToSave(bool Value) { FAskToSave = Value; }
    bool UndoEnabled() const { return FUndoEnabled; }
    void SetUndoEnabled(bool Value) { FUndoEnabled = Value; }
    // A tool browsing its own steps blocks the Undo and Redo commands meanwhile.
    bool UndoBlocked() const { return FUndoBlocked; }
    void SetUndoBlocked(bool Value) { FUndoBlocked = Value; }
    // The Undo and Redo commands enabled as the history, UndoEnabled and UndoBlocked allow.
    void UpdateUndoCommands();

    void Localize() override;
    void LoadSettings(TGXSDFReader& Reader) override;
    void SaveSettings(TGXSDFWriter& Writer) override;
    // Opens the file the first command-line argument names, when it exists.
    void Start() override;
    void UpdateControls() override;

    virtual void ActivateDocument(TGXDocument* Document);
    virtual void UpdateCaption();
    // Removes Document from the list and frees it.
    virtual void RemoveDocument(TGXDocument* Document);
    // The current document's history; null without a document or with undo off.
    virtual TGXCommandHistoryList* GetHistory();
    virtual TGXDocumentFormats* GetFormats() = 0;
    virtual std::unique_ptr<TGXDocument> CreateDocument() = 0;
    // Puts Document's view into the main window's client area; false without a document.
    virtual bool CreateView(TGXDocument* Document, QWidget*& View);
    virtual bool ExecuteOpenDialog();
    virtual bool SaveAs(TGXDocument* Document);
    virtual int AskSaveChanges(const QString& Name);
    virtual int AskOverwrite(const QString& Name);
    virtual void MainWindowCloseQuery(QObject* Sender, bool& CanClose);
    virtual void AddToRecentFiles(TGXDocument* Document);
    virtual void EnterPluginMode(bool Value);
    // Closes the current document first; Document is null on failure.
    virtual bool OpenFile(const QString& FileName, TGXDocument*& Document, bool AddToRecent);
    virtual bool CanUndo();
    virtual bool CanRedo();
    virtual void Undo();
    virtual void Redo();
    virtual void OpenCommand(QObject* Sender);
    virtual void CloseCommand(QObject* Sender);
    virtual void SaveAsCommand(QObject* Sender);
    virtual void UndoCommand(QObject* Sender);
    virtual void UndoAllCommand(QObject* Sender);
    virtual void RedoCommand(QObject* Sender);
    virtual void RedoAllCommand(QObject* Sender);
    void RecentFileClick(QObject* Sender);

    TGXDocument* CurrentDocument() const;
    int DocumentCount() const { return static_cast<int>(FDocuments.size()); }
    TGXDocument* Documents(int Index) const { return FDocuments[Index].get(); }
    bool GetCurrentView(QWidget*& View) const;
    // True without a document, else the current document's Close.
    bool CloseCurrent();
    // Opens the file the first of Arguments names, when it is an existing file.
    virtual void OpenCommandLineFile(const QStringList& Arguments);
    // Puts FileName (compared exactly) first in the recent files and their menu items.
    void AddRecentFile(const QString& FileName);
    const QStringList& RecentFiles() const { return FRecentFiles; }
    // The recent-file menu items, first (most recent) first.
    const std::vector<QAction*>& RecentFileItems() const { return FRecentFileItems; }
    bool PluginMode() const { return FPluginMode; }
    // What the host was answered: 0 once the picture was written back, -1 for Cancel; none
    // before either.
    std::optional<int> PluginAnswer() const { return FPluginAnswer; }
    std::int32_t HistoryMemoryMiB() const { return FHistoryMemoryMiB; }
    // Clamped to a sensible range; applies to the open documents at once.
    void SetHistoryMemoryMiB(std::int32_t Value);
    std::size_t HistoryMemoryLimit() const;
    // Where demonstrations find the program's names (null without), and where the user's
    // actions go as script lines while one is being recorded (null when none is).
    IGXDemoRegistry* Demonstrations() const;
    IGXScriptRecorder* Recorder() const;
    // Tell the user that FileName can't be opened or saved, with the formats' reason when
    // there is one. A save cancelled in a question of the formats is no failure.
    virtual void ReportOpenFailure(const QString& FileName);
    virtual void ReportSaveFailure(const QString& FileName);

protected:
    // The file-dialog parts of opening and saving, apart so derived editors can script them.
    // ChooseSaveFile gives the chosen name as typed and the chosen format.
    virtual bool ChooseOpenFile(QString& FileName);
    virtual bool ChooseSaveFile(TGXDocument* Document, QString& FileName,
                                TGXFileFormatInfo& Format);
    // A new document of the editor's kind with the history budget applied; null without one.
    std::unique_ptr<TGXDocument> NewDocument();
    // Gives a filled document its view and makes it current; false (Document freed) when the
    // view can't be made.
    bool AdoptDocument(std::unique_ptr<TGXDocument> Document, TGXDocument*& Result);

    bool FAskToSave = true;
    bool FUndoEnabled = true;
    bool FUndoBlocked = false;
    bool FPluginMode = false;
    std::optional<int> FPluginAnswer;
    std::int32_t FMaxRecentFiles = kMaxRecentFiles;
    // What each document's undo history may keep in memory (a setting, in MiB).
    std::int32_t FHistoryMemoryMiB = kDefaultHistoryMemoryMiB;

private:
    void RecordCommand(const QString& Name);

    std::vector<std::unique_ptr<TGXDocument>> FDocuments;
    QStringList FRecentFiles;
    std::vector<QAction*> FRecentFileItems;
};

// The program's editor, or null.
extern TGXEditor* GXEditor;
