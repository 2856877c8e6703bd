#pragma once

#include "app/GXForms.h"

class QLabel;
class QPushButton;
class QToolButton;

// The crop tool's panel: what to do, and OK and Cancel for the rectangle drawn.
class TGXCropFrame : public TGXFrame {
    Q_OBJECT

public:
    TGXCropFrame();
    void Localize() override;

    QLabel* TitleLabel;
    QLabel* DescriptionLabel;
    QPushButton* CropButton;
    QPushButton* CancelButton;
};
