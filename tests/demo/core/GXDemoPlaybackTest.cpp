// The player against a pretend screen with a clock the test sets: moves and their timing,
// pauses, buttons, messages, suspending, errors, and the run's end.
#include "demo/core/GXDemoPlayback.h"

#include "demo/core/GXScriptParams.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A pretend device for the player. The clock is whatever the test puts in Now. MovePointer adds
// Offset to the point it is sent and pushes any point inside Gap up to the row just above it.
// Button presses and balloon changes are written as text into Events, so a test can compare them
// in order. Hidden counts hide requests minus show requests, so 0 means the pointer is shown.
class TScreen : public IGXDemoDevice {
public:
    std::uint32_t Now = 1000;
    TGXPoint Pointer{100, 100};
    // Where the window system puts the pointer against where it was sent.
    TGXPoint Offset{0, 0};
    TGXRect Screens{0, 0, 1920, 1080};
    // Where no screen is (beside a smaller one): the pointer stays just above.
    TGXRect Gap;
    bool Swapped = false;
    std::vector<std::string> Events;
    int Hidden = 0;
    bool Hints = true;

    std::uint32_t TickCount() override { return Now; }
    TGXPoint PointerPosition() override { return Pointer; }
    // The point the player sent and the point PointerPosition reports differ by Offset. This is
    // the mismatch the pointer tests check: with Offset {-6, -27}, a move to (500, 300) reads back
    // as (494, 273).
    void MovePointer(const TGXPoint& Point) override {
        Pointer = {Point.X + Offset.X, Point.Y + Offset.Y};
        // Right and Bottom of Gap are exclusive. With Gap {0, 501, 400, 1080}, a step to (300,
        // 700) ends at (300, 500).
        if (Pointer.X >= Gap.Left && Pointer.X < Gap.Right && Pointer.Y >= Gap.Top &&
            Pointer.Y < Gap.Bottom)
            Pointer.Y = Gap.Top - 1;
    }
    TGXRect ScreenBounds() override { return Screens; }
    // Sending always succeeds and leaves the error text alone. Any button other than Left is
    // recorded as "right".
    bool SendButton(TButton Button, bool Down, std::string&) override {
        Events.push_back(std::string(Button == TButton::Left ? "left" : "right") +
                         (Down ? " down" : " up"));
        return true;
    }
    bool ButtonsSwapped() override { return Swapped; }
    void ShowBalloon(const TGXPoint&, int Corner, const std::string& Text) override {
        Events.push_back("balloon " + std::to_string(Corner) + " " + Text);
    }
    void HideBalloon() override { Events.push_back("no balloon"); }
    // A counter rather than a flag, so an unmatched hide or show shows up as a count other than 0
    // or 1.
    void SetPointerHidden(bool Value) override { Hidden += Value ? 1 : -1; }
    void SetHintsEnabled(bool Value) override { Hints = Value; }
};

// Wires the player's callbacks into vectors and counters that each test reads afterwards.
class GXDemoPlayback : public testing::Test {
protected:
    void SetUp() override {
        // Abort is always set, so the first error stops the run. Tests that want the run to go on
        // install their own handler.
        Player.OnError = [this](const std::string& Message, bool& Abort, const std::string& Line) {
            Errors.push_back(Message + " | " + Line);
            Abort = true;
        };
        Player.OnFinished = [this] {
            ++Finished;
        };
        Player.OnInterrupted = [this](const std::string& Message) {
            Interrupted.push_back(Message);
        };
        Player.OnUserCommand = [this](const std::string& Command, bool& Handled,
                                      TGXDemoScriptUserAction&, const TGXDemoScriptParams&) {
            // Commands reach the handler upper-cased ("ZoomIn" arrives as "ZOOMIN"). The one name
            // refused here makes the player report an unknown command.
            Handled = Command != "NOSUCHTHING";
            if (Handled)
                Commands.push_back(Command);
        };
    }
    // Prepends the section header, so callers pass only script lines; Play(0) starts at the first
    // of them. The ASSERT returns only from this helper, not from the test.
    void Load(const std::string& Lines) {
        TGXDemoScript script;
        script.LoadFromBytes("[Script]\n" + Lines);
        Player.SetScript(script);
        ASSERT_TRUE(Player.Play(0));
    }
    // Ticks with the clock moving on by Ms before each; false once the run is over.
    bool Tick(std::uint32_t Ms = 10) {
        // The clock moves before the tick, so each tick sees Ms more elapsed time.
        Screen.Now += Ms;
        return Player.Tick();
    }
    int RunToEnd() {
        int ticks = 0;
        // Tick() runs before the cap is checked, so there is always at least one tick. The cap of
        // 100000 stops a run that never ends. The count excludes the final tick that returned
        // false.
        while (Tick() && ticks < 100000)
            ++ticks;
        return ticks;
    }

