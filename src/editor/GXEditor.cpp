/*
 * Loads, saves and closes picture documents, and supplies the File and Edit commands, the
 * recent-file list and the stored settings that act on them. TGXEditor owns its documents in a
 * list whose last entry is the current one; ActivateDocument moves a document there, and OpenFile
 * closes the current document before loading another. Each TGXDocument reaches its editor through
 * the global GXEditor and gets its formats from it, so document methods check that pointer before
 * use. A document tells its observers of changes and of closing, most recently added first, and on
 * closing may ask to save and run Save As before the editor removes and frees it. Every successful
 * load or save clears the modified flag, which also marks the history's save point that undo and
 * redo are measured against.
 */
#include "editor/GXEditor.h"

#include "app/GXApplication.h"
#include "app/GXMainForm.h"
#include "app/core/GXCommandLine.h"
#include "app/core/GXLocalizer.h"
#include "editor/GXDialogs.h"
#include "gxl/core/GXSDFReader.h"
#include "gxl/core/GXSDFWriter.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

// Null until a TGXEditor is constructed and again after it is destroyed; document methods treat
// null as having no formats.
TGXEditor* GXEditor = nullptr;

// Identifies the editor's node in the settings stream: LoadSettings enters only a node with this
// id, and SaveSettings writes it.
const TGXGuid TGXEditor::kSettingsGuid =
    TGXGuid::FromString("{C0F4C248-34D7-4014-8116-24BEE9AB5C30}");

