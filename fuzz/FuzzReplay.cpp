// Runs a fuzz target without libFuzzer, so that the tests (and their sanitizer build) exercise
// it: every input file given (or every file in a folder given), mutations of each, and a number
// of pseudo-random inputs. The sequence is the same on every run.
//   fuzz_replay [--random COUNT] [--mutations COUNT] [--max-len BYTES] PATH...
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* Argc, char*** Argv);

namespace {

using TBytes = std::vector<std::uint8_t>;

void Run(const TBytes& Input) {
    // A copy of exactly the input's size, so that the sanitizer sees any read past its end.
    const std::unique_ptr<std::uint8_t[]> copy(
        new std::uint8_t[std::max<std::size_t>(Input.size(), 1)]);
    std::copy(Input.begin(), Input.end(), copy.get());
    LLVMFuzzerTestOneInput(copy.get(), Input.size());
}

TBytes Mutate(TBytes Input, std::mt19937& Random) {
    const int changes = 1 + int(Random() % 8);
    for (int i = 0; i < changes && !Input.empty(); ++i) {
        const std::size_t at = Random() % Input.size();
        switch (Random() % 4) {
        case 0:
            Input[at] ^= std::uint8_t(1u << (Random() % 8));
            break;
        case 1:
            Input[at] = std::uint8_t(Random());
            break;
        case 2:
            Input.resize(at); // cut short
            break;
        default:
            Input.insert(Input.begin() + std::ptrdiff_t(at), std::uint8_t(Random()));
            break;
        }
    }
    return Input;
}

TBytes ReadFile(const std::filesystem::path& Path) {
    std::ifstream in(Path, std::ios::binary);
    return TBytes(std::istreambuf_iterator<char>(in), {});
}

} // namespace

int main(int argc, char* argv[]) {
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    long random = 0, mutations = 0, maxLength = 4096;
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (i + 1 < argc && argument == "--random")
            random = std::atol(argv[++i]);
        else if (i + 1 < argc && argument == "--mutations")
            mutations = std::atol(argv[++i]);
        else if (i + 1 < argc && argument == "--max-len")
            maxLength = std::max(1L, std::atol(argv[++i]));
        else if (std::filesystem::is_directory(argument))
            for (const auto& entry : std::filesystem::directory_iterator(argument))
                files.push_back(entry.path());
        else
            files.push_back(argument);
    }
    std::sort(files.begin(), files.end());
    std::mt19937 generator(20261213);
    long runs = 0;
    for (const std::filesystem::path& file : files) {
        const TBytes seed = ReadFile(file);
        Run(seed), ++runs;
        for (long m = 0; m < mutations; ++m)
            Run(Mutate(seed, generator)), ++runs;
    }
    for (long r = 0; r < random; ++r) {
        TBytes input(generator() % std::size_t(maxLength));
        for (std::uint8_t& byte : input)
            byte = std::uint8_t(generator());
        Run(input), ++runs;
    }
    std::printf("%ld inputs ran\n", runs);
    return 0;
}
