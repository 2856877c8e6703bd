// The brushes on a 24-megapixel picture: one stamp (mask and paint), the undo step of a long
// stroke, repainting the brush outline as the pointer moves, at fit zoom and at 100 %, and a drag
// of the scratch eraser, the concealer and the undo brush, per pointer report. Runs on Qt's
// offscreen platform.
#include "app/GXApplication.h"
#include "app/core/GXLocalizer.h"
#include "editor/GXGraphicsDocument.h"
#include "editor/GXGraphicsView.h"
#include "gxl/core/GXBrushes.h"
#include "repair/engine/ScratchStamp.h"
#include "repair/tools/GXConcealerTool.h"
#include "repair/tools/GXDrawTool.h"
#include "repair/tools/GXDrawToolControl.h"
#include "repair/tools/GXScratchEraserTool.h"
#include "repair/tools/GXUndoBrushTool.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr std::int32_t kWidth = 6000, kHeight = 4000;

void FillPicture(TGXPixels& Picture) {
    for (std::int32_t y = 0; y < Picture.Height(); ++y)
        for (std::int32_t x = 0; x < Picture.Width(); ++x)
            Picture.Pixel(x, y) = {std::uint8_t(x * 7), std::uint8_t(y * 3), std::uint8_t(x ^ y)};
}

// One stamp (the concealer's): the soft disc built and a colour painted through it.
void Stamp(benchmark::State& State) {
    TGXPixelBuffer picture;
    picture.SetFormat(fmtBGR24);
    if (!picture.Reallocate(TGXRect::FromSize(0, 0, kWidth, kHeight)))
        State.SkipWithError("no memory");
    FillPicture(picture);
    TGXPixelMask mask;
    std::int32_t x = 1000;
    for (auto _ : State) {
        const auto size = static_cast<std::int32_t>(State.range(0));
        (void)GXBuildSoftDisc(mask, size, 255, 128);
        const TGXRect rect = GXBrushRect({x, 2000}, size);
        mask.SetOrigin(rect.Left, rect.Top);
        GXPaintColorThroughMask(mask, picture, TGXPaintMode::Normal, 0x336699, rect, picture);
        x = x < 5000 ? x + 3 : 1000;
    }
}
BENCHMARK(Stamp)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);

// The scratch eraser's stamp of size 50 on a photograph's texture: grid, contrasts, sort,
// classification, colour surface fit and evaluation, write-back.
void ScratchStamp(benchmark::State& State) {
    TGXPixelBuffer picture;
    picture.SetFormat(fmtBGR24);
    if (!picture.Reallocate(TGXRect::FromSize(0, 0, 2000, 1000)))
        State.SkipWithError("no memory");
    FillPicture(picture);
    TGXPixelMask mask;
    (void)GXBuildPowerDisc(mask, 50, 255, 160);
    std::int32_t x = 100;
    for (auto _ : State) {
        const TGXRect rect = GXBrushRect({x, 500}, 50);
        mask.SetOrigin(rect.Left, rect.Top);
        TScratchStamp stamp;
        (void)stamp.Build(mask, rect, picture);
        stamp.Classify(6);
        stamp.Repair(false);
        stamp.WriteTo(picture);
        x = x < 1900 ? x + 3 : 100;
    }
}
BENCHMARK(ScratchStamp)->Unit(benchmark::kMicrosecond);

// The undo brush's stamp of size 50: the blend towards the original.
void UndoStamp(benchmark::State& State) {
    TGXPixelBuffer before, original, target;
    for (TGXPixelBuffer* p : {&before, &original, &target}) {
        p->SetFormat(fmtBGR24);
        if (!p->Reallocate(TGXRect::FromSize(0, 0, 2000, 1000)))
            State.SkipWithError("no memory");
    }
    FillPicture(original);
    TGXPixelMask mask;
    (void)GXBuildSoftDisc(mask, 50, 255, 192);
    std::int32_t x = 100;
    for (auto _ : State) {
        const TGXRect rect = GXBrushRect({x, 500}, 50);
        mask.SetOrigin(rect.Left, rect.Top);
        benchmark::DoNotOptimize(GXBlendTowards(mask, before, original, rect, target));
        x = x < 1900 ? x + 3 : 100;
    }
}
BENCHMARK(UndoStamp)->Unit(benchmark::kMicrosecond);

