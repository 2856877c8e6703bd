/*
 * Paints the picture enlarged by the largest factor that keeps its proportions, centred on a dark
 * grey ground, with smoothing off so its pixels stay sharp.
 */
#include "repair/tools/GXMagnifierBox.h"

#include <QImage>
#include <QPainter>
#include <algorithm>

TGXMagnifierBox::TGXMagnifierBox(QWidget* Parent) : QWidget(Parent) {
    setFixedSize(kSide, kSide);
}

void TGXMagnifierBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(64, 64, 64));
    // A picture with no data or no size leaves just the grey square.
    if (!FPicture.Data() || FPicture.Width() < 1 || FPicture.Height() < 1)
        return;
    const QImage image(FPicture.Data(), FPicture.Width(), FPicture.Height(), FPicture.Stride(),
                       QImage::Format_BGR888);
    // Stretched proportionally, every picture pixel a square of screen pixels.
    const double scale =
        std::min(double(width()) / FPicture.Width(), double(height()) / FPicture.Height());
    // A 60 by 40 picture gives scale min(4, 6) = 4, shown 240 by 160 and placed 40 pixels down.
    const QSize shown(int(FPicture.Width() * scale), int(FPicture.Height() * scale));
    const QRect target(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2),
                       shown);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, image);
}
