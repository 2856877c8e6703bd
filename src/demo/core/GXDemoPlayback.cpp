#include "demo/core/GXDemoPlayback.h"

#include <algorithm>
#include <utility>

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

void TGXDemoPlayback::EndRun() {
    if (!FRunning)
        return;
    FRunning = false;
    if (OnRunning)
        OnRunning(false);
}

void TGXDemoPlayback::SetPointer(const TGXPoint& Point) {
    FPointer = Point;
    FDevice.MovePointer(Point);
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
