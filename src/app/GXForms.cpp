#include "app/GXForms.h"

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
