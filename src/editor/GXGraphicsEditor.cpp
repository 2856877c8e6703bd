/*
 * The photo-editing module built on the generic editor. The constructor adds the folder-stepping
 * buttons, the zoom commands, the Import submenu with its scanner list, the status panels and the
 * load/save progress, and routes dropped files to OpenFile. After a successful open the folder is
 * listed for Previous/Next and a script line may be recorded; CreateView connects each new view to
 * the status panels, the zoom and every graphics tool. Plug-in mode starts when an exchange-format
 * document is activated: the File menu and folder buttons give way to OK and Cancel, SaveAs
 * becomes WriteBack, and the application exit code tells the host whether the picture came back.
 * SaveCurrentAs swaps FSaveFailuresShown and the formats' quality query for the length of one save
 * and then restores both.
 */
#include "editor/GXGraphicsEditor.h"

#include "app/GXApplication.h"
#include "app/GXMainForm.h"
#include "app/core/GXLocalizer.h"
#include "demo/core/GXScriptQuoting.h"
#include "editor/GXEditorToolHost.h"
#include "editor/GXGraphicsDocument.h"
#include "editor/GXGraphicsTool.h"
#include "editor/GXGraphicsView.h"
#include "editor/GXScanDialog.h"
#include "editor/GXScannerMenu.h"
#include "editor/GXScrollTool.h"
#include "editor/GXStatusPanels.h"
#include "editor/GXZoomCommands.h"
#include "editor/core/GXExchangeFile.h"
#include "gxl/core/GXSDFReader.h"
#include "gxl/core/GXSDFWriter.h"
#include "gxl/imaging/GXGPUtils.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>

// Identifies this editor's own node (node id 1) in the settings stream, shared by LoadSettings and
// SaveSettings.
const TGXGuid TGXGraphicsEditor::kSettingsGuid =
    TGXGuid::FromString("{E1195915-FFAE-4A56-B331-F4567336FF25}");

// Null when GXEditor is null or is some other kind of editor, because dynamic_cast yields null in
// both cases.
TGXGraphicsEditor* GXGraphicsEditor() {
    return dynamic_cast<TGXGraphicsEditor*>(GXEditor);
}

namespace {

// The settings value holding the JPEG quality.
constexpr std::uint32_t kJpegQualityValue = 1;

} // namespace

// ---------------------------------------------------------------------------------------------
// TGXGraphicsEditor

TGXGraphicsEditor::TGXGraphicsEditor() : FToolHost(std::make_unique<TGXEditorToolHost>(*this)) {
    // Comes first in the constructor, so the codecs are set up before anything here can decode a
    // picture.
    GXInitializeCodecs();
    TMainForm* form = MainForm;

    // Both folder buttons are inserted before SaveToolButton; their text and tooltips are left
    // empty here and are filled in by Localize.
    PrevImageButton =
        form->AddToolButton(TGXToolItemKind::Button, StandardToolbar, nullptr, SaveToolButton, {},
                            form->AddGlyph(QStringLiteral("PrevImage")),
                            TGXNotifyEvent::Bind<&TGXGraphicsEditor::PrevImageCommand>(this));
    NextImageButton =
        form->AddToolButton(TGXToolItemKind::Button, StandardToolbar, nullptr, SaveToolButton, {},
                            form->AddGlyph(QStringLiteral("NextImage")),
                            TGXNotifyEvent::Bind<&TGXGraphicsEditor::NextImageCommand>(this));
    PrevImageButton->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp));
    NextImageButton->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown));

    FZoom = std::make_unique<TGXZoomCommands>(*this);

    // The separator and the Import submenu both go before FileMenuSeparator in the File menu; the
    // submenu's title comes from Localize.
    CloseMenuSeparator = form->AddSeparator(form->FileMenuItem, form->FileMenuSeparator);
    ImportSubmenu = form->AddSubmenu({}, form->FileMenuItem, form->FileMenuSeparator);
    // Picking a device in the scanner menu calls ImportFromScanner with that device's name.
    FScannerMenu = std::make_unique<TGXScannerMenu>(
        *ImportSubmenu, [this](const std::string& Device) { ImportFromScanner(Device); });
    FStatus = std::make_unique<TGXStatusPanels>(*form->StatusBar);
    // FFormats keeps only a pointer to this progress object; TProgressRun in the formats code
    // calls Begin, Show and End on it around each load and save.
    FLoadSaveProgress = std::make_unique<TGXStatusProgress>(*FStatus->Progress);
    FFormats.SetProgressDisplay(FLoadSaveProgress.get());

    // The handler is bound to this object, which is why the destructor clears it again.
    form->SetDroppedFileHandler(TGXFileEvent::Bind<&TGXGraphicsEditor::OpenDroppedFile>(this));
    GXApplication->CreateModule(FScrollTool);
}

