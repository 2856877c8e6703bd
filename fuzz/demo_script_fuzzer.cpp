// Arbitrary bytes as a demonstration script: loaded, every line split and its arguments parsed,
// the texts looked up, then played against a pretend screen whose clock runs a second a tick,
// with every command and target answered and every error passed over.
#include "demo/core/GXDemoPlayback.h"

#include <cstdint>
#include <string_view>

namespace {

class TPretendScreen : public IGXDemoDevice {
public:
    std::uint32_t TickCount() override { return FNow += 1000; }
    TGXPoint PointerPosition() override { return FPointer; }
    void MovePointer(const TGXPoint& Point) override { FPointer = Point; }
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
    for (const std::string& line : script.Lines()) {
        const TGXScriptLine split = GXSplitScriptLine(line);
        TGXDemoScriptParams params;
        GXParseDemoArguments(params, split.Arguments);
    }

    TPretendScreen screen;
    TGXDemoPlayback player(screen);
    player.SetLanguages(1049, 1033);
    player.SetScript(script);
    player.OnError = [](const std::string&, bool& Abort, const std::string&) {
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
