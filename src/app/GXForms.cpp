/*
 * Ties a form's Localize and UpdateControls methods to the localizer and to the application's idle
 * pass. TGXFrame registers both in Initialize and unregisters in its destructor, which also drops
 * any calls still queued for the frame. Also builds link-styled tool buttons and fits windows onto
 * the screen.
 */
#include "app/GXForms.h"

#include "app/core/GXWindowPlacement.h"

#include <QScreen>
#include <QToolButton>
#include <QWindow>

void GXRegisterControlHandlers(const TGXMethod& Localize, const TGXMethod& UpdateControls) {
    // Without a localizer, Localize runs once right away, so the texts are still set.
    if (GXLocalizer)
        GXLocalizer->AddLocalizeHandler(Localize);
    else
        Localize();
    if (GXApplication)
        GXApplication->AddIdleHandler(UpdateControls);
}

void GXUnregisterControlHandlers(const void* Instance, const TGXMethod& Localize,
                                 const TGXMethod& UpdateControls) {
    if (GXLocalizer)
        GXLocalizer->RemoveLocalizeHandler(Localize);
    if (GXApplication) {
        GXApplication->RemoveIdleHandler(UpdateControls);
        // Dropping the instance's queued calls matters because a QObject guard still counts as
        // alive while its destructor runs.
        GXApplication->DiscardQueuedCalls(Instance);
    }
}

TGXFrame::TGXFrame(QWidget* Parent) : QWidget(Parent) {}

TGXFrame::~TGXFrame() {
    GXUnregisterControlHandlers(this, GXMethod<&TGXFrame::Localize>(this),
                                GXMethod<&TGXFrame::UpdateControls>(this));
}

void TGXFrame::Initialize() {
    // Does nothing when the frame is already enabled, because SetEnabled only acts on a change.
    SetEnabled(true);
    GXRegisterControlHandlers(GXMethod<&TGXFrame::Localize>(this),
                              GXMethod<&TGXFrame::UpdateControls>(this));
}

void TGXFrame::SetEnabled(bool Value) {
    if (Value == FEnabled)
        return;
    // findChildren searches recursively, so every descendant is switched, not just the direct
    // children.
    for (QWidget* child : findChildren<QWidget*>())
        child->setEnabled(Value);
    FEnabled = Value;
}

QToolButton* GXCreateDemoLink(QWidget* Parent) {
    auto* link = new QToolButton(Parent);
    link->setAutoRaise(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QFont font = link->font();
    font.setUnderline(true);
    link->setFont(font);
    QPalette palette = link->palette();
    // The text takes the palette's link colour, which together with the underline makes the button
    // look like a hyperlink.
    palette.setColor(QPalette::ButtonText, palette.color(QPalette::Link));
    link->setPalette(palette);
    return link;
}

void GXFitToScreen(QWidget& Window, const QWidget* Near) {
    // The window manager's frame is known once the window has been shown; before, a title bar
    // of about two lines.
    const bool shownBefore = Window.windowHandle() != nullptr;
    const QScreen* screen = Near && !shownBefore ? Near->screen() : Window.screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QMargins frame(0, Window.fontMetrics().height() * 2, 0, 0);
    if (shownBefore) {
        const QRect outer = Window.frameGeometry(), inner = Window.geometry();
        frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    }
    QRect outer = Window.geometry().marginsAdded(frame);
    // A window shown before stays where the user left it, as far as the screen allows.
    if (Near && !shownBefore)
        outer.moveCenter(Near->frameGeometry().center());
    // TGXRect ends are exclusive while QRect's right and bottom are inclusive, hence the +1. For
    // example, QRect(0, 0, 100, 50) becomes 0, 0, 100, 50.
    const TGXRect fitted =
        GXClampToScreens({outer.left(), outer.top(), outer.right() + 1, outer.bottom() + 1},
                         {{area.left(), area.top(), area.right() + 1, area.bottom() + 1}});
    Window.setGeometry(
        QRect(fitted.Left, fitted.Top, fitted.Width(), fitted.Height()).marginsRemoved(frame));
}
