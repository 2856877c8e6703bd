// What the command line asks for.
#include "app/core/GXCommandLine.h"

#include <gtest/gtest.h>

namespace {

TEST(GXCommandLine, FilesAndAScriptToPlay) {
    using TArgs = std::vector<std::string>;
    struct TCase {
        TArgs Arguments;
        std::string Script;
        TArgs Files;
        bool Error;
        // Help defaults to false, so only the two help cases set it.
        bool Help = false;
    };
    // --play takes its script as the next argument or after =, and a missing or empty script sets
    // Error; -style does not swallow the following file, and --help or -h sets Help while files
    // are still collected.
    const TCase cases[] = {
        {{"photo.jpg"}, "", {"photo.jpg"}, false},
        {{"--play", "tour.dsc", "photo.jpg"}, "tour.dsc", {"photo.jpg"}, false},
        {{"photo.jpg", "--play=tour.dsc"}, "tour.dsc", {"photo.jpg"}, false},
        {{"-style", "photo.jpg"}, "", {"photo.jpg"}, false},
        {{"--play"}, "", {}, true},
        {{"--play="}, "", {}, true},
        {{"--help"}, "", {}, false, true},
        {{"photo.jpg", "-h"}, "", {"photo.jpg"}, false, true},
    };
    for (const TCase& c : cases) {
        const TGXCommandLine line = GXParseCommandLine(c.Arguments);
        EXPECT_EQ(line.PlayScript, c.Script);
        EXPECT_EQ(line.Files, c.Files);
        EXPECT_EQ(!line.Error.empty(), c.Error);
        EXPECT_EQ(line.Help, c.Help);
    }
}

} // namespace
