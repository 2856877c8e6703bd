#pragma once

#include "app/GXForms.h"

class QLabel;
class QPushButton;
class QSlider;
class QToolButton;

// The brightness and contrast panel: Auto Correction, and (with the options) the two sliders
// with OK and Cancel.
class TGXBrightnessContrastFrame : public TGXFrame {
    Q_OBJECT

public:
    TGXBrightnessContrastFrame();
    void Localize() override;
    void SetOptionsShown(bool Value);

    QLabel* TitleLabel;
    QPushButton* AutoCorrectionButton;
    QLabel* BrightnessLabel;
    QSlider* BrightnessTrackBar;
    QLabel* ContrastLabel;
    QSlider* ContrastTrackBar;
    QWidget* OkPanel;
    QPushButton* OkButton;
    QPushButton* CancelButton;
    QToolButton* ShowOptions;

private:
    bool FOptionsShown = false;
};
