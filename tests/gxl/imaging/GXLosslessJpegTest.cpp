// Lossless JPEG re-saving: what the user did not change keeps the source's DCT coefficients.
// The expected coefficients of turned and flipped pictures are computed here on their own, from
// the rules: a horizontal mirror negates the odd columns (horizontal frequencies) of a block, a
// vertical mirror its odd rows, a transposition swaps them; a quarter turn is a transposition and
// a mirror.
#include "gxl/imaging/GXLosslessJpeg.h"

#include "support/JpegCoefficients.h"
#include "support/PictureFixtures.h"
#include "support/TempFolder.h"

#include <array>
#include <cmath>
#include <cstring>

namespace {

using fixtures::TBytes;

// ---------------------------------------------------------------------------------------------
// Fixtures: a camera-like picture (gradients, fine texture, a hard-edged disc) encoded by libjpeg.

void FillCamera(TGXPixelBuffer& Pixels, std::int32_t Width, std::int32_t Height) {
    // The picture is built from smooth gradients, a sine and cosine texture and a solid disc with
    // a hard edge. A 96 × 64 picture puts the disc centre near (62, 26) with a radius² of 0.03 ×
    // 96 × 64 ≈ 184, so both smooth blocks and sharp-edged blocks appear.
    ASSERT_TRUE(Pixels.SetFormatAndBounds(fmtBGR24, {0, 0, Width, Height}));
    // The value is rounded to the nearest integer and then limited to 0..255. std::lround returns
    // long, hence the 0L and 255L bounds.
    const auto clamp = [](double V) {
        return std::uint8_t(std::clamp(std::lround(V), 0L, 255L));
    };
    for (std::int32_t y = 0; y < Height; ++y)
        for (std::int32_t x = 0; x < Width; ++x) {
            const double fx = double(x) / Width, fy = double(y) / Height;
            double r = 60 + 120 * fy + 30 * std::sin(x * 0.35) * std::cos(y * 0.21);
            double g = 90 + 80 * fx + 25 * std::sin((x + y) * 0.18);
            double b = 150 - 70 * fy + 20 * std::cos(x * 0.5 - y * 0.3);
            const double dx = x - 0.65 * Width, dy = y - 0.4 * Height;
            if (dx * dx + dy * dy < 0.03 * Width * Height)
                r = 230, g = 200, b = 60 + 10 * fx;
            Pixels.Pixel(x, y) = {clamp(b), clamp(g), clamp(r)};
        }
}

// H and V are the luminance sampling factors, so an MCU covers 8H × 8V pixels. For example, 4:2:0
// uses H = V = 2 and gives 16 × 16 pixels.
struct TFixture {
    const char* Name;
    std::int32_t Width, Height;
    int H, V; // luminance sampling (chroma 1 × 1)
    bool Progressive = false;
    bool Grey = false;
};

// The rows are copied without the buffer's stride, Width × 3 bytes each, because MakeJpeg takes
// tightly packed BGR rows (JCS_EXT_BGR matches fmtBGR24's byte order). The unequal 72 and 144
// densities let a test see them swap when the picture turns.
TBytes EncodeFixture(const TGXPixels& Pixels, const TFixture& F) {
    TBytes rows;
    for (std::int32_t y = 0; y < F.Height; ++y) {
        const std::uint8_t* row = Pixels.PixelAddress(0, y);
        rows.insert(rows.end(), row, row + std::size_t(F.Width) * 3);
    }
    fixtures::TJpegSettings settings;
    settings.Quality = 90;
    settings.H = F.H, settings.V = F.V;
    settings.Progressive = F.Progressive;
    settings.Grey = F.Grey;
    settings.XDensity = 72, settings.YDensity = 144;
    settings.Comment = "lumivex fixture";
    return fixtures::MakeJpeg(std::uint32_t(F.Width), std::uint32_t(F.Height), 3, JCS_EXT_BGR, rows,
                              settings);
}

// The fixture is fully deterministic, so ExpectChangedBlocksFrom can re-encode painted pixels with
// the same settings and get the blocks a lossless save should hold.
TBytes MakeFixture(const TFixture& F) {
    TGXPixelBuffer pixels;
    FillCamera(pixels, F.Width, F.Height);
    return EncodeFixture(pixels, F);
}

// 96 × 64 lies on the 16-pixel grid, so every MCU is whole. 100 × 70 lies on no grid, so its right
// and bottom MCUs hold padding.
const TFixture k420{"4:2:0 baseline", 96, 64, 2, 2};
const TFixture k444{"4:4:4 baseline", 96, 64, 1, 1};
const TFixture k420Progressive{"4:2:0 progressive", 96, 64, 2, 2, true};
const TFixture k422{"4:2:2 baseline", 96, 64, 2, 1};
const TFixture k420Unaligned{"4:2:0 100 x 70", 100, 70, 2, 2};
const TFixture kGrey{"grey 100 x 70", 100, 70, 1, 1, false, true};

// ---------------------------------------------------------------------------------------------
// Coefficients as a file holds them.

using fixtures::ReadCoefficients;
using fixtures::TCoefficients;

// The comparison covers all 64 coefficients bit for bit, so any change in a block, even one of ±1,
// counts.
bool SameBlock(const JCOEF* A, const JCOEF* B) {
    return std::memcmp(A, B, 64 * sizeof(JCOEF)) == 0;
}

// ---------------------------------------------------------------------------------------------
// The whole-picture operations, on pixels and on coefficients (whole blocks only: MCU-aligned).

enum class TOp { FlipH, FlipV, Left, Right };

// The blocks are reordered and the odd frequencies negated. For Wb = 12, output block column 0
// comes from source column 11. Because whole blocks move, this matches the pixel mirror only when
// the size fills its blocks, which is why the turn tests use the 96 × 64 fixtures.
TCoefficients FlipCoefficients(const TCoefficients& In, bool Horizontal) {
    TCoefficients out = In;
    for (std::size_t c = 0; c < In.Components.size(); ++c) {
        const TCoefficients::TComponent& from = In.Components[c];
        TCoefficients::TComponent& to = out.Components[c];
        for (int y = 0; y < from.Hb; ++y)
            for (int x = 0; x < from.Wb; ++x) {
                const JCOEF* src =
                    Horizontal ? from.Block(from.Wb - 1 - x, y) : from.Block(x, from.Hb - 1 - y);
                JCOEF* dst = to.Block(x, y);
                for (int v = 0; v < 8; ++v)
                    for (int u = 0; u < 8; ++u)
                        dst[v * 8 + u] =
                            ((Horizontal ? u : v) & 1) ? JCOEF(-src[v * 8 + u]) : src[v * 8 + u];
            }
    }
    return out;
}

// The copy keeps every other field of the input. Each component swaps its sampling factors and
// block counts, and its quantisation table is transposed as well, because coefficient (u, v) moves
// to (v, u) and must keep its own divisor. 4:2:2 (H 2, V 1) thus becomes H 1, V 2.
TCoefficients TransposeCoefficients(const TCoefficients& In) {
    TCoefficients out = In;
    std::swap(out.Width, out.Height);
    for (std::size_t c = 0; c < In.Components.size(); ++c) {
        const TCoefficients::TComponent& from = In.Components[c];
        TCoefficients::TComponent& to = out.Components[c];
        std::swap(to.H, to.V);
        std::swap(to.Wb, to.Hb);
        for (int v = 0; v < 8; ++v)
            for (int u = 0; u < 8; ++u)
                to.Table[v * 8 + u] = from.Table[u * 8 + v];
        for (int y = 0; y < to.Hb; ++y)
            for (int x = 0; x < to.Wb; ++x)
                for (int v = 0; v < 8; ++v)
                    for (int u = 0; u < 8; ++u)
                        to.Block(x, y)[v * 8 + u] = from.Block(y, x)[u * 8 + v];
    }
    return out;
}

// A left turn is a transposition followed by a vertical mirror, which is the counterpart of the
// clockwise case.
TCoefficients Apply(const TCoefficients& In, TOp Op) {
    switch (Op) {
    case TOp::FlipH:
        return FlipCoefficients(In, true);
    case TOp::FlipV:
        return FlipCoefficients(In, false);
    case TOp::Right: // clockwise: transpose, then mirror left to right
        return FlipCoefficients(TransposeCoefficients(In), true);
    case TOp::Left:
        return FlipCoefficients(TransposeCoefficients(In), false);
    }
    return In;
}

// Turns swap the output size, so w and h here are the output's. For Right, Out(0, 0) = In(0,
// In.Height - 1), which is the source's bottom-left pixel. For Left, Out(0, 0) = In(In.Width - 1,
// 0), its top-right pixel.
void Apply(const TGXPixels& In, TOp Op, TGXPixelBuffer& Out) {
    const bool turn = Op == TOp::Left || Op == TOp::Right;
    const std::int32_t w = turn ? In.Height() : In.Width(), h = turn ? In.Width() : In.Height();
    ASSERT_TRUE(Out.SetFormatAndBounds(fmtBGR24, {0, 0, w, h}));
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            std::int32_t sx = x, sy = y;
            if (Op == TOp::FlipH)
                sx = w - 1 - x;
            else if (Op == TOp::FlipV)
                sy = h - 1 - y;
            else if (Op == TOp::Right) // the left column becomes the top row
                sx = y, sy = w - 1 - x;
            else
                sx = h - 1 - y, sy = x;
            Out.Pixel(x, y) = In.Pixel(sx, sy);
        }
}

