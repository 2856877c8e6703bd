#include "gxl/core/GXMapMode.h"

#include <gtest/gtest.h>

namespace {

TEST(GXMapModeTest, MapsBothWaysRoundingDown) {
    TGXMapMode m;
    m.WindowOrgX = 10;
    m.WindowOrgY = -4;
    m.WindowExtX = 3; // zoom 2/3 on X, 4 on Y
    m.ViewportExtX = 2;
    m.ViewportExtY = 4;
    m.ViewportOrgX = -7;
    m.ViewportOrgY = 5;
    struct TCase {
        TGXPoint Image, View;
    };
    // Image (11, -3): (1 × 2 / 3) = 0.67 → 0; (1 × 4) = 4.
    const TCase cases[] = {
        {{10, -4}, {-7, 5}}, {{11, -3}, {-7, 9}}, {{8, -5}, {-9, 1}}, {{9, -4}, {-8, 5}}};
    for (const TCase& c : cases)
        EXPECT_EQ(m.ImageToView(c.Image), c.View) << c.Image.X;
    // View (-8, 4): (-1 × 3 / 2) = -1.5 → -2; (-1 / 4) → -1.
    EXPECT_EQ(m.ViewToImage({-8, 4}), (TGXPoint{8, -5}));
    EXPECT_EQ(m.ViewToImage({-7, 5}), (TGXPoint{10, -4}));
    EXPECT_EQ(m.ImageToViewRect({10, -4, 13, -2}), (TGXRect{-7, 5, -5, 13}));
    // A zero extent must not divide by zero.
    m.ViewportExtX = 0;
    EXPECT_EQ(m.ViewToImage({100, 5}).X, 10);
}

struct TCorrectionCase {
    const char* Name;
    TGXRect Content;
    std::int32_t Width, Height, OriginX, OriginY;
    TGXScrollCorrection Expected;
};

// Bars 15 pixels thick throughout.
const TCorrectionCase kCorrectionCases[] = {
    // Smaller: the origin goes to half the spare room, from wherever it was.
    {"centred", {0, 0, 100, 50}, 300, 200, 0, 0, {100, 75, -200, -150}},
    {"centred from elsewhere", {40, 10, 140, 60}, 300, 200, 40, 10, {60, 65, -200, -150}},
    {"odd spare room", {0, 0, 100, 50}, 301, 200, 0, 0, {100, 75, -201, -150}},
    // Larger: within [-Excess, 0].
    {"in range", {-30, 0, 470, 400}, 200, 200, -30, 0, {0, 0, 315, 215}},
    {"past the end", {-400, -300, 100, 100}, 200, 200, -400, -300, {85, 85, 315, 215}},
    {"before the start", {20, 5, 520, 405}, 200, 200, 20, 5, {-20, -5, 315, 215}},
    // Only the height exceeds; the vertical bar makes the width exceed as well.
    {"bar makes a bar", {0, 0, 190, 400}, 200, 300, 0, 0, {0, 0, 5, 115}},
    {"bar makes none", {0, 0, 180, 400}, 200, 300, 0, 0, {2, 0, -5, 100}},
    // Only the width exceeds; the horizontal bar makes the height exceed.
    {"height follows width", {0, 0, 400, 290}, 300, 300, 0, 0, {0, 0, 115, 5}},
    {"exact fit", {0, 0, 300, 300}, 300, 300, 0, 0, {0, 0, 0, 0}},
};

TEST(GXMapModeTest, DevicePixelUnderLogicalPosition) {
    struct TCase {
        double Position, Ratio;
        std::int32_t Pixel;
    };
    // Rounded down, never to the nearest: a half-pixel position at scale 2 is the odd pixel.
    const TCase cases[] = {
        {0, 1, 0},       {0.5, 1, 0},      {0.99, 1, 0},      {1, 1, 1},         {3.5, 2, 7},
        {3.49, 2, 6},    {4, 2, 8},        {-0.5, 2, -1},     {-0.25, 2, -1},    {0.8, 1.25, 1},
        {0.79, 1.25, 0}, {10.4, 1.25, 13}, {2.0 / 3, 1.5, 1}, {4.0 / 3, 1.5, 2}, {0.7, 1.5, 1},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(GXDevicePixel(c.Position, c.Ratio), c.Pixel) << c.Position << " × " << c.Ratio;
    // Qt derives a position from a whole device pixel by division: it maps back to that pixel,
    // and any point inside the pixel to the same one, at every scale.
    for (const double ratio : {1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0})
        for (std::int32_t pixel = -50; pixel < 500; ++pixel) {
            ASSERT_EQ(GXDevicePixel(pixel / ratio, ratio), pixel) << pixel << " at " << ratio;
            ASSERT_EQ(GXDevicePixel((pixel + 0.5) / ratio, ratio), pixel)
                << pixel << " at " << ratio;
            ASSERT_EQ(GXDevicePixel((pixel + 0.999) / ratio, ratio), pixel)
                << pixel << " at " << ratio;
        }
}

TEST(GXMapModeTest, RectanglesBetweenLogicalAndDevicePixelsGrowOutward) {
    struct TCase {
        TGXRect Logical;
        double Ratio;
        TGXRect Device;
    };
    const TCase cases[] = {
        {{3, 4, 10, 9}, 1, {3, 4, 10, 9}},
        {{3, 4, 10, 9}, 2, {6, 8, 20, 18}},
        {{1, 1, 2, 2}, 1.25, {1, 1, 3, 3}},  // 1.25 .. 2.5
        {{4, 0, 8, 3}, 1.25, {5, 0, 10, 4}}, // exact at 4 and 8; 3.75 up
        {{1, -1, 3, 1}, 1.5, {1, -2, 5, 2}}, // -1.5 down, 4.5 up
        {{0, 0, 0, 5}, 2, {}},               // empty stays empty
    };
    for (const TCase& c : cases)
        EXPECT_EQ(GXLogicalToDeviceRect(c.Logical, c.Ratio), c.Device) << c.Ratio;
    // And back: the logical rectangle covers the device one.
    EXPECT_EQ(GXDeviceToLogicalRect({6, 8, 20, 18}, 2), (TGXRect{3, 4, 10, 9}));
    EXPECT_EQ(GXDeviceToLogicalRect({7, 8, 21, 18}, 2), (TGXRect{3, 4, 11, 9}));
    EXPECT_EQ(GXDeviceToLogicalRect({1, 1, 3, 3}, 1.25), (TGXRect{0, 0, 3, 3}));
    EXPECT_EQ(GXDeviceToLogicalRect({5, 0, 10, 4}, 1.25), (TGXRect{4, 0, 8, 4}));
    EXPECT_EQ(GXDeviceToLogicalRect({-3, 0, 3, 3}, 1.5), (TGXRect{-2, 0, 2, 2}));
    EXPECT_TRUE(GXDeviceToLogicalRect({}, 2).IsEmpty());
}

TEST(GXMapModeTest, ScrollCorrection) {
    for (const TCorrectionCase& c : kCorrectionCases) {
        const TGXScrollCorrection r =
            CalcScrollCorrection(c.Content, c.Width, c.Height, 15, 15, c.OriginX, c.OriginY);
        EXPECT_EQ(r, c.Expected) << c.Name << ": " << r.DX << ' ' << r.DY << ' ' << r.HExcess << ' '
                                 << r.VExcess;
        // The corrected origin lies in [-Excess, 0] when the content is larger.
        if (r.HExcess >= 0) {
            EXPECT_LE(c.OriginX + r.DX, 0) << c.Name;
            EXPECT_GE(c.OriginX + r.DX, -r.HExcess) << c.Name;
        }
    }
}

TEST(GXMapModeTest, ClampScrollDelta) {
    struct TCase {
        std::int32_t Delta, Origin, Excess, Expected;
    };
    const TCase cases[] = {
        {-1000, -30, 500, -470}, // to -500 exactly
        {-100, -30, 500, -100},  {1000, -30, 500, 30}, {20, -30, 500, 20},
        {50, 0, 500, 0},         {-50, -500, 500, 0},  {-50, 10, -20, 0}, // fits: no scrolling
        {0, -30, 500, 0},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ClampScrollDelta(c.Delta, c.Origin, c.Excess), c.Expected)
            << c.Delta << " at " << c.Origin;
}

TEST(GXMapModeTest, ScrollBarDelta) {
    struct TCase {
        TGXScrollRequest Request;
        std::int32_t Position, Track, Expected;
    };
    // Range 0..500, page 200: a page is 150, a line 10.
    const TCase cases[] = {
        {TGXScrollRequest::LineForward, 100, 0, 10},  {TGXScrollRequest::LineBack, 100, 0, -10},
        {TGXScrollRequest::PageForward, 100, 0, 150}, {TGXScrollRequest::PageBack, 100, 0, -100},
        {TGXScrollRequest::PageForward, 400, 0, 100}, {TGXScrollRequest::LineBack, 5, 0, -5},
        {TGXScrollRequest::Track, 100, 260, 160},     {TGXScrollRequest::Track, 100, 900, 400},
        {TGXScrollRequest::Other, 100, 260, 0},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ScrollBarDelta(c.Request, c.Position, c.Track, 500, 200, 10), c.Expected)
            << static_cast<int>(c.Request) << " at " << c.Position;
}

} // namespace