IGXProgressDisplay& TGXGraphicsEditor::ProgressDisplay() {
    return *FLoadSaveProgress;
}

// MainForm is checked first, so the handler is cleared only while the main form still exists.
TGXGraphicsEditor::~TGXGraphicsEditor() {
    if (MainForm)
        MainForm->SetDroppedFileHandler({});
}

// OK and Cancel exist only after EnterPluginMode has created them, hence the check. Their tooltips
// append the primary shortcut in native text, for example "OK (Ctrl+Return)".
void TGXGraphicsEditor::Localize() {
    TGXEditor::Localize();
    FZoom->Localize();
    ImportSubmenu->setTitle(LocalText(17, "&Import"));
    PrevImageButton->setToolTip(LocalText(2104, "Previous Image in Folder"));
    PrevImageButton->setText(PrevImageButton->toolTip());
    NextImageButton->setToolTip(LocalText(2105, "Next Image in Folder"));
    NextImageButton->setText(NextImageButton->toolTip());
    if (OkButton) {
        OkButton->setText(LocalText(1, "OK"));
        OkButton->setToolTip(OkButton->text() + QStringLiteral(" (") +
                             OkButton->shortcut().toString(QKeySequence::NativeText) + ')');
        CancelButton->setText(LocalText(2, "Cancel"));
        CancelButton->setToolTip(CancelButton->text() + QStringLiteral(" (") +
                                 CancelButton->shortcut().toString(QKeySequence::NativeText) + ')');
    }
}

// Returns without change when the node is missing. Whatever value is read passes through
// SetJpegQuality's clamp, so a stored 150 becomes 100. LeaveNode is reached only after EnterNode
// has succeeded.
void TGXGraphicsEditor::LoadSettings(TGXSDFReader& Reader) {
    TGXEditor::LoadSettings(Reader);
    if (!Reader.EnterNode(1, kSettingsGuid))
        return;
    std::int32_t quality = FFormats.JpegQuality();
    Reader.ReadInteger(kJpegQualityValue, quality);
    FFormats.SetJpegQuality(quality);
    Reader.LeaveNode();
}

// Writes the same node id, GUID and value id that LoadSettings reads.
void TGXGraphicsEditor::SaveSettings(TGXSDFWriter& Writer) {
    TGXEditor::SaveSettings(Writer);
    Writer.BeginNode(1, kSettingsGuid);
    Writer.WriteInteger(kJpegQualityValue, FFormats.JpegQuality());
    Writer.EndNode();
}

// With no document open the status fields are emptied. Each folder button needs both an open
// document and a neighbouring picture in the listed folder.
void TGXGraphicsEditor::UpdateControls() {
    TGXEditor::UpdateControls();
    const bool open = CurrentDocument() != nullptr;
    if (!open)
        FStatus->Clear();
    FZoom->UpdateControls(open);
    PrevImageButton->setEnabled(open && FFolder.HasPrevious());
    NextImageButton->setEnabled(open && FFolder.HasNext());
}

std::unique_ptr<TGXDocument> TGXGraphicsEditor::CreateDocument() {
    return std::make_unique<TGXGraphicsDocument>();
}

