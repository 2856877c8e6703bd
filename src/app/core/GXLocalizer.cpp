/*
 * Holds language texts keyed by numeric id. The localizer scans a folder for language files, loads
 * a base language once and the chosen language on demand, and answers lookups from the chosen
 * language first, then the base, then the caller's default. Changing the language calls the locale
 * setter and then every registered localize handler. The free functions go through the global
 * GXLocalizer and use only the default when it is null.
 */
#include "app/core/GXLocalizer.h"

#include "app/core/GXLanguageFile.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

TGXLocalizer* GXLocalizer = nullptr;

namespace {

// The sort is stable, so equal ids keep their input order, which Assign relies on.
void Sort(std::vector<TGXLocalString>& Items) {
    std::stable_sort(Items.begin(), Items.end(),
                     [](const TGXLocalString& a, const TGXLocalString& b) { return a.Id < b.Id; });
}

} // namespace

void TGXLocalStringList::Sort() {
    ::Sort(FItems);
    FSorted = true;
}

int TGXLocalStringList::Find(std::int32_t Id) const {
    // Binary search is used only while the list is sorted; SetText with a new id clears the flag,
    // and lookups fall back to a linear scan until Sort or Assign runs.
    if (FSorted) {
        const auto found = std::lower_bound(
            FItems.begin(), FItems.end(), Id,
            [](const TGXLocalString& item, std::int32_t id) { return item.Id < id; });
        return found != FItems.end() && found->Id == Id ? static_cast<int>(found - FItems.begin())
                                                        : -1;
    }
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].Id == Id)
            return static_cast<int>(i);
    return -1;
}

void TGXLocalStringList::SetText(std::int32_t Id, std::string Text) {
    const int index = Find(Id);
    if (index >= 0) {
        FItems[static_cast<std::size_t>(index)].Text = std::move(Text);
        return;
    }
    FItems.push_back({Id, std::move(Text)});
    FSorted = false;
}

void TGXLocalStringList::Assign(std::vector<TGXLocalString> Items) {
    ::Sort(Items);
    // Equal ids stay in file order: keep the last of each run.
    std::vector<TGXLocalString> kept;
    kept.reserve(Items.size());
    // Example: id 5 with "a" followed by id 5 with "b" in file order keeps "b", so a later line
    // overrides an earlier one.
    for (TGXLocalString& item : Items) {
        if (!kept.empty() && kept.back().Id == item.Id)
            kept.back() = std::move(item);
        else
            kept.push_back(std::move(item));
    }
    FItems = std::move(kept);
    FSorted = true;
}

bool TGXLocalStringList::GetText(std::int32_t Id, std::string& Text) const {
    const int index = Find(Id);
    if (index < 0)
        return false;
    Text = FItems[static_cast<std::size_t>(index)].Text;
    return true;
}

namespace {

bool HasIniExtension(const std::filesystem::path& Path) {
    std::string extension = Path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".ini";
}

} // namespace

TGXLocalizer::TGXLocalizer(const std::string& LanguageFolder, std::uint16_t SystemLangId,
                           TLocaleSetter LocaleSetter)
    : FLocaleSetter(std::move(LocaleSetter)) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code error;
    // The error_code form gives no entries, rather than throwing, when the folder is missing or
    // unreadable.
    for (const auto& entry : fs::directory_iterator(LanguageFolder, error)) {
        if (entry.is_regular_file(error) && HasIniExtension(entry.path()))
            files.push_back(entry.path());
    }
    // The folder's order is arbitrary on this platform; name order keeps the menu stable.
    std::sort(files.begin(), files.end());

    for (const fs::path& path : files) {
        const TGXLanguageFile file(path.string());
        const int langId = file.ReadInteger("Language", "LangId", 0);
        // Files without a LangId from 1 to 65535 in their Language section are left out of the
        // list.
        if (langId <= 0 || langId > 0xFFFF)
            continue;
        FLanguages.push_back({file.ReadString("Language", "Language", ""),
                              static_cast<std::uint16_t>(langId), path.string()});
    }

    // The base falls back from the system language to US English to the first file by name; with
    // no files at all, no base strings are loaded.
    const TGXLanguage* base = FindLanguage(SystemLangId);
    if (!base)
        base = FindLanguage(1033);
    if (!base && !FLanguages.empty())
        base = &FLanguages.front();
    if (base) {
        LoadStrings(base->FileName, FBaseStrings);
        FBaseLangId = base->LangId;
    }
    FCurrentLangId = FBaseLangId;
}

