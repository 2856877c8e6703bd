// The shipped language files: every language offers the same texts with the same placeholders.
#include "app/core/GXLanguageFile.h"
#include "app/core/GXLocalizer.h"

#include <charconv>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <regex>

namespace {

const std::string kFolder = LUMIVEX_SOURCE_LANGUAGES;

std::string ReadBytes(const std::string& Name) {
    std::ifstream in(kFolder + "/" + Name, std::ios::binary);
    // Reads the whole file as raw bytes without decoding, so a byte order mark can be checked; a
    // missing file yields an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Joins the %s and %d directives of a text in order, so "%d%% of %s" gives "%d%s"; two texts agree
// only if their directives match in kind and order.
std::string Placeholders(const std::string& Text) {
    static const std::regex directive("%[sd]");
    std::string found;
    for (auto it = std::sregex_iterator(Text.begin(), Text.end(), directive);
         it != std::sregex_iterator(); ++it)
        found += it->str();
    return found;
}

// Maps each key of the Strings section to its text; from_chars leaves id at 0 for a key that is
// not a number, and a repeated key overwrites the earlier one.
std::map<int, std::string> Strings(const TGXLanguageFile& File) {
    std::map<int, std::string> strings;
    for (const auto& [key, value] : File.SectionLines("Strings")) {
        int id = 0;
        std::from_chars(key.data(), key.data() + key.size(), id);
        strings[id] = value;
    }
    return strings;
}

TEST(GXLanguageFiles, EveryLanguageIsCompleteAndConsistent) {
    const TGXLanguageFile english(kFolder + "/English.ini");
    const auto base = Strings(english);
    ASSERT_GT(base.size(), 100u);
    // A sample of ids that must exist, among them 94, 164 and 1030, which are formatted with an
    // argument below.
    for (int id : {1, 2, 10, 23, 34, 41, 46, 94, 161, 163, 164, 1030})
        EXPECT_TRUE(base.count(id)) << id;

    struct TCase {
        const char* File;
        int LangId;
        const char* Name;
    };
    for (const TCase& c :
         {TCase{"German.ini", 1031, "Deutsch"}, TCase{"Russian.ini", 1049, "Русский"}}) {
        SCOPED_TRACE(c.File);
        const TGXLanguageFile file(kFolder + "/" + c.File);
        EXPECT_EQ(file.ReadInteger("Language", "LangId", 0), c.LangId);
        EXPECT_EQ(file.ReadString("Language", "Language", ""), c.Name);
        const auto strings = Strings(file);
        // Equal sizes plus every English id being present mean a translation has exactly the
        // English ids, no more and no fewer.
        ASSERT_EQ(strings.size(), base.size());
        for (const auto& [id, text] : base) {
            ASSERT_TRUE(strings.count(id)) << id;
            EXPECT_EQ(Placeholders(strings.at(id)), Placeholders(text)) << id;
            EXPECT_FALSE(strings.at(id).empty()) << id;
        }
    }
}

TEST(GXLanguageFiles, BothEncodingPathsAreUsed) {
    // German.ini starts with the UTF-8 byte order mark and Russian.ini declares code page 1251
    // without one, so both decoding branches of the loader are exercised.
    EXPECT_TRUE(ReadBytes("German.ini").starts_with("\xEF\xBB\xBF"));
    const std::string russian = ReadBytes("Russian.ini");
    EXPECT_FALSE(russian.starts_with("\xEF\xBB\xBF"));
    EXPECT_NE(russian.find("CodePage=1251"), std::string::npos);
}

TEST(GXLanguageFiles, PlaceholderTextsFormat) {
    TGXLocalizer localizer(kFolder, 1033);
    for (std::uint16_t language : {1033, 1031, 1049}) {
        localizer.SetLanguage(language);
        for (int id : {94, 164, 1030}) {
            // With an empty default, a translation that fails to format would give text without
            // the path, so each must insert its argument.
            const std::string text = localizer.FormatLocalString(id, "", {std::string("/p/x.jpg")});
            EXPECT_NE(text.find("/p/x.jpg"), std::string::npos) << language << " " << id;
        }
    }
}

} // namespace
