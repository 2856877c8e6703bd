#pragma once

#include <QApplication>
#include <QString>
#include <benchmark/benchmark.h>
#include <cstdio>

// The main of a benchmark measured in the program's window on Qt's offscreen platform: the
// photograph named first on the command line is opened in a TStage (its Open(QString) false
// when it can't be), which Current points at while the benchmarks run.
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