    TScreen Screen;
    // Screen is declared first, so it is built before Player and destroyed after it.
    TGXDemoPlayback Player{Screen};
    std::vector<std::string> Errors, Commands, Interrupted;
    int Finished = 0;
};

TEST_F(GXDemoPlayback, AStraightMoveTakesFourMillisecondsAPixelAndEasesInAndOut) {
    Screen.Pointer = {0, 0};
    Load("MouseMove 500, 0\nMouseSpeed 10\nMouseMove 0, 0\n");
    Tick(); // starts: the clock is read
    struct TAt {
        std::uint32_t Ms;
        std::int32_t X;
    };
    // 500 px at speed 5: 2000 ms; e = 2t² up to the middle, then 1 − 2(1 − t)²; halves round to
    // even (62.5 is 62).
    const TAt points[] = {{500, 62}, {500, 250}, {500, 438}, {499, 500}, {1, 500}};
    // At 1999 ms, t is about 0.9995 and 500 × (1 − 2 × 0.0005²) still rounds to 500. The last 1 ms
    // reaches 2000 ms and ends the move.
    for (const TAt& at : points) {
        Tick(at.Ms);
        EXPECT_EQ(Screen.Pointer.X, at.X) << "after " << at.Ms << " ms more";
    }
    // Speed 10 halves the time: 1000 ms back.
    Tick(); // the speed line and the start of the move
    // At speed 10, 500 px takes 1000 ms. Halfway, t = 0.5 gives e = 0.5, and 500 × 0.5 = 250.
    Tick(500);
    EXPECT_EQ(Screen.Pointer.X, 250);
    Tick(500);
    EXPECT_EQ(Screen.Pointer.X, 0);
}

TEST_F(GXDemoPlayback, ACurvedMoveBowsTheWayItGoesAndAStraightLineStaysStraight) {
    // With 0 as the third argument the half-way point lies on the straight line (150, 0). With 100
    // it leaves the line, to (161, 82). At fraction 1 the result is the start plus (300, 100),
    // whatever the start.
    EXPECT_EQ(TGXDemoScriptMouseMoveAction::PointAt({0, 0}, 300, 100, 3, 0.5), (TGXPoint{161, 82}));
    EXPECT_EQ(TGXDemoScriptMouseMoveAction::PointAt({0, 0}, 300, 0, 3, 0.5), (TGXPoint{150, 0}));
    EXPECT_EQ(TGXDemoScriptMouseMoveAction::PointAt({7, 9}, 300, 100, 3, 1), (TGXPoint{307, 109}));
    // A move to where the pointer is ends in its first tick.
    Load("MouseMove 100, 100\nMouseCurvedMove\n");
    Tick();
    EXPECT_EQ(Player.LineIndex(), 1);
    Tick();
    EXPECT_EQ(Player.LineIndex(), 2);
}

TEST_F(GXDemoPlayback, APauseHoldsThePointerAndSuspendedTimeDoesNotCount) {
    Load("Pause 2\n");
    Tick();
    Tick(1000);
    Screen.Pointer = {5, 5}; // the user moves the mouse
    Tick(10);
    // The pointer is put back where the pause found it, though the user moved it to (5, 5).
    EXPECT_EQ(Screen.Pointer, (TGXPoint{100, 100}));
    Player.Suspend(); // the program goes to the background for 10 s
    Tick(10000);
    Player.Resume();
    Tick(980);
    EXPECT_TRUE(Player.IsPlaying()) << "20 ms are left";
    // 1000 + 10 + 980 + 20 ms make the pause's 2000 ms; the 10000 suspended ms are not counted.
    // The tick after this one ends the run.
    Tick(20);
    Tick();
    EXPECT_FALSE(Player.IsPlaying());
    EXPECT_EQ(Finished, 1);
}

