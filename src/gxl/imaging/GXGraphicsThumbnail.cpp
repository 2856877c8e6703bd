/*
 * Fits pictures into a box and scales 24-bit BGR pixels to the fitted size by averaging areas.
 * MakeThumbnail probes the header for the picture's size and computes the fit with GXFitRect. It
 * then decodes with that fit as the minimum size, so the decoder may pick a smaller scale, and
 * Scaled brings the result to the exact fit. Create does the same for pixels already in memory.
 * Draw centres the finished pixels in a box.
 */
#include "gxl/imaging/GXGraphicsThumbnail.h"

#include "gxl/imaging/GXGPUtils.h"

#include <algorithm>
#include <vector>

namespace {

// Each thumbnail pixel is the mean of the source pixels it covers (at least one): smooth when
// shrinking, nearest neighbour when enlarging.
void ScaleByArea(const TGXPixels& Source, TGXPixels& Target) {
    const std::int64_t sw = Source.Width(), sh = Source.Height();
    const std::int64_t tw = Target.Width(), th = Target.Height();
    const auto span = [](std::int64_t I, std::int64_t From, std::int64_t To) {
        const std::int64_t first = I * From / To;
        const std::int64_t last = std::max(first + 1, (I + 1) * From / To);
        return std::pair<std::int32_t, std::int32_t>(static_cast<std::int32_t>(first),
                                                     static_cast<std::int32_t>(last));
    };
    // The column ranges are the same for every row, so they are worked out once.
    std::vector<std::pair<std::int32_t, std::int32_t>> columns(static_cast<std::size_t>(tw));
    for (std::int64_t x = 0; x < tw; ++x)
        columns[static_cast<std::size_t>(x)] = span(x, sw, tw);
    // Holds one running sum per channel for each target column of the current target row, three
    // per column.
    std::vector<std::uint64_t> sums(static_cast<std::size_t>(tw) * 3);
    for (std::int64_t y = 0; y < th; ++y) {
        const auto [top, bottom] = span(y, sh, th);
        // Cleared for each target row, because the sums cover only the source rows of that row.
        std::fill(sums.begin(), sums.end(), 0);
        for (std::int32_t sy = top; sy < bottom; ++sy) {
            const std::uint8_t* row = Source.PixelAddress(Source.Left(), Source.Top() + sy);
            for (std::size_t x = 0; x < columns.size(); ++x)
                for (std::int32_t sx = columns[x].first; sx < columns[x].second; ++sx) {
                    // Three bytes per pixel, which holds because both Create and Scaled work only
                    // with BGR24.
                    const std::uint8_t* pixel = row + std::ptrdiff_t{sx} * 3;
                    sums[x * 3] += pixel[0];
                    sums[x * 3 + 1] += pixel[1];
                    sums[x * 3 + 2] += pixel[2];
                }
        }
        std::uint8_t* out =
            Target.PixelAddress(Target.Left(), Target.Top() + static_cast<std::int32_t>(y));
        for (std::size_t x = 0; x < columns.size(); ++x) {
            // The number of source pixels in the block. It is at least 1, because every range has
            // at least one index.
            const std::uint64_t count =
                std::uint64_t(columns[x].second - columns[x].first) * std::uint64_t(bottom - top);
            for (int c = 0; c < 3; ++c)
                out[x * 3 + c] = static_cast<std::uint8_t>((sums[x * 3 + c] + count / 2) / count);
        }
    }
}

} // namespace

TGXRect GXFitRect(std::int32_t Width, std::int32_t Height, const TGXRect& Box) {
    // Widths and heights below 1 count as 1, so the divisions below never divide by zero.
    const std::int64_t w = std::max(Width, 1), h = std::max(Height, 1);
    const std::int64_t boxWidth = Box.Width(), boxHeight = Box.Height();
    // Compared as boxHeight / h > boxWidth / w, without rounding.
    if (boxHeight * w > boxWidth * h) {
        const auto height = static_cast<std::int32_t>(h * boxWidth / w);
        const std::int32_t top = Box.Top + ((Box.Height() - height) >> 1);
        return {Box.Left, top, Box.Right, top + height};
    }
    const auto width = static_cast<std::int32_t>(w * boxHeight / h);
    const std::int32_t left = Box.Left + ((Box.Width() - width) >> 1);
    return {left, Box.Top, left + width, Box.Bottom};
}

