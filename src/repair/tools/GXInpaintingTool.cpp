/*
 * Repairs a defect with one click and lets the user browse the repairs found. A press takes the
 * nonzero pixels of the brush disc as the defect, builds a TAreaCorrelator over the picture,
 * searches it, and applies the first candidate as one history step. FOwnStep remembers that step,
 * so Next, Previous, Delete, the slider and the grid each undo it and apply another candidate. OK
 * keeps the step shown, and Cancel undoes it first. In the bad-region mode, drags mark pixels into
 * FBadRegion, which the search is given. FStampJob chooses what each DrawAt does, and the host's
 * tools stay locked while browsing.
 */
#include "repair/tools/GXInpaintingTool.h"

#include "app/GXBusyCursor.h"
#include "app/GXLocalText.h"
#include "editor/GXGraphicsDocument.h"
#include "editor/GXGraphicsView.h"
#include "editor/GXToolHost.h"
#include "gxl/core/GXMagnifier.h"
#include "gxl/core/GXProgress.h"
#include "gxl/core/GXSDFReader.h"
#include "gxl/core/GXSDFWriter.h"
#include "repair/engine/BadRegionMarks.h"
#include "repair/engine/ProgressMeter.h"
#include "repair/tools/GXCandidateGrid.h"
#include "repair/tools/GXInpaintingFrame.h"
#include "repair/tools/GXMagnifierBox.h"

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <algorithm>
#include <utility>

// The settings node's identifier; LoadSettings and SaveSettings both use it with node number 1.
const TGXGuid TGXInpaintingTool::kSettingsGuid =
    TGXGuid::FromString("{187DFBE6-7173-41D3-B516-05EB54D717CB}");

namespace {

// After the brush's own values.
constexpr std::uint32_t kLongDefectValue = TGXBrushTool::kHardnessValue + 1;

// These five values are passed unchanged to the correlator. kThumbnailMargin sizes the cells: with
// brush 25 a thumbnail is 33 pixels wide, and 66 at zoom 2.
constexpr int kGridStep = 4;
constexpr int kRimRadiusSq = 2;
constexpr int kDegree = 2;
constexpr double kOutlierShare = 0.2;
constexpr int kThumbnailMargin = 8;

// The search's progress in the status bar (shown when it takes long).
class TSearchProgress : public TProgressMeter {
public:
    // With a null display every method does nothing, so a search without a host still runs.
    explicit TSearchProgress(IGXProgressDisplay* Display) : FDisplay(Display) {}
    // A display range is ended only if one was begun, that is, when the last maximum was positive.
    ~TSearchProgress() override {
        if (FDisplay && FMaximum > 0)
            FDisplay->End();
    }
    // Any range still open is closed before a new one starts; a maximum of zero or less shows
    // nothing.
    void SetMaximum(int Maximum) override {
        if (!FDisplay)
            return;
        if (FMaximum > 0)
            FDisplay->End();
        FMaximum = Maximum;
        FPosition = 0;
        if (Maximum > 0)
            FDisplay->Begin();
    }
    // Shows the share done: with a maximum of 4, the steps show 0.25, 0.5, 0.75 and 1.
    void Step() override {
        if (FDisplay && FMaximum > 0)
            FDisplay->Show(double(++FPosition) / FMaximum);
    }

private:
    IGXProgressDisplay* FDisplay;
    int FMaximum = 0;
    int FPosition = 0;
};

} // namespace

// Moves the screen pointer one pixel, or five with Shift. The page keys move diagonally: PageUp
// goes up-right, PageDown down-right, End down-left and Home up-left. Any other key returns false
// and leaves the pointer where it is.
bool GXNudgePointer(int Key, Qt::KeyboardModifiers Shift) {
    QPoint step;
    switch (Key) {
    case Qt::Key_PageUp:
        step = {1, -1};
        break;
    case Qt::Key_PageDown:
        step = {1, 1};
        break;
    case Qt::Key_End:
        step = {-1, 1};
        break;
    case Qt::Key_Home:
        step = {-1, -1};
        break;
    case Qt::Key_Left:
        step = {-1, 0};
        break;
    case Qt::Key_Up:
        step = {0, -1};
        break;
    case Qt::Key_Right:
        step = {1, 0};
        break;
    case Qt::Key_Down:
        step = {0, 1};
        break;
    default:
        return false;
    }
    QCursor::setPos(QCursor::pos() + step * (Shift & Qt::ShiftModifier ? 5 : 1));
    return true;
}

// ---------------------------------------------------------------------------------------------
// TGXInpaintingTool

