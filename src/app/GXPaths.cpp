/*
 * Finds the data folders (beside the executable, then the share folder one level above it, then
 * the built-in data directory) and maps between the system locale and language ids.
 */
#include "app/GXPaths.h"

#include "app/core/GXLanguageIds.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>

QString GXDataFolder(const QString& Name) {
    const QDir beside(QCoreApplication::applicationDirPath());
    if (beside.exists(Name))
        return beside.filePath(Name);
    // An installed program: PREFIX/bin/lumivex with PREFIX/share/lumivex, wherever PREFIX is.
    const QDir installed(beside.filePath(QStringLiteral("../share/lumivex")));
    if (installed.exists(Name))
        return QDir::cleanPath(installed.filePath(Name));
    // This last choice is returned whether or not the folder exists.
    return QDir(QStringLiteral(LUMIVEX_DATA_DIR)).filePath(Name);
}

QString GXLanguageFolder() {
    return GXDataFolder(QStringLiteral("Languages"));
}

std::uint16_t GXSystemLangId() {
    const std::uint16_t langId = GXLocaleNameToLangId(QLocale::system().name().toStdString());
    // A locale with no known language, such as "C", gives 0 and so US English (1033).
    return langId != 0 ? langId : 1033;
}

void GXSetThreadLocale(std::uint16_t LangId) {
    const std::string name = GXLangIdToLocaleName(LangId);
    if (!name.empty())
        QLocale::setDefault(QLocale(QString::fromStdString(name)));
}
