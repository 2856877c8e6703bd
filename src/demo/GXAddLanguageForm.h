#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

// Asks for the name of a language section to add to a script (normally a decimal language
// identifier such as 1031).
class TGXAddLanguageForm : public QDialog {
    Q_OBJECT

public:
    explicit TGXAddLanguageForm(QWidget* Parent);

    // The identifier typed, trimmed.
    QString LangId() const;
    void SetLangId(const QString& Text);

private:
    QLineEdit* FLangIdEdit = nullptr;
};
