#pragma once

#include "gxl/core/GXGuid.h"
#include "gxl/core/GXRegionMarks.h"
#include "repair/tools/GXDrawTool.h"
#include "repair/tools/GXDrawToolControl.h"

#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

class QEventLoop;
class TGXRegionRepairFrame;

// Region repair: the user marks what should go, with a round brush or with a loop drawn round
// it, and Repair fills every marked area from the rest of the picture by the repair engine's
// automatic mode, as one undo step. Marks are taken away with Ctrl held or with the right
// button. An area the engine cannot fill stays as it was, and marked; the others are repaired
// and the message names what was left. The engine works on a copy of the picture on a thread
// of its own; Escape abandons it and leaves the picture as it was.
class TGXRegionRepairTool : public TGXMaskDrawTool {
    Q_OBJECT

public:
    static const TGXGuid kSettingsGuid;
    enum class TMarkMode : std::uint8_t { Brush = 0, Lasso = 1 };

    TGXRegionRepairTool();
    ~TGXRegionRepairTool() override;

    void SetMarkMode(TMarkMode Value);
    TMarkMode MarkMode() const { return FMarkMode; }
    // The marks, in picture pixels, and the picture they belong to.
    const TGXRegionMarks& Marks() const { return FMarks; }
    TGXGraphicsDocument* MarksDocument() const { return FMarksDocument; }

    // A stroke (or a loop) of marks through picture points; Remove takes marks away.
    void BeginMarking(const TGXPoint& Point, bool Remove);
    void ContinueMarking(const TGXPoint& Point);
    void EndMarking();
    // Ends a stroke or loop without marking more (a loop's inside is not marked).
    void AbandonMarking();
    bool Marking() const { return FMarking; }
    bool Removing() const { return FRemoving; }
    // The loop being drawn, in picture points.
    const std::vector<TGXPoint>& Outline() const { return FOutline; }
    void ClearMarks();

    // Fills the marked areas; returns when the repair has finished or was cancelled, the
    // window working meanwhile.
    void Repair();
    void CancelRepair();
    bool Repairing() const { return FRepairing; }
    // Run on the repair's thread before the engine starts (tests hold the repair with it).
    void SetWorkerStartHook(std::function<void()> Hook) { FWorkerStartHook = std::move(Hook); }
    // Repairs, abandoned or finished, whose threads have not been joined yet.
    std::size_t PendingWorkers() const { return FWorkers.size(); }
    TGXRegionRepairFrame* RegionFrame() const { return FRegionFrame; }

    void SetBrushSize(std::int32_t Value) override;
    void DocumentOpened(TGXGraphicsDocument* Document) override;
    void DocumentClosing(TGXGraphicsDocument* Document) override;
    void Deactivate() override;
    void UpdateControls() override;
    void Localize() override;
    // The size and the way of marking.
    void LoadSettings(TGXSDFReader& Reader) override;
    void SaveSettings(TGXSDFWriter& Writer) override;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    // Besides the size: the way of marking and the two buttons.
    void RegisterScriptNames(IGXDemoRegistry& Names) override;

private:
    struct TJob;

    // The marks sized to the current picture (cleared when it is another or changed size).
    bool PrepareMarks();
    // Repaints the marks over Rect (picture pixels) in every view of the tool.
    void ShowMarks(const TGXRect& Rect);
    void Commit(TJob& Job);
    void ReportLeftAreas(const TJob& Job);
    void ShowProgress(bool Value);
    void JoinFinishedWorkers();

    TGXRegionRepairFrame* FRegionFrame = nullptr;
    TMarkMode FMarkMode = TMarkMode::Brush;
    TGXRegionMarks FMarks;
    TGXGraphicsDocument* FMarksDocument = nullptr;
    bool FMarking = false;
    bool FRemoving = false;
    TGXPoint FLastPoint;
    std::vector<TGXPoint> FOutline;
    TGXRect FOutlineRect;

    bool FRepairing = false;
    QEventLoop* FLoop = nullptr;
    std::function<void()> FWorkerStartHook;
    // Every repair's thread, until it has finished: an abandoned one runs on in the background.
    std::vector<std::pair<std::shared_ptr<TJob>, std::thread>> FWorkers;
};

// Region repair on one view: the brush outline or a cross, strokes and loops of marks, and the
// marks shown over the picture.
class TGXRegionRepairToolControl : public TGXBrushToolControl {
public:
    using TGXBrushToolControl::TGXBrushToolControl;

    void Activate() override;
    void MouseEnter() override;
    void MouseLeave() override;
    bool GetCursor(Qt::KeyboardModifiers Shift, const TGXPoint& Point,
                   Qt::CursorShape& Cursor) override;
    bool MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                   const TGXPoint& Point) override;
    bool MouseMove(Qt::KeyboardModifiers Shift, const TGXPoint& Point) override;
    bool MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                 const TGXPoint& Point) override;
    bool MouseWheel(Qt::KeyboardModifiers Shift, int Delta, const TGXPoint& Point) override;
    bool KeyDown(int Key, Qt::KeyboardModifiers Shift) override;
    TGXRect GetOverlayRect(const TGXMapMode& MapMode) const override;
    void PaintOverlay(TGXViewCanvas& Canvas) override;

    // Repaints what covers Rect of the picture.
    void InvalidateImageRect(const TGXRect& Rect);

private:
    TGXRegionRepairTool& Region() const { return static_cast<TGXRegionRepairTool&>(Tool()); }
    bool ShowsMarks() const;
    void PaintMarks(TGXViewCanvas& Canvas);
    void PaintOutline(TGXViewCanvas& Canvas);

    bool FPointerInside = false;
};
