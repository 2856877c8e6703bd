/*
 * Lets the user mark damaged areas with a brush or a drawn loop and has the repair engine fill
 * them. The marks live in a mask sized to the current picture and tied to one document; each
 * view's control feeds mouse events to BeginMarking, ContinueMarking and EndMarking. Repair copies
 * the picture, fills it on a worker thread while a local event loop keeps the window responsive
 * with tools and undo locked, then commits the applied areas as one undo step and unmarks them.
 * Escape or a document change abandons a running repair; its thread is joined once it reports
 * done.
 */
#include "repair/tools/GXRegionRepairTool.h"

#include "app/GXLocalText.h"
#include "editor/GXGraphicsDocument.h"
#include "editor/GXGraphicsView.h"
#include "editor/GXToolHost.h"
#include "gxl/core/GXSDFReader.h"
#include "gxl/core/GXSDFWriter.h"
#include "gxl/view/GXView.h"
#include "repair/tools/GXRegionFill.h"
#include "repair/tools/GXRegionRepairFrame.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <system_error>

const TGXGuid TGXRegionRepairTool::kSettingsGuid =
    TGXGuid::FromString("{D283F330-82CC-4D71-9F75-B00652CBC460}");

namespace {

// Keys of the two values in the settings node; LoadSettings and SaveSettings must use the same
// ones for stored settings to read back.
constexpr std::uint32_t kSizeValue = 1;
constexpr std::uint32_t kLassoValue = 2;
// A repair that takes longer shows its progress.
constexpr int kProgressDelayMs = 500;
// The marks: a translucent red over the picture (premultiplied ARGB).
constexpr QRgb kMarkColour = qRgba(150, 20, 20, 150);

// Why the engine left an area as it was, in the user's language.
QString OutcomeText(TRepairJob::TOutcome Outcome) {
    // Any outcome other than the two named gets the general no-source text.
    switch (Outcome) {
    case TRepairJob::TOutcome::NoSurroundings:
        return LocalPlainText(1410, "it has no unmarked surroundings to match");
    case TRepairJob::TOutcome::TooLarge:
        return LocalPlainText(1411, "it is too large: the picture has no other place of its size");
    default:
        return LocalPlainText(1412, "no place elsewhere in the picture can serve as its source");
    }
}

} // namespace

// One repair: the copy of the picture the engine fills, and what it found.
struct TGXRegionRepairTool::TJob {
    TGXPixelBuffer Picture;
    TGXRegionFill Fill;
    bool Filled = false; // false: not enough memory
    // The worker stores Filled before it sets Done; since Done is atomic, the window's thread sees
    // a valid Filled once Done reads true.
    std::atomic<bool> Done{false};
};

// The brush runs from 1 to 500 pixels and starts at 40. Only the brush radio has a handler: when
// it goes off, the lasso is chosen, so the lasso radio needs none.
TGXRegionRepairTool::TGXRegionRepairTool() {
    FMinBrushSize = 1;
    FMaxBrushSize = 500;
    FBrushSize = 40;
    FScriptName = QStringLiteral("RegionRepair");
    FExclusive = true;
    SetControlClass<TGXRegionRepairToolControl>();
    AddToolButton(QStringLiteral("RegionRepair"), QKeySequence(Qt::Key_R));
    FRegionFrame = CreateFrame<TGXRegionRepairFrame>();
    TGXRegionRepairFrame& frame = *FRegionFrame;
    AttachSizeTrackBar(frame.SizeTrackBar);
    connect(frame.BrushRadio, &QRadioButton::toggled, this,
            [this](bool Checked) { SetMarkMode(Checked ? TMarkMode::Brush : TMarkMode::Lasso); });
    connect(frame.RepairButton, &QPushButton::clicked, this, [this] { Repair(); });
    connect(frame.ClearButton, &QPushButton::clicked, this, [this] { ClearMarks(); });
}