TEST_F(GXDemoPlayback, PausesOfTheScriptsGrammar) {
    struct TCase {
        const char* Line;
        std::uint32_t Ms;
    };
    // ".5" is text, so the default; a negative time waits until the user stops.
    const TCase cases[] = {
        {"Pause 0.5", 500}, {"Pause", 1000}, {"Pause .5", 1000}, {"Pause -1", 4294966296u}};
    for (const TCase& c : cases) {
        Load(std::string(c.Line) + "\n");
        Tick();
        // After the starting tick, Ms − 11 more leaves the pause 11 ms short, and Tick(11)
        // completes it exactly. For "Pause 0.5" that is 489 + 11 = 500. For "Pause -1", −1000 ms
        // as an unsigned 32-bit count is 4294967296 − 1000 = 4294966296.
        Tick(c.Ms - 11);
        EXPECT_TRUE(Player.IsPlaying()) << c.Line;
        Tick(11);
        Tick();
        EXPECT_FALSE(Player.IsPlaying()) << c.Line;
    }
}

TEST_F(GXDemoPlayback, ClicksPressTheLogicalButtonAlsoWhenTheButtonsAreSwapped) {
    Load("MouseClick\nMouseRightClick\n");
    RunToEnd();
    EXPECT_EQ(Screen.Events,
              (std::vector<std::string>{"left down", "left up", "right down", "right up"}));
    Screen.Events.clear();
    // With swapped buttons the player sends the other physical button. The logical left click
    // therefore shows up as "right down" and "right up".
    Screen.Swapped = true;
    Load("MouseClick 100, 100\n");
    RunToEnd();
    EXPECT_EQ(Screen.Events, (std::vector<std::string>{"right down", "right up"}));
}

TEST_F(GXDemoPlayback, AMessageShowsItsTextWithThePointerHiddenAndGivesItBack) {
    TGXDemoScript script;
    script.LoadFromBytes("[Script]\nMessage '%Hi', 1, 4\nMessage '%Gone'\nMessage ''\n"
                         "[1033]\nHi=Hello\\nthere\nGone=Only English\n[1031]\nHi=Hallo\n");
    Player.SetScript(script);
    // The first language is preferred and the second is the fallback. 1031 has its own Hi, so
    // "Hallo" wins over "Hello". The third argument of the message appears as corner 4 in the
    // balloon event.
    Player.SetLanguages(1031, 1033);
    ASSERT_TRUE(Player.Play(0));
    Tick();
    EXPECT_EQ(Screen.Events, (std::vector<std::string>{"balloon 4 Hallo"}));
    EXPECT_EQ(Screen.Hidden, 1);
    EXPECT_FALSE(Screen.Hints);
    // Suspended: the balloon goes and the pointer shows; resumed: both come back.
    Player.Suspend();
    EXPECT_EQ(Screen.Hidden, 0);
    Player.Resume();
    EXPECT_EQ(Screen.Hidden, 1);
    Tick(1000);
    Tick();
    // The German section lacks Gone: nothing is shown, and an empty text neither.
    RunToEnd();
    EXPECT_EQ(Screen.Events, (std::vector<std::string>{"balloon 4 Hallo", "no balloon",
                                                       "balloon 4 Hallo", "no balloon"}));
    EXPECT_EQ(Screen.Hidden, 0);
    EXPECT_TRUE(Screen.Hints);
}