// The static_cast assumes the base class created a TGXGraphicsView. The tools are attached before
// the current tool is activated, so the tool activates against this view. The view is fitted
// before it is made visible.
bool TGXGraphicsEditor::CreateView(TGXDocument* Document, QWidget*& View) {
    if (!TGXEditor::CreateView(Document, View))
        return false;
    auto* view = static_cast<TGXGraphicsView*>(View);
    connect(view, &TGXGraphicsView::ImageSizeChanged, this,
            [this](std::int32_t Width, std::int32_t Height) { FStatus->SetSize(Width, Height); });
    connect(view, &TGXGraphicsView::PointerMoved, this,
            [this](const TGXPoint& Point, const TBGRPixel& Colour) {
                FStatus->SetPointer(Point, Colour);
            });
    connect(view, &TGXGraphicsView::PointerLeft, this, [this] { FStatus->ClearPointer(); });
    FZoom->AttachView(*view);
    GXForEachGraphicsTool([view](TGXGraphicsTool& Tool) { Tool.AttachView(view); });
    FZoom->FitToView(view);
    if (TGXGraphicsTool* tool = FTools.CurrentTool())
        tool->Activate();
    view->DocumentView().SetVisible(true);
    view->ImageChanged();
    return true;
}

// The exit code is set to -1 before the open is attempted, so a load failure or a close without
// write-back reports cancel to the host. Exchange files are allowed only for the length of this
// call; any other route into LoadPicture refuses them.
void TGXGraphicsEditor::OpenCommandLineFile(const QStringList& Arguments) {
    // A host that handed us an exchange file learns "written back" only from a write-back: a
    // file it can't be read from ends the program with the cancel status, whatever follows.
    if (!Arguments.isEmpty() && GXHasExchangeSignature(Arguments.front().toStdString()) &&
        GXApplication)
        GXApplication->SetExitCode(-1);
    FFormats.SetExchangeAllowed(true);
    TGXEditor::OpenCommandLineFile(Arguments);
    FFormats.SetExchangeAllowed(false);
}

// The incompleteness warning uses FFormats' flag from this load. A successful open without a
// current view skips listing the folder and recording.
bool TGXGraphicsEditor::OpenFile(const QString& FileName, TGXDocument*& Document,
                                 bool AddToRecent) {
    if (!TGXEditor::OpenFile(FileName, Document, AddToRecent))
        return false;
    if (FFormats.LastPictureIncomplete() && GXApplication)
        GXApplication->MessageBox(
            QString::fromStdString(FormatLocalString(
                1032,
                "The picture \"%s\" is incomplete: part of its data is missing or damaged. What "
                "could be read is shown.",
                {FileName.toStdString()})),
            GXMessageBox::OK | GXMessageBox::IconWarning);
    TGXGraphicsView* view = CurrentView();
    if (!view)
        return true;
    // The view was fitted when it was made.
    FFolder.List(FileName);
    // Recording happens only when the file name can be quoted; otherwise none of the three lines
    // is written. The last line holds the quoted name and the view's device width and height.
    if (IGXScriptRecorder* recorder = Recorder()) {
        const auto name = GXQuoteScriptString(QFileInfo(FileName).fileName().toStdString());
        if (name) {
            recorder->InsertLine(QStringLiteral("MouseCurvedMove Open"));
            if (recorder->RecordMessages())
                recorder->InsertLine(QStringLiteral("Message \"Open Image\""));
            recorder->InsertLine(QStringLiteral("ImageOpen %1, %2, %3")
                                     .arg(QString::fromStdString(*name))
                                     .arg(view->DeviceBounds().Width())
                                     .arg(view->DeviceBounds().Height()));
        }
    }
    return true;
}

// There are three cases. During SaveCurrentAs nothing is shown, because the reason goes back to
// the caller. Outside plug-in mode the base class reports the failure. In plug-in mode a
// write-back message is shown, with FFormats.LastError appended after a blank line when it is not
// empty.
void TGXGraphicsEditor::ReportSaveFailure(const QString& FileName) {
    if (!FSaveFailuresShown)
        return;
    if (!FPluginMode) {
        TGXEditor::ReportSaveFailure(FileName);
        return;
    }
    // The host must not be told the picture came back when it did not.
    if (!GXApplication)
        return;
    QString text = QStringLiteral("The picture could not be written back to \"%1\".").arg(FileName);
    if (!FFormats.LastError().isEmpty())
        text += QStringLiteral("\n\n") + FFormats.LastError();
    GXApplication->MessageBox(text, GXMessageBox::OK | GXMessageBox::IconError);
}

// Undo is blocked while an operation is still in progress on the current graphics document;
// CanRedo applies the same rule.
bool TGXGraphicsEditor::CanUndo() {
    const TGXGraphicsDocument* document = CurrentGraphicsDocument();
    return !(document && document->OperationActive()) && TGXEditor::CanUndo();
}

