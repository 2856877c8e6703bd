#include "demo/core/GXDemoCatalog.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

char LowerAscii(char C) {
    return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C;
}

bool HasScriptExtension(const std::string& Name) {
    static constexpr char kExtension[] = ".dsc";
    constexpr std::size_t length = sizeof(kExtension) - 1;
    if (Name.size() <= length)
        return false;
    for (std::size_t i = 0; i < length; ++i)
        if (LowerAscii(Name[Name.size() - length + i]) != kExtension[i])
            return false;
    return true;
}

} // namespace

bool TGXDemoCatalog::FileNameLess(const std::string& A, const std::string& B) {
    return std::lexicographical_compare(A.begin(), A.end(), B.begin(), B.end(), [](char X, char Y) {
        return static_cast<unsigned char>(LowerAscii(X)) <
               static_cast<unsigned char>(LowerAscii(Y));
    });
}

std::vector<std::string> TGXDemoCatalog::ScriptFiles(const std::string& Folder) {
    std::vector<std::pair<std::string, std::string>> found; // file name, path
    std::error_code error;
    for (fs::directory_iterator it(Folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        // A link to a script elsewhere is followed; a folder or device named *.dsc is not one.
        if (HasScriptExtension(name) && it->is_regular_file(typeError))
            found.emplace_back(name, it->path().string());
    }
    std::sort(found.begin(), found.end(),
              [](const auto& A, const auto& B) { return FileNameLess(A.first, B.first); });
    std::vector<std::string> paths;
    paths.reserve(found.size());
    for (auto& entry : found)
        paths.push_back(std::move(entry.second));
    return paths;
}

int TGXDemoCatalog::Selection(int LastIndex, int Count) {
    if (Count <= 0 || LastIndex < 0)
        return -1;
    return std::min(LastIndex, Count - 1);
}
