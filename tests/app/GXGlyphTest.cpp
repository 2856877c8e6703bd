// Glyphs drawn for the palette: a light outline on a dark one, the usual grey on a light one.
#include "app/GXGlyph.h"

#include "app/core/GXColorContrast.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

// How many pixels of Image have nearly the colour Rgb.
int PixelsNear(const QImage& Image, std::uint32_t Rgb) {
    // Forcing alpha to 0xFF lets callers pass a plain 0xRRGGBB constant such as kGlyphOutline and
    // compare against a fully opaque colour.
    const QColor wanted(QRgb(0xFF000000u | Rgb));
    int count = 0;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x) {
            const QColor c = Image.pixelColor(x, y);
            // A pixel counts only if it is fully opaque and each channel differs by at most 7, so
            // anti-aliased edge pixels that are partly transparent are left out.
            count += c.alpha() == 255 && std::abs(c.red() - wanted.red()) < 8 &&
                     std::abs(c.green() - wanted.green()) < 8 &&
                     std::abs(c.blue() - wanted.blue()) < 8;
        }
    return count;
}

// Each test changes the application-wide palette; FSaved captures it when the fixture is
// constructed and TearDown puts it back, so later tests start from the original.
class GXGlyph : public testing::Test {
protected:
    void TearDown() override { QApplication::setPalette(FSaved); }
    static void SetWindowColor(const QColor& Color) {
        QPalette palette = QApplication::palette();
        palette.setColor(QPalette::Window, Color);
        QApplication::setPalette(palette);
    }
    QPalette FSaved = QApplication::palette();
};

TEST_F(GXGlyph, TheOutlineFollowsThePalettesShade) {
    const QIcon icon = GXGlyphIcon(QStringLiteral("Print"));
    ASSERT_FALSE(icon.isNull());
    struct TCase {
        QColor Window;
        bool Dark;
    };
    // Two cases per shade, a typical window colour and an extreme one; GXDarkPalette must agree
    // with Dark before the pixels are judged.
    for (const TCase& c :
         {TCase{QColor(0xEF, 0xEF, 0xEF), false}, TCase{QColor(0x35, 0x35, 0x35), true},
          TCase{QColor(Qt::white), false}, TCase{QColor(Qt::black), true}}) {
        SetWindowColor(c.Window);
        EXPECT_EQ(GXDarkPalette(), c.Dark) << c.Window.name().toStdString();
        // The same icon, drawn again when the palette changes.
        const QImage image = icon.pixmap(48, 48).toImage();
        ASSERT_EQ(image.size(), QSize(48, 48));
        // Both colours are counted and the other must be zero, so the outline is shown to be
        // swapped rather than drawn twice; the threshold of 20 asks for a real outline, not a few
        // stray pixels.
        const int light = PixelsNear(image, kGlyphOutlineOnDark);
        const int grey = PixelsNear(image, kGlyphOutline);
        if (c.Dark) {
            EXPECT_GT(light, 20) << c.Window.name().toStdString();
            EXPECT_EQ(grey, 0) << c.Window.name().toStdString();
        } else {
            EXPECT_GT(grey, 20) << c.Window.name().toStdString();
            EXPECT_EQ(light, 0) << c.Window.name().toStdString();
        }
    }
}

TEST_F(GXGlyph, ScalesToTheSizeAskedAndGreysWhenDisabled) {
    const QIcon icon = GXGlyphIcon(QStringLiteral("Open"));
    // Each side comes back at exactly that size, whether smaller or larger than the 48 used above.
    for (const int side : {16, 24, 40, 96}) {
        const QPixmap pixmap = icon.pixmap(side, side);
        EXPECT_EQ(pixmap.size(), QSize(side, side));
    }
    // Fine screens get their own pixels.
    const QPixmap fine = icon.pixmap(QSize(24, 24), 2.0);
    // At a device pixel ratio of 2.0 a 24x24 request yields 48x48 device pixels, tagged with that
    // ratio.
    EXPECT_EQ(fine.size(), QSize(48, 48));
    EXPECT_EQ(fine.devicePixelRatio(), 2.0);
    // The disabled mode must render differently from the normal mode.
    EXPECT_NE(icon.pixmap(24, 24, QIcon::Disabled).toImage(), icon.pixmap(24, 24).toImage());
    EXPECT_TRUE(GXGlyphIcon(QStringLiteral("NoSuchGlyph")).isNull());
}

} // namespace