// Only the document's own state changes here. The caller turns the pixels separately with the
// pixel Apply, and the two must be kept in step.
void Apply(TGXLosslessJpeg& Jpeg, TOp Op) {
    switch (Op) {
    case TOp::FlipH:
        return Jpeg.FlipHorizontal();
    case TOp::FlipV:
        return Jpeg.FlipVertical();
    case TOp::Left:
        return Jpeg.RotateLeft();
    case TOp::Right:
        return Jpeg.RotateRight();
    }
}

// ---------------------------------------------------------------------------------------------

void Decode(const TBytes& Data, TGXPixelBuffer& Pixels) {
    const TGXCodecResult result = GXDecodePicture(Data, Pixels);
    EXPECT_TRUE(result) << result.Message;
}

// The bounds are reset before assigning because a turn changes the picture's shape, so the buffer
// must first match the source's new bounds.
void Copy(const TGXPixels& From, TGXPixelBuffer& To) {
    ASSERT_TRUE(To.SetFormatAndBounds(fmtBGR24, From.GetBounds()));
    To.Assign(From);
}

// The rectangle is half-open: Right and Bottom are not painted.
void Paint(TGXPixels& Pixels, const TGXRect& Rect, TBGRPixel Colour) {
    for (std::int32_t y = Rect.Top; y < Rect.Bottom; ++y)
        for (std::int32_t x = Rect.Left; x < Rect.Right; ++x)
            Pixels.Pixel(x, y) = Colour;
}

