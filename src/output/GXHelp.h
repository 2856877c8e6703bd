#pragma once

#include "app/GXModule.h"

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
    // The title, the toolbar and the find box in the current language.
    void Localize();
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
    QAction* FContentsAction;
    QAction* FBackAction;
    QAction* FForwardAction;
};

// The Help menu's pages: Contents (F1), Getting Started, Technical Support, Ordering
// Information, shown in the program's help window in the current language (English where a
// page has no translation). An open window follows a change of language: its toolbar is
// relabelled and its page shown in the new language. Nothing opens unasked: at the first start
// the demonstration browser offers Getting Started.
class TGXHelp : public TGXModule {
    Q_OBJECT

public:
    TGXHelp();
    ~TGXHelp() override;

    void SetHelpFolder(const QString& Folder);
    const QString& HelpFolder() const { return FHelpFolder; }
    // Opens the page of Context in LangId's language (0: the program's current language); says
    // so when the help pages are missing. False then.
    bool ShowHelp(int Context, std::uint16_t LangId = 0);
    // The window, or null before the first page.
    TGXHelpWindow* Window() const { return FWindow.get(); }

    void Localize() override;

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
    // The open window's page in the current language.
    void FollowLanguage();

    QString FHelpFolder;
    std::unique_ptr<TGXHelpWindow> FWindow;
};
