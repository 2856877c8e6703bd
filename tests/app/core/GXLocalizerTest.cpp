/*
 * Tests the localization layer from the bottom up: the id-to-text list with its sorted and
 * unsorted lookups, the INI-style language file with its sections and code pages, access-key
 * stripping, mapping between language ids and locale names, checked placeholder formatting, and
 * finally TGXLocalizer over a temporary folder of language files. The localizer picks a base
 * language from the system's id, fills gaps in the current language from the base, calls its
 * registered handlers on each change of language, and falls back to a default text when a
 * translation cannot be formatted.
 */
#include "app/core/GXLocalizer.h"

#include "app/core/GXLanguageFile.h"
#include "app/core/GXLanguageIds.h"
#include "app/core/GXTextFormat.h"
#include "gxl/core/GXFileUtils.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// SetText replaces the text of an existing id and appends a new one; Sort allows binary search,
// and an append afterwards clears Sorted so lookups must still find late entries.
TEST(GXLocalStringList, BinarySearchAfterSortLinearAfterAdding) {
    TGXLocalStringList list;
    list.SetText(30, "c");
    list.SetText(10, "a");
    list.SetText(20, "b");
    list.Sort();
    EXPECT_TRUE(list.Sorted());
    std::string text;
    ASSERT_TRUE(list.GetText(20, text));
    EXPECT_EQ(text, "b");
    list.SetText(5, "late"); // appended: unsorted again, still found
    EXPECT_FALSE(list.Sorted());
    ASSERT_TRUE(list.GetText(5, text));
    EXPECT_EQ(text, "late");
    list.SetText(30, "C");
    ASSERT_TRUE(list.GetText(30, text));
    EXPECT_EQ(text, "C");
    EXPECT_EQ(list.Count(), 4u);
    EXPECT_FALSE(list.GetText(99, text));
}

TEST(GXLanguageFile, SectionsKeysAndEncodings) {
    // Section and key names match regardless of case, ReadInteger reads 1033 despite the spaces
    // around it, and SectionLines keeps every line of a section in order, the non-numeric key and
    // the repeated 1 included.
    const TGXLanguageFile plain = TGXLanguageFile::FromBytes(
        "; comment\r\n[language]\r\nLANGID = 1033 \r\nLanguage=English\r\n[Strings]\r\n"
        "1=OK\r\nx=ignored later\r\n1=Later wins\r\n");
    EXPECT_EQ(plain.ReadInteger("Language", "LangId", 0), 1033);
    EXPECT_EQ(plain.ReadString("LANGUAGE", "language", ""), "English");
    ASSERT_EQ(plain.SectionLines("strings").size(), 3u);

    // Code page 1251 without a byte order mark: "Файл".
    const TGXLanguageFile cyrillic =
        TGXLanguageFile::FromBytes("[Language]\nCodePage=1251\n[Strings]\n10=\xD4\xE0\xE9\xEB\n");
    EXPECT_EQ(cyrillic.ReadString("Strings", "10", ""), "Файл");

    // With a byte order mark the code page line is ignored.
    const TGXLanguageFile marked = TGXLanguageFile::FromBytes(
        "\xEF\xBB\xBF[Language]\nCodePage=1251\n[Strings]\n10=Datei \xC3\xBC\n");
    EXPECT_EQ(marked.ReadString("Strings", "10", ""), "Datei ü");

    // An unknown or invalid code page takes the bytes as they are.
    for (const char* codePage : {"99999", "abc", "-5"}) {
        const TGXLanguageFile file = TGXLanguageFile::FromBytes(
            std::string("[Strings]\nCodePage=") + codePage + "\n10=\xC3\xBC\n");
        EXPECT_EQ(file.ReadString("Strings", "10", ""), "ü") << codePage;
    }
}

