#include "repair/engine/CandidatePaste.h"

#include "repair/engine/CoherenceTransport.h"
#include "repair/engine/DistanceTransform.h"
#include "repair/engine/MembraneFill.h"
#include "repair/engine/RepairJob.h"
#include "repair/engine/RepairWindow.h"
#include "repair/engine/WindowBlur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <new>

namespace {

constexpr int kChannels = TRepairWindow::kChannels;
// Room for the coherence transport's structure tensor around the area.
constexpr std::int32_t kTransportMargin = 16;
// A source must reach at least this share of the band to be judged by it.
constexpr double kBandShare = 0.5;
// A source's fine detail is raised at most this much to match the band's grain.
constexpr double kMaxDetailGain = 2.5;
// The detail is taken from one of this many best-matching sources.
constexpr std::size_t kDetailSources = 8;

// The window's pixels a source is read for: the area's, then the band's (good pixels near the
// area), with those of the frame (beside the area, where the membrane is pinned) flagged.
struct TSamples {
    std::vector<std::size_t> Pixels;
    std::size_t FillCount = 0;
    std::vector<std::uint8_t> Frame; // per pixel
    std::size_t BandCount() const { return Pixels.size() - FillCount; }
};

bool CollectSamples(const TRepairWindow& Window, std::int32_t Band, TSamples& Samples) {
    const auto& states = Window.States();
    std::vector<std::uint8_t> isFill(states.size(), 0);
    for (const std::size_t i : Window.FillIndices())
        isFill[i] = 1;
    const std::vector<double> distance =
        SquaredDistanceTransform(isFill, Window.Width(), Window.Height());
    if (distance.empty())
        return false;
    Samples.Pixels = Window.FillIndices();
    Samples.FillCount = Samples.Pixels.size();
    Samples.Frame.assign(Samples.FillCount, 0);
    const double bandSq = double(Band) * double(Band);
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i] == TRepairWindow::Known && distance[i] <= bandSq) {
            Samples.Pixels.push_back(i);
            Samples.Frame.push_back(distance[i] <= 1.0 ? 1 : 0);
        }
    return true;
}

// Marks a sample whose source is not a good pixel of the picture.
constexpr float kMissing = -1.0f;

// The colours Source gives the samples (three each, blue first); false when a pixel of the area
// or of its frame would come from outside the picture or from damage.
bool ReadSource(const TGXPixels& Picture, const TDamageMask& Damage, const TRepairWindow& Window,
                const TSamples& Samples, const TPasteSource& Source, const TGXRect& Box,
                std::vector<float>& Colours) {
    const std::int32_t w = Window.Width();
    for (std::size_t k = 0; k < Samples.Pixels.size(); ++k) {
        const std::size_t i = Samples.Pixels[k];
        const TGXPoint s = PasteSourceOf(
            Source, Box, static_cast<std::int32_t>(i % std::size_t(w)) + Window.Rect().Left,
            static_cast<std::int32_t>(i / std::size_t(w)) + Window.Rect().Top);
        float* out = &Colours[k * kChannels];
        if (s.X < 0 || s.Y < 0 || s.X >= Picture.Width() || s.Y >= Picture.Height() ||
            Damage.At(s.X, s.Y)) {
            if (k < Samples.FillCount || Samples.Frame[k])
                return false;
            out[0] = kMissing;
            continue;
        }
        const TBGRPixel& p = Picture.Pixel(s.X, s.Y);
        out[0] = p.B;
        out[1] = p.G;
        out[2] = p.R;
    }
    return true;
}

