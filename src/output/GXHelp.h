#pragma once

#include "app/GXModule.h"
#include "gxl/core/GXGuid.h"

#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <memory>

class QAction;
class QLineEdit;
class TGXHelpBrowser;

// The help window: the program's HTML pages with contents, back and forward, and a search
// within the page shown.
class TGXHelpWindow : public QMainWindow {
    Q_OBJECT

public:
    TGXHelpWindow(QWidget* Parent, const QString& HelpFolder);
    void SetHelpFolder(const QString& Folder);
    void ShowPage(const QString& FileName);
    TGXHelpBrowser& Browser() const { return *FBrowser; }
    // Finds Text after the selection, from the top again at the end; false when it is absent.
    bool Find(const QString& Text);

protected:
    void keyPressEvent(QKeyEvent* Event) override;

private:
    TGXHelpBrowser* FBrowser;
    QLineEdit* FFindEdit;
};

// The Help menu's pages: Contents (F1), Getting Started, Technical Support, Ordering
// Information, shown in the program's help window in the current language (English where a
// page has no translation). Getting Started opens by itself at the program's first start.
class TGXHelp : public TGXModule {
    Q_OBJECT

public:
    static const TGXGuid kSettingsGuid;

    TGXHelp();
    ~TGXHelp() override;

    void SetHelpFolder(const QString& Folder);
    const QString& HelpFolder() const { return FHelpFolder; }
    // Opens the page of Context in LangId's language (0: the program's current language); says
    // so when the help pages are missing. False then.
    bool ShowHelp(int Context, std::uint16_t LangId = 0);
    // The window, or null before the first page.
    TGXHelpWindow* Window() const { return FWindow.get(); }
    bool ShowGettingStarted() const { return FShowGettingStarted; }

    void Localize() override;
    void Start() override;
    void LoadSettings(TGXSDFReader& Reader) override;
    void SaveSettings(TGXSDFWriter& Writer) override;

    QAction* ContentsMenuItem = nullptr;
    QAction* ContentsMenuSeparator = nullptr;
    QAction* GettingStartedMenuItem = nullptr;
    QAction* TechnicalSupportMenuItem = nullptr;
    QAction* HelpMenuSeparator = nullptr;
    QAction* OrderingInformationMenuItem = nullptr;

private:
    void ContentsClick(QObject*);
    void GettingStartedClick(QObject*);
    void TechnicalSupportClick(QObject*);
    void OrderingInformationClick(QObject*);
    void ShowGettingStartedOnce();

    QString FHelpFolder;
    std::unique_ptr<TGXHelpWindow> FWindow;
    bool FShowGettingStarted = true;
};