bool TGXGraphicsEditor::CanRedo() {
    const TGXGraphicsDocument* document = CurrentGraphicsDocument();
    return !(document && document->OperationActive()) && TGXEditor::CanRedo();
}

// The current tool is detached for the length of the undo and then restored. BeforeUndo receives
// the state about to be undone; AfterUndo receives whichever state is last done after the undo.
void TGXGraphicsEditor::Undo() {
    TGXCommandHistoryList* history = GetHistory();
    if (!history)
        return;
    TGXGraphicsTool* tool = FTools.CurrentTool();
    FTools.SetCurrentTool(nullptr);
    TGXCommandState* state = history->LastDoneState();
    GXForEachGraphicsTool([state](TGXGraphicsTool& Tool) { Tool.BeforeUndo(state); });
    TGXEditor::Undo();
    state = history->LastDoneState();
    GXForEachGraphicsTool([state](TGXGraphicsTool& Tool) { Tool.AfterUndo(state); });
    FTools.SetCurrentTool(tool);
}

// This mirrors Undo. BeforeRedo receives the state about to be redone; AfterRedo receives the next
// state still left to redo.
void TGXGraphicsEditor::Redo() {
    TGXCommandHistoryList* history = GetHistory();
    if (!history)
        return;
    TGXGraphicsTool* tool = FTools.CurrentTool();
    FTools.SetCurrentTool(nullptr);
    TGXCommandState* state = history->NextRedoState();
    GXForEachGraphicsTool([state](TGXGraphicsTool& Tool) { Tool.BeforeRedo(state); });
    TGXEditor::Redo();
    state = history->NextRedoState();
    GXForEachGraphicsTool([state](TGXGraphicsTool& Tool) { Tool.AfterRedo(state); });
    FTools.SetCurrentTool(tool);
}

// Activating a document in the exchange format is what switches on plug-in mode. Later activations
// do nothing more, because EnterPluginMode returns early once the mode is on.
void TGXGraphicsEditor::ActivateDocument(TGXDocument* Document) {
    if (Document && Document->FormatId() == TGXGraphicsFormats::kExchange)
        EnterPluginMode(true);
    // The readouts were of the picture before.
    FStatus->ClearPointer();
    TGXEditor::ActivateDocument(Document);
}

// In plug-in mode the title is the application title, which already ends in " Plug-in", followed
// by "[*]"; Qt replaces that placeholder with the modified mark according to setWindowModified.
void TGXGraphicsEditor::UpdateCaption() {
    if (FPluginMode && MainForm && GXApplication) {
        // The host's picture has no name of its own to show; the mark shows all the same.
        const TGXDocument* document = CurrentDocument();
        MainForm->setWindowTitle(GXApplication->GetTitle() + QStringLiteral("[*]"));
        MainForm->setWindowModified(document && document->Modified());
    } else {
        TGXEditor::UpdateCaption();
    }
}

// The host's exchange file is never added to the recent-files list.
void TGXGraphicsEditor::AddToRecentFiles(TGXDocument* Document) {
    if (!FPluginMode)
        TGXEditor::AddToRecentFiles(Document);
}

// In plug-in mode the save question names the host application's picture instead of the exchange
// file's name.
int TGXGraphicsEditor::AskSaveChanges(const QString& Name) {
    if (!FPluginMode)
        return TGXEditor::AskSaveChanges(Name);
    return TGXEditor::AskSaveChanges(LocalText(500, "Image from Host Application"));
}

// In plug-in mode Save As asks for no name: it writes back to the file the host passed in.
bool TGXGraphicsEditor::SaveAs(TGXDocument* Document) {
    if (!FPluginMode)
        return TGXEditor::SaveAs(Document);
    return WriteBack(Document);
}

// Fails at once for a null document or one that cannot be saved. A demonstration's picture is
// saved only after the overwrite question is answered Yes, and the exit code is not touched.
// Otherwise the picture is saved to its own file in its own format; only a successful save sets
// the exit code to 0, and a failure leaves the code as it was.
bool TGXGraphicsEditor::WriteBack(TGXDocument* Document) {
    if (!Document || !Document->CanSave())
        return false;
    // A demonstration's picture is not the host's: its file is replaced only when the user says
    // so, and the host still gets nothing back.
    if (Document->OpenedByDemo())
        return AskOverwrite(Document->FileName()) == GXMessageBox::IdYes &&
               Document->SaveToFile(Document->FileName(), Document->FormatId());
    if (!Document->SaveToFile(Document->FileName(), Document->FormatId()))
        return false; // reported by ReportSaveFailure
    FPluginAnswer = 0;
    if (GXApplication)
        GXApplication->SetExitCode(0);
    return true;
}

