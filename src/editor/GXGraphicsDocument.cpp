/*
 * Implements the photograph document, which holds the image, the before-image, the original, an
 * optional opacity plane, the metadata and a lossless JPEG component. Whole-picture operations
 * (turns, crop, resize and the stored orientation) go through TransformPictures, which builds
 * every new picture before swapping any in. They then mirror the change to the JPEG component when
 * it is loaded, and refresh the view. Brush edits run through BeginOperation, AddDirtyRect and
 * EndOperation, and a committed area becomes a TGXGraphicsCommandState holding the pixels before
 * and after. Undoing or redoing that step writes into the image and before-image and tells every
 * tool the area changed. Document notifications are broadcast to every graphics tool.
 */
#include "editor/GXGraphicsDocument.h"

#include "editor/GXGraphicsTool.h"
#include "editor/GXGraphicsView.h"
#include "gxl/imaging/GXLosslessJpeg.h"
#include "gxl/view/GXBitmapPainter.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <type_traits>

// ---------------------------------------------------------------------------------------------
// TGXGraphicsDocument

TGXGraphicsDocument::TGXGraphicsDocument() : FJpeg(std::make_unique<TGXLosslessJpeg>()) {
    // The before-image is always BGR24. Every rebuild below sets the same format before copying,
    // so undo steps read one layout.
    FBeforeImage.SetFormat(fmtBGR24);
}

TGXGraphicsDocument::~TGXGraphicsDocument() = default;

void TGXGraphicsDocument::NotifyOpened() {
    GXForEachGraphicsTool([this](TGXGraphicsTool& Tool) { Tool.DocumentOpened(this); });
}

void TGXGraphicsDocument::NotifyClosing() {
    GXForEachGraphicsTool([this](TGXGraphicsTool& Tool) { Tool.DocumentClosing(this); });
}

void TGXGraphicsDocument::NotifyBeforeSave() {
    GXForEachGraphicsTool([this](TGXGraphicsTool& Tool) { Tool.BeforeSave(this); });
}

void TGXGraphicsDocument::CommitPending() {
    GXForEachGraphicsTool([this](TGXGraphicsTool& Tool) { Tool.CommitPending(*this); });
}

bool TGXGraphicsDocument::SetLoadedPicture(TGXPixelBuffer& Image, TGXAlphaPlane* Alpha) {
    TGXLTBitmap image, original;
    TGXPixelBuffer before;
    before.SetFormat(fmtBGR24);
    // All three copies are made before anything is touched. A failure therefore leaves the
    // document, Image and Alpha unchanged.
    if (!image.AssignPixels(Image) || !original.AssignPixels(Image) || !image.CopyTo(before))
        return false;
    TGXAlphaPlane alpha;
    if (Alpha) {
        // An opacity whose size differs from Image is thrown away. Alpha is cleared either way,
        // and the document then gets an empty plane.
        if (Alpha->Width() == Image.Width() && Alpha->Height() == Image.Height())
            alpha.Swap(*Alpha);
        Alpha->Clear();
    }
    Image.Clear();
    FImage.Swap(image);
    FOriginal.Swap(original);
    FBeforeImage.Swap(before);
    FAlpha.Swap(alpha);
    FSourceBitsPerSample = 8;
    UpdateView();
    return true;
}