// Joining blocks until every engine fill still running has ended.
TGXRegionRepairTool::~TGXRegionRepairTool() {
    // An abandoned repair finishes before the tool goes: its thread tells the tool when done.
    for (auto& [job, worker] : FWorkers)
        if (worker.joinable())
            worker.join();
}

void TGXRegionRepairTool::SetMarkMode(TMarkMode Value) {
    // A stroke in progress is finished under the old mode first, so a loop gets filled rather than
    // lost.
    if (FMarking)
        EndMarking();
    const bool changed = Value != FMarkMode;
    FMarkMode = Value;
    if (FRegionFrame) {
        // Blocked signals keep setChecked from calling back into SetMarkMode through the toggled
        // handler.
        const QSignalBlocker quietBrush(FRegionFrame->BrushRadio);
        const QSignalBlocker quietLasso(FRegionFrame->LassoRadio);
        FRegionFrame->BrushRadio->setChecked(Value == TMarkMode::Brush);
        FRegionFrame->LassoRadio->setChecked(Value == TMarkMode::Lasso);
    }
    // Every brush control redraws its outline, which is drawn only in brush mode.
    for (TGXGraphicsToolControl* control : FControls)
        if (auto* region = dynamic_cast<TGXBrushToolControl*>(control))
            region->InvalidateOutline();
    // Only a real change is recorded; setting the same mode again records nothing.
    if (changed)
        RecordSetting("Lasso", Value == TMarkMode::Lasso ? 1 : 0);
    UpdateControls();
}

void TGXRegionRepairTool::SetBrushSize(std::int32_t Value) {
    // The size label shows the new size after UpdateControls.
    TGXMaskDrawTool::SetBrushSize(Value);
    UpdateControls();
}

// ---------------------------------------------------------------------------------------------
// Marks

bool TGXRegionRepairTool::PrepareMarks() {
    // Makes FMarks fit the current document. The marks are kept when the document and size are
    // unchanged; otherwise the mask is resized for this picture. Returns false without a document,
    // or when the memory cannot be had, and then no document owns the marks.
    TGXGraphicsDocument* document = CurrentDocument();
    if (!document)
        return false;
    const TGXRect image = document->GetImageRect();
    if (document == FMarksDocument && FMarks.Width() == image.Width() &&
        FMarks.Height() == image.Height())
        return true;
    // Another picture, or this one turned or cropped: the old marks mean nothing on it.
    if (!FMarks.SetSize(image.Width(), image.Height())) {
        FMarksDocument = nullptr;
        return false;
    }
    FMarksDocument = document;
    return true;
}

void TGXRegionRepairTool::ShowMarks(const TGXRect& Rect) {
    // Rect is in picture pixels; every region control turns it into a view area and repaints it.
    if (Rect.IsEmpty())
        return;
    for (TGXGraphicsToolControl* control : FControls)
        if (auto* region = dynamic_cast<TGXRegionRepairToolControl*>(control))
            region->InvalidateImageRect(Rect);
}

void TGXRegionRepairTool::BeginMarking(const TGXPoint& Point, bool Remove) {
    // Ignored while a repair runs, while a stroke is already going, or when there are no marks for
    // the current picture.
    if (FRepairing || FMarking || !PrepareMarks())
        return;
    FMarking = true;
    // Remove holds for the whole stroke: the button or Ctrl at the press decides, not what is held
    // later.
    FRemoving = Remove;
    FLastPoint = Point;
    if (FMarkMode == TMarkMode::Lasso) {
        // The loop starts as one point with a one-pixel box; nothing is marked until it closes.
        FOutline.assign(1, Point);
        FOutlineRect = {Point.X, Point.Y, Point.X + 1, Point.Y + 1};
        ShowMarks(FOutlineRect);
        return;
    }
    // A press alone paints one dab, a segment from the point to itself; the area returned is
    // repainted.
    ShowMarks(FMarks.PaintSegment(Point, Point, FBrushSize, !Remove));
}

