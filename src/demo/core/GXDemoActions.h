#pragma once

#include "demo/core/GXDemoArguments.h"
#include "gxl/core/GXTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TGXDemoPlayback;

// What a demonstration acts on: a millisecond clock, the system pointer, the mouse buttons, the
// message balloon, the pointer's visibility and the program's tool tips. The window layer gives
// the real ones; tests give their own.
class IGXDemoDevice {
public:
    enum class TButton { Left, Right };

    virtual ~IGXDemoDevice() = default;
    // Milliseconds from some start; wraps around.
    virtual std::uint32_t TickCount() = 0;
    virtual TGXPoint PointerPosition() = 0;
    virtual void MovePointer(const TGXPoint& Point) = 0;
    // Where the pointer can go: the rectangle around every screen, in screen pixels.
    virtual TGXRect ScreenBounds() = 0;
    // Presses or releases a physical button where the pointer is; false, with the reason, when
    // the press may not be made there.
    virtual bool SendButton(TButton Button, bool Down, std::string& Error) = 0;
    // The left-handed setting: the physical right button acts as the left one.
    virtual bool ButtonsSwapped() = 0;
    // A balloon whose tail touches Anchor (screen pixels); Corner 1 to 4, or 0 for the one that
    // fits the screen.
    virtual void ShowBalloon(const TGXPoint& Anchor, int Corner, const std::string& Text) = 0;
    virtual void HideBalloon() = 0;
    // One level of hiding the pointer; shown again by as many calls with false.
    virtual void SetPointerHidden(bool Hidden) = 0;
    virtual void SetHintsEnabled(bool Enabled) = 0;
};

// What one script line does, stepped once per player tick until it is done. A line's
// arguments are evaluated when it is first stepped (Start), never before.
class TGXDemoScriptAction {
public:
    TGXDemoScriptAction(TGXDemoPlayback& Playback, const TGXDemoScriptParams& Params);
    virtual ~TGXDemoScriptAction() = default;
    TGXDemoScriptAction(const TGXDemoScriptAction&) = delete;
    TGXDemoScriptAction& operator=(const TGXDemoScriptAction&) = delete;

    virtual void Start() {}
    virtual bool IsDone() { return true; }
    // Starts the action on its first call.
    virtual void Step();
    virtual void Suspend() {}
    virtual void Resume() {}
    // Done without having waited or shown anything (a pause of 0, the speed set): the next line
    // need not wait for the next tick.
    virtual bool Instant() const { return false; }

    const TGXDemoScriptParams& Params() const { return FParams; }

protected:
    // Where a move goes: (argument 0, argument 1) when both are numbers, the pointer without
    // arguments, else what the target resolver answers (an error and the pointer when nobody
    // does); a point beyond the screens is taken to their edge. A target the resolver answered
    // (a name) is the one a later press checks is under the pointer.
    TGXPoint TargetPoint();
    IGXDemoDevice& Device();

    bool FStarted = false;
    TGXDemoPlayback& FPlayback;
    TGXDemoScriptParams FParams;
};

// MOUSETO: the pointer jumps to the target.
class TGXDemoScriptMouseToAction : public TGXDemoScriptAction {
public:
    using TGXDemoScriptAction::TGXDemoScriptAction;
    void Start() override;
    void Step() override;

private:
    TGXPoint FTargetPoint;
};

// MOUSESPEED: the speed of later moves (50 pixels a second per unit, 1 to kMaxSpeed).
class TGXDemoScriptMouseSpeedAction : public TGXDemoScriptAction {
public:
    static constexpr std::int32_t kMaxSpeed = 1000;

    using TGXDemoScriptAction::TGXDemoScriptAction;
    void Start() override;
    bool Instant() const override { return true; }
};

// MOUSEMOVE: an animated straight move, slow at both ends; its duration follows the distance and
// the speed, measured on the clock, so a slow tick makes bigger steps, not a longer move.
class TGXDemoScriptMouseMoveAction : public TGXDemoScriptAction {
public:
    using TGXDemoScriptAction::TGXDemoScriptAction;
    void Start() override;
    bool IsDone() override { return FDone; }
    void Step() override;
    void Resume() override;

