/*
 * Builds and applies a brightness and contrast lookup table. GXBrightnessContrastPoints gives two
 * control points, and GXBuildLineTable fills one entry per input from the line through them with
 * TGXLineSegment. GXApplyToneTable then maps each byte of Source through the low bytes of that
 * table into Target. GXAutoCorrectionRange scans a picture for its channel range, apart from the
 * table.
 */
#include "adjust/core/GXToneCurve.h"

#include "gxl/core/GXParallel.h"

#include <algorithm>
#include <cmath>
#include <limits>

// A vertical line gets an infinite slope, which makes FillTable write nothing; the result tells
// whether the line has a slope at all.
bool TGXLineSegment::Recalculate() {
    if (FEnd.X != FStart.X) {
        FSlope = (FEnd.Y - FStart.Y) / (FEnd.X - FStart.X);
        FIntercept = FStart.Y - FSlope * FStart.X;
        return true;
    }
    FSlope = std::numeric_limits<double>::infinity();
    FIntercept = -std::numeric_limits<double>::infinity();
    return false;
}

std::uint16_t TGXLineSegment::ClampRound(double X, int MaxValue) {
    if (X > MaxValue)
        return static_cast<std::uint16_t>(MaxValue);
    if (X < 0)
        return 0;
    return static_cast<std::uint16_t>(std::nearbyint(X));
}

void TGXLineSegment::FillTable(int MaxValue, TGXLUT& Table, double ToX, double FromX) const {
    if (std::isinf(FSlope))
        return;
    // Starts at the first whole input at or after FromX, and skips indices outside the table.
    for (auto i = static_cast<std::int64_t>(std::ceil(FromX)); i <= ToX; ++i)
        if (i >= 0 && std::size_t(i) < Table.size())
            Table[std::size_t(i)] = ClampRound(double(i) * FSlope + FIntercept, MaxValue);
}

std::int32_t GXBuildLineTable(const std::vector<TGXPoint>& Points, int MaxValue, TGXLUT& Table) {
    Table.clear();
    if (Points.size() != 2 || MaxValue < 0)
        return GX_E_FAIL;
    TGXLineSegment line;
    line.SetStart({double(Points[0].X), double(Points[0].Y)});
    line.SetEnd({double(Points[1].X), double(Points[1].Y)});
    // With both points at the same X the line is vertical, so the table stays all 0 and the call
    // still returns 0.
    Table.assign(std::size_t(MaxValue) + 1, 0);
    line.FillTable(MaxValue, Table, MaxValue, 0);
    return 0;
}

void GXBrightnessContrastPoints(std::int32_t Brightness, std::int32_t Contrast, TGXPoint& P1,
                                TGXPoint& P2) {
    // Brightness 20 and Contrast 30 give (10, 0) and (205, 255), a steeper line. Contrast −30
    // gives (−20, 30) and (235, 225), a flatter one.
    P1 = {-Brightness, 0};
    P2 = {255 - Brightness, 255};
    if (Contrast >= 0) {
        P1.X += Contrast;
        P2.X -= Contrast;
    } else {
        P1.Y -= Contrast;
        P2.Y += Contrast;
    }
}

void GXAutoCorrectionRange(const TGXPixels& Source, std::int32_t& Lo, std::int32_t& Hi) {
    // Lo and Hi start at opposite ends, so if no pixel qualifies (all black or all white) the full
    // range 0..255 comes out.
    Lo = 255;
    Hi = 0;
    std::int32_t darkest = 765, brightest = 0;
    for (std::int32_t y = Source.Top(); y < Source.Top() + Source.Height(); ++y) {
        const std::uint8_t* p = Source.PixelAddress(Source.Left(), y);
        for (std::int32_t x = 0; x < Source.Width(); ++x, p += Source.BytesPerPixel()) {
            // Bytes are read as blue, green, red, so the picture needs at least three bytes per
            // pixel in that order.
            const std::int32_t channels[3] = {p[2], p[1], p[0]}; // R, G, B
            const std::int32_t s = channels[0] + channels[1] + channels[2];
            // A sum of 0 (pure black) never counts, and zero channels are passed over, so Lo is
            // the smallest nonzero channel among the pixels that set a new darkest sum.
            if (s > 0 && s < darkest) {
                for (const std::int32_t c : channels)
                    if (c != 0 && c < Lo)
                        Lo = c;
                darkest = s;
            }
            if (s < 765 && s > brightest) {
                for (const std::int32_t c : channels)
                    if (c != 255 && c > Hi)
                        Hi = c;
                brightest = s;
            }
        }
    }
    if (Lo == 255)
        Lo = 0;
    if (Hi == 0)
        Hi = 255;
}

void GXApplyToneTable(const TGXLUT& Table, const TGXPixels& Source, TGXPixels& Target,
                      int Threads) {
    if (Table.size() < 256)
        return;
    // Only the low byte of each of the first 256 entries is used, so an entry of 300 maps to 44.
    std::uint8_t bytes[256];
    for (int i = 0; i < 256; ++i)
        bytes[i] = static_cast<std::uint8_t>(Table[std::size_t(i)] & 0xFF);
    TGXRect area;
    if (!IntersectRect(area, Target.GetBounds(), Source.GetBounds()))
        return;
    // Rows are split into bands of 64 so that each parallel task takes whole rows; a height of 130
    // gives 3 bands of 64, 64 and 2 rows.
    constexpr std::int32_t kRowsPerBand = 64;
    const std::int32_t bands = (area.Height() + kRowsPerBand - 1) / kRowsPerBand;
    GXParallelFor(GXThreadCount(Threads), bands, [&](int, int band) {
        const std::int32_t top = area.Top + band * kRowsPerBand;
        const std::int32_t bottom = std::min(area.Bottom, top + kRowsPerBand);
        for (std::int32_t y = top; y < bottom; ++y) {
            const std::uint8_t* from = Source.PixelAddress(area.Left, y);
            std::uint8_t* to = Target.PixelAddress(area.Left, y);
            // Three bytes per pixel are mapped alike through the same table.
            for (std::int32_t i = 0; i < area.Width() * 3; ++i)
                to[i] = bytes[from[i]];
        }
    });
}
