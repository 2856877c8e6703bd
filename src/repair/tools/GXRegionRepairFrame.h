#pragma once

#include "app/GXForms.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;

// Region repair's options: how the region is marked (a brush of a size, or a loop drawn
// round it), what the buttons do, Repair and Clear, and the progress of a long repair.
class TGXRegionRepairFrame : public TGXFrame {
    Q_OBJECT

public:
    TGXRegionRepairFrame();

    void Localize() override;

    QLabel* TitleLabel;
    QRadioButton* BrushRadio;
    QRadioButton* LassoRadio;
    QLabel* SizeLabel;
    QSlider* SizeTrackBar;
    QLabel* HintLabel;
    QPushButton* RepairButton;
    QPushButton* ClearButton;
    QLabel* ProgressLabel;
    QProgressBar* ProgressBar;
};
