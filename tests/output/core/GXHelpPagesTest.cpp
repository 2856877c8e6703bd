// Which help page a context number opens, in which language, and the English fallback.
#include "output/core/GXHelpPages.h"

#include "support/TempFolder.h"

#include <fstream>
#include <gtest/gtest.h>

class GXHelpPages : public TTempFolderTest {};

TEST_F(GXHelpPages, ContextNumbersOpenTheirPageInTheLanguageOrInEnglish) {
    namespace fs = std::filesystem;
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
    EXPECT_EQ(TGXHelpPages::Locate((FFolder / "missing").string(), 1033, 0), "");
}
