#include "editor/GXGraphicsEditor.h"

#include "app/GXApplication.h"
#include "app/GXLocalizer.h"
#include "app/GXMainForm.h"
#include "demo/GXScriptQuoting.h"
#include "editor/GXExchangeFile.h"
#include "editor/GXGraphicsDocument.h"
#include "editor/GXGraphicsTool.h"
#include "editor/GXGraphicsView.h"
#include "gxl/GXGPUtils.h"
#include "gxl/GXProperties.h"
#include "gxl/GXSDFReader.h"
#include "gxl/GXSDFWriter.h"
#include "output/GXScanDialog.h"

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

const QStringList& BrowsableExtensions() {
    static const QStringList extensions{
        QStringLiteral(".GXI"), QStringLiteral(".JPG"),  QStringLiteral(".JPEG"),
        QStringLiteral(".TIF"), QStringLiteral(".TIFF"), QStringLiteral(".PNG"),
        QStringLiteral(".BMP"), QStringLiteral(".RLE"),  QStringLiteral(".DIB")};
    return extensions;
}

// Compares a zoom with a step to a thousandth, as the menu commands see it.
int CompareZoom(const TGXZoomStep& Step, std::int32_t ViewportExt, std::int32_t WindowExt) {
    const std::int32_t step = MulDiv(1000, Step.Numerator, Step.Denominator);
    const std::int32_t zoom = MulDiv(1000, ViewportExt, WindowExt);
    return (step > zoom) - (step < zoom);
}

// A script parameter as a number, when it is one; reals round half to even.
bool NumericParam(const TGXCustomProperties& Params, int Position, std::int32_t& Value) {
    const int index = Params.IndexOf(Position);
    if (index < 0)
        return false;
    const TGXVariant v = Params.GetVariant(index);
    if (const auto* i = std::get_if<std::int32_t>(&v)) {
        Value = *i;
        return true;
    }
    if (const auto* d = std::get_if<double>(&v)) {
        if (!std::isfinite(*d) || std::fabs(*d) > 2e9)
            return false;
        Value = static_cast<std::int32_t>(std::nearbyint(*d));
        return true;
    }
    return false;
}

QString TextParam(const TGXCustomProperties& Params, int Position) {
    const int index = Params.IndexOf(Position);
    if (index < 0)
        return {};
    const TGXVariant v = Params.GetVariant(index);
    if (const auto* s = std::get_if<std::string>(&v))
        return QString::fromStdString(*s);
    return {};
}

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

QLabel* AddStatusPanel(QStatusBar* Bar, const QString& Text, int Width, Qt::Alignment Align,
                       bool Framed) {
    auto* label = new QLabel(Text, Bar);
    label->setFixedWidth(Width);
    label->setAlignment(Align | Qt::AlignVCenter);
    label->setFrameStyle(Framed ? QFrame::Panel | QFrame::Sunken : QFrame::NoFrame);
    Bar->addWidget(label);
    return label;
}

} // namespace

TGXZoomStep GXNextZoomIn(std::int32_t ViewportExt, std::int32_t WindowExt) {
    for (const TGXZoomStep& step : GXZoomSteps)
        if (CompareZoom(step, ViewportExt, WindowExt) > 0)
            return step;
    return GXZoomSteps[std::size(GXZoomSteps) - 1];
}

TGXZoomStep GXNextZoomOut(std::int32_t ViewportExt, std::int32_t WindowExt) {
    for (auto it = std::rbegin(GXZoomSteps); it != std::rend(GXZoomSteps); ++it)
        if (CompareZoom(*it, ViewportExt, WindowExt) < 0)
            return *it;
    return GXZoomSteps[0];
}

TGXZoomStep GXBestFitZoom(std::int32_t ViewWidth, std::int32_t ViewHeight, std::int32_t ImageWidth,
                          std::int32_t ImageHeight) {
    // A view or picture without size has no fit; a zero zoom would map everything to a point.
    if (ViewWidth < 1 || ViewHeight < 1 || ImageWidth < 1 || ImageHeight < 1)
        return {1, 1};
    if (double(ImageHeight) / ViewHeight >= double(ImageWidth) / ViewWidth)
        return {ViewHeight, ImageHeight};
    return {ViewWidth, ImageWidth};
}