// The result is the largest single-channel difference, so one off channel is enough to count.
int Difference(TBGRPixel A, TBGRPixel B) {
    return std::max({std::abs(A.B - B.B), std::abs(A.G - B.G), std::abs(A.R - B.R)});
}

// The MCUs a rectangle touches, grown by Margin pixels: pixels outside them are "far".
struct TChange {
    TGXRect Rect;
    std::int32_t McuWidth, McuHeight;
    bool InMcu(std::int32_t X, std::int32_t Y) const {
        return X >= Rect.Left / McuWidth * McuWidth &&
               X < (Rect.Right + McuWidth - 1) / McuWidth * McuWidth &&
               Y >= Rect.Top / McuHeight * McuHeight &&
               Y < (Rect.Bottom + McuHeight - 1) / McuHeight * McuHeight;
    }
    // The check also counts pixels within Margin of a changed MCU, so the tests can leave out the
    // border pixels that a decoder may blend with the new blocks.
    bool Near(std::int32_t X, std::int32_t Y, std::int32_t Margin) const {
        for (std::int32_t dy = -Margin; dy <= Margin; ++dy)
            for (std::int32_t dx = -Margin; dx <= Margin; ++dx)
                if (InMcu(X + dx, Y + dy))
                    return true;
        return false;
    }
    std::int64_t McuCount() const {
        return std::int64_t((Rect.Right + McuWidth - 1) / McuWidth - Rect.Left / McuWidth) *
               ((Rect.Bottom + McuHeight - 1) / McuHeight - Rect.Top / McuHeight);
    }
};

// Every block of Actual outside the changed MCUs equals Expected's; inside, some block differs.
void ExpectBlocksKept(const TCoefficients& Actual, const TCoefficients& Expected,
                      const TChange* Change) {
    ASSERT_EQ(Actual.Components.size(), Expected.Components.size());
    bool someChanged = false;
    for (std::size_t c = 0; c < Actual.Components.size(); ++c) {
        const auto& a = Actual.Components[c];
        const auto& e = Expected.Components[c];
        ASSERT_EQ(a.H, e.H) << c;
        ASSERT_EQ(a.V, e.V) << c;
        ASSERT_EQ(a.Wb, e.Wb) << c;
        ASSERT_EQ(a.Hb, e.Hb) << c;
        // The quantisation tables must also be kept unchanged, not just the blocks.
        EXPECT_EQ(a.Table, e.Table) << c;
        // Pixels per block of this component.
        const int maxH = Actual.Components.size() == 1 ? 1 : Actual.Components[0].H;
        const int maxV = Actual.Components.size() == 1 ? 1 : Actual.Components[0].V;
        const int bw = 8 * maxH / a.H, bh = 8 * maxV / a.V;
        int kept = 0, total = 0;
        for (int y = 0; y < a.Hb; ++y)
            for (int x = 0; x < a.Wb; ++x) {
                const bool changed = Change && Change->InMcu(x * bw, y * bh);
                const bool same = SameBlock(a.Block(x, y), e.Block(x, y));
                if (changed)
                    someChanged |= !same;
                else {
                    ++total, kept += same;
                    EXPECT_TRUE(same) << "component " << c << " block " << x << "," << y;
                }
            }
        EXPECT_EQ(kept, total) << "component " << c;
    }
    if (Change) {
        EXPECT_TRUE(someChanged);
    }
}

// The blocks of the changed MCUs are those of a plain libjpeg encode of the current pixels with
// the same tables and sampling.
void ExpectChangedBlocksFrom(const TCoefficients& Actual, const TCoefficients& Plain,
                             const TChange& Change) {
    ASSERT_EQ(Actual.Components.size(), Plain.Components.size());
    int checked = 0;
    for (std::size_t c = 0; c < Actual.Components.size(); ++c) {
        const auto& a = Actual.Components[c];
        const auto& p = Plain.Components[c];
        ASSERT_EQ(a.Wb, p.Wb);
        ASSERT_EQ(a.Hb, p.Hb);
        const int bw = 8 * Actual.Components[0].H / a.H, bh = 8 * Actual.Components[0].V / a.V;
        for (int y = 0; y < a.Hb; ++y)
            for (int x = 0; x < a.Wb; ++x)
                if (Change.InMcu(x * bw, y * bh)) {
                    ++checked;
                    EXPECT_TRUE(SameBlock(a.Block(x, y), p.Block(x, y)))
                        << "component " << c << " block " << x << "," << y;
                }
    }
    EXPECT_GT(checked, 0);
}

// The largest difference between two pictures, over pixels that Skip does not exclude.
template <typename TSkip> int MaxDifference(const TGXPixels& A, const TGXPixels& B, TSkip Skip) {
    EXPECT_EQ(A.Width(), B.Width());
    EXPECT_EQ(A.Height(), B.Height());
    int worst = 0;
    for (std::int32_t y = 0; y < std::min(A.Height(), B.Height()); ++y)
        for (std::int32_t x = 0; x < std::min(A.Width(), B.Width()); ++x)
            if (!Skip(x, y))
                worst = std::max(worst, Difference(A.Pixel(x, y), B.Pixel(x, y)));
    return worst;
}

int MaxDifference(const TGXPixels& A, const TGXPixels& B) {
    return MaxDifference(A, B, [](std::int32_t, std::int32_t) { return false; });
}

// ---------------------------------------------------------------------------------------------

class GXLosslessJpeg : public TTempFolderTest {};

