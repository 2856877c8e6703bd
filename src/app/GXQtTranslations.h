#pragma once

#include <cstdint>
#include <memory>

class QTranslator;

// Qt's own texts (the buttons and labels of the file, colour and print dialogs) in the
// program's language, from the translations installed with Qt; swapped when the language
// changes. English needs none.
class TGXQtTranslations {
public:
    TGXQtTranslations();
    ~TGXQtTranslations();
    TGXQtTranslations(const TGXQtTranslations&) = delete;
    TGXQtTranslations& operator=(const TGXQtTranslations&) = delete;

    // False when Qt has no translation for the language (its texts then stay English).
    bool Load(std::uint16_t LangId);

private:
    std::unique_ptr<QTranslator> FTranslator;
};
