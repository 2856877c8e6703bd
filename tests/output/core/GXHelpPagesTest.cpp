// Which help page a context number opens, in which language, and the English fallback; which
// files of the help folder are read at all.
#include "output/core/GXHelpPages.h"

#include "support/TempFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

// Each test uses FFolder as the help folder and builds in it only the files it needs.
class GXHelpPages : public TTempFolderTest {};

TEST_F(GXHelpPages, ContextNumbersOpenTheirPageInTheLanguageOrInEnglish) {
    namespace fs = std::filesystem;
    // Each file's content is irrelevant; the cases depend only on which files exist.
    for (const char* file :
         {"en/index.html", "en/getting-started.html", "en/support.html", "en/ordering.html",
          "de/index.html", "de/getting-started.html", "ru/index.html"}) {
        fs::create_directories((FFolder / file).parent_path());
        std::ofstream(FFolder / file) << "<html></html>";
    }
    struct TCase {
        std::uint16_t LangId;
        int Context;
        const char* Expected; // relative to the help folder
    };
    // Context 0 and unknown numbers such as 999 open index.html, while 20, 30 and 40 open their
    // own pages. 2055 shares the "de" folder with 1031. A language lacking the page, or lacking a
    // folder as 1036 does, falls back to the English page.
    const TCase cases[] = {
        {1033, 0, "en/index.html"},
        {1033, 20, "en/getting-started.html"},
        {1033, 30, "en/support.html"},
        {1033, 40, "en/ordering.html"},
        {1033, 999, "en/index.html"},
        {1031, 0, "de/index.html"},
        {1031, 20, "de/getting-started.html"},
        {2055, 20, "de/getting-started.html"}, // Swiss German
        {1031, 40, "en/ordering.html"},        // no German page: English
        {1049, 0, "ru/index.html"},
        {1049, 20, "en/getting-started.html"},
        {1036, 0, "en/index.html"}, // French: no pages at all
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TGXHelpPages::Locate(FFolder.string(), c.LangId, c.Context),
                  (FFolder / c.Expected).string())
            << c.LangId << " " << c.Context;
    // A help folder that does not exist gives an empty path, not an English guess.
    EXPECT_EQ(TGXHelpPages::Locate((FFolder / "missing").string(), 1033, 0), "");
}

TEST_F(GXHelpPages, APageShownFollowsAChangeOfLanguageOrFallsBackToEnglish) {
    namespace fs = std::filesystem;
    for (const char* file : {"en/index.html", "en/concealer.html", "en/sub/page.html",
                             "de/index.html", "de/sub/page.html", "ru/index.html"}) {
        fs::create_directories((FFolder / file).parent_path());
        std::ofstream(FFolder / file) << "<html></html>";
    }
    const std::string folder = FFolder.string();
    struct TCase {
        const char* Shown; // relative to the help folder
        std::uint16_t LangId;
        const char* Expected; // relative to the help folder; empty: none
    };
    // The shown page's path relative to its language folder is looked up in the new language's
    // folder, then in English. "." and ".." are resolved first. A page outside every language
    // folder, above the help folder, a bare language folder, or a page present in neither language
    // gives "".
    const TCase cases[] = {
        {"en/index.html", 1031, "de/index.html"},
        {"de/index.html", 1033, "en/index.html"},
        {"de/index.html", 1049, "ru/index.html"},
        {"ru/index.html", 1031, "de/index.html"},
        {"en/index.html", 1033, "en/index.html"},
        {"en/concealer.html", 1031, "en/concealer.html"}, // no German page: English
        {"de/sub/page.html", 1049, "en/sub/page.html"},
        {"en/sub/page.html", 1031, "de/sub/page.html"},
        {"en/./sub/../index.html", 1031, "de/index.html"},
        {"en/missing.html", 1031, ""},
        {"index.html", 1031, ""}, // in no language's folder
        {"../index.html", 1031, ""},
        {"en", 1031, ""},
    };
    for (const TCase& c : cases) {
        // An empty Expected stands for the empty result, so it is not joined to FFolder.
        const std::string expected = *c.Expected ? (FFolder / c.Expected).string() : "";
        EXPECT_EQ(TGXHelpPages::SamePageIn(folder, (FFolder / c.Shown).string(), c.LangId),
                  expected)
            << c.Shown << " " << c.LangId;
        // The folder named with a final separator.
        EXPECT_EQ(TGXHelpPages::SamePageIn(folder + "/", (FFolder / c.Shown).string(), c.LangId),
                  expected)
            << c.Shown << " " << c.LangId;
    }
    // A page outside the help folder gives "" even though its path contains "en".
    EXPECT_EQ(TGXHelpPages::SamePageIn(folder, "/elsewhere/en/index.html", 1031), "");
}

