#include "output/GXHelp.h"

#include "app/GXApplication.h"
#include "app/GXMainForm.h"
#include "app/GXPaths.h"
#include "app/core/GXCommandLine.h"
#include "app/core/GXLocalizer.h"
#include "gxl/core/GXSDFReader.h"
#include "gxl/core/GXSDFWriter.h"
#include "output/GXHelpBrowser.h"
#include "output/core/GXHelpPages.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QUrl>

const TGXGuid TGXHelp::kSettingsGuid =
    TGXGuid::FromString("{3F084D7D-FB21-44A5-BA4F-B6FF3AE0B41D}");

namespace {
constexpr std::uint32_t kShowGettingStartedValue = 1;
}

TGXHelpWindow::TGXHelpWindow(QWidget* Parent, const QString& HelpFolder)
    : QMainWindow(Parent), FBrowser(new TGXHelpBrowser(this)), FFindEdit(new QLineEdit(this)) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowFlags(Qt::Window);
    // The window system adds the program's name.
    setWindowTitle(LocalPlainText(46, "Help"));
    FBrowser->setObjectName(QStringLiteral("HelpBrowser"));
    FBrowser->SetHelpFolder(HelpFolder);
    setCentralWidget(FBrowser);
    QToolBar* bar = addToolBar(QStringLiteral("Help"));
    bar->setMovable(false);
    QAction* contents = bar->addAction(LocalPlainText(128, "Contents"));
    // The contents of the language shown.
    connect(contents, &QAction::triggered, FBrowser, [this] {
        FBrowser->setSource(FBrowser->source().resolved(QUrl(QStringLiteral("index.html"))));
    });
    QAction* back = bar->addAction(LocalPlainText(1069, "Back"));
    back->setShortcut(QKeySequence::Back);
    connect(back, &QAction::triggered, FBrowser, &QTextBrowser::backward);
    connect(FBrowser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    QAction* forward = bar->addAction(LocalPlainText(1070, "Forward"));
    forward->setShortcut(QKeySequence::Forward);
    connect(forward, &QAction::triggered, FBrowser, &QTextBrowser::forward);
    connect(FBrowser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    back->setEnabled(false);
    forward->setEnabled(false);
    bar->addSeparator();
    FFindEdit->setObjectName(QStringLiteral("FindEdit"));
    FFindEdit->setPlaceholderText(LocalPlainText(1071, "Find in page"));
    FFindEdit->setClearButtonEnabled(true);
    FFindEdit->setMaximumWidth(220);
    bar->addWidget(FFindEdit);
    connect(FFindEdit, &QLineEdit::returnPressed, this, [this] { Find(FFindEdit->text()); });
    auto* find = new QAction(this);
    find->setShortcut(QKeySequence::Find);
    connect(find, &QAction::triggered, FFindEdit, [this] { FFindEdit->setFocus(); });
    addAction(find);
    resize(760, 640);
}

void TGXHelpWindow::SetHelpFolder(const QString& Folder) {
    FBrowser->SetHelpFolder(Folder);
}

void TGXHelpWindow::ShowPage(const QString& FileName) {
    FBrowser->setSource(QUrl::fromLocalFile(FileName));
}

bool TGXHelpWindow::Find(const QString& Text) {
    if (Text.isEmpty())
        return false;
    if (FBrowser->find(Text))
        return true;
    FBrowser->moveCursor(QTextCursor::Start);
    return FBrowser->find(Text);
}

void TGXHelpWindow::keyPressEvent(QKeyEvent* Event) {
    if (Event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QMainWindow::keyPressEvent(Event);
}

// ---------------------------------------------------------------------------------------------

TGXHelp::TGXHelp() : FHelpFolder(GXDataFolder(QStringLiteral("Help"))) {
    TMainForm* form = MainForm;
    if (!form || !form->HelpMenuItem)
        return;
    QMenu* menu = form->HelpMenuItem;
    ContentsMenuItem = form->AddMenuItem({}, QKeySequence(Qt::Key_F1), nullptr, menu, 6,
                                         TGXNotifyEvent::Bind<&TGXHelp::ContentsClick>(this));
    ContentsMenuSeparator = form->AddSeparator(menu, nullptr);
    GettingStartedMenuItem = form->AddMenuItem(
        {}, {}, nullptr, menu, -1, TGXNotifyEvent::Bind<&TGXHelp::GettingStartedClick>(this));
    TechnicalSupportMenuItem = form->AddMenuItem(
        {}, {}, nullptr, menu, -1, TGXNotifyEvent::Bind<&TGXHelp::TechnicalSupportClick>(this));
    HelpMenuSeparator = form->AddSeparator(menu, nullptr);
    OrderingInformationMenuItem = form->AddMenuItem(
        {}, {}, nullptr, menu, -1, TGXNotifyEvent::Bind<&TGXHelp::OrderingInformationClick>(this));
}

TGXHelp::~TGXHelp() = default;

void TGXHelp::SetHelpFolder(const QString& Folder) {
    FHelpFolder = Folder;
    if (FWindow)
        FWindow->SetHelpFolder(Folder);
}

void TGXHelp::Localize() {
    if (!ContentsMenuItem)
        return;
    ContentsMenuItem->setText(LocalText(128, "&Contents"));
    GettingStartedMenuItem->setText(LocalText(165, "&Getting Started"));
    TechnicalSupportMenuItem->setText(LocalText(131, "&Technical Support"));
    OrderingInformationMenuItem->setText(LocalText(130, "&Ordering Information"));
}

bool TGXHelp::ShowHelp(int Context, std::uint16_t LangId) {
    if (LangId == 0)
        LangId = GXLocalizer ? GXLocalizer->CurrentLanguage() : 1033;
    const std::string file = TGXHelpPages::Locate(FHelpFolder.toStdString(), LangId, Context);
    if (file.empty()) {
        if (GXApplication)
            GXApplication->MessageBox(
                QString::fromStdString(
                    FormatLocalString(1125, "The help pages can't be found: %s does not hold them.",
                                      {FHelpFolder.toStdString()})),
                GXMessageBox::OK | GXMessageBox::IconError);
        return false;
    }
    if (!FWindow)
        FWindow = std::make_unique<TGXHelpWindow>(MainForm, FHelpFolder);
    FWindow->ShowPage(QString::fromStdString(file));
    FWindow->show();
    FWindow->raise();
    return true;
}

void TGXHelp::ContentsClick(QObject*) {
    ShowHelp(TGXHelpPages::kContents);
}

void TGXHelp::GettingStartedClick(QObject*) {
    ShowHelp(TGXHelpPages::kGettingStarted);
}

void TGXHelp::TechnicalSupportClick(QObject*) {
    ShowHelp(TGXHelpPages::kTechnicalSupport);
}

void TGXHelp::OrderingInformationClick(QObject*) {
    ShowHelp(TGXHelpPages::kOrderingInformation);
}

void TGXHelp::Start() {
    std::vector<std::string> arguments;
    for (const QString& argument : QCoreApplication::arguments().mid(1))
        arguments.push_back(argument.toStdString());
    // A scripted run is no one's first look at the program.
    const TGXCommandLine line = GXParseCommandLine(arguments);
    if (FShowGettingStarted && line.PlayScript.empty() && line.Error.empty() && GXApplication)
        GXApplication->QueueCall<&TGXHelp::ShowGettingStartedOnce>(this);
}

void TGXHelp::ShowGettingStartedOnce() {
    FShowGettingStarted = false;
    // Unasked: without the pages nothing is said (the Help menu says it when asked).
    const std::uint16_t language = GXLocalizer ? GXLocalizer->CurrentLanguage() : 1033;
    if (!TGXHelpPages::Locate(FHelpFolder.toStdString(), language, TGXHelpPages::kGettingStarted)
             .empty())
        ShowHelp(TGXHelpPages::kGettingStarted, language);
}

void TGXHelp::LoadSettings(TGXSDFReader& Reader) {
    if (!Reader.EnterNode(1, kSettingsGuid))
        return;
    Reader.ReadBoolean(kShowGettingStartedValue, FShowGettingStarted);
    Reader.LeaveNode();
}

void TGXHelp::SaveSettings(TGXSDFWriter& Writer) {
    Writer.BeginNode(1, kSettingsGuid);
    Writer.WriteBoolean(kShowGettingStartedValue, FShowGettingStarted);
    Writer.EndNode();
}
