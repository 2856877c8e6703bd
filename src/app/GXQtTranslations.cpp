/*
 * Keeps at most one Qt translator installed: Load uninstalls the previous one before trying the
 * new language, and the destructor uninstalls whatever is held.
 */
#include "app/GXQtTranslations.h"

#include "app/core/GXLanguageIds.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

TGXQtTranslations::TGXQtTranslations() = default;

TGXQtTranslations::~TGXQtTranslations() {
    if (FTranslator)
        QCoreApplication::removeTranslator(FTranslator.get());
}

bool TGXQtTranslations::Load(std::uint16_t LangId) {
    // Removing first means a failed load leaves Qt's texts in English rather than in the old
    // language.
    if (FTranslator) {
        QCoreApplication::removeTranslator(FTranslator.get());
        FTranslator.reset();
    }
    const std::string name = GXLangIdToLocaleName(LangId);
    if (name.empty())
        return false;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLocale(QString::fromStdString(name)), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    // Held here for as long as it is installed, since installTranslator does not take ownership of
    // it.
    FTranslator = std::move(translator);
    return true;
}