namespace {

// The editor node's value holding the history budget in MiB.
constexpr std::uint32_t kHistoryMemoryValue = 2;

// Menu captions read '&' as a mnemonic marker; file names show it as it is.
QString Literal(QString Text) {
    // Example: "Tom & Jerry.png" becomes "Tom && Jerry.png", so the menu shows one ampersand and
    // underlines nothing.
    return Text.replace('&', QLatin1String("&&"));
}

// Looks up the localized text for Id (Default when there is none) and passes Name as its only
// argument.
QString FormatText(int Id, const char* Default, const QString& Name) {
    return QString::fromStdString(FormatLocalString(Id, Default, {Name.toStdString()}));
}

// Lets the window repaint what a closed dialog uncovered before a long load or save.
void FlushPaints() {
    // A null receiver delivers the posted update requests of every object; other posted events
    // stay queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TGXDocument

TGXDocument::TGXDocument() = default;

// data() reads null once the view was deleted elsewhere, and deleting null has no effect.
TGXDocument::~TGXDocument() {
    // The view may already be gone with the main window.
    delete FView.data();
}

// The view is made on first request and kept; later calls return the same widget for as long as
// FView still holds it.
QWidget* TGXDocument::GetView() {
    if (!FView)
        FView = CreateView();
    return FView;
}

// Unlike GetView this never creates a view; View receives the current one or null.
bool TGXDocument::HasView(QWidget*& View) const {
    View = FView;
    return View != nullptr;
}

// Null and already registered observers are ignored, so each observer is told once per
// notification; RemoveObserver of one never added does nothing.
void TGXDocument::AddObserver(IGXDocumentObserver* Observer) {
    if (Observer && std::find(FObservers.begin(), FObservers.end(), Observer) == FObservers.end())
        FObservers.push_back(Observer);
}

void TGXDocument::RemoveObserver(IGXDocumentObserver* Observer) {
    std::erase(FObservers, Observer);
}

// Loading starts from the document's current format id, which LoadDocument may replace with the
// one it used; name and format change only on success. Observers hear of the new content before
// the modified flag (and the history's save point) is cleared. Without an editor or formats
// nothing is loaded.
bool TGXDocument::LoadFromFile(const QString& FileName) {
    TGXDocumentFormats* formats = GXEditor ? GXEditor->GetFormats() : nullptr;
    std::int32_t formatId = FFormatId;
    if (!formats || !formats->LoadDocument(*this, FileName, formatId))
        return false;
    FFormatId = formatId;
    FFileName = FileName;
    Changed();
    SetModified(false);
    return true;
}

// Pending edits are committed and observers told before writing, so the file holds them. GXEditor
// is non-null past the formats check, as the formats came from it. On failure the name and format
// stay as they were.
bool TGXDocument::SaveToFile(const QString& FileName, std::int32_t FormatId) {
    TGXDocumentFormats* formats = GXEditor ? GXEditor->GetFormats() : nullptr;
    if (!formats)
        return false;
    CommitPending();
    NotifyBeforeSave();
    if (!formats->SaveDocument(*this, FileName, FormatId)) {
        // The document stays modified: the user must not believe the work is saved.
        GXEditor->ReportSaveFailure(FileName);
        return false;
    }
    SetModified(false);
    FFileName = FileName;
    FFormatId = FormatId;
    GXEditor->UpdateCaption();
    return true;
}

// SaveAs refuses any document whose format this reports as not writable.
bool TGXDocument::CanSave() {
    TGXDocumentFormats* formats = GXEditor ? GXEditor->GetFormats() : nullptr;
    return formats && formats->CanSave(FFormatId);
}

// An untitled document has no name to write to, so Save does nothing and returns false.
bool TGXDocument::Save() {
    // A demonstration's picture is the program's, not the user's: its file is not written over
    // unasked; the user chooses where the changes go.
    if (FOpenedByDemo)
        return GXEditor && GXEditor->SaveAs(this);
    return !FFileName.isEmpty() && SaveToFile(FFileName, FFormatId);
}

bool TGXDocument::Close() {
    // Sent even when the closing is then refused by the user.
    NotifyClosing();
    TGXEditor* editor = GXEditor;
    bool result = true;
    // Asked only for modified documents not opened by a demonstration, and only when the editor's
    // AskToSave allows it; otherwise changes are dropped without a question.
    if (Modified() && !FOpenedByDemo && editor && editor->AskToSave()) {
        switch (editor->AskSaveChanges(DisplayName())) {
        case GXMessageBox::IdYes:
            // Yes goes through Save As, so a cancelled or failed save keeps the document open.
            result = editor->SaveAs(this);
            break;
        case GXMessageBox::IdNo:
            break;
        // Cancel, or any other answer, keeps the document open and the close refused.
        default:
            result = false;
            break;
        }
    }
    if (result) {
        // Observers hear of the closing while the document still exists and is still in the
        // editor's list.
        NotifyClosed();
        if (editor) {
            // Frees this document: nothing below may touch it.
            editor->RemoveDocument(this);
            editor->UpdateCaption();
        }
    }
    return result;
}

// Most recently added observer is told first.
void TGXDocument::Changed() {
    // A copy: an observer may leave while it is told.
    const std::vector<IGXDocumentObserver*> observers = FObservers;
    for (auto it = observers.rbegin(); it != observers.rend(); ++it)
        (*it)->DocumentChanged(this);
}

void TGXDocument::NotifyClosed() {
    const std::vector<IGXDocumentObserver*> observers = FObservers;
    for (auto it = observers.rbegin(); it != observers.rend(); ++it)
        (*it)->DocumentClosed(this);
}

// Untitled documents show the localized "Untitled"; others their bare file name, e.g.
// "C:/Pics/cat.jpg" shows "cat.jpg".
QString TGXDocument::DisplayName() const {
    if (FFileName.isEmpty())
        return LocalText(74, "Untitled");
    return QFileInfo(FFileName).fileName();
}

// Setting true leaves the history's save point where it was.
void TGXDocument::SetModified(bool Value) {
    FModified = Value;
    // The file now matches what is shown at this history position.
    if (!Value)
        FHistory.MarkSaved();
}

// ---------------------------------------------------------------------------------------------
// TGXEditor

TGXEditor::TGXEditor() {
    // Set first, so documents created from here on find this editor. MainForm is used unchecked,
    // so the main window must exist before the editor does.
    GXEditor = this;
    TMainForm* form = MainForm;

    OpenMenuItem = form->AddMenuItem({}, QKeySequence(Qt::CTRL | Qt::Key_O),
                                     form->FileMenuSeparator, form->FileMenuItem, 1,
                                     TGXNotifyEvent::Bind<&TGXEditor::OpenCommand>(this));
    SaveMenuItem = form->AddMenuItem({}, {}, form->FileMenuSeparator, form->FileMenuItem, 2,
                                     TGXNotifyEvent::Bind<&TGXEditor::SaveAsCommand>(this));
    // Kept for scripts and shortcuts of old; Save As does the saving.
    SaveMenuItem->setVisible(false);
    SaveAsMenuItem = form->AddMenuItem({}, QKeySequence(Qt::CTRL | Qt::Key_S),
                                       form->FileMenuSeparator, form->FileMenuItem, 2,
                                       TGXNotifyEvent::Bind<&TGXEditor::SaveAsCommand>(this));
    // Replaces the single shortcut given at creation, so both Ctrl+S and Ctrl+Shift+S run Save As.
    SaveAsMenuItem->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_S), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)});
    CloseMenuItem = form->AddMenuItem({}, QKeySequence(Qt::CTRL | Qt::Key_W),
                                      form->FileMenuSeparator, form->FileMenuItem, -1,
                                      TGXNotifyEvent::Bind<&TGXEditor::CloseCommand>(this));
    // Ends the recent-files group: AddRecentFile inserts before it when nothing follows the File
    // separator.
    RecentFilesMenuSeparator = form->AddSeparator(form->FileMenuItem, form->ExitMenuItem);

    StandardToolbar = form->AddToolbar(LocalText(162, "Standard"));
    OpenToolButton =
        form->AddToolButton(TGXToolItemKind::Button, StandardToolbar, nullptr, nullptr, {}, 1,
                            TGXNotifyEvent::Bind<&TGXEditor::OpenCommand>(this));
    SaveToolButton =
        form->AddToolButton(TGXToolItemKind::Button, StandardToolbar, nullptr, nullptr, {}, 2,
                            TGXNotifyEvent::Bind<&TGXEditor::SaveAsCommand>(this));

    // The Edit submenu is placed before the View menu.
    EditMenuItem = form->AddSubmenu({}, nullptr, form->ViewMenuItem->menuAction());
    UndoMenuItem = form->AddMenuItem({}, QKeySequence(Qt::CTRL | Qt::Key_Z), nullptr, EditMenuItem,
                                     8, TGXNotifyEvent::Bind<&TGXEditor::UndoCommand>(this));
    UndoAllMenuItem = form->AddMenuItem({}, {}, nullptr, EditMenuItem, -1,
                                        TGXNotifyEvent::Bind<&TGXEditor::UndoAllCommand>(this));
    RedoMenuItem = form->AddMenuItem({}, QKeySequence(Qt::CTRL | Qt::Key_Y), nullptr, EditMenuItem,
                                     9, TGXNotifyEvent::Bind<&TGXEditor::RedoCommand>(this));
    RedoAllMenuItem = form->AddMenuItem({}, {}, nullptr, EditMenuItem, -1,
                                        TGXNotifyEvent::Bind<&TGXEditor::RedoAllCommand>(this));

    EditToolbarSeparator = StandardToolbar->addSeparator();
    UndoToolButton =
        form->AddToolButton(TGXToolItemKind::Button, StandardToolbar, nullptr, nullptr, {}, 8,
                            TGXNotifyEvent::Bind<&TGXEditor::UndoCommand>(this));
    RedoToolButton =
        form->AddToolButton(TGXToolItemKind::Button, StandardToolbar, nullptr, nullptr, {}, 9,
                            TGXNotifyEvent::Bind<&TGXEditor::RedoCommand>(this));

    if (GXApplication)
        GXApplication->SetOnTitleChange(GXMethod<&TGXEditor::UpdateCaption>(this));
    // Closing the main window asks each document in turn (MainWindowCloseQuery).
    form->SetCloseQueryHandler(TGXCloseQueryEvent::Bind<&TGXEditor::MainWindowCloseQuery>(this));
    UpdateCaption();
}