// The stage of the window benchmarks: a document with the picture, a brush and a view.
struct TStage {
    TStage() {
        Localizer = std::make_unique<TGXLocalizer>("", 1033);
        GXLocalizer = Localizer.get();
        Application = std::make_unique<TGXApplication>();
        Application->CreateModule(Brush);
        Application->CreateModule(Scratch);
        Application->CreateModule(Concealer);
        Application->CreateModule(Undo);
        TGXPixelBuffer picture;
        picture.SetFormat(fmtBGR24);
        if (!picture.Reallocate(TGXRect::FromSize(0, 0, kWidth, kHeight)))
            return;
        FillPicture(picture);
        Ready = Document.SetLoadedPicture(picture);
        View = std::make_unique<TGXGraphicsView>(Document);
        View->resize(1400, 900);
        View->DocumentView().SetVisible(true);
        Brush->AttachView(View.get());
        Control = static_cast<TGXBrushToolControl*>(Brush->Controls(0));
        for (TGXBrushTool* tool : RepairBrushes())
            tool->AttachView(View.get());
        // A change since the picture was opened, for the undo brush to take back: the picture
        // and its before-image differ from the original everywhere.
        for (TGXPixels* p :
             {Document.GetImagePixels(), static_cast<TGXPixels*>(&Document.BeforeImage())})
            for (std::int32_t y = 0; Ready && p && y < kHeight; ++y)
                for (std::int32_t x = 0; x < kWidth; ++x)
                    p->Pixel(x, y) = {std::uint8_t(y * 5), std::uint8_t(x * 3),
                                      std::uint8_t(x + y)};
        View->show();
        // Exposed, so that repaints really paint.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        Brush->SetBrushSize(40);
        Brush->Activate();
    }
    ~TStage() {
        View.reset();
        Application.reset();
        GXLocalizer = nullptr;
    }
    void Zoom(std::int32_t ViewExtent, std::int32_t ImageExtent) {
        TGXMapMode& map = View->MapMode();
        map.ViewportExtX = map.ViewportExtY = ViewExtent;
        map.WindowExtX = map.WindowExtY = ImageExtent;
        View->UpdateScrolling();
        View->CenterOn({kWidth / 2, kHeight / 2});
        View->repaint();
    }

    // Only Tool takes the pointer.
    void Use(TGXBrushTool& Tool) {
        std::vector<TGXBrushTool*> tools = RepairBrushes();
        tools.push_back(Brush);
        for (TGXBrushTool* tool : tools)
            if (tool != &Tool)
                tool->Deactivate();
        Tool.Activate();
    }
    std::vector<TGXBrushTool*> RepairBrushes() const { return {Scratch, Concealer, Undo}; }

    std::unique_ptr<TGXLocalizer> Localizer;
    std::unique_ptr<TGXApplication> Application;
    TGXBrushTool* Brush = nullptr;
    TGXScratchEraserTool* Scratch = nullptr;
    TGXConcealerTool* Concealer = nullptr;
    TGXUndoBrushTool* Undo = nullptr;
    TGXGraphicsDocument Document;
    std::unique_ptr<TGXGraphicsView> View;
    TGXBrushToolControl* Control = nullptr;
    bool Ready = false;
};

TStage* Stage = nullptr;

