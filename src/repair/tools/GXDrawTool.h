#pragma once

#include "editor/GXGraphicsTool.h"
#include "gxl/core/GXBrushes.h"
#include "gxl/core/GXPixels.h"
#include "gxl/core/GXStrokeSpacer.h"

#include <QPointer>
#include <cstdint>

class QPainter;
class QSlider;
class QWidget;
class TGXDrawToolControl;
class TGXPaintBox;
class TGXSDFReader;
class TGXSDFWriter;

// A brush: the user moves a round brush over the picture and presses or drags. The tool decides
// where and when stamps happen and how large they are; what a stamp does to the picture is the
// concrete tool's DrawRect. Settings change through setters that keep to their ranges, move a
// bound track bar and are recorded into a demonstration being made.
class TGXDrawTool : public TGXGraphicsTool {
    Q_OBJECT

public:
    // How a stroke is made of stamps.
    enum class TStrokeMode : std::uint8_t {
        Drag = 0,    // stamps along the pointer's way while pressed
        Press = 1,   // one stamp at the press
        Release = 2, // one stamp at the release
    };

    TGXDrawTool();
    ~TGXDrawTool() override;

    virtual void BrushChanged() {}
    virtual void SetBrushSize(std::int32_t Value);
    virtual void OpacityChanged() {}
    virtual void SetOpacity(std::int32_t Value);
    // Starts a stroke from Control (the tool then holds its view's document); a tool may refuse.
    virtual bool BeginDraw(TGXDrawToolControl& Control, Qt::MouseButton Button,
                           Qt::KeyboardModifiers Shift);
    // One stamp over Rect: clipped to the picture, drawn and marked dirty; nothing outside it.
    virtual void DrawAt(const TGXRect& Rect);
    // The stamp's pixel work over Rect, which lies inside the picture. A stamp that changed no
    // pixel clears FStampChanged: then nothing is marked dirty and no undo step follows.
    virtual void DrawRect(const TGXRect& /*Rect*/) {}
    // The stroke's end: one undo step for what it changed.
    virtual void EndDraw();
    // How far apart a drag's stamps lie along the pointer's way, in picture pixels; 0 stamps only
    // where the pointer is reported.
    virtual std::int32_t StampSpacing() const { return GXStampSpacing(FBrushSize); }

    // Binds a track bar to a setting: its range, ticks and position follow the tool and moving
    // it changes the setting. Null binds nothing.
    void AttachSizeTrackBar(QSlider* Bar);
    void AttachOpacityTrackBar(QSlider* Bar);

    TStrokeMode StrokeMode() const { return FStrokeMode; }
    std::int32_t BrushSize() const { return FBrushSize; }
    std::int32_t MinBrushSize() const { return FMinBrushSize; }
    std::int32_t MaxBrushSize() const { return FMaxBrushSize; }
    std::int32_t Opacity() const { return FOpacity; }
    TGXDrawToolControl* ActiveControl() const { return FActiveControl; }
    Qt::MouseButton DrawButton() const { return FDrawButton; }
    Qt::KeyboardModifiers DrawShift() const { return FDrawShift; }

protected:
    // Records "<script name><Word> <Value>" into a demonstration being made.
    void RecordSetting(const char* Word, std::int32_t Value);
    // Size and opacity, by the script name followed by the setting's word.
    void RegisterScriptNames(IGXDemoRegistry& Names) override;
    // A setting scripts set with "<script name><Word> <number>" (a line without a number is not
    // taken), and whose Bar the pointer moves to.
    void RegisterSetting(IGXDemoRegistry& Names, const char* Word, QSlider* Bar,
                         std::function<void(std::int32_t)> Set);
    static void BindTrackBar(QSlider* Bar, std::int32_t Minimum, std::int32_t Maximum,
                             std::int32_t Position, std::int32_t Ticks);
    static void MoveTrackBar(QSlider* Bar, std::int32_t Position);

    bool FStampChanged = true;
    TStrokeMode FStrokeMode = TStrokeMode::Drag;
    std::int32_t FBrushSize = 10;
    std::int32_t FMinBrushSize = 1;
    std::int32_t FMaxBrushSize = 50;
    std::int32_t FOpacity = 255;
    TGXDrawToolControl* FActiveControl = nullptr;
    Qt::MouseButton FDrawButton = Qt::NoButton;
    Qt::KeyboardModifiers FDrawShift;
    QPointer<QSlider> FSizeTrackBar;
    QPointer<QSlider> FOpacityTrackBar;
};