// The MCU size is 8H × 8V, for example 16 × 16 for 4:2:0 and 8 × 8 for grey. A grey source has no
// chrominance table, so that quality reads 0.
TEST_F(GXLosslessJpeg, AnUneditedSaveKeepsEveryCoefficientAndPixel) {
    for (const TFixture& f : {k420, k444, k420Progressive, k422, k420Unaligned, kGrey}) {
        SCOPED_TRACE(f.Name);
        const TBytes source = MakeFixture(f);
        TGXLosslessJpeg jpeg;
        const TGXCodecResult loaded = jpeg.LoadFromMemory(source);
        ASSERT_TRUE(loaded) << loaded.Message;
        EXPECT_EQ(jpeg.Width(), f.Width);
        EXPECT_EQ(jpeg.Height(), f.Height);
        EXPECT_EQ(jpeg.McuWidth(), 8 * f.H);
        EXPECT_EQ(jpeg.McuHeight(), 8 * f.V);
        const std::int32_t params = jpeg.GetSourceParams();
        EXPECT_EQ(TGXLosslessJpeg::LuminanceQuality(params), 90);
        EXPECT_EQ(TGXLosslessJpeg::ChrominanceQuality(params), f.Grey ? 0 : 90);

        // The document's pixels are exactly the general decoder's.
        TGXPixelBuffer pixels;
        ASSERT_TRUE(jpeg.ReadPixels(pixels));
        TGXPixelBuffer decoded;
        Decode(source, decoded);
        ASSERT_EQ(pixels.GetBounds(), decoded.GetBounds());
        EXPECT_EQ(MaxDifference(pixels, decoded), 0);

        // An unchanged picture saved without metadata must reuse every MCU and encode none. For
        // 100 × 70 in 4:2:0 that is ceil(100 / 16) × ceil(70 / 16) = 7 × 5 = 35 reused MCUs.
        std::vector<std::uint8_t> saved;
        const TGXCodecResult encoded = jpeg.Encode(pixels, nullptr, saved);
        ASSERT_TRUE(encoded) << encoded.Message;
        const auto& statistics = jpeg.LastStatistics();
        EXPECT_TRUE(statistics.GridAligned);
        EXPECT_EQ(statistics.EncodedMcus, 0);
        EXPECT_EQ(statistics.ReusedMcus, std::int64_t((f.Width + 8 * f.H - 1) / (8 * f.H)) *
                                             ((f.Height + 8 * f.V - 1) / (8 * f.V)));
        // The comparison covers more than coefficients: the scan mode, the comment segment and
        // both densities must come through the save as the source had them.
        const TCoefficients before = ReadCoefficients(source), after = ReadCoefficients(saved);
        ExpectBlocksKept(after, before, nullptr);
        EXPECT_EQ(after.Progressive, f.Progressive);
        EXPECT_EQ(after.Comments, std::vector<std::string>{"lumivex fixture"});
        EXPECT_EQ(after.XDensity, 72);
        EXPECT_EQ(after.YDensity, 144);
        TGXPixelBuffer back;
        Decode(saved, back);
        EXPECT_EQ(MaxDifference(back, decoded), 0);
    }
}

// The painted square touches one 16 × 16 MCU, or four 8 × 8 ones in 4:4:4. Exactly those MCUs may
// be encoded again.
TEST_F(GXLosslessJpeg, ARepaintedSquareReencodesOnlyItsMcus) {
    for (const TFixture& f : {k420, k444, k420Progressive, k420Unaligned}) {
        SCOPED_TRACE(f.Name);
        const TBytes source = MakeFixture(f);
        TGXLosslessJpeg jpeg;
        ASSERT_TRUE(jpeg.LoadFromMemory(source));
        TGXPixelBuffer pixels;
        ASSERT_TRUE(jpeg.ReadPixels(pixels));
        const TGXRect square = TGXRect::FromSize(37, 21, 10, 10);
        const TBGRPixel green{40, 220, 30};
        Paint(pixels, square, green);

        std::vector<std::uint8_t> saved;
        ASSERT_TRUE(jpeg.Encode(pixels, nullptr, saved));
        const TChange change{square, jpeg.McuWidth(), jpeg.McuHeight()};
        EXPECT_EQ(jpeg.LastStatistics().EncodedMcus, change.McuCount());
        ExpectBlocksKept(ReadCoefficients(saved), ReadCoefficients(source), &change);

        // Far from the change the pixels are the source's; the square shows its colour.
        TGXPixelBuffer back;
        Decode(saved, back);
        EXPECT_EQ(MaxDifference(back, pixels, [&](auto X, auto Y) { return change.Near(X, Y, 1); }),
                  0);
        // (42, 26) is the square's centre, and the tolerance allows for the lossy encode of a flat
        // patch.
        EXPECT_LE(Difference(back.Pixel(42, 26), green), 8);
        // The changed MCUs hold a plain encode of the painted picture with the source's tables.
        ExpectChangedBlocksFrom(ReadCoefficients(saved), ReadCoefficients(EncodeFixture(pixels, f)),
                                change);
    }
}