TEST_F(GXDemoPlayback, AnUnknownCommandOrTextAfterTheArgumentsStopsTheRun) {
    // ZoomIn runs. NoSuchThing is refused by the handler, and because OnError aborts, ZoomOut
    // never runs and OnFinished is not called.
    Load("ZoomIn\nNoSuchThing 1\nZoomOut\n");
    RunToEnd();
    EXPECT_EQ(Commands, std::vector<std::string>{"ZOOMIN"});
    EXPECT_EQ(Errors, std::vector<std::string>{"Unknown command: \"NOSUCHTHING\" | NoSuchThing 1"});
    EXPECT_EQ(Finished, 0);
    EXPECT_EQ(Player.State(), TGXDemoPlayback::TState::Stopped);

    struct TCase {
        const char* Line;
        const char* Error;
    };
    // Without a comma, "20" is not a second coordinate but left-over text. The parser accepts
    // "2.5e-1" as a number and "now" as ZoomIn's argument, so the first word it cannot place is
    // the one named.
    const TCase cases[] = {
        {"MouseMove 10 20", "Unexpected text after the arguments: \"20\". | MouseMove 10 20"},
        {"ZoomIn now please",
         "Unexpected text after the arguments: \"please\". | ZoomIn now please"},
        {"Pause 2.5e-1 s", "Unexpected text after the arguments: \"s\". | Pause 2.5e-1 s"},
    };
    for (const TCase& c : cases) {
        Errors.clear();
        Commands.clear();
        Load(std::string(c.Line) + "\nZoomOut\n");
        RunToEnd();
        EXPECT_EQ(Errors, std::vector<std::string>{c.Error}) << c.Line;
        EXPECT_TRUE(Commands.empty()) << c.Line << ": neither this line nor the next ran";
        // The faulty line did not move the pointer before it was rejected.
        EXPECT_EQ(Screen.Pointer, (TGXPoint{100, 100})) << c.Line;
    }

    // Finished was still 0, since every earlier run in this test ended in an error. The 1
    // therefore comes from the empty script alone.
    Load("");
    EXPECT_FALSE(Tick());
    EXPECT_EQ(Finished, 1) << "an empty script finishes at once";
}

TEST_F(GXDemoPlayback, LinesWithNothingToWaitForDoNotWaitForTheNextTick) {
    std::string noWaiting;
    // 1000 each of Pause 0, comments and MouseSpeed 7. None of them waits, so the whole list runs
    // within a few ticks.
    for (int i = 0; i < 3000; ++i)
        noWaiting += i % 3 == 0 ? "Pause 0\n" : i % 3 == 1 ? "// comment\n" : "MouseSpeed 7\n";
    Load(noWaiting + "Message ''\nMessage 'x', 0\n");
    EXPECT_LE(RunToEnd(), 3) << "a thousand lines a tick";
    EXPECT_EQ(Finished, 1);
    EXPECT_EQ(Player.Speed(), 7);

    // What waits or acts keeps the rest of its tick to itself: the next line starts on the next.
    struct TCase {
        const char* Lines;
        int AfterFirstTick; // the line the player is at
    };
    // Only a line that acts or waits ends the tick. In the first case the comments and Pause 0
    // pass, ZoomIn acts, and the player stops at index 4. "Pause 0.01" waits 10 ms and so stays at
    // index 0.
    const TCase cases[] = {
        {"// a\n# b\nPause 0\nZoomIn\nZoomOut\n", 4},
        {"Pause 0.01\nPause 0\n", 0},
        {"MouseTo 5, 5\nMouseSpeed 9\n", 1},
        {"MouseMove\nPause 0\n", 1}, // a move of no length
        {"MouseDown\nMouseUp\n", 1},
    };
    for (const TCase& c : cases) {
        Load(c.Lines);
        Tick();
        EXPECT_EQ(Player.LineIndex(), c.AfterFirstTick) << c.Lines;
        // Ends the run, so the next case starts from its own Load.
        Player.Halt();
        Tick();
    }
}