TGXInpaintingTool::TGXInpaintingTool() {
    // The brush runs from 10 to 100 pixels and starts at 25. Press stamps once per click;
    // SetSelectBadMode switches this to Drag for painting marks.
    FMinBrushSize = 10;
    FMaxBrushSize = 100;
    FBrushSize = 25;
    FStrokeMode = TStrokeMode::Press;
    FScriptName = QStringLiteral("Inpainting");
    FExclusive = true;
    SetControlClass<TGXInpaintingToolControl>();
    AddToolButton(QStringLiteral("Inpainting"), QKeySequence(Qt::Key_I));
    FInpaintingFrame = CreateFrame<TGXInpaintingFrame>();
    UpdateBrushMask();
    UpdateMagnifierSize();

    TGXInpaintingFrame& frame = *FInpaintingFrame;
    AttachSizeTrackBar(frame.SizeTrackBar);
    connect(frame.SelectBadCheckBox, &QCheckBox::toggled, this,
            [this](bool Checked) { SetSelectBadMode(Checked); });
    connect(frame.ClearBadButton, &QPushButton::clicked, this, [this] { ClearBadRegion(); });
    connect(frame.IndexTrackBar, &QSlider::valueChanged, this,
            [this](int Value) { SelectCandidateAndSync(Value); });
    connect(frame.PreviousAction, &QAction::triggered, this, [this] { Previous(); });
    connect(frame.NextAction, &QAction::triggered, this, [this] { Next(); });
    connect(frame.DeleteAction, &QAction::triggered, this, [this] { Delete(); });
    connect(frame.OKAction, &QAction::triggered, this, [this] { OK(); });
    connect(frame.CancelAction, &QAction::triggered, this, [this] { Cancel(); });
    connect(frame.ZoomInAction, &QAction::triggered, this, [this] { SetZoom(FZoom + 1); });
    connect(frame.ZoomOutAction, &QAction::triggered, this, [this] { SetZoom(FZoom - 1); });
    connect(frame.LongDefectCheckBox, &QCheckBox::toggled, this,
            [this](bool Checked) { SetLongDefect(Checked); });
    // The grid asks for each thumbnail when it paints; with no search done it gets null.
    frame.Grid->SetThumbnails([this](int Index) -> const TGXPixelBuffer* {
        return FCorrelator ? FCorrelator->CandidateThumbnail(Index) : nullptr;
    });
    // SelectCandidate may refuse the index, so the grid is reset to the correlator's real current
    // index afterwards.
    connect(frame.Grid, &TGXCandidateGrid::CellSelected, this, [this](int Index) {
        SelectCandidate(Index);
        if (FCorrelator)
            FInpaintingFrame->Grid->SetCurrent(FCorrelator->CurrentIndex());
    });
    // A wheel turn over the grid acts as one over the first view, so it steps through the
    // candidates while browsing. It is ignored when there is no view.
    connect(frame.Grid, &TGXCandidateGrid::WheelTurned, this, [this](int Step) {
        if (ControlCount() > 0)
            Controls(0)->MouseWheel({}, Step, {});
    });
}

TGXInpaintingTool::~TGXInpaintingTool() = default;

// A brush-sized square around Point, with half rounded up: for brush 25, half is 13 and the square
// spans X-13 to X+11. For brush 24 it spans X-12 to X+11.
TGXRect TGXInpaintingTool::InpaintingRect(const TGXPoint& Point) const {
    const std::int32_t half = (FBrushSize + 1) / 2;
    return TGXRect::FromSize(Point.X - half, Point.Y - half, FBrushSize, FBrushSize);
}

void TGXInpaintingTool::UpdateBrushMask() {
    // Almost fully covered up to the rim: the whole disc is the defect.
    (void)GXBuildPowerDisc(FBrushMask, FBrushSize, 255, 160);
    TGXMaskDrawTool::UpdateBrushMask();
}

// While browsing, the magnifier keeps showing the click, so it is resized and redrawn only
// otherwise, and only when its side actually changed.
void TGXInpaintingTool::SetBrushSize(std::int32_t Value) {
    TGXBrushTool::SetBrushSize(Value);
    if (FBrowsing)
        return;
    const std::int32_t side = FMagnifierSide;
    UpdateMagnifierSize();
    if (side != FMagnifierSide && FInpaintingFrame && FInpaintingFrame->TargetImage->isVisible())
        DrawMagnifier(FCursorPoint);
}

void TGXInpaintingTool::HostGiven() {
    Host()->RequestPanelWidth(IGXToolHost::kDefaultPanelWidth);
}

// ---------------------------------------------------------------------------------------------
// Clicks and searches

