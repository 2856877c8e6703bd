/*
 * Implements the program's main window: a menu bar, a status bar, a dark central workspace and the
 * building operations modules call to insert menu items, submenus, separators, toolbars, tool
 * buttons and dock panels. The global MainForm points at the window from construction until
 * destruction. Initialize adds one checkable item per localizer language before the base class
 * registers the control handlers; Localize retitles the fixed items and queues
 * RefreshToolbarItems. Settings keep the placement and the language under one GUID node, and Start
 * sizes the window to its content only when LoadSettings restored no placement. Closing passes
 * through the close query handler; dropped files go to the dropped-file handler.
 */
#include "app/GXMainForm.h"

#include "gxl/core/GXSDFReader.h"
#include "gxl/core/GXSDFWriter.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

// Set by the constructor and cleared by the destructor only while it still points at that window.
TMainForm* MainForm = nullptr;

// LoadSettings enters only a node written with this GUID, so settings stored under any other GUID
// are skipped.
const TGXGuid TMainForm::kSettingsGuid =
    TGXGuid::FromString("{7AF6D7FF-618B-41D9-882E-419D500DF28B}");

namespace {

// Menu texts show '&' as a mnemonic marker; names from outside show it as it is.
QString Literal(QString Text) {
    // "R&D" becomes "R&&D", which a menu shows as "R&D" with no access key.
    return Text.replace('&', QLatin1String("&&"));
}

} // namespace

TMainForm::TMainForm() {
    MainForm = this;
    setObjectName(QStringLiteral("MainForm"));
    setAcceptDrops(true);

    // The workspace shows until the editor puts its view here.
    auto* workspace = new QWidget(this);
    workspace->setBackgroundRole(QPalette::Dark);
    workspace->setAutoFillBackground(true);
    setCentralWidget(workspace);
    // Until the modules are in (see PlaceFirstTime): most of the screen, for photographs.
    resize(622, 350);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // A 1920x1040 available area gives 1440x780; on an 800x450 area the 622 and 350 floors
        // win, and boundedTo then keeps the size within the area.
        const QSize size(std::max(622, area.width() * 3 / 4), std::max(350, area.height() * 3 / 4));
        resize(size.boundedTo(area.size()));
        move(area.left() + (area.width() - width()) / 2,
             area.top() + (area.height() - height()) / 2);
    }

    Menu = menuBar();
    Menu->setObjectName(QStringLiteral("Menu"));
    // Lets eventFilter see the menu bar's focus events.
    Menu->installEventFilter(this);
    StatusBar = statusBar();
    StatusBar->setObjectName(QStringLiteral("StatusBar"));

    // A glyph that fails to load is not appended, so list positions and image indices agree only
    // while every default glyph loads.
    for (const QString& name : TGXImageList::DefaultGlyphNames())
        FDefaultImages.AddGlyph(name);

    FileMenuItem = AddSubmenu(QStringLiteral("File"), nullptr, nullptr);
    // The separator is an anchor: items inserted with Before set to it land above it and above
    // Exit.
    FileMenuSeparator = AddSeparator(FileMenuItem, nullptr);
    ExitMenuItem =
        AddMenuItem(QStringLiteral("Exit"), QKeySequence(Qt::CTRL | Qt::Key_Q), nullptr,
                    FileMenuItem, -1, TGXNotifyEvent::Bind<&TMainForm::ExitMenuItemClick>(this));
    // Lets Qt move Exit to the platform's application menu where it has one.
    ExitMenuItem->setMenuRole(QAction::QuitRole);
    ViewMenuItem = AddSubmenu(QStringLiteral("View"), nullptr, nullptr);
    ToolbarsMenuItem = AddSubmenu(QStringLiteral("Toolbars"), ViewMenuItem, nullptr);
    ViewMenuSeparator = AddSeparator(ViewMenuItem, nullptr);
    LanguageMenuItem = AddSubmenu(QStringLiteral("Language"), ViewMenuItem, nullptr);
    // Inserted before ViewMenuSeparator, so the View menu reads Toolbars, Full Screen, separator,
    // Language.
    FullScreenMenuItem =
        AddMenuItem(QStringLiteral("Full Screen"), QKeySequence(Qt::Key_F11), ViewMenuSeparator,
                    ViewMenuItem, -1, TGXNotifyEvent::Bind<&TMainForm::FullScreenClick>(this));
    FullScreenMenuItem->setCheckable(true);
    HelpMenuItem = AddSubmenu(QStringLiteral("Help"), nullptr, nullptr);
}

TMainForm::~TMainForm() {
    if (MainForm == this)
        MainForm = nullptr;
}

