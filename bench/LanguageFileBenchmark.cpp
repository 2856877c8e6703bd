// Loading a language file of very many sections or texts: the load must stay linear however the
// file is built (a hostile file once took 43 s for 100,000 sections).
#include "app/core/GXLanguageFile.h"
#include "app/core/GXLocalizer.h"

#include <benchmark/benchmark.h>
#include <charconv>
#include <string>

namespace {

std::string ManySections(int Count) {
    std::string bytes;
    for (int i = 0; i < Count; ++i)
        bytes += "[Section" + std::to_string(i) + "]\nKey=" + std::to_string(i) + "\n";
    return bytes;
}

std::string ManyTexts(int Count) {
    std::string bytes = "[Strings]\n";
    for (int i = Count; i > 0; --i)
        bytes += std::to_string(i) + "=text " + std::to_string(i) + "\n";
    return bytes;
}

void Sections(benchmark::State& State) {
    const std::string bytes = ManySections(static_cast<int>(State.range(0)));
    for (auto _ : State)
        benchmark::DoNotOptimize(TGXLanguageFile::FromBytes(bytes));
    State.SetBytesProcessed(std::int64_t(State.iterations()) * std::int64_t(bytes.size()));
}

// Parsing and sorting the texts, as the localizer loads a language.
void Texts(benchmark::State& State) {
    const std::string bytes = ManyTexts(static_cast<int>(State.range(0)));
    for (auto _ : State) {
        const TGXLanguageFile file = TGXLanguageFile::FromBytes(bytes);
        std::vector<TGXLocalString> items;
        for (const auto& [key, value] : file.SectionLines("Strings")) {
            std::int32_t id = 0;
            std::from_chars(key.data(), key.data() + key.size(), id);
            items.push_back({id, value});
        }
        TGXLocalStringList list;
        list.Assign(std::move(items));
        benchmark::DoNotOptimize(list.Count());
    }
}

} // namespace

BENCHMARK(Sections)->Arg(30'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(Texts)->Arg(30'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