TEST_F(GXDemoPlayback, ErrorsNameTheLineOfTheFile) {
    std::vector<int> lines;
    // Abort is false, so the run goes on past the first failure and both bad lines are reported.
    // FileLineNumber is read inside the callback while the failing line is still current.
    Player.OnError = [&](const std::string&, bool& Abort, const std::string&) {
        lines.push_back(Player.FileLineNumber());
        Abort = false;
    };
    TGXDemoScript script;
    // Script lines 1 and 3 fail; they are lines 7 and 11 of the file.
    script.LoadFromBytes("; tour\r\n[Info]\r\nTitle=Tour\r\n\r\n[1033]\r\n[Script]\r\n"
                         "NoSuchThing\r\nZoomIn\r\n\r\n; next\r\nMouseMove 1 2\r\n");
    Player.SetScript(script);
    ASSERT_TRUE(Player.Play(0));
    RunToEnd();
    EXPECT_EQ(lines, (std::vector<int>{7, 11}));
}

TEST_F(GXDemoPlayback, TargetsBeyondTheScreensAreTakenToTheirEdge) {
    struct TCase {
        const char* Line;
        TGXPoint End;
    };
    // Right and Bottom of ScreenBounds are exclusive, so the farthest reachable pixel of {0, 0,
    // 1920, 1080} is (1919, 1079). Targets are taken to the edge before the move is timed.
    const TCase cases[] = {
        {"MouseMove 2000000000, 2000000000", {1919, 1079}}, // not 46 days on the way
        {"MouseMove -2000000000, 500", {0, 500}},
        {"MouseTo 5000, -1", {1919, 0}},
        {"MouseCurvedMove 1919, 1079", {1919, 1079}},
        {"MouseMove 1E300, 5", {100, 100}}, // no 32-bit number: an error, no move
    };
    for (const TCase& c : cases) {
        Screen.Pointer = {100, 100};
        Load(std::string(c.Line) + "\n");
        // Ten seconds cover any move across the screen at the default speed.
        Tick();
        Tick(10000);
        Tick();
        EXPECT_FALSE(Player.IsPlaying()) << c.Line;
        EXPECT_EQ(Screen.Pointer, c.End) << c.Line;
    }
    // The bounds now start at −1280, so a target far to the left stops at that edge instead of at
    // 0.
    Screen.Screens = {-1280, 0, 1920, 1080}; // a second screen on the left
    Load("MouseTo -5000, 20\n");
    RunToEnd();
    EXPECT_EQ(Screen.Pointer, (TGXPoint{-1280, 20}));
}

TEST_F(GXDemoPlayback, TheSpeedIsOneToAThousand) {
    struct TCase {
        const char* Line;
        bool Accepted;
        std::uint16_t Speed;
    };
    // SetSpeed(5) before each case makes 5 the value a refused line leaves behind. 65541 wrapped
    // to 16 bits would be 5 and pass unnoticed, so it is listed to prove the range is checked
    // before narrowing. "2.5" is cut to 2.
    const TCase cases[] = {
        {"MouseSpeed 1", true, 1},      {"MouseSpeed 1000", true, 1000},
        {"MouseSpeed 2.5", true, 2},    {"MouseSpeed", true, 5},
        {"MouseSpeed 0", false, 5},     {"MouseSpeed 65536", false, 5}, // wrapped to 0 before
        {"MouseSpeed 65541", false, 5}, {"MouseSpeed -3", false, 5},
        {"MouseSpeed 1001", false, 5},  {"MouseSpeed fast", false, 5},
    };
    for (const TCase& c : cases) {
        Errors.clear();
        Player.SetSpeed(5);
        Load(std::string(c.Line) + "\n");
        RunToEnd();
        EXPECT_EQ(Errors.empty(), c.Accepted) << c.Line;
        EXPECT_EQ(Player.Speed(), c.Speed) << c.Line;
    }
}

TEST_F(GXDemoPlayback, StoppingAsksAndADeclinedStopGoesOn) {
    bool answer = false;
    int asked = 0;
    Player.OnStopQuery = [&](bool& Stop) {
        ++asked;
        Stop = answer;
    };
    // With only one number after the text, the balloon reports corner 0.
    Load("Message 'Hi', 2\n");
    Tick();
    // OnStopQuery declines, so Stop returns false, the run goes on and the hidden balloon is shown
    // again.
    EXPECT_FALSE(Player.Stop());
    EXPECT_TRUE(Player.IsPlaying());
    EXPECT_EQ(Screen.Events.back(), "balloon 0 Hi") << "shown again after the question";
    answer = true;
    // Stopping ends the run without OnFinished, and the pointer is shown again.
    EXPECT_TRUE(Player.Stop());
    EXPECT_FALSE(Tick());
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(Screen.Hidden, 0) << "the pointer is given back";
    EXPECT_EQ(Finished, 0);
}

