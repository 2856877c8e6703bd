#include "editor/GXGraphicsEditor.h"

#include "app/GXApplication.h"
#include "app/GXMainForm.h"
#include "app/core/GXLocalizer.h"
#include "demo/core/GXScriptParams.h"
#include "demo/core/GXScriptQuoting.h"
#include "editor/GXEditorToolHost.h"
#include "editor/GXGraphicsDocument.h"
#include "editor/GXGraphicsTool.h"
#include "editor/GXGraphicsView.h"
#include "editor/GXScanDialog.h"
#include "editor/GXScannerMenu.h"
#include "editor/GXScrollTool.h"
#include "editor/GXStatusPanels.h"
#include "editor/core/GXExchangeFile.h"
#include "gxl/core/GXProperties.h"
#include "gxl/core/GXSDFReader.h"
#include "gxl/core/GXSDFWriter.h"
#include "gxl/imaging/GXGPUtils.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <algorithm>
#include <cmath>

const TGXGuid TGXGraphicsEditor::kSettingsGuid =
    TGXGuid::FromString("{E1195915-FFAE-4A56-B331-F4567336FF25}");

TGXGraphicsEditor* GXGraphicsEditor() {
    return dynamic_cast<TGXGraphicsEditor*>(GXEditor);
}

namespace {

// The settings value holding the JPEG quality.
constexpr std::uint32_t kJpegQualityValue = 1;

// One axis of a window fitted into the work area [AreaStart, AreaStart + AreaSize).
void FitAxis(int& Position, int& Size, int AreaStart, int AreaSize) {
    if (Position < AreaStart)
        Position = AreaStart;
    if (Position + Size > AreaStart + AreaSize) {
        if (Size >= AreaSize) {
            Size = AreaSize;
            Position = AreaStart;
        } else {
            Position = AreaStart + (AreaSize - Size) / 2;
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TGXGraphicsEditor

TGXGraphicsEditor::TGXGraphicsEditor() : FToolHost(std::make_unique<TGXEditorToolHost>(*this)) {
    GXInitializeCodecs();
    TMainForm* form = MainForm;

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

    ZoomMenuSeparator =
        form->AddSeparator(form->ViewMenuItem, form->ToolbarsMenuItem->menuAction());
    ZoomToolbarSeparator = StandardToolbar->addSeparator();
    const auto addZoom = [&](QAction*& MenuItem, QAction*& Button, const char* Glyph,
                             const QList<QKeySequence>& Keys, const TGXNotifyEvent& Handler) {
        const int glyph = form->AddGlyph(QString::fromLatin1(Glyph));
        MenuItem = form->AddMenuItem({}, {}, ZoomMenuSeparator, form->ViewMenuItem, glyph, Handler);
        MenuItem->setShortcuts(Keys);
        Button = form->AddToolButton(TGXToolItemKind::Button, StandardToolbar, nullptr, nullptr, {},
                                     glyph, Handler);
    };
    addZoom(ZoomInMenuItem, ZoomInButton, "ZoomIn",
            {QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus)),
             QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
            TGXNotifyEvent::Bind<&TGXGraphicsEditor::ZoomInCommand>(this));
    addZoom(ZoomOutMenuItem, ZoomOutButton, "ZoomOut",
            {QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Minus)),
             QKeySequence(Qt::CTRL | Qt::Key_Minus)},
            TGXNotifyEvent::Bind<&TGXGraphicsEditor::ZoomOutCommand>(this));
    addZoom(ActualSizeMenuItem, ActualSizeButton, "ActualSize",
            {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_0)},
            TGXNotifyEvent::Bind<&TGXGraphicsEditor::ActualSizeCommand>(this));
    addZoom(ScaleToBestFitMenuItem, ScaleToBestFitButton, "BestFit",
            {QKeySequence(Qt::CTRL | Qt::Key_0)},
            TGXNotifyEvent::Bind<&TGXGraphicsEditor::BestFitCommand>(this));
    ActualSizeMenuItem->setText(LocalText(133, "&Actual Size"));

    CloseMenuSeparator = form->AddSeparator(form->FileMenuItem, form->FileMenuSeparator);
    ImportSubmenu = form->AddSubmenu({}, form->FileMenuItem, form->FileMenuSeparator);
    FScannerMenu = std::make_unique<TGXScannerMenu>(
        *ImportSubmenu, [this](const std::string& Device) { ImportFromScanner(Device); });
    FStatus = std::make_unique<TGXStatusPanels>(*form->StatusBar);
    FLoadSaveProgress = std::make_unique<TGXStatusProgress>(*FStatus->Progress);
    FFormats.SetProgressDisplay(FLoadSaveProgress.get());

