/*
 * Draws BGR24 bitmaps through a QPainter or straight into a canvas pixel buffer, and prints them.
 * Both Draw overloads start with PrepareDraw, which checks the inputs and fills a TDrawMapping.
 * Its SourceX and SourceY then pick, for each destination pixel, the source pixel under that
 * pixel's centre. The QPainter path wraps only the needed source rows in a QImage and lets Qt
 * scale them. The canvas path works out every column's source offset once, then copies or blends
 * row by row. Print scales a copy of the whole picture onto one printer page.
 */
#include "gxl/view/GXBitmapPainter.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPrinter>
#include <vector>

namespace {

// What one Draw paints: destination pixels of Visible, each from the source pixel that its
// centre falls on when Source is stretched over Dest.
struct TDrawMapping {
    const TGXPixels* Pixels = nullptr;
    TGXRect Dest;
    TGXRect Source;
    TGXRect Visible;

    // Maps the centre of destination column X to a source column. With Dest width 4 and Source
    // width 2, X = Dest.Left + 1 gives 3·2/8 = 0, and X = Dest.Left + 2 gives 5·2/8 = 1.
    std::int64_t SourceX(std::int32_t X) const {
        return Source.Left + (2 * (std::int64_t{X} - Dest.Left) + 1) * Source.Width() /
                                 (2 * std::int64_t{Dest.Width()});
    }
    std::int64_t SourceY(std::int32_t Y) const {
        return Source.Top + (2 * (std::int64_t{Y} - Dest.Top) + 1) * Source.Height() /
                                (2 * std::int64_t{Dest.Height()});
    }
};

// False when nothing can be painted from; Visible may still come out empty.
bool PrepareDraw(TDrawMapping& Mapping, const TGXBitmap& Bitmap, const TGXRect& DestRect,
                 const std::optional<TGXRect>& SourceRect, const std::optional<TGXRect>& ClipRect,
                 const std::optional<TGXRect>& Limit) {
    const TGXPixels* pixels = Bitmap.GetPixels();
    const TGXRect source = SourceRect.value_or(Bitmap.GetBounds());
    // Only BGR24 pictures can be painted; an empty destination or source gives false.
    if (!pixels || pixels->Format() != fmtBGR24 || DestRect.IsEmpty() || source.IsEmpty())
        return false;
    Mapping.Pixels = pixels;
    Mapping.Dest = DestRect;
    Mapping.Source = source;
    TGXRect visible = DestRect;
    // Clip and Limit are intersected in turn, and the loop stops once one leaves no overlap. An
    // absent bound leaves visible unchanged.
    for (const std::optional<TGXRect>& bound : {ClipRect, Limit})
        if (bound && !IntersectRect(visible, visible, *bound))
            break;
    Mapping.Visible = visible;
    return true;
}

// The checkerboard square a canvas coordinate lies in, counted from 0 in both directions.
std::int32_t CheckerCell(std::int32_t V) {
    constexpr std::int32_t side = TGXBitmapPainter::kCheckerSide;
    // Floor division, so the squares are the same size on both sides of 0: with side 8, -1 and -8
    // fall in cell -1, and -9 falls in cell -2.
    return V >= 0 ? V / side : (V + 1) / side - 1;
}

} // namespace