TEST_F(GXHelpPages, OnlyRegularFilesInsideTheHelpFolderAreRead) {
    namespace fs = std::filesystem;
    using TError = TGXHelpPages::TReadError;
    // Links are resolved before the containment check. An inside link and the help folder reached
    // through HelpLink are read, while links to outside.html or /dev/zero are refused as outside.
    // The help folder itself is refused as outside, not as a non-regular file.
    const fs::path help = FFolder / "Help";
    fs::create_directories(help / "en");
    std::ofstream(help / "en/index.html") << "<p>index</p>";
    std::ofstream(help / "en/big.html") << std::string(100, 'x');
    std::ofstream(FFolder / "outside.html") << "<p>secret</p>";
    fs::create_directories(help / "en/folder.html");
    // The pipe must exist for the two pipe cases. ASSERT ends the test if mkfifo fails.
    ASSERT_EQ(::mkfifo((help / "en/pipe.html").c_str(), 0600), 0);
    fs::create_symlink("index.html", help / "en/link.html");
    fs::create_symlink(FFolder / "outside.html", help / "en/out.html");
    fs::create_symlink("/dev/zero", help / "en/zero.html");
    // A link to the pipe must be judged by its target's type, giving NotRegularFile like the pipe
    // itself.
    fs::create_symlink(help / "en/pipe.html", help / "en/to-pipe.html");
    // The folder itself reached through a link.
    fs::create_symlink(help, FFolder / "HelpLink");
    struct TCase {
        fs::path Folder;
        fs::path File;
        TError Expected;
    };
    const TCase cases[] = {
        {help, help / "en/index.html", TError::None},
        {help, help / "en/link.html", TError::None},
        {FFolder / "HelpLink", help / "en/index.html", TError::None},
        {help, FFolder / "HelpLink/en/index.html", TError::None},
        {help, help / "en/../../outside.html", TError::OutsideHelpFolder},
        {help, help / "en/out.html", TError::OutsideHelpFolder},
        {help, help / "en/zero.html", TError::OutsideHelpFolder},
        {help, "/dev/zero", TError::OutsideHelpFolder},
        {help, help, TError::OutsideHelpFolder},
        {help, help / "en/pipe.html", TError::NotRegularFile}, // and no waiting for a writer
        {help, help / "en/to-pipe.html", TError::NotRegularFile},
        {help, help / "en/folder.html", TError::NotRegularFile},
        {help, help / "en/big.html", TError::TooLarge},
        {help, help / "en/missing.html", TError::Missing},
        {FFolder / "gone", help / "en/index.html", TError::Missing},
    };
    for (const TCase& c : cases) {
        std::vector<std::uint8_t> data;
        // The limit passed is 99 bytes. big.html holds 100 and is TooLarge, while the 12-byte
        // index.html is read. Every failure must also leave data empty.
        EXPECT_EQ(TGXHelpPages::ReadFile(c.Folder.string(), c.File.string(), 99, data), c.Expected)
            << c.File;
        if (c.Expected == TError::None) {
            EXPECT_EQ(std::string(data.begin(), data.end()), "<p>index</p>");
        } else {
            EXPECT_TRUE(data.empty()) << c.File;
        }
    }
}
