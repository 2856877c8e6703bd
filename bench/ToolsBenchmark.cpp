// The tools on a real photograph in the window (Qt's offscreen platform): a click of inpainting
// from the press to the first candidate painted (search, rim clean-up, every candidate applied
// for its thumbnail, the undo step, the repaint), stepping to the next candidate, one live step
// of hand inpainting, the stamps of the scratch eraser, the concealer and the undo brush along a
// stroke, and the whole-picture adjustments: a brightness slider step, quarter turns and flips
// with their undo, resize and crop. Also the memory a browse holds.
//   lumivex_tools_bench PHOTO [benchmark options]
#include "WindowBenchmark.h"
#include "adjust/GXBrightnessContrastTool.h"
#include "adjust/GXColorTool.h"
#include "adjust/GXCropTool.h"
#include "adjust/GXResizeTool.h"
#include "adjust/GXRotateTool.h"
#include "app/GXApplication.h"
#include "app/GXMainForm.h"
#include "app/core/GXLocalizer.h"
#include "editor/GXGraphicsDocument.h"
#include "editor/GXGraphicsEditor.h"
#include "editor/GXGraphicsView.h"
#include "editor/GXToolPanel.h"
#include "editor/GXZoomCommands.h"
#include "repair/tools/GXConcealerTool.h"
#include "repair/tools/GXHandInpaintingTool.h"
#include "repair/tools/GXInpaintingTool.h"
#include "repair/tools/GXScratchEraserTool.h"
#include "repair/tools/GXUndoBrushTool.h"

#include <QKeyEvent>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace {

struct TStage : TWindowStage {
    TGXHandInpaintingTool* Hand = nullptr;
    TGXInpaintingTool* Inpainting = nullptr;
    TGXScratchEraserTool* Scratch = nullptr;
    TGXColorModule* Colour = nullptr;
    TGXConcealerTool* Concealer = nullptr;
    TGXUndoBrushTool* Undo = nullptr;
    TGXBrightnessContrastTool* Tone = nullptr;
    TGXRotateTool* Rotation = nullptr;
    TGXResizeTool* Resize = nullptr;
    TGXCropTool* Crop = nullptr;

    void CreateTools() override {
        Application->CreateModule(Hand);
        Application->CreateModule(Inpainting);
        Application->CreateModule(Scratch);
        Application->CreateModule(Colour);
        Application->CreateModule(Concealer);
        Application->CreateModule(Undo);
        Application->CreateModule(Tone);
        Application->CreateModule(Rotation);
        Application->CreateModule(Resize);
        Application->CreateModule(Crop);
    }
    void Key(int Key) {
        QKeyEvent event(QEvent::KeyPress, Key, Qt::NoModifier);
        QCoreApplication::sendEvent(View, &event);
    }
    // Shows the picture's middle, where the clicks go.
    void CentreOn(std::int32_t X, std::int32_t Y) { View->CenterOn({X, Y}); }
};

TStage* Stage = nullptr;

double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return double(resident) * 4096 / (1 << 20);
}

// From the press to the first candidate on the screen; the click is cancelled untimed.
void Click(benchmark::State& State) {
    TGXInpaintingTool& tool = *Stage->Inpainting;
    Stage->Editor->Tools().SetCurrentTool(&tool);
    tool.SetBrushSize(static_cast<std::int32_t>(State.range(0)));
    const TGXRect picture = Stage->View->Document().GetImageRect();
    const TGXPoint point{picture.Width() / 2 + 37, picture.Height() / 2 - 23};
    Stage->CentreOn(point.X, point.Y);
    auto& control = *dynamic_cast<TGXInpaintingToolControl*>(tool.Controls(0));
    control.MouseMove({}, Stage->At(point.X, point.Y));
    QCoreApplication::processEvents();
    const double before = ResidentMegabytes();
    double held = 0;
    for (auto _ : State) {
        control.MouseDown(Qt::LeftButton, {}, Stage->At(point.X, point.Y));
        QCoreApplication::processEvents(); // the repaint of the changed square
        State.PauseTiming();
        held = std::max(held, ResidentMegabytes() - before);
        State.counters["candidates"] = tool.Correlator() ? tool.Correlator()->CandidateCount() : 0;
        tool.Cancel();
        QCoreApplication::processEvents();
        State.ResumeTiming();
    }
    State.counters["held_MB"] = held;
}
BENCHMARK(Click)->Arg(25)->Arg(100)->Iterations(5)->Unit(benchmark::kMillisecond);

