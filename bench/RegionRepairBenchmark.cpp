// Region repair on a real photograph: a pointer step of a marking stroke (the marks alone, and
// in the window with the repaint of the marks and the brush), and the repair of one marked
// rectangle as the tool does it (the marks' areas found, the picture copied, the engine's
// automatic mode on two threads, the marked pixels put back), and the part of that which is
// the tool's own.
//   lumivex_region_bench PHOTO [benchmark options]
#include "WindowBenchmark.h"
#include "app/GXApplication.h"
#include "app/GXMainForm.h"
#include "app/core/GXLocalizer.h"
#include "editor/GXGraphicsDocument.h"
#include "editor/GXGraphicsEditor.h"
#include "editor/GXGraphicsView.h"
#include "editor/GXToolPanel.h"
#include "editor/GXZoomCommands.h"
#include "gxl/core/GXRegionMarks.h"
#include "repair/tools/GXRegionFill.h"
#include "repair/tools/GXRegionRepairTool.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

struct TStage : TWindowStage {
    TGXRegionRepairTool* Region = nullptr;

    void CreateTools() override { Application->CreateModule(Region); }
};

TStage* Stage = nullptr;
constexpr std::int32_t kStep = 26; // picture pixels between pointer reports of a quick stroke

// One pointer step of a stroke into the marks of a 24 MP picture: the segment from the last
// position swept by the brush. The stroke runs along a row and starts again at the left.
void MaskStep(benchmark::State& State) {
    const TGXRect picture = Stage->View->Document().GetImageRect();
    TGXRegionMarks marks;
    if (!marks.SetSize(picture.Width(), picture.Height()))
        State.SkipWithError("no memory");
    const auto size = static_cast<std::int32_t>(State.range(0));
    const std::int32_t y = picture.Height() / 2;
    std::int32_t x = 0;
    for (auto _ : State) {
        benchmark::DoNotOptimize(marks.PaintSegment({x, y}, {x + kStep, y}, size, true));
        x = x + 2 * kStep < picture.Width() ? x + kStep : 0;
    }
}
BENCHMARK(MaskStep)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

// The same step through the view at 100 %: the marks, then the repaint of what they changed and
// of the brush outline. The view shows the middle of the picture; the stroke goes back and
// forth across it and starts anew every 40 steps, its marks cleared, untimed.
void ViewStep(benchmark::State& State) {
    TGXRegionRepairTool& tool = *Stage->Region;
    Stage->Editor->Tools().SetCurrentTool(&tool);
    tool.SetMarkMode(TGXRegionRepairTool::TMarkMode::Brush);
    tool.SetBrushSize(static_cast<std::int32_t>(State.range(0)));
    const TGXRect picture = Stage->View->Document().GetImageRect();
    const TGXPoint start{picture.Width() / 2 - 520, picture.Height() / 2};
    Stage->View->CenterOn({picture.Width() / 2, picture.Height() / 2});
    auto& control = *dynamic_cast<TGXRegionRepairToolControl*>(tool.Controls(0));
    int step = 0;
    const auto begin = [&] {
        tool.ClearMarks();
        control.MouseMove({}, Stage->At(start.X, start.Y));
        control.MouseDown(Qt::LeftButton, {}, Stage->At(start.X, start.Y));
        QCoreApplication::processEvents();
        step = 0;
    };
    begin();
    for (auto _ : State) {
        ++step;
        control.MouseMove({}, Stage->At(start.X + kStep * step, start.Y + (step % 2) * 8));
        QCoreApplication::processEvents();
        if (step == 40) {
            State.PauseTiming();
            control.MouseUp(Qt::LeftButton, {}, {});
            begin();
            State.ResumeTiming();
        }
    }
    control.MouseUp(Qt::LeftButton, {}, {});
    tool.ClearMarks();
    QCoreApplication::processEvents();
}
BENCHMARK(ViewStep)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

// Repair of a marked rectangle of Width × Height in the middle of the photograph, on two
// threads: the areas found in the marks, the copy the engine works on, the engine, and the
// marked pixels put into the picture. Timed by hand around that work; a fresh picture each time.
void Fill(benchmark::State& State) {
    const TGXPixels& photo = *Stage->View->Document().GetImagePixels();
    const auto width = static_cast<std::int32_t>(State.range(0));
    const auto height = static_cast<std::int32_t>(State.range(1));
    const TGXRect rect = TGXRect::FromSize((photo.Width() - width) / 2,
                                           (photo.Height() - height) / 2, width, height);
    TGXRegionMarks marks;
    TGXPixelBuffer picture;
    if (!marks.SetSize(photo.Width(), photo.Height()) ||
        !picture.SetFormatAndBounds(photo.Format(), photo.GetBounds()))
        State.SkipWithError("no memory");
    (void)marks.FillOutline({{rect.Left, rect.Top},
                             {rect.Right - 1, rect.Top},
                             {rect.Right - 1, rect.Bottom - 1},
                             {rect.Left, rect.Bottom - 1}},
                            true);
    std::size_t filled = 0;
    for (auto _ : State) {
        picture.CopyRect(0, 0, photo, photo.GetBounds());
        const auto start = std::chrono::steady_clock::now();
        TGXRegionFill fill;
        TGXPixelBuffer copy;
        if (!fill.TakeRegions(marks) ||
            !copy.SetFormatAndBounds(picture.Format(), picture.GetBounds())) {
            State.SkipWithError("no memory");
            break;
        }
        copy.CopyRect(0, 0, picture, picture.GetBounds());
        if (!fill.Run(copy, 2)) {
            State.SkipWithError("no memory");
            break;
        }
        (void)fill.CopyFilled(copy, picture);
        State.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        filled = fill.FilledCount();
    }
    State.counters["filled"] = double(filled);
}
BENCHMARK(Fill)
    ->Args({140, 100})
    ->Args({1000, 600})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// What the tool does around the engine, which follows the picture's size rather than the
// area's: the marks' areas found (a scan of the whole mask) and the copy the engine works on.
void FillPreparation(benchmark::State& State) {
    const TGXPixels& photo = *Stage->View->Document().GetImagePixels();
    TGXRegionMarks marks;
    if (!marks.SetSize(photo.Width(), photo.Height()))
        State.SkipWithError("no memory");
    (void)marks.PaintSegment({photo.Width() / 2, photo.Height() / 2},
                             {photo.Width() / 2 + 100, photo.Height() / 2}, 100, true);
    for (auto _ : State) {
        TGXRegionFill fill;
        TGXPixelBuffer copy;
        if (!fill.TakeRegions(marks) ||
            !copy.SetFormatAndBounds(photo.Format(), photo.GetBounds())) {
            State.SkipWithError("no memory");
            break;
        }
        copy.CopyRect(0, 0, photo, photo.GetBounds());
        benchmark::DoNotOptimize(copy.Data());
    }
}
BENCHMARK(FillPreparation)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunWindowBenchmarks(argc, argv, Stage);
}
