#pragma once

#include "gxl/core/GXBrushes.h"
#include "gxl/core/GXGuid.h"
#include "repair/tools/GXDrawTool.h"

class TGXConcealerFrame;

// The concealer: paints one colour through the soft brush to hide a blemish, as it is (Normal),
// with the picture's colours at the colour's brightness (Luminosity) or the colour at the
// picture's brightness (Color). The colour is the program's current colour, chosen in the
// colour dialog or picked automatically around the brush at the start of every stroke; a
// right-button stroke only picks it. Overlapping stamps of a stroke never go beyond its opacity.
class TGXConcealerTool : public TGXCustomBlurBrushTool {
    Q_OBJECT

public:
    static const TGXGuid kSettingsGuid;

    TGXConcealerTool();

    void SetConcealerMode(std::int32_t Value);
    void SetAutoColor(bool Value);
    void SetOptionsShown(bool Value);
    // The colour dialog; Auto goes off when a colour was chosen.
    void ChooseColor();
    std::int32_t ConcealerMode() const { return FConcealerMode; }
    bool AutoColor() const { return FAutoColor; }
    bool OptionsShown() const { return FOptionsShown; }
    TGXConcealerFrame* ConcealerFrame() const { return FConcealerFrame; }

    bool BeginDraw(TGXDrawToolControl& Control, Qt::MouseButton Button,
                   Qt::KeyboardModifiers Shift) override;
    void DrawRect(const TGXRect& Rect) override;
    void UpdateControls() override;
    void Localize() override;
    void LoadSettings(TGXSDFReader& Reader) override;
    void SaveSettings(TGXSDFWriter& Writer) override;

protected:
    // Besides the brush's: the modes, the colour and the options' visibility.
    void RegisterScriptNames(IGXDemoRegistry& Names) override;

private:
    void Record(const QString& Target, const QString& Command);

    TGXConcealerFrame* FConcealerFrame = nullptr;
    std::int32_t FConcealerMode = 0;
    bool FAutoColor = false;
    bool FOptionsShown = false;
    bool FPicking = false;
};
