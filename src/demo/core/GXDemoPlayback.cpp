#include "demo/core/GXDemoPlayback.h"

#include "demo/core/GXScriptParams.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

bool Near(const TGXPoint& A, const TGXPoint& B) {
    return std::abs(std::int64_t(A.X) - B.X) <= TGXDemoPlayback::kPointerTolerance &&
           std::abs(std::int64_t(A.Y) - B.Y) <= TGXDemoPlayback::kPointerTolerance;
}

std::string PointText(const TGXPoint& Point) {
    return std::to_string(Point.X) + ", " + std::to_string(Point.Y);
}

} // namespace

std::string GXPointerProblemText(const TGXPointerProblem& Problem) {
    switch (Problem.Kind) {
    case TGXPointerProblem::TKind::Missed:
        return "The pointer did not go where the demonstration sent it (" +
               PointText(Problem.Expected) + "): it is at " + PointText(Problem.Actual) +
               ". The window system puts it elsewhere, so every click would miss its target; the "
               "demonstration was stopped.";
    case TGXPointerProblem::TKind::Moved:
        return "The pointer was moved during the demonstration (from " +
               PointText(Problem.Expected) + " to " + PointText(Problem.Actual) +
               "), so the demonstration was stopped.";
    case TGXPointerProblem::TKind::NotOnTarget:
        break;
    }
    return "\"" + Problem.Target + "\" is not under the pointer (" + PointText(Problem.Actual) +
           "): it is hidden or covered, so the demonstration did not click it and was stopped.";
}

TGXDemoPlayback::TGXDemoPlayback(IGXDemoDevice& Device) : FDevice(Device) {}

TGXDemoPlayback::~TGXDemoPlayback() {
    // A balloon still shown gives the pointer and the tips back.
    FAction.reset();
}

bool TGXDemoPlayback::Play(int StartIndex) {
    if (IsPlaying() || IsRecording())
        return false;
    bool cancel = false;
    if (OnBeforePlay)
        OnBeforePlay(cancel);
    if (cancel)
        return false;
    FAction.reset();
    FSuspendCount = 0;
    FState = TState::Playing;
    FLineIndex = std::max(StartIndex, 0);
    FPointer = FDevice.PointerPosition();
    FPointerPlaced = false;
    FTargetNamed = false;
    FButtonsDown.clear();
    FRunning = true;
    if (OnRunning)
        OnRunning(true);
    return true;
}

bool TGXDemoPlayback::Stop() {
    if (!IsPlaying())
        return false;
    Suspend();
    bool stop = true;
    if (OnStopQuery)
        OnStopQuery(stop);
    if (stop)
        FState = TState::Stopped;
    Resume();
    return stop;
}

void TGXDemoPlayback::Suspend() {
    if (FState == TState::Playing) {
        if (FAction)
            FAction->Suspend();
        FState = TState::Suspended;
        if (OnSuspend)
            OnSuspend();
    }
    ++FSuspendCount;
}

void TGXDemoPlayback::Resume() {
    // A resume without a suspend before it (the program activated at the start of a run) must
    // not leave a debt that lets a later suspend through.
    if (FSuspendCount > 0)
        --FSuspendCount;
    if (FSuspendCount > 0 || FState != TState::Suspended)
        return;
    if (OnResume)
        OnResume();
    // Meanwhile the user had the mouse (a question answered, another window used): the pointer
    // is theirs until the player places it again.
    FPointerPlaced = false;
    if (FAction)
        FAction->Resume();
    FState = TState::Playing;
}

void TGXDemoPlayback::ReportError(const std::string& Message) {
    Suspend();
    bool abort = true;
    const auto& lines = std::as_const(FScript).Lines();
    const std::string line =
        FLineIndex >= 0 && std::size_t(FLineIndex) < lines.size() ? lines[FLineIndex] : "";
    if (OnError)
        OnError(Message, abort, line);
    if (abort)
        FState = TState::Stopped;
    else
        Resume();
}

int TGXDemoPlayback::FileLineNumber() const {
    const int line = FScript.FileLine(FLineIndex);
    return line > 0 ? line : FLineIndex + 1;
}

bool TGXDemoPlayback::Tick() {
    for (int line = 0; line < kMaxLinesPerTick && FState == TState::Playing; ++line)
        if (StepLine())
            break;
    // Also a stop during this tick's step (an error, a halt): the run ends now, not never.
    if (FState == TState::Stopped) {
        EndRun();
        FAction.reset();
    }
    return IsPlaying();
}

bool TGXDemoPlayback::StepLine() {
    const auto& lines = std::as_const(FScript).Lines();
    bool fresh = false;
    if (!FAction) {
        if (std::size_t(FLineIndex) >= lines.size()) {
            FState = TState::Idle;
            EndRun();
            if (OnFinished)
                OnFinished();
            return true;
        }
        std::string error;
        FAction = GXCreateScriptAction(*this, lines[FLineIndex], error);
        if (!error.empty())
            ReportError(error);
        fresh = true;
    }
    // A line that waited or showed something gives the program the rest of the tick.
    bool wait = true;
    if (FAction) {
        FAction->Step();
        if (FAction && FAction->IsDone()) {
            wait = !(fresh && FAction->Instant());
            FAction.reset();
        }
    } else {
        wait = false; // a comment, or a line that failed
    }
    if (!FAction)
        ++FLineIndex;
    return wait;
}