void TGXRegionRepairTool::ContinueMarking(const TGXPoint& Point) {
    // Repeated positions are skipped, so a pointer that stays still adds no duplicate loop points.
    if (!FMarking || Point == FLastPoint)
        return;
    const TGXPoint last = std::exchange(FLastPoint, Point);
    if (FMarkMode == TMarkMode::Lasso) {
        FOutline.push_back(Point);
        // Right and Bottom are exclusive, hence the +1; a step from (3,5) to (1,8) gives the box
        // {1, 5, 4, 9}.
        const TGXRect step{std::min(last.X, Point.X), std::min(last.Y, Point.Y),
                           std::max(last.X, Point.X) + 1, std::max(last.Y, Point.Y) + 1};
        // FOutlineRect grows to hold the whole loop so far, so it can be repainted when the loop
        // ends.
        FOutlineRect = UnionRect(FOutlineRect, step);
        ShowMarks(step);
        return;
    }
    // Consecutive positions are joined: a quick stroke leaves no gaps.
    ShowMarks(FMarks.PaintSegment(last, Point, FBrushSize, !FRemoving));
}

void TGXRegionRepairTool::EndMarking() {
    if (!FMarking)
        return;
    // FMarking is cleared first, so a control that repaints now no longer treats the stroke as
    // running.
    FMarking = false;
    if (FMarkMode == TMarkMode::Lasso) {
        // The loop closes itself: its last point joins its first.
        const std::vector<TGXPoint> outline = std::exchange(FOutline, {});
        ShowMarks(FOutlineRect);
        ShowMarks(FMarks.FillOutline(outline, !FRemoving));
        FOutlineRect = {};
    }
    // Repair and Clear depend on whether anything is marked.
    UpdateControls();
}

void TGXRegionRepairTool::AbandonMarking() {
    // Ends a stroke without the lasso's fill: brush dabs already painted stay, and a loop's line
    // is dropped and its area repainted.
    if (!FMarking)
        return;
    FMarking = false;
    ShowMarks(FOutlineRect);
    FOutline.clear();
    FOutlineRect = {};
    UpdateControls();
}

void TGXRegionRepairTool::ClearMarks() {
    if (FRepairing)
        return;
    // The bounds are read before clearing; afterwards they would be empty and nothing would be
    // repainted.
    const TGXRect marked = FMarks.MarkedBounds();
    FMarks.Clear();
    ShowMarks(marked);
    UpdateControls();
}

// ---------------------------------------------------------------------------------------------
// Repair