void TGXInpaintingTool::ClickAt() {
    // While browsing, a click accepts the candidate shown. Otherwise it starts a search, but only
    // if the bad region can take the picture's size and the brush square touches the picture.
    IGXToolHost* host = Host();
    TGXGraphicsDocument* document = CurrentDocument();
    if (!host || !document)
        return;
    if (FBrowsing) {
        if (CanOK())
            OK();
        return;
    }
    // The picture may have changed size since the bad region was made (a crop, a turn).
    FImageRect = document->GetImageRect();
    if (FBadRegion.Width() != FImageRect.Width() || FBadRegion.Height() != FImageRect.Height())
        if (!FBadRegion.SetSize(FImageRect.Width(), FImageRect.Height()))
            return;
    const TGXRect rect = InpaintingRect(FCursorPoint);
    TGXRect inside;
    if (!IntersectRect(inside, rect, FImageRect))
        return;
    host->LockTools();
    FClickPoint = FCursorPoint;
    UpdateMagnifierSize();
    // Cleared so the browse below can never undo a step from before this click.
    FOwnStep = nullptr;
    RunAt(rect);
    if (FSelectBadMode) {
        // Each mark is its own step; the brush stays free for other tools between them.
        host->UnlockTools();
        return;
    }
    // The search left its first candidate as a step. Selecting 0 undoes that step and applies
    // candidate 0 again as the browse's own step.
    FBrowsing = true;
    SelectCandidateAndSync(0);
}

// Starts this tool's operation on the view's document if one is not already running. It notes the
// newest history state before drawing, and if Commit adds a state, that state becomes FOwnStep.
// When nothing changed, FOwnStep keeps its earlier value.
void TGXInpaintingTool::RunAt(const TGXRect& Rect, TStampJob Job) {
    TGXGraphicsView* view = CurrentView();
    if (!view)
        return;
    TGXGraphicsDocument& document = view->Document();
    if (FDocument != &document || !document.OperationActive() || document.OperationTool() != this)
        BeginOperation(*view);
    TGXCommandHistoryList& history = document.History();
    const TGXCommandState* newest = history.LastDoneState();
    FStampJob = Job;
    DrawAt(Rect);
    // Outside the picture no stamp took the job.
    FStampJob = TStampJob::Brush;
    Commit();
    if (history.LastDoneState() != newest)
        FOwnStep = history.LastDoneState();
    if (FCorrelator)
        FInpaintingFrame->Grid->SetCurrent(FCorrelator->CurrentIndex());
}

void TGXInpaintingTool::DrawRect(const TGXRect& Rect) {
    // The job is taken and reset at once, so it serves a single stamp. FStampChanged reports
    // whether the picture changed.
    switch (std::exchange(FStampJob, TStampJob::Brush)) {
    case TStampJob::ApplyCandidate:
        FStampChanged =
            FCorrelator && FCorrelator->ApplyCurrent(kDegree, TTransferType::PerChannel, true);
        break;
    case TStampJob::ShowMarks:
        FStampChanged = GXInvertMarkedPixels(FBadRegion, Rect, *FImagePixels);
        break;
    case TStampJob::Brush: {
        // The busy cursor lasts for the whole case block, covering the search.
        const TGXBusyCursor busy;
        if (FSelectBadMode)
            FStampChanged = GXMarkBadPixels(FBadRegion, FBrushMask, Rect, *FImagePixels);
        else
            Search(Rect);
        break;
    }
    }
}

// The old correlator is dropped first, so a failed or empty search leaves none behind. Example: if
// the disc's nonzero pixels reach from (3,2) to (5,4), the box is {3,2,6,5}. Only pixels where the
// mask is nonzero are marked as defect, and null addresses are skipped.
void TGXInpaintingTool::Search(const TGXRect& Rect) {
    FCorrelator.reset();
    FStampChanged = false;
    // The defect is the disc's pixels; the search gets their bounding box, as the command-line
    // tool does for the same mask, so that both find the same.
    TGXRect box;
    bool any = false;
    for (std::int32_t y = Rect.Top; y < Rect.Bottom; ++y)
        for (std::int32_t x = Rect.Left; x < Rect.Right; ++x)
            if (const std::uint8_t* c = FBrushMask.ValueAddress(x, y); c && *c) {
                box = any ? UnionRect(box, {x, y, x + 1, y + 1}) : TGXRect{x, y, x + 1, y + 1};
                any = true;
            }
    if (!any)
        return;
    FCorrelator = std::make_unique<TAreaCorrelator>(box, kGridStep, &FBadRegion, *FImagePixels,
                                                    *FBeforeImage, kRimRadiusSq);
    for (std::int32_t y = box.Top; y < box.Bottom; ++y)
        for (std::int32_t x = box.Left; x < box.Right; ++x)
            if (const std::uint8_t* c = FBrushMask.ValueAddress(x, y); c && *c)
                FCorrelator->SetDefectPixel(x, y, 1);
    FCorrelator->BuildAreas();
    IGXToolHost* host = Host();
    TSearchProgress progress(host ? host->Progress() : nullptr);
    // A failed search is reported as lack of memory, and the tool holds no correlator afterwards.
    if (!FCorrelator->Search(&progress)) {
        FCorrelator.reset();
        if (host)
            host->ShowError(LocalText(1063, "There is not enough memory to search the picture."));
        return;
    }
    FindCandidates();
    // A step is recorded only when the search found at least one candidate.
    FStampChanged = FCorrelator->CandidateCount() > 0;
    LayoutGrid();
}

