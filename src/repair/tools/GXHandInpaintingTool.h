#pragma once

#include "gxl/core/GXGuid.h"
#include "repair/engine/AreaCorrelator.h"
#include "repair/tools/GXDrawTool.h"
#include "repair/tools/GXDrawToolControl.h"

#include <memory>

class TGXHandInpaintingFrame;

// Hand inpainting: a first click fixes the defect under the brush; then the defect is filled
// live from the brush-sized place under the pointer, turned or mirrored (chosen automatically or
// by the user) and colour-matched to the defect's ring; a second click accepts, as one undo
// step. The tool that is current when the window opens.
class TGXHandInpaintingTool : public TGXBrushTool {
    Q_OBJECT

public:
    static const TGXGuid kSettingsGuid;

    TGXHandInpaintingTool();
    ~TGXHandInpaintingTool() override;

    TGXRect BrushRectAt(const TGXPoint& Point) const;

    // The click (or Enter): fixes the defect, or accepts the source shown.
    void ClickAt();
    // Fills the defect from the place under the pointer (while picking).
    void ShowSource();
    // Takes back the preview; the picture is as before the first click.
    void Cancel();
    // One orientation on (d > 0) or back; nothing while it is chosen automatically.
    void StepReflection(int Delta);

    void SetAreaReflection(int Value);
    void SetAdjustment(std::int32_t Value);
    void SetAutoReflection(bool Value);
    void SetLongDefect(bool Value);
    void SetAntiAliasing(bool Value);
    // Whether the Long Defect option shows in the panel.
    void SetOptionsShown(bool Value);

    int AreaReflection() const { return FAreaReflection; }
    std::int32_t Adjustment() const { return FAdjustment; }
    bool AutoReflection() const { return FAutoReflection; }
    bool LongDefect() const { return FLongDefect; }
    bool AntiAliasing() const { return FAntiAliasing; }
    bool Picking() const { return FPicking; }
    const TGXRect& DefectArea() const { return FDefectArea; }
    const TGXRect& SourceArea() const { return FSourceArea; }
    TGXHandInpaintingFrame* HandFrame() const { return FHandFrame; }

    void SetCursorPoint(const TGXPoint& Point) { FCursorPoint = Point; }
    // The magnifier follows the pointer (when not picking).
    void ShowLoupe();

    void SetBrushSize(std::int32_t Value) override;
    void UpdateBrushMask() override;
    void DrawRect(const TGXRect& Rect) override;
    void DocumentOpened(TGXGraphicsDocument* Document) override;
    void DocumentClosing(TGXGraphicsDocument* Document) override;
    // The source shown is kept, as a second click keeps it.
    void CommitPending(TGXGraphicsDocument& Document) override;
    void UpdateControls() override;
    void Localize() override;
    // The size and the options of the panel: Long Defect, Adjustment, Anti-aliasing and the
    // orientation (or Auto).
    void LoadSettings(TGXSDFReader& Reader) override;
    void SaveSettings(TGXSDFWriter& Writer) override;

protected:
    // The tool panel at its usual width.
    void HostGiven() override;
    // Besides the brush's: the options, the orientations and Cancel.
    void RegisterScriptNames(IGXDemoRegistry& Names) override;

private:
    void Accept();
    void Transfer(const TGXPoint& Offset, TTransferType Type, int Orientation);
    void UpdateMagnifierSize();
    void DrawDefectMagnifier(bool WholePicture);
    void Record(const QString& Key, std::int32_t Value);

    TGXHandInpaintingFrame* FHandFrame = nullptr;
    int FAreaReflection = 0;
    std::int32_t FAdjustment = 2;
    bool FAutoReflection = true;
    bool FLongDefect = true;
    bool FAntiAliasing = true;
    bool FLoupe = true;
    bool FPicking = false;
    bool FAreasStale = true;
    TGXRect FDefectArea;
    TGXRect FSourceArea;
    TGXPoint FCursorPoint;
    TGXPoint FAcceptedPoint;
    bool FAccepted = false;
    std::unique_ptr<TAreaCorrelator> FCorrelator;
    std::int32_t FMagnifierSide = 0;
};

// The hand inpainting brush on one view.
class TGXHandInpaintingToolControl : public TGXBrushToolControl {
public:
    using TGXBrushToolControl::TGXBrushToolControl;

    bool MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                   const TGXPoint& Point) override;
    bool MouseMove(Qt::KeyboardModifiers Shift, const TGXPoint& Point) override;
    bool MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                 const TGXPoint& Point) override;
    bool MouseWheel(Qt::KeyboardModifiers Shift, int Delta, const TGXPoint& Point) override;
    bool KeyDown(int Key, Qt::KeyboardModifiers Shift) override;

private:
    TGXHandInpaintingTool& Hand() const { return static_cast<TGXHandInpaintingTool&>(Tool()); }
};
