#pragma once

#include "demo/core/GXDemoActions.h"
#include "demo/core/GXDemoScript.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// What the player found wrong with the pointer: it did not land where the player sent it, it was
// moved by someone else since the player put it there, or the control a press is meant for is
// not under it.
struct TGXPointerProblem {
    enum class TKind : std::uint8_t { Missed, Moved, NotOnTarget };
    TKind Kind = TKind::Missed;
    TGXPoint Expected;  // where the player put the pointer
    TGXPoint Actual;    // where it is
    std::string Target; // the control's name (NotOnTarget)
};
// The English text of a problem, for owners without texts of their own.
std::string GXPointerProblemText(const TGXPointerProblem& Problem);

// Whether a script's target is under a point: it is no control (nothing to check), it is, or it
// is not (hidden, covered, somewhere else).
enum class TGXTargetHit : std::uint8_t { NoControl, Under, Elsewhere };

// Plays a demonstration script line by line: each line becomes an action that is stepped once
// per tick until it is done. The owner ticks it (every 10 ms after the tick before ended, on the
// user-interface thread) while Tick says so, answers its questions through the events, and
// suspends it while the program is in the background. It is also the recorder into which new
// script lines are written.
class TGXDemoPlayback {
public:
    enum class TState : std::uint8_t { Idle, Playing, Suspended, Stopped, Recording };
    static constexpr std::uint16_t kDefaultSpeed = 5;
    // Lines that need no waiting (comments, pauses of 0...) run on in one tick, at most so many,
    // so that thousands of them neither take a tick each nor hold up the window.
    static constexpr int kMaxLinesPerTick = 1000;

    explicit TGXDemoPlayback(IGXDemoDevice& Device);
    ~TGXDemoPlayback();
    TGXDemoPlayback(const TGXDemoPlayback&) = delete;
    TGXDemoPlayback& operator=(const TGXDemoPlayback&) = delete;

    // A copy of Script becomes the one played.
    void SetScript(const TGXDemoScript& Script) { FScript.Assign(Script); }
    TGXDemoScript& Script() { return FScript; }

    // Starts at line StartIndex unless already playing or recording, or OnBeforePlay cancels.
    bool Play(int StartIndex);
    // Asks OnStopQuery; true when the run was stopped.
    bool Stop();
    // Ends the run at the next tick without asking.
    void Halt() {
        if (IsPlaying())
            FState = TState::Stopped;
    }
    // Suspends are counted; as many resumes continue the run.
    void Suspend();
    void Resume();
    // An action's failure: the owner decides (OnError) whether the run stops.
    void ReportError(const std::string& Message);
    // One step of the current line, and of the lines after it while they need no waiting; false
    // once the run is over (the ticks may end).
    bool Tick();

    bool IsPlaying() const { return FState == TState::Playing || FState == TState::Suspended; }
    bool IsRecording() const { return FState == TState::Recording; }
    TState State() const { return FState; }
    int LineIndex() const { return FLineIndex; }
    // The line of the script's file the current line came from (its number in the script when
    // the lines were changed after loading), counted from 1.
    int FileLineNumber() const;
    TGXDemoScriptAction* CurrentAction() const { return FAction.get(); }

    // The speed of moves: 50 pixels a second per unit (the low 16 bits of Value).
    void SetSpeed(std::uint32_t Value) { FSpeed = static_cast<std::uint16_t>(Value); }
    std::uint16_t Speed() const { return FSpeed; }
    // The pointer may be off by so many pixels (rounding of scaled screens) and still be where
    // the player put it.
    static constexpr int kPointerTolerance = 1;
    // Where the script put the pointer.
    const TGXPoint& GetPointer() const { return FPointer; }
    // Moves the system pointer to Point (taken to the screens' edge). It must still be where it
    // landed when the player placed it last (else the user has taken it: the run stops,
    // OnInterrupted) and, Final, must land on Point (else the window system puts it elsewhere and
    // every click would miss: the run fails). A step on the way of an animated move is not final:
    // it may cross a gap between screens, where the X server keeps the pointer on the nearest
    // one. False when the run is over.
    bool SetPointer(const TGXPoint& Point, bool Final = true);
    // Puts the pointer back where the script put it, whatever the user did with the mouse (a
    // pause holds it); it must land there.
    bool HoldPointer();
    // Before a button is pressed: the pointer where the player put it, and the control the last
    // move went to (a named one) under it (OnTargetAt). False when the press must not be made.
    bool ReadyToPress();
    // The last move's target: its line's arguments when it was named, else null.
    void SetMoveTarget(const TGXDemoScriptParams* Params);
    // Presses or releases a physical button; a button still down when the run ends is released.
    bool SendButton(IGXDemoDevice::TButton Button, bool Down, std::string& Error);
    // The run ends at the next tick because the user took over (OnInterrupted says why).
    void Interrupt(const std::string& Message);

