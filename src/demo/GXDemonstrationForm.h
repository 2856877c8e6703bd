#pragma once

#include "app/GXForms.h"
#include "demo/core/GXDemoScript.h"

#include <QDialog>
#include <QString>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

// The demonstration browser: the scripts of the demonstration folder as large icons made from
// each script's picture, in file name order, a Start button for the selected one, a Getting
// Started button (the browser closes with GettingStartedResult; its owner opens the page) and the
// show-at-start-up box.
class TGXDemonstrationForm : public TGXFormT<QDialog> {
    Q_OBJECT

public:
    static constexpr int kThumbnailSize = 64;
    // What exec() returns when the browser was closed by its Getting Started button.
    static constexpr int GettingStartedResult = 2;

    // Lists the scripts of Folder and selects the item at Selected (clamped; -1 none).
    TGXDemonstrationForm(QWidget* Parent, const QString& Folder, int Selected, bool ShowAtStartup);
    ~TGXDemonstrationForm() override;

    void Localize() override;

    int Count() const;
    // The selected item's index, or -1.
    int SelectedIndex() const;
    // The selected item's script, or null.
    const TGXDemoScript* Selected() const;
    QString ItemCaption(int Index) const;
    bool ShowAtStartup() const;

    // The script's picture fitted into the icon square with a grey outline, Ratio device pixels
    // a pixel (the image says so); null when the picture can't be read.
    static QImage MakeThumbnail(const TGXDemoScript& Script, const QString& Folder,
                                double Ratio = 1.0);

signals:
    // The start-up box was clicked: its new state, at once.
    void ShowAtStartupChanged(bool Value);

private:
    void LoadDemos(const QString& Folder);
    // Cells wide and tall enough for every caption.
    void FitCells();
    void SelectionChanged();

    QLabel* FSelectLabel = nullptr;
    QListWidget* FDemoListView = nullptr;
    QCheckBox* FShowAtStartupCheckBox = nullptr;
    QPushButton* FGettingStartedButton = nullptr;
    QPushButton* FStartButton = nullptr;
    QPushButton* FCloseButton = nullptr;
    // Each item's script, by the item's position in the list.
    std::vector<std::unique_ptr<TGXDemoScript>> FScripts;
};
