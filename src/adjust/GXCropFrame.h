#pragma once

#include "app/GXForms.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QToolButton;

// The crop tool's panel: what to do, the proportion the rectangle keeps and its size in
// pixels, and OK and Cancel for the rectangle drawn.
class TGXCropFrame : public TGXFrame {
    Q_OBJECT

public:
    TGXCropFrame();
    void Localize() override;

    QLabel* TitleLabel;
    QLabel* DescriptionLabel;
    QLabel* RatioLabel;
    // Each item's data is the ratio as a QSize (0 × 0 free, -1 × -1 the picture's own).
    QComboBox* RatioBox;
    QLabel* WidthLabel;
    QSpinBox* WidthEdit;
    QLabel* HeightLabel;
    QSpinBox* HeightEdit;
    QPushButton* CropButton;
    QPushButton* CancelButton;
};
