#pragma once

#include "app/GXForms.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QToolButton;

// The resize tool's panel: the new width and height, whether they keep the proportions, and
// OK and Cancel; Return in a size field says the size is entered.
class TGXResizeFrame : public TGXFrame {
    Q_OBJECT

public:
    TGXResizeFrame();
    void Localize() override;

    QLabel* TitleLabel;
    QLabel* NewSizeLabel;
    QLabel* WidthLabel;
    QSpinBox* WidthEdit;
    QLabel* HeightLabel;
    QSpinBox* HeightEdit;
    QCheckBox* ConstrainProportionsCheckBox;
    QPushButton* OkButton;
    QPushButton* CancelButton;
    QToolButton* DemoLink;

signals:
    // Return or Enter in the width or height field, after the field took what was typed.
    void SizeEntered();
};
