#pragma once

#include "app/GXApplication.h"
#include "app/core/GXLocalizer.h"

#include <QDir>
#include <QFile>
#include <QWidget>
#include <QWindow>
#include <memory>

// The title as the window system shows it: the unsaved-changes mark "[*]" made "*" or nothing.
inline QString GXShownTitle(QWidget& Window) {
    Window.winId(); // the title is worked out for a native window only
    return Window.windowHandle() ? Window.windowHandle()->title() : QString();
}

// An application object and a localizer over the shipped language files, for one test.
class TGuiFixture {
public:
    TGuiFixture() {
        FLocalizer = std::make_unique<TGXLocalizer>(LUMIVEX_SOURCE_LANGUAGES, 1033);
        GXLocalizer = FLocalizer.get();
        FApplication = std::make_unique<TGXApplication>();
        QFile::remove(FApplication->GetSettingsFileName());
    }
    ~TGuiFixture() {
        FApplication.reset();
        GXLocalizer = nullptr;
    }

    TGXApplication& Application() { return *FApplication; }
    TGXLocalizer& Localizer() { return *FLocalizer; }

private:
    std::unique_ptr<TGXLocalizer> FLocalizer;
    std::unique_ptr<TGXApplication> FApplication;
};
