#pragma once

#include "gxl/core/GXColors.h"
#include "gxl/core/GXProgress.h"
#include "gxl/core/GXTypes.h"

#include <QElapsedTimer>
#include <QString>

class QLabel;
class QProgressBar;
class QStatusBar;

// The status bar fields of the picture: the pointer's image position (X, Y) and the colour there
// (R, G, B) while it is over the picture, the picture's size (W, H) and the zoom. Every value
// stands in a panel of one style after its label.
class TGXStatusPanels {
public:
    explicit TGXStatusPanels(QStatusBar& Bar);

    void SetSize(std::int32_t Width, std::int32_t Height);
    void SetPointer(const TGXPoint& Point, const TBGRPixel& Colour);
    // The pointer left the picture: its position and colour are not shown any more.
    void ClearPointer();
    // View pixels per image pixel as a fraction, shown as a percentage.
    void SetZoom(std::int32_t Numerator, std::int32_t Denominator);
    // No picture: every field empty.
    void Clear();

    // "6.3%" below ten per cent, "33%" above.
    static QString ZoomText(std::int32_t Numerator, std::int32_t Denominator);

    QLabel* X = nullptr;
    QLabel* Y = nullptr;
    QLabel* W = nullptr;
    QLabel* H = nullptr;
    QLabel* R = nullptr;
    QLabel* G = nullptr;
    QLabel* B = nullptr;
    QLabel* Zoom = nullptr;
    QProgressBar* Progress = nullptr; // shown while a long load or save runs
};

// Shows how far a load or save has come in the status bar, once it has taken half a second: a
// quick one shows nothing. The work runs on the user-interface thread, so the bar is painted at
// once rather than when the events are next handled.
class TGXStatusProgress : public IGXProgressDisplay {
public:
    explicit TGXStatusProgress(QProgressBar& Bar) : FBar(Bar) {}

    void Begin() override;
    void Show(double Fraction) override;
    void End() override;

    static constexpr int kDelayMs = 500;
    static constexpr int kSteps = 1000;

private:
    QProgressBar& FBar;
    QElapsedTimer FTimer;
    int FShown = -1;
};
