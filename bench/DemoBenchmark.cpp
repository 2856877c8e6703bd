// Demonstration scripts: loading a long script, and one player tick of a pointer move (the work
// a tick does on the user-interface thread, against a pretend pointer).
#include "demo/core/GXDemoPlayback.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

std::string LongScript(int Lines) {
    std::string text = "\xEF\xBB\xBF[Info]\r\nTitle = A long tour\r\n[Script]\r\n";
    for (int i = 0; i < Lines; ++i)
        text += i % 3 == 0   ? "MouseCurvedMove Image, " + std::to_string(i) + ", 20\r\n"
                : i % 3 == 1 ? "Message  'Step " + std::to_string(i) + " = done', 1.5\r\n"
                             : "InpaintingSize " + std::to_string(i % 90 + 10) + "\r\n";
    return text + "[1033]\r\nTitle=A long tour\r\n";
}

void LoadScript(benchmark::State& State) {
    const std::string text = LongScript(static_cast<int>(State.range(0)));
    for (auto _ : State) {
        TGXDemoScript script;
        script.LoadFromBytes(text);
        benchmark::DoNotOptimize(script.Lines().size());
    }
    State.SetLabel(std::to_string(text.size() / 1024) + " KB");
}
BENCHMARK(LoadScript)->Arg(2000)->Arg(100000)->Unit(benchmark::kMillisecond);

class TPointer : public IGXDemoDevice {
public:
    // Time stands still: the move never ends while it is measured.
    std::uint32_t TickCount() override { return FNow; }
    TGXPoint PointerPosition() override { return FPointer; }
    void MovePointer(const TGXPoint& Point) override { FPointer = Point; }
    // Screens as large as the long move needs.
    TGXRect ScreenBounds() override { return {0, 0, 2'000'000, 2'000'000}; }
    bool SendButton(TButton, bool, std::string&) override { return true; }
    bool ButtonsSwapped() override { return false; }
    void ShowBalloon(const TGXPoint&, int, const std::string&) override {}
    void HideBalloon() override {}
    void SetPointerHidden(bool) override {}
    void SetHintsEnabled(bool) override {}

private:
    std::uint32_t FNow = 0;
    TGXPoint FPointer;
};

// One tick of a curved move.
void MoveTick(benchmark::State& State) {
    TPointer pointer;
    TGXDemoPlayback player(pointer);
    TGXDemoScript script;
    script.LoadFromBytes("[Script]\nMouseSpeed 1\nMouseCurvedMove 1000000, 700000\n");
    player.SetScript(script);
    player.Play(0);
    for (auto _ : State)
        benchmark::DoNotOptimize(player.Tick());
}
BENCHMARK(MoveTick)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