// Rim outliers are removed before the thumbnails are made, so removed candidates never get one.
// Each thumbnail is read right after its own candidate is applied. Candidate 0 is applied last.
void TGXInpaintingTool::FindCandidates() {
    FCorrelator->RemoveRimOutliers(kOutlierShare);
    FCorrelator->SetThumbnailSize(FBrushSize + kThumbnailMargin);
    // Every thumbnail shows the picture with its candidate applied; the first stays applied.
    const int count = FCorrelator->CandidateCount();
    for (int i = 0; i < count; ++i) {
        FCorrelator->Select(i);
        FCorrelator->ApplyCurrent(kDegree, TTransferType::PerChannel, true);
        FCorrelator->CandidateThumbnail(i);
    }
    if (count > 0) {
        FCorrelator->Select(0);
        FCorrelator->ApplyCurrent(kDegree, TTransferType::PerChannel, true);
    }
}

// ---------------------------------------------------------------------------------------------
// Browsing

bool TGXInpaintingTool::CanOK() const {
    // Browse actions need the panel enabled, a correlator, and the bad-region mode off.
    return FInpaintingFrame && FInpaintingFrame->FrameEnabled() && FCorrelator && !FSelectBadMode;
}

void TGXInpaintingTool::UndoOwnStep() {
    // Only a step of this browse: an earlier change of the user's is never taken back.
    IGXToolHost* host = Host();
    TGXGraphicsDocument* document = CurrentDocument();
    if (host && document && FOwnStep && document->History().LastDoneState() == FOwnStep)
        host->Undo();
    // Cleared either way, so a stale step is never compared again.
    FOwnStep = nullptr;
}

// N is either an index or one of the CandidateSelect codes. The old step is undone before the new
// one is applied, so the picture and history hold one candidate at a time.
void TGXInpaintingTool::SelectCandidate(int N) {
    if (!FCorrelator || !FCorrelator->CanSelect(N))
        return;
    UndoOwnStep();
    FCorrelator->Select(N);
    {
        // Blocks the slider's valueChanged, which would call this method again. With no candidates
        // its range becomes 0 to 0.
        const QSignalBlocker quiet(FInpaintingFrame->IndexTrackBar);
        FInpaintingFrame->IndexTrackBar->setRange(0,
                                                  std::max(FCorrelator->CandidateCount() - 1, 0));
        FInpaintingFrame->IndexTrackBar->setValue(FCorrelator->CurrentIndex());
    }
    RunAt(FCorrelator->DefectRect(), TStampJob::ApplyCandidate);
    DrawMagnifier(FClickPoint);
}

void TGXInpaintingTool::SelectCandidateAndSync(int N) {
    SelectCandidate(N);
    if (FCorrelator)
        FInpaintingFrame->Grid->SetCurrent(FCorrelator->CurrentIndex());
}

// The correlator moves first to find the new index; SelectCandidateAndSync then swaps the
// picture's step to it. Previous works the same way.
void TGXInpaintingTool::Next() {
    if (!FCorrelator || !FCorrelator->CanSelect(CandidateSelect::Next))
        return;
    FCorrelator->Select(CandidateSelect::Next);
    LayoutGrid();
    SelectCandidateAndSync(FCorrelator->CurrentIndex());
}

void TGXInpaintingTool::Previous() {
    if (!FCorrelator || !FCorrelator->CanSelect(CandidateSelect::Previous))
        return;
    FCorrelator->Select(CandidateSelect::Previous);
    LayoutGrid();
    SelectCandidateAndSync(FCorrelator->CurrentIndex());
}