bool GXIsBrowsablePicture(const QString& FileName) {
    const QString suffix = QFileInfo(FileName).suffix();
    if (suffix.isEmpty())
        return false;
    return BrowsableExtensions().contains(QLatin1Char('.') + suffix.toUpper());
}

int GXCompareNaturally(const QString& A, const QString& B) {
    qsizetype i = 0, j = 0;
    while (i < A.size() && j < B.size()) {
        if (A[i].isDigit() && B[j].isDigit()) {
            // Runs of digits compare by value: without leading zeros, the longer is larger.
            qsizetype ei = i, ej = j;
            while (ei < A.size() && A[ei].isDigit())
                ++ei;
            while (ej < B.size() && B[ej].isDigit())
                ++ej;
            qsizetype si = i, sj = j;
            while (si + 1 < ei && A[si] == QLatin1Char('0'))
                ++si;
            while (sj + 1 < ej && B[sj] == QLatin1Char('0'))
                ++sj;
            if (ei - si != ej - sj)
                return ei - si < ej - sj ? -1 : 1;
            if (const int order =
                    QStringView(A).sliced(si, ei - si).compare(QStringView(B).sliced(sj, ej - sj));
                order != 0)
                return order < 0 ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        const int order = QString::compare(A.sliced(i, 1), B.sliced(j, 1), Qt::CaseInsensitive);
        if (order != 0)
            return order < 0 ? -1 : 1;
        ++i;
        ++j;
    }
    return (A.size() - i > 0) - (B.size() - j > 0);
}

QStringList GXListFolderPictures(const QString& Folder) {
    const QDir dir(Folder);
    QStringList names;
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        if (GXIsBrowsablePicture(entry.fileName()))
            names << entry.fileName();
    std::sort(names.begin(), names.end(), [](const QString& A, const QString& B) {
        const int order = GXCompareNaturally(A, B);
        return order != 0 ? order < 0 : A < B;
    });
    QStringList paths;
    for (const QString& name : names)
        paths << dir.filePath(name);
    return paths;
}

// ---------------------------------------------------------------------------------------------
// TGXGraphicsEditor

TGXGraphicsEditor::TGXGraphicsEditor() : FScanners(std::make_unique<TGXScannerList>()) {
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
    addZoom(ScaleToBestFitMenuItem, ScaleToBestFitButton, "BestFit", {},
            TGXNotifyEvent::Bind<&TGXGraphicsEditor::BestFitCommand>(this));
    ActualSizeMenuItem->setText(LocalText(133, "&Actual Size"));

    CloseMenuSeperator = form->AddSeparator(form->FileMenuItem, form->FileMenuSeparator);
    ImportSubmenu = form->AddSubmenu({}, form->FileMenuItem, form->FileMenuSeparator);
    connect(ImportSubmenu, &QMenu::aboutToShow, this, &TGXGraphicsEditor::RebuildImportSubmenu);
    connect(FScanners.get(), &TGXScannerList::Listed, this, [this] {
        if (ImportSubmenu->isVisible())
            RebuildImportSubmenu();
    });

    QStatusBar* bar = form->StatusBar;
    const int h = form->fontMetrics().height();
    const int h15 = static_cast<int>(std::lround(1.5 * h));
    AddStatusPanel(bar, QStringLiteral("X:"), 2 * h, Qt::AlignRight, false);
    XStatusPanel = AddStatusPanel(bar, {}, 4 * h, Qt::AlignLeft, false);
    AddStatusPanel(bar, QStringLiteral("Y:"), h15, Qt::AlignRight, false);
    YStatusPanel = AddStatusPanel(bar, {}, 5 * h, Qt::AlignLeft, true);
    AddStatusPanel(bar, QStringLiteral("W:"), 2 * h, Qt::AlignRight, false);
    WStatusPanel = AddStatusPanel(bar, {}, 4 * h, Qt::AlignLeft, false);
    AddStatusPanel(bar, QStringLiteral("H:"), h15, Qt::AlignRight, false);
    HStatusPanel = AddStatusPanel(bar, {}, 5 * h, Qt::AlignLeft, true);
    AddStatusPanel(bar, QStringLiteral("R:"), h15, Qt::AlignRight, false);
    RStatusPanel = AddStatusPanel(bar, {}, 4 * h, Qt::AlignLeft, false);
    AddStatusPanel(bar, QStringLiteral("G:"), h15, Qt::AlignRight, false);
    GStatusPanel = AddStatusPanel(bar, {}, 4 * h, Qt::AlignLeft, false);
    AddStatusPanel(bar, QStringLiteral("B:"), h15, Qt::AlignRight, false);
    BStatusPanel = AddStatusPanel(bar, {}, 5 * h, Qt::AlignLeft, true);

    form->SetDroppedFileHandler(TGXFileEvent::Bind<&TGXGraphicsEditor::OpenDroppedFile>(this));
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
        Button->setToolTip(QString(Text).remove(QLatin1Char('&')));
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
    for (QAction* item :
         {ZoomInMenuItem, ZoomOutMenuItem, ActualSizeMenuItem, ScaleToBestFitMenuItem, ZoomInButton,
          ZoomOutButton, ActualSizeButton, ScaleToBestFitButton})
        item->setEnabled(open);
    PrevImageButton->setEnabled(!FFolderFiles.isEmpty() && FFolderIndex > 0);
    NextImageButton->setEnabled(!FFolderFiles.isEmpty() && FFolderIndex < FFolderFiles.size() - 1);
}

std::unique_ptr<TGXDocument> TGXGraphicsEditor::CreateDocument() {
    return std::make_unique<TGXGraphicsDocument>();
}

bool TGXGraphicsEditor::CreateView(TGXDocument* Document, QWidget*& View) {
    if (!TGXEditor::CreateView(Document, View))
        return false;
    auto* view = static_cast<TGXGraphicsView*>(View);
    GXForEachGraphicsTool([view](TGXGraphicsTool& Tool) { Tool.AttachView(view); });
    FitToView(view);
    if (FCurrentTool)
        FCurrentTool->Activate();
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
    ListFolder(FileName);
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
    TGXGraphicsTool* tool = FCurrentTool;
    SetCurrentTool(nullptr);
    TGXCommandState* state = history->LastDoneState();
    GXForEachGraphicsTool([state](TGXGraphicsTool& Tool) { Tool.BeforeUndo(state); });
    TGXEditor::Undo();
    state = history->LastDoneState();
    GXForEachGraphicsTool([state](TGXGraphicsTool& Tool) { Tool.AfterUndo(state); });
    SetCurrentTool(tool);
}

void TGXGraphicsEditor::Redo() {
    TGXCommandHistoryList* history = GetHistory();
    if (!history)
        return;
    TGXGraphicsTool* tool = FCurrentTool;
    SetCurrentTool(nullptr);
    TGXCommandState* state = history->NextRedoState();
    GXForEachGraphicsTool([state](TGXGraphicsTool& Tool) { Tool.BeforeRedo(state); });
    TGXEditor::Redo();
    state = history->NextRedoState();
    GXForEachGraphicsTool([state](TGXGraphicsTool& Tool) { Tool.AfterRedo(state); });
    SetCurrentTool(tool);
}

void TGXGraphicsEditor::ActivateDocument(TGXDocument* Document) {
    if (Document && Document->FormatId() == TGXGraphicsFormats::kExchange)
        EnterPluginMode(true);
    TGXEditor::ActivateDocument(Document);
}

void TGXGraphicsEditor::UpdateCaption() {
    if (FPluginMode && MainForm && GXApplication)
        MainForm->setWindowTitle(GXApplication->GetTitle());
    else
        TGXEditor::UpdateCaption();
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
    // The picture keeps what a pending operation shows; the tool is not asked to commit.
    if (TGXGraphicsDocument* document = CurrentGraphicsDocument();
        document && document->OperationActive())
        document->EndOperation(nullptr);
}

void TGXGraphicsEditor::PluginOK(QObject*) {
    EndCurrentOperation();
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
    const TGXMapMode& map = view->MapMode();
    const TGXZoomStep step = GXNextZoomIn(map.ViewportExtX, map.WindowExtX);
    SetZoom(view, step.Numerator, step.Denominator);
}

void TGXGraphicsEditor::ZoomOut() {
    TGXGraphicsView* view = CurrentView();
    if (!view)
        return;
    RecordZoom(QStringLiteral("ZoomOut"), QStringLiteral("Zoom Out"));
    const TGXMapMode& map = view->MapMode();
    const TGXZoomStep step = GXNextZoomOut(map.ViewportExtX, map.WindowExtX);
    SetZoom(view, step.Numerator, step.Denominator);
}

void TGXGraphicsEditor::ActualSize() {
    TGXGraphicsView* view = CurrentView();
    if (!view)
        return;
    RecordZoom(QStringLiteral("ActualSize"), QStringLiteral("Actual Size"));
    SetZoom(view, 1, 1);
}

void TGXGraphicsEditor::BestFit() {
    TGXGraphicsView* view = CurrentView();
    if (!view)
        return;
    RecordZoom(QStringLiteral("BestFit"), QStringLiteral("Best Fit"));
    const TGXGraphicsDocument& document = view->Document();
    const TGXZoomStep fit = GXBestFitZoom(
        view->width(), view->height(), document.Image().GetWidth(), document.Image().GetHeight());
    SetZoom(view, fit.Numerator, fit.Denominator);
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

void TGXGraphicsEditor::ListFolder(const QString& FileName) {
    const QFileInfo file(FileName);
    FFolderFiles = GXListFolderPictures(file.absolutePath());
    // Exact names: on this system two names differing in case are two files.
    FFolderIndex = static_cast<std::int32_t>(FFolderFiles.indexOf(file.absoluteFilePath()));
}

void TGXGraphicsEditor::NextImage() {
    if (FFolderFiles.isEmpty() || FFolderIndex + 1 >= FFolderFiles.size())
        return;
    ++FFolderIndex;
    TGXDocument* document = nullptr;
    OpenFile(FFolderFiles[FFolderIndex], document, true);
}

void TGXGraphicsEditor::PrevImage() {
    if (FFolderFiles.isEmpty() || FFolderIndex <= 0)
        return;
    --FFolderIndex;
    TGXDocument* document = nullptr;
    OpenFile(FFolderFiles[FFolderIndex], document, true);
}

void TGXGraphicsEditor::OpenDroppedFile(const QString& FileName) {
    TGXDocument* document = nullptr;
    OpenFile(FileName, document, true);
}

// ---------------------------------------------------------------------------------------------
// Tools and status

void TGXGraphicsEditor::SetCurrentTool(TGXGraphicsTool* Tool) {
    if (FCurrentTool)
        FCurrentTool->Deactivate();
    FPreviousTool = FCurrentTool;
    if (Tool)
        Tool->Activate();
    FCurrentTool = Tool;
}

bool TGXGraphicsEditor::CanUseTool(TGXGraphicsTool* Tool) const {
    const TGXGraphicsDocument* document = CurrentGraphicsDocument();
    if (!document)
        return false;
    if (FToolLocked && Tool != FCurrentTool)
        return false;
    const TGXGraphicsTool* busy = document->OperationActive() ? document->OperationTool() : nullptr;
    return !(busy && busy != Tool && busy->Exclusive());
}

void TGXGraphicsEditor::SetSizeStatus(std::int32_t Width, std::int32_t Height) {
    WStatusPanel->setText(QString::number(Width));
    HStatusPanel->setText(QString::number(Height));
}

void TGXGraphicsEditor::SetPointerStatus(const TGXPoint& Point, const TBGRPixel& Color) {
    XStatusPanel->setText(QString::number(Point.X));
    YStatusPanel->setText(QString::number(Point.Y));
    RStatusPanel->setText(QString::number(Color.R));
    GStatusPanel->setText(QString::number(Color.G));
    BStatusPanel->setText(QString::number(Color.B));
}

// ---------------------------------------------------------------------------------------------
// Scanning

void TGXGraphicsEditor::RebuildImportSubmenu() {
    ImportSubmenu->clear();
    // Devices come and go: list again in the background, the menu follows when it is done.
    if (!FScanners->IsListing())
        FScanners->Refresh();
    const std::vector<TGXScannerDevice> devices = FScanners->Devices();
    for (const TGXScannerDevice& device : devices) {
        QString caption = QString::fromStdString(device.Vendor + " " + device.Model).trimmed();
        if (caption.isEmpty())
            caption = QString::fromStdString(device.Name);
        QAction* item = MainForm->AddMenuItem(
            caption.replace('&', QLatin1String("&&")), {}, nullptr, ImportSubmenu, -1,
            TGXNotifyEvent::Bind<&TGXGraphicsEditor::ScannerClick>(this));
        // The device goes by its name: the list may change between opening and clicking.
        item->setData(QString::fromStdString(device.Name));
    }
    if (devices.empty()) {
        QAction* none = ImportSubmenu->addAction(FScanners->IsListing()
                                                     ? QStringLiteral("Looking for scanners...")
                                                     : QStringLiteral("No scanner found"));
        none->setEnabled(false);
    }
}

void TGXGraphicsEditor::ScannerClick(QObject* Sender) {
    if (auto* item = qobject_cast<QAction*>(Sender))
        ImportFromScanner(item->data().toString().toStdString());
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
    FFolderFiles.clear();
    FFolderIndex = -1;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Demonstrations

void TGXGraphicsEditor::ExecuteCommand(IGXScriptRecorder* Playback, const QString& Name,
                                       bool& Handled, TGXDemoScriptAction* Action,
                                       const TGXCustomProperties& Params) {
    Handled = true;
    std::int32_t width = 0, height = 0;
    const bool sizeGiven =
        Params.Count() == 2 && NumericParam(Params, 0, width) && NumericParam(Params, 1, height);
    if (Name == QLatin1String("IMAGEOPEN")) {
        const QString name = TextParam(Params, 0);
        QString picture = FImageFolder.isEmpty() ? name : QDir(FImageFolder).filePath(name);
        if (name.isEmpty() || !QFileInfo(picture).isFile())
            picture = name;
        TGXDocument* document = nullptr;
        if (picture.isEmpty() || !OpenFile(picture, document, true)) {
            if (Playback)
                Playback->ReportError(QStringLiteral("Cannot open the file."));
            return;
        }
        document->FOpenedByDemo = true;
        if (Params.Count() == 3 && NumericParam(Params, 1, width) &&
            NumericParam(Params, 2, height)) {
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
        if (sizeGiven && MainForm) {
            QRect frame = MainForm->geometry();
            const QRect area = MainForm->screen() ? MainForm->screen()->availableGeometry() : frame;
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
        if (sizeGiven) {
            EnsureViewSize(width, height);
            FitToView(CurrentView());
        }
    } else {
        Handled = false;
        TGXEditor::ExecuteCommand(Playback, Name, Handled, Action, Params);
    }
}

QPoint TGXGraphicsEditor::ScreenCentre(QAction* Action) {
    for (QObject* object : Action->associatedObjects())
        if (auto* toolbar = qobject_cast<QToolBar*>(object))
            if (QWidget* button = toolbar->widgetForAction(Action); button && button->isVisible())
                return button->mapToGlobal(button->rect().center());
    return {};
}

void TGXGraphicsEditor::GetControlPoint(IGXScriptRecorder* Playback,
                                        const TGXCustomProperties& Params, bool& Found,
                                        QPoint& Point) {
    const QString name = TextParam(Params, 0).toUpper();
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
        Point = ScreenCentre(button);
        Found = true;
        return;
    }
    if (name == QLatin1String("IMAGE")) {
        std::int32_t x = 0, y = 0;
        TGXGraphicsView* view = CurrentView();
        Found = view && NumericParam(Params, 1, x) && NumericParam(Params, 2, y);
        if (Found)
            Point = view->mapToGlobal(view->ImageToView({x, y}));
        return;
    }
    TGXEditor::GetControlPoint(Playback, Params, Found, Point);
}
