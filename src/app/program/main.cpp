#include "app/GXApplication.h"
#include "app/GXPaths.h"
#include "app/GXQtTranslations.h"
#include "app/core/GXLocalizer.h"
#include "app/program/Model.h"

#include <QApplication>
#include <csignal>

int main(int argc, char* argv[]) {
    // A save beyond a file-size limit fails with EFBIG and is reported; the signal would end the
    // program and lose the user's work.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication platform(argc, argv);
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