bool TGXGraphicsDocument::ApplyStoredOrientation() {
    enum class TTurn { Right, Left, FlipH, FlipV };
    using enum TTurn;
    // The turns that bring each EXIF orientation upright, in order.
    static const std::vector<TTurn> kTurns[9] = {
        {}, {}, {FlipH}, {FlipH, FlipV}, {FlipV}, {Right, FlipH}, {Right}, {Right, FlipV}, {Left}};
    // The table is indexed directly by StoredOrientation, so that value must lie in 0..8.
    // Orientations 0 and 1 need no turns. For example, 8 maps to one left turn, and 5 maps to a
    // right turn followed by a horizontal flip.
    const std::vector<TTurn>& turns = kTurns[FProperties.StoredOrientation()];
    if (turns.empty())
        return true;
    // For the pictures and the opacity alike.
    const auto turn = [&turns](const auto& From, auto& To) {
        const auto kind = [](TTurn T) {
            return T == Right   ? TGXLTBitmap::TTurn::Right
                   : T == Left  ? TGXLTBitmap::TTurn::Left
                   : T == FlipH ? TGXLTBitmap::TTurn::Horizontal
                                : TGXLTBitmap::TTurn::Vertical;
        };
        // The first turn reads the picture; the others work on the new one.
        if (!From.TurnInto(kind(turns.front()), To))
            return false;
        for (std::size_t i = 1; i < turns.size(); ++i) {
            // Each step writes into a fresh object of To's type, because TurnInto targets an
            // object other than its source.
            std::remove_cvref_t<decltype(To)> next;
            if (!To.TurnInto(kind(turns[i]), next))
                return false;
            To.Swap(next);
        }
        return true;
    };
    // The same turns are then applied to the JPEG component in the same order, so its blocks end
    // up matching the pixels.
    if (!TransformPictures(turn, turn))
        return false;
    if (FJpeg->IsLoaded())
        for (const TTurn t : turns)
            t == Right   ? FJpeg->RotateRight()
            : t == Left  ? FJpeg->RotateLeft()
            : t == FlipH ? FJpeg->FlipHorizontal()
                         : FJpeg->FlipVertical();
    // The metadata then no longer asks for the turns that were just applied.
    FProperties.ResetOrientation();
    UpdateView();
    return true;
}

void TGXGraphicsDocument::BeginOperation(TGXGraphicsTool* Tool) {
    // Opening an operation while another is open ends the old one with the document as caller,
    // which asks the old tool to commit first.
    if (FOperationActive)
        EndOperation(this);
    FDirtyRect = {};
    FOperationTool = Tool;
    FOperationActive = true;
}

// Only the document as caller asks the tool to end. A tool calling with itself just closes the
// operation, so it is not called back. FOperationTool is left set; ResetOperation clears it.
void TGXGraphicsDocument::EndOperation(const void* Caller) {
    FOperationActive = false;
    if (Caller == this && FOperationTool)
        FOperationTool->EndOperation();
    FDirtyRect = {};
}

void TGXGraphicsDocument::ResetOperation() {
    FOperationActive = false;
    FOperationTool = nullptr;
    FDirtyRect = {};
}

void TGXGraphicsDocument::AddDirtyRect(const TGXRect& Rect) {
    // Only the new Rect is repainted, while the dirty rect gathers the whole area the operation
    // touched until it ends.
    FDirtyRect = FDirtyRect.IsEmpty() ? Rect : UnionRect(FDirtyRect, Rect);
    InvalidateImageRect(Rect);
}

void TGXGraphicsDocument::InvalidateImageRect(const TGXRect& Rect) {
    QWidget* widget = nullptr;
    // Without a view there is nothing to repaint, and the dirty rect alone still records the
    // change.
    if (!HasView(widget))
        return;
    auto* view = static_cast<TGXGraphicsView*>(widget);
    view->Invalidate(InvalidRect(view->MapMode(), Rect));
}

TGXRect TGXGraphicsDocument::InvalidRect(const TGXMapMode& MapMode, const TGXRect& Rect) {
    // The margin is added after mapping, so it stays one view pixel at any zoom.
    return InflateRect(MapMode.ImageToViewRect(Rect), 1);
}

bool TGXGraphicsDocument::AddCommandState(std::unique_ptr<TGXCommandState> State) {
    // The history's answer is returned as is, so a null State yields false.
    return History().Add(std::move(State));
}

