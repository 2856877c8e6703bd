/*
 * Checks that TGXBitmapPainter draws a picture by nearest neighbour, both straight into a canvas's
 * pixels and through a QPainter. Every surface pixel is compared with what Expected derives from
 * the destination, source and clip rectangles. TSurface makes one QImage both the painter's target
 * and a canvas, so both ways are read back through the same pixel accessor, and any pixel the draw
 * must leave alone keeps the grey background. Further tests cover opacity over a checkerboard, the
 * cases Draw refuses, and printing to a PDF.
 */
#include "gxl/view/GXBitmapPainter.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

std::uint8_t Byte(std::int64_t V) {
    return static_cast<std::uint8_t>(V);
}

// A 3 × 2 picture with a colour of its own in every pixel.
void SetPicture(TGXLTBitmap& B) {
    ASSERT_TRUE(B.SetSize(3, 2));
    // The first channel depends only on x (1, 11, 21) and the second only on y (2, 22), so no two
    // pixels share a colour and a wrong source pixel always shows.
    for (std::int32_t y = 0; y < 2; ++y)
        for (std::int32_t x = 0; x < 3; ++x)
            B.GetPixels()->Pixel(x, y) = {Byte(10 * x + 1), Byte(20 * y + 2), Byte(x * y + 3)};
}

// No picture channel exceeds 22, so the background is never mistaken for a drawn pixel.
const TBGRPixel kBackground{200, 201, 202};

// A surface of the canvas's bounds, grey at the start; its memory also backs a canvas.
struct TSurface {
    QImage Image;
    TGXCanvasPixels Canvas;

    explicit TSurface(const TGXRect& Bounds)
        : Image(Bounds.Width(), Bounds.Height(), QImage::Format_BGR888) {
        Image.fill(QColor(kBackground.R, kBackground.G, kBackground.B));
        // The image's first pixel becomes the canvas's top left. Its padded bytesPerLine is passed
        // as the stride, and Format_BGR888 lays bytes out blue, green, red, as the canvas's pixels
        // are read.
        Canvas.Attach(Bounds, Image.bits(), fmtBGR24,
                      static_cast<std::int32_t>(Image.bytesPerLine()));
    }
};

struct TDrawCase {
    const char* Name;
    TGXRect Dest;
    std::optional<TGXRect> Source;
    std::optional<TGXRect> Clip;
};

// Canvas (10, 20)-(22, 28); picture pixels are doubled or tripled, so that the source pixel of
// every destination pixel is beyond doubt.
const TDrawCase kDrawCases[] = {
    {"whole, doubled", {10, 20, 16, 24}, {}, {}},
    {"part, tripled", {12, 21, 18, 27}, TGXRect{1, 0, 3, 2}, {}},
    {"clipped", {10, 20, 16, 24}, {}, TGXRect{11, 21, 14, 30}},
    {"beyond the canvas", {4, 24, 16, 32}, {}, {}},
    {"source beyond the picture", {10, 20, 18, 24}, TGXRect{-1, 0, 3, 2}, {}},
    {"narrower", {10, 20, 12, 24}, {}, {}},
};

// What a destination pixel should show: the source pixel under its centre, or nothing.
std::optional<TBGRPixel> Expected(const TGXLTBitmap& B, const TDrawCase& C, std::int32_t X,
                                  std::int32_t Y) {
    const TGXRect s = C.Source.value_or(B.GetBounds());
    if (!C.Dest.Contains(X, Y) || (C.Clip && !C.Clip->Contains(X, Y)))
        return std::nullopt;
    // The destination pixel's centre is mapped into the source rectangle. For "narrower" (3
    // columns into 2), X = 10 gives 0.75 and X = 11 gives 2.25, so source column 1 never shows.
    // For "whole, doubled", X = 13 gives 1.75, which is column 1.
    const double sx = s.Left + (X - C.Dest.Left + 0.5) * s.Width() / C.Dest.Width();
    const double sy = s.Top + (Y - C.Dest.Top + 0.5) * s.Height() / C.Dest.Height();
    // floor is used rather than a plain cast: in "source beyond the picture", X = 10 gives −0.75,
    // which a cast would turn into column 0 instead of the missing column −1.
    const auto px = static_cast<std::int32_t>(std::floor(sx));
    const auto py = static_cast<std::int32_t>(std::floor(sy));
    if (!B.GetBounds().Contains(px, py))
        return std::nullopt;
    return B.GetPixels()->Pixel(px, py);
}

void ExpectDrawn(const TGXLTBitmap& B, const TDrawCase& C, const TGXPixels& Surface,
                 const char* Way) {
    // The whole surface is walked, not only Dest, so a pixel drawn outside the destination or the
    // clip shows up as lost background.
    for (std::int32_t y = Surface.Top(); y < Surface.Top() + Surface.Height(); ++y)
        for (std::int32_t x = Surface.Left(); x < Surface.Left() + Surface.Width(); ++x)
            ASSERT_EQ(Surface.Pixel(x, y), Expected(B, C, x, y).value_or(kBackground))
                << C.Name << " through " << Way << " at " << x << "," << y;
}

TEST(GXBitmapPainter, DrawsScaledClippedNearestNeighbour) {
    TGXLTBitmap bitmap;
    SetPicture(bitmap);
    const TGXRect bounds{10, 20, 22, 28};
    for (const TDrawCase& c : kDrawCases) {
        TSurface canvas(bounds);
        ASSERT_TRUE(TGXBitmapPainter::Draw(canvas.Canvas, bitmap, c.Dest, c.Source, c.Clip));
        ExpectDrawn(bitmap, c, canvas.Canvas, "the canvas");

        // The painter's coordinates put the canvas's top left at the image's (0, 0).
        TSurface painted(bounds);
        {
            // The painter lives in its own block so that its destructor ends painting before the
            // image's pixels are checked.
            QPainter painter(&painted.Image);
            painter.translate(-bounds.Left, -bounds.Top);
            ASSERT_TRUE(TGXBitmapPainter::Draw(painter, bitmap, c.Dest, c.Source, c.Clip));
        }
        ExpectDrawn(bitmap, c, painted.Canvas, "a painter");
    }
}

