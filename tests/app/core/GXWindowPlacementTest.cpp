#include "app/core/GXWindowPlacement.h"

#include <climits>
#include <gtest/gtest.h>

namespace {

TEST(GXWindowPlacement, RoundTripsThroughItsBytes) {
    TGXWindowPlacement placement;
    placement.ShowCmd = TGXWindowPlacement::ShowMaximized;
    placement.NormalPosition = {-10, 20, 800, 600};
    const auto bytes = placement.ToBytes();
    EXPECT_EQ(bytes[0], 44);
    EXPECT_EQ(bytes[8], 3);
    const auto back = TGXWindowPlacement::FromBytes(bytes.data(), bytes.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ShowCmd, 3);
    EXPECT_EQ(back->NormalPosition, placement.NormalPosition);

    auto wrongLength = bytes;
    wrongLength[0] = 40;
    EXPECT_FALSE(TGXWindowPlacement::FromBytes(wrongLength.data(), wrongLength.size()));
    EXPECT_FALSE(TGXWindowPlacement::FromBytes(bytes.data(), 43));
}

TEST(GXWindowPlacement, ClampsIntoAVisibleScreen) {
    const std::vector<TGXRect> screens = {{0, 0, 1280, 1024}, {1280, 0, 2560, 1024}};
    struct TCase {
        TGXRect Window;
        TGXRect Expected;
    };
    const TCase cases[] = {
        {{100, 100, 700, 500}, {100, 100, 700, 500}},               // visible: kept
        {{1500, 50, 1900, 450}, {1500, 50, 1900, 450}},             // on the second screen
        {{5000, 5000, 5600, 5400}, {680, 624, 1280, 1024}},         // off every screen
        {{-300, -200, 300, 200}, {0, 0, 600, 400}},                 // partly off
        {{0, 0, 4000, 3000}, {0, 0, 1280, 1024}},                   // too large
        {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, 1280, 1024}}, // damaged
        {{50, 50, 10, 10}, {50, 50, 51, 51}},                       // inverted
    };
    for (const TCase& c : cases) {
        const TGXRect clamped = GXClampToScreens(c.Window, screens);
        EXPECT_EQ(clamped, c.Expected) << c.Window.Left << "," << c.Window.Top;
    }
}

} // namespace
