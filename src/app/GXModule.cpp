/*
 * Ties modules to the global localizer and application: Initialize registers Localize for language
 * changes and UpdateControls for idle time, and the destructors unregister them. When GXLocalizer
 * is null, Localize runs once directly.
 */
#include "app/GXModule.h"

#include "app/GXApplication.h"
#include "app/core/GXLocalizer.h"

TGXModule::TGXModule(QObject* Parent) : QObject(Parent) {}

TGXModule::~TGXModule() {
    if (GXLocalizer)
        GXLocalizer->RemoveLocalizeHandler(GXMethod<&TGXModule::Localize>(this));
}

void TGXModule::Initialize() {
    // Registering translates at once, so Localize runs exactly once here.
    if (GXLocalizer)
        GXLocalizer->AddLocalizeHandler(GXMethod<&TGXModule::Localize>(this));
    else
        Localize();
}

TGXModuleWithControls::~TGXModuleWithControls() {
    if (GXApplication)
        GXApplication->RemoveIdleHandler(GXMethod<&TGXModuleWithControls::UpdateControls>(this));
}

void TGXModuleWithControls::Initialize() {
    // The base registration comes first, so texts are set before the controls are first refreshed
    // at idle.
    TGXModule::Initialize();
    if (GXApplication)
        GXApplication->AddIdleHandler(GXMethod<&TGXModuleWithControls::UpdateControls>(this));
}
