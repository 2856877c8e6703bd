// The browser's list of demonstrations: which files, in which order, and what is selected.
#include "demo/core/GXDemoCatalog.h"

#include "support/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

class GXDemoCatalog : public TTempFolderTest {};

TEST_F(GXDemoCatalog, ListsTheScriptsOfTheFolderByNameIgnoringCase) {
    for (const char* name : {"2.dsc", "10.dsc", "b.DSC", "1.dsc", "A.dsc", ".hidden.dsc",
                             "notes.txt", "dsc", "x.dsc.bak"})
        std::ofstream(FFolder / name) << "[Script]\n";
    fs::create_directory(FFolder / "folder.dsc");
    fs::create_directory(FFolder / "sub");
    std::ofstream(FFolder / "sub" / "0.dsc") << "[Script]\n";

    std::vector<std::string> names;
    for (const std::string& path : TGXDemoCatalog::ScriptFiles(FFolder.string()))
        names.push_back(fs::path(path).filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{".hidden.dsc", "1.dsc", "10.dsc", "2.dsc", "A.dsc",
                                               "b.DSC"}));
    EXPECT_TRUE(TGXDemoCatalog::ScriptFiles((FFolder / "missing").string()).empty());
}

TEST(GXDemoCatalogSelection, TheLastIndexIsClampedToTheList) {
    struct TCase {
        int LastIndex;
        int Count;
        int Expected;
    };
    const TCase cases[] = {
        {0, 6, 0},   {3, 6, 3},  {5, 6, 5},
        {6, 6, 5}, // after the last was played the last stays selected
        {-1, 6, -1}, {0, 0, -1}, {4, 0, -1},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TGXDemoCatalog::Selection(c.LastIndex, c.Count), c.Expected)
            << c.LastIndex << " of " << c.Count;
    // After the third (index 2) the fourth is selected next time.
    EXPECT_EQ(TGXDemoCatalog::Selection(TGXDemoCatalog::NextAfterPlay(2), 6), 3);
}