    // The point at fraction T (0..1) of the move from Start by (Dx, Dy) with bulge divisor
    // Curve (0: straight).
    static TGXPoint PointAt(const TGXPoint& Start, double Dx, double Dy, int Curve, double T);

protected:
    TGXPoint FStartPoint;
    TGXPoint FTargetPoint;
    std::uint32_t FDuration = 0;
    std::uint32_t FElapsed = 0;
    std::uint32_t FLastTick = 0;
    double FDeltaX = 0, FDeltaY = 0;
    int FCurve = 0;
    bool FDone = false;
};

// MOUSECURVEDMOVE: the move bows out to the side it goes to and comes back to the line at the
// end; a purely horizontal or vertical move stays straight.
class TGXDemoScriptMouseCurvedMoveAction : public TGXDemoScriptMouseMoveAction {
public:
    using TGXDemoScriptMouseMoveAction::TGXDemoScriptMouseMoveAction;
    void Start() override;
};

// PAUSE: waits (1 s by default), holding the pointer where the script put it.
class TGXDemoScriptPauseAction : public TGXDemoScriptAction {
public:
    using TGXDemoScriptAction::TGXDemoScriptAction;
    void Start() override;
    bool IsDone() override;
    void Step() override;
    void Resume() override;
    bool Instant() const override { return FStarted && FDuration == 0; }

protected:
    std::uint32_t FDuration = 0;
    std::uint32_t FElapsed = 0;
    std::uint32_t FLastTick = 0;
};

// MESSAGE: a balloon at the pointer for a while (3 s by default), the pointer hidden meanwhile.
// "%key" texts come from the script's language sections.
class TGXDemoScriptBalloonAction : public TGXDemoScriptPauseAction {
public:
    using TGXDemoScriptPauseAction::TGXDemoScriptPauseAction;
    ~TGXDemoScriptBalloonAction() override;
    void Start() override;
    void Suspend() override;
    void Resume() override;
    bool Instant() const override { return FStarted && (FDuration == 0 || FText.empty()); }

    const std::string& Text() const { return FText; }
    int Corner() const { return FCorner; }

private:
    void Show();
    void Hide();

    bool FShown = false;
    TGXPoint FAnchor;
    std::string FText;
    int FCorner = 0;
};

// MOUSEDOWN and its kin: one button event where the pointer is. The logical button is pressed
// also when the buttons are swapped.
class TGXDemoScriptButtonAction : public TGXDemoScriptAction {
public:
    TGXDemoScriptButtonAction(TGXDemoPlayback& Playback, const TGXDemoScriptParams& Params,
                              IGXDemoDevice::TButton Button, bool Down);
    void Step() override;

private:
    IGXDemoDevice::TButton FButton;
    bool FDown;
};

// A sequence of actions, each started on the tick after the one before it ended.
class TGXDemoScriptMacroAction : public TGXDemoScriptAction {
public:
    using TGXDemoScriptAction::TGXDemoScriptAction;
    bool IsDone() override;
    void Step() override;
    void Resume() override;
    void AddAction(std::unique_ptr<TGXDemoScriptAction> Action);
    int ActionCount() const { return static_cast<int>(FActions.size()); }

private:
    std::vector<std::unique_ptr<TGXDemoScriptAction>> FActions;
    std::size_t FIndex = 0;
};

// A command of a module: the player's owner runs it (and may add pointer actions to it).
class TGXDemoScriptUserAction : public TGXDemoScriptMacroAction {
public:
    TGXDemoScriptUserAction(TGXDemoPlayback& Playback, const TGXDemoScriptParams& Params,
                            std::string Command);
    void Start() override;
    const std::string& Command() const { return FCommand; }

private:
    std::string FCommand;
};

// The action of a script line; null for an empty line or a comment, and, with the reason in
// Error, for a line whose arguments can't be read.
std::unique_ptr<TGXDemoScriptAction>
GXCreateScriptAction(TGXDemoPlayback& Playback, std::string_view Line, std::string& Error);
