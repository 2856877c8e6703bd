#pragma once

#include "gxl/core/GXColors.h"
#include "gxl/core/GXTypes.h"

class QLabel;
class QStatusBar;

// The status bar fields of the picture: the pointer's image position (X, Y) and the colour there
// (R, G, B), and the picture's size (W, H).
class TGXStatusPanels {
public:
    explicit TGXStatusPanels(QStatusBar& Bar);

    void SetSize(std::int32_t Width, std::int32_t Height);
    void SetPointer(const TGXPoint& Point, const TBGRPixel& Colour);

    QLabel* X = nullptr;
    QLabel* Y = nullptr;
    QLabel* W = nullptr;
    QLabel* H = nullptr;
    QLabel* R = nullptr;
    QLabel* G = nullptr;
    QLabel* B = nullptr;
};
