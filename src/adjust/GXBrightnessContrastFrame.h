#pragma once

#include "app/GXForms.h"

class QLabel;
class QPushButton;
class QSlider;
class QToolButton;

// The brightness and contrast panel: Auto Correction, and (with the options) the two sliders,
// each with its value beside it, and OK and Cancel.
class TGXBrightnessContrastFrame : public TGXFrame {
    Q_OBJECT

public:
    TGXBrightnessContrastFrame();
    void Localize() override;
    void SetOptionsShown(bool Value);
    // The numbers beside the sliders show the sliders' values (also set with their signals
    // blocked).
    void ShowNumbers();

    QLabel* TitleLabel;
    QPushButton* AutoCorrectionButton;
    QLabel* BrightnessLabel;
    QSlider* BrightnessTrackBar;
    QLabel* BrightnessValueLabel;
    QLabel* ContrastLabel;
    QSlider* ContrastTrackBar;
    QLabel* ContrastValueLabel;
    QWidget* OkPanel;
    QPushButton* OkButton;
    QPushButton* CancelButton;
    QToolButton* ShowOptions;

private:
    QWidget* FBrightnessRow;
    QWidget* FContrastRow;
    bool FOptionsShown = false;
};