void TGXRegionRepairTool::Repair() {
    IGXToolHost* host = Host();
    TGXGraphicsView* view = CurrentView();
    // Nothing happens during a repair or a stroke, without a host or view, or with no marks.
    if (FRepairing || FMarking || !host || !view || !PrepareMarks() || FMarks.IsEmpty())
        return;
    TGXGraphicsDocument& document = view->Document();
    const TGXPixels* image = document.GetImagePixels();
    // The job is shared with the worker thread, so it outlives this call when the repair is
    // abandoned.
    auto job = std::make_shared<TJob>();
    // A missing image, regions that cannot be taken, or a copy that cannot be allocated all end
    // here with the memory message.
    if (!image || !job->Fill.TakeRegions(FMarks) ||
        !job->Picture.SetFormatAndBounds(image->Format(), image->GetBounds())) {
        host->ShowError(LocalPlainText(1413, "There is not enough memory for the repair."));
        return;
    }
    // The engine works on this copy, so the document stays untouched until Commit.
    job->Picture.CopyRect(image->Left(), image->Top(), *image, image->GetBounds());

    // The hook is copied, so the thread uses the value it had at this call.
    std::function<void()> hook = FWorkerStartHook;
    std::thread worker;
    try {
        worker = std::thread([this, job, hook] {
            if (hook)
                hook();
            job->Filled = job->Fill.Run(job->Picture, 0);
            job->Done = true;
            // The window learns of it between its events; an abandoned repair's end is only
            // joined.
            QMetaObject::invokeMethod(
                this,
                [this, job] {
                    // Only the newest job of a repair still running ends the loop; an older,
                    // abandoned job's end only gets its thread joined.
                    if (FLoop && FRepairing && !FWorkers.empty() && FWorkers.back().first == job)
                        FLoop->quit();
                    JoinFinishedWorkers();
                },
                Qt::QueuedConnection);
        });
    } catch (const std::system_error&) {
        // std::thread throws system_error when no thread can start; the job is then dropped with
        // the memory message.
        host->ShowError(LocalPlainText(1413, "There is not enough memory for the repair."));
        return;
    }
    // The worker is kept with its job, so it can be joined once Done is set.
    FWorkers.emplace_back(job, std::move(worker));

    // The picture stays as it is while the engine works on its copy: no tool, no undo.
    FRepairing = true;
    host->LockTools();
    host->BlockUndo(true);
    // A played demonstration waits for the repair, whichever way it was started.
    IGXDemoRegistry* demonstrations = Demonstrations();
    if (demonstrations)
        demonstrations->HoldRun(true);
    UpdateControls();
    // The local loop keeps the window painting and receiving Escape while the engine runs; exec
    // returns only when something quits it.
    QEventLoop loop;
    FLoop = &loop;
    QTimer progress;
    progress.setSingleShot(true);
    connect(&progress, &QTimer::timeout, this, [this] { ShowProgress(true); });
    // The progress bar appears only if the repair is still running after half a second.
    progress.start(kProgressDelayMs);
    // An application-wide filter sees Escape whichever widget has the focus.
    QCoreApplication::instance()->installEventFilter(this);
    // Until the engine is done, Escape cancels, or the program quits.
    if (!job->Done)
        loop.exec();

    QCoreApplication::instance()->removeEventFilter(this);
    progress.stop();
    ShowProgress(false);
    FLoop = nullptr;
    // Finished only if the engine is done and neither Escape nor a document change has cleared
    // FRepairing in the meantime.
    const bool finished = job->Done && FRepairing;
    FRepairing = false;
    host->BlockUndo(false);
    host->UnlockTools();
    // The result is put in only while the view is still the one it was copied from, because Commit
    // writes into the current view's picture.
    if (finished) {
        JoinFinishedWorkers();
        if (!job->Filled)
            host->ShowError(LocalPlainText(1413, "There is not enough memory for the repair."));
        else if (CurrentView() == view)
            Commit(*job);
    }
    UpdateControls();
    // The demonstration resumes after the tools are unlocked and the result is in.
    if (demonstrations)
        demonstrations->HoldRun(false);
}

void TGXRegionRepairTool::CancelRepair() {
    // Clearing FRepairing is what marks the job abandoned: Repair then finds finished false and
    // skips Commit.
    if (!FRepairing)
        return;
    // The copy is abandoned; its thread finishes in the background.
    FRepairing = false;
    if (FLoop)
        FLoop->quit();
}

void TGXRegionRepairTool::JoinFinishedWorkers() {
    // Only workers whose job is done are joined and dropped. Done is set before the thread's last
    // steps, so a join waits for those steps only, never for a fill.
    std::erase_if(FWorkers, [](auto& Worker) {
        if (!Worker.first->Done)
            return false;
        Worker.second.join();
        return true;
    });
}