std::unique_ptr<TGXGraphicsThumbnail> TGXGraphicsThumbnail::Create(const TGXPixels& Image,
                                                                   std::int32_t BoxWidth,
                                                                   std::int32_t BoxHeight) {
    // Refuses anything other than BGR24 with data and a positive size. ScaleByArea reads three
    // bytes per pixel.
    if (Image.Format() != fmtBGR24 || !Image.Data() || Image.Width() <= 0 || Image.Height() <= 0)
        return nullptr;
    // The box starts at 0,0, so only the size of the fit is used.
    const TGXRect fit = GXFitRect(Image.Width(), Image.Height(), {0, 0, BoxWidth, BoxHeight});
    return Scaled(Image, fit.Width(), fit.Height());
}

std::unique_ptr<TGXGraphicsThumbnail>
TGXGraphicsThumbnail::Scaled(const TGXPixels& Image, std::int32_t Width, std::int32_t Height) {
    // The fit can round down to nothing. A 1000 × 1 picture in a 100 × 100 box gets a height of
    // 1*100/1000 = 0, and this returns null.
    if (Width <= 0 || Height <= 0)
        return nullptr;
    std::unique_ptr<TGXGraphicsThumbnail> thumbnail(new TGXGraphicsThumbnail);
    // Returns null when the pixel buffer can't be set up.
    if (!thumbnail->FPixels.SetFormatAndBounds(fmtBGR24, {0, 0, Width, Height}))
        return nullptr;
    ScaleByArea(Image, thumbnail->FPixels);
    return thumbnail;
}

bool TGXGraphicsThumbnail::Draw(TGXPixels& Canvas, const TGXRect& Box, TGXRect& DrawnRect) const {
    // Centres on the box's midpoint with integer division, so an odd leftover pixel goes to the
    // right or bottom.
    const std::int32_t left = (Box.Left + Box.Right) / 2 - Width() / 2;
    const std::int32_t top = (Box.Top + Box.Bottom) / 2 - Height() / 2;
    DrawnRect = TGXRect::FromSize(left, top, Width(), Height());
    Canvas.CopyRect(left, top, FPixels, FPixels.GetBounds());
    return true;
}

bool MakeThumbnail(const std::string& FileName, std::int32_t BoxWidth, std::int32_t BoxHeight,
                   std::unique_ptr<TGXGraphicsThumbnail>& Thumbnail) {
    std::vector<std::uint8_t> data;
    // Returns false without touching Thumbnail if the file can't be read.
    return GXReadPictureFile(FileName, data) && MakeThumbnail(data, BoxWidth, BoxHeight, Thumbnail);
}

// Thumbnail is replaced only on success. Every failure leaves the caller's pointer as it was.
bool MakeThumbnail(std::span<const std::uint8_t> Data, std::int32_t BoxWidth,
                   std::int32_t BoxHeight, std::unique_ptr<TGXGraphicsThumbnail>& Thumbnail) {
    TGXPictureInfo info;
    if (!GXProbePicture(Data, info))
        return false;
    // The fit comes from the header's size, before any pixels are decoded.
    const TGXRect fit = GXFitRect(info.Width, info.Height, {0, 0, BoxWidth, BoxHeight});
    // An empty fit, such as a box of size 0, means there is nothing to draw, so the picture is
    // never decoded.
    if (fit.IsEmpty())
        return false;
    TGXDecodeOptions options;
    // Tells the decoder the smallest size it may decode to, so it can work at a reduced scale that
    // still covers the fit.
    options.MinWidth = fit.Width();
    options.MinHeight = fit.Height();
    TGXPixelBuffer pixels;
    if (!GXDecodePicture(Data, pixels, nullptr, options))
        return false;
    // The fit of the file's own size: a scaled decode may round its size differently.
    std::unique_ptr<TGXGraphicsThumbnail> thumbnail =
        TGXGraphicsThumbnail::Scaled(pixels, fit.Width(), fit.Height());
    if (!thumbnail)
        return false;
    Thumbnail = std::move(thumbnail);
    return true;
}
