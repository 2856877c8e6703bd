#include "app/GXForms.h"

#include <QToolButton>

void GXRegisterControlHandlers(const TGXMethod& Localize, const TGXMethod& UpdateControls) {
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
        GXApplication->DiscardQueuedCalls(Instance);
    }
}

TGXFrame::TGXFrame(QWidget* Parent) : QWidget(Parent) {}

TGXFrame::~TGXFrame() {
    GXUnregisterControlHandlers(this, GXMethod<&TGXFrame::Localize>(this),
                                GXMethod<&TGXFrame::UpdateControls>(this));
}

void TGXFrame::Initialize() {
    SetEnabled(true);
    GXRegisterControlHandlers(GXMethod<&TGXFrame::Localize>(this),
                              GXMethod<&TGXFrame::UpdateControls>(this));
}

void TGXFrame::SetEnabled(bool Value) {
    if (Value == FEnabled)
        return;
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
    palette.setColor(QPalette::ButtonText, palette.color(QPalette::Link));
    link->setPalette(palette);
    return link;
}