void TGXInpaintingTool::Delete() {
    if (!FCorrelator)
        return;
    // Deleting the last candidate would leave nothing to show, so the whole click is cancelled
    // instead.
    if (FCorrelator->CandidateCount() < 2) {
        Cancel();
        return;
    }
    FCorrelator->DeleteCandidate(FCorrelator->CurrentIndex());
    LayoutGrid();
    SelectCandidateAndSync(FCorrelator->CurrentIndex());
}

// The step shown stays in the history; browsing ends and the operation closes.
void TGXInpaintingTool::OK() {
    EndBrowsing();
    FinishOperation();
}

// Undoing first returns the picture to how it was before the click.
void TGXInpaintingTool::Cancel() {
    UndoOwnStep();
    OK();
}

// Drops the search and FOwnStep, empties the grid (count 0) and frees the host's tools.
void TGXInpaintingTool::EndBrowsing() {
    FBrowsing = false;
    FCorrelator.reset();
    FOwnStep = nullptr;
    LayoutGrid();
    if (IGXToolHost* host = Host())
        host->UnlockTools();
}

void TGXInpaintingTool::FinishOperation() {
    // The picture is free for the other tools again.
    if (FDocument)
        EndOperation();
}

// ---------------------------------------------------------------------------------------------
// The bad region

bool TGXInpaintingTool::RecordSwitch(const char* Key, bool Value) {
    // Records a pointer move to the control and then its new state. For example, Key "SelectBad"
    // with true gives "MouseCurvedMove InpaintingSelectBad" and "InpaintingSelectBad 1". Returns
    // false when nothing is recorded.
    IGXScriptRecorder* recorder = Recorder();
    if (!recorder)
        return false;
    const QString name = FScriptName + QLatin1String(Key);
    recorder->InsertLine(QStringLiteral("MouseCurvedMove ") + name);
    recorder->InsertLine(name + (Value ? QStringLiteral(" 1") : QStringLiteral(" 0")));
    return true;
}

void TGXInpaintingTool::SetSelectBadMode(bool Value) {
    if (Value != FSelectBadMode) {
        TGXGraphicsDocument* document = CurrentDocument();
        RecordSwitch("SelectBad", Value);
        // Turning the mode on accepts any candidate being browsed. It fits the bad region to the
        // picture, saves the history position that UndoMarksDisplay returns to, and then shows the
        // marks.
        if (Value) {
            if (FBrowsing)
                OK();
            FSelectBadMode = true;
            if (document) {
                FImageRect = document->GetImageRect();
                if (FBadRegion.Width() != FImageRect.Width() ||
                    FBadRegion.Height() != FImageRect.Height())
                    (void)FBadRegion.SetSize(FImageRect.Width(), FImageRect.Height());
                FSavedHistoryPosition = document->History().Position();
                // The marks made before show inverted while the brush paints more.
                RunAt(FImageRect, TStampJob::ShowMarks);
            }
        } else {
            FSelectBadMode = false;
            UndoMarksDisplay();
        }
        FinishOperation();
        FStrokeMode = FSelectBadMode ? TStrokeMode::Drag : TStrokeMode::Press;
    }
    // The checkbox is synced without signals, so calls from scripts or Ctrl+B do not loop back
    // here.
    if (FInpaintingFrame && FInpaintingFrame->SelectBadCheckBox->isChecked() != FSelectBadMode) {
        const QSignalBlocker quiet(FInpaintingFrame->SelectBadCheckBox);
        FInpaintingFrame->SelectBadCheckBox->setChecked(FSelectBadMode);
    }
}

// Undoes every step made after the saved position, that is, the inverted display and the mark
// steps. It stops early if the history cannot undo.
void TGXInpaintingTool::UndoMarksDisplay() {
    IGXToolHost* host = Host();
    TGXGraphicsDocument* document = CurrentDocument();
    if (!host || !document)
        return;
    TGXCommandHistoryList& history = document->History();
    while (history.CanUndo() && history.Position() > FSavedHistoryPosition)
        host->Undo();
    // The inverted look must not come back with Redo: the marks live in the bad region.
    if (history.Position() == FSavedHistoryPosition)
        history.DiscardUndone();
}

// The marks are wiped from the region first; the undo then removes the inverted look of the old
// marks from the picture.
void TGXInpaintingTool::ClearBadRegion() {
    FBadRegion.Clear();
    UndoMarksDisplay();
}

