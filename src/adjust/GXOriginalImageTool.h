#pragma once

#include "editor/GXGraphicsTool.h"

class QToolButton;
class TGXLTBitmap;

// Shows the picture as it was opened (cropped, resized and turned with it) for as long as the
// user holds the Original button of the standard toolbar or the O key over the picture, then
// returns to the tool that was current.
class TGXOriginalImageTool : public TGXGraphicsTool {
    Q_OBJECT

public:
    TGXOriginalImageTool();

    bool IsShowing() const;
    void ShowOriginal();
    void ShowCorrected();

    void Activate() override;
    void UpdateControls() override;
    void Localize() override;

    QAction* OriginalImageToolButton = nullptr;

protected:
    // The Original button on the main toolbar.
    void HostGiven() override;
    // The button, by two names.
    void RegisterScriptNames(IGXDemoRegistry& Names) override;

private:
    QToolButton* ButtonWidget() const;

    TGXGraphicsTool* FPreviousTool = nullptr;
};

// Paints the original in place of the picture while its tool is current.
class TGXOriginalImageToolControl : public TGXGraphicsToolControl {
public:
    static constexpr int kKey = Qt::Key_O;

    TGXOriginalImageToolControl(TGXGraphicsTool& Tool, TGXGraphicsView& View);

    void Activate() override;
    void Deactivate() override;
    void PaintBody(TGXViewCanvas& Canvas) override;
    bool KeyDown(int Key, Qt::KeyboardModifiers Shift) override;
    bool KeyUp(int Key, Qt::KeyboardModifiers Shift) override;

private:
    TGXOriginalImageTool& OriginalTool() const;
    TGXLTBitmap& FOriginal;
};