// Each case applies its steps in order. "right, flip horizontally" comes to a transposition
// because the second mirror cancels the first, and two left turns make a half turn.
TEST_F(GXLosslessJpeg, TurnsAndFlipsKeepTheTransformedBlocks) {
    struct TCase {
        const char* Name;
        std::vector<TOp> Ops;
    };
    const TCase cases[] = {
        {"right", {TOp::Right}},
        {"left", {TOp::Left}},
        {"flip horizontally", {TOp::FlipH}},
        {"flip vertically", {TOp::FlipV}},
        {"right, flip horizontally (transpose)", {TOp::Right, TOp::FlipH}},
        {"half turn", {TOp::Left, TOp::Left}},
    };
    // Both fixtures are 96 × 64, on the grid in either orientation. After a quarter turn, 4:2:2's
    // 16 × 8 MCU becomes 8 × 16, which the MCU checks below confirm.
    for (const TFixture& f : {k420, k422}) {
        const TBytes source = MakeFixture(f);
        const TCoefficients sourceCoefficients = ReadCoefficients(source);
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(f.Name) + ", " + c.Name);
            TGXLosslessJpeg jpeg;
            ASSERT_TRUE(jpeg.LoadFromMemory(source));
            TGXPixelBuffer pixels;
            ASSERT_TRUE(jpeg.ReadPixels(pixels));
            // The expected coefficients start from the source's and take each step by the rules in
            // this file, separately from the document's own code.
            TCoefficients expected = sourceCoefficients;
            for (TOp op : c.Ops) {
                TGXPixelBuffer turned;
                Apply(pixels, op, turned);
                Copy(turned, pixels);
                Apply(jpeg, op);
                expected = Apply(expected, op);
            }
            ASSERT_EQ(jpeg.Width(), pixels.Width());
            ASSERT_EQ(jpeg.Height(), pixels.Height());
            EXPECT_EQ(jpeg.McuWidth(), 8 * expected.Components[0].H);
            EXPECT_EQ(jpeg.McuHeight(), 8 * expected.Components[0].V);
            // After any of the cases, the square at (20, 30) touches one MCU column and two MCU
            // rows with 16 × 16 MCUs.
            const TGXRect square = TGXRect::FromSize(20, 30, 10, 10);
            Paint(pixels, square, {200, 20, 20});

            std::vector<std::uint8_t> saved;
            ASSERT_TRUE(jpeg.Encode(pixels, nullptr, saved));
            const TChange change{square, jpeg.McuWidth(), jpeg.McuHeight()};
            EXPECT_EQ(jpeg.LastStatistics().EncodedMcus, change.McuCount());
            ExpectBlocksKept(ReadCoefficients(saved), expected, &change);
            // The inverse DCT and the chroma upsampling round a transposed block a little
            // differently: ±1 in Y and in Cb/Cr, which B = Y + 1.772 (Cb - 128) makes up to 3.
            TGXPixelBuffer back;
            Decode(saved, back);
            EXPECT_LE(
                MaxDifference(back, pixels, [&](auto X, auto Y) { return change.Near(X, Y, 1); }),
                3);
            EXPECT_LE(Difference(back.Pixel(25, 35), {200, 20, 20}), 8);
        }
    }
}

// The window (16, 16) of size 64 × 40 starts on the 16-pixel grid and spans 4 MCU columns and
// ceil(40 / 16) = 3 rows, so 12 MCUs are reused. The window at (5, 3) is off the grid, so nothing
// is reused.
TEST_F(GXLosslessJpeg, CropsReuseOnlyOnTheGrid) {
    const TBytes source = MakeFixture(k420);
    const TCoefficients sourceCoefficients = ReadCoefficients(source);
    struct TCase {
        TGXRect Window;
        bool Aligned;
    };
    for (const TCase& c : {TCase{TGXRect::FromSize(16, 16, 64, 40), true},
                           TCase{TGXRect::FromSize(5, 3, 64, 40), false}}) {
        SCOPED_TRACE(c.Aligned ? "on the grid" : "off the grid");
        TGXLosslessJpeg jpeg;
        ASSERT_TRUE(jpeg.LoadFromMemory(source));
        TGXPixelBuffer full;
        ASSERT_TRUE(jpeg.ReadPixels(full));
        TGXPixelBuffer pixels;
        ASSERT_TRUE(
            pixels.SetFormatAndBounds(fmtBGR24, {0, 0, c.Window.Width(), c.Window.Height()}));
        pixels.CopyRect(0, 0, full, c.Window);
        // SetRect takes left, top, right and bottom in the source's coordinates, and the document
        // then reports the window's size.
        jpeg.SetRect(c.Window.Left, c.Window.Top, c.Window.Right, c.Window.Bottom);
        ASSERT_EQ(jpeg.Width(), 64);
        ASSERT_EQ(jpeg.Height(), 40);

        std::vector<std::uint8_t> saved;
        ASSERT_TRUE(jpeg.Encode(pixels, nullptr, saved));
        const auto& statistics = jpeg.LastStatistics();
        EXPECT_EQ(statistics.GridAligned, c.Aligned);
        EXPECT_EQ(statistics.ReusedMcus, c.Aligned ? 4 * 3 : 0);
        const TCoefficients after = ReadCoefficients(saved);
        ASSERT_EQ(after.Components.size(), 3u);
        if (c.Aligned) {
            for (std::size_t k = 0; k < 3; ++k) {
                const auto& a = after.Components[k];
                const auto& s = sourceCoefficients.Components[k];
                // Sixteen pixels are two 8-pixel luminance blocks but only one chroma block,
                // because 4:2:0 chroma blocks cover 16 pixels each.
                const int shift = k == 0 ? 2 : 1; // 16 pixels in blocks
                for (int y = 0; y < a.Hb; ++y)
                    for (int x = 0; x < a.Wb; ++x)
                        EXPECT_TRUE(SameBlock(a.Block(x, y), s.Block(x + shift, y + shift)))
                            << k << ": " << x << "," << y;
            }
        }
        // Inside, the crop's pixels exactly. At the new edges the chroma upsampling repeats the
        // edge sample where the source had a neighbour: up to a quarter of the chroma step there
        // (the disc's hard edge makes that large), as with any crop that keeps the coefficients.
        TGXPixelBuffer back;
        Decode(saved, back);
        // The check leaves out a two-pixel band at each edge of the 64 × 40 crop.
        const auto edge = [&](std::int32_t X, std::int32_t Y) {
            return X < 2 || Y < 2 || X >= 62 || Y >= 38;
        };
        if (c.Aligned) {
            EXPECT_EQ(MaxDifference(back, pixels, edge), 0);
        }
        EXPECT_LE(MaxDifference(back, pixels), 40);
    }
}

