#pragma once

#include "app/GXForms.h"

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QSlider;
class QToolButton;
class TGXCandidateGrid;
class TGXMagnifierBox;

// The options of one-click inpainting in the tool panel: the brush size, the bad-region brush,
// the magnifier, and the candidates of the last click (index, previous and next, delete, OK and
// Cancel, and a grid of thumbnails, hidden unless asked for). The tool connects the controls.
class TGXInpaintingFrame : public TGXFrame {
    Q_OBJECT

public:
    TGXInpaintingFrame();

    void Localize() override;

    QLabel* TitleLabel;
    QLabel* SizeLabel;
    QSlider* SizeTrackBar;
    QCheckBox* SelectBadCheckBox;
    QPushButton* ClearBadButton;
    TGXMagnifierBox* TargetImage;
    QSlider* IndexTrackBar;
    QAction* PreviousAction;
    QAction* NextAction;
    QAction* DeleteAction;
    QAction* OKAction;
    QAction* CancelAction;
    QAction* ZoomInAction;
    QAction* ZoomOutAction;
    QToolButton* PrevButton;
    QToolButton* NextButton;
    QToolButton* DeleteButton;
    QCheckBox* HideCheckBox;
    QPushButton* OKButton;
    QPushButton* CancelButton;
    QWidget* OptionsPanel;
    QCheckBox* LongDefectCheckBox;
    QWidget* GridPanel;
    TGXCandidateGrid* Grid;
    QMenu* GridMenu;
};