    form->SetDroppedFileHandler(TGXFileEvent::Bind<&TGXGraphicsEditor::OpenDroppedFile>(this));
    GXApplication->CreateModule(ScrollTool);
}

IGXProgressDisplay& TGXGraphicsEditor::ProgressDisplay() {
    return *FLoadSaveProgress;
}

TGXGraphicsEditor::~TGXGraphicsEditor() {
    if (MainForm)
        MainForm->SetDroppedFileHandler({});
}

void TGXGraphicsEditor::Localize() {
    TGXEditor::Localize();
    const auto setText = [](QAction* Item, QAction* Button, const QString& Text) {
        Item->setText(Text);
        Button->setText(Text);
        Button->setToolTip(PlainText(Text));
    };
    setText(ZoomInMenuItem, ZoomInButton, LocalText(98, "Zoom &In"));
    setText(ZoomOutMenuItem, ZoomOutButton, LocalText(99, "Zoom &Out"));
    setText(ActualSizeMenuItem, ActualSizeButton, LocalText(166, "&Actual Size"));
    setText(ScaleToBestFitMenuItem, ScaleToBestFitButton, LocalText(178, "Best &Fit"));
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

void TGXGraphicsEditor::LoadSettings(TGXSDFReader& Reader) {
    TGXEditor::LoadSettings(Reader);
    if (!Reader.EnterNode(1, kSettingsGuid))
        return;
    std::int32_t quality = FFormats.JpegQuality();
    Reader.ReadInteger(kJpegQualityValue, quality);
    FFormats.SetJpegQuality(quality);
    Reader.LeaveNode();
}

void TGXGraphicsEditor::SaveSettings(TGXSDFWriter& Writer) {
    TGXEditor::SaveSettings(Writer);
    Writer.BeginNode(1, kSettingsGuid);
    Writer.WriteInteger(kJpegQualityValue, FFormats.JpegQuality());
    Writer.EndNode();
}

void TGXGraphicsEditor::UpdateControls() {
    TGXEditor::UpdateControls();
    const bool open = CurrentDocument() != nullptr;
    if (!open)
        FStatus->Clear();
    for (QAction* item :
         {ZoomInMenuItem, ZoomOutMenuItem, ActualSizeMenuItem, ScaleToBestFitMenuItem, ZoomInButton,
          ZoomOutButton, ActualSizeButton, ScaleToBestFitButton})
        item->setEnabled(open);
    PrevImageButton->setEnabled(open && FFolder.HasPrevious());
    NextImageButton->setEnabled(open && FFolder.HasNext());
}

std::unique_ptr<TGXDocument> TGXGraphicsEditor::CreateDocument() {
    return std::make_unique<TGXGraphicsDocument>();
}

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
    connect(view, &TGXGraphicsView::ZoomStepRequested, this,
            [this](int Step) { Step > 0 ? ZoomIn() : ZoomOut(); });
    connect(view, &TGXGraphicsView::FitRequested, this, [this](TGXGraphicsView* View) {
        if (View->FitMode() == TGXGraphicsView::TFitMode::BestFit)
            ApplyBestFit(View);
        else
            FitToView(View);
    });
    GXForEachGraphicsTool([view](TGXGraphicsTool& Tool) { Tool.AttachView(view); });
    FitToView(view);
    if (TGXGraphicsTool* tool = FTools.CurrentTool())
        tool->Activate();
    view->DocumentView().SetVisible(true);
    view->ImageChanged();
    return true;
}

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
    if (IGXScriptRecorder* recorder = Recorder()) {
        const auto name = GXQuoteScriptString(QFileInfo(FileName).fileName().toStdString());
        if (name) {
            recorder->InsertLine(QStringLiteral("MouseCurvedMove Open"));
            if (recorder->RecordMessages())
                recorder->InsertLine(QStringLiteral("Message \"Open Image\""));
            recorder->InsertLine(QStringLiteral("ImageOpen %1, %2, %3")
                                     .arg(QString::fromStdString(*name))
                                     .arg(view->width())
                                     .arg(view->height()));
        }
    }
    return true;
}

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

