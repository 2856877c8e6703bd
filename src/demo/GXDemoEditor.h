#pragma once

#include "app/GXForms.h"
#include "app/GXModule.h"
#include "demo/core/GXDemoPlayback.h"
#include "demo/core/GXDemoScript.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QPlainTextEdit;
class QTabBar;
class QToolButton;

// The authors' window for demonstration scripts: a tab per section of the script, playing it
// through the program's player, and recording what the user does as new script lines (the
// modules write them; the editor collects them when recording stops). It stays on top of the
// main window and is reached with Ctrl+Shift+D.
class TGXDemoEditorForm : public TGXFormT<QMainWindow> {
    Q_OBJECT

public:
    explicit TGXDemoEditorForm(QWidget* Parent);
    ~TGXDemoEditorForm() override;

    TGXDemoScript& Script() { return FScript; }
    // The memo's lines become the current section's lines.
    void StoreMemo();
    // Shows the script from its Script tab, every caret at the start.
    void ShowScript();
    QStringList TabNames() const;
    int CurrentTab() const;
    void SelectTab(int Index);
    QPlainTextEdit& Memo() const { return *FScriptMemo; }

    void CmNew();
    void CmOpen();
    void CmSave();
    void CmAddLanguage();
    void CmDeleteLanguage();
    void CmPlay();
    void CmRecord();
    void CmStop();
    // The file halves of Open and Save, without their dialogs; false after saying why.
    bool OpenFile(const QString& FileName);
    bool SaveFile(const QString& FileName);
    // Adds the language section Name, or shows it when the script has it.
    void AddLanguage(const QString& Name);
    // Whether Play and Record can start now (else Stop can).
    bool Idle() const;

    void UpdateControls() override;

    QAction* PlayAction = nullptr;
    QAction* RecordAction = nullptr;
    QAction* StopAction = nullptr;
    QAction* DeleteLanguageAction = nullptr;
    QToolButton* MessageToolButton = nullptr;
    QComboBox* MessageComboBox = nullptr;

private:
    struct TSelection {
        int Start = 0;
        int Length = 0;
    };
    // The player's handlers the editor replaces while it plays or records.
    struct TSavedHandlers {
        std::function<void()> Finished;
        std::function<void(bool&)> StopQuery;
        std::function<void(const std::string&, bool&, const std::string&)> Error;
        std::function<void()> RecordStart;
        std::function<void()> RecordStop;
        std::function<void(int, const std::string&)> RecordLine;
    };

    void BuildMenus();
    void Place();
    void TabChanged(int Index);
    void ShowSection(int Index);
    void PlaybackDone();
    void RecordStart();
    void RecordStop();
    // Puts the saved handlers back once the handler that asks for it has returned.
    void RestoreHandlersLater();
    void AcceptMessageText();
    void Say(const QString& Text) const;

    TGXDemoScript FScript;
    std::vector<TSelection> FSelections;
    int FShownTab = -1; // the section whose lines the memo holds
    QTabBar* FSectionsTabControl = nullptr;
    QPlainTextEdit* FScriptMemo = nullptr;
    TSavedHandlers FSaved;
    bool FPlaying = false;
    bool FRecording = false;
};

// Adds the hidden Demo command (Ctrl+Shift+D) that shows the demo editor, made on first use.
class TGXDemoEditorModule : public TGXModule {
    Q_OBJECT

public:
    TGXDemoEditorModule();
    ~TGXDemoEditorModule() override;

    void ShowEditor();
    // The editor, or null before its first use.
    TGXDemoEditorForm* Editor() const { return FEditor.get(); }

    QAction* DemoEditorMenuItem = nullptr;

private:
    std::unique_ptr<TGXDemoEditorForm> FEditor;
};