// One step to the next candidate while browsing (Right arrow), with its repaint.
void NextCandidate(benchmark::State& State) {
    TGXInpaintingTool& tool = *Stage->Inpainting;
    Stage->Editor->Tools().SetCurrentTool(&tool);
    tool.SetBrushSize(static_cast<std::int32_t>(State.range(0)));
    const TGXRect picture = Stage->View->Document().GetImageRect();
    const TGXPoint point{picture.Width() / 3, picture.Height() / 3};
    Stage->CentreOn(point.X, point.Y);
    auto& control = *dynamic_cast<TGXInpaintingToolControl*>(tool.Controls(0));
    control.MouseMove({}, Stage->At(point.X, point.Y));
    control.MouseDown(Qt::LeftButton, {}, Stage->At(point.X, point.Y));
    QCoreApplication::processEvents();
    for (auto _ : State) {
        if (!tool.CanNext()) {
            State.PauseTiming();
            tool.SelectCandidateAndSync(0);
            State.ResumeTiming();
        }
        Stage->Key(Qt::Key_Right);
        QCoreApplication::processEvents();
    }
    tool.Cancel();
}
BENCHMARK(NextCandidate)->Arg(25)->Arg(100)->Unit(benchmark::kMillisecond);

// One live step of hand inpainting: the pointer moves, the best orientation is chosen, the
// source is transferred and the square repainted.
void HandStep(benchmark::State& State) {
    TGXHandInpaintingTool& tool = *Stage->Hand;
    Stage->Editor->Tools().SetCurrentTool(&tool);
    tool.SetBrushSize(static_cast<std::int32_t>(State.range(0)));
    const TGXRect picture = Stage->View->Document().GetImageRect();
    const TGXPoint point{picture.Width() / 2, picture.Height() / 2};
    Stage->CentreOn(point.X, point.Y);
    auto& control = *dynamic_cast<TGXHandInpaintingToolControl*>(tool.Controls(0));
    control.MouseMove({}, Stage->At(point.X, point.Y));
    control.MouseDown(Qt::LeftButton, {}, Stage->At(point.X, point.Y));
    std::int32_t dx = 150;
    for (auto _ : State) {
        control.MouseMove({}, Stage->At(point.X + dx, point.Y + 40));
        QCoreApplication::processEvents();
        dx = dx < 400 ? dx + 3 : 150;
    }
    tool.Cancel();
}
BENCHMARK(HandStep)->Arg(25)->Arg(100)->Unit(benchmark::kMillisecond);