template <class TOperation, class TAlphaOperation>
bool TGXGraphicsDocument::TransformPictures(const TOperation& Operation,
                                            const TAlphaOperation& AlphaOperation,
                                            bool TransformOriginal) {
    // Into new bitmaps, so that running out of memory half way changes nothing; the operation
    // reads the pictures as they are and writes the new ones.
    TGXLTBitmap image;
    // If the image step fails, nothing has been replaced yet.
    if (!Operation(FImage, image))
        return false;
    TGXAlphaPlane alpha;
    // An empty opacity skips AlphaOperation. The local stays empty, and the later swap leaves
    // FAlpha empty.
    if (!FAlpha.IsEmpty() && !AlphaOperation(FAlpha, alpha))
        return false;
    TGXLTBitmap original;
    // The original is transformed only when asked for and present; otherwise FOriginal is kept as
    // it is.
    const bool withOriginal = TransformOriginal && FOriginal.GetPixels();
    if (withOriginal && !Operation(FOriginal, original))
        return false;
    TGXPixelBuffer before;
    before.SetFormat(fmtBGR24);
    // The before-image is rebuilt from the new image, so it matches the image right after the
    // operation.
    if (!image.CopyTo(before))
        return false;
    // From here on there are only swaps, so no failure can occur part way through replacing the
    // pictures.
    FImage.Swap(image);
    FAlpha.Swap(alpha);
    if (withOriginal)
        FOriginal.Swap(original);
    FBeforeImage.Swap(before);
    return true;
}

bool TGXGraphicsDocument::Turn(TGXLTBitmap::TTurn Turn) {
    using enum TGXLTBitmap::TTurn;
    if (!TransformPictures(
            [Turn](const TGXLTBitmap& From, TGXLTBitmap& To) { return From.TurnInto(Turn, To); },
            [Turn](const TGXAlphaPlane& From, TGXAlphaPlane& To) {
                return From.TurnInto(Turn, To);
            }))
        return false;
    if (FJpeg->IsLoaded())
        Turn == Left         ? FJpeg->RotateLeft()
        : Turn == Right      ? FJpeg->RotateRight()
        : Turn == Horizontal ? FJpeg->FlipHorizontal()
                             : FJpeg->FlipVertical();
    FProperties.ResetOrientation();
    UpdateView();
    return true;
}

bool TGXGraphicsDocument::RotateLeft() {
    return Turn(TGXLTBitmap::TTurn::Left);
}

bool TGXGraphicsDocument::RotateRight() {
    return Turn(TGXLTBitmap::TTurn::Right);
}

bool TGXGraphicsDocument::FlipHorizontal() {
    return Turn(TGXLTBitmap::TTurn::Horizontal);
}

bool TGXGraphicsDocument::FlipVertical() {
    return Turn(TGXLTBitmap::TTurn::Vertical);
}

bool TGXGraphicsDocument::Crop(const TGXRect& Rect) {
    TGXRect rect;
    // A rect that lies partly outside is clipped first. On a 100×80 picture, (-10,-10)-(50,50)
    // crops to (0,0)-(50,50).
    if (!IntersectRect(rect, Rect, GetImageRect()))
        return false;
    if (!TransformPictures(
            [&rect](const TGXLTBitmap& From, TGXLTBitmap& To) { return From.CropInto(rect, To); },
            [&rect](const TGXAlphaPlane& From, TGXAlphaPlane& To) {
                return From.CropInto(rect, To);
            }))
        return false;
    if (FJpeg->IsLoaded()) {
        // The component crops on its block grid; the size stays the crop's.
        const std::int32_t mcuWidth = std::max(1, FJpeg->McuWidth());
        const std::int32_t mcuHeight = std::max(1, FJpeg->McuHeight());
        const std::int32_t left = rect.Left / mcuWidth * mcuWidth;
        const std::int32_t top = rect.Top / mcuHeight * mcuHeight;
        FJpeg->SetRect(left, top, left + rect.Width(), top + rect.Height());
    }
    UpdateView();
    return true;
}