bool TGXBitmapPainter::Draw(QPainter& Painter, const TGXBitmap& Bitmap, const TGXRect& DestRect,
                            const std::optional<TGXRect>& SourceRect,
                            const std::optional<TGXRect>& ClipRect) {
    TDrawMapping m;
    if (!PrepareDraw(m, Bitmap, DestRect, SourceRect, ClipRect, std::nullopt))
        return false;
    if (m.Visible.IsEmpty())
        return true;
    // Only the source pixels that the visible part shows, and only those inside the picture.
    const TGXPixels& pixels = *m.Pixels;
    // The source range shown by the first and last visible columns, cut to the picture. A source
    // rectangle that extends outside the picture only loses those parts.
    const std::int64_t left = std::max<std::int64_t>(0, m.SourceX(m.Visible.Left));
    const std::int64_t right =
        std::min<std::int64_t>(pixels.Width(), m.SourceX(m.Visible.Right - 1) + 1);
    const std::int64_t top = std::max<std::int64_t>(0, m.SourceY(m.Visible.Top));
    const std::int64_t bottom =
        std::min<std::int64_t>(pixels.Height(), m.SourceY(m.Visible.Bottom - 1) + 1);
    if (left >= right || top >= bottom)
        return true;

    const std::uint8_t* first =
        pixels.PixelAddress(static_cast<std::int32_t>(left), static_cast<std::int32_t>(top));
    // Points into the picture's own rows using its stride; nothing is copied unless the engine
    // records.
    QImage part(first, static_cast<int>(right - left), static_cast<int>(bottom - top),
                pixels.Stride(), QImage::Format_BGR888);
    // Engines that record (print preview, pictures) keep the image beyond this call.
    if (!Painter.paintEngine() || Painter.paintEngine()->type() != QPaintEngine::Raster)
        part = part.copy();
    const double xScale = static_cast<double>(m.Dest.Width()) / m.Source.Width();
    const double yScale = static_cast<double>(m.Dest.Height()) / m.Source.Height();
    // Maps the chosen source pixels back to destination coordinates. With Dest width 200 over
    // Source width 100 the scale is 2, so source column 10 starts 20 pixels right of Dest.Left.
    const QRectF target(m.Dest.Left + (left - m.Source.Left) * xScale,
                        m.Dest.Top + (top - m.Source.Top) * yScale, (right - left) * xScale,
                        (bottom - top) * yScale);

    Painter.save();
    Painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Scaled edge pixels can stick out past Visible, so the clip is added to any clip the painter
    // already has.
    Painter.setClipRect(QRect(m.Visible.Left, m.Visible.Top, m.Visible.Width(), m.Visible.Height()),
                        Painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    Painter.drawImage(target, part);
    Painter.restore();
    return true;
}

bool TGXBitmapPainter::Draw(const TGXCanvasPixels& Canvas, const TGXBitmap& Bitmap,
                            const TGXRect& DestRect, const std::optional<TGXRect>& SourceRect,
                            const std::optional<TGXRect>& ClipRect, const TGXAlphaPlane* Alpha) {
    TDrawMapping m;
    if (Canvas.Format() != fmtBGR24 || !Canvas.Data() ||
        !PrepareDraw(m, Bitmap, DestRect, SourceRect, ClipRect, Canvas.GetBounds()))
        return false;
    // An opacity plane of another size can't be indexed by source pixel, so the picture is drawn
    // opaque.
    if (Alpha && Alpha->GetBounds() != Bitmap.GetBounds())
        Alpha = nullptr;
    if (m.Visible.IsEmpty())
        return true;
    const TGXPixels& pixels = *m.Pixels;
    // Byte offset of each visible column's source pixel in its row; -1 outside the picture.
    std::vector<std::ptrdiff_t> columns(static_cast<std::size_t>(m.Visible.Width()));
    for (std::int32_t x = m.Visible.Left; x < m.Visible.Right; ++x) {
        const std::int64_t sx = m.SourceX(x);
        columns[static_cast<std::size_t>(x - m.Visible.Left)] =
            sx >= 0 && sx < pixels.Width() ? static_cast<std::ptrdiff_t>(sx) * 3 : -1;
    }
    for (std::int32_t y = m.Visible.Top; y < m.Visible.Bottom; ++y) {
        const std::int64_t sy = m.SourceY(y);
        // Rows whose source lies outside the picture are left untouched on the canvas.
        if (sy < 0 || sy >= pixels.Height())
            continue;
        const std::uint8_t* from = pixels.PixelAddress(0, static_cast<std::int32_t>(sy));
        std::uint8_t* to = Canvas.PixelAddress(m.Visible.Left, y);
        if (Alpha) {
            const std::uint8_t* opacity = Alpha->Row(static_cast<std::int32_t>(sy));
            std::int32_t x = m.Visible.Left;
            for (const std::ptrdiff_t offset : columns) {
                if (offset >= 0) {
                    // offset is the source column times 3, so dividing by 3 gives the column in
                    // the opacity row.
                    const unsigned a = opacity[offset / 3];
                    const unsigned back =
                        ((CheckerCell(x) + CheckerCell(y)) & 1) != 0 ? kCheckerGrey : 255;
                    for (int c = 0; c < 3; ++c)
                        to[c] = static_cast<std::uint8_t>(
                            (from[offset + c] * a + back * (255 - a) + 127) / 255);
                }
                to += 3;
                ++x;
            }
            continue;
        }
        for (const std::ptrdiff_t offset : columns) {
            if (offset >= 0) {
                to[0] = from[offset];
                to[1] = from[offset + 1];
                to[2] = from[offset + 2];
            }
            to += 3;
        }
    }
    return true;
}

bool TGXBitmapPainter::Print(QPrinter& Printer, const TGXBitmap& Bitmap, const TGXRect& Rect) {
    // Draws even when the painter would not, as long as the picture is BGR24 and Rect is not
    // empty.
    const TGXPixels* pixels = Bitmap.GetPixels();
    if (!pixels || pixels->Format() != fmtBGR24 || Rect.IsEmpty())
        return false;
    // A copy: printer engines may hold on to the image after the painter has finished.
    const QImage image = QImage(pixels->Data(), pixels->Width(), pixels->Height(), pixels->Stride(),
                                QImage::Format_BGR888)
                             .copy();
    if (image.isNull())
        return false;
    QPainter painter;
    if (!painter.begin(&Printer))
        return false;
    // Smooth scaling here, unlike the nearest-neighbour Draw, because the printer resolution
    // usually differs from the picture's.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QRect(Rect.Left, Rect.Top, Rect.Width(), Rect.Height()), image);
    // end() finishes the print job, and its result is what the caller gets back.
    return painter.end();
}
