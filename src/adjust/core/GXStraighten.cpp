#include "adjust/core/GXStraighten.h"

#include "adjust/core/GXCropGeometry.h"
#include "gxl/core/GXPixelResampler.h"
#include "gxl/core/GXThreadTeam.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr double kFitSlack = 1e-9;

void SinCos(double Degrees, double& S, double& C) {
    const double a = Degrees * std::numbers::pi / 180.0;
    S = std::sin(a);
    C = std::cos(a);
    // Whole quarter turns exactly: cos 90° is not quite 0 in doubles.
    if (std::fabs(S) < 1e-15)
        S = 0;
    if (std::fabs(C) < 1e-15)
        C = 0;
}

// The sine and cosine's sizes: how far a turn by Degrees reaches along each axis.
void AbsSinCos(double Degrees, double& S, double& C) {
    SinCos(Degrees, S, C);
    S = std::fabs(S), C = std::fabs(C);
}

// The Lanczos kernel sampled finely once: six sine evaluations per pixel and tap would cost
// far more than the sums themselves.
class TKernelTable {
public:
    static constexpr int kSteps = 1024;
    static constexpr int kRadius = 3;

    TKernelTable() {
        const TLanczosResampler lanczos;
        for (int i = 0; i <= kRadius * kSteps; ++i)
            FValues[std::size_t(i)] = float(lanczos.Evaluate(double(i) / kSteps));
        // Whole distances are exactly 0 (besides 1 at 0), so that untouched pixels copy.
        for (int k = 1; k <= kRadius; ++k)
            FValues[std::size_t(k * kSteps)] = 0.0f;
    }
    float At(double X) const {
        const double t = std::fabs(X) * kSteps;
        if (t >= kRadius * kSteps)
            return 0.0f;
        const auto i = static_cast<std::size_t>(t);
        const float f = float(t - double(i));
        return FValues[i] + (FValues[i + 1] - FValues[i]) * f;
    }

private:
    std::array<float, kRadius * kSteps + 2> FValues{};
};

const TKernelTable& Kernel() {
    static const TKernelTable table;
    return table;
}

// Six taps of one axis around the source coordinate X (pixel middles at whole numbers): the
// first index and the weights, adding up to 1.
void Taps(const TKernelTable& Table, double X, std::int32_t& First, float* Weights) {
    const double base = std::floor(X);
    First = static_cast<std::int32_t>(base) - 2;
    float sum = 0;
    for (int i = 0; i < 6; ++i) {
        Weights[i] = Table.At(X - (base - 2 + i));
        sum += Weights[i];
    }
    const float scale = 1.0f / sum;
    for (int i = 0; i < 6; ++i)
        Weights[i] *= scale;
}

struct TPlane {
    const std::uint8_t* Data;
    std::ptrdiff_t Stride;
    std::int32_t Width, Height;
};

struct TTarget {
    std::uint8_t* Data;
    std::ptrdiff_t Stride;
    std::int32_t Width, Height;
};

