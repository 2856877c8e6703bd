// The player against a pretend screen with a clock the test sets: moves and their timing,
// pauses, buttons, messages, suspending, errors, and the run's end.
#include "demo/core/GXDemoPlayback.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

class TScreen : public IGXDemoDevice {
public:
    std::uint32_t Now = 1000;
    TGXPoint Pointer{100, 100};
    TGXRect Screens{0, 0, 1920, 1080};
    bool Swapped = false;
    std::vector<std::string> Events;
    int Hidden = 0;
    bool Hints = true;

    std::uint32_t TickCount() override { return Now; }
    TGXPoint PointerPosition() override { return Pointer; }
    void MovePointer(const TGXPoint& Point) override { Pointer = Point; }
    TGXRect ScreenBounds() override { return Screens; }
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
    void SetPointerHidden(bool Value) override { Hidden += Value ? 1 : -1; }
    void SetHintsEnabled(bool Value) override { Hints = Value; }
};

class GXDemoPlayback : public testing::Test {
protected:
    void SetUp() override {
        Player.OnError = [this](const std::string& Message, bool& Abort, const std::string& Line) {
            Errors.push_back(Message + " | " + Line);
            Abort = true;
        };
        Player.OnFinished = [this] {
            ++Finished;
        };
        Player.OnUserCommand = [this](const std::string& Command, bool& Handled,
                                      TGXDemoScriptUserAction&, const TGXDemoScriptParams&) {
            Handled = Command != "NOSUCHTHING";
            if (Handled)
                Commands.push_back(Command);
        };
    }
    void Load(const std::string& Lines) {
        TGXDemoScript script;
        script.LoadFromBytes("[Script]\n" + Lines);
        Player.SetScript(script);
        ASSERT_TRUE(Player.Play(0));
    }
    // Ticks with the clock moving on by Ms before each; false once the run is over.
    bool Tick(std::uint32_t Ms = 10) {
        Screen.Now += Ms;
        return Player.Tick();
    }
    int RunToEnd() {
        int ticks = 0;
        while (Tick() && ticks < 100000)
            ++ticks;
        return ticks;
    }

    TScreen Screen;
    TGXDemoPlayback Player{Screen};
    std::vector<std::string> Errors, Commands;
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
    for (const TAt& at : points) {
        Tick(at.Ms);
        EXPECT_EQ(Screen.Pointer.X, at.X) << "after " << at.Ms << " ms more";
    }
    // Speed 10 halves the time: 1000 ms back.
    Tick(); // the speed line and the start of the move
    Tick(500);
    EXPECT_EQ(Screen.Pointer.X, 250);
    Tick(500);
    EXPECT_EQ(Screen.Pointer.X, 0);
}

TEST_F(GXDemoPlayback, ACurvedMoveBowsTheWayItGoesAndAStraightLineStaysStraight) {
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
    EXPECT_EQ(Screen.Pointer, (TGXPoint{100, 100}));
    Player.Suspend(); // the program goes to the background for 10 s
    Tick(10000);
    Player.Resume();
    Tick(980);
    EXPECT_TRUE(Player.IsPlaying()) << "20 ms are left";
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
        EXPECT_EQ(Screen.Pointer, (TGXPoint{100, 100})) << c.Line;
    }

    Load("");
    EXPECT_FALSE(Tick());
    EXPECT_EQ(Finished, 1) << "an empty script finishes at once";
}

TEST_F(GXDemoPlayback, LinesWithNothingToWaitForDoNotWaitForTheNextTick) {
    std::string noWaiting;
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
        Player.Halt();
        Tick();
    }
}

TEST_F(GXDemoPlayback, ErrorsNameTheLineOfTheFile) {
    std::vector<int> lines;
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
    Load("Message 'Hi', 2\n");
    Tick();
    EXPECT_FALSE(Player.Stop());
    EXPECT_TRUE(Player.IsPlaying());
    EXPECT_EQ(Screen.Events.back(), "balloon 0 Hi") << "shown again after the question";
    answer = true;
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
    ASSERT_TRUE(Player.StartRecording(1));
    Player.InsertLine("X");
    Player.InsertLine("Y");
    EXPECT_FALSE(Player.Play(0)) << "not while recording";
    Player.StopRecording();
    EXPECT_EQ(Player.Script().Lines(), (TGXDemoScript::TLines{"A", "X", "Y", "B"}));
}

} // namespace
