#pragma once

#include "gxl/core/GXTypes.h"

#include <QApplication>
#include <QString>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

class TGXApplication;
class TGXGraphicsEditor;
class TGXGraphicsView;
class TGXLocalizer;
class TGXToolPanelModule;
class TMainForm;

// The program's window at 1600×1000 with a photograph open at 100 %, for the benchmarks that
// measure in it. A stage makes the tools it measures in CreateTools.
class TWindowStage {
public:
    virtual ~TWindowStage();
    // False when the photograph can't be opened.
    bool Open(const QString& Photo);
    // The view point of a picture point.
    TGXPoint At(std::int32_t X, std::int32_t Y) const;

    std::unique_ptr<TGXLocalizer> Localizer;
    std::unique_ptr<TGXApplication> Application;
    TMainForm* Form = nullptr;
    TGXGraphicsEditor* Editor = nullptr;
    TGXToolPanelModule* Panel = nullptr;
    TGXGraphicsView* View = nullptr;

protected:
    virtual void CreateTools() = 0;
};

// The main of such a benchmark on Qt's offscreen platform: the photograph named first on the
// command line is opened in a TStage, which Current points at while the benchmarks run.
template <class TStage> int RunWindowBenchmarks(int argc, char** argv, TStage*& Current) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PHOTO [benchmark options]\n", argv[0]);
        return 2;
    }
    TStage stage;
    if (!stage.Open(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "%s can't be opened\n", argv[1]);
        return 1;
    }
    Current = &stage;
    benchmark::RunSpecifiedBenchmarks();
    Current = nullptr;
    benchmark::Shutdown();
    return 0;
}
