// Qt's own dialog texts follow the program's language.
#include "app/GXQtTranslations.h"

#include "editor/GXDialogs.h"
#include "support/GuiTestSupport.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Collects the button texts of the dialog's button box without & markers and sorted, so the check
// depends neither on button order nor on access keys.
QStringList ButtonTexts(QFileDialog& Dialog) {
    QStringList texts;
    if (auto* box = Dialog.findChild<QDialogButtonBox*>())
        for (QAbstractButton* button : box->buttons())
            texts << button->text().remove(QLatin1Char('&'));
    texts.sort();
    return texts;
}

TEST(GXQtTranslations, TheFileDialogSpeaksTheChosenLanguage) {
    TGXQtTranslations texts;
    ASSERT_TRUE(texts.Load(1031)) << "Debian's qt6-translations-l10n is needed";
    {
        // Each dialog is created after its Load call, so its buttons take the language loaded at
        // that time; the German one is destroyed before switching back to 1033.
        std::unique_ptr<TGXOpenDialog> german(GXCreateOwned<TGXOpenDialog>(nullptr, nullptr));
        EXPECT_EQ(ButtonTexts(*german), (QStringList{"Abbrechen", "Öffnen"}));
    }
    texts.Load(1033);
    std::unique_ptr<TGXOpenDialog> english(GXCreateOwned<TGXOpenDialog>(nullptr, nullptr));
    EXPECT_EQ(ButtonTexts(*english), (QStringList{"Cancel", "Open"}));
}

} // namespace
