#pragma once

#include "app/core/GXTextFormat.h"
#include "gxl/core/GXMethod.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct TGXLanguage {
    std::string Name; // UTF-8
    std::uint16_t LangId = 0;
    std::string FileName;
};

struct TGXLocalString {
    std::int32_t Id = 0;
    std::string Text; // UTF-8
};

// Texts by number. Binary search once sorted; texts added later are found linearly until the
// next sort.
class TGXLocalStringList {
public:
    bool Sorted() const { return FSorted; }
    std::size_t Count() const { return FItems.size(); }
    void Clear() { FItems.clear(), FSorted = false; }
    void Sort();
    // Overwrites the text of Id or appends it.
    void SetText(std::int32_t Id, std::string Text);
    // Replaces the list by Items, sorted; of several texts for one Id the last wins, as if each
    // had been set in turn.
    void Assign(std::vector<TGXLocalString> Items);
    bool GetText(std::int32_t Id, std::string& Text) const;
    // The index of Id, or -1.
    int Find(std::int32_t Id) const;

private:
    std::vector<TGXLocalString> FItems;
    bool FSorted = false;
};

// Looks every user-visible text up by number in the language files and re-translates the
// program when the language changes.
class TGXLocalizer {
public:
    // Sets the process's notion of the language for number and date formatting.
    using TLocaleSetter = std::function<void(std::uint16_t LangId)>;

    // Reads every "*.ini" language file in LanguageFolder and loads the base language:
    // SystemLangId when a file has it, else US English, else the first file found.
    TGXLocalizer(const std::string& LanguageFolder, std::uint16_t SystemLangId,
                 TLocaleSetter LocaleSetter = {});

    std::string GetLocalString(std::int32_t Id, std::string_view Default = {}) const;
    // The text of Id with Args put into its placeholders. A text whose placeholders don't fit
    // Args is passed over for the next in line: current language, base language, Default.
    std::string FormatLocalString(std::int32_t Id, std::string_view Default,
                                  const std::vector<TGXFormatArg>& Args) const;

    void SetLanguage(std::uint16_t LangId);
    std::uint16_t CurrentLanguage() const { return FCurrentLangId; }
    std::uint16_t BaseLanguage() const { return FBaseLangId; }
    const std::vector<TGXLanguage>& GetLanguages() const { return FLanguages; }
    std::string GetLanguageName(std::uint16_t LangId) const;

    // Calls Method at once, then again after every language change.
    void AddLocalizeHandler(const TGXMethod& Method);
    void RemoveLocalizeHandler(const TGXMethod& Method) { FLocalizeHandlers.Remove(Method); }
    void RemoveLocalizeHandlers(const void* Instance) {
        FLocalizeHandlers.RemoveInstance(Instance);
    }

private:
    const TGXLanguage* FindLanguage(std::uint16_t LangId) const;
    static void LoadStrings(const std::string& FileName, TGXLocalStringList& List);

    std::uint16_t FBaseLangId = 0;
    std::uint16_t FCurrentLangId = 0;
    std::vector<TGXLanguage> FLanguages;
    TGXLocalStringList FBaseStrings;
    TGXLocalStringList FCurrentStrings;
    TGXMethodList FLocalizeHandlers;
    TLocaleSetter FLocaleSetter;
};

// The program's localizer; it outlives every module, form and frame.
extern TGXLocalizer* GXLocalizer;

// Shorthands for the program's localizer (the default when there is none).
std::string GetLocalString(std::int32_t Id, std::string_view Default = {});
std::string FormatLocalString(std::int32_t Id, std::string_view Default,
                              const std::vector<TGXFormatArg>& Args);