TGXEditor::~TGXEditor() {
    // Detached only while still this editor's, so a handler installed by something else is kept.
    if (MainForm && MainForm->CloseQueryHandler().Instance() == this)
        MainForm->SetCloseQueryHandler({});
    if (GXApplication)
        GXApplication->SetOnTitleChange({});
    // Documents, and the views they delete, go while GXEditor still points here.
    FDocuments.clear();
    if (GXEditor == this)
        GXEditor = nullptr;
}

void TGXEditor::Localize() {
    const QString more = QStringLiteral("...");
    // Items that open a dialog get "..." after their caption.
    OpenMenuItem->setText(LocalText(12, "&Open") + more);
    SaveMenuItem->setText(LocalText(15, "&Save"));
    SaveAsMenuItem->setText(LocalText(16, "Save &As") + more);
    CloseMenuItem->setText(LocalText(13, "&Close"));
    StandardToolbar->setWindowTitle(LocalText(162, "Standard"));
    OpenToolButton->setText(LocalText(12, "&Open"));
    OpenToolButton->setToolTip(LocalPlainText(12, "&Open"));
    SaveToolButton->setText(LocalText(16, "Save &As"));
    SaveToolButton->setToolTip(LocalPlainText(16, "Save &As"));
    EditMenuItem->setTitle(LocalText(24, "&Edit"));
    UndoMenuItem->setText(LocalText(25, "&Undo"));
    UndoAllMenuItem->setText(LocalText(168, "Undo &All"));
    RedoMenuItem->setText(LocalText(26, "&Redo"));
    RedoAllMenuItem->setText(LocalText(169, "Redo A&ll"));
    UndoToolButton->setText(LocalText(25, "&Undo"));
    UndoToolButton->setToolTip(LocalPlainText(25, "&Undo"));
    RedoToolButton->setText(LocalText(26, "&Redo"));
    RedoToolButton->setToolTip(LocalPlainText(26, "&Redo"));
    UpdateCaption();
}

