#pragma once

#include "gxl/core/GXGuid.h"
#include "repair/tools/GXDrawTool.h"

class TGXScratchEraserFrame;

// The scratch eraser: dragged along a scratch, hair or dust, it tells the scratch from the
// background inside every stamp by local contrast and repaints the scratch from a smooth colour
// surface fitted to the background. A right-button stroke measures how much texture the
// picture has there and takes it as the Background Noise; Trial Mode keeps only the latest
// stamp of a stroke, as a live preview.
class TGXScratchEraserTool : public TGXBrushTool {
    Q_OBJECT

public:
    static const TGXGuid kSettingsGuid;
    static constexpr std::int32_t kDefaultNoise = 6;
    // The Background Noise track bar's range.
    static constexpr std::int32_t kMaxNoise = 100;

    TGXScratchEraserTool();

    // No range: a measured value above the slider's end is kept as it is.
    void SetBackgroundNoise(std::int32_t Value);
    void SetCumulativeEffect(bool Value);
    void SetOnlyShow(bool Value);
    void SetTrialMode(bool Value);
    std::int32_t BackgroundNoise() const { return FBackgroundNoise; }
    bool CumulativeEffect() const { return FCumulativeEffect; }
    bool OnlyShow() const { return FOnlyShow; }
    bool TrialMode() const { return FTrialMode; }
    TGXScratchEraserFrame* ScratchFrame() const { return FScratchFrame; }

    void UpdateBrushMask() override;
    bool BeginDraw(TGXDrawToolControl& Control, Qt::MouseButton Button,
                   Qt::KeyboardModifiers Shift) override;
    void DrawAt(const TGXRect& Rect) override;
    void DrawRect(const TGXRect& Rect) override;
    // A trial stroke keeps only its latest stamp, and a measuring one only the latest value:
    // stamps where the pointer is, none between.
    std::int32_t StampSpacing() const override;
    void UpdateControls() override;
    void Localize() override;
    // The brush, the Background Noise and Trial Mode.
    void LoadSettings(TGXSDFReader& Reader) override;
    void SaveSettings(TGXSDFWriter& Writer) override;

protected:
    // Besides the brush's: the background noise and the three modes.
    void RegisterScriptNames(IGXDemoRegistry& Names) override;

private:
    void RecordFlag(const char* Word, std::int32_t Value);

    TGXScratchEraserFrame* FScratchFrame = nullptr;
    std::int32_t FBackgroundNoise = 0;
    bool FCumulativeEffect = true;
    bool FOnlyShow = false;
    bool FTrialMode = false;
    TGXRect FTrialRect;
    bool FTrialSet = false;
};
