#pragma once

#include "editor/GXGraphicsTool.h"
#include "gxl/core/GXGuid.h"

class TGXBrightnessContrastFrame;

// Brightness and contrast: one tone table for the three channels, the straight line through
// two control points set by the sliders (−127..127) or by Auto Correction from the picture's
// darkest and brightest colours. Every change shows at once, recomputed from the picture as it
// was; OK keeps the result as one undo step, Cancel puts the picture back exactly.
class TGXBrightnessContrastTool : public TGXGraphicsTool {
    Q_OBJECT

public:
    static const TGXGuid kSettingsGuid;

    TGXBrightnessContrastTool();

    void SetBrightness(std::int32_t Value);
    void SetContrast(std::int32_t Value);
    // Computes and shows the table (Auto: from the picture's range).
    void Apply(bool Auto);
    void AutoCorrection();
    void Perform();
    void Cancel();
    void SetOptionsShown(bool Value);
    bool OptionsShown() const { return FOptionsShown; }
    std::int32_t Brightness() const { return FBrightness; }
    std::int32_t Contrast() const { return FContrast; }
    TGXBrightnessContrastFrame* ToneFrame() const { return FToneFrame; }

    void EndOperation() override;
    void DocumentOpened(TGXGraphicsDocument* Document) override;
    void DocumentClosing(TGXGraphicsDocument* Document) override;
    void UpdateControls() override;
    void Localize() override;
    void LoadSettings(TGXSDFReader& Reader) override;
    void SaveSettings(TGXSDFWriter& Writer) override;

protected:
    // Besides the tool's: the automatic correction, the two sliders, Perform, Cancel and the
    // options' visibility.
    void RegisterScriptNames(IGXDemoRegistry& Names) override;

private:
    void ShowValues();
    void Record(const QString& Target, const QString& Command);

    TGXBrightnessContrastFrame* FToneFrame = nullptr;
    std::int32_t FBrightness = 0;
    std::int32_t FContrast = 0;
    bool FOptionsShown = false;
};