// Source turned into Target. Weighted: Source holds blue, green, red and opacity, the colours
// are summed weighted by the opacity (the colour of transparent pixels does not bleed into what
// shows), and Target takes the colours while Opacity takes the opacity, which then comes out as
// the plain turn of the opacity alone gives it.
template <int kChannels, bool kWeighted = false>
void Turn(const TPlane& Source, double Degrees, const TTarget& Target, std::uint8_t* Outside,
          int Threads, const TTarget* Opacity = nullptr) {
    static_assert(!kWeighted || kChannels == 4);
    constexpr int kOut = kWeighted ? 3 : kChannels;
    double s = 0, c = 1;
    SinCos(Degrees, s, c);
    const double halfW = Target.Width / 2.0, halfH = Target.Height / 2.0;
    const double srcHalfW = Source.Width / 2.0, srcHalfH = Source.Height / 2.0;
    const TKernelTable& table = Kernel();
    TGXThreadTeam team(Threads > 0 ? Threads
                                   : std::max(1, int(std::thread::hardware_concurrency())));
    team.For(Target.Height, [&](int, int Y) {
        std::uint8_t* out = Target.Data + Y * Target.Stride;
        std::uint8_t* opacity = kWeighted ? Opacity->Data + Y * Opacity->Stride : nullptr;
        std::uint8_t* mark = Outside ? Outside + std::ptrdiff_t(Y) * Target.Width : nullptr;
        const double qy = Y + 0.5 - halfH;
        for (std::int32_t x = 0; x < Target.Width; ++x, out += kOut) {
            const double qx = x + 0.5 - halfW;
            // The inverse turn takes the target's point back onto the source.
            const double px = c * qx + s * qy + srcHalfW, py = -s * qx + c * qy + srcHalfH;
            const bool outside = px < -kFitSlack || py < -kFitSlack ||
                                 px > Source.Width + kFitSlack || py > Source.Height + kFitSlack;
            if (mark)
                mark[x] = outside ? 1 : 0;
            if (outside) {
                for (int k = 0; k < kOut; ++k)
                    out[k] = 0;
                if constexpr (kWeighted)
                    opacity[x] = 0;
                continue;
            }
            std::int32_t firstX = 0, firstY = 0;
            float wx[6], wy[6];
            Taps(table, px - 0.5, firstX, wx);
            Taps(table, py - 0.5, firstY, wy);
            // A source value: with weights, a colour times its opacity.
            const auto value = [](const std::uint8_t* P, int K) {
                if constexpr (kWeighted)
                    return K < 3 ? float(P[K]) * float(P[3]) : float(P[K]);
                else
                    return float(P[K]);
            };
            float sum[kChannels] = {};
            if (firstX >= 0 && firstX + 6 <= Source.Width && firstY >= 0 &&
                firstY + 6 <= Source.Height) {
                // Away from the edges: the 6 × 6 block as it lies, without clamping; down the
                // columns first, where each row's 6 pixels lie side by side (the compiler makes
                // one vector loop of it), then across.
                const std::uint8_t* row = Source.Data + firstY * Source.Stride + firstX * kChannels;
                float columns[6 * kChannels] = {};
                for (int j = 0; j < 6; ++j, row += Source.Stride)
                    if constexpr (kWeighted) {
                        for (int i = 0; i < 6; ++i)
                            for (int k = 0; k < kChannels; ++k)
                                columns[i * kChannels + k] += wy[j] * value(row + i * kChannels, k);
                    } else {
                        for (int m = 0; m < 6 * kChannels; ++m)
                            columns[m] += wy[j] * row[m];
                    }
                for (int i = 0; i < 6; ++i)
                    for (int k = 0; k < kChannels; ++k)
                        sum[k] += wx[i] * columns[i * kChannels + k];
            } else {
                for (int j = 0; j < 6; ++j) {
                    const std::int32_t sy = std::clamp(firstY + j, 0, Source.Height - 1);
                    const std::uint8_t* row = Source.Data + sy * Source.Stride;
                    float line[kChannels] = {};
                    for (int i = 0; i < 6; ++i) {
                        const std::uint8_t* p =
                            row + std::clamp(firstX + i, 0, Source.Width - 1) * kChannels;
                        for (int k = 0; k < kChannels; ++k)
                            line[k] += wx[i] * value(p, k);
                    }
                    for (int k = 0; k < kChannels; ++k)
                        sum[k] += wy[j] * line[k];
                }
            }
            // Rounded to the nearest, halves up (no library call in this loop).
            const auto store = [](float V) {
                return static_cast<std::uint8_t>(std::clamp(V, 0.0f, 255.0f) + 0.5f);
            };
            if constexpr (kWeighted) {
                // Where next to nothing shows, the colour is of no account.
                const float weight = sum[3];
                for (int k = 0; k < 3; ++k)
                    out[k] = weight > 1e-3f ? store(sum[k] / weight) : 0;
                opacity[x] = store(weight);
            } else {
                for (int k = 0; k < kChannels; ++k)
                    out[k] = store(sum[k]);
            }
        }
    });
}

} // namespace

