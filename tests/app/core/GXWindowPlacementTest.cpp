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

TEST(GXWindowPlacement, FirstPlacementMakesRoomForWhatTheWindowNeeds) {
    const TGXRect laptop{0, 24, 1366, 768}; // a panel at the top
    struct TCase {
        std::int32_t Width, Height;
        TGXRect Normal;
        bool Maximized;
    };
    const TCase cases[] = {
        {600, 400, {171, 117, 1195, 675}, false},  // three quarters of the area
        {1100, 400, {133, 117, 1233, 675}, false}, // wider than that: as wide as needed
        {600, 700, {171, 46, 1195, 746}, false},   // taller than that: as tall as needed
        {1366, 744, {0, 24, 1366, 768}, false},    // exactly the area
        {800, 745, laptop, true},                  // too tall for the area: maximised
        {1367, 300, laptop, true},                 // too wide
    };
    for (const TCase& c : cases) {
        const TGXFirstPlacement placement = GXFirstPlacement(c.Width, c.Height, laptop);
        EXPECT_EQ(placement.Normal, c.Normal) << c.Width << "x" << c.Height;
        EXPECT_EQ(placement.Maximized, c.Maximized) << c.Width << "x" << c.Height;
    }
    // No screen known: the size needed, at the origin.
    EXPECT_EQ(GXFirstPlacement(640, 480, {}).Normal, (TGXRect{0, 0, 640, 480}));
}

} // namespace
