#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Replaces FileName with Data so that a failure at any point leaves the old file as it was:
// the data goes to a temporary file in the same folder, which is synced and renamed over it.
// Missing parent folders are created. Returns false (and removes the temporary) on failure.
bool GXWriteFileAtomically(const std::string& FileName, const void* Data, std::size_t Count);

inline bool GXWriteFileAtomically(const std::string& FileName,
                                  const std::vector<std::uint8_t>& Data) {
    return GXWriteFileAtomically(FileName, Data.data(), Data.size());
}

// Reads a whole regular file of at most MaxSize bytes; false when it can't or it is larger.
bool GXReadFile(const std::string& FileName, std::vector<std::uint8_t>& Data,
                std::uint64_t MaxSize);
