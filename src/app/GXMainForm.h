#pragma once

#include "app/GXForms.h"
#include "app/GXImageList.h"
#include "app/core/GXWindowPlacement.h"
#include "gxl/core/GXGuid.h"

#include <QKeySequence>
#include <QMainWindow>

class QAction;
class QDockWidget;
class QMenu;
class QMenuBar;
class QStatusBar;
class QToolBar;
class QUrl;

// A click handler: the clicked item is the sender.
using TGXNotifyEvent = TGXEvent<void(QObject* Sender)>;
using TGXFileEvent = TGXEvent<void(const QString& FileName)>;
// Asked before the window closes; clearing CanClose keeps it open.
using TGXCloseQueryEvent = TGXEvent<void(QObject* Sender, bool& CanClose)>;

// How a toolbar item shows itself.
enum class TGXToolItemKind {
    Button,     // the glyph; the caption is the hint
    TextButton, // the glyph and the caption beside it
};

// The program's only top-level window. It starts nearly empty; every module adds its menu
// items, toolbars and panels while it is constructed, so the window is assembled in module
// creation order. It keeps its placement and the chosen language in the settings.
class TMainForm : public TGXFormT<QMainWindow> {
    Q_OBJECT

public:
    static const TGXGuid kSettingsGuid;

    TMainForm();
    ~TMainForm() override;

    QMenuBar* Menu = nullptr;
    QMenu* FileMenuItem = nullptr;
    QAction* FileMenuSeparator = nullptr;
    QAction* ExitMenuItem = nullptr;
    QAction* FullScreenMenuItem = nullptr;
    QMenu* ViewMenuItem = nullptr;
    QMenu* ToolbarsMenuItem = nullptr;
    QAction* ViewMenuSeparator = nullptr;
    QMenu* LanguageMenuItem = nullptr;
    QMenu* HelpMenuItem = nullptr;
    QStatusBar* StatusBar = nullptr;

    // Building operations. Before names an item of Parent: the new item takes its place; when
    // Before is null or not in Parent, the new item is appended. A null Parent is the menu bar.
    QAction* AddMenuItem(const QString& Caption, const QKeySequence& ShortCut, QAction* Before,
                         QMenu* Parent, int ImageIndex, const TGXNotifyEvent& OnClick);
    QMenu* AddSubmenu(const QString& Caption, QMenu* Parent, QAction* Before);
    QAction* AddSeparator(QMenu* Parent, QAction* Before);
    // A toolbar in the top dock; its visibility toggle is appended to the Toolbars submenu.
    QToolBar* AddToolbar(const QString& Caption);
    // A null ImageList means the window's images.
    QAction* AddToolButton(TGXToolItemKind Kind, QToolBar* Toolbar, TGXImageList* ImageList,
                           QAction* Before, const QString& Caption, int ImageIndex,
                           const TGXNotifyEvent& OnClick);
    // A panel owned by the window; the caller places and configures it.
    QDockWidget* CreateDockablePanel();
    int AddGlyph(const QString& ResourceName) { return FDefaultImages.AddGlyph(ResourceName); }
    TGXImageList& Images() { return FDefaultImages; }

    // Called with the first file dropped on the window.
    void SetDroppedFileHandler(const TGXFileEvent& Handler) { FDroppedFileHandler = Handler; }
    // Files dropped on the window: only the first counts, and only when it is a file.
    void FilesDropped(const QList<QUrl>& Urls);

    void SetCloseQueryHandler(const TGXCloseQueryEvent& Handler) { FCloseQueryHandler = Handler; }
    const TGXCloseQueryEvent& CloseQueryHandler() const { return FCloseQueryHandler; }
    // True when the window may close now (the close query handler agrees).
    bool CloseQuery();

    void Initialize() override;
    // Without a stored placement, the window takes the room its panels need (PlaceFirstTime).
    void Start() override;
    void Localize() override;
    void LoadSettings(TGXSDFReader& Reader) override;
    void SaveSettings(TGXSDFWriter& Writer) override;

    // Every toolbar toggle in the View menu takes the caption of its toolbar.
    void RefreshToolbarItems();
    // Shows the application title.
    void UpdateCaption();

    TGXWindowPlacement Placement() const;
    void ApplyPlacement(const TGXWindowPlacement& Placement);
    // Three quarters of the screen, or more when the menus, toolbars and panels need more;
    // maximised when even the screen is too small for them.
    void PlaceFirstTime();

    void ExitMenuItemClick(QObject* Sender);
    void FullScreenClick(QObject* Sender);
    void LanguageClick(QObject* Sender);

protected:
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    static void InsertAction(QWidget* Parent, QAction* Before, QAction* Action);
    QWidget* MenuParent(QMenu* Parent) const;

    TGXImageList FDefaultImages;
    TGXFileEvent FDroppedFileHandler;
    TGXCloseQueryEvent FCloseQueryHandler;
    std::vector<QAction*> FLanguageItems;
    bool FPlacementRestored = false;
};

extern TMainForm* MainForm;