bool TGXGraphicsDocument::Resize(std::int32_t Width, std::int32_t Height, bool ResizeOriginal) {
    // A non-positive size or an empty image is refused before any memory is taken.
    if (Width <= 0 || Height <= 0 || FImage.GetWidth() <= 0)
        return false;
    std::unique_ptr<TGXLTBitmap> original;
    // The original is resized first, outside TransformPictures, so its failure returns before
    // anything changes. It is swapped in only after the other pictures succeed.
    if (ResizeOriginal && FOriginal.GetPixels()) {
        std::int32_t width = Width, height = Height;
        ResizedOriginalSize(Width, Height, width, height);
        original = std::make_unique<TGXLTBitmap>();
        if (!FOriginal.ResizeInto(width, height, *original))
            return false;
    }
    // With an opacity, the colours are resampled weighted by it, both in one go.
    TGXAlphaPlane resizedAlpha;
    // With an opacity, the image step also produces the resized opacity into resizedAlpha.
    // takeAlpha only hands it over, which relies on TransformPictures running the image step
    // before the opacity step.
    const auto resize = [&](const TGXLTBitmap& From, TGXLTBitmap& To) {
        return FAlpha.IsEmpty() ? From.ResizeInto(Width, Height, To)
                                : GXResizeWithAlpha(From, FAlpha, Width, Height, To, resizedAlpha);
    };
    const auto takeAlpha = [&resizedAlpha](const TGXAlphaPlane&, TGXAlphaPlane& To) {
        To.Swap(resizedAlpha);
        return true;
    };
    // The original is excluded here because it was resized above to its own size.
    if (!TransformPictures(resize, takeAlpha, false))
        return false;
    if (original)
        FOriginal.Swap(*original);
    if (FJpeg->IsLoaded())
        FJpeg->SetRect(0, 0, Width, Height);
    UpdateView();
    return true;
}

void TGXGraphicsDocument::ResizedOriginalSize(std::int32_t Width, std::int32_t Height,
                                              std::int32_t& OriginalWidth,
                                              std::int32_t& OriginalHeight) const {
    OriginalWidth = Width;
    OriginalHeight = Height;
    // When the image is empty, or the original already matches the image, the original simply
    // takes the new size.
    if (FImage.GetWidth() <= 0 || FImage.GetHeight() <= 0 ||
        (FOriginal.GetWidth() == FImage.GetWidth() && FOriginal.GetHeight() == FImage.GetHeight()))
        return;
    // For an image of 1000×800 with a 2000×1600 original, resizing to 500×400 gives an original of
    // 1000×800. The values are rounded to the nearest whole number, with at least 1.
    OriginalWidth =
        std::max<std::int32_t>(1, static_cast<std::int32_t>(std::lround(
                                      double(FOriginal.GetWidth()) * Width / FImage.GetWidth())));
    OriginalHeight = std::max<std::int32_t>(
        1, static_cast<std::int32_t>(
               std::lround(double(FOriginal.GetHeight()) * Height / FImage.GetHeight())));
}

namespace {

std::int64_t PictureBytes(std::int64_t Width, std::int64_t Height) {
    // This is the size of a 24-bit picture, computed as row stride times height. A non-positive
    // size gives 0.
    return Width > 0 && Height > 0 ? TGXPixelBuffer::RowStride(Width, 24) * Height : 0;
}

} // namespace

std::int64_t TGXGraphicsDocument::ResizeMemory(std::int32_t Width, std::int32_t Height,
                                               bool ResizeOriginal) const {
    // The image and the before-image, the opacity when there is one, and the original when it
    // goes along.
    std::int64_t bytes = 2 * PictureBytes(Width, Height);
    // The opacity takes one byte per pixel. For 1000×500, that adds 500,000 bytes to 2 ×
    // RowStride(1000, 24) × 500.
    if (HasAlpha())
        bytes += std::int64_t{Width} * Height;
    if (ResizeOriginal && FOriginal.GetPixels()) {
        std::int32_t width = Width, height = Height;
        ResizedOriginalSize(Width, Height, width, height);
        bytes += PictureBytes(width, height);
    }
    return bytes;
}

std::int64_t TGXGraphicsDocument::PicturesMemory() const {
    // The before-image is not counted, because SavePictures does not copy it.
    const std::int64_t alpha =
        HasAlpha() ? std::int64_t{FAlpha.GetBounds().Width()} * FAlpha.GetBounds().Height() : 0;
    return PictureBytes(FImage.GetWidth(), FImage.GetHeight()) +
           PictureBytes(FOriginal.GetWidth(), FOriginal.GetHeight()) + alpha;
}

