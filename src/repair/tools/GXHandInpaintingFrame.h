#pragma once

#include "app/GXForms.h"

#include <array>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class QToolButton;
class TGXMagnifierBox;

// The options of hand inpainting in the tool panel: the brush size, the magnifier with Cancel,
// Long Defect (hidden unless asked for), Adjustment, and the source's orientation: eight buttons
// (as it is, turned and mirrored) or Auto. The tool connects the controls.
class TGXHandInpaintingFrame : public TGXFrame {
    Q_OBJECT

public:
    // The orientation buttons' names for scripts, by orientation.
    static constexpr std::array<const char*, 8> kReflectionNames = {
        "arNorthSpeedButton",      "arNorthReflexSpeedButton", "arEastSpeedButton",
        "arEastReflexSpeedButton", "arSouthSpeedButton",       "arSouthReflexSpeedButton",
        "arWestSpeedButton",       "arWestReflexSpeedButton"};

    TGXHandInpaintingFrame();

    void Localize() override;

    QLabel* TitleLabel;
    QLabel* SizeLabel;
    QSlider* SizeTrackBar;
    QWidget* ImagePanel;
    TGXMagnifierBox* TargetImage;
    QPushButton* CancelButton;
    QWidget* OptionsPanel;
    QCheckBox* LongDefectCheckBox;
    QWidget* AdjustmentPanel;
    QCheckBox* AdjustmentCheckBox;
    QCheckBox* AntiAliasingCheckBox;
    QWidget* AreaReflectionPanel;
    std::array<QToolButton*, 8> ReflectionButtons{};
    QButtonGroup* ReflectionGroup;
    QCheckBox* AutoReflectionCheckBox;
};
