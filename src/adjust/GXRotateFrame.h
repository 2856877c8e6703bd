#pragma once

#include "app/GXForms.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSlider;
class QRadioButton;
class QToolButton;
class TGXPaintBox;

// The rotation tool's panel: four buttons that turn or mirror at once, or (with the options) a
// preview of the picture with the operation chosen by radio buttons, and a button to carry it
// out. Below them, straightening by a small angle: a field and a slider, a button to draw a line
// along the horizon instead, whether the cut keeps the picture's proportions or the canvas is
// kept (its corners filled), and a button that straightens.
class TGXRotateFrame : public TGXFrame {
    Q_OBJECT

public:
    static constexpr int kViewWidth = 176;
    static constexpr int kViewHeight = 150;

    TGXRotateFrame();
    void Localize() override;
    void SetOptionsShown(bool Value);

    QLabel* TitleLabel;
    QWidget* PreviewControl;
    TGXPaintBox* ThumbnailView;
    QRadioButton* RotateRightRadioButton;
    QRadioButton* RotateLeftRadioButton;
    QRadioButton* FlipHorizontalRadioButton;
    QRadioButton* FlipVerticalRadioButton;
    QPushButton* RotateButton;
    QPushButton* RotateRightButton;
    QPushButton* RotateLeftButton;
    QPushButton* FlipHorizontalButton;
    QPushButton* FlipVerticalButton;
    QToolButton* ShowOptions;
    QToolButton* DemoLink;
    // Beside it on one row, the angle field and its slider.
    QLabel* StraightenLabel;
    QDoubleSpinBox* AngleEdit;
    // Tenths of a degree.
    QSlider* AngleSlider;
    QPushButton* HorizonButton;
    QCheckBox* KeepProportionsCheckBox;
    QCheckBox* FillCornersCheckBox;
    QPushButton* StraightenButton;
    QPushButton* ResetAngleButton;

private:
    bool FOptionsShown = false;
};
