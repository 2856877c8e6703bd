// Whole-picture transforms of a 24-megapixel picture (6000 × 4000): the Lanczos resize to
// 6 megapixels, the quarter turn and the straightening by 3 degrees, on one and two threads. The
// work is the same for any content, so the picture is a generated pattern rather than a photograph.
#include "adjust/core/GXStraighten.h"
#include "gxl/core/GXBitmap.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr std::int32_t kWidth = 6000;
constexpr std::int32_t kHeight = 4000;

void Paint(TGXLTBitmap& Bitmap) {
    if (!Bitmap.SetSize(kWidth, kHeight)) {
        std::fprintf(stderr, "lumivex_image_bench: not enough memory\n");
        std::exit(1);
    }
    for (std::int32_t y = 0; y < kHeight; ++y)
        for (std::int32_t x = 0; x < kWidth; ++x)
            Bitmap.GetPixels()->Pixel(x, y) = {static_cast<std::uint8_t>(x ^ y),
                                               static_cast<std::uint8_t>(x * 3 + y),
                                               static_cast<std::uint8_t>((x * y) >> 4)};
}

const TGXLTBitmap& Picture() {
    static TGXLTBitmap picture;
    static const bool painted = (Paint(picture), true);
    (void)painted;
    return picture;
}

void Resize(benchmark::State& State) {
    const int threads = static_cast<int>(State.range(0));
    for (auto _ : State) {
        State.PauseTiming();
        const auto bitmap = Picture().Clone();
        State.ResumeTiming();
        if (!bitmap || !bitmap->Resize(kWidth / 2, kHeight / 2, threads))
            State.SkipWithError("resize failed");
        benchmark::DoNotOptimize(bitmap->GetPixels());
    }
    State.SetItemsProcessed(State.iterations() * std::int64_t{kWidth} * kHeight);
}
BENCHMARK(Resize)
    ->Name("Resize/24mp_to_6mp")
    ->Arg(1)
    ->Arg(2)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Each turn takes the previous result, so the picture lies alternately wide and tall.
void Rotate(benchmark::State& State) {
    const int threads = static_cast<int>(State.range(0));
    const auto bitmap = Picture().Clone();
    for (auto _ : State) {
        if (!bitmap || !bitmap->RotateLeft(threads))
            State.SkipWithError("rotation failed");
        benchmark::DoNotOptimize(bitmap->GetPixels());
    }
    State.SetItemsProcessed(State.iterations() * std::int64_t{kWidth} * kHeight);
}
BENCHMARK(Rotate)
    ->Name("RotateLeft/24mp")
    ->Arg(1)
    ->Arg(2)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void Flip(benchmark::State& State) {
    const int threads = static_cast<int>(State.range(0));
    const auto bitmap = Picture().Clone();
    for (auto _ : State) {
        if (!bitmap || !bitmap->FlipHorizontal(threads))
            State.SkipWithError("flip failed");
        benchmark::DoNotOptimize(bitmap->GetPixels());
    }
    State.SetItemsProcessed(State.iterations() * std::int64_t{kWidth} * kHeight);
}
BENCHMARK(Flip)
    ->Name("FlipHorizontal/24mp")
    ->Arg(1)
    ->Arg(2)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Turned by 3 degrees with the 6 × 6 Lanczos taps and cut to the largest upright rectangle
// (5814 × 3700), as Straighten Picture does with the image.
void Straighten(benchmark::State& State) {
    const int threads = static_cast<int>(State.range(0));
    std::int32_t width = 0, height = 0;
    GXLargestUprightSize(kWidth, kHeight, 3, width, height);
    for (auto _ : State) {
        TGXPixelBuffer turned;
        if (!GXTurnPixels(*Picture().GetPixels(), 3, width, height, turned, nullptr, threads))
            State.SkipWithError("straightening failed");
        benchmark::DoNotOptimize(turned.Data());
    }
    State.SetItemsProcessed(State.iterations() * std::int64_t{width} * height);
}
BENCHMARK(Straighten)
    ->Name("Straighten/24mp_3deg")
    ->Arg(1)
    ->Arg(2)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