// One stamp of a stroke with the repaint of its square: the pointer moves on by the stamp
// spacing (12 pixels at size 50), so that each move makes one stamp; a stroke ends and a new one
// starts every 50 stamps, untimed.
void StrokeStamp(benchmark::State& State) {
    TGXBrushTool* tools[] = {Stage->Scratch, Stage->Concealer, Stage->Undo};
    TGXBrushTool& tool = *tools[State.range(0)];
    Stage->Editor->Tools().SetCurrentTool(&tool);
    tool.SetBrushSize(50);
    const TGXRect picture = Stage->View->Document().GetImageRect();
    const TGXPoint start{picture.Width() / 2 - 300, picture.Height() / 2};
    Stage->CentreOn(start.X + 300, start.Y);
    auto& control = *dynamic_cast<TGXBrushToolControl*>(tool.Controls(0));
    int stamp = 0;
    const auto begin = [&] {
        control.MouseMove({}, Stage->At(start.X, start.Y));
        control.MouseDown(Qt::LeftButton, {}, {});
        stamp = 0;
    };
    begin();
    const std::int32_t spacing = tool.StampSpacing();
    for (auto _ : State) {
        control.MouseMove({}, Stage->At(start.X + spacing * (stamp + 1), start.Y));
        QCoreApplication::processEvents();
        if (++stamp == 50) {
            State.PauseTiming();
            control.MouseUp(Qt::LeftButton, {}, {});
            Stage->Editor->Undo();
            begin();
            State.ResumeTiming();
        }
    }
    control.MouseUp(Qt::LeftButton, {}, {});
    const char* names[] = {"scratch eraser", "concealer", "undo brush"};
    State.SetLabel(names[State.range(0)]);
}
BENCHMARK(StrokeStamp)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// One move of the brightness slider: the table, the whole picture from the before-image, the
// repaint of what the view shows (fit zoom).
void BrightnessStep(benchmark::State& State) {
    Stage->Editor->Tools().SetCurrentTool(Stage->Tone);
    Stage->Editor->Zoom().BestFit();
    QCoreApplication::processEvents();
    std::int32_t value = 1;
    for (auto _ : State) {
        Stage->Tone->SetBrightness(value);
        QCoreApplication::processEvents();
        value = value < 100 ? value + 1 : 1;
    }
    Stage->Tone->Cancel();
    Stage->Editor->Zoom().ActualSize();
}
BENCHMARK(BrightnessStep)->Unit(benchmark::kMillisecond);

// A quarter turn or a flip of the picture, its before-image and original; then its undo.
void Turn(benchmark::State& State) {
    const bool undo = State.range(1) == 1;
    const auto Do = [](std::int64_t Kind) {
        Kind == 0   ? Stage->Rotation->RotateLeftNow()
        : Kind == 1 ? Stage->Rotation->FlipHorizontalNow()
                    : Stage->Rotation->RotateRightNow();
    };
    for (auto _ : State) {
        if (undo) {
            State.PauseTiming();
            Do(State.range(0));
            State.ResumeTiming();
            Stage->Editor->Undo();
        } else {
            Do(State.range(0));
            State.PauseTiming();
            Stage->Editor->Undo();
            State.ResumeTiming();
        }
    }
    const char* names[] = {"quarter turn left", "flip", "quarter turn right"};
    State.SetLabel(std::string(names[State.range(0)]) + (undo ? ", undo" : ""));
}
BENCHMARK(Turn)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);

// Resize to half each way (24 to 6 MP) of the picture and its original, with the undo step's
// copies; the undo is untimed.
void ResizeToQuarter(benchmark::State& State) {
    Stage->Editor->Tools().SetCurrentTool(Stage->Resize);
    const TGXRect picture = Stage->View->Document().GetImageRect();
    for (auto _ : State) {
        Stage->Resize->SetNewWidth(picture.Width() / 2);
        Stage->Resize->Perform();
        State.PauseTiming();
        Stage->Editor->Undo();
        State.ResumeTiming();
    }
}
BENCHMARK(ResizeToQuarter)->Iterations(3)->Unit(benchmark::kMillisecond);

// A crop to the middle half each way, with the undo step's copies; the undo is untimed.
void CropMiddle(benchmark::State& State) {
    Stage->Editor->Tools().SetCurrentTool(Stage->Crop);
    auto& control = *static_cast<TGXCropToolControl*>(Stage->Crop->Controls(0));
    const TGXRect picture = Stage->View->Document().GetImageRect();
    Stage->Editor->Zoom().BestFit();
    QCoreApplication::processEvents();
    for (auto _ : State) {
        State.PauseTiming();
        control.MouseDown(Qt::LeftButton, {}, Stage->At(picture.Width() / 4, picture.Height() / 4));
        control.MouseMove({}, Stage->At(picture.Width() * 3 / 4, picture.Height() * 3 / 4));
        control.MouseUp(Qt::LeftButton, {}, {});
        State.ResumeTiming();
        Stage->Crop->Perform();
        State.PauseTiming();
        Stage->Editor->Undo();
        State.ResumeTiming();
    }
    Stage->Editor->Zoom().ActualSize();
}
BENCHMARK(CropMiddle)->Iterations(4)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunWindowBenchmarks(argc, argv, Stage);
}