TEST_F(GXLosslessJpeg, EdgeMcusWhosePaddingWouldShowAreNeverReused) {
    // 100 × 70 pixels: neither size is on the 16-pixel grid, so a turn moves the padded edge MCUs
    // to the top or left, off the grid: nothing is reused, the file is still right.
    {
        const TBytes source = MakeFixture(k420Unaligned);
        TGXLosslessJpeg jpeg;
        ASSERT_TRUE(jpeg.LoadFromMemory(source));
        TGXPixelBuffer pixels, turned;
        ASSERT_TRUE(jpeg.ReadPixels(pixels));
        Apply(pixels, TOp::Right, turned);
        jpeg.RotateRight();
        std::vector<std::uint8_t> saved;
        ASSERT_TRUE(jpeg.Encode(turned, nullptr, saved));
        EXPECT_FALSE(jpeg.LastStatistics().GridAligned);
        EXPECT_EQ(jpeg.LastStatistics().ReusedMcus, 0);
        TGXPixelBuffer back;
        Decode(saved, back);
        // Everything is encoded again, so only lossy-encode tolerance applies.
        EXPECT_LE(MaxDifference(back, turned), 40);
    }
    // 100 × 64 mirrored, then the window moved 12 pixels left so that the grid lines up again:
    // the first MCU column would show the source's padding (the document has white there).
    {
        // 100 pixels need 7 MCU columns, 112 pixels, with 12 pixels of padding at the right. The
        // mirror moves that padding to the left, and the window at -12 puts it on the grid again.
        // The first MCU column then lies over white, so its 4 MCUs are encoded and the other 6 × 4
        // are reused.
        const TFixture wide{"4:2:0 100 x 64", 100, 64, 2, 2};
        const TBytes source = MakeFixture(wide);
        const TCoefficients sourceCoefficients = ReadCoefficients(source);
        TGXLosslessJpeg jpeg;
        ASSERT_TRUE(jpeg.LoadFromMemory(source));
        TGXPixelBuffer pixels, flipped;
        ASSERT_TRUE(jpeg.ReadPixels(pixels));
        Apply(pixels, TOp::FlipH, flipped);
        ASSERT_TRUE(pixels.SetFormatAndBounds(fmtBGR24, {0, 0, 100, 64}));
        Paint(pixels, {0, 0, 100, 64}, {255, 255, 255});
        pixels.CopyRect(12, 0, flipped, {0, 0, 88, 64});
        jpeg.FlipHorizontal();
        // The window starts 12 pixels left of the mirrored picture and keeps its 100-pixel width,
        // so window column 12 is the picture's column 0.
        jpeg.SetRect(-12, 0, 88, 64);

        std::vector<std::uint8_t> saved;
        ASSERT_TRUE(jpeg.Encode(pixels, nullptr, saved));
        EXPECT_TRUE(jpeg.LastStatistics().GridAligned);
        EXPECT_EQ(jpeg.LastStatistics().ReusedMcus, 6 * 4);
        EXPECT_EQ(jpeg.LastStatistics().EncodedMcus, 4);
        const TCoefficients after = ReadCoefficients(saved);
        // Output block x shows source block (13 - x) of the luminance, (6 - x) of the chroma,
        // mirrored; the first MCU column is new.
        for (std::size_t k = 0; k < 3; ++k) {
            const auto& a = after.Components[k];
            const auto& s = sourceCoefficients.Components[k];
            // The first column starts at 2 for luminance and 1 for chroma, which skips the encoded
            // first MCU column in both.
            const int last = k == 0 ? 13 : 6, first = k == 0 ? 2 : 1;
            for (int y = 0; y < a.Hb; ++y)
                for (int x = first; x < a.Wb; ++x) {
                    const JCOEF* in = s.Block(last - x, y);
                    JCOEF expected[64];
                    for (int i = 0; i < 64; ++i)
                        expected[i] = (i % 8) & 1 ? JCOEF(-in[i]) : in[i];
                    EXPECT_TRUE(SameBlock(a.Block(x, y), expected)) << k << ": " << x << "," << y;
                }
        }
        TGXPixelBuffer back;
        Decode(saved, back);
        // The check leaves out the new MCU column with a two-pixel margin (X < 18) and the last
        // two columns at the right edge.
        EXPECT_LE(MaxDifference(back, pixels, [](auto X, auto) { return X < 18 || X >= 98; }), 2);
        EXPECT_LE(Difference(back.Pixel(5, 30), {255, 255, 255}), 12); // no padding shows
    }
}

