// Benchmarks of the repair engine on real photographs: the candidate search alone and the whole
// one-click repair, for each test picture, brush diameter and thread count.
//
// The pictures come from bench/fetch_photos.sh; the folder holding them and photos.tsv is given
// by the environment variable LUMIVEX_BENCH_PHOTOS. Each case is timed by hand around the call
// measured alone (manual time), and repeated; the median is the figure to read.
#include "repair/engine/AreaCorrelator.h"
#include "repair/engine/BadRegion.h"
#include "repair/engine/RepairJob.h"

#include <QImage>
#include <QImageReader>
#include <QString>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// As the one-click tool and lumivex-repair do it.
constexpr int kGrow = 3;
constexpr int kGridStep = 4;
constexpr int kRimRadiusSq = 2;

constexpr int kDiameters[] = {10, 25, 32, 100};
constexpr int kThreads[] = {1, 2};
constexpr int kRepetitions = 5;

struct TPhoto {
    std::string Name;
    std::unique_ptr<TGXPixelBuffer> Pixels;
    double DiscX = 0.5, DiscY = 0.5; // the disc's centre, as fractions of width and height
};

std::vector<TPhoto> GPhotos;

[[noreturn]] void Fail(const std::string& Message) {
    std::fprintf(stderr, "lumivex_repair_bench: %s\n", Message.c_str());
    std::exit(1);
}

void LoadPicture(const std::string& FileName, TGXPixelBuffer& Pixels) {
    QImageReader reader(QString::fromStdString(FileName));
    reader.setAutoTransform(false);
    const QImage rows = reader.read().convertToFormat(QImage::Format_BGR888);
    if (rows.isNull())
        Fail(FileName + ": can't read the picture (" + reader.errorString().toStdString() + ")");
    if (!Pixels.SetFormatAndBounds(fmtBGR24, {0, 0, rows.width(), rows.height()}))
        Fail(FileName + ": not enough memory");
    const std::size_t rowBytes = std::size_t(rows.width()) * 3;
    for (int y = 0; y < rows.height(); ++y)
        std::memcpy(Pixels.PixelAddress(0, y), rows.constScanLine(y), rowBytes);
}