QWidget* TMainForm::MenuParent(QMenu* Parent) const {
    // A null parent means the menu bar itself.
    return Parent ? static_cast<QWidget*>(Parent) : static_cast<QWidget*>(Menu);
}

void TMainForm::InsertAction(QWidget* Parent, QAction* Before, QAction* Action) {
    // A Before that is not in Parent is treated as null, so the item is appended rather than lost.
    if (Before && Parent->actions().contains(Before))
        Parent->insertAction(Before, Action);
    else
        Parent->addAction(Action);
}

QAction* TMainForm::AddMenuItem(const QString& Caption, const QKeySequence& ShortCut,
                                QAction* Before, QMenu* Parent, int ImageIndex,
                                const TGXNotifyEvent& OnClick) {
    // Menu items are owned by the window, not by the menu they appear in.
    auto* item = new QAction(Caption, this);
    item->setShortcut(ShortCut);
    if (ImageIndex >= 0)
        item->setIcon(Images().Icon(ImageIndex));
    if (OnClick)
        connect(item, &QAction::triggered, this, [OnClick, item] { OnClick(item); });
    InsertAction(MenuParent(Parent), Before, item);
    return item;
}

QMenu* TMainForm::AddSubmenu(const QString& Caption, QMenu* Parent, QAction* Before) {
    auto* submenu = new QMenu(Caption, this);
    InsertAction(MenuParent(Parent), Before, submenu->menuAction());
    return submenu;
}

QAction* TMainForm::AddSeparator(QMenu* Parent, QAction* Before) {
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    InsertAction(MenuParent(Parent), Before, separator);
    return separator;
}

QToolBar* TMainForm::AddToolbar(const QString& Caption) {
    auto* toolbar = new QToolBar(Caption, this);
    // The caption doubles as the object name, so toolbars are told apart by their captions.
    toolbar->setObjectName(Caption);
    toolbar->setIconSize(QSize(24, 24));
    addToolBar(Qt::TopToolBarArea, toolbar);
    // The toggle's text follows the toolbar title only after RefreshToolbarItems runs.
    ToolbarsMenuItem->addAction(toolbar->toggleViewAction());
    return toolbar;
}

