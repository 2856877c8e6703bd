#pragma once

#include "gxl/core/GXGuid.h"
#include "repair/engine/AreaCorrelator.h"
#include "repair/engine/BadRegion.h"
#include "repair/tools/GXDrawTool.h"
#include "repair/tools/GXDrawToolControl.h"

#include <memory>

class TGXCommandState;
class TGXInpaintingFrame;

// One-click inpainting: a click with the round brush over a blemish searches the whole picture
// for the places whose surroundings best continue the ring around the brush (eight
// orientations), fills the disc from the best one and lets the user step through the others,
// delete poor ones, accept or cancel. A bad region painted beforehand is never used as a source.
class TGXInpaintingTool : public TGXBrushTool {
    Q_OBJECT

public:
    static const TGXGuid kSettingsGuid;

    TGXInpaintingTool();
    ~TGXInpaintingTool() override;

    // The square the brush fills at Point: BrushSize wide, Point at its middle.
    TGXRect InpaintingRect(const TGXPoint& Point) const;

    // The click (or Enter): a search at the pointer, or, while browsing, OK.
    void ClickAt();
    // Selects candidate N (or a CandidateSelect value) in place of the one shown, as one undo
    // step; nothing when there is no such candidate.
    void SelectCandidate(int N);
    void SelectCandidateAndSync(int N);
    void Next();
    void Previous();
    // The current candidate goes; with fewer than two left, Cancel.
    void Delete();
    // Keeps the candidate shown.
    void OK();
    // Takes back what the click did.
    void Cancel();
    // The bad-region brush on or off; leaving it takes the marks' inverted look away but keeps
    // the marks.
    void SetSelectBadMode(bool Value);
    void ClearBadRegion();
    // Ctrl+B: the bad-region brush toggled, then a stamp at the pointer (a mark, or a search
    // that applies the best candidate without browsing).
    void ToggleBadModeAndStamp();
    void SetZoom(int Value);
    void SetLongDefect(bool Value);

    bool SelectBadMode() const { return FSelectBadMode; }
    bool Browsing() const { return FBrowsing; }
    bool CanOK() const;
    bool CanNext() const { return CanOK() && FCorrelator->CanSelect(CandidateSelect::Next); }
    bool CanPrevious() const {
        return CanOK() && FCorrelator->CanSelect(CandidateSelect::Previous);
    }
    const TAreaCorrelator* Correlator() const { return FCorrelator.get(); }
    const TBadRegion& BadRegion() const { return FBadRegion; }
    TGXInpaintingFrame* InpaintingFrame() const { return FInpaintingFrame; }
    int Zoom() const { return FZoom; }
    bool LongDefect() const { return FLongDefect; }

    void SetCursorPoint(const TGXPoint& Point) { FCursorPoint = Point; }
    const TGXPoint& CursorPoint() const { return FCursorPoint; }
    // The magnifier around the pointer (when not browsing).
    void ShowLoupe();

    void SetBrushSize(std::int32_t Value) override;
    void UpdateBrushMask() override;
    void DrawRect(const TGXRect& Rect) override;
    void DocumentOpened(TGXGraphicsDocument* Document) override;
    void DocumentClosing(TGXGraphicsDocument* Document) override;
    // The candidate shown is kept, and the marks' inverted look goes with the bad-region brush.
    void CommitPending(TGXGraphicsDocument& Document) override;
    void Activate() override;
    void UpdateControls() override;
    void Localize() override;
    // The size and Long Defect.
    void LoadSettings(TGXSDFReader& Reader) override;
    void SaveSettings(TGXSDFWriter& Writer) override;

protected:
    // The tool panel at its usual width.
    void HostGiven() override;
    // Besides the brush's: the bad region, the candidates and the browse buttons.
    void RegisterScriptNames(IGXDemoRegistry& Names) override;

private:
    // What a stamp of the tool does: the brush's work at the pointer (a search, or with the
    // bad-region brush a mark), the candidate selected put in, or the marks shown inverted.
    enum class TStampJob { Brush, ApplyCandidate, ShowMarks };

    // Attaches the tool to the current picture, stamps Rect with Job and commits it as one step.
    void RunAt(const TGXRect& Rect, TStampJob Job = TStampJob::Brush);
    void Search(const TGXRect& Rect);
    void FindCandidates();
    // Undoes the step this tool made last, if it is still the newest.
    void UndoOwnStep();
    // Undoes back to where the bad-region brush was taken up.
    void UndoMarksDisplay();
    void EndBrowsing();
    void FinishOperation();
    void LayoutGrid();
    void DrawMagnifier(const TGXPoint& Centre);
    void UpdateMagnifierSize();
    bool RecordSwitch(const char* Key, bool Value);

    TGXInpaintingFrame* FInpaintingFrame = nullptr;
    bool FSelectBadMode = false;
    bool FBrowsing = false;
    bool FLongDefect = false;
    TBadRegion FBadRegion;
    std::unique_ptr<TAreaCorrelator> FCorrelator;
    // The job of the next stamp; a stamp takes it and leaves Brush behind.
    TStampJob FStampJob = TStampJob::Brush;
    std::int32_t FSavedHistoryPosition = 0;
    TGXRect FImageRect;
    TGXPoint FCursorPoint;
    TGXPoint FClickPoint;
    std::int32_t FMagnifierSide = 0;
    int FZoom = 1;
    // The undo step of this tool's last commit, while it may be taken back.
    const TGXCommandState* FOwnStep = nullptr;
};

// The inpainting brush on one view: clicks search, the wheel and keys browse the candidates.
class TGXInpaintingToolControl : public TGXBrushToolControl {
public:
    using TGXBrushToolControl::TGXBrushToolControl;

    bool MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                   const TGXPoint& Point) override;
    bool MouseMove(Qt::KeyboardModifiers Shift, const TGXPoint& Point) override;
    bool MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                 const TGXPoint& Point) override;
    bool MouseWheel(Qt::KeyboardModifiers Shift, int Delta, const TGXPoint& Point) override;
    bool KeyDown(int Key, Qt::KeyboardModifiers Shift) override;

private:
    TGXInpaintingTool& Inpainting() const { return static_cast<TGXInpaintingTool&>(Tool()); }
};

// Moves the screen pointer by one pixel (five with Shift) in the direction of a page or arrow
// key; false for other keys. Shared by the inpainting brushes.
bool GXNudgePointer(int Key, Qt::KeyboardModifiers Shift);