bool TGXGraphicsEditor::CanUndo() {
    const TGXGraphicsDocument* document = CurrentGraphicsDocument();
    return !(document && document->OperationActive()) && TGXEditor::CanUndo();
}

bool TGXGraphicsEditor::CanRedo() {
    const TGXGraphicsDocument* document = CurrentGraphicsDocument();
    return !(document && document->OperationActive()) && TGXEditor::CanRedo();
}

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

void TGXGraphicsEditor::ActivateDocument(TGXDocument* Document) {
    if (Document && Document->FormatId() == TGXGraphicsFormats::kExchange)
        EnterPluginMode(true);
    // The readouts were of the picture before.
    FStatus->ClearPointer();
    TGXEditor::ActivateDocument(Document);
}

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

void TGXGraphicsEditor::AddToRecentFiles(TGXDocument* Document) {
    if (!FPluginMode)
        TGXEditor::AddToRecentFiles(Document);
}

int TGXGraphicsEditor::AskSaveChanges(const QString& Name) {
    if (!FPluginMode)
        return TGXEditor::AskSaveChanges(Name);
    return TGXEditor::AskSaveChanges(LocalText(500, "Image from Host Application"));
}

bool TGXGraphicsEditor::SaveAs(TGXDocument* Document) {
    if (!FPluginMode)
        return TGXEditor::SaveAs(Document);
    return WriteBack(Document);
}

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
    if (GXApplication)
        GXApplication->SetExitCode(0);
    return true;
}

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

void TGXGraphicsEditor::EndCurrentOperation() {
    // Nothing is written after this: the tool is not asked to commit.
    if (TGXGraphicsDocument* document = CurrentGraphicsDocument();
        document && document->OperationActive())
        document->EndOperation(nullptr);
}

void TGXGraphicsEditor::PluginOK(QObject*) {
    // The write-back keeps a change still in progress first, as any save does.
    if (TGXDocument* document = CurrentDocument(); document && !WriteBack(document))
        return; // the error was shown; the window stays open so nothing is lost
    if (MainForm)
        MainForm->close();
}

void TGXGraphicsEditor::PluginCancel(QObject*) {
    EndCurrentOperation();
    if (TGXDocument* document = CurrentDocument())
        document->SetModified(false);
    if (MainForm)
        MainForm->close();
}

// ---------------------------------------------------------------------------------------------
// Zoom

TGXGraphicsView* TGXGraphicsEditor::CurrentView() const {
    QWidget* view = nullptr;
    return GetCurrentView(view) ? static_cast<TGXGraphicsView*>(view) : nullptr;
}

TGXGraphicsDocument* TGXGraphicsEditor::CurrentGraphicsDocument() const {
    return qobject_cast<TGXGraphicsDocument*>(CurrentDocument());
}

void TGXGraphicsEditor::SetZoom(TGXGraphicsView* View, std::int32_t Numerator,
                                std::int32_t Denominator) {
    if (!View || Numerator < 1 || Denominator < 1)
        return;
    const QRect client = View->ClientRect();
    TGXMapMode& map = View->MapMode();
    const TGXPoint centre = map.ViewToImage({client.width() / 2, client.height() / 2});
    map.ViewportExtX = map.ViewportExtY = Numerator;
    map.WindowExtX = map.WindowExtY = Denominator;
    View->CenterOn(centre);
    FStatus->SetZoom(Numerator, Denominator);
    // The status bar and the tools see the pointer over a new image point.
    if (View->underMouse())
        QCursor::setPos(QCursor::pos());
    View->UpdateCursor();
}

void TGXGraphicsEditor::RecordZoom(const QString& Name, const QString& Message) {
    IGXScriptRecorder* recorder = Recorder();
    if (!recorder)
        return;
    recorder->InsertLine(QStringLiteral("MouseCurvedMove ") + Name);
    if (recorder->RecordMessages())
        recorder->InsertLine(QStringLiteral("Message \"%1\"").arg(Message));
    recorder->InsertLine(Name);
}

void TGXGraphicsEditor::ZoomIn() {
    TGXGraphicsView* view = CurrentView();
    if (!view)
        return;
    RecordZoom(QStringLiteral("ZoomIn"), QStringLiteral("Zoom In"));
    view->SetFitMode(TGXGraphicsView::TFitMode::None);
    const TGXMapMode& map = view->MapMode();
    const TGXZoomStep step = GXNextZoomIn(map.ViewportExtX, map.WindowExtX);
    SetZoom(view, step.Numerator, step.Denominator);
}