void TGXRegionRepairTool::Commit(TJob& Job) {
    TGXGraphicsView* view = CurrentView();
    if (!view)
        return;
    // With nothing filled no operation begins, so no empty undo step appears; the report still
    // runs.
    if (Job.Fill.FilledCount() > 0) {
        BeginOperation(*view);
        const TGXRect changed = Job.Fill.CopyFilled(Job.Picture, *FImagePixels);
        AddDirtyRect(changed);
        // All the areas filled are one step.
        EndOperation();
        // What was repaired is no longer marked; what was left stays marked.
        for (std::size_t i = 0; i < Job.Fill.Regions.size(); ++i)
            if (Job.Fill.Reports[i].Applied())
                for (const TGXPoint& p : Job.Fill.Regions[i].Pixels)
                    if (FMarks.GetBounds().Contains(p.X, p.Y))
                        FMarks.SetAt(p.X, p.Y, false);
        // The repaint covers the rectangles of the filled regions, where marks were just cleared.
        ShowMarks(changed);
    }
    ReportLeftAreas(Job);
}

void TGXRegionRepairTool::ReportLeftAreas(const TJob& Job) {
    // Silent when every region was filled. Reasons are listed once each, in the order first met.
    // With 5 regions and 2 filled, the message reads "3 of the 5 marked areas…" followed by the
    // distinct reasons.
    const std::size_t total = Job.Fill.Reports.size(), filled = Job.Fill.FilledCount();
    if (filled == total || !Host())
        return;
    QStringList reasons;
    for (const TRepairJob::TRegionReport& report : Job.Fill.Reports)
        if (!report.Applied() && !reasons.contains(OutcomeText(report.Outcome)))
            reasons << OutcomeText(report.Outcome);
    const QString why = reasons.join(QStringLiteral("; "));
    // With none filled, Commit began no operation, so the picture really is unchanged.
    if (filled == 0)
        Host()->ShowError(
            LocalPlainText(1408, "The marked area could not be repaired, and the picture was "
                                 "not changed: %1.")
                .arg(why));
    else
        Host()->ShowError(LocalPlainText(1409, "%1 of the %2 marked areas could not be repaired: "
                                               "%3. What could not be repaired stays marked; "
                                               "the other areas were repaired.")
                              .arg(total - filled)
                              .arg(total)
                              .arg(why));
}

void TGXRegionRepairTool::ShowProgress(bool Value) {
    // Shows or hides the progress label and bar together.
    if (!FRegionFrame)
        return;
    FRegionFrame->ProgressLabel->setVisible(Value);
    FRegionFrame->ProgressBar->setVisible(Value);
}

bool TGXRegionRepairTool::eventFilter(QObject* Watched, QEvent* Event) {
    // Escape is taken only while a repair runs; every other event goes to the base filter.
    if (FRepairing && Event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Escape) {
        CancelRepair();
        return true;
    }
    return TGXMaskDrawTool::eventFilter(Watched, Event);
}

// ---------------------------------------------------------------------------------------------
// Framework

void TGXRegionRepairTool::DocumentOpened(TGXGraphicsDocument* Document) {
    TGXMaskDrawTool::DocumentOpened(Document);
    // Opening another document abandons any repair, an unfinished stroke and the marks, which
    // belonged to the old picture.
    if (Document && Document != FMarksDocument) {
        CancelRepair();
        FMarking = false;
        FOutline.clear();
        FMarksDocument = nullptr;
        (void)FMarks.SetSize(0, 0);
    }
}

void TGXRegionRepairTool::DocumentClosing(TGXGraphicsDocument* Document) {
    // Only closing the marks' own document drops them; closing another leaves the marks and any
    // repair alone.
    if (Document != FMarksDocument)
        return;
    CancelRepair();
    FMarking = false;
    FOutline.clear();
    FMarksDocument = nullptr;
    (void)FMarks.SetSize(0, 0);
}

void TGXRegionRepairTool::Deactivate() {
    // A stroke in progress is completed first, so a half-drawn loop is filled rather than left
    // hanging.
    EndMarking();
    TGXMaskDrawTool::Deactivate();
}

