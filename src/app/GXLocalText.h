#pragma once

// The language texts alone, for code that needs them but not the application object: text Id of
// the current language, else Default. LocalPlainText drops the access key marker, for a title,
// label or tool tip.
#include <QString>

QString LocalText(int Id, const char* Default = "");
// A menu text without its access key marker, for a title, label or tool tip.
QString PlainText(const QString& MenuText);
QString LocalPlainText(int Id, const char* Default = "");