void TGXGraphicsEditor::ZoomOut() {
    TGXGraphicsView* view = CurrentView();
    if (!view)
        return;
    RecordZoom(QStringLiteral("ZoomOut"), QStringLiteral("Zoom Out"));
    view->SetFitMode(TGXGraphicsView::TFitMode::None);
    const TGXMapMode& map = view->MapMode();
    const TGXZoomStep step = GXNextZoomOut(map.ViewportExtX, map.WindowExtX);
    SetZoom(view, step.Numerator, step.Denominator);
}

void TGXGraphicsEditor::ActualSize() {
    TGXGraphicsView* view = CurrentView();
    if (!view)
        return;
    RecordZoom(QStringLiteral("ActualSize"), QStringLiteral("Actual Size"));
    view->SetFitMode(TGXGraphicsView::TFitMode::None);
    SetZoom(view, 1, 1);
}

void TGXGraphicsEditor::BestFit() {
    TGXGraphicsView* view = CurrentView();
    if (!view)
        return;
    RecordZoom(QStringLiteral("BestFit"), QStringLiteral("Best Fit"));
    view->SetFitMode(TGXGraphicsView::TFitMode::BestFit);
    ApplyBestFit(view);
}

void TGXGraphicsEditor::ApplyBestFit(TGXGraphicsView* View) {
    const TGXGraphicsDocument& document = View->Document();
    const TGXZoomStep fit = GXBestFitZoom(
        View->width(), View->height(), document.Image().GetWidth(), document.Image().GetHeight());
    SetZoom(View, fit.Numerator, fit.Denominator);
}

void TGXGraphicsEditor::FitToView(TGXGraphicsView* View) {
    if (!View)
        return;
    // Before the window is shown the view's size is not the one the user will see.
    if (!View->isVisible() || View->width() < 1 || View->height() < 1) {
        View->SetFitPending(true);
        SetZoom(View, 1, 1);
        return;
    }
    View->SetFitPending(false);
    const TGXGraphicsDocument& document = View->Document();
    const std::int32_t w = document.Image().GetWidth(), h = document.Image().GetHeight();
    if (View->width() >= w && View->height() >= h) {
        SetZoom(View, 1, 1);
    } else {
        const TGXZoomStep fit = GXBestFitZoom(View->width(), View->height(), w, h);
        SetZoom(View, fit.Numerator, fit.Denominator);
        // Fitted, it stays fitted as the window changes size.
        View->SetFitMode(TGXGraphicsView::TFitMode::Opened);
    }
}

void TGXGraphicsEditor::EnsureViewSize(std::int32_t Width, std::int32_t Height) {
    TGXGraphicsView* view = CurrentView();
    if (!view || !MainForm)
        return;
    QRect frame = MainForm->geometry();
    int width = frame.width() + std::max(0, Width - view->width());
    int height = frame.height() + std::max(0, Height - view->height());
    int left = frame.left(), top = frame.top();
    if (const QScreen* screen = MainForm->screen()) {
        const QRect area = screen->availableGeometry();
        FitAxis(left, width, area.left(), area.width());
        FitAxis(top, height, area.top(), area.height());
    }
    MainForm->setGeometry(left, top, width, height);
}

// ---------------------------------------------------------------------------------------------
// Folder browsing

void TGXGraphicsEditor::NextImage() {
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
    return FTools.CanUseTool(Tool, CurrentGraphicsDocument());
}

// ---------------------------------------------------------------------------------------------
// Scanning

TGXScannerList& TGXGraphicsEditor::Scanners() {
    return FScannerMenu->Scanners();
}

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
    FFolder.Clear();
    return true;
}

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
    if (const auto* graphics = qobject_cast<TGXGraphicsDocument*>(document);
        saved && Note && graphics)
        *Note = QString::fromStdString(FFormats.SaveNoteInEnglish(*graphics, chosen->Id));
    return saved;
}

// ---------------------------------------------------------------------------------------------
// Demonstrations

