/*
 * Shows a stay-on-top editor for demonstration scripts. It has one tab per script section, whose
 * lines appear in a single text edit, and commands to open and save, to add and delete language
 * sections, and to play or record the script through the global demonstration's player. The text
 * edit always shows the section at FShownTab. StoreMemo writes its text and selection back into
 * FScript before the script is read or replaced, and ShowSection loads another section. While a
 * run lasts, the editor puts its own callbacks into the player and keeps the player's earlier ones
 * in FSaved. These go back through a queued call afterwards, or at once if the editor is destroyed
 * mid-run. TGXDemoEditorModule adds a Ctrl+Shift+D action to the main form that creates the editor
 * on first use.
 */
#include "demo/GXDemoEditor.h"

#include "app/GXApplication.h"
#include "app/GXMainForm.h"
#include "demo/GXAddLanguageForm.h"
#include "demo/GXDemonstration.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabBar>
#include <QTextBlock>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kFilter = QStringLiteral("Demo Script (*.dsc)");

// Returns null when there is no demonstration, and every caller in this file checks for that.
TGXDemoPlayback* Player() {
    return GXDemonstration ? &GXDemonstration->Playback() : nullptr;
}

} // namespace

TGXDemoEditorForm::TGXDemoEditorForm(QWidget* Parent) : TGXFormT<QMainWindow>(Parent) {
    setObjectName(QStringLiteral("DemoEditorForm"));
    setWindowTitle(QStringLiteral("Demo Editor"));
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    BuildMenus();
    auto* client = new QWidget(this);
    FSectionsTabControl = new QTabBar(client);
    FSectionsTabControl->setObjectName(QStringLiteral("SectionsTabControl"));
    FSectionsTabControl->setExpanding(false);
    FScriptMemo = new QPlainTextEdit(client);
    FScriptMemo->setObjectName(QStringLiteral("ScriptMemo"));
    FScriptMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    FScriptMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addWidget(FSectionsTabControl);
    layout->addWidget(FScriptMemo, 1);
    setCentralWidget(client);
    statusBar();
    connect(FSectionsTabControl, &QTabBar::currentChanged, this, &TGXDemoEditorForm::TabChanged);
    resize(620, 366);
    // Place runs after resize, so the right-edge position it computes uses the final width.
    Place();
    // CmNew fills the tabs and the memo before the demonstration's message text and recording flag
    // are copied into the toolbar.
    CmNew();
    if (GXDemonstration)
        MessageComboBox->setEditText(GXDemonstration->MessageText());
    if (const TGXDemoPlayback* player = Player())
        MessageToolButton->setChecked(player->RecordMessages());
}

TGXDemoEditorForm::~TGXDemoEditorForm() {
    // The player must not call into a destroyed editor: its own handlers go back now.
    TGXDemoPlayback* player = Player();
    // Handlers were swapped only for an active run, so destroying an idle editor leaves the player
    // untouched.
    if (!player || (!FPlaying && !FRecording))
        return;
    player->OnFinished = FSaved.Finished;
    player->OnStopQuery = FSaved.StopQuery;
    player->OnError = FSaved.Error;
    player->OnRecordStart = FSaved.RecordStart;
    player->OnRecordStop = FSaved.RecordStop;
    player->OnRecordLine = FSaved.RecordLine;
    // Recording stops only after the handlers are back, so its stop notification reaches their
    // earlier owner and not this dying editor.
    if (FRecording)
        player->StopRecording();
}

