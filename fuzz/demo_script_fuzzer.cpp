// Arbitrary bytes as a demonstration script: loaded (UTF-8, UTF-16 or code page), every line
// split and its arguments parsed, the texts looked up, then played against a pretend screen whose
// clock runs a second a tick, with every command and target answered and every error passed over.
#include "demo/core/GXDemoPlayback.h"

#include <cstdint>
#include <string_view>
#include <utility>

namespace {

class TPretendScreen : public IGXDemoDevice {
public:
    std::uint32_t TickCount() override { return FNow += 1000; }
    TGXPoint PointerPosition() override { return FPointer; }
    void MovePointer(const TGXPoint& Point) override { FPointer = Point; }
    TGXRect ScreenBounds() override { return {-1280, 0, 2560, 1024}; }
    bool SendButton(TButton, bool Down, std::string& Error) override {
        Error = "no press here";
        return !Down || FPointer.X >= 0;
    }
    bool ButtonsSwapped() override { return (FNow & 0x1000) != 0; }
    void ShowBalloon(const TGXPoint&, int, const std::string&) override {}
    void HideBalloon() override {}
    void SetPointerHidden(bool) override {}
    void SetHintsEnabled(bool) override {}

private:
    std::uint32_t FNow = 0;
    TGXPoint FPointer;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const std::string_view bytes(reinterpret_cast<const char*>(Data), Size);
    TGXDemoScript script;
    script.LoadFromBytes(bytes);
    script.GetTitle(1049, 1033);
    script.GetInfo("Image");
    const TGXDemoScript::TLines& lines = std::as_const(script).Lines();
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        const TGXScriptLine split = GXSplitScriptLine(lines[i]);
        TGXDemoScriptParams params;
        std::string error;
        GXParseDemoArguments(params, split.Arguments, error);
        // Its section's header and the lines before it come first in the file.
        if (script.FileLine(i) <= i + 1)
            __builtin_trap();
    }

    TPretendScreen screen;
    TGXDemoPlayback player(screen);
    player.SetLanguages(1049, 1033);
    player.SetScript(script);
    player.OnError = [&player](const std::string&, bool& Abort, const std::string&) {
        if (player.FileLineNumber() < 1)
            __builtin_trap();
        Abort = false;
    };
    player.OnGetPoint = [](const TGXDemoScriptParams& Params, bool& Handled, TGXPoint& Point) {
        Handled = Params.Count() % 2 == 0;
        Point = {Params.Count(), -Params.Count()};
    };
    player.OnUserCommand = [](const std::string& Command, bool& Handled, TGXDemoScriptUserAction&,
                              const TGXDemoScriptParams&) {
        Handled = Command.size() % 3 != 0;
    };
    if (!player.Play(0))
        return 0;
    // Long pauses and slow moves are cut short: the run is over after so many ticks.
    for (int tick = 0; tick < 20000 && player.Tick(); ++tick)
        if (tick % 997 == 996)
            player.Stop();
    return 0;
}