void TGXEditor::LoadSettings(TGXSDFReader& Reader) {
    // Without the editor node the current settings stay as they are.
    if (!Reader.EnterNode(1, kSettingsGuid))
        return;
    std::int32_t historyMiB = FHistoryMemoryMiB;
    // A missing value leaves the current budget, which SetHistoryMemoryMiB then clamps and
    // applies.
    Reader.ReadInteger(kHistoryMemoryValue, historyMiB);
    SetHistoryMemoryMiB(historyMiB);
    if (Reader.EnterNode(1)) {
        std::int32_t count = 0;
        Reader.ReadInteger(0, count);
        // A damaged or foreign count reads no more names than the list keeps.
        count = std::clamp(count, std::int32_t{0}, FMaxRecentFiles);
        // Read from the highest id down: each AddRecentFile puts its name on top, so id 1 ends
        // first, e.g. count 3 adds names 3, 2, 1 and gives the list 1, 2, 3, the order
        // SaveSettings wrote. Empty names are skipped.
        for (std::int32_t id = count; id >= 1; --id) {
            std::u16string name;
            if (Reader.ReadString(static_cast<std::uint32_t>(id), name) && !name.empty())
                AddRecentFile(QString::fromStdU16String(name));
        }
        Reader.LeaveNode();
    }
    Reader.LeaveNode();
}

void TGXEditor::SaveSettings(TGXSDFWriter& Writer) {
    // The editor node holds the history budget and one child node with the recent-file names as
    // ids 1 to n, most recent first.
    Writer.BeginNode(1, kSettingsGuid);
    Writer.WriteInteger(kHistoryMemoryValue, FHistoryMemoryMiB);
    Writer.BeginNode(1, static_cast<std::int32_t>(FRecentFiles.size()));
    for (qsizetype i = 0; i < FRecentFiles.size(); ++i)
        Writer.WriteString(static_cast<std::uint32_t>(i + 1), FRecentFiles[i].toStdU16String());
    Writer.EndNode();
    Writer.EndNode();
}

void TGXEditor::SetHistoryMemoryMiB(std::int32_t Value) {
    // Clamped, then applied at once to the history of every open document.
    FHistoryMemoryMiB = std::clamp(Value, kMinHistoryMemoryMiB, kMaxHistoryMemoryMiB);
    for (const auto& document : FDocuments)
        document->History().SetMemoryLimit(HistoryMemoryLimit());
}

std::size_t TGXEditor::HistoryMemoryLimit() const {
    // MiB to bytes: the shift multiplies by 1,048,576, e.g. 64 gives 67,108,864; the cast comes
    // first so the shift is done in size_t.
    return static_cast<std::size_t>(FHistoryMemoryMiB) << 20;
}

void TGXEditor::Start() {
    std::vector<std::string> arguments;
    // The first argument is the program itself; GXParseCommandLine separates files from options,
    // and only the first file is opened.
    for (const QString& argument : QCoreApplication::arguments().mid(1))
        arguments.push_back(argument.toStdString());
    QStringList files;
    for (const std::string& file : GXParseCommandLine(arguments).Files)
        files << QString::fromStdString(file);
    OpenCommandLineFile(files);
}

void TGXEditor::OpenCommandLineFile(const QStringList& Arguments) {
    // Options are not files. Anything else is tried, so that a missing or unreadable file (or a
    // pipe, device or folder in its place) is reported as File > Open reports it.
    if (Arguments.isEmpty() || Arguments.front().startsWith(QLatin1Char('-')))
        return;
    TGXDocument* document = nullptr;
    // Opened as if through File > Open, so it also joins the recent files.
    OpenFile(Arguments.front(), document, true);
}