TEST_F(GXDemoPlayback, RecordedLinesGoInAtTheRecordingPosition) {
    TGXDemoScript script;
    script.LoadFromBytes("[Script]\nA\nB\n");
    Player.SetScript(script);
    // The recording position is index 1, before B. Each inserted line moves the position on, so X
    // and Y keep their order.
    ASSERT_TRUE(Player.StartRecording(1));
    Player.InsertLine("X");
    Player.InsertLine("Y");
    EXPECT_FALSE(Player.Play(0)) << "not while recording";
    Player.StopRecording();
    EXPECT_EQ(Player.Script().Lines(), (TGXDemoScript::TLines{"A", "X", "Y", "B"}));
}

// How a run with the pointer ended.
enum class TEnd { Finished, Failed, Stopped };

// A player whose targets include the button "Send" at 800..879 × 400..423 (its middle 840, 412)
// and the picture point "Image, x, y" (no control), both answered as the window layer would.
class GXDemoPlaybackPointer : public GXDemoPlayback {
protected:
    // Resolves "Send" to its middle (840, 412) and "Image, x, y" to its two numbers. Any other
    // name is left unhandled.
    void SetUp() override {
        GXDemoPlayback::SetUp();
        Player.OnGetPoint = [this](const TGXDemoScriptParams& Params, bool& Handled,
                                   TGXPoint& Point) {
            const std::string name = GXTextParam(Params, 0);
            if (name == "Send") {
                Point = {840, 412};
                Handled = true;
            } else if (name == "Image") {
                // The name counts as handled only when both coordinates parse.
                Handled = GXNumericParam(Params, 1, Point.X) && GXNumericParam(Params, 2, Point.Y);
            }
        };
        Player.OnTargetAt = [this](const TGXDemoScriptParams& Params, const TGXPoint& Point,
                                   TGXTargetHit& Hit) {
            Asked.push_back(GXTextParam(Params, 0));
            // Every asked name is recorded. For names other than "Send", Hit keeps the value the
            // player passed in, which the picture-point case relies on.
            if (GXTextParam(Params, 0) != "Send")
                return;
            const bool inside = Point.X >= 800 && Point.X < 880 && Point.Y >= 400 && Point.Y < 424;
            // The button's rectangle is half-open: 800..879 by 400..423. Covered makes every point
            // count as elsewhere.
            Hit = inside && !Covered ? TGXTargetHit::Under : TGXTargetHit::Elsewhere;
        };
    }
    TEnd End() const {
        // Exactly one of error, interruption or finish must have happened, or the test fails here.
        EXPECT_EQ(int(!Errors.empty()) + int(!Interrupted.empty()) + Finished, 1) << "one end";
        return !Errors.empty()        ? TEnd::Failed
               : !Interrupted.empty() ? TEnd::Stopped
                                      : TEnd::Finished;
    }
    // Runs to the end; Between runs before every tick after the first (someone else's hand).
    void Run(const std::function<void(int Tick)>& Between = {}) {
        // The starting tick runs without Between, so the tick numbers Between sees start at 1.
        Tick();
        for (int tick = 1; tick < 100000 && Player.IsPlaying(); ++tick) {
            if (Between)
                Between(tick);
            Tick(10);
        }
    }

    bool Covered = false; // another window lies over the button
    std::vector<std::string> Asked;
};

