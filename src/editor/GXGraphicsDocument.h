#pragma once

#include "editor/GXEditor.h"
#include "gxl/core/GXAlphaPlane.h"
#include "gxl/core/GXBitmap.h"
#include "gxl/core/GXCommandHistory.h"
#include "gxl/core/GXMetadata.h"
#include "gxl/core/GXPixels.h"
#include "gxl/view/GXView.h"

#include <cstdint>
#include <memory>

class TGXGraphicsTool;
class TGXLosslessJpeg;

// The one kind of document: a photograph. Three pictures of equal size: the image that is
// shown and edited, the before-image (the image as of the last commit, where tools read
// unchanged pixels and undo steps take their before-pixels) and the original as the file was
// opened. Whole-picture operations change all three together, or nothing. A picture that came
// with transparency keeps its opacity beside the image (its colours are then straight): the
// whole-picture operations transform it too, the brushes leave it alone.
class TGXGraphicsDocument : public TGXDocument {
    Q_OBJECT

public:
    TGXGraphicsDocument();
    ~TGXGraphicsDocument() override;

    void NotifyOpened() override;
    void NotifyClosing() override;
    void NotifyBeforeSave() override;
    // Every tool ends what it has open on this picture as its OK would.
    void CommitPending() override;

    TGXLTBitmap& Image() { return FImage; }
    const TGXLTBitmap& Image() const { return FImage; }
    TGXLTBitmap& Original() { return FOriginal; }
    TGXPixelBuffer& BeforeImage() { return FBeforeImage; }
    TGXMetadata& Properties() { return FProperties; }
    TGXLosslessJpeg& Jpeg() { return *FJpeg; }
    // The image's opacity; empty when the picture has no transparency.
    const TGXAlphaPlane& Alpha() const { return FAlpha; }
    bool HasAlpha() const { return !FAlpha.IsEmpty(); }
    // The bits of each sample in the file the picture came from (8 unless told otherwise): the
    // document itself holds 8.
    std::int32_t SourceBitsPerSample() const { return FSourceBitsPerSample; }
    void SetSourceBitsPerSample(std::int32_t Bits) { FSourceBitsPerSample = Bits; }
    // Null while the picture is empty.
    TGXPixels* GetImagePixels() const { return FImage.GetPixels(); }
    TGXPixels* GetOriginalPixels() const { return FOriginal.GetPixels(); }
    TGXRect GetImageRect() const { return FImage.GetBounds(); }

    // Takes Image as the loaded picture (left empty), with a copy as the original and as the
    // before-image, and Alpha (when given and of Image's size; left empty) as its opacity; the
    // source's bits go back to 8. False, with the document unchanged, when the copies can't be
    // made.
    [[nodiscard]] bool SetLoadedPicture(TGXPixelBuffer& Image, TGXAlphaPlane* Alpha = nullptr);
    // Turns a loaded picture upright as its metadata's orientation says (the JPEG component's
    // blocks with it), so it shows and is edited as it was taken; the metadata then says "as
    // stored". False, with nothing changed, when the memory for the turn can't be had.
    [[nodiscard]] bool ApplyStoredOrientation();

    // The tool operation protocol.
    void BeginOperation(TGXGraphicsTool* Tool);
    // Caller is the document itself (the tool is asked to commit) or the tool.
    void EndOperation(const void* Caller);
    void ResetOperation();
    void AddDirtyRect(const TGXRect& Rect);
    void InvalidateImageRect(const TGXRect& Rect);
    // The view area to repaint for a change of image area Rect: mapped, and one view pixel
    // more on each side.
    static TGXRect InvalidRect(const TGXMapMode& MapMode, const TGXRect& Rect);
    bool OperationActive() const { return FOperationActive; }
    TGXGraphicsTool* OperationTool() const { return FOperationTool; }
    const TGXRect& DirtyRect() const { return FDirtyRect; }
    // After a commit: what was dirty is now an undo step.
    void ClearDirtyRect() { FDirtyRect = {}; }
    // False (nothing added) when State is null: it could not get its memory.
    bool AddCommandState(std::unique_ptr<TGXCommandState> State);