void TGXEditor::UpdateControls() {
    TGXDocument* document = CurrentDocument();
    // Save only with unsaved changes; Save As and Close whenever there is a document.
    SaveMenuItem->setEnabled(document && document->Modified());
    SaveAsMenuItem->setEnabled(document != nullptr);
    SaveToolButton->setEnabled(document != nullptr);
    CloseMenuItem->setEnabled(document != nullptr);
    UpdateUndoCommands();
    // Every change, undo and save passes through here before the window waits again.
    if (const bool modified = document && document->Modified();
        MainForm && MainForm->isWindowModified() != modified)
        MainForm->setWindowModified(modified);
}

void TGXEditor::UpdateUndoCommands() {
    // Turning undo off or blocking it disables every undo and redo control; Undo All and Redo All
    // follow Undo and Redo.
    const bool offered = FUndoEnabled && !FUndoBlocked;
    const bool canUndo = offered && CanUndo();
    const bool canRedo = offered && CanRedo();
    UndoMenuItem->setEnabled(canUndo);
    UndoAllMenuItem->setEnabled(canUndo);
    UndoToolButton->setEnabled(canUndo);
    RedoMenuItem->setEnabled(canRedo);
    RedoAllMenuItem->setEnabled(canRedo);
    RedoToolButton->setEnabled(canRedo);
}

void TGXEditor::ActivateDocument(TGXDocument* Document) {
    // Moving the document to the end makes it current; the others keep their order, e.g. A, B, C
    // with A activated gives B, C, A. A document not in the list changes nothing but the caption.
    const auto it = std::find_if(FDocuments.begin(), FDocuments.end(),
                                 [Document](const auto& d) { return d.get() == Document; });
    if (it != FDocuments.end())
        std::rotate(it, it + 1, FDocuments.end());
    UpdateCaption();
}

void TGXEditor::UpdateCaption() {
    if (!MainForm)
        return;
    const QString title = GXApplication ? GXApplication->GetTitle() : QString();
    const TGXDocument* document = CurrentDocument();
    // "[*]" is where the window shows its unsaved-changes mark.
    MainForm->setWindowTitle(document ? document->DisplayName() + QStringLiteral("[*] - ") + title
                                      : title);
    MainForm->setWindowModified(document && document->Modified());
}

void TGXEditor::RemoveDocument(TGXDocument* Document) {
    // Erasing the owning pointer destroys the document.
    std::erase_if(FDocuments, [Document](const auto& d) { return d.get() == Document; });
}

TGXCommandHistoryList* TGXEditor::GetHistory() {
    TGXDocument* document = CurrentDocument();
    // Null when undo is off or no document is open, which makes every undo and redo call below do
    // nothing.
    return FUndoEnabled && document ? &document->History() : nullptr;
}

