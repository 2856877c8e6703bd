#pragma once

#include "app/GXForms.h"

class QCheckBox;
class QLabel;
class QSlider;

// The scratch eraser's options: the brush size, how much texture counts as background, and
// Trial Mode. Cumulative Effect and Only Show are kept for scripts, out of sight.
class TGXScratchEraserFrame : public TGXFrame {
    Q_OBJECT

public:
    TGXScratchEraserFrame();

    void Localize() override;

    QLabel* TitleLabel;
    QLabel* SizeLabel;
    QSlider* SizeTrackBar;
    QLabel* BackgroundNoiseLabel;
    QSlider* BackgroundNoiseTrackBar;
    QCheckBox* TrialModeCheckBox;
    QCheckBox* CumulativeEffectCheckBox;
    QCheckBox* OnlyShowCheckBox;
};
