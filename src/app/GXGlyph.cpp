/*
 * Builds icons from SVG glyph resources that are rendered when drawn, at whatever size is asked
 * for. GXGlyphIcon reads a glyph's SVG and its optional "Disabled" SVG, rejects an SVG that does
 * not parse, and wraps both in a TGlyphEngine that Qt calls to paint the icon. Each rendering
 * picks the disabled SVG or greys the normal one, passes the SVG through GXGlyphForDarkBackground
 * while the palette is dark, and caches the pixmap in QPixmapCache. The cache key holds name,
 * side, mode and palette darkness, so switching the palette misses the cache instead of reusing
 * pixmaps drawn for the other shade.
 */
#include "app/GXGlyph.h"

#include "app/core/GXColorContrast.h"

#include <QApplication>
#include <QFile>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <algorithm>

namespace {

// An empty array stands for a missing or unreadable resource; callers take empty as "no such
// glyph".
QByteArray ReadGlyph(const QString& Name) {
    QFile file(QStringLiteral(":/glyphs/") + Name + QStringLiteral(".svg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray DarkVersion(const QByteArray& Svg) {
    return QByteArray::fromStdString(GXGlyphForDarkBackground(Svg.toStdString()));
}

// Renders the glyph at the size asked for, in the palette's shade, when it is drawn.
class TGlyphEngine : public QIconEngine {
public:
    // Disabled may be empty, in which case the disabled look is produced by greying the normal
    // rendering.
    TGlyphEngine(const QString& Name, const QByteArray& Normal, const QByteArray& Disabled)
        : FName(Name), FNormal(Normal), FDisabled(Disabled) {}

    QIconEngine* clone() const override { return new TGlyphEngine(*this); }
    QString key() const override { return QStringLiteral("GXGlyph"); }
    QString iconName() override { return FName; }
    bool isNull() override { return FNormal.isEmpty(); }
    // Only the sizes reported to callers that ask; pixmap and paint render any square size.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        return {{16, 16}, {24, 24}, {32, 32}, {48, 48}};
    }
    // The icon is square, so a 32x24 request becomes 24x24.
    QSize actualSize(const QSize& Size, QIcon::Mode, QIcon::State) override {
        const int side = std::min(Size.width(), Size.height());
        return {side, side};
    }

    QPixmap pixmap(const QSize& Size, QIcon::Mode Mode, QIcon::State) override {
        const int side = std::min(Size.width(), Size.height());
        if (side <= 0)
            return {};
        const bool dark = GXDarkPalette();
        // Mode is an int in the cache key, so the disabled rendering and the normal one never
        // share an entry; State is ignored throughout.
        const bool ownDisabled = Mode == QIcon::Disabled && !FDisabled.isEmpty();
        const QString cacheKey = QStringLiteral("gxglyph:%1:%2:%3:%4")
                                     .arg(FName)
                                     .arg(side)
                                     .arg(static_cast<int>(Mode))
                                     .arg(dark ? 1 : 0);
        QPixmap pixmap;
        if (QPixmapCache::find(cacheKey, &pixmap))
            return pixmap;
        const QByteArray& svg = ownDisabled ? FDisabled : FNormal;
        // The dark conversion runs on every cache miss, never on a hit.
        QSvgRenderer renderer(dark ? DarkVersion(svg) : svg);
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The painter is scoped so it ends before the image is turned into a pixmap.
            QPainter painter(&image);
            renderer.render(&painter, QRectF(0, 0, side, side));
        }
        pixmap = QPixmap::fromImage(image);
        // Greyed as the style greys any icon, unless the glyph has a disabled look of its own.
        if (Mode == QIcon::Disabled && !ownDisabled)
            if (const QStyle* style = QApplication::style()) {
                QStyleOption option;
                option.palette = QGuiApplication::palette();
                // The style's own greying, given the application palette, so these glyphs match
                // other disabled icons.
                pixmap = style->generatedIconPixmap(QIcon::Disabled, pixmap, &option);
            }
        // The pixmap is returned even when the cache declines to keep it.
        QPixmapCache::insert(cacheKey, pixmap);
        return pixmap;
    }

    void paint(QPainter* Painter, const QRect& Rect, QIcon::Mode Mode,
               QIcon::State State) override {
        // Asks for device pixels: a 20x20 rect at ratio 2 renders a 40x40 pixmap, which
        // setDevicePixelRatio then draws at 20 logical pixels.
        const qreal ratio = Painter->device() ? Painter->device()->devicePixelRatioF() : 1.0;
        const int side = std::min(Rect.width(), Rect.height());
        QPixmap picture = pixmap(QSize(side, side) * ratio, Mode, State);
        picture.setDevicePixelRatio(ratio);
        // Centres the square in a non-square rect: a 30x20 rect gives side 20 and a horizontal
        // offset of 5.
        const QRect target(Rect.x() + (Rect.width() - side) / 2,
                           Rect.y() + (Rect.height() - side) / 2, side, side);
        Painter->drawPixmap(target, picture);
    }

private:
    QString FName;
    QByteArray FNormal, FDisabled;
};

} // namespace

QIcon GXGlyphIcon(const QString& Name) {
    const QByteArray normal = ReadGlyph(Name);
    // Checked here once, so the engine can assume the normal SVG parses.
    if (normal.isEmpty() || !QSvgRenderer(normal).isValid())
        return {};
    return QIcon(new TGlyphEngine(Name, normal, ReadGlyph(Name + QStringLiteral("Disabled"))));
}

bool GXDarkPalette() {
    // The mask keeps the red, green and blue channels and drops alpha before the darkness test.
    return GXIsDarkColor(QGuiApplication::palette().color(QPalette::Window).rgb() & 0xFFFFFF);
}