TEST(GXBitmapPainter, TransparentPartsShowOverACheckerboard) {
    // Black, opacity 0, 128 and 255 across; drawn 8 times larger at canvas (-8, 0), so that a
    // picture pixel covers one checkerboard square (the squares also count left of 0).
    TGXLTBitmap bitmap;
    TGXAlphaPlane alpha;
    ASSERT_TRUE(bitmap.SetSize(3, 2));
    ASSERT_TRUE(alpha.SetSize(3, 2));
    for (std::int32_t y = 0; y < 2; ++y) {
        alpha.Row(y)[0] = 0;
        alpha.Row(y)[1] = 128;
        alpha.Row(y)[2] = 255;
    }
    constexpr std::int32_t side = TGXBitmapPainter::kCheckerSide;
    // The surface is three squares wide and two high, starting one square left of 0, so the
    // picture's columns land on squares −1, 0 and 1.
    const TGXRect bounds{-side, 0, 2 * side, 2 * side};
    TSurface canvas(bounds);
    ASSERT_TRUE(TGXBitmapPainter::Draw(canvas.Canvas, bitmap, bounds, {}, {}, &alpha));
    const std::uint8_t grey = TGXBitmapPainter::kCheckerGrey;
    struct TCheck {
        std::int32_t X, Y;
        std::uint8_t Expected;
    };
    // Square (-1, 0) is grey, (0, 0) white, (-1, 1) white: neighbours always differ.
    const TCheck checks[] = {
        {-side, 0, grey},
        {-1, side - 1, grey},
        {-side, side, 255},
        {0, 0, (255 * 127 + 127) / 255},
        {side - 1, 2 * side - 1, (grey * 127 + 127) / 255},
        {side, 0, 0},
        {2 * side - 1, side, 0},
    };
    // Column 0 is fully transparent and shows the bare squares. Column 1, with opacity 128, shows
    // the square's level times 255 − 128 = 127, plus 127, over 255, since the black adds nothing.
    // Column 2 is opaque black.
    for (const TCheck& c : checks) {
        const TBGRPixel p = canvas.Canvas.Pixel(c.X, c.Y);
        EXPECT_EQ(p, (TBGRPixel{c.Expected, c.Expected, c.Expected})) << c.X << "," << c.Y;
    }
    // An opacity of another size is not used.
    TGXAlphaPlane other;
    // This opacity's size differs from the picture's, so Draw ignores it, and the column that
    // showed grey with alpha comes out black.
    ASSERT_TRUE(other.SetSize(2, 2, 0));
    TSurface plain(bounds);
    ASSERT_TRUE(TGXBitmapPainter::Draw(plain.Canvas, bitmap, bounds, {}, {}, &other));
    EXPECT_EQ(plain.Canvas.Pixel(-side, 0), (TBGRPixel{0, 0, 0}));
}

TEST(GXBitmapPainter, NothingToDrawFrom) {
    TGXLTBitmap empty;
    TSurface surface({0, 0, 4, 4});
    QPainter painter(&surface.Image);
    EXPECT_FALSE(TGXBitmapPainter::Draw(painter, empty, {0, 0, 4, 4}));
    EXPECT_FALSE(TGXBitmapPainter::Draw(surface.Canvas, empty, {0, 0, 4, 4}));
    TGXLTBitmap bitmap;
    SetPicture(bitmap);
    // A destination of zero width, or next a source of zero width, leaves nothing to draw, and
    // Draw returns false.
    EXPECT_FALSE(TGXBitmapPainter::Draw(surface.Canvas, bitmap, {2, 2, 2, 4}));
    EXPECT_FALSE(TGXBitmapPainter::Draw(surface.Canvas, bitmap, {0, 0, 4, 4}, TGXRect{1, 1, 1, 2}));
    EXPECT_TRUE(
        TGXBitmapPainter::Draw(surface.Canvas, bitmap, {0, 0, 4, 4}, {}, TGXRect{9, 9, 12, 12}))
        << "clipped away: drawn, just nothing to see";
    // Painting through the QPainter ends before the shared pixels are read; no call has changed
    // any of them, not even the clipped one that returned true.
    painter.end();
    for (std::int32_t y = 0; y < 4; ++y)
        for (std::int32_t x = 0; x < 4; ++x)
            ASSERT_EQ(surface.Canvas.Pixel(x, y), kBackground);
}

TEST(GXBitmapPainter, PrintsIntoAPdf) {
    TGXLTBitmap bitmap;
    ASSERT_TRUE(bitmap.SetSize(64, 48));
    bitmap.GetPixels()->Pixel(5, 5) = {0, 0, 255};
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("page.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    // The 64 × 48 picture goes to a 640 × 480 destination, ten times its size. Of the output, only
    // the PDF header and a size over 500 bytes are checked.
    ASSERT_TRUE(TGXBitmapPainter::Print(printer, bitmap, {100, 100, 740, 580}));
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF-"));
    EXPECT_GT(pdf.size(), 500);

    TGXLTBitmap empty;
    // An empty picture or a destination of zero width makes Print return false.
    EXPECT_FALSE(TGXBitmapPainter::Print(printer, empty, {0, 0, 10, 10}));
    EXPECT_FALSE(TGXBitmapPainter::Print(printer, bitmap, {0, 0, 0, 10}));
}

} // namespace