void TGXDemoEditorForm::BuildMenus() {
    // Each item belongs to the form and calls one member command when triggered.
    auto action = [this](const QString& Caption, void (TGXDemoEditorForm::*Handler)()) {
        auto* item = new QAction(Caption, this);
        connect(item, &QAction::triggered, this, Handler);
        return item;
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(action(QStringLiteral("&New"), &TGXDemoEditorForm::CmNew));
    QAction* open = action(QStringLiteral("&Open..."), &TGXDemoEditorForm::CmOpen);
    file->addAction(open);
    QAction* save = action(QStringLiteral("Save &As..."), &TGXDemoEditorForm::CmSave);
    file->addAction(save);
    file->addSeparator();
    QAction* exit = new QAction(QStringLiteral("E&xit"), this);
    connect(exit, &QAction::triggered, this, &QWidget::close);
    file->addAction(exit);
    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->addAction(action(QStringLiteral("&Add Language"), &TGXDemoEditorForm::CmAddLanguage));
    DeleteLanguageAction =
        action(QStringLiteral("&Delete Language"), &TGXDemoEditorForm::CmDeleteLanguage);
    edit->addAction(DeleteLanguageAction);
    QMenu* playback = menuBar()->addMenu(QStringLiteral("&Playback"));
    PlayAction = action(QStringLiteral("&Play"), &TGXDemoEditorForm::CmPlay);
    RecordAction = action(QStringLiteral("&Record"), &TGXDemoEditorForm::CmRecord);
    StopAction = action(QStringLiteral("&Stop"), &TGXDemoEditorForm::CmStop);
    // The same Play, Record and Stop actions sit in the menu and on the toolbar, so one setEnabled
    // call in UpdateControls covers both places.
    playback->addActions({PlayAction, RecordAction, StopAction});

    QToolBar* toolbar = addToolBar(QStringLiteral("Toolbar"));
    toolbar->setObjectName(QStringLiteral("Toolbar"));
    toolbar->setMovable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction* openButton = toolbar->addAction(QStringLiteral("Open"));
    connect(openButton, &QAction::triggered, this, &TGXDemoEditorForm::CmOpen);
    QAction* saveButton = toolbar->addAction(QStringLiteral("Save"));
    connect(saveButton, &QAction::triggered, this, &TGXDemoEditorForm::CmSave);
    toolbar->addSeparator();
    toolbar->addActions({PlayAction, RecordAction, StopAction});
    toolbar->addSeparator();
    toolbar->addWidget(new QLabel(QStringLiteral(" Message "), toolbar));
    MessageComboBox = new QComboBox(toolbar);
    MessageComboBox->setObjectName(QStringLiteral("MessageComboBox"));
    MessageComboBox->setEditable(true);
    // With NoInsert, typed text joins the list only through AcceptMessageText, on Return.
    MessageComboBox->setInsertPolicy(QComboBox::NoInsert);
    MessageComboBox->setMinimumWidth(110);
    MessageComboBox->setToolTip(QStringLiteral("The text of recorded Message lines"));
    toolbar->addWidget(MessageComboBox);
    // Every change to the edit text goes to the demonstration at once, not only on Return.
    connect(MessageComboBox, &QComboBox::editTextChanged, this, [](const QString& Text) {
        if (GXDemonstration)
            GXDemonstration->SetMessageText(Text);
    });
    connect(MessageComboBox->lineEdit(), &QLineEdit::returnPressed, this,
            &TGXDemoEditorForm::AcceptMessageText);
    MessageToolButton = new QToolButton(toolbar);
    MessageToolButton->setObjectName(QStringLiteral("MessageToolButton"));
    MessageToolButton->setText(QStringLiteral("Show Messages"));
    MessageToolButton->setToolTip(QStringLiteral("Record Message lines"));
    MessageToolButton->setCheckable(true);
    toolbar->addWidget(MessageToolButton);
    // The handler listens to clicked rather than toggled, so setChecked from the constructor or
    // UpdateControls doesn't write back to the player.
    connect(MessageToolButton, &QToolButton::clicked, this, [](bool Checked) {
        if (TGXDemoPlayback* player = Player())
            player->SetRecordMessages(Checked);
    });
}

void TGXDemoEditorForm::Place() {
    // At the top right of the picture area, clear of the main window's toolbars and panels.
    QWidget* owner = parentWidget();
    auto* window = qobject_cast<QMainWindow*>(owner);
    // Without a main-window parent that has a central widget, the editor stays where the window
    // system puts it.
    if (!window || !window->centralWidget())
        return;
    const QWidget* area = window->centralWidget();
    const QPoint topRight = area->mapToGlobal(QPoint(area->width(), 0));
    // The editor's frame ends 4 pixels inside the central widget's top right corner.
    move(topRight.x() - frameGeometry().width() - 4, topRight.y() + 4);
}

void TGXDemoEditorForm::AcceptMessageText() {
    const QString text = MessageComboBox->currentText();
    // The match is exact and case-sensitive, so "Hello" and "hello" are kept apart. A new text
    // goes to the top of the list.
    if (MessageComboBox->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        MessageComboBox->insertItem(0, text);
    MessageComboBox->setEditText(text);
}

// ---------------------------------------------------------------------------------------------
// The script and its tabs

namespace {

QString LineText(const std::string& Line, bool Utf8) {
    // A code-page script keeps its bytes as they are.
    return Utf8 ? QString::fromStdString(Line) : QString::fromLatin1(Line);
}

std::string LineBytes(const QString& Line, bool Utf8) {
    // toLatin1 reverses fromLatin1 for every byte value, so unchanged code-page lines are saved
    // byte for byte.
    return Utf8 ? Line.toStdString() : Line.toLatin1().toStdString();
}

} // namespace

void TGXDemoEditorForm::CmNew() {
    FScript.New();
    // New texts are typed in any language.
    FScript.SetUtf8(true);
    ShowScript();
}

void TGXDemoEditorForm::ShowScript() {
    // There is one saved selection per section, and all of them reset to the start whenever the
    // tabs are rebuilt.
    FSelections.assign(static_cast<std::size_t>(FScript.SectionCount()), {});
    // Signals are blocked so that removing and adding tabs doesn't call TabChanged, whose
    // StoreMemo would write the memo into a section while the tabs are being rebuilt.
    const QSignalBlocker quiet(FSectionsTabControl);
    while (FSectionsTabControl->count() > 0)
        FSectionsTabControl->removeTab(0);
    for (int i = 0; i < FScript.SectionCount(); ++i)
        FSectionsTabControl->addTab(QString::fromStdString(FScript.SectionName(i)));
    // Stays 0 unless FindSection sets the index of a section named "Script".
    int script = 0;
    FScript.FindSection("Script", script);
    FSectionsTabControl->setCurrentIndex(script);
    ShowSection(script);
}

QStringList TGXDemoEditorForm::TabNames() const {
    QStringList names;
    for (int i = 0; i < FSectionsTabControl->count(); ++i)
        names << FSectionsTabControl->tabText(i);
    return names;
}

int TGXDemoEditorForm::CurrentTab() const {
    return FSectionsTabControl->currentIndex();
}

void TGXDemoEditorForm::SelectTab(int Index) {
    FSectionsTabControl->setCurrentIndex(Index);
}

void TGXDemoEditorForm::StoreMemo() {
    // Nothing is stored while no valid section is shown, as when FShownTab has just been set to
    // -1.
    if (FShownTab < 0 || FShownTab >= FScript.SectionCount())
        return;
    auto& lines = FScript.SectionLines(FShownTab);
    lines.clear();
    const QString text = FScriptMemo->toPlainText();
    // An empty memo stores no lines rather than one empty line. Otherwise each newline separates
    // two lines, so "a\nb" stores two.
    if (!text.isEmpty())
        for (const QString& line : text.split(QLatin1Char('\n')))
            lines.push_back(LineBytes(line, FScript.Utf8()));
    const QTextCursor cursor = FScriptMemo->textCursor();
    // The selection is kept as a start and a length in characters, which ShowSection restores for
    // this section.
    FSelections[static_cast<std::size_t>(FShownTab)] = {
        cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
}

void TGXDemoEditorForm::TabChanged(int Index) {
    // FShownTab still names the old tab here, so its text is stored before the new tab is loaded.
    StoreMemo();
    ShowSection(Index);
}

void TGXDemoEditorForm::ShowSection(int Index) {
    FShownTab = Index;
    if (Index < 0 || Index >= FScript.SectionCount()) {
        FScriptMemo->clear();
        return;
    }
    QStringList lines;
    for (const std::string& line : FScript.SectionLines(Index))
        lines << LineText(line, FScript.Utf8());
    FScriptMemo->setPlainText(lines.join(QLatin1Char('\n')));
    const TSelection selection = FSelections[static_cast<std::size_t>(Index)];
    QTextCursor cursor = FScriptMemo->textCursor();
    const int end = static_cast<int>(FScriptMemo->toPlainText().size());
    // Both ends are clamped to the new text's length, since a stored selection may lie beyond a
    // section that has since changed.
    cursor.setPosition(std::min(selection.Start, end));
    cursor.setPosition(std::min(selection.Start + selection.Length, end), QTextCursor::KeepAnchor);
    FScriptMemo->setTextCursor(cursor);
}

void TGXDemoEditorForm::CmOpen() {
    const QString file = QFileDialog::getOpenFileName(
        this, QStringLiteral("Open"), GXDemonstration ? GXDemonstration->DemoFolder() : QString(),
        kFilter);
    if (!file.isEmpty())
        OpenFile(file);
}

bool TGXDemoEditorForm::OpenFile(const QString& FileName) {
    const TGXScriptLoadResult loaded = FScript.LoadFromFile(FileName.toStdString());
    // The tabs are rebuilt even when loading fails, showing whatever the script holds after the
    // attempt.
    ShowScript();
    if (!loaded) {
        Say(QStringLiteral("%1 can't be read: %2.")
                .arg(FileName, QString::fromStdString(loaded.Text())));
        return false;
    }
    statusBar()->showMessage(FileName);
    return true;
}

void TGXDemoEditorForm::CmSave() {
    // The memo goes into FScript before the dialog opens, so the dialog proposes FScript's file
    // name with all edits in the script.
    StoreMemo();
    QFileDialog dialog(this, QStringLiteral("Save As"), QString::fromStdString(FScript.FileName()),
                       kFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("dsc"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        SaveFile(dialog.selectedFiles().first());
}

bool TGXDemoEditorForm::SaveFile(const QString& FileName) {
    StoreMemo();
    const TGXFileResult saved = FScript.SaveToFile(FileName.toStdString());
    if (!saved) {
        Say(QStringLiteral("%1 was not saved: %2.")
                .arg(FileName, QString::fromStdString(saved.Text())));
        return false;
    }
    statusBar()->showMessage(FileName);
    return true;
}

void TGXDemoEditorForm::CmAddLanguage() {
    TGXAddLanguageForm form(this);
    if (form.exec() == QDialog::Accepted)
        AddLanguage(form.LangId());
}

void TGXDemoEditorForm::AddLanguage(const QString& Name) {
    const std::string name = Name.trimmed().toStdString();
    if (name.empty())
        return;
    StoreMemo();
    int index = 0;
    // An existing name isn't added twice; its tab is selected instead.
    if (FScript.FindSection(name, index)) {
        SelectTab(index);
        return;
    }
    index = FScript.AddSection(name);
    // The other sections keep what the memo held: their lines are in the script already.
    FShownTab = -1;
    ShowScript();
    SelectTab(index);
}

void TGXDemoEditorForm::CmDeleteLanguage() {
    const int index = CurrentTab();
    // The first two tabs can't be deleted, and UpdateControls disables the action for them as
    // well.
    if (index < 2)
        return;
    FShownTab = -1; // the memo's lines go with the section
    FScript.DeleteSection(index);
    ShowScript();
}

void TGXDemoEditorForm::Say(const QString& Text) const {
    if (GXApplication)
        GXApplication->MessageBox(Text, QStringLiteral("Demo Editor"),
                                  GXMessageBox::OK | GXMessageBox::IconError);
}

// ---------------------------------------------------------------------------------------------
// Playing and recording

bool TGXDemoEditorForm::Idle() const {
    const TGXDemoPlayback* player = Player();
    // FPlaying is checked besides the player's own state, so the editor counts as busy until
    // PlaybackDone has run.
    return player && !player->IsPlaying() && !player->IsRecording() && !FPlaying;
}

void TGXDemoEditorForm::UpdateControls() {
    const bool idle = Idle();
    PlayAction->setEnabled(idle);
    RecordAction->setEnabled(idle);
    StopAction->setEnabled(!idle);
    DeleteLanguageAction->setEnabled(CurrentTab() > 1);
    const TGXDemoPlayback* player = Player();
    // The message box can be edited only while Message lines are being recorded.
    const bool messages = player && player->RecordMessages();
    MessageToolButton->setChecked(messages);
    MessageComboBox->setEnabled(messages);
}

void TGXDemoEditorForm::CmPlay() {
    TGXDemoPlayback* player = Player();
    if (!player || !Idle())
        return;
    StoreMemo();
    // The earlier handlers are kept and still called from the wrappers, so their reactions to a
    // stop or an error go on as before.
    FSaved.Finished = player->OnFinished;
    FSaved.StopQuery = player->OnStopQuery;
    FSaved.Error = player->OnError;
    player->OnFinished = [this] {
        PlaybackDone();
    };
    player->OnStopQuery = [this](bool& Stop) {
        if (FSaved.StopQuery)
            FSaved.StopQuery(Stop);
        // Stop may have been set by the earlier handler; either way a yes ends the editor's run.
        if (Stop)
            PlaybackDone();
    };
    player->OnError = [this](const std::string& Message, bool& Abort, const std::string& Line) {
        if (FSaved.Error)
            FSaved.Error(Message, Abort, Line);
        if (Abort)
            PlaybackDone();
    };
    // FPlaying is set before PlayScript, so any handler that runs during that call meets
    // PlaybackDone with the flag already set.
    FPlaying = true;
    // If PlayScript fails, the handlers go back at once instead of through the queued restore.
    if (!GXDemonstration->PlayScript(FScript)) {
        FPlaying = false;
        player->OnFinished = FSaved.Finished;
        player->OnStopQuery = FSaved.StopQuery;
        player->OnError = FSaved.Error;
        return;
    }
    // The editor stays hidden while the script plays, and PlaybackDone shows it again.
    hide();
}

void TGXDemoEditorForm::PlaybackDone() {
    // Finishing, a stop query and an error can all lead here, and the flag lets only the first
    // call count.
    if (!FPlaying)
        return;
    FPlaying = false;
    // The module restores the title and says the run is over, also after a stop or an error.
    if (FSaved.Finished)
        FSaved.Finished();
    RestoreHandlersLater();
    show();
}

void TGXDemoEditorForm::RestoreHandlersLater() {
    // The player is inside one of the handlers being replaced: they go back once it has
    // returned, also when the editor is gone by then.
    auto saved = std::make_shared<TSavedHandlers>(std::exchange(FSaved, {}));
    QTimer::singleShot(0, GXDemonstration, [saved] {
        TGXDemoPlayback* player = Player();
        if (!player)
            return;
        // A group whose three saved handlers are all empty is left as the player has it. So
        // restoring after playing leaves the record handlers alone, and restoring after recording
        // leaves the play handlers alone.
        if (saved->Finished || saved->StopQuery || saved->Error) {
            player->OnFinished = std::move(saved->Finished);
            player->OnStopQuery = std::move(saved->StopQuery);
            player->OnError = std::move(saved->Error);
        }
        if (saved->RecordStart || saved->RecordStop || saved->RecordLine) {
            player->OnRecordStart = std::move(saved->RecordStart);
            player->OnRecordStop = std::move(saved->RecordStop);
            player->OnRecordLine = std::move(saved->RecordLine);
        }
    });
}

void TGXDemoEditorForm::CmRecord() {
    TGXDemoPlayback* player = Player();
    if (!player || !Idle())
        return;
    StoreMemo();
    // The player records into its own copy, which comes back when recording stops.
    player->SetScript(FScript);
    FSaved.RecordStart = player->OnRecordStart;
    FSaved.RecordStop = player->OnRecordStop;
    FSaved.RecordLine = player->OnRecordLine;
    player->OnRecordStart = [this] {
        RecordStart();
    };
    player->OnRecordStop = [this] {
        RecordStop();
    };
    // Recorded lines aren't shown as they arrive. The whole script is read back from the player in
    // RecordStop.
    player->OnRecordLine = [](int, const std::string&) {
    };
    player->StartRecording(-1);
}

void TGXDemoEditorForm::RecordStart() {
    FRecording = true;
    // The memo is disabled while recording, because RecordStop replaces the script with the
    // player's copy and would discard anything typed meanwhile.
    FScriptMemo->setEnabled(false);
}

void TGXDemoEditorForm::RecordStop() {
    FRecording = false;
    RestoreHandlersLater();
    if (TGXDemoPlayback* player = Player())
        FScript.Assign(player->Script());
    FScriptMemo->setEnabled(true);
    // The current tab is reloaded without StoreMemo, so the memo's old text doesn't overwrite the
    // recorded lines.
    ShowSection(CurrentTab());
}

void TGXDemoEditorForm::CmStop() {
    TGXDemoPlayback* player = Player();
    if (!player)
        return;
    // Playing is checked first. When the player neither plays nor records, Stop does nothing.
    if (player->IsPlaying())
        player->Stop();
    else if (player->IsRecording())
        player->StopRecording();
}

// ---------------------------------------------------------------------------------------------

TGXDemoEditorModule::TGXDemoEditorModule() {
    // Without a main form, no action and no shortcut are made.
    if (!MainForm)
        return;
    // Reached by its keys only: an action of the window works without being shown in a menu.
    DemoEditorMenuItem = new QAction(QStringLiteral("Demo"), MainForm);
    DemoEditorMenuItem->setObjectName(QStringLiteral("DemoEditorMenuItem"));
    DemoEditorMenuItem->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
    // Because the shortcut context is ApplicationShortcut, the keys work from any window of the
    // program.
    DemoEditorMenuItem->setShortcutContext(Qt::ApplicationShortcut);
    MainForm->addAction(DemoEditorMenuItem);
    connect(DemoEditorMenuItem, &QAction::triggered, this, &TGXDemoEditorModule::ShowEditor);
}

TGXDemoEditorModule::~TGXDemoEditorModule() = default;

void TGXDemoEditorModule::ShowEditor() {
    // The editor is created on first use and reused afterwards. Closing only hides it, so its
    // script and tabs are still there when it is shown again.
    if (!FEditor) {
        FEditor = std::make_unique<TGXDemoEditorForm>(MainForm);
        FEditor->Initialize();
    }
    FEditor->show();
    FEditor->raise();
    FEditor->activateWindow();
}