bool TGXGraphicsDocument::SetPictures(const TGXPixels& Image, const TGXPixels* Original,
                                      const TGXAlphaPlane* Alpha) {
    TGXLTBitmap image, original;
    TGXPixelBuffer before;
    before.SetFormat(fmtBGR24);
    TGXAlphaPlane alpha;
    // All copies are made before any field changes, so a failure leaves the document as it was.
    if (!image.AssignPixels(Image) || (Original && !original.AssignPixels(*Original)) ||
        !image.CopyTo(before) || (Alpha && !Alpha->CopyTo(alpha)))
        return false;
    // With Alpha given, it fits when it is empty or has the new image's bounds. Without Alpha,
    // what is checked is whether the current opacity matches the new image.
    const bool alphaFits = Alpha ? alpha.IsEmpty() || alpha.GetBounds() == image.GetBounds()
                                 : FAlpha.GetBounds() == image.GetBounds();
    // An Alpha of the wrong size is swapped in and then cleared. Without Alpha, a current opacity
    // that no longer fits is swapped for the empty local and cleared, so no opacity ever
    // mismatches the image.
    if (Alpha || !alphaFits)
        FAlpha.Swap(alpha);
    if (!alphaFits)
        FAlpha.Clear();
    FImage.Swap(image);
    if (Original)
        FOriginal.Swap(original);
    FBeforeImage.Swap(before);
    UpdateView();
    return true;
}

bool TGXGraphicsDocument::SavePictures(TGXPixelBuffer& Image, TGXPixelBuffer* Original,
                                       TGXAlphaPlane* Alpha) const {
    // Copying stops at the first failure, though earlier targets may already hold their copies.
    return FImage.CopyTo(Image) && (!Original || FOriginal.CopyTo(*Original)) &&
           (!Alpha || FAlpha.CopyTo(*Alpha));
}

std::unique_ptr<TGXLTBitmap> TGXGraphicsDocument::ScaledCopy(std::int32_t MaxSide) const {
    const std::int32_t width = FImage.GetWidth(), height = FImage.GetHeight();
    if (MaxSide <= 0 || width <= 0 || height <= 0)
        return nullptr;
    std::int32_t newWidth = MaxSide, newHeight = MaxSide;
    // The longer side becomes MaxSide. For 4000×3000 with MaxSide 200, the height becomes
    // MulDiv(3000, 200, 4000) = 150, which gives 200×150.
    if (height >= width)
        newWidth = std::max(1, MulDiv(width, MaxSide, height));
    else
        newHeight = std::max(1, MulDiv(height, MaxSide, width));
    std::unique_ptr<TGXLTBitmap> copy;
    // An image with opacity is flattened onto white before scaling, so the copy looks as the
    // picture shows.
    if (FAlpha.IsEmpty()) {
        copy = FImage.Clone();
    } else {
        TGXPixelBuffer flat;
        copy = std::make_unique<TGXLTBitmap>();
        if (!GXFlattenOnWhite(*FImage.GetPixels(), FAlpha, flat) || !copy->AssignPixels(flat))
            return nullptr;
    }
    // A null clone or a failed resize gives null.
    if (!copy || !copy->Resize(newWidth, newHeight))
        return nullptr;
    return copy;
}

bool TGXGraphicsDocument::RebuildBeforeImage() {
    TGXPixelBuffer before;
    before.SetFormat(fmtBGR24);
    // If the copy fails, the old before-image stays.
    if (!FImage.CopyTo(before))
        return false;
    FBeforeImage.Swap(before);
    return true;
}

void TGXGraphicsDocument::UpdateView() {
    QWidget* widget = nullptr;
    // Without a view this does nothing.
    if (HasView(widget))
        static_cast<TGXGraphicsView*>(widget)->ImageChanged();
}

QWidget* TGXGraphicsDocument::CreateView() {
    return new TGXGraphicsView(*this);
}

// ---------------------------------------------------------------------------------------------
// TGXGraphicDocumentView

TGXGraphicDocumentView::TGXGraphicDocumentView(TGXGraphicsDocument& Document)
    : TGXViewObject(vfVisible | vfBody | vfSelfPaint), FDocument(Document) {
    // The bounds are taken once, from the image at the time the view is built.
    FBounds = Document.GetImageRect();
}