// Runs its body only once. The shortcuts must be set before the Localize call at the end, because
// Localize builds the OK and Cancel tooltips from shortcut(). Value is passed on to the base class
// unchanged.
void TGXGraphicsEditor::EnterPluginMode(bool Value) {
    if (FPluginMode)
        return;
    if (GXApplication)
        GXApplication->SetTitle(GXApplication->GetTitle() + QStringLiteral(" Plug-in"));
    PrevImageButton->setVisible(false);
    NextImageButton->setVisible(false);
    MainForm->FileMenuItem->menuAction()->setVisible(false);
    StandardToolbar->addSeparator();
    OkButton = MainForm->AddToolButton(TGXToolItemKind::TextButton, StandardToolbar, nullptr,
                                       nullptr, LocalText(1, "OK"), -1,
                                       TGXNotifyEvent::Bind<&TGXGraphicsEditor::PluginOK>(this));
    CancelButton = MainForm->AddToolButton(
        TGXToolItemKind::TextButton, StandardToolbar, nullptr, nullptr, LocalText(2, "Cancel"), -1,
        TGXNotifyEvent::Bind<&TGXGraphicsEditor::PluginCancel>(this));
    // From the keyboard too: Ctrl+Enter hands the picture back, Ctrl+W closes the window
    // without it.
    OkButton->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    CancelButton->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    TGXEditor::EnterPluginMode(Value);
    Localize();
    UpdateCaption();
}

// Passing nullptr ends the operation without committing anything.
void TGXGraphicsEditor::EndCurrentOperation() {
    // Nothing is written after this: the tool is not asked to commit.
    if (TGXGraphicsDocument* document = CurrentGraphicsDocument();
        document && document->OperationActive())
        document->EndOperation(nullptr);
}

// With no document open the window simply closes. A failed write-back keeps the window open.
void TGXGraphicsEditor::PluginOK(QObject*) {
    // The write-back keeps a change still in progress first, as any save does.
    if (TGXDocument* document = CurrentDocument(); document && !WriteBack(document))
        return; // the error was shown; the window stays open so nothing is lost
    if (MainForm)
        MainForm->close();
}

// The operation in progress is ended first. Clearing Modified keeps the close from asking whether
// to save, so the host's file is left as it was.
void TGXGraphicsEditor::PluginCancel(QObject*) {
    EndCurrentOperation();
    // Said again: a scripted run set a status of its own meanwhile.
    FPluginAnswer = -1;
    if (GXApplication)
        GXApplication->SetExitCode(-1);
    if (TGXDocument* document = CurrentDocument())
        document->SetModified(false);
    if (MainForm)
        MainForm->close();
}

// ---------------------------------------------------------------------------------------------
// The view

TGXGraphicsView* TGXGraphicsEditor::CurrentView() const {
    // GetCurrentView fills view; the cast assumes every view of this editor is a TGXGraphicsView.
    QWidget* view = nullptr;
    return GetCurrentView(view) ? static_cast<TGXGraphicsView*>(view) : nullptr;
}

TGXGraphicsDocument* TGXGraphicsEditor::CurrentGraphicsDocument() const {
    // qobject_cast gives null for a document that is not a graphics document, and also when no
    // document is open.
    return qobject_cast<TGXGraphicsDocument*>(CurrentDocument());
}

// ---------------------------------------------------------------------------------------------
// Folder browsing

void TGXGraphicsEditor::NextImage() {
    // An empty string means there is no next picture. OpenFile lists the folder again and adds the
    // file to the recent list.
    if (const QString next = FFolder.StepForward(); !next.isEmpty()) {
        TGXDocument* document = nullptr;
        OpenFile(next, document, true);
    }
}

void TGXGraphicsEditor::PrevImage() {
    if (const QString previous = FFolder.StepBack(); !previous.isEmpty()) {
        TGXDocument* document = nullptr;
        OpenFile(previous, document, true);
    }
}