// Reads photos.tsv (name, file, disc centre) and every picture it lists.
void LoadPhotos(const std::string& Folder) {
    std::ifstream list(Folder + "/photos.tsv");
    if (!list)
        Fail("no " + Folder + "/photos.tsv: run bench/fetch_photos.sh FOLDER first");
    std::string line;
    while (std::getline(list, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        TPhoto photo;
        std::string file;
        if (!(fields >> photo.Name >> file >> photo.DiscX >> photo.DiscY))
            Fail("photos.tsv: can't read the line \"" + line + "\"");
        photo.Pixels = std::make_unique<TGXPixelBuffer>();
        LoadPicture(Folder + "/" + file, *photo.Pixels);
        GPhotos.push_back(std::move(photo));
    }
    if (GPhotos.empty())
        Fail(Folder + "/photos.tsv lists no picture");
}

// A disc of Diameter pixels: the pixels whose centres lie within Diameter / 2 of the disc's
// centre, which is the middle of the Diameter × Diameter square with top-left
// (floor(DiscX * width - Diameter / 2), floor(DiscY * height - Diameter / 2)). bench/make_mask.sh
// draws the same disc. The mask is then widened by kGrow, as lumivex-repair does.
TDamageMask DiscMask(const TPhoto& Photo, int Diameter) {
    const TGXPixelBuffer& pixels = *Photo.Pixels;
    TDamageMask mask;
    if (!mask.SetSize(pixels.Width(), pixels.Height()))
        Fail("not enough memory for the mask");
    const double half = Diameter / 2.0;
    const int left = int(std::floor(Photo.DiscX * pixels.Width() - half));
    const int top = int(std::floor(Photo.DiscY * pixels.Height() - half));
    for (int j = 0; j < Diameter; ++j)
        for (int i = 0; i < Diameter; ++i) {
            const double dx = i + 0.5 - half, dy = j + 0.5 - half;
            const int x = left + i, y = top + j;
            if (dx * dx + dy * dy <= half * half && x >= 0 && y >= 0 && x < pixels.Width() &&
                y < pixels.Height())
                mask.At(x, y) = 1;
        }
    if (!mask.Grow(kGrow))
        Fail("not enough memory to widen the mask");
    return mask;
}

double SecondsSince(std::chrono::steady_clock::time_point Start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

// The search alone, on the model TRepairJob builds for the region.
void BM_Search(benchmark::State& State, const TPhoto* Photo, int Diameter, int Threads) {
    const std::vector<TDamageRegion> regions = DiscMask(*Photo, Diameter).Regions();
    if (regions.size() != 1) {
        State.SkipWithError("the disc is not one region");
        return;
    }
    const TDamageRegion& region = regions.front();
    TGXPixelBuffer& picture = *Photo->Pixels;
    TBadRegion bad;
    if (!bad.SetSize(picture.Width(), picture.Height())) {
        State.SkipWithError("not enough memory");
        return;
    }
    std::int64_t rim = 0;
    for (auto _ : State) {
        // The search only reads the picture; the transfer, which would write it, is not run.
        TAreaCorrelator correlator(region.Rect, kGridStep, &bad, picture, picture, kRimRadiusSq);
        for (const TGXPoint& p : region.Pixels)
            correlator.SetDefectPixel(p.X, p.Y, 1);
        correlator.BuildAreas();
        rim = correlator.Rim().Count();
        const auto start = std::chrono::steady_clock::now();
        const bool found =
            correlator.Search(nullptr, Threads, TAreaCorrelator::TSearchMethod::Fast);
        State.SetIterationTime(SecondsSince(start));
        if (!found || correlator.CandidateCount() == 0) {
            State.SkipWithError("the search found no candidate");
            break;
        }
    }
    State.counters["rim"] = double(rim);
}

// The whole one-click repair (search, rim clean-up, transfer) on a fresh copy of the picture.
void BM_Repair(benchmark::State& State, const TPhoto* Photo, int Diameter, int Threads) {
    const std::vector<TDamageRegion> regions = DiscMask(*Photo, Diameter).Regions();
    const TGXPixelBuffer& original = *Photo->Pixels;
    TGXPixelBuffer copy;
    if (!copy.SetFormatAndBounds(original.Format(), original.GetBounds())) {
        State.SkipWithError("not enough memory");
        return;
    }
    TRepairJob::TOptions options;
    options.Threads = Threads;
    for (auto _ : State) {
        copy.Assign(original);
        TRepairJob job(copy, options);
        const auto start = std::chrono::steady_clock::now();
        const bool done = job.Run(regions);
        State.SetIterationTime(SecondsSince(start));
        if (!done || job.Reports().empty() || !job.Reports().front().Applied()) {
            State.SkipWithError("the repair was not applied");
            break;
        }
    }
}

void RegisterAll() {
    for (const TPhoto& photo : GPhotos)
        for (const int diameter : kDiameters)
            for (const int threads : kThreads) {
                const std::string suffix = "/" + photo.Name + "/d" + std::to_string(diameter) +
                                           "/threads:" + std::to_string(threads);
                for (auto* b : {benchmark::RegisterBenchmark(("Search" + suffix).c_str(), BM_Search,
                                                             &photo, diameter, threads),
                                benchmark::RegisterBenchmark(("Repair" + suffix).c_str(), BM_Repair,
                                                             &photo, diameter, threads)})
                    b->UseManualTime()
                        ->Unit(benchmark::kMillisecond)
                        ->MinTime(0.2)
                        ->Repetitions(kRepetitions)
                        ->ReportAggregatesOnly(true);
            }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const char* folder = std::getenv("LUMIVEX_BENCH_PHOTOS");
    if (!folder || !*folder)
        Fail("set LUMIVEX_BENCH_PHOTOS to the folder bench/fetch_photos.sh filled");
    QImageReader::setAllocationLimit(1024);
    LoadPhotos(folder);
    RegisterAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
