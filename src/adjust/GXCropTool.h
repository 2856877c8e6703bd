#pragma once

#include "adjust/core/GXCropGeometry.h"
#include "editor/GXGraphicsDocument.h"
#include "editor/GXGraphicsTool.h"
#include "gxl/core/GXGuid.h"

class TGXCropFrame;
class TGXCropToolControl;

// Crop: drag a rectangle over the picture, adjust it with eight handles or move it, then cut
// the picture (and its original) down to it as one undo step. Outside the rectangle the picture
// shows darkened; its pixels are untouched until the cut. The rectangle may keep a proportion
// (free, the picture's own, or one of the usual ones) in whole pixels, and its size can be typed;
// the thirds show while it is drawn or dragged.
class TGXCropTool : public TGXGraphicsTool {
    Q_OBJECT

public:
    static const TGXGuid kSettingsGuid;

    TGXCropTool();

    // Cuts the picture to the rectangle.
    void Perform();
    // Drops the rectangle.
    void Cancel();
    // The rectangle's size on the status bar.
    void ShowSelectionSize(const TGXRect& Selection);
    TGXCropToolControl* CurrentControl() const;
    // The proportion the rectangle keeps (0:0 free); the picture's own is resolved here.
    TGXCropRatio Ratio() const;
    // Chooses a proportion: W:H, 0:0 free, -1:-1 the picture's own; a shown rectangle takes it.
    void SetRatio(std::int32_t Width, std::int32_t Height);
    // Gives the rectangle that size (kept at its top left, or centred when there is none),
    // within the picture; with a proportion the height follows the width.
    void SetSelectionSize(std::int32_t Width, std::int32_t Height);
    TGXCropFrame* CropFrame() const { return FCropFrame; }

    void Commit() override {}
    void CancelOperation() override;
    void DocumentClosing(TGXGraphicsDocument* Document) override;
    void UpdateControls() override;
    void Localize() override;
    void LoadSettings(TGXSDFReader& Reader) override;
    void SaveSettings(TGXSDFWriter& Writer) override;

protected:
    // Besides the tool's: Perform and Cancel.
    void RegisterScriptNames(IGXDemoRegistry& Names) override;

private:
    void ResetControl();
    void RecordClick(const QString& Suffix);
    void ShowRatio();

    std::int32_t FRatioWidth = 0;
    std::int32_t FRatioHeight = 0;
    bool FShowing = false;

    TGXCropFrame* FCropFrame = nullptr;
    bool FOptionsShown = false;
};

// The crop rectangle on one view.
class TGXCropToolControl : public TGXGraphicsToolControl {
public:
    enum TState { Idle = 0, Drawing = 1, Shown = 2, Changing = 3 };

    TGXCropToolControl(TGXGraphicsTool& Tool, TGXGraphicsView& View);

    void Activate() override;
    void Deactivate() override;
    bool MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                   const TGXPoint& Point) override;
    bool MouseMove(Qt::KeyboardModifiers Shift, const TGXPoint& Point) override;
    bool MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                 const TGXPoint& Point) override;
    bool GetCursor(Qt::KeyboardModifiers Shift, const TGXPoint& Point,
                   Qt::CursorShape& Cursor) override;
    TGXRect GetOverlayRect(const TGXMapMode& MapMode) const override;
    void PaintOverlay(TGXViewCanvas& Canvas) override;

    void Reset();
    TState State() const { return FState; }
    const TGXRect& Selection() const { return FSelection; }
    // A rectangle given from outside (the size fields, scripts): shown, ready for OK.
    void Select(const TGXRect& Rect);

private:
    TGXRect DeviceSelection(const TGXMapMode& MapMode) const;
    // The handles' side in view (device) pixels.
    std::int32_t HandleSize() const;
    void SetSelection(const TGXRect& Rect);

    TGXRect FSelection;
    TState FState = Idle;
    TGXRect FStartRect;
    TGXPoint FAnchor;
    int FHandle = 0;
};

// The undo step of a crop: the picture and the original as they were.
class TGXCropCommandState : public TGXCustomGraphicsCommandState {
public:
    // Null when the copies can't get their memory.
    static std::unique_ptr<TGXCropCommandState> Create(TGXGraphicsTool* Tool, const TGXRect& Rect,
                                                       TGXGraphicsDocument& Document);
    void Undo() override;
    void Redo() override;
    std::size_t MemorySize() const override;

private:
    using TGXCustomGraphicsCommandState::TGXCustomGraphicsCommandState;

    TGXPixelBuffer FPictureCopy;
    TGXPixelBuffer FOriginalCopy;
    TGXAlphaPlane FAlphaCopy;
};