void TGXGraphicsEditor::OpenDroppedFile(const QString& FileName) {
    TGXDocument* document = nullptr;
    OpenFile(FileName, document, true);
}

// ---------------------------------------------------------------------------------------------
// Tools

bool TGXGraphicsEditor::CanUseTool(const TGXGraphicsTool* Tool) const {
    // The current document may be null; the tool manager decides what that means.
    return FTools.CanUseTool(Tool, CurrentGraphicsDocument());
}

// ---------------------------------------------------------------------------------------------
// Scanning

TGXScannerList& TGXGraphicsEditor::Scanners() {
    return FScannerMenu->Scanners();
}

// Scanning is refused in plug-in mode. When the scan fails, a message appears only if the error
// text is not empty, so a cancelled scan with no text is silent.
bool TGXGraphicsEditor::ImportFromScanner(const std::string& DeviceName) {
    if (FPluginMode)
        return false;
    // The open picture is closed (with its save question) before the scan: a scan that
    // arrived could otherwise be lost when that question is cancelled.
    if (!CloseCurrent())
        return false;
    TGXPixelBuffer picture;
    QString error;
    if (!GXScanPicture(MainForm, DeviceName, picture, error)) {
        if (!error.isEmpty() && GXApplication)
            GXApplication->MessageBox(error, GXMessageBox::OK | GXMessageBox::IconError);
        return false;
    }
    // A failure of SetLoadedPicture is reported as a shortage of memory.
    std::unique_ptr<TGXDocument> document = NewDocument();
    auto* graphics = qobject_cast<TGXGraphicsDocument*>(document.get());
    if (!graphics || !graphics->SetLoadedPicture(picture)) {
        if (GXApplication)
            GXApplication->MessageBox(QStringLiteral("There is not enough memory for the picture."),
                                      GXMessageBox::OK | GXMessageBox::IconError);
        return false;
    }
    // A scan exists nowhere else: closing it without saving must ask first.
    graphics->SetModified(true);
    TGXDocument* adopted = nullptr;
    if (!AdoptDocument(std::move(document), adopted))
        return false;
    // A scanned picture belongs to no folder, so the folder list is cleared and UpdateControls
    // then disables Previous and Next.
    FFolder.Clear();
    return true;
}

// The suffix is upper-cased and compared with each mask of each save format; the first match wins.
// For example, "a.jpeg" gives "*.JPEG", which matches the second mask of the JPEG entry
// "*.JPG;*.JPEG". A name without a suffix gives "*.", which matches no mask.
bool TGXGraphicsEditor::SaveCurrentAs(const QString& FileName, QString& Reason, QString* Note) {
    TGXDocument* document = CurrentDocument();
    if (!document) {
        Reason = QStringLiteral("no picture is open");
        return false;
    }
    TGXFileFormatArray formats;
    FFormats.GetSaveFormats(formats);
    const QString pattern = QStringLiteral("*.") + QFileInfo(FileName).suffix().toUpper();
    const TGXFileFormatInfo* chosen = nullptr;
    for (const TGXFileFormatInfo& format : formats)
        for (const QString& mask : QString::fromStdString(format.Mask).split(QLatin1Char(';')))
            if (!chosen && mask.toUpper() == pattern)
                chosen = &format;
    if (!chosen) {
        Reason = QStringLiteral("its extension names no format the program saves");
        return false;
    }
    // The quality the editor keeps, without the dialog.
    const TGXGraphicsFormats::TQualityQuery ask = FFormats.QualityQuery();
    FFormats.SetQualityQuery([](std::int32_t&) { return true; });
    FSaveFailuresShown = false;
    const bool saved = document->SaveToFile(FileName, chosen->Id);
    FSaveFailuresShown = true;
    FFormats.SetQualityQuery(ask);
    if (!saved)
        Reason = FFormats.LastError().isEmpty() ? QStringLiteral("the file could not be written")
                                                : FFormats.LastError();
    // A note is produced only when the save succeeded, the caller asked for it and the document is
    // a graphics document.
    if (const auto* graphics = qobject_cast<TGXGraphicsDocument*>(document);
        saved && Note && graphics)
        *Note = QString::fromStdString(FFormats.SaveNoteInEnglish(*graphics, chosen->Id));
    return saved;
}