// Ctrl+B: after toggling, it stamps once at the pointer in the new mode. Entering the mode marks
// under the brush at once; leaving it runs a search there.
void TGXInpaintingTool::ToggleBadModeAndStamp() {
    SetSelectBadMode(!FSelectBadMode);
    TGXGraphicsDocument* document = CurrentDocument();
    if (!document)
        return;
    FImageRect = document->GetImageRect();
    TGXRect inside;
    const TGXRect rect = InpaintingRect(FCursorPoint);
    if (!IntersectRect(inside, rect, FImageRect))
        return;
    FOwnStep = nullptr;
    RunAt(rect);
    if (FSelectBadMode)
        FinishOperation();
}

// Equal values are ignored, so loading settings or a script line records nothing twice.
void TGXInpaintingTool::SetLongDefect(bool Value) {
    if (Value == FLongDefect)
        return;
    FLongDefect = Value;
    RecordSwitch("LongDefect", Value);
    const QSignalBlocker quiet(FInpaintingFrame->LongDefectCheckBox);
    FInpaintingFrame->LongDefectCheckBox->setChecked(Value);
}

// ---------------------------------------------------------------------------------------------
// Grid and magnifier

void TGXInpaintingTool::LayoutGrid() {
    // Each cell's side is (brush + margin) times zoom, for example (25 + 8) × 2 = 66. With no
    // search the grid gets no cells.
    if (!FInpaintingFrame)
        return;
    const int side = (FBrushSize + kThumbnailMargin) * FZoom;
    FInpaintingFrame->Grid->SetLayout(FCorrelator ? FCorrelator->CandidateCount() : 0, side);
}

// The zoom is at least 1 and shrinks until a cell is narrower than the grid. For brush 25 and a
// grid 120 wide, zoom 4 gives 132, so it drops to 3, giving 99.
void TGXInpaintingTool::SetZoom(int Value) {
    FZoom = std::max(Value, 1);
    LayoutGrid();
    const int width = FInpaintingFrame->Grid->width();
    while (FZoom > 1 && (FBrushSize + kThumbnailMargin) * FZoom >= width) {
        --FZoom;
        LayoutGrid();
    }
}

void TGXInpaintingTool::UpdateMagnifierSize() {
    FMagnifierSide = GXMagnifierSide(TGXMagnifierBox::kSide, FBrushSize);
}

// Centres the square on Centre: side 60 at (100,100) gives origin (70,70). The box repaints only
// when GXMagnify succeeds.
void TGXInpaintingTool::DrawMagnifier(const TGXPoint& Centre) {
    TGXGraphicsDocument* document = CurrentDocument();
    if (!FInpaintingFrame || !document)
        return;
    const TGXPoint origin{Centre.X - FMagnifierSide / 2, Centre.Y - FMagnifierSide / 2};
    TGXMagnifierBox& box = *FInpaintingFrame->TargetImage;
    if (GXMagnify(document->BeforeImage(), origin, FMagnifierSide, box.Picture()))
        box.PictureChanged();
}

// While browsing, the magnifier stays on the click point.
void TGXInpaintingTool::ShowLoupe() {
    if (!FBrowsing)
        DrawMagnifier(FCursorPoint);
}

// ---------------------------------------------------------------------------------------------
// Framework

void TGXInpaintingTool::DocumentOpened(TGXGraphicsDocument* Document) {
    // A new document starts with no search, no browse step, bad-region mode off, zoom 1 and an
    // empty magnifier. The base class is told last.
    FBrowsing = false;
    FCorrelator.reset();
    FOwnStep = nullptr;
    FSelectBadMode = false;
    FStrokeMode = TStrokeMode::Press;
    if (FInpaintingFrame) {
        const QSignalBlocker quiet(FInpaintingFrame->SelectBadCheckBox);
        FInpaintingFrame->SelectBadCheckBox->setChecked(false);
    }
    if (Document) {
        FImageRect = Document->GetImageRect();
        // Without memory for it the region is made at the first click.
        (void)FBadRegion.SetSize(FImageRect.Width(), FImageRect.Height());
    }
    FZoom = 1;
    LayoutGrid();
    if (FInpaintingFrame) {
        FInpaintingFrame->TargetImage->Picture().Clear();
        FInpaintingFrame->TargetImage->PictureChanged();
    }
    if (IGXToolHost* host = Host())
        host->UnlockTools();
    TGXBrushTool::DocumentOpened(Document);
}

void TGXInpaintingTool::DocumentClosing(TGXGraphicsDocument* Document) {
    // The search holds the document's pictures.
    EndBrowsing();
    // The operation is ended only when it belongs to the document being closed.
    if (FDocument && FDocument == Document)
        EndOperation();
}

// For the current document, a browse is accepted and the bad-region mode is left, which undoes the
// marks display, before the base commits.
void TGXInpaintingTool::CommitPending(TGXGraphicsDocument& Document) {
    if (&Document == CurrentDocument()) {
        if (FBrowsing)
            OK();
        if (FSelectBadMode)
            SetSelectBadMode(false);
    }
    TGXBrushTool::CommitPending(Document);
}

