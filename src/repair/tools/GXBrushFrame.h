#pragma once

#include "app/GXForms.h"

#include <vector>

class QGridLayout;
class QLabel;
class QSlider;
class QToolButton;
class QVBoxLayout;
class TGXPaintBox;

// The options of a soft brush in the tool panel: a title, a preview of the stamp, size, opacity
// and hardness, and a link that shows or hides all but the title and size. Frames of brushes
// with more options add theirs below.
class TGXBrushFrame : public TGXFrame {
    Q_OBJECT

public:
    explicit TGXBrushFrame(int TitleId, const char* TitleDefault);

    void Localize() override;
    // The labels read "Size: 25" and so on.
    void ShowValues(int Size, int Opacity, int Hardness);
    // Everything but the title, size and link is shown (true) or hidden.
    virtual void SetOptionsShown(bool Value);

    QLabel* TitleLabel;
    QWidget* PreviewPanel;
    TGXPaintBox* PreviewPaintBox;
    QLabel* SizeLabel;
    QSlider* SizeTrackBar;
    QLabel* OpacityLabel;
    QSlider* OpacityTrackBar;
    QLabel* HardnessLabel;
    QSlider* HardnessTrackBar;
    QToolButton* ShowOptions;
    // Links that play the tool's demonstrations, below the options link.
    std::vector<QToolButton*> DemoLinks;

protected:
    QVBoxLayout* Column() const { return FColumn; }
    // The options link and DemoLinkCount demonstration links go last, below what the frame
    // added.
    void FinishLayout(int DemoLinkCount = 0);

private:
    int FTitleId;
    const char* FTitleDefault;
    bool FOptionsShown = true;
    QVBoxLayout* FColumn;
};

// The undo brush's options: the soft brush's alone.
class TGXUndoBrushFrame : public TGXBrushFrame {
    Q_OBJECT

public:
    TGXUndoBrushFrame();
};
