// BMP, RLE, DIB and every other format Qt reads (GIF, WebP, ...). The fuzzing build has no Qt:
// there these formats are simply unknown.
#include "gxl/imaging/GXPictureCodecs.h"

#if LUMIVEX_QT_CODEC

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <cstring>

namespace GXCodec {
namespace {

// The reader over Data without copying it; Data outlives the reader.
struct TQtReader {
    // Declared in this order so that Bytes exists before Buffer points at it and Buffer before
    // Reader reads from it; destruction runs the other way, so Reader lets go of Buffer before
    // Bytes goes.
    QByteArray Bytes;
    QBuffer Buffer;
    QImageReader Reader;

    explicit TQtReader(TBytes Data)
        : Bytes(QByteArray::fromRawData(reinterpret_cast<const char*>(Data.data()),
                                        static_cast<qsizetype>(Data.size()))),
          Buffer(&Bytes) {
        // The buffer is opened here, before Reader is given it.
        Buffer.open(QIODevice::ReadOnly);
        Reader.setDevice(&Buffer);
        // There is no file name to go by, so Qt chooses the format from the bytes.
        Reader.setDecideFormatFromContent(true);
        // Rows as stored, like the other formats: the orientation stays a metadata item.
        Reader.setAutoTransform(false);
    }
};

// Fills Info from the header alone. A format whose header gives no size leaves Width and Height at
// 0, and DecodeQt then skips its early size check. Resolution starts at 0; ProbeQt takes the
// BMP's, DecodeQt the decoded image's.
TGXCodecResult Header(TQtReader& Qt, TBytes Data, TGXPictureInfo& Info) {
    if (!Qt.Reader.canRead())
        return TGXCodecResult::Fail(TGXCodecStatus::NotAPicture, "not a picture file");
    const QSize size = Qt.Reader.size();
    // Only a BMP signature keeps its own format; everything else Qt reads is gxfOther.
    Info.Format = DetectFormat(Data) == gxfBMP ? gxfBMP : gxfOther;
    Info.Width = size.isValid() ? size.width() : 0;
    Info.Height = size.isValid() ? size.height() : 0;
    Info.XDpi = Info.YDpi = 0;
    return {};
}

} // namespace

// The integer division truncates and the + 1 rounds up, so a picture of exactly GXMaxPicturePixels
// still fits: at 100,000,000 pixels, 400,000,000 bytes / 1,048,576 is 381, and the limit is 382
// MB. The limit applies to every reader created afterwards.
void InitializeQt() {
    // Qt's limit is in megabytes of the decoded picture at 4 bytes a pixel.
    QImageReader::setAllocationLimit(static_cast<int>(GXMaxPicturePixels * 4 / (1 << 20)) + 1);
}

std::vector<std::string> QtReadableExtensions() {
    std::vector<std::string> extensions;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        extensions.push_back(format.toLower().toStdString());
    return extensions;
}

TGXCodecResult ProbeQt(TBytes Data, TGXPictureInfo& Info) {
    TQtReader qt(Data);
    if (TGXCodecResult header = Header(qt, Data, Info); !header)
        return header;
    // A separate Info, so that ProbeBmp changes no field but the resolution taken from it. If
    // ProbeBmp fails, the probe still succeeds, with resolution 0.
    if (Info.Format == gxfBMP) {
        TGXPictureInfo bmp;
        if (ProbeBmp(Data, bmp))
            Info.XDpi = bmp.XDpi, Info.YDpi = bmp.YDpi;
    }
    return {};
}

TGXCodecResult DecodeQt(TBytes Data, TGXPixelBuffer& Pixels, TGXPictureInfo& Info,
                        const TGXDecodeOptions& Options, TGXAlphaPlane* Alpha) {
    TQtReader qt(Data);
    if (TGXCodecResult header = Header(qt, Data, Info); !header)
        return header;
    // A size the header states is checked before Qt allocates anything.
    if (Info.Width > 0 && Info.Height > 0)
        if (TGXCodecResult size = CheckSize(Info.Width, Info.Height, Options); !size)
            return size;
    // A truncated uncompressed BMP is refused before Qt gets to read it.
    if (Info.Format == gxfBMP)
        if (TGXCodecResult complete = CheckBmpData(Data); !complete)
            return complete;
    QImage image;
    if (!qt.Reader.read(&image) || image.isNull())
        return TGXCodecResult::Fail(TGXCodecStatus::Damaged,
                                    "can't read the picture (" +
                                        qt.Reader.errorString().toStdString() + ")");
    // The decoded size replaces the header's, which may have been 0. The size check below then
    // catches a picture whose header stated no size.
    Info.Width = image.width();
    Info.Height = image.height();
    if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0)
        Info.XDpi = image.dotsPerMeterX() * 0.0254, Info.YDpi = image.dotsPerMeterY() * 0.0254;
    if (TGXCodecResult size = CheckSize(Info.Width, Info.Height, Options); !size)
        return size;
    const bool alpha = image.hasAlphaChannel();
    Info.HasAlpha = alpha;
    // 64-bit colour and 16-bit grey hold more than 8 bits a sample.
    Info.BitsPerSample =
        image.depth() > 32 || image.format() == QImage::Format_Grayscale16 ? 16 : 8;
    // Without opacity the caller's plane is neither re-sized nor filled.
    if (!alpha)
        Alpha = nullptr;
    // ARGB32 is not premultiplied, so the colours are straight, as OverWhite and the plane expect.
    // BGR888 has fmtBGR24's byte order, so those rows can be copied whole. A conversion that fails
    // for lack of memory gives a null image.
    image = image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_BGR888);
    if (image.isNull())
        return TGXCodecResult::Fail(TGXCodecStatus::OutOfMemory, "not enough memory");
    if (TGXCodecResult allocated = Allocate(Pixels, Info.Width, Info.Height); !allocated)
        return allocated;
    if (Alpha)
        if (TGXCodecResult allocated = AllocateAlpha(*Alpha, Info.Width, Info.Height); !allocated)
            return allocated;
    for (int y = 0; y < image.height(); ++y) {
        std::uint8_t* out = Pixels.PixelAddress(0, y);
        if (!alpha) {
            // Row by row, because a QImage row may be padded beyond width × 3 bytes.
            std::memcpy(out, image.constScanLine(y), std::size_t(image.width()) * 3);
            continue;
        }
        // A QRgb is read with qRed, qGreen, qBlue and qAlpha, so its byte order in memory does not
        // matter.
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        if (Alpha) {
            std::uint8_t* opacity = Alpha->Row(y);
            for (int x = 0; x < image.width(); ++x, out += 3) {
                out[0] = static_cast<std::uint8_t>(qBlue(in[x]));
                out[1] = static_cast<std::uint8_t>(qGreen(in[x]));
                out[2] = static_cast<std::uint8_t>(qRed(in[x]));
                opacity[x] = static_cast<std::uint8_t>(qAlpha(in[x]));
            }
            continue;
        }
        for (int x = 0; x < image.width(); ++x, out += 3) {
            const unsigned a = static_cast<unsigned>(qAlpha(in[x]));
            out[0] = OverWhite(static_cast<unsigned>(qBlue(in[x])), a);
            out[1] = OverWhite(static_cast<unsigned>(qGreen(in[x])), a);
            out[2] = OverWhite(static_cast<unsigned>(qRed(in[x])), a);
        }
    }
    return {};
}

} // namespace GXCodec

#else

namespace GXCodec {

void InitializeQt() {}

std::vector<std::string> QtReadableExtensions() {
    return {};
}

// Without Qt a BMP header can still be read; any other data is not a picture.
TGXCodecResult ProbeQt(TBytes Data, TGXPictureInfo& Info) {
    if (DetectFormat(Data) == gxfBMP)
        return ProbeBmp(Data, Info);
    return TGXCodecResult::Fail(TGXCodecStatus::NotAPicture, "not a picture file");
}

// Probing first gives a non-BMP NotAPicture, and a BMP Unsupported with its Info filled in.
TGXCodecResult DecodeQt(TBytes Data, TGXPixelBuffer&, TGXPictureInfo& Info, const TGXDecodeOptions&,
                        TGXAlphaPlane*) {
    if (TGXCodecResult header = ProbeQt(Data, Info); !header)
        return header;
    return TGXCodecResult::Fail(TGXCodecStatus::Unsupported, "this build reads no BMP pixels");
}

} // namespace GXCodec

#endif