// A grey source is 8 × 8 per MCU, so the square's change covers 4 MCUs. The same document and
// pixels are saved twice: first with grey paint, then with colour painted over it.
TEST_F(GXLosslessJpeg, AGreySourceStaysGreyUntilItGetsColour) {
    const TBytes source = MakeFixture(kGrey);
    const TCoefficients sourceCoefficients = ReadCoefficients(source);
    TGXLosslessJpeg jpeg;
    ASSERT_TRUE(jpeg.LoadFromMemory(source));
    TGXPixelBuffer pixels;
    ASSERT_TRUE(jpeg.ReadPixels(pixels));
    const TGXRect square = TGXRect::FromSize(37, 21, 10, 10);
    const TChange change{square, 8, 8};
    for (bool colour : {false, true}) {
        SCOPED_TRACE(colour ? "colour" : "grey");
        const TBGRPixel paint = colour ? TBGRPixel{40, 220, 30} : TBGRPixel{10, 10, 10};
        Paint(pixels, square, paint);
        std::vector<std::uint8_t> saved;
        ASSERT_TRUE(jpeg.Encode(pixels, nullptr, saved));
        // Grey paint keeps one component, and the first colour adds chroma for the whole picture.
        EXPECT_EQ(jpeg.LastStatistics().Components, colour ? 3 : 1);
        EXPECT_EQ(jpeg.LastStatistics().EncodedMcus, change.McuCount());
        const TCoefficients after = ReadCoefficients(saved);
        ASSERT_EQ(after.Components.size(), colour ? 3u : 1u);
        // The luminance keeps its blocks; added chroma is exactly grey outside the change.
        TCoefficients luminance = after;
        luminance.Components.resize(1);
        ExpectBlocksKept(luminance, sourceCoefficients, &change);
        // Outside the change, the added chroma blocks must be all zero, which is neutral chroma
        // after JPEG's level shift, so those pixels stay exactly grey.
        for (std::size_t k = 1; k < after.Components.size(); ++k)
            for (int y = 0; y < after.Components[k].Hb; ++y)
                for (int x = 0; x < after.Components[k].Wb; ++x)
                    if (!change.InMcu(8 * x, 8 * y)) {
                        for (int i = 0; i < 64; ++i)
                            ASSERT_EQ(after.Components[k].Block(x, y)[i], 0);
                    }
        TGXPixelBuffer back;
        Decode(saved, back);
        EXPECT_EQ(MaxDifference(back, pixels, [&](auto X, auto Y) { return change.InMcu(X, Y); }),
                  0);
        // Ringing at the square's edges, amplified in colour by the YCbCr conversion.
        EXPECT_LE(Difference(back.Pixel(42, 26), paint), 20);
        // The changed MCUs: a plain encode with the source's luminance table (and, for colour,
        // 4:4:4 with the standard chrominance table at the source's quality).
        TFixture plain = kGrey;
        plain.Grey = !colour;
        ExpectChangedBlocksFrom(after, ReadCoefficients(EncodeFixture(pixels, plain)), change);
    }
}

TEST_F(GXLosslessJpeg, MetadataAndMarkersTravel) {
    const TBytes source = MakeFixture(k420Progressive);
    TGXLosslessJpeg jpeg;
    const std::string file = (FFolder / "source.jpg").string();
    fixtures::WriteBytes(file, source);
    // The source is loaded from disk here, so the file path of loading and saving is exercised,
    // not just memory.
    ASSERT_TRUE(jpeg.LoadFromFile(file));
    TGXPixelBuffer pixels;
    ASSERT_TRUE(jpeg.ReadPixels(pixels));
    // The source's 72 × 144 density becomes 144 × 72 after the turn.
    jpeg.RotateLeft(); // the resolution turns with the picture
    TGXPixelBuffer turned;
    Apply(pixels, TOp::Left, turned);

    const std::string plain = (FFolder / "plain.jpg").string();
    ASSERT_TRUE(jpeg.SaveToFile(plain, turned, nullptr));
    TCoefficients saved = ReadCoefficients(fixtures::ReadBytes(plain));
    EXPECT_EQ(saved.XDensity, 144);
    EXPECT_EQ(saved.YDensity, 72);
    EXPECT_TRUE(saved.Progressive);

    TGXMetadata metadata;
    // The length 8 is the seven letters of the text plus its terminating zero.
    metadata.SetValue(GXTag::Make, GXTagType::Ascii, "Lumicam", 8);
    // Resolution given in the metadata replaces the source's density, while the comment segment
    // and the turned blocks are still kept.
    metadata.SetResolution(300, 300);
    const std::string tagged = (FFolder / "tagged.jpg").string();
    ASSERT_TRUE(jpeg.SaveToFile(tagged, turned, &metadata));
    const TBytes taggedBytes = fixtures::ReadBytes(tagged);
    saved = ReadCoefficients(taggedBytes);
    EXPECT_EQ(saved.XDensity, 300);
    EXPECT_EQ(saved.Comments, std::vector<std::string>{"lumivex fixture"});
    ExpectBlocksKept(saved, Apply(ReadCoefficients(source), TOp::Left), nullptr);
    TGXMetadata back;
    ASSERT_TRUE(GXReadMetadata(taggedBytes, back));
    EXPECT_EQ(back.GetText(GXTag::Make), "Lumicam");

    // A failed save leaves the file alone.
    TGXPixelBuffer wrongSize;
    ASSERT_TRUE(wrongSize.SetFormatAndBounds(fmtBGR24, {0, 0, 10, 10}));
    // A picture whose size does not match the document is refused as Unsupported, and the file
    // already on disk keeps its bytes.
    EXPECT_EQ(jpeg.SaveToFile(tagged, wrongSize, nullptr).Status, TGXCodecStatus::Unsupported);
    EXPECT_EQ(fixtures::ReadBytes(tagged), taggedBytes);
}

