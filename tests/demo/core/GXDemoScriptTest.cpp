// Demonstration script files: how a file is normalised when loaded, what a save writes, and the
// texts in the script's languages.
#include "demo/core/GXDemoScript.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {

using TLines = TGXDemoScript::TLines;

TEST(GXDemoScript, LoadingNormalisesEachLine) {
    struct TCase {
        const char* Name;
        std::string File;
        TLines Script;
    };
    const TCase cases[] = {
        {"equals joined", "[Script]\nMESSAGE 'a = b'\n  x   =   y  \n", {"MESSAGE 'a=b'", "x=y"}},
        {"only the first equals", "[Script]\na = b = c\n", {"a=b = c"}},
        {"line ends", "[Script]\r\none\rtwo\r\n\r\nthree\n", {"one", "two", "three"}},
        {"blanks and controls trimmed", "[Script]\n\t \x01 Pause 1 \t\x7f\n", {"Pause 1 \t\x7f"}},
        {"empty and ; lines dropped", "[Script]\n\n; comment\n  ;also\n// kept\n", {"// kept"}},
        {"before the first section dropped", "Pause 1\n[Script]\nPause 2\n", {"Pause 2"}},
        {"header trimmed, any case", "[  sCrIpT ]\nPause 3\n", {"Pause 3"}},
        {"a repeated section: the first is found", "[Script]\nA\n[Script]\nB\n", {"A"}},
        {"no sections at all", "Pause 1\n", {}},
    };
    for (const TCase& c : cases) {
        TGXDemoScript script;
        script.LoadFromBytes(c.File);
        EXPECT_EQ(script.Lines(), c.Script) << c.Name;
        // Info and Script always exist.
        int index = 0;
        EXPECT_TRUE(script.FindSection("Info", index)) << c.Name;
        EXPECT_TRUE(script.FindSection("Script", index)) << c.Name;
    }
    TGXDemoScript fresh;
    fresh.New();
    ASSERT_EQ(fresh.SectionCount(), 2);
    EXPECT_EQ(fresh.SectionName(0), "Info");
    EXPECT_EQ(fresh.SectionName(1), "Script");
}

TEST(GXDemoScript, SavingKeepsTheTextsAndTheirEncoding) {
    const std::string source = "\xEF\xBB\xBF[Info]\r\nTitle=Flowers \xC3\xA9t\xC3\xA9\r\n"
                               "[Script]\r\nMessage '%Hi'\r\n[1049]\r\nHi=\xD0\x9F\xD1\x80\r\n";
    TGXDemoScript script;
    script.LoadFromBytes(source);
    EXPECT_TRUE(script.Utf8());
    const std::string file =
        (std::filesystem::temp_directory_path() / "lumivex-demo-save-test.dsc").string();
    ASSERT_TRUE(script.SaveToFile(file));
    std::ifstream in(file, std::ios::binary);
    const std::string saved{std::istreambuf_iterator<char>(in), {}};
    std::filesystem::remove(file);
    // Without the mark the Russian text would be read in the Cyrillic code page next time.
    EXPECT_EQ(saved, source);

    TGXDemoScript codePage;
    codePage.LoadFromBytes(source.substr(3));
    ASSERT_TRUE(codePage.SaveToFile(file));
    std::ifstream again(file, std::ios::binary);
    const std::string plain{std::istreambuf_iterator<char>(again), {}};
    std::filesystem::remove(file);
    EXPECT_EQ(plain, source.substr(3));

    TGXDemoScript copy;
    copy.Assign(script);
    EXPECT_EQ(copy.GetLocalizedText("Hi", 1049, 1033), "\xD0\x9F\xD1\x80");
    EXPECT_TRUE(copy.FileName().empty());
}

TEST(GXDemoScript, TextsComeFromTheCurrentLanguageElseTheDefaultOne) {
    // Without the byte order mark the Russian section is in the Cyrillic code page.
    const std::string file = "[Info]\nTitle=Info title\n[Script]\n"
                             "[1033]\nHello=Hello\nOnlyHere=English only\nTitle=English title\n"
                             "[1049]\nHello=\xCF\xF0\xE8\xE2\xE5\xF2\n";
    TGXDemoScript script;
    script.LoadFromBytes(file);
    struct TCase {
        const char* Key;
        std::uint16_t Current;
        const char* Expected;
    };
    const TCase cases[] = {
        {"Hello", 1049, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"}, // "Привет"
        {"hello", 1033, "Hello"},
        // The current language's section exists but lacks the key: no second look.
        {"OnlyHere", 1049, ""},
        // No section for German: the default language's.
        {"OnlyHere", 1031, "English only"},
        {"Missing", 1033, ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(script.GetLocalizedText(c.Key, c.Current, 1033), c.Expected)
            << c.Key << " in " << c.Current;

    EXPECT_EQ(script.GetTitle(1033, 1033), "English title");
    EXPECT_EQ(script.GetTitle(1049, 1033), "Info title");
    TGXDemoScript untitled;
    untitled.LoadFromBytes("[Script]\n");
    EXPECT_EQ(untitled.GetTitle(1033, 1033), "");
    EXPECT_FALSE(untitled.LoadFromFile("/nonexistent/folder/3.tour.dsc"));
    EXPECT_EQ(untitled.GetTitle(1033, 1033), "3.tour");
    EXPECT_EQ(script.GetInfo("TITLE"), "Info title");
}

} // namespace