bool TGXEditor::CreateView(TGXDocument* Document, QWidget*& View) {
    View = nullptr;
    if (!Document)
        return false;
    View = Document->GetView();
    // Adding to the layout reparents the view into the workspace; the document's destructor still
    // deletes it.
    if (View && MainForm && MainForm->centralWidget()) {
        // Inside the workspace, which shows again when the view is deleted.
        QWidget* workspace = MainForm->centralWidget();
        if (!workspace->layout()) {
            // Made on first use with no margins, so the view fills the workspace.
            auto* layout = new QVBoxLayout(workspace);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        workspace->layout()->addWidget(View);
        View->show();
    }
    return View != nullptr;
}

bool TGXEditor::ChooseOpenFile(QString& FileName) {
    TGXDocumentFormats* formats = GetFormats();
    if (!formats)
        return false;
    // GXCreateOwned's pointer is owned here, so the dialog goes when this method returns.
    std::unique_ptr<TGXOpenDialog> dialog(GXCreateOwned<TGXOpenDialog>(MainForm, formats));
    // Beside the open picture (a demonstration's lies in the program's own folder).
    if (const TGXDocument* current = CurrentDocument(); current && !current->OpenedByDemo())
        dialog->StartIn(QFileInfo(current->FileName()).absoluteFilePath());
    if (!dialog->Execute())
        return false;
    FileName = dialog->FileName();
    return !FileName.isEmpty();
}

bool TGXEditor::ExecuteOpenDialog() {
    QString fileName;
    if (!ChooseOpenFile(fileName))
        return false;
    // Repaints what the dialog covered before a possibly long load.
    FlushPaints();
    TGXDocument* document = nullptr;
    return OpenFile(fileName, document, true);
}

bool TGXEditor::ChooseSaveFile(TGXDocument* Document, QString& FileName,
                               TGXFileFormatInfo& Format) {
    TGXDocumentFormats* formats = GetFormats();
    if (!formats)
        return false;
    TGXFileFormatArray list;
    formats->GetSaveFormats(list);
    std::unique_ptr<TGXSaveDialog> dialog(GXCreateOwned<TGXSaveDialog>(MainForm, formats));
    // An untitled document keeps the dialog's own starting folder and an empty name.
    if (!Document->FileName().isEmpty()) {
        const QFileInfo file(Document->FileName());
        // A demonstration's picture lies in the program's own folder: it goes elsewhere.
        dialog->StartIn(Document->OpenedByDemo() ? QString() : file.absoluteFilePath());
        // The name without its last extension, e.g. "photo.v2.jpg" gives "photo.v2"; the extension
        // follows the chosen format.
        dialog->selectFile(file.completeBaseName());
    }
    // The document's own format is preselected when it can be saved; otherwise the dialog's
    // default filter stays.
    const std::int32_t index = IndexOfFormatId(list, Document->FormatId());
    if (index >= 0)
        dialog->SetFilterIndex(index);
    // Captures the document by pointer; the dialog, and with it this function, is gone when the
    // method returns.
    dialog->SetNoteSource([formats, Document](std::int32_t FormatId) {
        return formats->SaveNote(*Document, FormatId);
    });
    if (!dialog->Execute())
        return false;
    const std::int32_t chosen = dialog->FilterIndex();
    // A filter outside the save list, such as -1 when none is selected, counts as a cancelled
    // choice.
    if (chosen < 0 || chosen >= static_cast<std::int32_t>(list.size()))
        return false;
    FileName = dialog->FileName();
    Format = list[static_cast<std::size_t>(chosen)];
    return !FileName.isEmpty();
}

bool TGXEditor::SaveAs(TGXDocument* Document) {
    if (!Document || !Document->CanSave())
        return false;
    QString fileName;
    TGXFileFormatInfo format;
    if (!ChooseSaveFile(Document, fileName, format))
        return false;
    FlushPaints();
    // A typed extension of a known format decides the format; otherwise the chosen entry's
    // extension is added. Asked here, once, for the name finally written.
    if (TGXDocumentFormats* formats = GetFormats()) {
        TGXFileFormatArray list;
        formats->GetSaveFormats(list);
        std::int32_t index = IndexOfFormatId(list, format.Id);
        // GXResolveSaveName may change both the name and the index it is given; with the index at
        // -1 the format from the dialog stays.
        fileName = QString::fromStdString(GXResolveSaveName(fileName.toStdString(), list, index));
        if (index >= 0)
            format = list[static_cast<std::size_t>(index)];
    }
    // Anything but Yes cancels, including the No given when there is no application object.
    if (QFileInfo::exists(fileName) && AskOverwrite(fileName) != GXMessageBox::IdYes)
        return false;
    return Document->SaveToFile(fileName, format.Id);
}

int TGXEditor::AskSaveChanges(const QString& Name) {
    // Without an application object the answer is Cancel, so a closing document stays open.
    if (!GXApplication)
        return GXMessageBox::IdCancel;
    return GXApplication->MessageBox(
        FormatText(94, "Do you want to save the changes to \"%s\"?", Name),
        GXMessageBox::YesNoCancel | GXMessageBox::IconQuestion);
}

int TGXEditor::AskOverwrite(const QString& Name) {
    // Without an application object the answer is No, so SaveAs writes nothing over an existing
    // file.
    if (!GXApplication)
        return GXMessageBox::IdNo;
    return GXApplication->MessageBox(
        FormatText(164, "The file \"%s\" already exists. Do you want to replace it?", Name),
        GXMessageBox::YesNo | GXMessageBox::IconQuestion);
}

void TGXEditor::MainWindowCloseQuery(QObject*, bool& CanClose) {
    // Last first; each Close removes its document from the list.
    for (int i = DocumentCount() - 1; i >= 0; --i) {
        // Skips indices made stale when earlier closes removed more than one document. With no
        // documents CanClose is left as it was.
        if (i >= DocumentCount())
            continue;
        CanClose = Documents(i)->Close();
        if (!CanClose)
            return;
    }
}

IGXDemoRegistry* TGXEditor::Demonstrations() const {
    // Null without an application object or when no demonstration registry is registered.
    return GXApplication ? GXApplication->FindInterface<IGXDemoRegistry>() : nullptr;
}

IGXScriptRecorder* TGXEditor::Recorder() const {
    IGXDemoRegistry* demonstrations = Demonstrations();
    return demonstrations ? demonstrations->ActiveRecorder() : nullptr;
}

void TGXEditor::RecordCommand(const QString& Name) {
    IGXScriptRecorder* recorder = Recorder();
    if (!recorder)
        return;
    // Each command becomes up to three script lines: a mouse move to it, a message line when the
    // recorder records messages, then the command's name.
    recorder->InsertLine(QStringLiteral("MouseCurvedMove ") + Name);
    if (recorder->RecordMessages())
        recorder->InsertLine(QStringLiteral("Message \"%1\"").arg(Name));
    recorder->InsertLine(Name);
}

void TGXEditor::AddToRecentFiles(TGXDocument* Document) {
    // A demonstration's picture is none of the user's files.
    if (Document && !Document->OpenedByDemo() && !Document->FileName().isEmpty())
        AddRecentFile(Document->FileName());
}

void TGXEditor::EnterPluginMode(bool Value) {
    // Only the first call has an effect; later calls return at once whatever Value they pass.
    if (FPluginMode)
        return;
    OpenToolButton->setVisible(false);
    SaveToolButton->setVisible(false);
    EditToolbarSeparator->setVisible(false);
    // The host's picture is closed with Cancel, whose key this was.
    CloseMenuItem->setShortcut({});
    FPluginMode = Value;
    // Until the picture has really been written back, the host is told it was cancelled.
    if (GXApplication)
        GXApplication->SetExitCode(-1);
}

// The current document is closed first; if the user refuses, nothing is loaded. A failed load
// after that leaves no document open and Document null.
bool TGXEditor::OpenFile(const QString& FileName, TGXDocument*& Document, bool AddToRecent) {
    Document = nullptr;
    if (!CloseCurrent())
        return false;
    std::unique_ptr<TGXDocument> document = NewDocument();
    if (!document || !document->LoadFromFile(FileName) ||
        !AdoptDocument(std::move(document), Document)) {
        ReportOpenFailure(FileName);
        return false;
    }
    if (AddToRecent)
        AddToRecentFiles(Document);
    return true;
}

std::unique_ptr<TGXDocument> TGXEditor::NewDocument() {
    std::unique_ptr<TGXDocument> document = CreateDocument();
    // New documents get the current budget; later changes reach them through SetHistoryMemoryMiB.
    if (document)
        document->History().SetMemoryLimit(HistoryMemoryLimit());
    return document;
}

// On failure the document is destroyed with its owning pointer and Result stays null.
bool TGXEditor::AdoptDocument(std::unique_ptr<TGXDocument> Document, TGXDocument*& Result) {
    Result = nullptr;
    QWidget* view = nullptr;
    if (!Document || !CreateView(Document.get(), view))
        return false;
    Result = Document.get();
    FDocuments.push_back(std::move(Document));
    ActivateDocument(Result);
    // Observers hear of the opening after the document has become current.
    Result->NotifyOpened();
    return true;
}

namespace {

// The message with the formats' reason below it, when they gave one.
void ShowFileError(const QString& Message, const QString& Reason) {
    if (!GXApplication)
        return;
    // The formats' reason goes under a blank line, e.g. the message, "\n\n", then the reason.
    GXApplication->MessageBox(Reason.isEmpty() ? Message
                                               : Message + QStringLiteral("\n\n") + Reason,
                              GXMessageBox::OK | GXMessageBox::IconError);
}

} // namespace

void TGXEditor::ReportOpenFailure(const QString& FileName) {
    TGXDocumentFormats* formats = GetFormats();
    ShowFileError(FormatText(1030, "The file \"%s\" cannot be opened.", FileName),
                  formats ? formats->LastError() : QString());
}

void TGXEditor::ReportSaveFailure(const QString& FileName) {
    TGXDocumentFormats* formats = GetFormats();
    // An empty LastError means no failure to report; without formats the message is shown with no
    // reason.
    if (formats && formats->LastError().isEmpty())
        return; // the user cancelled a question on the way
    ShowFileError(FormatText(1031, "The file \"%s\" cannot be saved.", FileName),
                  formats ? formats->LastError() : QString());
}

bool TGXEditor::CanUndo() {
    TGXCommandHistoryList* history = GetHistory();
    return history && history->CanUndo();
}

bool TGXEditor::CanRedo() {
    TGXCommandHistoryList* history = GetHistory();
    return history && history->CanRedo();
}

void TGXEditor::Undo() {
    if (TGXCommandHistoryList* history = GetHistory())
        history->Undo();
}

void TGXEditor::Redo() {
    if (TGXCommandHistoryList* history = GetHistory())
        history->Redo();
}

void TGXEditor::OpenCommand(QObject*) {
    // In plugin mode Open and Save As do nothing; their tool buttons are hidden too.
    if (!FPluginMode)
        ExecuteOpenDialog();
}

void TGXEditor::CloseCommand(QObject*) {
    if (TGXDocument* document = CurrentDocument())
        document->Close();
}

void TGXEditor::SaveAsCommand(QObject*) {
    if (TGXDocument* document = CurrentDocument(); document && !FPluginMode)
        SaveAs(document);
}

// The modified flag follows the history position (against the save point), so no command
// here sets it.
void TGXEditor::UndoCommand(QObject*) {
    // Only an undo that really happened is recorded; Undo All and Redo All record nothing.
    if (!CanUndo())
        return;
    Undo();
    RecordCommand(QStringLiteral("Undo"));
}

void TGXEditor::RedoCommand(QObject*) {
    if (!CanRedo())
        return;
    Redo();
    RecordCommand(QStringLiteral("Redo"));
}

void TGXEditor::UndoAllCommand(QObject*) {
    // Checked before each step, so the loop ends at the history's first entry or when undo becomes
    // unavailable.
    while (CanUndo())
        Undo();
}

void TGXEditor::RedoAllCommand(QObject*) {
    while (CanRedo())
        Redo();
}

void TGXEditor::RecentFileClick(QObject* Sender) {
    // Sender is the recent-file action that was clicked; anything else is ignored.
    auto* item = qobject_cast<QAction*>(Sender);
    if (!item)
        return;
    // The path travels in the item's data: captions carry numbers and doubled '&'.
    TGXDocument* document = nullptr;
    OpenFile(item->data().toString(), document, true);
}

TGXDocument* TGXEditor::CurrentDocument() const {
    // The last entry is the current document; null when none is open.
    return FDocuments.empty() ? nullptr : FDocuments.back().get();
}

bool TGXEditor::GetCurrentView(QWidget*& View) const {
    View = nullptr;
    const TGXDocument* document = CurrentDocument();
    return document && document->HasView(View);
}

bool TGXEditor::CloseCurrent() {
    TGXDocument* document = CurrentDocument();
    // True when no document is open, so opening can go ahead.
    return !document || document->Close();
}

void TGXEditor::AddRecentFile(const QString& FileName) {
    if (FileName.isEmpty())
        return;
    // Exact comparison: names differing only in case are distinct files here.
    const qsizetype index = FRecentFiles.indexOf(FileName);
    // A new name goes on top and the list is trimmed to FMaxRecentFiles; a known name only moves
    // to the top.
    if (index < 0) {
        FRecentFiles.prepend(FileName);
        while (FRecentFiles.size() > FMaxRecentFiles)
            FRecentFiles.removeLast();
    } else {
        FRecentFiles.move(index, 0);
    }

    if (MainForm) {
        // Menu items are only ever added, one per name, never removed; without a main window none
        // are made.
        while (FRecentFileItems.size() < static_cast<std::size_t>(FRecentFiles.size())) {
            // Directly after the File separator.
            const QList<QAction*> items = MainForm->FileMenuItem->actions();
            const qsizetype separator = items.indexOf(MainForm->FileMenuSeparator);
            // Placed directly after the File separator, before the previous first recent item,
            // else before the recent-files separator; inserting at the vector's front keeps its
            // order the same as the menu's.
            QAction* before = separator >= 0 && separator + 1 < items.size()
                                  ? items[separator + 1]
                                  : RecentFilesMenuSeparator;
            QAction* item =
                MainForm->AddMenuItem({}, {}, before, MainForm->FileMenuItem, -1,
                                      TGXNotifyEvent::Bind<&TGXEditor::RecentFileClick>(this));
            FRecentFileItems.insert(FRecentFileItems.begin(), item);
        }
    }
    // Every caption and path is rewritten from the list, so item i always shows name i.
    for (std::size_t i = 0; i < FRecentFileItems.size(); ++i) {
        const QString& name = FRecentFiles[static_cast<qsizetype>(i)];
        // Example: the second name "C:/a&b.png" reads "&2 C:/a&&b.png", its number underlined as
        // the mnemonic.
        FRecentFileItems[i]->setText(QStringLiteral("&%1 ").arg(i + 1) + Literal(name));
        FRecentFileItems[i]->setData(name);
    }
}
