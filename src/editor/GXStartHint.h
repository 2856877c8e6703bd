#pragma once

#include "app/GXModule.h"

#include <QLabel>
#include <QPointer>
#include <functional>

class QWidget;

// What an empty window says: while no picture is open, a short text in the middle of the work
// area on how to start. Open a picture (with its shortcut) and watch a demonstration are links
// that do it; dropping a picture here is said. It goes as soon as a picture's view comes into
// the work area and comes back when the view has gone; a host program's window has no use for
// it.
class TGXStartHint : public TGXModuleWithControls {
    Q_OBJECT

public:
    // Needs the main window and the editor.
    TGXStartHint();
    ~TGXStartHint() override;

    // What the demonstration link does (the demonstrations lie beyond the editor).
    void SetDemonstrationHandler(std::function<void()> Handler) {
        FShowDemonstrations = std::move(Handler);
    }
    QLabel* Label() const { return FLabel; }
    // Follows a link of the text: "open" or "demonstrations".
    void LinkActivated(const QString& Link);

    void Localize() override;
    void UpdateControls() override;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void UpdateVisibility();

    QPointer<QWidget> FWorkspace;
    QPointer<QLabel> FLabel;
    std::function<void()> FShowDemonstrations;
};
