/*
 * Builds a small fixed-size dialog with one line edit for a language section's name and Add and
 * Cancel buttons, which are wired to accept and reject. A caller can preset the text with
 * SetLangId and read it back after exec through LangId.
 */
#include "demo/GXAddLanguageForm.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TGXAddLanguageForm::TGXAddLanguageForm(QWidget* Parent) : QDialog(Parent) {
    setObjectName(QStringLiteral("AddLangForm"));
    setWindowTitle(QStringLiteral("Add Language"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* label = new QLabel(QStringLiteral("LangID:"), this);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FLangIdEdit = new QLineEdit(this);
    FLangIdEdit->setObjectName(QStringLiteral("LangIdEdit"));
    label->setBuddy(FLangIdEdit);
    auto* add = new QPushButton(QStringLiteral("Add"), this);
    // Add is the default button, so Return in the edit accepts the dialog.
    add->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(add, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0);
    layout->addWidget(FLangIdEdit, 0, 1);
    layout->addWidget(add, 0, 2);
    layout->addWidget(cancel, 1, 2);
}

QString TGXAddLanguageForm::LangId() const {
    // Surrounding blanks are dropped, so " 1031 " gives "1031".
    return FLangIdEdit->text().trimmed();
}

void TGXAddLanguageForm::SetLangId(const QString& Text) {
    FLangIdEdit->setText(Text);
}
