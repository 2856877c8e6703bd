#pragma once

#include "editor/GXGraphicsDocument.h"
#include "editor/GXGraphicsTool.h"

class TGXResizeFrame;

// Resize: the whole picture (and its original) scaled to a new width and height in pixels,
// keeping its proportions if asked, with the Lanczos resampler; one undo step.
class TGXResizeTool : public TGXGraphicsTool {
    Q_OBJECT

public:
    TGXResizeTool();

    // Below 2 is 1; with proportions the other side follows (rounded down).
    void SetNewWidth(std::int32_t Value);
    void SetNewHeight(std::int32_t Value);
    // Switched on, the picture's proportions are fitted into the size entered.
    void SetProportional(bool Value);
    // The entered size goes back to the picture's.
    void ResetSize();
    void Perform();
    std::int32_t NewWidth() const { return FNewWidth; }
    std::int32_t NewHeight() const { return FNewHeight; }
    bool Proportional() const { return FProportional; }
    // Whether OK would change the picture.
    bool SizeChanged() const;
    TGXResizeFrame* ResizeFrame() const { return FResizeFrame; }

    void Commit() override {}
    void Activate() override;
    void DocumentOpened(TGXGraphicsDocument* Document) override;
    void InitTool() override;
    void UpdateControls() override;
    void Localize() override;

private:
    // The current picture's size, 1 × 1 without one.
    void PictureSize(std::int32_t& Width, std::int32_t& Height) const;
    void ShowSize();
    void Record(const QString& Target, const QString& Command);

    TGXResizeFrame* FResizeFrame = nullptr;
    std::int32_t FNewWidth = 1;
    std::int32_t FNewHeight = 1;
    bool FProportional = false;
    bool FShowing = false;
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