const TGXLanguage* TGXLocalizer::FindLanguage(std::uint16_t LangId) const {
    for (const TGXLanguage& language : FLanguages)
        if (language.LangId == LangId)
            return &language;
    return nullptr;
}

void TGXLocalizer::LoadStrings(const std::string& FileName, TGXLocalStringList& List) {
    const TGXLanguageFile file(FileName);
    std::vector<TGXLocalString> items;
    // Keys must be whole integers; other keys in the Strings section are skipped.
    for (const auto& [key, value] : file.SectionLines("Strings")) {
        std::int32_t id = 0;
        const auto result = std::from_chars(key.data(), key.data() + key.size(), id);
        if (result.ec == std::errc() && result.ptr == key.data() + key.size())
            items.push_back({id, value});
    }
    List.Assign(std::move(items));
}

std::string TGXLocalizer::GetLocalString(std::int32_t Id, std::string_view Default) const {
    std::string text;
    if (FCurrentStrings.GetText(Id, text) || FBaseStrings.GetText(Id, text))
        return text;
    return std::string(Default);
}

std::string TGXLocalizer::FormatLocalString(std::int32_t Id, std::string_view Default,
                                            const std::vector<TGXFormatArg>& Args) const {
    std::string text;
    // Each source is used only if its text formats; a text that fails formatting falls through to
    // the next source, ending with the unformatted default.
    if (FCurrentStrings.GetText(Id, text))
        if (auto formatted = GXFormatText(text, Args))
            return *formatted;
    if (FBaseStrings.GetText(Id, text))
        if (auto formatted = GXFormatText(text, Args))
            return *formatted;
    if (auto formatted = GXFormatText(Default, Args))
        return *formatted;
    return std::string(Default);
}

void TGXLocalizer::SetLanguage(std::uint16_t LangId) {
    if (FLocaleSetter)
        FLocaleSetter(LangId);
    const TGXLanguage* language = FindLanguage(LangId);
    // The locale setter has already run even when no file exists for LangId; the current strings
    // then stay as they were.
    if (!language)
        return;
    FCurrentLangId = LangId;
    // For the base language the current strings are emptied, so every lookup falls through to the
    // base list already loaded.
    if (LangId == FBaseLangId)
        FCurrentStrings.Clear();
    else
        LoadStrings(language->FileName, FCurrentStrings);
    // By index: a handler may add or remove handlers while the list is walked.
    for (std::size_t i = 0; i < FLocalizeHandlers.Count(); ++i) {
        const TGXMethod handler = FLocalizeHandlers.Get(i);
        handler();
    }
}

std::string TGXLocalizer::GetLanguageName(std::uint16_t LangId) const {
    const TGXLanguage* language = FindLanguage(LangId);
    return language ? language->Name : std::string();
}

void TGXLocalizer::AddLocalizeHandler(const TGXMethod& Method) {
    // The handler runs once now, before it is added, so a new module is translated without waiting
    // for a language change.
    Method();
    FLocalizeHandlers.Add(Method);
}

std::string GetLocalString(std::int32_t Id, std::string_view Default) {
    return GXLocalizer ? GXLocalizer->GetLocalString(Id, Default) : std::string(Default);
}

std::string FormatLocalString(std::int32_t Id, std::string_view Default,
                              const std::vector<TGXFormatArg>& Args) {
    if (GXLocalizer)
        return GXLocalizer->FormatLocalString(Id, Default, Args);
    return GXFormatText(Default, Args).value_or(std::string(Default));
}