void TGXGraphicsEditor::ExecuteCommand(IGXScriptRecorder* Playback, const QString& Name,
                                       bool& Handled, TGXDemoScriptAction* Action,
                                       const TGXCustomProperties& Params) {
    Handled = true;
    // A size beyond the screen's would only make a window larger than it, at the memory's cost.
    const QRect area =
        MainForm && MainForm->screen() ? MainForm->screen()->availableGeometry() : QRect();
    std::int32_t width = 0, height = 0;
    const auto sizeAt = [&](int Position) {
        return GXSizeParam(Params, Position, area.width(), width) &&
               GXSizeParam(Params, Position + 1, area.height(), height);
    };
    const auto invalid = [&] {
        if (Playback)
            Playback->ReportError(QStringLiteral("Invalid arguments."));
    };
    if (Name == QLatin1String("IMAGEOPEN")) {
        std::string path, problem;
        if (!GXPathParam(Params, 0, path, problem)) {
            if (Playback)
                Playback->ReportError(QStringLiteral("Cannot open the file: %1.")
                                          .arg(QString::fromStdString(problem)));
            return;
        }
        const QString name = QString::fromStdString(path);
        QString picture = FImageFolder.isEmpty() ? name : QDir(FImageFolder).filePath(name);
        if (!QFileInfo(picture).isFile())
            picture = name;
        const bool sized = Params.Count() == 3;
        if (sized && !sizeAt(1)) {
            invalid();
            return;
        }
        TGXDocument* document = nullptr;
        // Not among the user's recent files.
        if (!OpenFile(picture, document, false)) {
            if (Playback)
                Playback->ReportError(QStringLiteral("Cannot open the file."));
            return;
        }
        document->SetOpenedByDemo(true);
        if (sized) {
            EnsureViewSize(width, height);
            FitToView(CurrentView());
        }
    } else if (Name == QLatin1String("ZOOMIN")) {
        ZoomIn();
    } else if (Name == QLatin1String("ZOOMOUT")) {
        ZoomOut();
    } else if (Name == QLatin1String("ACTUALSIZE")) {
        ActualSize();
    } else if (Name == QLatin1String("BESTFIT")) {
        BestFit();
    } else if (Name == QLatin1String("SETMINWINDOWSIZE")) {
        if (Params.Count() != 2 || !sizeAt(0)) {
            invalid();
        } else if (MainForm) {
            QRect frame = MainForm->geometry();
            if (frame.width() < width) {
                frame.setWidth(width);
                frame.moveLeft((area.width() - width) / 2);
            }
            if (frame.height() < height) {
                frame.setHeight(height);
                frame.moveTop((area.height() - height) / 2);
            }
            MainForm->setGeometry(frame);
            FitToView(CurrentView());
        }
    } else if (Name == QLatin1String("SETMINVIEWSIZE")) {
        if (Params.Count() != 2 || !sizeAt(0)) {
            invalid();
        } else {
            EnsureViewSize(width, height);
            FitToView(CurrentView());
        }
    } else {
        Handled = false;
        TGXEditor::ExecuteCommand(Playback, Name, Handled, Action, Params);
    }
}

void TGXGraphicsEditor::GetControlPoint(IGXScriptRecorder* Playback,
                                        const TGXCustomProperties& Params, bool& Found,
                                        QPoint& Point) {
    const QString name = QString::fromStdString(GXTextParam(Params, 0)).toUpper();
    QAction* button = nullptr;
    if (name == QLatin1String("OPEN") || name == QLatin1String("OPENBUTTON"))
        button = OpenToolButton;
    else if (name == QLatin1String("ZOOMIN"))
        button = ZoomInButton;
    else if (name == QLatin1String("ZOOMOUT"))
        button = ZoomOutButton;
    else if (name == QLatin1String("ACTUALSIZE"))
        button = ActualSizeButton;
    else if (name == QLatin1String("BESTFIT"))
        button = ScaleToBestFitButton;
    if (button) {
        Point = GXToolbarItemCenter(*button);
        Found = true;
        return;
    }
    if (name == QLatin1String("IMAGE")) {
        std::int32_t x = 0, y = 0;
        TGXGraphicsView* view = CurrentView();
        Found = view && GXNumericParam(Params, 1, x) && GXNumericParam(Params, 2, y);
        if (Found) {
            // Far beyond any screen (the player takes the point to the screen's edge), but not
            // so far that the window's place added to it overflows.
            constexpr int kFar = 1 << 24;
            const QPoint inView = view->ImageToView({x, y});
            Point = view->mapToGlobal(
                QPoint(std::clamp(inView.x(), -kFar, kFar), std::clamp(inView.y(), -kFar, kFar)));
        }
        return;
    }
    TGXEditor::GetControlPoint(Playback, Params, Found, Point);
}
