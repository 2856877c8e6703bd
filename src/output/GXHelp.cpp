/*
 * Shows the program's help pages: TGXHelp adds the Help menu items and, on the first request,
 * creates one TGXHelpWindow, a main window around a TGXHelpBrowser with Contents, Back, Forward
 * and a find field. ShowHelp asks TGXHelpPages for the file of a context in a language and shows
 * it; FollowLanguage, called from Localize, moves an open window to the same page in the new
 * language. The help folder is shared by both classes, and SetHelpFolder passes a new folder to
 * the window when it exists.
 */
#include "output/GXHelp.h"

#include "app/GXApplication.h"
#include "app/GXForms.h"
#include "app/GXMainForm.h"
#include "app/GXPaths.h"
#include "app/core/GXLocalizer.h"
#include "output/GXHelpBrowser.h"
#include "output/core/GXHelpPages.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QUrl>

TGXHelpWindow::TGXHelpWindow(QWidget* Parent, const QString& HelpFolder)
    : QMainWindow(Parent), FBrowser(new TGXHelpBrowser(this)), FFindEdit(new QLineEdit(this)) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowFlags(Qt::Window);
    FBrowser->setObjectName(QStringLiteral("HelpBrowser"));
    FBrowser->SetHelpFolder(HelpFolder);
    setCentralWidget(FBrowser);
    QToolBar* bar = addToolBar(QStringLiteral("Help"));
    bar->setObjectName(QStringLiteral("HelpToolbar"));
    bar->setMovable(false);
    // Action texts are left empty and set by Localize at the end of the constructor.
    FContentsAction = bar->addAction(QString());
    // The contents of the language shown.
    connect(FContentsAction, &QAction::triggered, FBrowser, [this] {
        // index.html is resolved against the page shown, so Contents opens the index in the same
        // folder, and so the same language, as that page.
        FBrowser->setSource(FBrowser->source().resolved(QUrl(QStringLiteral("index.html"))));
    });
    FBackAction = bar->addAction(QString());
    FBackAction->setShortcut(QKeySequence::Back);
    connect(FBackAction, &QAction::triggered, FBrowser, &QTextBrowser::backward);
    // Back and Forward follow the browser's history signals; both start disabled, because a new
    // window has no history.
    connect(FBrowser, &QTextBrowser::backwardAvailable, FBackAction, &QAction::setEnabled);
    FForwardAction = bar->addAction(QString());
    FForwardAction->setShortcut(QKeySequence::Forward);
    connect(FForwardAction, &QAction::triggered, FBrowser, &QTextBrowser::forward);
    connect(FBrowser, &QTextBrowser::forwardAvailable, FForwardAction, &QAction::setEnabled);
    FBackAction->setEnabled(false);
    FForwardAction->setEnabled(false);
    bar->addSeparator();
    FFindEdit->setObjectName(QStringLiteral("FindEdit"));
    FFindEdit->setClearButtonEnabled(true);
    FFindEdit->setMaximumWidth(220);
    bar->addWidget(FFindEdit);
    // Enter searches for the text in the field.
    connect(FFindEdit, &QLineEdit::returnPressed, this, [this] { Find(FFindEdit->text()); });
    // The find shortcut works anywhere in the window and only moves focus to the find field.
    auto* find = new QAction(this);
    find->setShortcut(QKeySequence::Find);
    connect(find, &QAction::triggered, FFindEdit, [this] { FFindEdit->setFocus(); });
    addAction(find);
    Localize();
    resize(760, 640);
}

void TGXHelpWindow::Localize() {
    // The window system adds the program's name.
    setWindowTitle(LocalPlainText(46, "Help"));
    FContentsAction->setText(LocalPlainText(128, "Contents"));
    FBackAction->setText(LocalPlainText(1069, "Back"));
    FForwardAction->setText(LocalPlainText(1070, "Forward"));
    FFindEdit->setPlaceholderText(LocalPlainText(1071, "Find in page"));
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
    // The search runs from the cursor; when nothing is found there it starts again from the top,
    // so repeated searches wrap around the page.
    if (FBrowser->find(Text))
        return true;
    FBrowser->moveCursor(QTextCursor::Start);
    return FBrowser->find(Text);
}

void TGXHelpWindow::keyPressEvent(QKeyEvent* Event) {
    // Escape closes the window like its close button does; every other key goes to QMainWindow.
    if (Event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QMainWindow::keyPressEvent(Event);
}

// ---------------------------------------------------------------------------------------------

TGXHelp::TGXHelp() : FHelpFolder(GXDataFolder(QStringLiteral("Help"))) {
    TMainForm* form = MainForm;
    // Without a main form or its Help menu no items are made, and Localize then returns at once.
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
    // The constructor makes all the menu items or none, so a Contents item means the others exist
    // too.
    if (!ContentsMenuItem)
        return;
    ContentsMenuItem->setText(LocalText(128, "&Contents"));
    GettingStartedMenuItem->setText(LocalText(165, "&Getting Started"));
    TechnicalSupportMenuItem->setText(LocalText(131, "&Technical Support"));
    OrderingInformationMenuItem->setText(LocalText(130, "&Ordering Information"));
    FollowLanguage();
}

void TGXHelp::FollowLanguage() {
    if (!FWindow)
        return;
    FWindow->Localize();
    const QUrl source = FWindow->Browser().source();
    // Only pages read from local files can be matched to another language.
    if (!source.isLocalFile())
        return;
    // 1033 is the language used when there is no localizer.
    const std::uint16_t language = GXLocalizer ? GXLocalizer->CurrentLanguage() : 1033;
    const QString file = source.toLocalFile();
    const QString page = QString::fromStdString(
        TGXHelpPages::SamePageIn(FHelpFolder.toStdString(), file.toStdString(), language));
    // An empty result means there is no such page in the new language, and the same file means
    // nothing changes; in both cases the page shown stays.
    if (page.isEmpty() || page == file)
        return;
    QUrl url = QUrl::fromLocalFile(page);
    // The anchor is kept, so the new page opens at the same section.
    url.setFragment(source.fragment());
    FWindow->Browser().setSource(url);
}

bool TGXHelp::ShowHelp(int Context, std::uint16_t LangId) {
    // A LangId of 0 stands for the language currently in use.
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
    // All of it on the screen: a laptop's screen is shorter than the window's first size.
    if (!FWindow->isVisible())
        GXFitToScreen(*FWindow, MainForm);
    // In front of the main window, never left behind it.
    FWindow->show();
    FWindow->raise();
    FWindow->activateWindow();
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