    // Whole-picture operations on the image and the original, mirrored to the lossless JPEG
    // component. All new storage is made first: false leaves everything as it was.
    [[nodiscard]] bool RotateLeft();
    [[nodiscard]] bool RotateRight();
    [[nodiscard]] bool FlipHorizontal();
    [[nodiscard]] bool FlipVertical();
    // Rect ∩ the picture; false when that is empty.
    [[nodiscard]] bool Crop(const TGXRect& Rect);
    // With ResizeOriginal the original keeps its scale relative to the image.
    [[nodiscard]] bool Resize(std::int32_t Width, std::int32_t Height, bool ResizeOriginal);
    // The bytes the new pictures of that Resize take while the old ones are still kept.
    std::int64_t ResizeMemory(std::int32_t Width, std::int32_t Height, bool ResizeOriginal) const;
    // The bytes the copies of SavePictures take (the image, the original and the opacity).
    std::int64_t PicturesMemory() const;
    // The image takes Image's size and pixels, the original Original's when given, the opacity
    // Alpha's when given (none when it is empty) (undo of crop and resize). Without Alpha, an
    // opacity that no longer fits the image goes.
    [[nodiscard]] bool SetPictures(const TGXPixels& Image, const TGXPixels* Original,
                                   const TGXAlphaPlane* Alpha = nullptr);
    // Copies of the image and, when given, of the original and the opacity.
    [[nodiscard]] bool SavePictures(TGXPixelBuffer& Image, TGXPixelBuffer* Original,
                                    TGXAlphaPlane* Alpha = nullptr) const;
    // The image scaled to fit a MaxSide square, proportions kept, as it shows (transparent parts
    // on white); null without memory.
    std::unique_ptr<TGXLTBitmap> ScaledCopy(std::int32_t MaxSide) const;

    [[nodiscard]] bool RebuildBeforeImage();
    // The view's extent and the size fields follow the image.
    void UpdateView();

protected:
    QWidget* CreateView() override;

private:
    // The image first, then the opacity (when there is one), then the original: all are made
    // before any is replaced.
    template <class TOperation, class TAlphaOperation>
    bool TransformPictures(const TOperation& Operation, const TAlphaOperation& AlphaOperation,
                           bool TransformOriginal = true);
    bool Turn(TGXLTBitmap::TTurn Turn);
    // The original's size for an image resized to Width × Height: the same, unless the
    // original has another size than the image, when it keeps its scale (at least 1 pixel).
    void ResizedOriginalSize(std::int32_t Width, std::int32_t Height, std::int32_t& OriginalWidth,
                             std::int32_t& OriginalHeight) const;

    std::unique_ptr<TGXLosslessJpeg> FJpeg;
    TGXRect FDirtyRect;
    bool FOperationActive = false;
    TGXGraphicsTool* FOperationTool = nullptr;
    TGXLTBitmap FImage;
    TGXLTBitmap FOriginal;
    TGXPixelBuffer FBeforeImage;
    TGXAlphaPlane FAlpha;
    std::int32_t FSourceBitsPerSample = 8;
    TGXMetadata FProperties;
};

// Draws the document's image in its view.
class TGXGraphicDocumentView : public TGXViewObject {
public:
    explicit TGXGraphicDocumentView(TGXGraphicsDocument& Document);

    void PaintBody(TGXViewCanvas& Canvas) override;
    TGXGraphicsDocument& Document() const { return FDocument; }

private:
    TGXGraphicsDocument& FDocument;
};

// An undo step that tells every tool which area it touched, when made, undone and redone.
class TGXCustomGraphicsCommandState : public TGXCommandState {
public:
    TGXCustomGraphicsCommandState(TGXGraphicsTool* Tool, const TGXRect& Rect,
                                  TGXGraphicsDocument& Document);

    void Undo() override;
    void Redo() override;

    TGXGraphicsTool* Tool() const { return FTool; }
    TGXGraphicsDocument& Document() const { return FDocument; }
    const TGXRect& Rect() const { return FRect; }

private:
    void NotifyAreaChanged();

    TGXGraphicsTool* FTool;
    TGXGraphicsDocument& FDocument;
    TGXRect FRect;
};

// A brush stroke's undo step: the pixels of the changed rectangle before and after.
class TGXGraphicsCommandState : public TGXCustomGraphicsCommandState {
public:
    // Null when the two copies can't get their memory.
    static std::unique_ptr<TGXGraphicsCommandState>
    Create(TGXGraphicsTool* Tool, const TGXRect& Rect, TGXGraphicsDocument& Document);

    void Undo() override;
    void Redo() override;
    std::size_t MemorySize() const override;

    const TGXPixelBuffer& Before() const { return FBefore; }
    const TGXPixelBuffer& After() const { return FAfter; }

private:
    using TGXCustomGraphicsCommandState::TGXCustomGraphicsCommandState;
    void Restore(const TGXPixelBuffer& Pixels);

    TGXPixelBuffer FBefore;
    TGXPixelBuffer FAfter;
};