// How badly a source continues the band: the mean squared difference between the band's colours
// and the source's once a plane (a + b x + c y) per channel is taken out, so that a source of
// another brightness or with a gentle gradient is judged by its texture. Negative when the
// source reaches too little of the band.
double BandMismatch(const TRepairWindow& Window, const TSamples& Samples,
                    const std::vector<float>& Source) {
    const std::int32_t w = Window.Width();
    const double cx = 0.5 * Window.Width(), cy = 0.5 * Window.Height();
    // Moments of the coordinates, and per channel of the difference d with them.
    std::array<double, 6> m{};                        // n, x, y, xx, xy, yy
    std::array<std::array<double, 4>, kChannels> v{}; // d, xd, yd, dd
    const auto& colours = Window.Colours();
    for (std::size_t k = Samples.FillCount; k < Samples.Pixels.size(); ++k) {
        if (Source[k * kChannels] == kMissing)
            continue;
        const std::size_t i = Samples.Pixels[k];
        const double x = double(i % std::size_t(w)) - cx, y = double(i / std::size_t(w)) - cy;
        m[0] += 1, m[1] += x, m[2] += y, m[3] += x * x, m[4] += x * y, m[5] += y * y;
        for (int c = 0; c < kChannels; ++c) {
            const double d = double(colours[i * kChannels + std::size_t(c)]) -
                             double(Source[k * kChannels + std::size_t(c)]);
            v[c][0] += d, v[c][1] += x * d, v[c][2] += y * d, v[c][3] += d * d;
        }
    }
    if (m[0] < kBandShare * double(Samples.BandCount()) || m[0] < 3)
        return -1;
    // The normal equations of the plane; a band on one line keeps only the mean.
    const double a[3][3] = {{m[0], m[1], m[2]}, {m[1], m[3], m[4]}, {m[2], m[4], m[5]}};
    const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                       a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                       a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    const bool plane = std::abs(det) > 1e-9 * m[0] * m[3] * m[5];
    double residual = 0;
    for (int c = 0; c < kChannels; ++c) {
        const double b[3] = {v[c][0], v[c][1], v[c][2]};
        double explained = b[0] * b[0] / m[0];
        if (plane) {
            // Cramer's rule: explained = b . a^-1 b.
            double solution[3];
            for (int j = 0; j < 3; ++j) {
                double t[3][3];
                for (int r = 0; r < 3; ++r)
                    for (int col = 0; col < 3; ++col)
                        t[r][col] = col == j ? b[r] : a[r][col];
                solution[j] = (t[0][0] * (t[1][1] * t[2][2] - t[1][2] * t[2][1]) -
                               t[0][1] * (t[1][0] * t[2][2] - t[1][2] * t[2][0]) +
                               t[0][2] * (t[1][0] * t[2][1] - t[1][1] * t[2][0])) /
                              det;
            }
            explained = solution[0] * b[0] + solution[1] * b[1] + solution[2] * b[2];
        }
        residual += std::max(0.0, v[c][3] - explained);
    }
    return residual / (m[0] * kChannels);
}

// Source + H(Picture - Source) over the area, into Out (a window's colours, the area replaced):
// the membrane of the difference along the frame, added to the source.
bool PasteOne(TRepairWindow& Window, const TSamples& Samples, const std::vector<float>& Source,
              std::vector<float>& Out) {
    std::vector<float>& colours = Window.Colours();
    Out = colours;
    for (std::size_t k = 0; k < Samples.Pixels.size(); ++k) {
        const std::size_t i = Samples.Pixels[k];
        for (int c = 0; c < kChannels; ++c) {
            const std::size_t at = i * kChannels + std::size_t(c);
            colours[at] = k < Samples.FillCount || Source[k * kChannels] == kMissing
                              ? 0.0f
                              : Out[at] - Source[k * kChannels + std::size_t(c)];
        }
    }
    const bool solved = MembraneFill(Window);
    for (std::size_t k = 0; k < Samples.FillCount; ++k) {
        const std::size_t i = Samples.Pixels[k];
        for (int c = 0; c < kChannels; ++c) {
            const std::size_t at = i * kChannels + std::size_t(c);
            const float membrane = colours[at];
            colours[at] = Out[at];
            Out[at] = Source[k * kChannels + std::size_t(c)] + membrane;
        }
    }
    for (std::size_t k = Samples.FillCount; k < Samples.Pixels.size(); ++k)
        for (int c = 0; c < kChannels; ++c) {
            const std::size_t at = Samples.Pixels[k] * kChannels + std::size_t(c);
            colours[at] = Out[at];
        }
    return solved;
}

