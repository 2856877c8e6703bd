/*
 * Turns script lines into actions that the playback steps one at a time. Each action runs Start
 * once, on its first Step, and advances on later Steps by the device's millisecond ticks. Timed
 * actions count elapsed time themselves, so Resume can leave out the time spent suspended. Moves
 * ease in and out, optionally along a bow, and buttons follow the left-handed swap. Clicks and
 * drags become macro actions that run their children in order, and unknown commands go to the
 * playback's user-command handler.
 */
#include "demo/core/GXDemoActions.h"

#include "demo/core/GXDemoPlayback.h"
#include "demo/core/GXScriptParams.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr std::uint32_t kDefaultPauseMs = 1000;
constexpr std::uint32_t kDefaultMessageMs = 3000;

// Seconds as milliseconds, rounded half to even; a negative time wraps around as an unsigned
// count (so -1 waits until the user stops the run) and a huge one is the longest there is.
std::uint32_t Milliseconds(double Seconds) {
    // Rounded with the default rounding mode: 1.5 s gives 1500 and 0.0025 s gives 2.5, which
    // rounds to 2.
    const double ms = std::nearbyint(Seconds * 1000);
    // NaN is handled first, since every comparison below is false for it.
    if (std::isnan(ms))
        return 0;
    if (ms >= double(std::numeric_limits<std::uint32_t>::max()))
        return std::numeric_limits<std::uint32_t>::max();
    if (ms >= 0)
        return static_cast<std::uint32_t>(ms);
    // Clamping to the int32 range keeps the cast defined: -1 s gives -1000 ms, stored as
    // 4294966296.
    const double clamped = std::max(ms, double(std::numeric_limits<std::int32_t>::min()));
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(clamped));
}

// The real or whole number at Position.
bool RealParam(const TGXCustomProperties& Params, int Position, double& Value) {
    const int index = Params.IndexOf(Position);
    if (index < 0)
        return false;
    const TGXVariant v = Params.GetVariant(index);
    // A whole-number argument is accepted as a real too.
    if (const auto* i = std::get_if<std::int32_t>(&v)) {
        Value = *i;
        return true;
    }
    if (const auto* d = std::get_if<double>(&v)) {
        Value = *d;
        return true;
    }
    return false;
}

// The argument at Position as text: numbers written out.
std::string TextOf(const TGXCustomProperties& Params, int Position) {
    const int index = Params.IndexOf(Position);
    if (index < 0)
        return {};
    const TGXVariant v = Params.GetVariant(index);
    if (const auto* s = std::get_if<std::string>(&v))
        return *s;
    if (const auto* i = std::get_if<std::int32_t>(&v))
        return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&v)) {
        char buffer[32];
        // 32 characters hold the shortest round-trip form of any double.
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, *d);
        return std::string(buffer, result.ptr);
    }
    return {};
}

