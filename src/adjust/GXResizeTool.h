#pragma once

#include "editor/GXGraphicsDocument.h"
#include "editor/GXGraphicsTool.h"
#include "gxl/core/GXGuid.h"

#include <functional>

class TGXResizeFrame;

// Resize: the whole picture (and its original) scaled to a new width and height in pixels,
// keeping its proportions if asked, with the Lanczos resampler; one undo step.
class TGXResizeTool : public TGXGraphicsTool {
    Q_OBJECT

public:
    static const TGXGuid kSettingsGuid;

    TGXResizeTool();

    // Kept to 1..kGXMaxResizeSide; with proportions the other side follows (rounded), and a
    // side whose other side would pass the largest gives way to it.
    void SetNewWidth(std::int32_t Value);
    void SetNewHeight(std::int32_t Value);
    // A side asked for by a script: why it can't be had (beyond 1..kGXMaxResizeSide, or its
    // proportional other side is), or empty when it was taken.
    QString EnterWidth(std::int32_t Value);
    QString EnterHeight(std::int32_t Value);
    // Switched on, the picture's proportions are fitted into the size entered.
    void SetProportional(bool Value);
    // The entered size goes back to the picture's.
    void ResetSize();
    // Scales the picture and its original to the entered size as one undo step. False with
    // the reason when refused (too little memory): the picture and the history stay as they
    // were. Nothing to do is no failure.
    bool ResizePicture(QString& Reason);
    // OK: ResizePicture, saying why when it is refused.
    void Perform();
    // Where the memory still to be had is learnt: the system, unless a test says otherwise.
    void SetMemoryProbe(std::function<std::int64_t()> Probe) { FMemoryProbe = std::move(Probe); }
    std::int32_t NewWidth() const { return FNewWidth; }
    std::int32_t NewHeight() const { return FNewHeight; }
    bool Proportional() const { return FProportional; }
    // Whether OK would change the picture.
    bool SizeChanged() const;
    TGXResizeFrame* ResizeFrame() const { return FResizeFrame; }

    void Commit() override {}
    void Activate() override;
    void DocumentOpened(TGXGraphicsDocument* Document) override;
    void UpdateControls() override;
    void Localize() override;
    // Constrain Proportions.
    void LoadSettings(TGXSDFReader& Reader) override;
    void SaveSettings(TGXSDFWriter& Writer) override;

protected:
    // Besides the tool's: the width, the height, the proportions, Perform and Cancel.
    void RegisterScriptNames(IGXDemoRegistry& Names) override;

private:
    // The current picture's size, 1 × 1 without one.
    void PictureSize(std::int32_t& Width, std::int32_t& Height) const;
    void ShowSize();
    void Record(const QString& Target, const QString& Command);
    QString Enter(std::int32_t Value, bool Width);

    TGXResizeFrame* FResizeFrame = nullptr;
    std::int32_t FNewWidth = 1;
    std::int32_t FNewHeight = 1;
    bool FProportional = false;
    bool FShowing = false;
    std::function<std::int64_t()> FMemoryProbe;
};

// The undo step of a resize: the picture and the original as they were.
class TGXResizeCommandState : public TGXCustomGraphicsCommandState {
public:
    static std::unique_ptr<TGXResizeCommandState> Create(TGXGraphicsTool* Tool,
                                                         TGXGraphicsDocument& Document,
                                                         std::int32_t Width, std::int32_t Height);
    void Undo() override;
    void Redo() override;
    std::size_t MemorySize() const override;

private:
    using TGXCustomGraphicsCommandState::TGXCustomGraphicsCommandState;

    std::int32_t FWidth = 0;
    std::int32_t FHeight = 0;
    TGXPixelBuffer FPictureCopy;
    TGXPixelBuffer FOriginalCopy;
    TGXAlphaPlane FAlphaCopy;
};
