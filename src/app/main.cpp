/*
 * Starts the platform, makes a localizer the global GXLocalizer while the application runs, and
 * clears the global before the localizer dies.
 */
#include "app/GXApplication.h"
#include "app/GXLocalizer.h"
#include "app/GXPaths.h"
#include "app/Model.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication platform(argc, argv);
    TGXLocalizer localizer(GXLanguageFolder().toStdString(), GXSystemLangId(), GXSetThreadLocale);
    GXLocalizer = &localizer;
    int result = 0;
    {
        TGXApplication application;
        application.Initialize();
        application.CreateForm(Module);
        result = application.Run();
    }
    // The inner block ends first, so the application's teardown still finds GXLocalizer set.
    GXLocalizer = nullptr;
    return result;
}