TEST_F(GXLosslessJpeg, BrokenAndForeignDataIsRefused) {
    const TBytes good = MakeFixture(k420Progressive);
    // Half a progressive file loses part of its scans, so the lossless loader cannot get every
    // coefficient.
    TBytes cut(good.begin(), good.begin() + good.size() / 2);
    TBytes garbage(3000);
    // The garbage bytes come from a fixed formula, so every run tests the same data.
    for (std::size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = std::uint8_t(i * 7919 >> 3);
    TBytes fakeJpeg = {0xFF, 0xD8, 0xFF};
    fakeJpeg.insert(fakeJpeg.end(), garbage.begin(), garbage.end());
    // 256 four-byte pixels make the 16 × 16 CMYK picture below.
    TBytes cmyk;
    for (int i = 0; i < 256; ++i)
        cmyk.insert(cmyk.end(), {255, 0, 0, 255});
    // A table entry of zero: decoders take it, an encoder would divide by it.
    TBytes zeroTable = MakeFixture(k444);
    // The search starts at 2, skipping the file's first two bytes, and stops at the first match,
    // so exactly one entry of one table is set to zero.
    for (std::size_t i = 2; i + 6 < zeroTable.size(); ++i)
        if (zeroTable[i] == 0xFF && zeroTable[i + 1] == 0xDB) {
            zeroTable[i + 5 + 10] = 0;
            break;
        }
    TGXPixelBuffer small;
    FillCamera(small, 8, 8);
    std::vector<std::uint8_t> png;
    ASSERT_TRUE(GXEncodePicture(small, gxsPNG, 0, nullptr, png));

    struct TCase {
        const char* Name;
        TBytes Data;
        TGXCodecStatus Status;
    };
    const TCase cases[] = {
        {"empty", {}, TGXCodecStatus::NotAPicture},
        {"garbage", garbage, TGXCodecStatus::NotAPicture},
        {"PNG", png, TGXCodecStatus::NotAPicture},
        {"JPEG signature, then garbage", fakeJpeg, TGXCodecStatus::Damaged},
        // Its first coefficients are not all there: only the general decoder takes it.
        {"cut progressive JPEG", cut, TGXCodecStatus::Unsupported},
        {"zero in a quantisation table", zeroTable, TGXCodecStatus::Unsupported},
        {"CMYK JPEG", fixtures::MakeJpeg(16, 16, 4, JCS_CMYK, cmyk, 90),
         TGXCodecStatus::Unsupported},
    };
    TGXLosslessJpeg jpeg;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A good file is loaded before each case, so the checks below show that the failed load
        // itself dropped it.
        ASSERT_TRUE(jpeg.LoadFromMemory(good)); // a failed load also drops what was loaded
        const TGXCodecResult result = jpeg.LoadFromMemory(c.Data);
        EXPECT_EQ(result.Status, c.Status) << result.Message;
        // Every refusal must carry a message, whatever its status.
        EXPECT_FALSE(result.Message.empty());
        EXPECT_FALSE(jpeg.IsLoaded());
        EXPECT_EQ(jpeg.Width(), 0);
        EXPECT_EQ(jpeg.GetSourceParams(), 0);
        std::vector<std::uint8_t> out;
        // With nothing loaded, both Encode and ReadPixels must refuse.
        EXPECT_FALSE(jpeg.Encode(small, nullptr, out));
        TGXPixelBuffer pixels;
        EXPECT_FALSE(jpeg.ReadPixels(pixels));
    }
    // A missing file gets CantOpen, apart from the statuses for bad data.
    EXPECT_EQ(jpeg.LoadFromFile((FFolder / "missing.jpg").string()).Status,
              TGXCodecStatus::CantOpen);
}

TEST_F(GXLosslessJpeg, DamagedFilesAreRefusedOrSavedAsTheyShow) {
    // Whatever a damaged file holds, once loaded it saves; where it needed no new encode (its
    // coefficients all fit a JPEG file again) the save shows the same pixels.
    for (const TFixture& f : {k420Progressive, k422}) {
        const TBytes good = MakeFixture(f);
        // A fixed seed makes the 150 damaged variants per fixture the same on every run.
        std::uint32_t random = 12345;
        int unchanged = 0;
        for (int i = 0; i < 150; ++i) {
            SCOPED_TRACE(std::string(f.Name) + " " + std::to_string(i));
            TBytes data = good;
            // Each variant changes 1 to 4 bytes, by i % 4. Offsets start at 2, so the first two
            // bytes stay, and the XOR value is 1..255, so each chosen byte changes.
            for (int k = 0; k < 1 + i % 4; ++k) {
                random = random * 1664525u + 1013904223u;
                data[2 + (random >> 8) % (data.size() - 2)] ^=
                    std::uint8_t(1 + (random >> 3) % 255);
            }
            TGXLosslessJpeg jpeg;
            TGXPixelBuffer pixels;
            // Variants the loader refuses are skipped. Only those it accepts must then save and
            // decode to the same size.
            if (!jpeg.LoadFromMemory(data) || !jpeg.ReadPixels(pixels))
                continue;
            std::vector<std::uint8_t> saved;
            const TGXCodecResult result = jpeg.Encode(pixels, nullptr, saved);
            ASSERT_TRUE(result) << result.Message;
            TGXPixelBuffer back;
            Decode(saved, back);
            ASSERT_EQ(back.GetBounds(), pixels.GetBounds());
            // With no MCU encoded again, the save holds the same coefficients, so its pixels must
            // equal exactly what the document showed.
            if (jpeg.LastStatistics().EncodedMcus == 0) {
                ++unchanged;
                EXPECT_EQ(MaxDifference(back, pixels), 0);
            }
        }
        // Over 10 exact cases per fixture are required so the exact comparison is really
        // exercised.
        EXPECT_GT(unchanged, 10) << f.Name;
    }
}

} // namespace
