// Demonstration script files: how a file is normalised when loaded, what a save writes, and the
// texts in the script's languages.
#include "demo/core/GXDemoScript.h"

#include "support/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <utility>

namespace {

using TLines = TGXDemoScript::TLines;

TEST(GXDemoScript, LoadingNormalisesEachLine) {
    struct TCase {
        const char* Name;
        std::string File;
        TLines Script;
    };
    // The blanks around the first "=" are removed even inside quotes; later "=" signs stay as
    // written. Lines starting with ";", even after blanks, are dropped, but "//" lines are kept.
    const TCase cases[] = {
        {"equals joined", "[Script]\nMESSAGE 'a = b'\n  x   =   y  \n", {"MESSAGE 'a=b'", "x=y"}},
        {"only the first equals", "[Script]\na = b = c\n", {"a=b = c"}},
        {"line ends", "[Script]\r\none\rtwo\r\n\r\nthree\n", {"one", "two", "three"}},
        {"blanks and controls trimmed", "[Script]\n\t \x01 Pause 1 \t\x7f\n", {"Pause 1 \t\x7f"}},
        {"empty and ; lines dropped", "[Script]\n\n; comment\n  ;also\n// kept\n", {"// kept"}},
        {"before the first section dropped", "Pause 1\n[Script]\nPause 2\n", {"Pause 2"}},
        {"header trimmed, any case", "[  sCrIpT ]\nPause 3\n", {"Pause 3"}},
        {"a repeated section: the first is found", "[Script]\nA\n[Script]\nB\n", {"A"}},
    };
    for (const TCase& c : cases) {
        TGXDemoScript script;
        EXPECT_TRUE(script.LoadFromBytes(c.File)) << c.Name;
        EXPECT_EQ(script.Lines(), c.Script) << c.Name;
        // Info and Script always exist.
        int index = 0;
        // Both sections exist even when the file lacks Info. FindSection reports through its index
        // argument.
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
    // The byte order mark and the CRLF line ends come back byte for byte.
    ASSERT_TRUE(script.SaveToFile(file));
    std::ifstream in(file, std::ios::binary);
    const std::string saved{std::istreambuf_iterator<char>(in), {}};
    std::filesystem::remove(file);
    // Without the mark the Russian text would be read in the Cyrillic code page next time.
    EXPECT_EQ(saved, source);

    TGXDemoScript noMark;
    noMark.LoadFromBytes(source.substr(3));
    ASSERT_TRUE(noMark.SaveToFile(file));
    std::ifstream again(file, std::ios::binary);
    const std::string plain{std::istreambuf_iterator<char>(again), {}};
    std::filesystem::remove(file);
    // A file read without the mark is saved without it.
    EXPECT_EQ(plain, source.substr(3));

    TGXDemoScript copy;
    copy.Assign(script);
    // Assign copies the language sections but not the file name.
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
    // Keys match in any case ("hello" finds Hello). The default language is tried only when the
    // current language has no section at all.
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
    // 1049 has a section but no Title there, so the title comes from [Info] and not from the
    // default language.
    EXPECT_EQ(script.GetTitle(1049, 1033), "Info title");
    TGXDemoScript untitled;
    untitled.LoadFromBytes("[Script]\n");
    EXPECT_EQ(untitled.GetTitle(1033, 1033), "");
    EXPECT_FALSE(untitled.LoadFromFile("/nonexistent/folder/3.tour.dsc"));
    // After a failed load, the title falls back to the file name without its ".dsc" extension.
    EXPECT_EQ(untitled.GetTitle(1033, 1033), "3.tour");
    EXPECT_EQ(script.GetInfo("TITLE"), "Info title");
}

// Widens each byte to two bytes after the mark; this is right only for ASCII input.
std::string Utf16(std::string_view Ascii, bool Little) {
    std::string bytes = Little ? "\xFF\xFE" : "\xFE\xFF";
    for (const char c : Ascii)
        bytes += Little ? std::string{c, '\0'} : std::string{'\0', c};
    return bytes;
}

TEST(GXDemoScript, EachEncodingIsReadAsWhatItIs) {
    // "Café" in the title and a message; UTF-16 files spell "é" as 00E9.
    const std::string lines = "[Info]\r\nTitle=Caf@\r\n[Script]\r\nPause 1\r\n";
    const auto with = [&](std::string_view E) {
        std::string text = lines;
        text.replace(text.find('@'), 1, E);
        return text;
    };
    std::string utf16le = Utf16(lines, true), utf16be = Utf16(lines, false);
    // Each unit is two bytes after the same two-byte mark, so the '@' unit starts at the same
    // offset in both byte orders. Only the byte order inside the unit differs.
    const std::size_t at = utf16le.find('@');
    utf16le.replace(at, 2, "\xE9\x00", 2);
    utf16be.replace(at, 2, "\x00\xE9", 2);
    struct TCase {
        const char* Name;
        std::string Bytes;
        bool Utf8, ByteOrderMark;
    };
    // A file read as UTF-16 reports Utf8 and a mark, because it is saved as UTF-8 with the mark.
    const TCase cases[] = {
        {"UTF-8 with the mark", "\xEF\xBB\xBF" + with("\xC3\xA9"), true, true},
        {"UTF-8 without it", with("\xC3\xA9"), true, false},
        {"the Western code page", with("\xE9"), false, false},
        {"UTF-16, little-endian", utf16le, true, true},
        {"UTF-16, big-endian", utf16be, true, true},
    };
    for (const TCase& c : cases) {
        TGXDemoScript script;
        ASSERT_TRUE(script.LoadFromBytes(c.Bytes)) << c.Name;
        EXPECT_EQ(script.GetTitle(1033, 1033), "Caf\xC3\xA9") << c.Name;
        EXPECT_EQ(script.Lines(), TLines{"Pause 1"}) << c.Name;
        EXPECT_EQ(script.Utf8(), c.Utf8) << c.Name;
        EXPECT_EQ(script.ByteOrderMark(), c.ByteOrderMark) << c.Name;
    }
}

class GXDemoScriptFiles : public TTempFolderTest {
protected:
    std::string Write(const std::string& Name, const std::string& Bytes) {
        const std::string file = (FFolder / Name).string();
        std::ofstream(file, std::ios::binary) << Bytes;
        return file;
    }
    std::string Read(const std::string& File) {
        std::ifstream in(File, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

TEST_F(GXDemoScriptFiles, WhatIsNoScriptIsRefusedWithTheReason) {
    struct TCase {
        const char* Name;
        std::string Bytes;
        const char* Reason;
    };
    // The JPEG has a section, but not Script. In the letter, "[Script]" is not a whole line, so it
    // is no header. Without the mark, UTF-16 interleaves zero bytes and no header is found. The 4
    // MB case is the header plus kMaxFileSize bytes, so it exceeds the limit.
    const TCase cases[] = {
        {"a JPEG", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00", 14) + "\n[x]\n",
         "no [Script] section"},
        {"a letter", "Dear Ann,\nthe [Script] is attached.\n", "no [Script] section"},
        {"an empty file", "", "no [Script] section"},
        {"UTF-16 without the mark", Utf16("[Script]\nPause 1\n", true).substr(2),
         "no [Script] section"},
        {"more than 4 MB", "[Script]\n" + std::string(TGXDemoScript::kMaxFileSize, ';'),
         "larger than 4 MB"},
    };
    for (const TCase& c : cases) {
        TGXDemoScript script;
        const TGXScriptLoadResult loaded = script.LoadFromFile(Write("not.dsc", c.Bytes));
        EXPECT_FALSE(loaded) << c.Name;
        EXPECT_NE(loaded.Text().find(c.Reason), std::string::npos)
            << c.Name << ": " << loaded.Text();
        // A refused file leaves no lines behind, and the same bytes are refused by LoadFromBytes
        // too.
        EXPECT_TRUE(script.Lines().empty()) << c.Name;
        EXPECT_FALSE(script.LoadFromBytes(c.Bytes)) << c.Name;
    }
}

TEST_F(GXDemoScriptFiles, ASavedScriptKeepsTheEncodingItWasReadIn) {
    const std::string lines = "[Info]\r\nTitle=Caf\xC3\xA9\r\n[Script]\r\nPause 1\r\n";
    struct TCase {
        const char* Name;
        std::string Read, Saved;
    };
    const TCase cases[] = {
        {"UTF-8 without the mark", lines, lines},
        // UTF-16 is written as UTF-8 with the mark: the program reads either, and UTF-8 keeps
        // the file a text file for every tool here.
        {"UTF-16", Utf16("[Info]\r\nTitle=Caf@\r\n[Script]\r\nPause 1\r\n", true),
         "\xEF\xBB\xBF" + lines},
    };
    // Each case is taken by value so its Read bytes can be patched in place.
    for (TCase c : cases) {
        // Only the UTF-16 input contains '@'. It is replaced by the two-byte little-endian unit of
        // é.
        if (const std::size_t at = c.Read.find('@'); at != std::string::npos)
            c.Read.replace(at, 2, "\xE9\x00", 2);
        TGXDemoScript script;
        ASSERT_TRUE(script.LoadFromFile(Write("in.dsc", c.Read))) << c.Name;
        const std::string saved = (FFolder / "out.dsc").string();
        ASSERT_TRUE(script.SaveToFile(saved)) << c.Name;
        EXPECT_EQ(Read(saved), c.Saved) << c.Name;
    }
}

TEST(GXDemoScript, ScriptLinesKnowTheirLineInTheFile) {
    TGXDemoScript script;
    ASSERT_TRUE(
        script.LoadFromBytes("\xEF\xBB\xBF; a comment\r\n[Info]\r\nTitle=x\r\n\r\n"
                             "[Script]\r\nPause 1\r\n\r\n; again\r\n  \r\nZoomIn\rZoomOut\n"));
    const TGXDemoScript& loaded = script;
    ASSERT_EQ(loaded.Lines().size(), 3u);
    EXPECT_EQ(loaded.FileLine(0), 6);
    EXPECT_EQ(loaded.FileLine(1), 10);
    EXPECT_EQ(loaded.FileLine(2), 11);
    EXPECT_EQ(loaded.FileLine(3), 0);

    TGXDemoScript copy;
    copy.Assign(script);
    EXPECT_EQ(std::as_const(copy).FileLine(2), 11);
    // Lines taken to be changed no longer match the file.
    copy.Lines().insert(copy.Lines().begin(), "Pause 2");
    EXPECT_EQ(std::as_const(copy).FileLine(1), 0);
}

} // namespace