void TGXGraphicDocumentView::PaintBody(TGXViewCanvas& Canvas) {
    const TGXRect dest = Canvas.MapMode().ImageToViewRect(FDocument.GetImageRect());
    TGXRect drawn;
    // Nothing is drawn when the image lies outside the area being updated.
    if (!IntersectRect(drawn, dest, Canvas.UpdateBox()))
        return;
    const TGXAlphaPlane* alpha = FDocument.HasAlpha() ? &FDocument.Alpha() : nullptr;
    // After a successful draw the drawn area is excluded from the clip, so later painting in this
    // pass leaves the image alone.
    if (TGXBitmapPainter::Draw(Canvas.Pixels(), FDocument.Image(), dest, {}, drawn, alpha))
        Canvas.ExcludeClipRect(drawn);
}

// ---------------------------------------------------------------------------------------------
// Undo steps

TGXCustomGraphicsCommandState::TGXCustomGraphicsCommandState(TGXGraphicsTool* Tool,
                                                             const TGXRect& Rect,
                                                             TGXGraphicsDocument& Document)
    : FTool(Tool), FDocument(Document), FRect(Rect) {
    // The tools are told at the moment a step is made, as well as on each undo and redo.
    NotifyAreaChanged();
}

void TGXCustomGraphicsCommandState::NotifyAreaChanged() {
    GXForEachGraphicsTool(
        [this](TGXGraphicsTool& Tool) { Tool.AreaChanged(&FDocument, FTool, FRect); });
}

void TGXCustomGraphicsCommandState::Undo() {
    NotifyAreaChanged();
}

void TGXCustomGraphicsCommandState::Redo() {
    NotifyAreaChanged();
}

std::unique_ptr<TGXGraphicsCommandState>
TGXGraphicsCommandState::Create(TGXGraphicsTool* Tool, const TGXRect& Rect,
                                TGXGraphicsDocument& Document) {
    // Both copies first: a step that can't be made must not tell the tools it was.
    TGXPixelBuffer before, after;
    const TGXPixels* image = Document.GetImagePixels();
    // Without an image, or with an empty Rect, there is no step to make.
    if (!image || Rect.IsEmpty())
        return nullptr;
    // Each buffer takes its source's format: the before copy from the before-image, the after copy
    // from the image.
    before.SetFormat(Document.BeforeImage().Format());
    after.SetFormat(image->Format());
    // Both buffers are sized to Rect and then filled from the document's pictures.
    if (!before.Reallocate(Rect) || !after.Reallocate(Rect))
        return nullptr;
    before.Assign(Document.BeforeImage());
    after.Assign(*image);
    std::unique_ptr<TGXGraphicsCommandState> state(
        new (std::nothrow) TGXGraphicsCommandState(Tool, Rect, Document));
    if (!state)
        return nullptr;
    // The copies are moved in by swapping, so they are not copied a second time.
    state->FBefore.Swap(before);
    state->FAfter.Swap(after);
    return state;
}

void TGXGraphicsCommandState::Restore(const TGXPixelBuffer& Pixels) {
    TGXGraphicsDocument& document = Document();
    TGXPixels* image = document.GetImagePixels();
    if (!image)
        return;
    image->Assign(Pixels);
    // Only the step's Rect is repainted.
    document.InvalidateImageRect(Rect());
    // Between operations the before-image equals the image everywhere else.
    if (document.BeforeImage().GetBounds() == image->GetBounds())
        document.BeforeImage().Assign(Pixels);
    else
        (void)document.RebuildBeforeImage();
}

void TGXGraphicsCommandState::Undo() {
    // The pixels are restored first, then the base class tells the tools which area changed.
    Restore(FBefore);
    TGXCustomGraphicsCommandState::Undo();
}

void TGXGraphicsCommandState::Redo() {
    Restore(FAfter);
    TGXCustomGraphicsCommandState::Redo();
}

std::size_t TGXGraphicsCommandState::MemorySize() const {
    // The step's memory is both buffers, each taken as row stride times height.
    return static_cast<std::size_t>(FBefore.Stride()) * FBefore.Height() +
           static_cast<std::size_t>(FAfter.Stride()) * FAfter.Height();
}
