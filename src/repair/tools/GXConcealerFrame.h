#pragma once

#include "repair/tools/GXBrushFrame.h"

class QCheckBox;
class QRadioButton;

// The concealer's options: the soft brush's, the colour (a swatch to double-click, or Auto) and
// the mode: Normal, Color or Luminosity. Without the options only the title, the swatch with its
// note, the size and the link show.
class TGXConcealerFrame : public TGXBrushFrame {
    Q_OBJECT

public:
    TGXConcealerFrame();

    void Localize() override;
    void SetOptionsShown(bool Value) override;

    QWidget* ColorPanel;
    TGXPaintBox* ColorPaintBox;
    QLabel* ColorNoteLabel;
    QCheckBox* AutoColorCheckBox;
    QLabel* ModeLabel;
    QRadioButton* NormalModeRadioButton;
    QRadioButton* ColorModeRadioButton;
    QRadioButton* LuminosityModeRadioButton;
};