void TGXRegionRepairTool::UpdateControls() {
    TGXMaskDrawTool::UpdateControls();
    if (!FRegionFrame)
        return;
    TGXRegionRepairFrame& frame = *FRegionFrame;
    // Frame controls are also disabled while a repair runs, not only when the frame itself is.
    const bool enabled = frame.FrameEnabled() && !FRepairing;
    frame.SizeLabel->setText(LocalPlainText(154, "Size") + QStringLiteral(": ") +
                             QString::number(FBrushSize));
    // The size applies only to the brush, so the label and slider grey out in lasso mode.
    frame.SizeLabel->setEnabled(FMarkMode == TMarkMode::Brush);
    frame.SizeTrackBar->setEnabled(enabled && FMarkMode == TMarkMode::Brush);
    // Repair and Clear need marks that belong to the current document.
    const bool marked = CurrentDocument() && CurrentDocument() == FMarksDocument &&
                        !FMarks.MarkedBounds().IsEmpty();
    frame.RepairButton->setEnabled(enabled && marked);
    frame.ClearButton->setEnabled(enabled && marked);
}

void TGXRegionRepairTool::Localize() {
    LocalizeButton(1400, "Region Repair");
}

void TGXRegionRepairTool::LoadSettings(TGXSDFReader& Reader) {
    // A missing node leaves the current settings.
    if (!Reader.EnterNode(1, kSettingsGuid))
        return;
    std::int32_t value = 0;
    // A stored size outside the constructor's limits is clamped; 900 becomes 500.
    if (Reader.ReadInteger(kSizeValue, value))
        SetBrushSize(std::clamp(value, FMinBrushSize, FMaxBrushSize));
    bool lasso = FMarkMode == TMarkMode::Lasso;
    // A missing lasso value keeps the current mode.
    if (Reader.ReadBoolean(kLassoValue, lasso))
        SetMarkMode(lasso ? TMarkMode::Lasso : TMarkMode::Brush);
    Reader.LeaveNode();
}

void TGXRegionRepairTool::SaveSettings(TGXSDFWriter& Writer) {
    // Writes the node and keys that LoadSettings reads.
    Writer.BeginNode(1, kSettingsGuid);
    Writer.WriteInteger(kSizeValue, FBrushSize);
    Writer.WriteBoolean(kLassoValue, FMarkMode == TMarkMode::Lasso);
    Writer.EndNode();
}

void TGXRegionRepairTool::RegisterScriptNames(IGXDemoRegistry& Names) {
    TGXMaskDrawTool::RegisterScriptNames(Names);
    TGXRegionRepairFrame& frame = *FRegionFrame;
    // Each command reports success whatever it did.
    const auto command = [&](const char* Word, std::function<void(bool, std::int32_t)> Run) {
        RegisterNumberCommand(Names, Word, [Run = std::move(Run)](bool Number, std::int32_t Value) {
            Run(Number, Value);
            return true;
        });
    };
    command("RepairButton", [this](bool, std::int32_t) { Repair(); });
    command("ClearButton", [this](bool, std::int32_t) { ClearMarks(); });
    // Lasso is chosen only with a nonzero number; the word alone means brush.
    command("Lasso", [this](bool N, std::int32_t V) {
        SetMarkMode(N && V != 0 ? TMarkMode::Lasso : TMarkMode::Brush);
    });
    const std::pair<const char*, QWidget*> targets[] = {
        {"RepairButton", frame.RepairButton},
        {"ClearButton", frame.ClearButton},
        {"Lasso", frame.LassoRadio},
        {"Brush", frame.BrushRadio},
    };
    // Each widget is registered under the script name plus its word, e.g. RegionRepairLasso.
    for (const auto& [word, widget] : targets)
        Names.RegisterComponent(FScriptName + QLatin1String(word), widget);
}

// ---------------------------------------------------------------------------------------------
// TGXRegionRepairToolControl

void TGXRegionRepairToolControl::Activate() {
    TGXBrushToolControl::Activate();
    // The marks show while the tool is current, wherever the pointer is.
    FPointerInside = View().MouseInside();
    SetVisible(true);
}

void TGXRegionRepairToolControl::MouseEnter() {
    FPointerInside = true;
    TGXBrushToolControl::MouseEnter();
    InvalidateOutline();
}