TEST_F(GXDemoPlaybackPointer, ThePointerMustLandWhereItWasSentAndStayThere) {
    struct TCase {
        const char* Name;
        const char* Lines;
        TGXPoint Offset;
        int MovedAtTick; // someone else moves the pointer before this tick (0: nobody)
        TEnd End;
        std::vector<std::string> Presses;
    };
    const std::vector<std::string> click{"left down", "left up"};
    // The player tolerates 1 px in each direction; 2 px to the side already fails. A hand moving
    // the pointer interrupts the run, while failing to reach a point is an error.
    const TCase cases[] = {
        {"exact", "MouseMove 500, 300\nMouseClick Send\n", {0, 0}, 0, TEnd::Finished, click},
        {"1 px off", "MouseMove 500, 300\nMouseClick Send\n", {1, -1}, 0, TEnd::Finished, click},
        {"2 px off", "MouseMove 500, 300\nMouseClick Send\n", {2, 0}, 0, TEnd::Failed, {}},
        {"6 left, 27 up", "MouseMove 500, 300\nMouseClick Send\n", {-6, -27}, 0, TEnd::Failed, {}},
        {"jump 6 left, 27 up",
         "MouseTo Send\nMouseDown\nMouseUp\n",
         {-6, -27},
         0,
         TEnd::Failed,
         {}},
        {"curved, 6 left, 27 up",
         "MouseCurvedMove Image, 300, 200\n",
         {-6, -27},
         0,
         TEnd::Failed,
         {}},
        {"moved during a move",
         "MouseMove 1500, 900\nMouseClick Send\n",
         {0, 0},
         20,
         TEnd::Stopped,
         {}},
        {"moved before a jump", "MouseTo 10, 10\nMouseTo 20, 20\n", {0, 0}, 1, TEnd::Stopped, {}},
        {"moved before a press",
         "MouseTo 500, 300\nMouseDown\nMouseUp\n",
         {0, 0},
         1,
         TEnd::Stopped,
         {}},
        // A pause (and a message) holds the pointer whatever the hand does: no stop.
        {"moved during a pause",
         "MouseMove 500, 300\nPause 1\nMouseClick Send\n",
         {0, 0},
         220,
         TEnd::Finished,
         click},
    };
    for (const TCase& c : cases) {
        Errors.clear();
        Interrupted.clear();
        Finished = 0;
        Screen.Events.clear();
        Screen.Pointer = {100, 100};
        Screen.Offset = c.Offset;
        Load(c.Lines);
        Run([&](int Tick) {
            // MovedAtTick 0 never matches, because Between counts from 1. In the "during a move"
            // case, tick 20 is about 200 ms into a move that takes about 6.4 s.
            if (Tick == c.MovedAtTick)
                Screen.Pointer = {Screen.Pointer.X + 40, Screen.Pointer.Y - 30};
        });
        EXPECT_EQ(End(), c.End) << c.Name;
        EXPECT_EQ(Screen.Events, c.Presses) << c.Name;
        EXPECT_FALSE(Player.IsPlaying()) << c.Name;
    }
    // The messages say what happened, with the points.
    Screen.Offset = {-6, -27};
    Errors.clear();
    Load("MouseTo 500, 300\n");
    Run();
    // The message gives the target and where the pointer really is: (500, 300) moved by the offset
    // (−6, −27) gives 494, 273.
    EXPECT_EQ(Errors,
              std::vector<std::string>{
                  "The pointer did not go where the demonstration sent it (500, 300): it is at "
                  "494, 273. The window system puts it elsewhere, so every click would miss its "
                  "target; the demonstration was stopped. | MouseTo 500, 300"});
    Screen.Offset = {};
    Interrupted.clear();
    Load("MouseTo 500, 300\nMouseTo 10, 10\n");
    Tick();
    // After the first jump, the pointer is moved away from (500, 300). The player notices before
    // the jump to (10, 10).
    Screen.Pointer = {7, 9};
    // The text this handler returns is what reaches OnInterrupted.
    Player.OnPointerProblem = [](const TGXPointerProblem& Problem) {
        return Problem.Kind == TGXPointerProblem::TKind::Moved ? "moved" : "other";
    };
    Run();
    EXPECT_EQ(Interrupted, std::vector<std::string>{"moved"});
}