// One pointer move with the outline shown: the old and new outline boxes are repainted (the
// paint itself, synchronously, for the region the control invalidated).
void OutlineRepaint(benchmark::State& State) {
    if (!Stage->Ready)
        State.SkipWithError("no memory");
    const bool fit = State.range(0) == 1;
    if (fit)
        Stage->Zoom(1400, kWidth);
    else
        Stage->Zoom(1, 1);
    Stage->Control->SetVisible(true);
    std::int32_t x = 300;
    for (auto _ : State) {
        const TGXRect before = Stage->Control->GetOverlayRect(Stage->View->MapMode());
        Stage->Control->MouseMove({}, {x, 450});
        const TGXRect after = Stage->Control->GetOverlayRect(Stage->View->MapMode());
        QRegion region(before.Left, before.Top, before.Width(), before.Height());
        region += QRect(after.Left, after.Top, after.Width(), after.Height());
        Stage->View->repaint(region);
        x = x < 1100 ? x + 4 : 300;
    }
    State.SetLabel(fit ? "fit zoom" : "100 %");
}
BENCHMARK(OutlineRepaint)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// A drag of 1,000 picture pixels (0.8 across, 0.6 down) at 100 %, the pointer reporting every
// Step pixels (26: a quick drag at fit zoom; 100: moves the window merged): the time of one
// report, with the stamps laid along its way and the repaint of what they changed. The press, the
// release (the last stamp and the undo step) and taking the drag back are untimed.
void Drag(benchmark::State& State) {
    if (!Stage->Ready)
        State.SkipWithError("no memory");
    TGXBrushTool& tool = *Stage->RepairBrushes()[std::size_t(State.range(0))];
    const auto size = static_cast<std::int32_t>(State.range(1));
    const auto step = static_cast<std::int32_t>(State.range(2));
    Stage->Zoom(1, 1);
    Stage->Use(tool);
    tool.SetBrushSize(size);
    auto& control = *static_cast<TGXBrushToolControl*>(tool.Controls(0));
    const TGXPoint start{kWidth / 2 - 400, kHeight / 2 - 300};
    const auto at = [&](double Distance) {
        const QPoint p = Stage->View->ImageToView(
            {start.X + static_cast<std::int32_t>(std::lround(Distance * 0.8)),
             start.Y + static_cast<std::int32_t>(std::lround(Distance * 0.6))});
        return TGXPoint{p.x(), p.y()};
    };
    const int reports = (1000 + step - 1) / step;
    int report = 0;
    const auto press = [&] {
        control.MouseMove({}, at(0));
        control.MouseDown(Qt::LeftButton, {}, {});
        QCoreApplication::processEvents();
        report = 0;
    };
    press();
    for (auto _ : State) {
        control.MouseMove({}, at(std::min((report + 1) * step, 1000)));
        QCoreApplication::processEvents();
        if (++report == reports) {
            State.PauseTiming();
            control.MouseUp(Qt::LeftButton, {}, {});
            QCoreApplication::processEvents();
            (void)Stage->Document.History().Undo();
            press();
            State.ResumeTiming();
        }
    }
    control.MouseUp(Qt::LeftButton, {}, {});
    (void)Stage->Document.History().Undo();
    Stage->Use(*Stage->Brush);
    State.counters["stamps"] = double(step) / tool.StampSpacing();
    const char* names[] = {"scratch eraser", "concealer", "undo brush"};
    State.SetLabel(names[State.range(0)]);
}
BENCHMARK(Drag)
    ->ArgNames({"tool", "size", "step"})
    ->ArgsProduct({{0, 1, 2}, {25, 50}, {26, 100}})
    ->Unit(benchmark::kMillisecond);

// For comparison: what repainting the whole view would cost at each move.
void WholeViewRepaint(benchmark::State& State) {
    if (!Stage->Ready)
        State.SkipWithError("no memory");
    const bool fit = State.range(0) == 1;
    if (fit)
        Stage->Zoom(1400, kWidth);
    else
        Stage->Zoom(1, 1);
    for (auto _ : State)
        Stage->View->repaint();
    State.SetLabel(fit ? "fit zoom" : "100 %");
}
BENCHMARK(WholeViewRepaint)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The undo step of a stroke whose dirty rectangle is 2000 × 100: before and after pixels kept,
// the before-image brought up to date.
void CommitStroke(benchmark::State& State) {
    if (!Stage->Ready)
        State.SkipWithError("no memory");
    TGXBrushTool& brush = *Stage->Brush;
    for (auto _ : State) {
        brush.BeginOperation(*Stage->View);
        brush.AddDirtyRect(TGXRect::FromSize(2000, 1900, 2000, 100));
        brush.Commit();
        State.PauseTiming();
        // The step undone, so that the history does not grow (the next step replaces it).
        (void)Stage->Document.History().Undo();
        State.ResumeTiming();
    }
}
BENCHMARK(CommitStroke)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    TStage stage;
    Stage = &stage;
    benchmark::RunSpecifiedBenchmarks();
    Stage = nullptr;
    benchmark::Shutdown();
    return 0;
}