// The colours less their Gaussian blur (other areas' pixels take no part, nor the area's own
// when KnownOnly), per channel.
std::vector<float> FineDetail(const TRepairWindow& Window, const std::vector<float>& Colours,
                              double Sigma, bool KnownOnly = false) {
    const auto& states = Window.States();
    std::vector<float> blurred(states.size() * (kChannels + 1));
    for (std::size_t i = 0; i < states.size(); ++i) {
        const bool counted =
            states[i] == TRepairWindow::Known || (states[i] == TRepairWindow::ToFill && !KnownOnly);
        const float weight = counted ? 1.0f : 0.0f;
        for (int c = 0; c < kChannels; ++c)
            blurred[i * (kChannels + 1) + std::size_t(c)] =
                weight * Colours[i * kChannels + std::size_t(c)];
        blurred[i * (kChannels + 1) + kChannels] = weight;
    }
    BlurPlanes(blurred, kChannels + 1, Window.Width(), Window.Height(), GaussianKernel(Sigma));
    std::vector<float> detail(states.size() * kChannels, 0.0f);
    for (std::size_t i = 0; i < states.size(); ++i) {
        const float weight = blurred[i * (kChannels + 1) + kChannels];
        if (weight <= 0)
            continue;
        for (int c = 0; c < kChannels; ++c)
            detail[i * kChannels + std::size_t(c)] =
                Colours[i * kChannels + std::size_t(c)] -
                blurred[i * (kChannels + 1) + std::size_t(c)] / weight;
    }
    return detail;
}

// The fine detail a source brings to the area: the window's colours with the source's in place.
std::vector<float> SourceDetail(const TRepairWindow& Window, const TSamples& Samples,
                                const std::vector<float>& Source, double Sigma) {
    std::vector<float> colours = Window.Colours();
    for (std::size_t k = 0; k < Samples.Pixels.size(); ++k)
        if (Source[k * kChannels] != kMissing)
            for (int c = 0; c < kChannels; ++c)
                colours[Samples.Pixels[k] * kChannels + std::size_t(c)] =
                    Source[k * kChannels + std::size_t(c)];
    return FineDetail(Window, colours, Sigma);
}

// The mean energy of Detail over the samples From..To.
double Energy(const TSamples& Samples, const std::vector<float>& Detail, std::size_t From,
              std::size_t To) {
    double sum = 0;
    for (std::size_t k = From; k < To; ++k)
        for (int c = 0; c < kChannels; ++c) {
            const double d = Detail[Samples.Pixels[k] * kChannels + std::size_t(c)];
            sum += d * d;
        }
    return To > From ? sum / double(To - From) : 0.0;
}

// One area's paste, step by step; every step works on the window's colours (float BGR).
class TSourcePaste {
public:
    TSourcePaste(const TGXPixels& Picture, const TDamageMask& Damage, const TGXRect& Box,
                 const TPasteOptions& Options)
        : FPicture(Picture), FDamage(Damage), FBox(Box), FOptions(Options) {}

    bool Load(const TDamageRegion& Region) {
        const std::int32_t margin =
            std::max(FOptions.Band + 2, FOptions.MaxTransport > 0 ? kTransportMargin : 0);
        return FWindow.Load(FPicture, FDamage, Region, margin) && !FWindow.FillIndices().empty() &&
               CollectSamples(FWindow, FOptions.Band, FSamples);
    }

    // Keeps the first MaxSources usable sources with their mismatch; false when none is.
    bool JudgeSources(const std::vector<TPasteSource>& Sources) {
        std::vector<float> colours(FSamples.Pixels.size() * kChannels);
        for (const TPasteSource& source : Sources) {
            if (int(FUsable.size()) >= FOptions.MaxSources)
                break;
            if (!Read(source, colours))
                continue;
            const double e = BandMismatch(FWindow, FSamples, colours);
            // Judged by the band when it reaches it; a lone source needs no judge.
            if (e < 0 && FOptions.MaxSources > 1)
                continue;
            FUsable.push_back({source, std::max(e, 0.0)});
        }
        if (FUsable.empty())
            return false;
        std::stable_sort(FUsable.begin(), FUsable.end(), [](const TUsable& A, const TUsable& B) {
            return A.Mismatch < B.Mismatch;
        });
        return true;
    }