// A brush whose stamp is a coverage mask, with a preview of the stamp in a paint box.
class TGXMaskDrawTool : public TGXDrawTool {
    Q_OBJECT

public:
    TGXMaskDrawTool();

    // Rebuilds the stamp for the current settings (here: repaints the preview only).
    virtual void UpdateBrushMask();
    void BrushChanged() override;
    void OpacityChanged() override;
    void DrawAt(const TGXRect& Rect) override;
    void EndDraw() override;

    // Shows the stamp in Box, repainted whenever the stamp changes.
    void AttachPreview(TGXPaintBox* Box);
    void PaintPreview(QPainter& Painter);

    // The stamp; placed where it lands during DrawRect.
    const TGXPixelMask& BrushMask() const { return FBrushMask; }
    // The union of the stroke's stamps (kept only with AccumulateStroke).
    const TGXPixelMask& StrokeMask() const { return FStrokeMask; }
    const TGXPixelMask& CurrentMask() const { return FAccumulateStroke ? FStrokeMask : FBrushMask; }
    bool AccumulateStroke() const { return FAccumulateStroke; }
    void SetAccumulateStroke(bool Value) { FAccumulateStroke = Value; }

protected:
    TGXPixelMask FBrushMask;
    TGXPixelMask FStrokeMask;
    QPointer<TGXPaintBox> FPreview;
    bool FAccumulateStroke = false;
};

// A brush with a soft rim: hardness sets how far full coverage reaches. Every repair brush
// derives from it.
class TGXBrushTool : public TGXMaskDrawTool {
    Q_OBJECT

public:
    TGXBrushTool();

    virtual void SetHardness(std::int32_t Value);
    void UpdateBrushMask() override;
    void AttachHardnessTrackBar(QSlider* Bar);

    std::int32_t Hardness() const { return FHardness; }

    // Size, opacity and hardness are values 1, 2 and 3 of every brush's settings node (inside
    // it; the tool enters and leaves the node).
    static constexpr std::uint32_t kSizeValue = 1;
    static constexpr std::uint32_t kOpacityValue = 2;
    static constexpr std::uint32_t kHardnessValue = 3;
    void ReadBrushSettings(TGXSDFReader& Reader);
    void WriteBrushSettings(TGXSDFWriter& Writer) const;

protected:
    // The hardness, as the settings of every draw tool.
    void RegisterScriptNames(IGXDemoRegistry& Names) override;

    std::int32_t FHardness = 0;
    QPointer<QSlider> FHardnessTrackBar;
};

// A brush that paints with the mean colour of a disc around each pixel, read from the picture as
// it was before the stroke. The disc follows the brush size.
class TGXCustomBlurBrushTool : public TGXBrushTool {
    Q_OBJECT

public:
    TGXCustomBlurBrushTool();

    void SetBrushSize(std::int32_t Value) override;
    virtual void SetBlurRadius(std::int32_t Value);
    virtual void UpdateBlurMask();
    void SetLinkRadiusToSize(bool Value);
    void EndDraw() override;
    // The mean colour around (X, Y) of the before-image, kept for the stroke.
    TBGRPixel GetBlurredColor(std::int32_t X, std::int32_t Y);

    std::int32_t BlurRadius() const { return FBlurRadius; }
    bool LinkRadiusToSize() const { return FLinkRadiusToSize; }
    const TGXBlurSampler& BlurSampler() const { return FBlur; }

protected:
    // The smoothing, as the settings of every brush.
    void RegisterScriptNames(IGXDemoRegistry& Names) override;
    // Room for the averaged colours of Area; a concrete tool calls it when a stroke starts.
    [[nodiscard]] bool PrepareBlurCache(const TGXRect& Area) { return FBlur.Prepare(Area); }

    std::int32_t FBlurRadius = 0;
    bool FLinkRadiusToSize = false;
    bool FFollowingSize = false; // the radius is being set from the size
    TGXBlurSampler FBlur;
    // Bound by nothing: the smoothing follows the size.
    QPointer<QSlider> FSmoothingTrackBar;
};
