#pragma once

#include "gxl/core/GXPixels.h"

#include <QWidget>

// The magnifier of the inpainting tools: a square picture shown enlarged in its box, in whole
// pixels, centred.
class TGXMagnifierBox : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSide = 240;

    explicit TGXMagnifierBox(QWidget* Parent = nullptr);

    // The picture shown; the box repaints.
    TGXPixelBuffer& Picture() { return FPicture; }
    void PictureChanged() { update(); }

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    TGXPixelBuffer FPicture;
};