std::int32_t Round(double Value) {
    return static_cast<std::int32_t>(std::nearbyint(Value));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TGXDemoScriptAction

TGXDemoScriptAction::TGXDemoScriptAction(TGXDemoPlayback& Playback,
                                         const TGXDemoScriptParams& Params)
    : FPlayback(Playback) {
    // The action keeps its own copy, so the parsed parameters may be temporary.
    FParams.Assign(Params);
}

void TGXDemoScriptAction::Step() {
    // Start runs on the first Step, not in the constructor, so it reads the pointer and ticks when
    // this action's turn comes.
    if (!FStarted) {
        FStarted = true;
        Start();
    }
}

IGXDemoDevice& TGXDemoScriptAction::Device() {
    return FPlayback.Device();
}

TGXPoint TGXDemoScriptAction::TargetPoint() {
    // Cleared first so a target from an earlier action does not linger; it is set again only when
    // OnGetPoint resolves the arguments.
    FPlayback.SetMoveTarget(nullptr);
    // With no arguments, the target is where the pointer is now.
    if (FParams.Count() == 0)
        return FPlayback.GetPointer();
    TGXPoint point;
    // Two numbers are X and Y; other arguments may be resolved by the playback's OnGetPoint
    // handler.
    bool found = GXNumericParam(FParams, 0, point.X) && GXNumericParam(FParams, 1, point.Y);
    if (!found && FPlayback.OnGetPoint) {
        FPlayback.OnGetPoint(FParams, found, point);
        if (found)
            FPlayback.SetMoveTarget(&FParams);
    }
    if (!found) {
        FPlayback.ReportError("Invalid arguments.");
        return FPlayback.GetPointer();
    }
    // The pointer stops at the edge anyway; a move towards a point far beyond it would take
    // the time of the whole way.
    const TGXRect screens = Device().ScreenBounds();
    if (!screens.IsEmpty()) {
        // Example: on a screen whose right edge is 1920, an X of 5000 becomes 1919.
        point.X = std::clamp(point.X, screens.Left, screens.Right - 1);
        point.Y = std::clamp(point.Y, screens.Top, screens.Bottom - 1);
    }
    return point;
}

// ---------------------------------------------------------------------------------------------
// Pointer actions

void TGXDemoScriptMouseToAction::Start() {
    FTargetPoint = TargetPoint();
}

void TGXDemoScriptMouseToAction::Step() {
    TGXDemoScriptAction::Step();
    // MouseTo jumps at once, and each Step sets the target again.
    FPlayback.SetPointer(FTargetPoint);
}

void TGXDemoScriptMouseSpeedAction::Start() {
    // Without an argument, the speed stays as it is.
    if (FParams.Count() == 0)
        return;
    std::int32_t speed = 0;
    if (!GXNumericParam(FParams, 0, speed) || speed < 1 || speed > kMaxSpeed) {
        FPlayback.ReportError("MouseSpeed takes a speed from 1 to " + std::to_string(kMaxSpeed) +
                              ".");
        return;
    }
    // Reaching here means 1 <= speed <= kMaxSpeed, so the cast cannot wrap.
    FPlayback.SetSpeed(static_cast<std::uint32_t>(speed));
}

void TGXDemoScriptMouseMoveAction::Start() {
    FStartPoint = FPlayback.GetPointer();
    FTargetPoint = TargetPoint();
    // Deltas are doubles, so subtracting far-apart int32 coordinates cannot overflow.
    FDeltaX = double(FTargetPoint.X) - FStartPoint.X;
    FDeltaY = double(FTargetPoint.Y) - FStartPoint.Y;
    const double length = std::hypot(FDeltaX, FDeltaY);
    FDone = length == 0;
    if (FDone)
        return;
    FLastTick = Device().TickCount();
    FElapsed = 0;
    // A speed of 0 would never arrive: it is the slowest speed there is.
    const double speed = std::max<std::uint16_t>(FPlayback.Speed(), 1);
    // Example: 300 pixels at speed 10 take 300 * 20 / 10 = 600 ms; the cap keeps the result within
    // uint32.
    FDuration = static_cast<std::uint32_t>(std::min(std::nearbyint(length * 20 / speed), 4e9));
    // A move too fast to take a millisecond is a jump.
    FDone = FDuration == 0;
}

TGXPoint TGXDemoScriptMouseMoveAction::PointAt(const TGXPoint& Start, double Dx, double Dy,
                                               int Curve, double T) {
    // Slow start, slow end.
    const double e = T < 0.5 ? 2 * T * T : 1 - 2 * (1 - T) * (1 - T);
    double offsetX = 0, offsetY = 0;
    if (Curve != 0 && Dx != 0 && Dy != 0) {
        // The bow is the shorter side over Curve, scaled by sin(pi e), which is 0 at both ends; Dx
        // 300, Dy 100, Curve 3 bows by about 10.5 and 31.6 pixels midway.
        const double a = std::min(std::fabs(Dx), std::fabs(Dy)) / Curve;
        const double s = std::sin(std::numbers::pi * e);
        const double length = std::hypot(Dx, Dy);
        // (dy, dx), not the perpendicular: the bow leans the way the move goes.
        offsetX = s * Dy * a / length;
        offsetY = s * Dx * a / length;
    }
    // The offset is rounded before Start is added, so the start point's integers stay exact.
    return {Round(Dx * e + offsetX) + Start.X, Round(Dy * e + offsetY) + Start.Y};
}

void TGXDemoScriptMouseMoveAction::Step() {
    TGXDemoScriptAction::Step();
    TGXPoint point = FTargetPoint;
    if (!FDone) {
        const std::uint32_t now = Device().TickCount();
        // Unsigned subtraction gives the right difference even across a wrap of the tick counter.
        const std::uint32_t passed = now - FLastTick;
        const double t = (double(FElapsed) + passed) / FDuration;
        // From t >= 1 on, the point is the exact target, not an eased one.
        if (t >= 1)
            FDone = true;
        else
            point = PointAt(FStartPoint, FDeltaX, FDeltaY, FCurve, t);
        FElapsed += passed;
        FLastTick += passed;
    }
    FPlayback.SetPointer(point, FDone);
}

void TGXDemoScriptMouseMoveAction::Resume() {
    // Time spent suspended does not count.
    FLastTick = Device().TickCount();
}

void TGXDemoScriptMouseCurvedMoveAction::Start() {
    TGXDemoScriptMouseMoveAction::Start();
    // FCurve is read only in Step, so setting it after the base Start takes effect for the whole
    // move.
    FCurve = 3;
}

// ---------------------------------------------------------------------------------------------
// Pause and message

void TGXDemoScriptPauseAction::Start() {
    FDuration = kDefaultPauseMs;
    double seconds = 0;
    if (RealParam(FParams, 0, seconds))
        FDuration = Milliseconds(seconds);
    FElapsed = 0;
    FLastTick = Device().TickCount();
}

bool TGXDemoScriptPauseAction::IsDone() {
    // False before the first Step, so even PAUSE 0 is stepped once; that Step starts it and finds
    // it done.
    return FStarted && FElapsed >= FDuration;
}

void TGXDemoScriptPauseAction::Step() {
    TGXDemoScriptAction::Step();
    if (IsDone())
        return;
    const std::uint32_t now = Device().TickCount();
    const std::uint32_t passed = now - FLastTick;
    // Long pauses must not wrap past their end.
    FElapsed = FDuration - FElapsed < passed ? FDuration : FElapsed + passed;
    FLastTick = now;
    // The pointer stays where the script put it, whatever the user does with the mouse.
    FPlayback.HoldPointer();
}

void TGXDemoScriptPauseAction::Resume() {
    // The time spent suspended is dropped.
    FLastTick = Device().TickCount();
}

TGXDemoScriptBalloonAction::~TGXDemoScriptBalloonAction() {
    // An action destroyed mid-message still hides the balloon and gives back hints and the
    // pointer.
    Hide();
}

void TGXDemoScriptBalloonAction::Start() {
    FDuration = kDefaultMessageMs;
    FCorner = 0;
    if (FParams.Count() > 0) {
        FText = TextOf(FParams, 0);
        // Text starting with '%' is looked up with the rest as its key; a lone "%" stays as it is.
        if (FText.size() > 1 && FText.front() == '%')
            FText = FPlayback.LocalizedText(FText.substr(1));
        double seconds = 0;
        if (RealParam(FParams, 1, seconds))
            FDuration = Milliseconds(seconds);
        std::int32_t corner = 0;
        // A corner outside 1 to 4 keeps 0, the automatic choice.
        if (GXNumericParam(FParams, 2, corner) && corner > 0 && corner <= 4)
            FCorner = corner;
    }
    // The balloon points at where the pointer is when the message starts.
    FAnchor = FPlayback.GetPointer();
    FLastTick = Device().TickCount();
    if (FText.empty()) {
        FElapsed = FDuration; // nothing to show: done at once
        return;
    }
    FElapsed = 0;
    Show();
}

void TGXDemoScriptBalloonAction::Show() {
    // FShown pairs each Show with one Hide, so the device's hidden-pointer count and hint state
    // stay balanced.
    if (FShown)
        return;
    Device().SetHintsEnabled(false);
    Device().ShowBalloon(FAnchor, FCorner, FText);
    Device().SetPointerHidden(true);
    FShown = true;
}

void TGXDemoScriptBalloonAction::Hide() {
    if (!FShown)
        return;
    Device().SetHintsEnabled(true);
    Device().HideBalloon();
    Device().SetPointerHidden(false);
    FShown = false;
}

void TGXDemoScriptBalloonAction::Suspend() {
    // Suspending hides the balloon; Resume shows it again only while time is left.
    Hide();
}

void TGXDemoScriptBalloonAction::Resume() {
    TGXDemoScriptPauseAction::Resume();
    if (FStarted && !FText.empty() && !IsDone())
        Show();
}

// ---------------------------------------------------------------------------------------------
// Buttons

TGXDemoScriptButtonAction::TGXDemoScriptButtonAction(TGXDemoPlayback& Playback,
                                                     const TGXDemoScriptParams& Params,
                                                     IGXDemoDevice::TButton Button, bool Down)
    : TGXDemoScriptAction(Playback, Params), FButton(Button), FDown(Down) {}

void TGXDemoScriptButtonAction::Step() {
    TGXDemoScriptAction::Step();
    // The left-handed setting swaps the physical buttons; the script means the logical ones.
    IGXDemoDevice::TButton physical = FButton;
    // Asked on every Step, so a mapping change during the run is followed.
    if (Device().ButtonsSwapped())
        physical = FButton == IGXDemoDevice::TButton::Left ? IGXDemoDevice::TButton::Right
                                                           : IGXDemoDevice::TButton::Left;
    // A release is always let through, so that no button stays down.
    if (FDown && !FPlayback.ReadyToPress())
        return;
    std::string error;
    if (!FPlayback.SendButton(physical, FDown, error))
        FPlayback.ReportError(error);
}

// ---------------------------------------------------------------------------------------------
// Macros and module commands

bool TGXDemoScriptMacroAction::IsDone() {
    // A started macro with no children is done at once.
    return FStarted && FIndex >= FActions.size();
}

void TGXDemoScriptMacroAction::Step() {
    TGXDemoScriptAction::Step();
    if (IsDone())
        return;
    // Only one child is stepped per Step, so the next child starts on a later Step.
    TGXDemoScriptAction& current = *FActions[FIndex];
    current.Step();
    if (current.IsDone())
        ++FIndex;
}

void TGXDemoScriptMacroAction::Resume() {
    // Only the current child has time to catch up; finished and later children are left alone.
    if (FIndex < FActions.size())
        FActions[FIndex]->Resume();
}

void TGXDemoScriptMacroAction::AddAction(std::unique_ptr<TGXDemoScriptAction> Action) {
    // Null actions are dropped, so FActions holds no null pointers.
    if (Action)
        FActions.push_back(std::move(Action));
}

TGXDemoScriptUserAction::TGXDemoScriptUserAction(TGXDemoPlayback& Playback,
                                                 const TGXDemoScriptParams& Params,
                                                 std::string Command)
    : TGXDemoScriptMacroAction(Playback, Params), FCommand(std::move(Command)) {}

void TGXDemoScriptUserAction::Start() {
    bool handled = false;
    if (FPlayback.OnUserCommand)
        FPlayback.OnUserCommand(FCommand, handled, *this, FParams);
    if (!handled)
        FPlayback.ReportError("Unknown command: \"" + FCommand + "\"");
}

// ---------------------------------------------------------------------------------------------
// Lines to actions

std::unique_ptr<TGXDemoScriptAction>
GXCreateScriptAction(TGXDemoPlayback& Playback, std::string_view Line, std::string& Error) {
    Error.clear();
    const TGXScriptLine line = GXSplitScriptLine(Line);
    // A comment line yields null with Error empty; a parse error yields null with Error set.
    if (GXIsScriptComment(line.Command))
        return nullptr;
    TGXDemoScriptParams params;
    if (line.HasArguments && !GXParseDemoArguments(params, line.Arguments, Error))
        return nullptr;
    const std::string& c = line.Command;
    using TButton = IGXDemoDevice::TButton;
    // Macro children get no arguments, except the move, which takes the line's arguments as its
    // target.
    const TGXDemoScriptParams none;
    const auto button = [&](TButton Button, bool Down, const TGXDemoScriptParams& With) {
        return std::make_unique<TGXDemoScriptButtonAction>(Playback, With, Button, Down);
    };
    if (c == "PAUSE")
        return std::make_unique<TGXDemoScriptPauseAction>(Playback, params);
    if (c == "MESSAGE")
        return std::make_unique<TGXDemoScriptBalloonAction>(Playback, params);
    if (c == "MOUSETO")
        return std::make_unique<TGXDemoScriptMouseToAction>(Playback, params);
    if (c == "MOUSEMOVE")
        return std::make_unique<TGXDemoScriptMouseMoveAction>(Playback, params);
    if (c == "MOUSECURVEDMOVE")
        return std::make_unique<TGXDemoScriptMouseCurvedMoveAction>(Playback, params);
    if (c == "MOUSESPEED")
        return std::make_unique<TGXDemoScriptMouseSpeedAction>(Playback, params);
    if (c == "MOUSEDOWN" || c == "MOUSELEFTDOWN")
        return button(TButton::Left, true, params);
    if (c == "MOUSEUP" || c == "MOUSELEFTUP")
        return button(TButton::Left, false, params);
    if (c == "MOUSERIGHTDOWN")
        return button(TButton::Right, true, params);
    if (c == "MOUSERIGHTUP")
        return button(TButton::Right, false, params);
    // Built before the command is known, and discarded when it turns out to be a user command.
    auto macro = std::make_unique<TGXDemoScriptMacroAction>(Playback, none);
    if (c == "MOUSECLICK" || c == "MOUSELEFTCLICK") {
        // A click moves in a straight line; drags, double clicks and right clicks move along a
        // bow.
        macro->AddAction(std::make_unique<TGXDemoScriptMouseMoveAction>(Playback, params));
        macro->AddAction(button(TButton::Left, true, none));
        macro->AddAction(button(TButton::Left, false, none));
    } else if (c == "MOUSEDRAG" || c == "MOUSEDRAGANDDROP") {
        macro->AddAction(button(TButton::Left, true, none));
        macro->AddAction(std::make_unique<TGXDemoScriptMouseCurvedMoveAction>(Playback, params));
        macro->AddAction(button(TButton::Left, false, none));
    } else if (c == "MOUSEDBLCLICK" || c == "MOUSELEFTDBLCLICK") {
        macro->AddAction(std::make_unique<TGXDemoScriptMouseCurvedMoveAction>(Playback, params));
        for (int i = 0; i < 2; ++i) {
            macro->AddAction(button(TButton::Left, true, none));
            macro->AddAction(button(TButton::Left, false, none));
        }
    } else if (c == "MOUSERIGHTCLICK") {
        macro->AddAction(std::make_unique<TGXDemoScriptMouseCurvedMoveAction>(Playback, params));
        macro->AddAction(button(TButton::Right, true, none));
        macro->AddAction(button(TButton::Right, false, none));
    } else {
        // Any other command goes, by its name as written, to the playback's user-command handler.
        return std::make_unique<TGXDemoScriptUserAction>(Playback, params, c);
    }
    return macro;
}