double GXLevelingAngle(double X1, double Y1, double X2, double Y2) {
    const double dx = X2 - X1, dy = Y2 - Y1;
    if (dx == 0 && dy == 0)
        return 0;
    // The line's direction within (-90, 90]: a line has no way along it.
    double a = std::atan2(dy, dx) * 180.0 / std::numbers::pi;
    if (a > 90)
        a -= 180;
    else if (a <= -90)
        a += 180;
    double turn = -a;
    if (a > 45)
        turn = 90 - a;
    else if (a < -45)
        turn = -90 - a;
    return std::clamp(turn, -kGXMaxStraightenAngle, kGXMaxStraightenAngle);
}

bool GXUprightFits(std::int32_t SourceWidth, std::int32_t SourceHeight, double Degrees,
                   std::int32_t Width, std::int32_t Height) {
    if (Width < 0 || Height < 0)
        return false;
    double s = 0, c = 1;
    AbsSinCos(Degrees, s, c);
    // The rectangle's corners, taken back onto the picture, stay within its half sides.
    return Width * c + Height * s <= SourceWidth + kFitSlack &&
           Width * s + Height * c <= SourceHeight + kFitSlack;
}

void GXLargestUprightSize(std::int32_t SourceWidth, std::int32_t SourceHeight, double Degrees,
                          std::int32_t& Width, std::int32_t& Height) {
    Width = Height = 0;
    if (SourceWidth <= 0 || SourceHeight <= 0)
        return;
    double s = 0, c = 1;
    AbsSinCos(Degrees, s, c);
    // Every width the two bounds allow at height 0 is tried with the tallest height that fits.
    double widest = 1e9;
    if (c > 0)
        widest = std::min(widest, SourceWidth / c);
    if (s > 0)
        widest = std::min(widest, SourceHeight / s);
    const auto last = static_cast<std::int32_t>(std::floor(widest + kFitSlack));
    std::int64_t bestArea = 0;
    for (std::int32_t w = 1; w <= last; ++w) {
        double h = 1e18;
        if (s > 0)
            h = std::min(h, (SourceWidth - w * c) / s);
        else if (w * c > SourceWidth + kFitSlack)
            continue;
        if (c > 0)
            h = std::min(h, (SourceHeight - w * s) / c);
        else if (w * s > SourceHeight + kFitSlack)
            continue;
        auto height = static_cast<std::int64_t>(std::floor(h + kFitSlack));
        height = std::clamp<std::int64_t>(height, 0, std::max(SourceWidth, SourceHeight));
        while (height > 0 && !GXUprightFits(SourceWidth, SourceHeight, Degrees, w,
                                            static_cast<std::int32_t>(height)))
            --height;
        if (w * height > bestArea) {
            bestArea = w * height;
            Width = w;
            Height = static_cast<std::int32_t>(height);
        }
    }
}

void GXProportionalUprightSize(std::int32_t SourceWidth, std::int32_t SourceHeight, double Degrees,
                               std::int32_t& Width, std::int32_t& Height) {
    Width = Height = 0;
    if (SourceWidth <= 0 || SourceHeight <= 0)
        return;
    double s = 0, c = 1;
    AbsSinCos(Degrees, s, c);
    const double w = SourceWidth, h = SourceHeight;
    const double k = std::min(w / (w * c + h * s), h / (w * s + h * c));
    // As the crop's proportions: whole steps of small terms, else each side rounded down.
    const TGXCropRatio r = GXReducedRatio({SourceWidth, SourceHeight});
    if (r.Width <= kGXExactRatioTerm && r.Height <= kGXExactRatioTerm) {
        const auto steps = static_cast<std::int32_t>(std::floor(w * k / r.Width + kFitSlack));
        Width = steps * r.Width;
        Height = steps * r.Height;
        return;
    }
    Width = static_cast<std::int32_t>(std::floor(w * k + kFitSlack));
    Height = static_cast<std::int32_t>(std::floor(h * k + kFitSlack));
    // Rounding can't make it larger than the exact scale, but the slack might by a hair.
    while (Width > 0 && Height > 0 &&
           !GXUprightFits(SourceWidth, SourceHeight, Degrees, Width, Height))
        --Width, --Height;
}