void TGXDemoPlayback::Interrupt(const std::string& Message) {
    if (!IsPlaying())
        return;
    Suspend();
    if (OnInterrupted)
        OnInterrupted(Message);
    FState = TState::Stopped;
}

void TGXDemoPlayback::EndRun() {
    if (!FRunning)
        return;
    FRunning = false;
    // A run that ends in the middle of a drag must not leave the button held for the user.
    const std::vector<IGXDemoDevice::TButton> down = std::exchange(FButtonsDown, {});
    for (const IGXDemoDevice::TButton button : down) {
        std::string ignored;
        FDevice.SendButton(button, false, ignored);
    }
    if (OnRunning)
        OnRunning(false);
}

std::string TGXDemoPlayback::ProblemText(const TGXPointerProblem& Problem) const {
    return OnPointerProblem ? OnPointerProblem(Problem) : GXPointerProblemText(Problem);
}

bool TGXDemoPlayback::PointerStayed() {
    if (!FPointerPlaced)
        return true;
    const TGXPoint actual = FDevice.PointerPosition();
    if (Near(actual, FLanded))
        return true;
    Interrupt(ProblemText({TGXPointerProblem::TKind::Moved, FLanded, actual, {}}));
    return false;
}

bool TGXDemoPlayback::MoveAndCheck(const TGXPoint& Point, bool Final) {
    // The pointer stops at the screens' edge: a curve bowing beyond it is no miss.
    TGXPoint target = Point;
    const TGXRect screens = FDevice.ScreenBounds();
    if (!screens.IsEmpty()) {
        target.X = std::clamp(target.X, screens.Left, screens.Right - 1);
        target.Y = std::clamp(target.Y, screens.Top, screens.Bottom - 1);
    }
    FPointer = target;
    FDevice.MovePointer(target);
    FLanded = FDevice.PointerPosition();
    FPointerPlaced = true;
    if (Near(FLanded, target) || !Final)
        return true;
    FPointerPlaced = false;
    ReportError(ProblemText({TGXPointerProblem::TKind::Missed, target, FLanded, {}}));
    return IsPlaying();
}

bool TGXDemoPlayback::SetPointer(const TGXPoint& Point, bool Final) {
    if (!PointerStayed())
        return false;
    return MoveAndCheck(Point, Final);
}

bool TGXDemoPlayback::HoldPointer() {
    return MoveAndCheck(FPointer, true);
}

void TGXDemoPlayback::SetMoveTarget(const TGXDemoScriptParams* Params) {
    FTargetNamed = Params != nullptr;
    if (Params)
        FTarget.Assign(*Params);
    else
        FTarget.Clear();
}

bool TGXDemoPlayback::ReadyToPress() {
    if (!PointerStayed())
        return false;
    if (!FTargetNamed || !OnTargetAt)
        return true;
    const TGXPoint actual = FDevice.PointerPosition();
    TGXTargetHit hit = TGXTargetHit::NoControl;
    OnTargetAt(FTarget, actual, hit);
    if (hit != TGXTargetHit::Elsewhere)
        return true;
    // Even when the owner lets the run go on, this press would go to something else.
    ReportError(ProblemText(
        {TGXPointerProblem::TKind::NotOnTarget, FPointer, actual, GXTextParam(FTarget, 0)}));
    return false;
}

bool TGXDemoPlayback::SendButton(IGXDemoDevice::TButton Button, bool Down, std::string& Error) {
    if (!FDevice.SendButton(Button, Down, Error))
        return false;
    const auto held = std::find(FButtonsDown.begin(), FButtonsDown.end(), Button);
    if (Down && held == FButtonsDown.end())
        FButtonsDown.push_back(Button);
    else if (!Down && held != FButtonsDown.end())
        FButtonsDown.erase(held);
    return true;
}

bool TGXDemoPlayback::StartRecording(int Index) {
    if (IsPlaying() || IsRecording())
        return false;
    const int count = static_cast<int>(std::as_const(FScript).Lines().size());
    FRecordIndex = Index < 0 || Index >= count ? count : Index;
    if (OnRecordStart)
        OnRecordStart();
    FState = TState::Recording;
    return true;
}

void TGXDemoPlayback::InsertLine(const std::string& Line) {
    auto& lines = FScript.Lines();
    FRecordIndex = std::clamp(FRecordIndex, 0, static_cast<int>(lines.size()));
    lines.insert(lines.begin() + FRecordIndex, Line);
    if (OnRecordLine)
        OnRecordLine(FRecordIndex, Line);
    ++FRecordIndex;
}

void TGXDemoPlayback::StopRecording() {
    if (!IsRecording())
        return;
    if (OnRecordStop)
        OnRecordStop();
    FState = TState::Stopped;
}
