#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// One temporary file per fuzzing process, for the targets whose code under test reads files:
// made once (the process stops when it can't be), rewritten with every input, removed at exit.
void MakeFuzzFile(const char* Prefix);
const std::string& FuzzFileName();
// The input as the file's whole content; false when it could not be written.
bool PutInFuzzFile(const std::uint8_t* Data, std::size_t Size);
