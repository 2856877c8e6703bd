#include "app/GXPaths.h"

#include "app/core/GXLanguageIds.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>

QString GXLanguageFolder() {
    const QDir beside(QCoreApplication::applicationDirPath());
    if (beside.exists(QStringLiteral("Languages")))
        return beside.filePath(QStringLiteral("Languages"));
    return QDir(QStringLiteral(LUMIVEX_DATA_DIR)).filePath(QStringLiteral("Languages"));
}

std::uint16_t GXSystemLangId() {
    const std::uint16_t langId = GXLocaleNameToLangId(QLocale::system().name().toStdString());
    return langId != 0 ? langId : 1033;
}

void GXSetThreadLocale(std::uint16_t LangId) {
    const std::string name = GXLangIdToLocaleName(LangId);
    if (!name.empty())
        QLocale::setDefault(QLocale(QString::fromStdString(name)));
}