// The magnifier shows the pointer as soon as the tool becomes current.
void TGXInpaintingTool::Activate() {
    TGXBrushTool::Activate();
    ShowLoupe();
}

void TGXInpaintingTool::UpdateControls() {
    TGXBrushTool::UpdateControls();
    if (!FInpaintingFrame)
        return;
    TGXInpaintingFrame& frame = *FInpaintingFrame;
    const bool enabled = frame.FrameEnabled();
    frame.SizeLabel->setText(LocalPlainText(154, "Size") + QStringLiteral(": ") +
                             QString::number(FBrushSize));
    // All browse controls follow CanOK; Next and Previous also need a candidate in that direction.
    const bool browse = CanOK();
    for (QAction* action : {frame.DeleteAction, frame.OKAction, frame.CancelAction,
                            frame.ZoomInAction, frame.ZoomOutAction})
        action->setEnabled(browse);
    frame.OKButton->setEnabled(browse);
    frame.CancelButton->setEnabled(browse);
    frame.IndexTrackBar->setEnabled(browse);
    frame.NextAction->setEnabled(CanNext());
    frame.PreviousAction->setEnabled(CanPrevious());
    // The grid panel follows the hidden checkbox, and its cells react only while browsing.
    const bool gridShown = !frame.HideCheckBox->isChecked();
    frame.GridPanel->setVisible(gridShown);
    frame.Grid->setEnabled(gridShown && FBrowsing);
    frame.ClearBadButton->setEnabled(enabled && FSelectBadMode);
    // While the candidates are browsed only the tool takes steps back.
    if (IGXToolHost* host = Host())
        host->BlockUndo(FBrowsing);
}

void TGXInpaintingTool::Localize() {
    LocalizeButton(2400, "Inpainting");
}

// A missing node leaves every value as it was. Long Defect goes through SetLongDefect so the
// checkbox follows it.
void TGXInpaintingTool::LoadSettings(TGXSDFReader& Reader) {
    if (!Reader.EnterNode(1, kSettingsGuid))
        return;
    ReadBrushSettings(Reader);
    bool longDefect = FLongDefect;
    if (Reader.ReadBoolean(kLongDefectValue, longDefect))
        SetLongDefect(longDefect);
    Reader.LeaveNode();
}

void TGXInpaintingTool::SaveSettings(TGXSDFWriter& Writer) {
    Writer.BeginNode(1, kSettingsGuid);
    WriteBrushSettings(Writer);
    Writer.WriteBoolean(kLongDefectValue, FLongDefect);
    Writer.EndNode();
}

void TGXInpaintingTool::RegisterScriptNames(IGXDemoRegistry& Names) {
    TGXBrushTool::RegisterScriptNames(Names);
    TGXInpaintingFrame& frame = *FInpaintingFrame;
    // Each command reads a number of its own, if any, and takes the line either way.
    const auto command = [&](const char* Word, std::function<void(bool, std::int32_t)> Run) {
        RegisterNumberCommand(Names, Word, [Run = std::move(Run)](bool Number, std::int32_t Value) {
            Run(Number, Value);
            return true;
        });
    };
    // With no number, SelectBad, HideCheckBox and LongDefect are switched off.
    command("SelectBad", [this](bool N, std::int32_t V) { SetSelectBadMode(N && V != 0); });
    command("ClearButton", [this](bool, std::int32_t) { ClearBadRegion(); });
    // Negative numbers are the correlator's codes for "next", "delete"...: the slider's
    // positions start at 0.
    command("IndexTrackBar",
            [this](bool N, std::int32_t V) { SelectCandidateAndSync(N ? std::max(V, 0) : 0); });
    command("OKButton", [this](bool, std::int32_t) { OK(); });
    command("CancelButton", [this](bool, std::int32_t) { Cancel(); });
    command("DeleteButton", [this](bool, std::int32_t) { Delete(); });
    command("NextButton", [this](bool, std::int32_t) { Next(); });
    command("PrevTBXButton", [this](bool, std::int32_t) { Previous(); });
    command("HideCheckBox", [this](bool N, std::int32_t V) {
        FInpaintingFrame->HideCheckBox->setChecked(N && V != 0);
    });
    command("LongDefect", [this](bool N, std::int32_t V) { SetLongDefect(N && V != 0); });
    // Names for the recorded pointer moves. LongDefect has a command but no widget here.
    const std::pair<const char*, QWidget*> targets[] = {
        {"TargetImage", frame.TargetImage},     {"ClearButton", frame.ClearBadButton},
        {"SelectBad", frame.SelectBadCheckBox}, {"IndexTrackBar", frame.IndexTrackBar},
        {"OKButton", frame.OKButton},           {"CancelButton", frame.CancelButton},
        {"DeleteButton", frame.DeleteButton},   {"NextButton", frame.NextButton},
        {"PrevTBXButton", frame.PrevButton},    {"HideCheckBox", frame.HideCheckBox},
    };
    for (const auto& [word, widget] : targets)
        Names.RegisterComponent(FScriptName + QLatin1String(word), widget);
}

