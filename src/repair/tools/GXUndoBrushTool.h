#pragma once

#include "gxl/core/GXGuid.h"
#include "repair/tools/GXDrawTool.h"

class TGXUndoBrushFrame;

// The undo brush: paints the picture as it was opened back over the current one with the soft
// brush, to take a repair back where it went too far. Going over a place twice in one stroke
// restores no more than once.
class TGXUndoBrushTool : public TGXBrushTool {
    Q_OBJECT

public:
    static const TGXGuid kSettingsGuid;

    TGXUndoBrushTool();

    void SetOptionsShown(bool Value);
    bool OptionsShown() const { return FOptionsShown; }
    TGXUndoBrushFrame* UndoFrame() const { return FUndoFrame; }

    void DrawRect(const TGXRect& Rect) override;
    void UpdateControls() override;
    void Localize() override;
    void LoadSettings(TGXSDFReader& Reader) override;
    void SaveSettings(TGXSDFWriter& Writer) override;

protected:
    // Besides the brush's: the options' visibility.
    void RegisterScriptNames(IGXDemoRegistry& Names) override;

private:
    TGXUndoBrushFrame* FUndoFrame = nullptr;
    bool FOptionsShown = false;
};
