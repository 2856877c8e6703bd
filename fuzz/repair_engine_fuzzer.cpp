// A small picture, a defect and marked pixels made from the input: the fast search must find
// exactly the candidates of the plain step-by-step search, and the repairs from the best of them
// must be the same pixels. Sizes reach 300 pixels each way, so both edges of every tile and
// vector width get their turn.
#include "repair/engine/AreaCorrelator.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <tuple>
#include <vector>

namespace {

// Widths and heights come from 1 + Below(kMaxSide), so each side runs from 1 to 300.
constexpr std::int32_t kMaxSide = 300;
// Defect sides run from 1 to 40 before the rectangle is clipped to the picture.
constexpr std::int32_t kMaxDefect = 40;

// The input read front to back; zeros once it runs out.
class TReader {
public:
    TReader(const std::uint8_t* Data, std::size_t Size) : FData(Data), FSize(Size) {}
    // Past the end of the input every byte reads as 0, so even empty input gives a whole case: a 1
    // x 1 noise picture with grid step 1 and one thread.
    std::uint32_t Byte() { return FAt < FSize ? FData[FAt++] : 0; }
    // A number in 0..Count-1.
    std::int32_t Below(std::int32_t Count) {
        // Two bytes make a value in 0..65535, which is reduced modulo Count. For example, 300 with
        // Count 300 gives 0. Count must be positive; every caller passes at least 1.
        const std::uint32_t value = Byte() << 8 | Byte();
        return static_cast<std::int32_t>(value % static_cast<std::uint32_t>(Count));
    }

private:
    const std::uint8_t* FData;
    std::size_t FSize;
    std::size_t FAt = 0;
};

// Two xor-shift-multiply rounds spread the bits, so neighbouring positions with one seed get
// unrelated noise, and the same input always paints the same picture.
std::uint32_t Mix(std::uint32_t Value) {
    Value = (Value ^ (Value >> 16)) * 0x45d9f3bu;
    Value = (Value ^ (Value >> 16)) * 0x45d9f3bu;
    return Value ^ (Value >> 16);
}

// Noise, a ramp, flat colour (every score ties) or blocks: each is a different kind of search.
void Paint(TGXPixelBuffer& Picture, int Kind, std::uint32_t Seed) {
    for (std::int32_t y = 0; y < Picture.Height(); ++y)
        for (std::int32_t x = 0; x < Picture.Width(); ++x) {
            // The prime multipliers keep x and y from cancelling, so (1, 0) and (0, 1) hash
            // differently.
            const std::uint32_t noise = Mix(Seed ^ std::uint32_t(x * 7919 + y * 104729));
            TBGRPixel& p = Picture.Pixel(x, y);
            switch (Kind) {
            case 0:
                p = {std::uint8_t(noise), std::uint8_t(noise >> 8), std::uint8_t(noise >> 16)};
                break;
            case 1:
                // The uint8_t casts wrap the ramp every 256 pixels.
                p = {std::uint8_t(x + y), std::uint8_t(x * 3), std::uint8_t(255 - y)};
                break;
            case 2:
                // Each pixel gets the seed's colour, so every candidate scores the same, and only
                // the order in which ties are kept can differ between the searches.
                p = {std::uint8_t(Seed), std::uint8_t(Seed >> 8), std::uint8_t(Seed >> 16)};
                break;
            default: {
                // Cells 5 wide and 7 tall share one colour. The added noise & 3 moves the third
                // channel by 0..3, so the cells are nearly flat but not quite.
                const std::uint32_t block = Mix(Seed ^ std::uint32_t((x / 5) * 131 + y / 7));
                p = {std::uint8_t(block), std::uint8_t(block >> 8),
                     std::uint8_t((block >> 16) + (noise & 3))};
            }
            }
        }
}

struct TOutcome {
    // Each candidate is its position x, y, its orientation and its score. As tuples, two lists
    // compare with == element by element, order and exact float score included.
    std::vector<std::tuple<std::int32_t, std::int32_t, int, float>> Candidates;
    std::unique_ptr<TGXPixelBuffer> Result;
};

// Everything both runs share, so the two outcomes can differ only by the search method.
struct TCase {
    std::int32_t Width, Height;
    TGXRect Defect;
    std::vector<TGXPoint> DefectPixels;
    int GridStep;
    int Threads;
};

// Runs one search and repair on fresh copies of the picture and the marks, so the first run leaves
// nothing behind for the second. It aborts if allocating or searching fails.
TOutcome Run(const TCase& C, const TGXPixelBuffer& Picture, const TBadRegion& Marks,
             TAreaCorrelator::TSearchMethod Method) {
    TOutcome outcome;
    outcome.Result = std::make_unique<TGXPixelBuffer>();
    TBadRegion bad;
    if (!outcome.Result->SetFormatAndBounds(fmtBGR24, Picture.GetBounds()) ||
        !bad.SetSize(C.Width, C.Height))
        std::abort();
    // The result starts as a copy of the picture. The correlator receives this copy and the
    // untouched Picture.
    outcome.Result->Assign(Picture);
    // Each run gets its own region, filled from Marks pixel by pixel.
    for (std::int32_t y = 0; y < C.Height; ++y)
        for (std::int32_t x = 0; x < C.Width; ++x)
            bad.At(x, y) = Marks.At(x, y);

    TAreaCorrelator correlator(C.Defect, C.GridStep, &bad, *outcome.Result, Picture, 2);
    // Every defect pixel is flagged with 1 before BuildAreas and Search run.
    for (const TGXPoint& p : C.DefectPixels)
        correlator.SetDefectPixel(p.X, p.Y, 1);
    correlator.BuildAreas();
    if (!correlator.Search(nullptr, C.Threads, Method))
        std::abort();
    // The candidates are copied before outliers are removed and one is selected, so the comparison
    // covers the raw search result.
    const TElite& list = *correlator.Candidates();
    for (int i = 0; i < list.Count(); ++i)
        outcome.Candidates.emplace_back(list.Position(i).X, list.Position(i).Y, list.Orientation(i),
                                        list.Score(i));
    correlator.RemoveRimOutliers(0.2);
    // If candidate 0 cannot be selected, Result stays an exact copy of the picture in both runs.
    if (correlator.CanSelect(0)) {
        correlator.Select(0);
        correlator.ApplyCurrent(2, TTransferType::PerChannel, true);
    }
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    TReader in(Data, Size);
    TCase c;
    // The order of the reads fixes what each input byte means. Changing it gives every stored
    // input another case.
    c.Width = 1 + in.Below(kMaxSide);
    c.Height = 1 + in.Below(kMaxSide);
    c.GridStep = 1 + in.Below(4);
    c.Threads = 1 + in.Below(3);
    const int kind = in.Below(4);
    // Three bytes make a 24-bit seed.
    const std::uint32_t seed = in.Byte() << 16 | in.Byte() << 8 | in.Byte();

    TGXPixelBuffer picture;
    if (!picture.SetFormatAndBounds(fmtBGR24, {0, 0, c.Width, c.Height}))
        return 0;
    Paint(picture, kind, seed);

    // A disc or a rectangle, anywhere, partly outside the picture too.
    const std::int32_t w = 1 + in.Below(kMaxDefect), h = 1 + in.Below(kMaxDefect);
    // Below(Width + w) gives 0..Width+w-1, and w / 2 is taken off. For example, with w = 10 the
    // left edge runs from -5 to Width+4, so the defect may stick out on either side.
    const std::int32_t left = in.Below(c.Width + w) - w / 2, top = in.Below(c.Height + h) - h / 2;
    const bool disc = in.Byte() & 1;
    IntersectRect(c.Defect, TGXRect::FromSize(left, top, w, h), picture.GetBounds());
    // A rectangle wholly outside the picture leaves nothing to repair, and the case is dropped.
    if (c.Defect.Width() <= 0 || c.Defect.Height() <= 0)
        return 0;
    // The centre is that of the unclipped rectangle. For example, w = 4 and left = 0 give cx =
    // 1.5.
    const double cx = left + (w - 1) / 2.0, cy = top + (h - 1) / 2.0;
    for (std::int32_t y = c.Defect.Top; y < c.Defect.Bottom; ++y)
        for (std::int32_t x = c.Defect.Left; x < c.Defect.Right; ++x) {
            // Offsets are scaled by the half sides, so the disc is the ellipse inscribed in the
            // rectangle. For example, with w = 4 the pixel x = 0 gets dx = -1.5 / 2 = -0.75.
            const double dx = (x - cx) / (w / 2.0), dy = (y - cy) / (h / 2.0);
            if (!disc || dx * dx + dy * dy <= 1.0)
                c.DefectPixels.push_back({x, y});
        }

    // Pixels the user marked as bad elsewhere: no source may use them.
    TBadRegion marks;
    if (!marks.SetSize(c.Width, c.Height))
        return 0;
    // Zero to three marked blocks are placed, each up to 30 x 30 and clipped at the right and
    // bottom edges.
    for (int blocks = in.Below(4); blocks > 0; --blocks) {
        const std::int32_t bx = in.Below(c.Width), by = in.Below(c.Height);
        const std::int32_t bw = 1 + in.Below(30), bh = 1 + in.Below(30);
        for (std::int32_t y = by; y < std::min(c.Height, by + bh); ++y)
            for (std::int32_t x = bx; x < std::min(c.Width, bx + bw); ++x)
                marks.At(x, y) = TBadRegion::kMarked;
    }

    const TOutcome reference = Run(c, picture, marks, TAreaCorrelator::TSearchMethod::Reference);
    const TOutcome fast = Run(c, picture, marks, TAreaCorrelator::TSearchMethod::Fast);
    // The lists must be equal in length, order, positions, orientations and bit-exact scores.
    if (fast.Candidates != reference.Candidates) {
        std::fprintf(stderr, "%d x %d: the fast search found %zu candidates, the plain one %zu\n",
                     c.Width, c.Height, fast.Candidates.size(), reference.Candidates.size());
        std::abort();
    }
    // All three channels of every pixel must match.
    for (std::int32_t y = 0; y < c.Height; ++y)
        for (std::int32_t x = 0; x < c.Width; ++x) {
            const TBGRPixel a = fast.Result->Pixel(x, y), b = reference.Result->Pixel(x, y);
            if (a.B != b.B || a.G != b.G || a.R != b.R) {
                std::fprintf(stderr, "the repairs differ at %d, %d\n", x, y);
                std::abort();
            }
        }
    return 0;
}