// A file of very many sections or texts loads in linear time: the lookups stay right at every
// size (a quadratic load of these would take minutes).
TEST(GXLanguageFile, ManySectionsAndTextsLoadCompletely) {
    std::string bytes;
    // 100,000 sections of one key each, then Section7 again in upper case, then the texts written
    // from the highest id down so the list does not start sorted.
    constexpr int kSections = 100'000;
    for (int i = 0; i < kSections; ++i)
        bytes += "[Section" + std::to_string(i) + "]\nKey=" + std::to_string(i) + "\n";
    bytes += "[SECTION7]\nKey=again\n[Strings]\n";
    for (int i = kSections; i > 0; --i)
        bytes += std::to_string(i) + "=text " + std::to_string(i) + "\n";
    // A second entry for id 5 after the first; the lookup must return this later text.
    bytes += "5=last wins\n";
    const TGXLanguageFile file = TGXLanguageFile::FromBytes(bytes);
    EXPECT_EQ(file.ReadString("section99999", "key", ""), "99999");
    // SECTION7 continues Section7 instead of starting a new section, so its key is the second line
    // there.
    ASSERT_EQ(file.SectionLines("Section7").size(), 2u) << "a repeated section continues";
    EXPECT_EQ(file.SectionLines("Section7")[1].second, "again");

    TGXLocalStringList list;
    std::vector<TGXLocalString> items;
    for (const auto& [key, value] : file.SectionLines("Strings"))
        items.push_back({std::stoi(key), value});
    // Assign receives 100,001 items; a count of 100,000 shows the two entries for id 5 became one.
    list.Assign(std::move(items));
    EXPECT_EQ(list.Count(), std::size_t(kSections));
    std::string text;
    ASSERT_TRUE(list.GetText(77'777, text));
    EXPECT_EQ(text, "text 77777");
    ASSERT_TRUE(list.GetText(5, text));
    EXPECT_EQ(text, "last wins");
}

TEST(GXStripMnemonic, TitlesShowTheTextWithoutTheAccessKeyMarker) {
    // A doubled & stands for a literal &, a single & before a letter is removed, and a trailing &
    // is dropped; &&&Both keeps one & from the pair and loses the marker before B.
    const std::pair<const char*, const char*> cases[] = {
        {"&Open", "Open"},
        {"Save &As", "Save As"},
        {"Ö&ffnen", "Öffnen"},
        {"&Сохранить", "Сохранить"},
        {"Save && Close", "Save & Close"},
        {"&&&Both", "&Both"},
        {"Trailing &", "Trailing "},
        {"Plain", "Plain"},
    };
    for (const auto& [menu, plain] : cases)
        EXPECT_EQ(GXStripMnemonic(menu), plain) << menu;
}

// A locale name with an encoding suffix or an unknown territory still maps to the primary
// language's id; C gives 0 and an unknown id an empty name.
TEST(GXLanguageIds, MapBothWays) {
    EXPECT_EQ(GXLangIdToLocaleName(1031), "de-DE");
    EXPECT_EQ(GXLocaleNameToLangId("de_DE.UTF-8"), 1031);
    EXPECT_EQ(GXLocaleNameToLangId("de_LU"), 1031) << "unknown territory: primary language";
    EXPECT_EQ(GXLocaleNameToLangId("ru"), 1049);
    EXPECT_EQ(GXLocaleNameToLangId("C"), 0);
    EXPECT_EQ(GXLangIdToLocaleName(1), "");
}

// Formatting fails unless the directives match the arguments in count and type; only %s, %d and %%
// are accepted, and argument text is inserted as it is, never parsed.
TEST(GXFormatText, PlaceholdersMustMatchTheArguments) {
    EXPECT_EQ(GXFormatText("Save \"%s\"?", {std::string("a.jpg")}), "Save \"a.jpg\"?");
    EXPECT_EQ(GXFormatText("%d%% of %s", {std::int64_t{50}, std::string("x")}), "50% of x");
    EXPECT_EQ(GXFormatText("%s", {std::string("%s%d")}), "%s%d") << "arguments are not parsed";
    EXPECT_FALSE(GXFormatText("no placeholder", {std::string("a")}));
    EXPECT_FALSE(GXFormatText("%s and %s", {std::string("a")}));
    EXPECT_FALSE(GXFormatText("%d", {std::string("a")}));
    EXPECT_FALSE(GXFormatText("%n %x", {std::string("a")}));
    EXPECT_FALSE(GXFormatText("trailing %", {}));
}

// Writes files into the fixture's FFolder; WriteThree adds English, German and Russian plus files
// that must be skipped: one without LangId, one with LangId 0, and a .txt file; de.INI shows the
// extension matches in any case.
class GXLocalizerFiles : public TTempFolderTest {
protected:
    void Write(const std::string& Name, const std::string& Contents) {
        ASSERT_TRUE(
            GXWriteFileAtomically((FFolder / Name).string(), Contents.data(), Contents.size()));
    }
    void WriteThree() {
        Write("en.ini", "[Language]\nLangId=1033\nLanguage=English\n[Strings]\n"
                        "10=File\n11=Only English\n94=Save changes to \"%s\"?\n");
        Write("de.INI", "\xEF\xBB\xBF[Language]\nLangId=1031\nLanguage=Deutsch\nCodePage=1251\n"
                        "[Strings]\n10=Datei\n94=%s speichern? %s\n");
        Write("ru.ini", "[Language]\nLangId=1049\nLanguage=\xD0\xF3\xF1\xF1\xEA\xE8\xE9\n"
                        "CodePage=1251\n[Strings]\n10=\xD4\xE0\xE9\xEB\n94=\xD1\xEE\xF5\xF0"
                        "\xE0\xED\xE8\xF2\xFC \xAB%s\xBB?\n");
        Write("none.ini", "[Language]\nLanguage=No id\n[Strings]\n10=x\n");
        Write("zero.ini", "[Language]\nLangId=0\n");
        Write("notes.txt", "[Language]\nLangId=1036\n");
    }
};

TEST_F(GXLocalizerFiles, ChoosesTheBaseLanguage) {
    WriteThree();
    struct TCase {
        std::uint16_t System;
        std::uint16_t Base;
    };
    // A system language that has a file becomes the base; 1036 has only the skipped .txt file, so
    // English 1033 is chosen.
    for (const TCase& c : {TCase{1031, 1031}, TCase{1036, 1033}, TCase{1049, 1049}}) {
        TGXLocalizer localizer(FFolder.string(), c.System);
        EXPECT_EQ(localizer.BaseLanguage(), c.Base);
        EXPECT_EQ(localizer.CurrentLanguage(), c.Base);
    }
    TGXLocalizer localizer(FFolder.string(), 1033);
    ASSERT_EQ(localizer.GetLanguages().size(), 3u) << "files without a language id are skipped";
    EXPECT_EQ(localizer.GetLanguageName(1049), "Русский");
    // A language without a file has an empty name.
    EXPECT_EQ(localizer.GetLanguageName(1036), "");
}

TEST_F(GXLocalizerFiles, OversizedFilesAndPipesAreSkipped) {
    WriteThree();
    std::string huge = "[Language]\nLangId=1036\nLanguage=Huge\n[Strings]\n";
    // One byte over kMaxFileSize, padded with ; characters so the content is otherwise a valid
    // language file.
    huge.resize(TGXLanguageFile::kMaxFileSize + 1, ';');
    Write("huge.ini", huge);
    // A FIFO named like a language file must be skipped; opening one to read would wait for a
    // writer.
    ASSERT_EQ(::mkfifo((FFolder / "pipe.ini").c_str(), 0600), 0);
    testing::internal::CaptureStderr();
    TGXLocalizer localizer(FFolder.string(), 1033);
    const std::string notes = testing::internal::GetCapturedStderr();
    EXPECT_EQ(localizer.GetLanguages().size(), 3u);
    EXPECT_EQ(localizer.GetLanguageName(1036), "");
    // The oversized file is reported on stderr, captured around the constructor.
    EXPECT_NE(notes.find("huge.ini is skipped (the file is too large)"), std::string::npos)
        << notes;
}

TEST_F(GXLocalizerFiles, FirstFileIsTheBaseWithoutEnglishAndNothingWithoutFiles) {
    Write("b.ini", "[Language]\nLangId=1049\n[Strings]\n10=b\n");
    Write("a.ini", "[Language]\nLangId=1031\n[Strings]\n10=a\n");
    // With no English file and no file for 1036, the base is 1031 from a.ini, and its texts are
    // served.
    TGXLocalizer localizer(FFolder.string(), 1036);
    EXPECT_EQ(localizer.BaseLanguage(), 1031);
    EXPECT_EQ(localizer.GetLocalString(10), "a");

    // A folder that does not exist gives no languages, base 0, and the caller's default for every
    // text.
    TGXLocalizer empty((FFolder / "missing").string(), 1033);
    EXPECT_EQ(empty.BaseLanguage(), 0);
    EXPECT_TRUE(empty.GetLanguages().empty());
    EXPECT_EQ(empty.GetLocalString(10, "fallback"), "fallback");
}

// Counts Localize calls to check when registered handlers run.
struct TCallCounter {
    int Calls = 0;
    void Localize() { ++Calls; }
};

TEST_F(GXLocalizerFiles, SwitchingLanguagesRetranslates) {
    WriteThree();
    std::vector<std::uint16_t> locales;
    // The callback receives every id passed to SetLanguage, known or not, but not the initial one,
    // as locales shows below.
    TGXLocalizer localizer(FFolder.string(), 1033,
                           [&](std::uint16_t id) { locales.push_back(id); });
    TCallCounter counter;
    localizer.AddLocalizeHandler(GXMethod<&TCallCounter::Localize>(&counter));
    // Registering calls the handler once at once, so Calls is 1 before any switch.
    EXPECT_EQ(counter.Calls, 1) << "called at once";

    localizer.SetLanguage(1031);
    EXPECT_EQ(counter.Calls, 2);
    EXPECT_EQ(localizer.CurrentLanguage(), 1031);
    EXPECT_EQ(localizer.GetLocalString(10), "Datei");
    // Id 11 is only in en.ini, so German fills it from the base; id 12 is in no file and returns
    // the given default.
    EXPECT_EQ(localizer.GetLocalString(11), "Only English") << "base language fills gaps";
    EXPECT_EQ(localizer.GetLocalString(12, "default"), "default");

    localizer.SetLanguage(1049);
    EXPECT_EQ(localizer.GetLocalString(10), "Файл");
    // The Russian file is decoded from code page 1251 and its 94 takes the one argument.
    EXPECT_EQ(localizer.FormatLocalString(94, "", {std::string("a.jpg")}), "Сохранить «a.jpg»?");

    localizer.SetLanguage(4242); // unknown: only the locale changes
    EXPECT_EQ(localizer.CurrentLanguage(), 1049);
    // Calls stays at 3: an unknown id neither changes the language nor calls the handlers.
    EXPECT_EQ(counter.Calls, 3);

    localizer.SetLanguage(1033);
    EXPECT_EQ(localizer.GetLocalString(10), "File");
    EXPECT_EQ(locales, (std::vector<std::uint16_t>{1031, 1049, 4242, 1033}));

    // Removing with the same bound method stops the calls, so switching to 1031 leaves Calls at 4.
    localizer.RemoveLocalizeHandler(GXMethod<&TCallCounter::Localize>(&counter));
    localizer.SetLanguage(1031);
    EXPECT_EQ(counter.Calls, 4);
}

TEST_F(GXLocalizerFiles, ABadTranslationFallsBackInsteadOfMisformatting) {
    WriteThree();
    TGXLocalizer localizer(FFolder.string(), 1033);
    localizer.SetLanguage(1031); // its 94 has two placeholders for one argument
    // German 94 does not fit one argument, so the English base text is formatted instead of the
    // given default.
    EXPECT_EQ(localizer.FormatLocalString(94, "Save %s?", {std::string("x.png")}),
              "Save changes to \"x.png\"?");
    // Id 500 is in no file, so the default is formatted; a default that does not fit its arguments
    // is returned unformatted.
    EXPECT_EQ(localizer.FormatLocalString(500, "Plain %s", {std::string("x")}), "Plain x");
    EXPECT_EQ(localizer.FormatLocalString(500, "Broken %d", {std::string("x")}), "Broken %d");
}

} // namespace