void TGXRegionRepairToolControl::MouseLeave() {
    // Only the brush outline goes; the marks stay in sight.
    InvalidateOutline();
    FPointerInside = false;
}

bool TGXRegionRepairToolControl::GetCursor(Qt::KeyboardModifiers Shift, const TGXPoint& Point,
                                           Qt::CursorShape& Cursor) {
    // The busy cursor takes precedence over the lasso's cross.
    if (!FActive)
        return false;
    if (Region().Repairing()) {
        Cursor = Qt::BusyCursor;
        return true;
    }
    if (Region().MarkMode() == TGXRegionRepairTool::TMarkMode::Lasso) {
        Cursor = Qt::CrossCursor;
        return true;
    }
    return TGXBrushToolControl::GetCursor(Shift, Point, Cursor);
}

bool TGXRegionRepairToolControl::MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                                           const TGXPoint& Point) {
    if (!FActive)
        return false;
    // Other buttons are consumed without effect.
    if (Button != Qt::LeftButton && Button != Qt::RightButton)
        return true;
    SetBrushPosition(View().ViewToImage(QPoint(Point.X, Point.Y)));
    // The right button or Ctrl removes marks; the position is in picture pixels.
    Region().BeginMarking(FBrushPosition,
                          Button == Qt::RightButton || (Shift & Qt::ControlModifier));
    return true;
}

bool TGXRegionRepairToolControl::MouseMove(Qt::KeyboardModifiers Shift, const TGXPoint& Point) {
    if (!FActive)
        return false;
    FPointerInside = View().MouseInside();
    TGXBrushToolControl::MouseMove(Shift, Point);
    // ContinueMarking takes FBrushPosition after the base handler has run.
    Region().ContinueMarking(FBrushPosition);
    return true;
}

bool TGXRegionRepairToolControl::MouseUp(Qt::MouseButton, Qt::KeyboardModifiers,
                                         const TGXPoint& Point) {
    if (!FActive)
        return false;
    // The release point is added before the stroke ends, so a quick stroke or loop reaches where
    // the button came up.
    if (Region().Marking()) {
        Region().ContinueMarking(View().ViewToImage(QPoint(Point.X, Point.Y)));
        Region().EndMarking();
    }
    return true;
}

bool TGXRegionRepairToolControl::MouseWheel(Qt::KeyboardModifiers Shift, int Delta,
                                            const TGXPoint& Point) {
    // During a stroke the wheel is consumed, so the base handler does not act on it.
    if (FActive && Region().Marking())
        return true;
    return TGXBrushToolControl::MouseWheel(Shift, Delta, Point);
}

bool TGXRegionRepairToolControl::KeyDown(int Key, Qt::KeyboardModifiers Shift) {
    if (!FActive)
        return false;
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
        Region().Repair();
        return true;
    }
    // With neither a repair nor a stroke running, Escape goes on to the brush control.
    if (Key == Qt::Key_Escape && (Region().Repairing() || Region().Marking())) {
        // A repair is abandoned; a stroke or loop being drawn ends without marking more.
        if (Region().Repairing())
            Region().CancelRepair();
        else
            Region().AbandonMarking();
        return true;
    }
    return TGXBrushToolControl::KeyDown(Key, Shift);
}

void TGXRegionRepairToolControl::InvalidateImageRect(const TGXRect& Rect) {
    const TGXRect view = View().MapMode().ImageToViewRect(Rect);
    // A pixel at a small zoom may map to less than one view pixel.
    View().Invalidate(InflateRect(view, 2));
}

bool TGXRegionRepairToolControl::ShowsMarks() const {
    // Marks are drawn only on views of the document they belong to.
    return FActive && &View().Document() == Region().MarksDocument();
}

