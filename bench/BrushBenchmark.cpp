// The brushes on a 24-megapixel picture: one stamp (mask and paint), the undo step of a long
// stroke, and repainting the brush outline as the pointer moves, at fit zoom and at 100 %.
// Runs on Qt's offscreen platform.
#include "app/GXApplication.h"
#include "app/core/GXLocalizer.h"
#include "editor/GXGraphicsDocument.h"
#include "editor/GXGraphicsView.h"
#include "gxl/core/GXBrushes.h"
#include "repair/engine/ScratchStamp.h"
#include "repair/tools/GXDrawTool.h"
#include "repair/tools/GXDrawToolControl.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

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

    std::unique_ptr<TGXLocalizer> Localizer;
    std::unique_ptr<TGXApplication> Application;
    TGXBrushTool* Brush = nullptr;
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