bool GXTurnPixels(const TGXPixels& Source, double Degrees, std::int32_t Width, std::int32_t Height,
                  TGXPixelBuffer& Target, std::vector<std::uint8_t>* Outside, int Threads) {
    if (Source.Format() != fmtBGR24 || !Source.Data() || Source.Width() <= 0 ||
        Source.Height() <= 0 || Width <= 0 || Height <= 0)
        return false;
    TGXPixelBuffer result;
    if (!result.SetFormatAndBounds(fmtBGR24, {0, 0, Width, Height}))
        return false;
    std::vector<std::uint8_t> marks;
    if (Outside) {
        try {
            marks.assign(std::size_t(Width) * std::size_t(Height), 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    Turn<3>({Source.Data(), Source.Stride(), Source.Width(), Source.Height()}, Degrees,
            {result.Data(), result.Stride(), Width, Height}, Outside ? marks.data() : nullptr,
            Threads);
    Target.Swap(result);
    if (Outside)
        Outside->swap(marks);
    return true;
}

bool GXTurnAlpha(const TGXAlphaPlane& Source, double Degrees, std::int32_t Width,
                 std::int32_t Height, TGXAlphaPlane& Target, int Threads) {
    if (Source.IsEmpty() || Width <= 0 || Height <= 0)
        return false;
    TGXAlphaPlane result;
    if (!result.SetSize(Width, Height, 0))
        return false;
    Turn<1>({Source.Row(0), Source.Width(), Source.Width(), Source.Height()}, Degrees,
            {result.Row(0), Width, Width, Height}, nullptr, Threads);
    Target.Swap(result);
    return true;
}

bool GXTurnWithAlpha(const TGXPixels& Source, const TGXAlphaPlane& Alpha, double Degrees,
                     std::int32_t Width, std::int32_t Height, TGXPixelBuffer& Target,
                     TGXAlphaPlane& AlphaTarget, std::vector<std::uint8_t>* Outside, int Threads) {
    if (Source.Format() != fmtBGR24 || !Source.Data() || Source.Width() <= 0 ||
        Source.Height() <= 0 || Alpha.Width() != Source.Width() ||
        Alpha.Height() != Source.Height() || Width <= 0 || Height <= 0)
        return false;
    // The colours and their opacity side by side, so that one pass reads both.
    std::vector<std::uint8_t> joined;
    TGXPixelBuffer result;
    TGXAlphaPlane opacity;
    std::vector<std::uint8_t> marks;
    try {
        joined.resize(std::size_t(Source.Width()) * std::size_t(Source.Height()) * 4);
        if (Outside)
            marks.assign(std::size_t(Width) * std::size_t(Height), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!result.SetFormatAndBounds(fmtBGR24, {0, 0, Width, Height}) ||
        !opacity.SetSize(Width, Height, 0))
        return false;
    for (std::int32_t y = 0; y < Source.Height(); ++y) {
        const std::uint8_t* colour = Source.PixelAddress(Source.Left(), Source.Top() + y);
        const std::uint8_t* alpha = Alpha.Row(y);
        std::uint8_t* to = joined.data() + std::size_t(y) * std::size_t(Source.Width()) * 4;
        for (std::int32_t x = 0; x < Source.Width(); ++x, colour += 3, to += 4)
            to[0] = colour[0], to[1] = colour[1], to[2] = colour[2], to[3] = alpha[x];
    }
    const TTarget alphaTarget{opacity.Row(0), Width, Width, Height};
    Turn<4, true>(
        {joined.data(), std::ptrdiff_t(Source.Width()) * 4, Source.Width(), Source.Height()},
        Degrees, {result.Data(), result.Stride(), Width, Height}, Outside ? marks.data() : nullptr,
        Threads, &alphaTarget);
    Target.Swap(result);
    AlphaTarget.Swap(opacity);
    if (Outside)
        Outside->swap(marks);
    return true;
}
