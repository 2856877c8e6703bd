/*
 * Keeps the indexed icons of menus and toolbars in a vector that only grows, so an index returned
 * by Add or AddGlyph stays valid. AddGlyph finds a glyph resource as the first of .svg, .png or
 * .bmp that exists. An SVG glyph is handed to GXGlyphIcon so it follows the palette's darkness; a
 * bitmap is loaded once, gets colour-key transparency when it has no alpha channel, and may take a
 * "Disabled" file as its disabled mode. DefaultGlyphNames reads the names of the common glyphs
 * from a resource list.
 */
#include "app/GXImageList.h"

#include "app/GXGlyph.h"

#include <QBitmap>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace {

// Pre-rendered sizes, used only for a disabled SVG that accompanies a bitmap glyph, since a normal
// SVG goes through GXGlyphIcon instead.
constexpr int kGlyphSizes[] = {16, 24, 32, 48};

QString GlyphPath(const QString& Name) {
    // The order is a priority: when both Name.svg and Name.png exist, the SVG is taken.
    for (const char* extension : {".svg", ".png", ".bmp"}) {
        const QString path = QStringLiteral(":/glyphs/") + Name + QLatin1String(extension);
        if (QFile::exists(path))
            return path;
    }
    return {};
}

QPixmap RenderSvg(QSvgRenderer& Renderer, int Size) {
    QImage image(Size, Size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Without a target rectangle the renderer scales the SVG to fill the whole Size by Size image.
    Renderer.render(&painter);
    painter.end();
    return QPixmap::fromImage(image);
}

// A bitmap without transparency gets the colour of its top-left pixel as transparent colour.
QPixmap LoadBitmapGlyph(const QString& Path) {
    QImage image(Path);
    if (image.isNull())
        return {};
    if (!image.hasAlphaChannel()) {
        // The top-left pixel is the key: every pixel of exactly that colour, anywhere in the
        // image, becomes fully transparent.
        const QRgb key = image.pixel(0, 0);
        // Converted first so that each scan line holds 32-bit QRgb values that can be compared
        // with the key.
        image = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (line[x] == key)
                    line[x] = qRgba(0, 0, 0, 0);
        }
    }
    return QPixmap::fromImage(image);
}

// Adds the glyph at Path to Icon in Mode; false when it can't be loaded.
bool AddGlyphFile(QIcon& Icon, const QString& Path, QIcon::Mode Mode) {
    // A case-sensitive suffix test, matching the lower-case extensions GlyphPath tries.
    if (Path.endsWith(QLatin1String(".svg"))) {
        QSvgRenderer renderer(Path);
        if (!renderer.isValid())
            return false;
        for (int size : kGlyphSizes)
            Icon.addPixmap(RenderSvg(renderer, size), Mode);
        return true;
    }
    const QPixmap pixmap = LoadBitmapGlyph(Path);
    if (pixmap.isNull())
        return false;
    Icon.addPixmap(pixmap, Mode);
    return true;
}

} // namespace

QIcon TGXImageList::Icon(int Index) const {
    if (Index < 0 || Index >= Count())
        return {};
    return FIcons[static_cast<std::size_t>(Index)];
}

int TGXImageList::Add(const QIcon& Icon) {
    FIcons.push_back(Icon);
    // The new icon is the last one, so its index is Count() - 1.
    return Count() - 1;
}

int TGXImageList::AddGlyph(const QString& Name) {
    // Empty when no extension matched, which the bitmap branch below turns into -1.
    const QString path = GlyphPath(Name);
    // An SVG glyph is drawn at the size asked for, in the palette's shade.
    if (path.endsWith(QLatin1String(".svg"))) {
        const QIcon glyph = GXGlyphIcon(Name);
        return glyph.isNull() ? -1 : Add(glyph);
    }
    QIcon icon;
    if (path.isEmpty() || !AddGlyphFile(icon, path, QIcon::Normal))
        return -1;
    const QString disabledPath = GlyphPath(Name + QLatin1String("Disabled"));
    // A disabled file that fails to load is ignored; the glyph keeps the look Qt derives from the
    // normal pixmap.
    if (!disabledPath.isEmpty())
        AddGlyphFile(icon, disabledPath, QIcon::Disabled);
    return Add(icon);
}

QStringList TGXImageList::DefaultGlyphNames() {
    QFile list(QStringLiteral(":/glyphs/DefaultImages.txt"));
    QStringList names;
    if (!list.open(QIODevice::ReadOnly))
        return names;
    for (const QByteArray& line : list.readAll().split('\n')) {
        // Lines are "index name" or just "name".
        const QList<QByteArray> parts = line.trimmed().split(' ');
        // "3 Open" and "Open" both give "Open"; a blank line splits into one empty part and is
        // skipped.
        if (!parts.isEmpty() && !parts.last().isEmpty())
            names << QString::fromLatin1(parts.last());
    }
    return names;
}
