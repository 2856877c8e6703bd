// What a player tick costs on the user-interface thread with the real pointer: the clock read
// and one pointer move through the X server. Run under an X server (xvfb-run works).
#include "demo/GXScreenDemoDevice.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

void PointerMove(benchmark::State& State) {
    TGXScreenDemoDevice device;
    int x = 100;
    for (auto _ : State) {
        benchmark::DoNotOptimize(device.TickCount());
        device.MovePointer({x, 300});
        x = x < 900 ? x + 1 : 100;
    }
}
BENCHMARK(PointerMove)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
