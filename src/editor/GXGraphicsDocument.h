#pragma once

#include "editor/GXEditor.h"
#include "gxl/core/GXBitmap.h"
#include "gxl/core/GXCommandHistory.h"
#include "gxl/core/GXLTBitmap.h"
#include "gxl/core/GXMetadata.h"
#include "gxl/view/GXView.h"

#include <cstdint>
#include <memory>

class TGXGraphicsTool;
class TGXLosslessJpeg;

// The one kind of document: a photograph. Three pictures of equal size: the image that is
// shown and edited, the before-image (the image as of the last commit, where tools read
// unchanged pixels and undo steps take their before-pixels) and the original as the file was
// opened. Whole-picture operations change all three together, or nothing.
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
    // Null while the picture is empty.
    TGXPixels* GetImagePixels() const { return FImage.GetPixels(); }
    TGXPixels* GetOriginalPixels() const { return FOriginal.GetPixels(); }
    TGXRect GetImageRect() const { return FImage.GetBounds(); }

    // Takes Image as the loaded picture (left empty), with a copy as the original and as the
    // before-image. False, with the document unchanged, when the copies can't be made.
    [[nodiscard]] bool SetLoadedPicture(TGXPixelBuffer& Image);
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
    // The bytes the copies of SavePictures take (the image and the original).
    std::int64_t PicturesMemory() const;
    // The image takes Image's size and pixels, the original Original's when given (undo of
    // crop and resize).
    [[nodiscard]] bool SetPictures(const TGXPixels& Image, const TGXPixels* Original);
    // Copies of the image and, when Original is given, of the original.
    [[nodiscard]] bool SavePictures(TGXPixelBuffer& Image, TGXPixelBuffer* Original) const;
    // The image scaled to fit a MaxSide square, proportions kept; null without memory.
    std::unique_ptr<TGXLTBitmap> ScaledCopy(std::int32_t MaxSide) const;

    [[nodiscard]] bool RebuildBeforeImage();
    // The view's extent and the size fields follow the image.
    void UpdateView();

protected:
    QWidget* CreateView() override;

private:
    template <class TOperation>
    bool TransformPictures(const TOperation& Operation, bool TransformOriginal = true);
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