TEST_F(GXDemoPlaybackPointer, AMoveMayCrossAGapBetweenScreensButMustEndWhereItWasSent) {
    Screen.Gap = {0, 501, 400, 1080};
    Load("MouseTo 100, 400\nMouseMove 900, 700\n");
    bool crossed = false;
    // A step into the gap is pushed up to y = 500 by the pretend screen. The run must still go on,
    // because only the end point is checked.
    Run([&](int) { crossed = crossed || (Screen.Pointer.X < 400 && Screen.Pointer.Y == 500); });
    EXPECT_TRUE(crossed) << "some step was kept out of the gap";
    EXPECT_EQ(End(), TEnd::Finished);
    EXPECT_EQ(Screen.Pointer, (TGXPoint{900, 700}));
    Finished = 0;
    // The target (300, 700) lies inside the gap and ends up at (300, 500), so the end check fails.
    Load("MouseMove 100, 400\nMouseMove 300, 700\n");
    Run();
    EXPECT_EQ(End(), TEnd::Failed) << "its end in the gap";
    EXPECT_EQ(Screen.Pointer, (TGXPoint{300, 500}));
}

TEST_F(GXDemoPlaybackPointer, APressOnANamedControlNeedsTheControlUnderThePointer) {
    struct TCase {
        const char* Name;
        const char* Lines;
        bool Covered;
        TEnd End;
        std::vector<std::string> Asked;
    };
    // A press on a named control asks once per press, so a double click asks twice. "Image" is
    // asked about but never answered, so Covered does not matter for it. Numbers name no control
    // and ask nothing.
    const TCase cases[] = {
        {"free", "MouseClick Send\n", false, TEnd::Finished, {"Send"}},
        {"covered", "MouseClick Send\n", true, TEnd::Failed, {"Send"}},
        {"pressed later",
         "MouseMove Send\nPause 0.1\nMouseDown\nMouseUp\n",
         true,
         TEnd::Failed,
         {"Send"}},
        {"double click", "MouseDblClick Send\n", false, TEnd::Finished, {"Send", "Send"}},
        // A picture point or numbers are no control: nothing to ask.
        {"picture point", "MouseClick Image, 30, 40\n", true, TEnd::Finished, {"Image"}},
        {"numbers", "MouseMove Send\nMouseClick 700, 500\n", true, TEnd::Finished, {}},
    };
    for (const TCase& c : cases) {
        Errors.clear();
        Finished = 0;
        Asked.clear();
        Screen.Events.clear();
        Covered = c.Covered;
        Load(c.Lines);
        Run();
        EXPECT_EQ(End(), c.End) << c.Name;
        EXPECT_EQ(Asked, c.Asked) << c.Name;
        if (c.End == TEnd::Failed) {
            EXPECT_TRUE(Screen.Events.empty()) << c.Name << ": no press";
            ASSERT_EQ(Errors.size(), 1u) << c.Name;
            // An rfind starting at 0 returns 0 only when the text begins with the expected phrase.
            EXPECT_EQ(Errors[0].rfind("\"Send\" is not under the pointer (840, 412)", 0), 0u)
                << Errors[0];
        }
    }
}

TEST_F(GXDemoPlaybackPointer, ABreakGivesThePointerToTheUserAndARunNeverEndsWithAButtonDown) {
    // The program went to the background and the user used the mouse: the run goes on.
    Load("MouseMove 500, 300\nMouseMove 900, 300\n");
    // The pointer is moved while suspended, so it does not count as the hand breaking in, and the
    // move carries on to (900, 300).
    Tick();
    Tick(500);
    Player.Suspend();
    Screen.Pointer = {3, 4};
    Player.Resume();
    Run();
    EXPECT_EQ(End(), TEnd::Finished);
    EXPECT_EQ(Screen.Pointer, (TGXPoint{900, 300}));
    // A drag the user breaks into: stopped, and the button let go.
    Finished = 0;
    Screen.Events.clear();
    Load("MouseMove 500, 300\nMouseDrag 900, 600\n");
    Run([&](int Tick) {
        // The first move takes about 179 ticks and the drag about 200 more, so tick 250 falls
        // inside the drag. The left button, still down, is let go before the run stops.
        if (Tick == 250) // dragging
            Screen.Pointer = {1, 1};
    });
    EXPECT_EQ(End(), TEnd::Stopped);
    EXPECT_EQ(Screen.Events, (std::vector<std::string>{"left down", "left up"}));
}

} // namespace
