#include "app/GXApplication.h"
#include "app/GXPaths.h"
#include "app/GXPlatformApplication.h"
#include "app/GXQtTranslations.h"
#include "app/core/GXCommandLine.h"
#include "app/core/GXDisplayChoice.h"
#include "app/core/GXLocalizer.h"
#include "app/core/GXUserFolders.h"
#include "program/Model.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char* argv[]) {
    // A save beyond a file-size limit fails with EFBIG and is reported; the signal would end the
    // program and lose the user's work.
    std::signal(SIGXFSZ, SIG_IGN);
    // Answered before any window system is needed.
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (GXParseCommandLine(arguments).Help) {
        std::fputs(GXCommandLineUsage(), stdout);
        return 0;
    }
    switch (GXChooseDisplay()) {
    case TGXDisplayChoice::NoDisplay:
        std::fputs("lumivex: no graphical session is running (DISPLAY and WAYLAND_DISPLAY are "
                   "not set); the program needs one. lumivex-repair repairs pictures without "
                   "one.\n",
                   stderr);
        return 1;
    case TGXDisplayChoice::XWayland:
        // Under Wayland a program may neither move the pointer (demonstrations) nor shape its
        // windows; through XWayland it can, as other painting programs do. The user can still
        // ask for Wayland itself with QT_QPA_PLATFORM=wayland.
        qputenv("QT_QPA_PLATFORM", "xcb");
        break;
    case TGXDisplayChoice::AsIs:
        break;
    }
    // HOME can be unset (a service, a clean environment): Qt would then take "/" for the home
    // folder. The user database knows the right one.
    if (qEnvironmentVariable("HOME").isEmpty())
        if (const std::string home = GXAccountHome(); !home.empty())
            qputenv("HOME", QByteArray::fromStdString(home));
    TGXPlatformApplication platform(argc, argv);
    TGXQtTranslations qtTexts;
    TGXLocalizer localizer(GXLanguageFolder().toStdString(), GXSystemLangId(),
                           [&qtTexts](std::uint16_t LangId) {
                               GXSetThreadLocale(LangId);
                               qtTexts.Load(LangId);
                           });
    qtTexts.Load(localizer.CurrentLanguage());
    GXLocalizer = &localizer;
    int result = 0;
    {
        TGXApplication application;
        application.Initialize();
        application.CreateForm(Module);
        result = application.Run();
    }
    GXLocalizer = nullptr;
    return result;
}