TGXRect TGXRegionRepairToolControl::GetOverlayRect(const TGXMapMode& MapMode) const {
    TGXRect r = TGXBrushToolControl::GetOverlayRect(MapMode);
    if (!ShowsMarks())
        return r;
    // The loop being drawn may go anywhere on the picture.
    const TGXRegionMarks& marks = Region().Marks();
    const TGXRect shown = Region().Outline().empty() ? marks.MarkedBounds() : marks.GetBounds();
    if (!shown.IsEmpty())
        r = UnionRect(r, InflateRect(MapMode.ImageToViewRect(shown), 2));
    return r;
}

void TGXRegionRepairToolControl::PaintOverlay(TGXViewCanvas& Canvas) {
    // Marks and the loop come first, under the brush outline; the outline appears only in brush
    // mode, with the pointer in the view, and not during a repair.
    if (ShowsMarks()) {
        PaintMarks(Canvas);
        PaintOutline(Canvas);
    }
    if (FPointerInside && Region().MarkMode() == TGXRegionRepairTool::TMarkMode::Brush &&
        !Region().Repairing())
        TGXBrushToolControl::PaintOverlay(Canvas);
}

void TGXRegionRepairToolControl::PaintMarks(TGXViewCanvas& Canvas) {
    const TGXRegionMarks& marks = Region().Marks();
    const TGXMapMode& map = Canvas.MapMode();
    TGXRect area;
    // Only the part being painted: a stroke repaints its own few pixels, not all the marks.
    if (marks.MarkedBounds().IsEmpty() ||
        !IntersectRect(area, Canvas.UpdateBox(), map.ImageToViewRect(marks.MarkedBounds())))
        return;
    QImage layer(area.Width(), area.Height(), QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull())
        return;
    // The picture column of every view column, found once.
    std::vector<std::int32_t> columns(std::size_t(area.Width()));
    for (std::int32_t x = 0; x < area.Width(); ++x)
        columns[std::size_t(x)] = map.ViewToImage({area.Left + x, 0}).X;
    bool any = false;
    for (std::int32_t y = 0; y < area.Height(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(layer.scanLine(y));
        const std::int32_t row = map.ViewToImage({0, area.Top + y}).Y;
        // Rows outside the picture stay transparent.
        if (row < 0 || row >= marks.Height()) {
            std::fill_n(out, area.Width(), QRgb{0});
            continue;
        }
        const std::uint8_t* marked = marks.Row(row);
        for (std::int32_t x = 0; x < area.Width(); ++x) {
            const std::int32_t column = columns[std::size_t(x)];
            const bool on = column >= 0 && column < marks.Width() && marked[column];
            // Unmarked pixels are fully transparent, so only the marks tint the picture.
            out[x] = on ? kMarkColour : 0;
            any |= on;
        }
    }
    // Nothing is drawn when no marked pixel falls inside the area.
    if (any)
        Canvas.Painter().drawImage(area.Left, area.Top, layer);
}

void TGXRegionRepairToolControl::PaintOutline(TGXViewCanvas& Canvas) {
    const std::vector<TGXPoint>& outline = Region().Outline();
    if (outline.empty())
        return;
    const TGXMapMode& map = Canvas.MapMode();
    // Through the middle of each picture pixel.
    QPolygon line;
    line.reserve(int(outline.size()));
    for (const TGXPoint& p : outline) {
        const TGXRect pixel = map.ImageToViewRect({p.X, p.Y, p.X + 1, p.Y + 1});
        // A pixel mapped to view columns 8 to 12 gives a point at 10.
        line << QPoint((pixel.Left + pixel.Right) / 2, (pixel.Top + pixel.Bottom) / 2);
    }
    QPainter& painter = Canvas.Painter();
    painter.save();
    // NOT source XOR destination with a black pen inverts what lies under the line, so it shows on
    // both light and dark parts of the picture; width 0 gives a one-pixel cosmetic line.
    painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    painter.setPen(QPen(Qt::black, 0));
    painter.drawPolyline(line);
    painter.restore();
}