// ---------------------------------------------------------------------------------------------
// TGXInpaintingToolControl

bool TGXInpaintingToolControl::MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers,
                                         const TGXPoint& Point) {
    // The press is converted to image coordinates. Only the left button clicks, but any button is
    // reported as handled.
    if (!FActive)
        return false;
    Inpainting().SetCursorPoint(View().ViewToImage(QPoint(Point.X, Point.Y)));
    if (Button == Qt::LeftButton)
        Inpainting().ClickAt();
    return true;
}

bool TGXInpaintingToolControl::MouseMove(Qt::KeyboardModifiers Shift, const TGXPoint& Point) {
    if (!FActive)
        return false;
    TGXInpaintingTool& tool = Inpainting();
    tool.SetCursorPoint(View().ViewToImage(QPoint(Point.X, Point.Y)));
    // In the bad-region mode, each move with the left button held stamps another mark; otherwise
    // the magnifier follows the pointer.
    if (tool.SelectBadMode() && (QGuiApplication::mouseButtons() & Qt::LeftButton))
        tool.ClickAt();
    else
        tool.ShowLoupe();
    return TGXBrushToolControl::MouseMove(Shift, Point);
}

bool TGXInpaintingToolControl::MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, const TGXPoint&) {
    return FActive; // the click did its work at the press
}

bool TGXInpaintingToolControl::MouseWheel(Qt::KeyboardModifiers Shift, int Delta,
                                          const TGXPoint& Point) {
    if (!FActive)
        return false;
    // While browsing, the wheel picks candidates; otherwise it goes to the brush control.
    if (Inpainting().Browsing()) {
        // As the panel's arrows and the arrow keys: down (towards the user) is the next one.
        Inpainting().SelectCandidateAndSync(Delta < 0 ? CandidateSelect::Next
                                                      : CandidateSelect::Previous);
        return true;
    }
    return TGXBrushToolControl::MouseWheel(Shift, Delta, Point);
}

bool TGXInpaintingToolControl::KeyDown(int Key, Qt::KeyboardModifiers Shift) {
    if (!FActive)
        return false;
    TGXInpaintingTool& tool = Inpainting();
    const bool control = Shift & Qt::ControlModifier;
    if (control && Key == Qt::Key_B) {
        tool.ToggleBadModeAndStamp();
        return true;
    }
    // Ctrl+Z and Esc cancel a browse, and are reported as handled even when there is nothing to
    // cancel.
    if ((control && Key == Qt::Key_Z) || Key == Qt::Key_Escape) {
        if (tool.CanOK())
            tool.Cancel();
        return true;
    }
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
        tool.ClickAt();
        return true;
    }
    if (Key == Qt::Key_Delete) {
        if (tool.CanOK())
            tool.Delete();
        return true;
    }
    // While browsing, the page keys, Home, End and the arrows pick the first, last, previous or
    // next candidate.
    int selector = 0;
    switch (Key) {
    case Qt::Key_PageUp:
    case Qt::Key_Home:
        selector = CandidateSelect::First;
        break;
    case Qt::Key_PageDown:
    case Qt::Key_End:
        selector = CandidateSelect::Last;
        break;
    case Qt::Key_Left:
    case Qt::Key_Up:
        selector = CandidateSelect::Previous;
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        selector = CandidateSelect::Next;
        break;
    default:
        return false;
    }
    if (tool.Browsing()) {
        tool.SelectCandidateAndSync(selector);
        return true;
    }
    // Ctrl with an arrow sizes the brush; a page key or a plain arrow nudges the pointer.
    const bool arrow =
        Key == Qt::Key_Left || Key == Qt::Key_Right || Key == Qt::Key_Up || Key == Qt::Key_Down;
    // Otherwise Ctrl with an arrow goes to the brush control; Ctrl with a page key or Home or End
    // still nudges the pointer.
    if (control && arrow)
        return TGXBrushToolControl::KeyDown(Key, Shift);
    return GXNudgePointer(Key, Shift);
}
