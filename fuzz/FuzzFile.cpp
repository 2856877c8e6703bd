/*
 * Keeps one temporary file per process. MakeFuzzFile must run first: it creates the file with
 * mkstemp, aborts on failure, stores its name and registers its removal at exit.
 */
#include "FuzzFile.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

std::string Name;

void RemoveFuzzFile() {
    ::unlink(Name.c_str());
}

} // namespace

void MakeFuzzFile(const char* Prefix) {
    std::string pattern = std::string("/tmp/") + Prefix + "-XXXXXX";
    const int handle = ::mkstemp(pattern.data());
    if (handle < 0)
        std::abort();
    ::close(handle);
    Name = pattern;
    std::atexit(RemoveFuzzFile);
}

const std::string& FuzzFileName() {
    return Name;
}

bool PutInFuzzFile(const std::uint8_t* Data, std::size_t Size) {
    FILE* file = std::fopen(Name.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(Data, 1, Size, file) == Size;
    // A failed close also counts as failure, since buffered bytes may only reach the file on
    // close.
    return std::fclose(file) == 0 && written;
}