    // The sources' weighted mean (each sample over the sources that reach it), pasted.
    bool PasteMean() {
        const std::size_t count = FSamples.Pixels.size();
        const double best = FUsable.front().Mismatch, scale = std::max(best, 1e-6);
        std::vector<float> sum(count * kChannels, 0.0f), total(count, 0.0f);
        std::vector<float> colours(count * kChannels);
        for (const TUsable& usable : FUsable) {
            Read(usable.Source, colours);
            const auto weight = static_cast<float>(std::exp(-(usable.Mismatch - best) / scale));
            for (std::size_t k = 0; k < count; ++k) {
                if (colours[k * kChannels] == kMissing)
                    continue;
                total[k] += weight;
                for (int c = 0; c < kChannels; ++c)
                    sum[k * kChannels + std::size_t(c)] +=
                        weight * colours[k * kChannels + std::size_t(c)];
            }
        }
        for (std::size_t k = 0; k < count; ++k)
            for (int c = 0; c < kChannels; ++c)
                sum[k * kChannels + std::size_t(c)] =
                    total[k] > 0 ? sum[k * kChannels + std::size_t(c)] / total[k] : kMissing;
        if (!PasteOne(FWindow, FSamples, sum, FPasted))
            return false;
        FDetail = FineDetail(FWindow, FPasted, FOptions.DetailSigma);
        // The band's own detail, untouched by the fill beside it.
        FBandEnergy =
            Energy(FSamples, FineDetail(FWindow, FWindow.Colours(), FOptions.DetailSigma, true),
                   FSamples.FillCount, count);
        return true;
    }

    // The fill's fine detail against the band's.
    double DetailRatio() const {
        return FBandEnergy > 0 ? Energy(FSamples, FDetail, 0, FSamples.FillCount) / FBandEnergy
                               : 1.0;
    }

    // Where averaging washed the grain out, or the best source is smoother than the
    // surroundings: the paste's shading with the detail of the best-matching source that has
    // enough of it (else the most detailed one), raised towards the band's.
    void RestoreDetail() {
        if (FBandEnergy <= 0 || DetailRatio() >= FOptions.MinDetail)
            return;
        const std::size_t fill = FSamples.FillCount;
        std::vector<float> colours(FSamples.Pixels.size() * kChannels), chosen;
        double chosenEnergy = -1;
        bool chosenEnough = false;
        for (std::size_t s = 0; s < std::min(FUsable.size(), kDetailSources); ++s) {
            Read(FUsable[s].Source, colours);
            std::vector<float> own = SourceDetail(FWindow, FSamples, colours, FOptions.DetailSigma);
            const double energy = Energy(FSamples, own, 0, fill);
            const bool enough = energy >= FOptions.MinDetail * FBandEnergy;
            // The sources come best-matching first: the first with enough detail is the one.
            if (chosenEnergy < 0 || enough || energy > chosenEnergy) {
                chosen = std::move(own);
                chosenEnergy = energy;
                chosenEnough = enough;
            }
            if (chosenEnough)
                break;
        }
        if (chosenEnergy <= 0)
            return;
        std::vector<float> shading = FPasted;
        ForEachFillValue([&](std::size_t At) { shading[At] -= FDetail[At]; });
        // The detail is measured as it lands (a second blur takes some of it) and raised once
        // more when short.
        double gain = 1;
        for (int round = 0; round < 2; ++round) {
            ForEachFillValue(
                [&](std::size_t At) { FPasted[At] = shading[At] + float(gain) * chosen[At]; });
            FDetail = FineDetail(FWindow, FPasted, FOptions.DetailSigma);
            const double ratio = DetailRatio();
            if (ratio >= 1.0 || gain >= kMaxDetailGain)
                break;
            gain = std::min(gain * std::sqrt(1.0 / std::max(ratio, 1e-6)), kMaxDetailGain);
        }
    }

