#pragma once

#include <string>
#include <vector>

// The demonstrations a folder offers, in the order the browser lists them, and the choices the
// browser makes about them.
class TGXDemoCatalog {
public:
    // The paths of the regular ".dsc" files directly in Folder (hidden ones too; not those of
    // sub-folders), sorted by file name ignoring ASCII case: "1.dsc", "10.dsc", "2.dsc".
    static std::vector<std::string> ScriptFiles(const std::string& Folder);
    static bool FileNameLess(const std::string& A, const std::string& B);

    // The item selected when the browser opens: LastIndex clamped to the last item; -1, or an
    // empty list, selects nothing.
    static int Selection(int LastIndex, int Count);
    // The list index to select after the demonstration at Index was started from the browser:
    // the next one (clamped when the browser opens).
    static int NextAfterPlay(int Index) { return Index + 1; }
};