    // Recording: lines go in at the recording position, which moves past them.
    bool StartRecording(int Index);
    void InsertLine(const std::string& Line);
    void StopRecording();
    bool RecordMessages() const { return FRecordMessages; }
    void SetRecordMessages(bool Value) { FRecordMessages = Value; }

    // The languages of "%key" message texts: the program's current one and its default.
    void SetLanguages(std::uint16_t Current, std::uint16_t Default) {
        FCurrentLangId = Current, FDefaultLangId = Default;
    }
    std::string LocalizedText(const std::string& Key) const {
        return FScript.GetLocalizedText(Key, FCurrentLangId, FDefaultLangId);
    }

    IGXDemoDevice& Device() const { return FDevice; }

    std::function<void(const std::string& Message, bool& Abort, const std::string& Line)> OnError;
    // The run was stopped without asking: the user moved the pointer.
    std::function<void(const std::string& Message)> OnInterrupted;
    // The text the user reads for a pointer problem (GXPointerProblemText without it).
    std::function<std::string(const TGXPointerProblem& Problem)> OnPointerProblem;
    // Whether the named target of Params is under Point (screen pixels).
    std::function<void(const TGXDemoScriptParams& Params, const TGXPoint& Point, TGXTargetHit& Hit)>
        OnTargetAt;
    std::function<void(bool& Cancel)> OnBeforePlay;
    std::function<void(bool& Stop)> OnStopQuery;
    std::function<void()> OnFinished;
    std::function<void()> OnSuspend;
    std::function<void()> OnResume;
    // A run begins (true: watch the program's activation and the Escape key, start ticking) or
    // is over (false).
    std::function<void(bool Running)> OnRunning;
    std::function<void(const TGXDemoScriptParams& Params, bool& Handled, TGXPoint& Point)>
        OnGetPoint;
    std::function<void(const std::string& Command, bool& Handled, TGXDemoScriptUserAction& Action,
                       const TGXDemoScriptParams& Params)>
        OnUserCommand;
    std::function<void()> OnRecordStart;
    std::function<void()> OnRecordStop;
    std::function<void(int Index, const std::string& Line)> OnRecordLine;

private:
    void EndRun();
    std::string ProblemText(const TGXPointerProblem& Problem) const;
    // Whether the pointer is still where the player put it; else the run is interrupted.
    bool PointerStayed();
    bool MoveAndCheck(const TGXPoint& Point, bool Final);
    // Makes the current line's action and steps it; false when the next line may start in the
    // same tick.
    bool StepLine();

    IGXDemoDevice& FDevice;
    TGXDemoScript FScript;
    int FLineIndex = 0;
    int FRecordIndex = 0;
    TState FState = TState::Idle;
    int FSuspendCount = 0;
    std::unique_ptr<TGXDemoScriptAction> FAction;
    std::uint16_t FSpeed = kDefaultSpeed;
    TGXPoint FPointer;
    // The player has put the pointer somewhere since the run started or went on after a
    // suspend: from then on nobody else moves it from where it landed.
    bool FPointerPlaced = false;
    TGXPoint FLanded;
    bool FTargetNamed = false;
    TGXDemoScriptParams FTarget;
    std::vector<IGXDemoDevice::TButton> FButtonsDown;
    bool FRecordMessages = true;
    bool FRunning = false;
    std::uint16_t FCurrentLangId = 1033;
    std::uint16_t FDefaultLangId = 1033;
};