QAction* TMainForm::AddToolButton(TGXToolItemKind Kind, QToolBar* Toolbar, TGXImageList* ImageList,
                                  QAction* Before, const QString& Caption, int ImageIndex,
                                  const TGXNotifyEvent& OnClick) {
    TGXImageList& images = ImageList ? *ImageList : Images();
    // An out-of-range ImageIndex, such as -1, yields an empty icon through Icon.
    auto* item = new QAction(images.Icon(ImageIndex), Caption, Toolbar);
    // The hint drops the access key marker that the caption may carry.
    item->setToolTip(PlainText(Caption));
    if (OnClick)
        connect(item, &QAction::triggered, this, [OnClick, item] { OnClick(item); });
    InsertAction(Toolbar, Before, item);
    if (Kind == TGXToolItemKind::TextButton) {
        // The tool button exists only once the action is in the toolbar, so this must follow
        // InsertAction.
        if (auto* button = qobject_cast<QToolButton*>(Toolbar->widgetForAction(item)))
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    return item;
}

QDockWidget* TMainForm::CreateDockablePanel() {
    auto* panel = new QDockWidget(this);
    return panel;
}

void TMainForm::Initialize() {
    if (GXLocalizer) {
        // One choice at a time, though none is checked when the stored language is gone.
        auto* choices = new QActionGroup(LanguageMenuItem);
        choices->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        for (const TGXLanguage& language : GXLocalizer->GetLanguages()) {
            QAction* item = AddMenuItem(Literal(QString::fromStdString(language.Name)), {}, nullptr,
                                        LanguageMenuItem, -1,
                                        TGXNotifyEvent::Bind<&TMainForm::LanguageClick>(this));
            item->setCheckable(true);
            item->setData(language.LangId);
            // When the current language matches no item, none is checked, which ExclusiveOptional
            // allows.
            item->setChecked(language.LangId == GXLocalizer->CurrentLanguage());
            choices->addAction(item);
            FLanguageItems.push_back(item);
        }
    }
    // Last, because registering translates at once and Localize touches the language items added
    // above.
    TGXFormT::Initialize();
}

void TMainForm::Localize() {
    Menu->setWindowTitle(LocalText(161, "Menu"));
    FileMenuItem->setTitle(LocalText(10, "&File"));
    ExitMenuItem->setText(LocalText(23, "E&xit"));
    ViewMenuItem->setTitle(LocalText(34, "&View"));
    ToolbarsMenuItem->setTitle(LocalText(163, "&Toolbars"));
    FullScreenMenuItem->setText(LocalText(1046, "F&ull Screen"));
    LanguageMenuItem->setTitle(LocalText(41, "&Language"));
    HelpMenuItem->setTitle(LocalText(46, "&Help"));
    // Without a localizer every language item is compared with 0.
    const int current = GXLocalizer ? GXLocalizer->CurrentLanguage() : 0;
    for (QAction* item : FLanguageItems) {
        const int langId = item->data().toInt();
        item->setChecked(langId == current);
        if (GXLocalizer)
            item->setText(Literal(QString::fromStdString(
                GXLocalizer->GetLanguageName(static_cast<std::uint16_t>(langId)))));
    }
    // After every module has localized, so that toolbar captions are new.
    if (GXApplication)
        GXApplication->QueueCall<&TMainForm::RefreshToolbarItems>(this);
}

void TMainForm::RefreshToolbarItems() {
    const QList<QToolBar*> toolbars = findChildren<QToolBar*>();
    // A generic lambda can't name itself, so it receives itself as self to recurse into submenus.
    const auto refresh = [&](const auto& self, QMenu* menu) -> void {
        for (QAction* item : menu->actions()) {
            if (item->menu())
                self(self, item->menu());
            for (QToolBar* toolbar : toolbars)
                if (toolbar->toggleViewAction() == item)
                    item->setText(toolbar->windowTitle());
        }
    };
    // Only toggles under the View menu are refreshed, which is where AddToolbar puts them.
    refresh(refresh, ViewMenuItem);
}

void TMainForm::UpdateCaption() {
    if (GXApplication)
        setWindowTitle(GXApplication->GetTitle());
}

void TMainForm::LoadSettings(TGXSDFReader& Reader) {
    // Without the node nothing is restored and FPlacementRestored stays false, so Start places the
    // window.
    if (!Reader.EnterNode(1, kSettingsGuid))
        return;
    std::uint8_t bytes[TGXWindowPlacement::kSize];
    if (Reader.ReadBinary(2, bytes, sizeof bytes))
        if (const auto placement = TGXWindowPlacement::FromBytes(bytes, sizeof bytes))
            ApplyPlacement(*placement);
    // Starts at the current language, so a missing value leaves the language unchanged.
    std::int32_t language = GXLocalizer ? GXLocalizer->CurrentLanguage() : 0;
    if (Reader.ReadInteger(1, language) && GXLocalizer)
        GXLocalizer->SetLanguage(static_cast<std::uint16_t>(language & 0xFFFF));
    Reader.LeaveNode();
}

void TMainForm::SaveSettings(TGXSDFWriter& Writer) {
    // Inside the node, field 1 is the language and field 2 the placement bytes, as LoadSettings
    // reads them.
    Writer.BeginNode(1, kSettingsGuid);
    const auto bytes = Placement().ToBytes();
    Writer.WriteBinary(2, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    Writer.WriteInteger(1, GXLocalizer ? GXLocalizer->CurrentLanguage() : 0);
    Writer.EndNode();
}

TGXWindowPlacement TMainForm::Placement() const {
    TGXWindowPlacement placement;
    // The normal geometry keeps the unmaximised rectangle; geometry serves when Qt has none.
    const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    // Right and bottom are exclusive: left 100 with width 800 gives right 900.
    placement.NormalPosition = {normal.left(), normal.top(), normal.left() + normal.width(),
                                normal.top() + normal.height()};
    if (isMaximized())
        placement.ShowCmd = TGXWindowPlacement::ShowMaximized;
    else if (isMinimized())
        placement.ShowCmd = TGXWindowPlacement::ShowMinimized;
    return placement;
}

void TMainForm::ApplyPlacement(const TGXWindowPlacement& Placement) {
    // Set before anything else, so Start skips PlaceFirstTime even if the stored rectangle had to
    // be clamped.
    FPlacementRestored = true;
    std::vector<TGXRect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        screens.push_back(
            {area.left(), area.top(), area.left() + area.width(), area.top() + area.height()});
    }
    // Every screen's available area is passed, so a rectangle from a removed monitor can be
    // brought onto a present one.
    const TGXRect normal = GXClampToScreens(Placement.NormalPosition, screens);
    setGeometry(normal.Left, normal.Top, normal.Width(), normal.Height());
    // A window is never brought back minimised.
    setWindowState(Placement.ShowCmd == TGXWindowPlacement::ShowMaximized ? Qt::WindowMaximized
                                                                          : Qt::WindowNoState);
}

void TMainForm::Start() {
    // Only when no placement was restored and the window has not yet been shown.
    if (!FPlacementRestored && !isVisible())
        PlaceFirstTime();
}

void TMainForm::PlaceFirstTime() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Polishing first makes the size hints reflect the style's metrics.
    ensurePolished();
    QSize needed = sizeHint().expandedTo(minimumSizeHint());
    // Before the window shows, a side panel's size hint leaves out its content; the panel needs
    // its title bar over its content.
    int panels = 0;
    for (const QDockWidget* dock : findChildren<QDockWidget*>()) {
        // Only visible, docked panels with content that belong directly to this window enlarge it.
        if (dock->isHidden() || dock->isFloating() || !dock->widget() || dock->parent() != this)
            continue;
        const int margin =
            dock->style()->pixelMetric(QStyle::PM_DockWidgetTitleMargin, nullptr, dock);
        // Title height: one font line plus margins, or the tallest direct button plus 2 if that is
        // more.
        int title = dock->fontMetrics().height() + 2 * margin;
        for (const auto* button : dock->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
            title = std::max(title, button->sizeHint().height() + 2);
        const int wanted = title + dock->widget()->sizeHint().height();
        // A panel with title 20, content hint 300 and own hint 250 needs 70 more; the largest
        // shortfall is added once.
        panels = std::max(panels, wanted - dock->sizeHint().height());
    }
    needed.rheight() += panels;
    // The window manager's title bar is not known before the window shows: about two lines.
    const int title = fontMetrics().height() * 2;
    const TGXFirstPlacement placement =
        GXFirstPlacement(needed.width(), needed.height() + title,
                         {area.left(), area.top(), area.right() + 1, area.bottom() + 1});
    const TGXRect& normal = placement.Normal;
    // Moved down and shortened by the estimated title bar so the whole frame fits: a 16-pixel font
    // line reserves 32.
    setGeometry(normal.Left, normal.Top + title, normal.Width(),
                std::max(1, normal.Height() - title));
    if (placement.Maximized)
        setWindowState(Qt::WindowMaximized);
}

void TMainForm::FullScreenClick(QObject*) {
    if (isFullScreen())
        showNormal();
    else
        showFullScreen();
    // The check mark follows the real state, whichever way the toggle came.
    FullScreenMenuItem->setChecked(isFullScreen());
}

void TMainForm::ExitMenuItemClick(QObject*) {
    // Closing goes through closeEvent, so the close query handler can still refuse.
    close();
}

void TMainForm::LanguageClick(QObject* Sender) {
    if (auto* item = qobject_cast<QAction*>(Sender); item && GXLocalizer)
        GXLocalizer->SetLanguage(static_cast<std::uint16_t>(item->data().toInt()));
}

void TMainForm::dragEnterEvent(QDragEnterEvent* Event) {
    // Any URL is accepted here; dropEvent and FilesDropped sort out what is a local file.
    if (Event->mimeData()->hasUrls())
        Event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* Event) {
    const QList<QUrl> urls = Event->mimeData()->urls();
    if (urls.isEmpty())
        return;
    Event->acceptProposedAction();
    FilesDropped(urls);
}

void TMainForm::FilesDropped(const QList<QUrl>& Urls) {
    if (Urls.isEmpty())
        return;
    // toLocalFile is empty for a URL that is not a local file, so such a drop does nothing.
    const QString fileName = Urls.front().toLocalFile();
    if (!fileName.isEmpty() && QFileInfo(fileName).isFile() && FDroppedFileHandler)
        FDroppedFileHandler(fileName);
}

bool TMainForm::CloseQuery() {
    // Closing is allowed unless the handler clears the flag.
    bool canClose = true;
    if (FCloseQueryHandler)
        FCloseQueryHandler(this, canClose);
    return canClose;
}

void TMainForm::closeEvent(QCloseEvent* Event) {
    if (!CloseQuery()) {
        // The ignored event keeps the window open.
        Event->ignore();
        return;
    }
    TGXFormT::closeEvent(Event);
}

bool TMainForm::eventFilter(QObject* Watched, QEvent* Event) {
    // The menu bar taken from the keyboard: the control under the pointer leaves its hover
    // state first, as it would if the pointer had moved away.
    if (Watched == Menu && Event->type() == QEvent::FocusIn &&
        static_cast<QFocusEvent*>(Event)->reason() == Qt::MenuBarFocusReason) {
        // The widget under the pointer, found by screen position, may belong to another window;
        // only this window's widgets get the Leave event.
        QWidget* hovered = QApplication::widgetAt(QCursor::pos());
        if (hovered && hovered->window() == this && hovered != Menu) {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(hovered, &leave);
        }
    }
    // The event is passed on, never consumed, so the menu bar still takes focus as usual.
    return TGXFormT::eventFilter(Watched, Event);
}