    // Coherence transport carries edges in but no grain: it takes the largest share (in steps
    // of a twentieth, at most MaxTransport) that leaves the fill's detail at least MinDetail of
    // the band's.
    void MixTransport() {
        if (FOptions.MaxTransport <= 0 || FBandEnergy <= 0 || DetailRatio() <= FOptions.MinDetail)
            return;
        std::vector<float> transported = FWindow.Colours();
        std::swap(FWindow.Colours(), transported);
        const bool filled = CoherenceTransportFill(FWindow);
        std::swap(FWindow.Colours(), transported);
        if (!filled)
            return;
        const std::vector<float> detail = FineDetail(FWindow, transported, FOptions.DetailSigma);
        // The detail of a mix is the mix of the details: its energy is a quadratic in the share.
        double pp = 0, pt = 0, tt = 0;
        ForEachFillValue([&](std::size_t At) {
            pp += double(FDetail[At]) * FDetail[At];
            pt += double(FDetail[At]) * detail[At];
            tt += double(detail[At]) * detail[At];
        });
        const double norm = double(FSamples.FillCount) * FBandEnergy;
        double share = 0;
        for (int step = static_cast<int>(std::floor(FOptions.MaxTransport * 20)); step > 0;
             --step) {
            const double t = step / 20.0, a = 1 - t;
            if ((a * a * pp + 2 * a * t * pt + t * t * tt) / norm >= FOptions.MinDetail) {
                share = t;
                break;
            }
        }
        ForEachFillValue([&](std::size_t At) {
            FPasted[At] = static_cast<float>((1 - share) * FPasted[At] + share * transported[At]);
        });
    }

    void Store(TGXPixels& Picture) const { FWindow.Store(Picture, FPasted); }

private:
    struct TUsable {
        TPasteSource Source;
        double Mismatch;
    };

    bool Read(const TPasteSource& Source, std::vector<float>& Colours) const {
        return ReadSource(FPicture, FDamage, FWindow, FSamples, Source, FBox, Colours);
    }
    // Calls Visit with the index of every colour value of the area's pixels in the window.
    template <typename TVisit> void ForEachFillValue(TVisit Visit) const {
        for (std::size_t k = 0; k < FSamples.FillCount; ++k)
            for (int c = 0; c < kChannels; ++c)
                Visit(FSamples.Pixels[k] * kChannels + std::size_t(c));
    }

    const TGXPixels& FPicture;
    const TDamageMask& FDamage;
    TGXRect FBox;
    TPasteOptions FOptions;
    TRepairWindow FWindow;
    TSamples FSamples;
    std::vector<TUsable> FUsable; // best-matching first
    std::vector<float> FPasted;   // the window's colours with the area filled
    std::vector<float> FDetail;   // their fine detail
    double FBandEnergy = 0;
};

} // namespace

TGXPoint PasteSourceOf(const TPasteSource& Source, const TGXRect& Box, std::int32_t X,
                       std::int32_t Y) {
    // TBorderArea8::MakePlace's symmetries, one at a time (it makes all eight).
    const std::int32_t a = X - Box.Left, b = Y - Box.Top;
    const std::int32_t ra = Box.Width() - a - 1, rb = Box.Height() - b - 1;
    std::int32_t x = a, y = b;
    switch (Source.Orientation & 7) {
    case 0:
        break;
    case 1:
        x = ra;
        break;
    case 2:
        x = b, y = ra;
        break;
    case 3:
        x = b, y = a;
        break;
    case 4:
        x = ra, y = rb;
        break;
    case 5:
        y = rb;
        break;
    case 6:
        x = rb, y = ra;
        break;
    default:
        x = rb, y = a;
        break;
    }
    return {Source.Position.X + x, Source.Position.Y + y};
}

bool PasteSources(TGXPixels& Picture, const TDamageMask& Damage, const TDamageRegion& Region,
                  const TGXRect& Box, const std::vector<TPasteSource>& Sources,
                  const TPasteOptions& Options) {
    if (Region.Pixels.empty() || Sources.empty() || Options.MaxSources < 1)
        return false;
    TSourcePaste paste(Picture, Damage, Box, Options);
    try {
        if (!paste.Load(Region) || !paste.JudgeSources(Sources) || !paste.PasteMean())
            return false;
        paste.RestoreDetail();
        paste.MixTransport();
    } catch (const std::bad_alloc&) {
        return false;
    }
    paste.Store(Picture);
    return true;
}
