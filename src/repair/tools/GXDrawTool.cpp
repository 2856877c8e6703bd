/*
 * Forms the brush tools' chain. TGXDrawTool owns size, opacity, the stroke's bracket of BeginDraw
 * and EndDraw, and the clipping of each stamp. TGXMaskDrawTool places a coverage mask at each
 * stamp and can merge the stamps. TGXBrushTool builds the mask as a soft disc, and
 * TGXCustomBlurBrushTool adds a blur sampler whose radius can follow the size. A stamp passes down
 * DrawAt to DrawRect. Each setter checks the range, stores the value, rebuilds what depends on it,
 * moves its bar silently and records a line.
 */
#include "repair/tools/GXDrawTool.h"

#include "app/GXPaintBox.h"
#include "demo/core/GXScriptParams.h"
#include "editor/GXGraphicsDocument.h"
#include "editor/GXGraphicsView.h"
#include "gxl/core/GXSDFReader.h"
#include "gxl/core/GXSDFWriter.h"
#include "repair/tools/GXDrawToolControl.h"

#include <QImage>
#include <QPainter>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>

namespace {

// The top of the opacity and hardness ranges.
constexpr std::int32_t kMaxByte = 255;

// Both bounds are inclusive.
bool InRange(std::int32_t Value, std::int32_t Minimum, std::int32_t Maximum) {
    return Value >= Minimum && Value <= Maximum;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TGXDrawTool

TGXDrawTool::TGXDrawTool() {
    // A host program hands over a picture to be retouched: the brushes stay.
    FAllowedInPluginMode = true;
}
TGXDrawTool::~TGXDrawTool() = default;

void TGXDrawTool::SetBrushSize(std::int32_t Value) {
    // Values out of range or unchanged are dropped with no recorded line: with limits 1 and 50,
    // both 0 and 51 are ignored.
    if (Value == FBrushSize || !InRange(Value, FMinBrushSize, FMaxBrushSize))
        return;
    // The outlines at the old size go before the size changes.
    for (TGXGraphicsToolControl* control : FControls)
        if (auto* drawControl = dynamic_cast<TGXDrawToolControl*>(control))
            drawControl->InvalidateOutline();
    FBrushSize = Value;
    // BrushChanged lets a subclass rebuild its stamp for the new size before the bar and the
    // recording follow.
    BrushChanged();
    // The bar moves with its signals blocked, so a change from a script or from settings does not
    // call back into this setter.
    MoveTrackBar(FSizeTrackBar, Value);
    RecordSetting("Size", Value);
}

void TGXDrawTool::SetOpacity(std::int32_t Value) {
    if (Value == FOpacity || !InRange(Value, 0, kMaxByte))
        return;
    FOpacity = Value;
    // For a soft brush this rebuilds the stamp, since opacity is part of the disc's coverage.
    OpacityChanged();
    MoveTrackBar(FOpacityTrackBar, Value);
    RecordSetting("Opacity", Value);
}

bool TGXDrawTool::BeginDraw(TGXDrawToolControl& Control, Qt::MouseButton Button,
                            Qt::KeyboardModifiers Shift) {
    // The control, button and modifiers are kept for the whole stroke, and EndDraw clears the
    // control.
    FActiveControl = &Control;
    FDrawButton = Button;
    FDrawShift = Shift;
    // This opens the operation on the control's view that EndDraw closes.
    BeginOperation(Control.View());
    return true;
}

void TGXDrawTool::DrawAt(const TGXRect& Rect) {
    TGXRect area;
    // Without a document, or for a stamp wholly outside the image rect, nothing is drawn or
    // marked.
    if (!FDocument || !IntersectRect(area, Rect, FDocument->GetImageRect()))
        return;
    // The flag is reset before each DrawRect, so a DrawRect that never touches it counts as a
    // change.
    FStampChanged = true;
    DrawRect(area);
    if (FStampChanged)
        AddDirtyRect(area);
}

void TGXDrawTool::EndDraw() {
    // The stroke is its undo step, and the operation ends with it: while one is open the
    // editor's Undo and the other tools wait.
    EndOperation();
    // The control pointer is dropped so nothing reaches it after the stroke.
    FActiveControl = nullptr;
}

void TGXDrawTool::AttachSizeTrackBar(QSlider* Bar) {
    FSizeTrackBar = Bar;
    if (!Bar)
        return;
    // Ticks fall every tenth of the largest size: 5 for a maximum of 50.
    BindTrackBar(Bar, FMinBrushSize, FMaxBrushSize, FBrushSize, FMaxBrushSize / 10);
    // Moving the bar calls the setter, whose own bar move is blocked, so the two do not loop.
    connect(Bar, &QSlider::valueChanged, this, [this](int Value) { SetBrushSize(Value); });
}

void TGXDrawTool::AttachOpacityTrackBar(QSlider* Bar) {
    FOpacityTrackBar = Bar;
    if (!Bar)
        return;
    BindTrackBar(Bar, 0, kMaxByte, FOpacity, 16);
    connect(Bar, &QSlider::valueChanged, this, [this](int Value) { SetOpacity(Value); });
}

void TGXDrawTool::BindTrackBar(QSlider* Bar, std::int32_t Minimum, std::int32_t Maximum,
                               std::int32_t Position, std::int32_t Ticks) {
    // The range may move the old position; the tool is not told of it.
    const QSignalBlocker quiet(Bar);
    Bar->setRange(Minimum, Maximum);
    Bar->setTickInterval(Ticks);
    // If the position lies outside the new range, QSlider clamps it.
    Bar->setValue(Position);
}

void TGXDrawTool::MoveTrackBar(QSlider* Bar, std::int32_t Position) {
    if (!Bar)
        return;
    const QSignalBlocker quiet(Bar);
    Bar->setValue(Position);
}

void TGXDrawTool::RecordSetting(const char* Word, std::int32_t Value) {
    IGXScriptRecorder* recorder = Recorder();
    // A tool without a script name records nothing; otherwise a line reads like "ConcealerSize
    // 20".
    if (recorder && !FScriptName.isEmpty())
        recorder->InsertLine(
            QStringLiteral("%1%2 %3").arg(FScriptName, QLatin1String(Word)).arg(Value));
}

void TGXDrawTool::RegisterSetting(IGXDemoRegistry& Names, const char* Word, QSlider* Bar,
                                  std::function<void(std::int32_t)> Set) {
    if (FScriptName.isEmpty())
        return;
    const QString name = FScriptName + QLatin1String(Word);
    // The command reads parameter 0 as a number; if that fails the line is refused and Set is not
    // called.
    Names.RegisterScriptCommand(name, [Set](const TGXCustomProperties& Params) {
        std::int32_t value = 0;
        if (!GXNumericParam(Params, 0, value))
            return false;
        Set(value);
        return true;
    });
    // The same name marks the bar, so a replay can move the pointer to it.
    Names.RegisterComponent(name, Bar);
}

void TGXDrawTool::RegisterScriptNames(IGXDemoRegistry& Names) {
    TGXGraphicsTool::RegisterScriptNames(Names);
    RegisterSetting(Names, "Size", FSizeTrackBar,
                    [this](std::int32_t Value) { SetBrushSize(Value); });
    RegisterSetting(Names, "Opacity", FOpacityTrackBar,
                    [this](std::int32_t Value) { SetOpacity(Value); });
}

// ---------------------------------------------------------------------------------------------
// TGXMaskDrawTool

TGXMaskDrawTool::TGXMaskDrawTool() {
    // Called from this constructor, this runs TGXMaskDrawTool's own version, not a subclass's, and
    // FPreview is still null then.
    UpdateBrushMask();
}

void TGXMaskDrawTool::UpdateBrushMask() {
    if (FPreview)
        FPreview->update();
}

void TGXMaskDrawTool::BrushChanged() {
    // Virtual dispatch lets a brush subclass rebuild its stamp for the new size first.
    UpdateBrushMask();
    for (TGXGraphicsToolControl* control : FControls)
        if (auto* maskControl = dynamic_cast<TGXMaskDrawToolControl*>(control))
            maskControl->SetBrushPosition(maskControl->BrushPosition());
}

void TGXMaskDrawTool::OpacityChanged() {
    UpdateBrushMask();
}

void TGXMaskDrawTool::DrawAt(const TGXRect& Rect) {
    // The stamp lands on Rect for the drawing, then goes back where it was.
    const std::int32_t left = FBrushMask.Left(), top = FBrushMask.Top();
    FBrushMask.SetOrigin(Rect.Left, Rect.Top);
    // Without memory for a bigger stroke mask the stroke goes on with what it has. A stamp wholly
    // off the picture adds nothing: a drag far outside does not grow the mask.
    TGXRect inside;
    // The merge comes before the base DrawAt, so the CurrentMask that DrawRect uses already
    // includes this stamp.
    if (FAccumulateStroke && FDocument && IntersectRect(inside, Rect, FDocument->GetImageRect()))
        (void)FStrokeMask.Merge(FBrushMask);
    TGXDrawTool::DrawAt(Rect);
    FBrushMask.SetOrigin(left, top);
}

void TGXMaskDrawTool::EndDraw() {
    // The stroke mask is emptied before the base ends the operation, so the next stroke starts
    // with no coverage.
    FStrokeMask.Clear();
    TGXDrawTool::EndDraw();
}

void TGXMaskDrawTool::AttachPreview(TGXPaintBox* Box) {
    FPreview = Box;
    if (Box)
        Box->SetPaintHandler([this](QPainter& Painter) { PaintPreview(Painter); });
}

void TGXMaskDrawTool::PaintPreview(QPainter& Painter) {
    if (!FPreview || !FPreview->isVisible())
        return;
    TGXPixelBuffer picture;
    // The preview is rendered at the box's current size; if rendering fails nothing is painted.
    if (!GXRenderBrushPreview(FBrushMask, FPreview->isEnabled(), FPreview->width(),
                              FPreview->height(), picture))
        return;
    // The QImage only wraps the buffer's pixels, and the buffer lives until this method returns,
    // which is after drawImage.
    const QImage image(picture.Data(), picture.Width(), picture.Height(), picture.Stride(),
                       QImage::Format_BGR888);
    Painter.drawImage(0, 0, image);
}

// ---------------------------------------------------------------------------------------------
// TGXBrushTool

TGXBrushTool::TGXBrushTool() {
    SetControlClass<TGXBrushToolControl>();
    // FHardness starts at 0, so 128 passes the equality test. Inside this constructor the virtual
    // UpdateBrushMask is TGXBrushTool's, so this builds the first disc.
    SetHardness(128);
}

void TGXBrushTool::SetHardness(std::int32_t Value) {
    if (Value == FHardness || !InRange(Value, 0, kMaxByte))
        return;
    FHardness = Value;
    UpdateBrushMask();
    MoveTrackBar(FHardnessTrackBar, Value);
    RecordSetting("Hardness", Value);
}

void TGXBrushTool::UpdateBrushMask() {
    // Without memory the old stamp stays.
    (void)GXBuildSoftDisc(FBrushMask, FBrushSize, FOpacity, FHardness);
    // The parent's version then repaints the preview.
    TGXMaskDrawTool::UpdateBrushMask();
}

void TGXBrushTool::AttachHardnessTrackBar(QSlider* Bar) {
    FHardnessTrackBar = Bar;
    if (!Bar)
        return;
    BindTrackBar(Bar, 0, kMaxByte, FHardness, 16);
    connect(Bar, &QSlider::valueChanged, this, [this](int Value) { SetHardness(Value); });
}

void TGXBrushTool::RegisterScriptNames(IGXDemoRegistry& Names) {
    TGXMaskDrawTool::RegisterScriptNames(Names);
    RegisterSetting(Names, "Hardness", FHardnessTrackBar,
                    [this](std::int32_t Value) { SetHardness(Value); });
}

void TGXBrushTool::ReadBrushSettings(TGXSDFReader& Reader) {
    // A damaged or foreign value is brought into its track bar's range.
    std::int32_t value = 0;
    // A value out of range is clamped, so size 80 with a maximum of 50 becomes 50; a missing value
    // leaves that setting as it is.
    if (Reader.ReadInteger(kSizeValue, value))
        SetBrushSize(std::clamp(value, FMinBrushSize, FMaxBrushSize));
    if (Reader.ReadInteger(kOpacityValue, value))
        SetOpacity(std::clamp(value, 0, kMaxByte));
    if (Reader.ReadInteger(kHardnessValue, value))
        SetHardness(std::clamp(value, 0, kMaxByte));
}

void TGXBrushTool::WriteBrushSettings(TGXSDFWriter& Writer) const {
    // Values are written unchanged; ReadBrushSettings does the clamping on the way back.
    Writer.WriteInteger(kSizeValue, FBrushSize);
    Writer.WriteInteger(kOpacityValue, FOpacity);
    Writer.WriteInteger(kHardnessValue, FHardness);
}

// ---------------------------------------------------------------------------------------------
// TGXCustomBlurBrushTool

TGXCustomBlurBrushTool::TGXCustomBlurBrushTool() {
    // The radius starts linked, so it takes the brush size at this point.
    SetLinkRadiusToSize(true);
}

void TGXCustomBlurBrushTool::SetBrushSize(std::int32_t Value) {
    // If the base rejects the value, FBrushSize is unchanged and SetBlurRadius returns at its
    // equality test.
    TGXBrushTool::SetBrushSize(Value);
    if (!FLinkRadiusToSize)
        return;
    // The radius follows the size: a replayed size line does the same, so no line of its own.
    const QScopedValueRollback following(FFollowingSize, true);
    // FFollowingSize goes back to its earlier value when this method returns.
    SetBlurRadius(FBrushSize);
}

void TGXCustomBlurBrushTool::SetBlurRadius(std::int32_t Value) {
    // The radius shares the brush size's range, so a linked radius always passes this test.
    if (Value == FBlurRadius || !InRange(Value, FMinBrushSize, FMaxBrushSize))
        return;
    FBlurRadius = Value;
    UpdateBlurMask();
    MoveTrackBar(FSmoothingTrackBar, Value);
    // Only a radius set on its own is recorded; when it follows the size, the size's line already
    // brings it back on replay.
    if (!FFollowingSize)
        RecordSetting("Smoothing", Value);
}

void TGXCustomBlurBrushTool::UpdateBlurMask() {
    // Without memory the old disc stays.
    (void)FBlur.SetRadius(FBlurRadius);
}

void TGXCustomBlurBrushTool::SetLinkRadiusToSize(bool Value) {
    FLinkRadiusToSize = Value;
    if (Value)
        SetBlurRadius(FBrushSize);
}

void TGXCustomBlurBrushTool::EndDraw() {
    // The sampler's cache is freed at the end of each stroke; the next stroke's PrepareBlurCache
    // prepares it again.
    FBlur.Free();
    TGXBrushTool::EndDraw();
}

TBGRPixel TGXCustomBlurBrushTool::GetBlurredColor(std::int32_t X, std::int32_t Y) {
    // Without a before-image, or outside it, the result is a default-constructed pixel.
    if (!FBeforeImage || !FBeforeImage->GetBounds().Contains(X, Y))
        return {};
    return FBlur.Colour(*FBeforeImage, X, Y);
}

void TGXCustomBlurBrushTool::RegisterScriptNames(IGXDemoRegistry& Names) {
    TGXBrushTool::RegisterScriptNames(Names);
    RegisterSetting(Names, "Smoothing", FSmoothingTrackBar,
                    [this](std::int32_t Value) { SetBlurRadius(Value); });
}
