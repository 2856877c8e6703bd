#pragma once

#include "app/GXApplication.h"
#include "app/core/GXLocalizer.h"

#include <QDir>
#include <QFile>
#include <memory>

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
