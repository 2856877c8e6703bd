// Where the picture goes on the page: centring, fitting and the fields that follow each other.
#include "output/core/GXPrintLayout.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// 720 × 360 pixels at 72 dpi: 254 × 127 mm at 100 %, on a 200 × 280 mm printable area.
TGXPrintLayout Layout() {
    return TGXPrintLayout(720, 360, 72, 72, 200, 280);
}

TEST(GXPrintLayout, CentringAndFittingArithmetic) {
    struct TCase {
        const char* Name;
        bool Centered, Fit;
        double SetWidth; // 0: left alone
        double Left, Top, Width, Height, Scale;
    };
    const TCase cases[] = {
        {"natural size, centred (wider than the area)", true, false, 0, -27, 76.5, 254, 127, 100},
        {"fitted and centred", true, true, 0, 0, 90, 200, 100, 100 * 200 / 254.0},
        {"half the width, centred", true, false, 127, 36.5, 108.25, 127, 63.5, 50},
        {"fitted, a typed size does not count", true, true, 127, 0, 90, 200, 100,
         100 * 200 / 254.0},
        {"not centred: the position stays where it was", false, false, 127, -27, 76.5, 127, 63.5,
         50},
    };
    for (const TCase& c : cases) {
        TGXPrintLayout layout = Layout();
        layout.SetFitToMedia(c.Fit);
        layout.SetCentered(c.Centered);
        if (c.SetWidth > 0)
            layout.SetWidth(c.SetWidth);
        EXPECT_NEAR(layout.Left(), c.Left, 1e-9) << c.Name;
        EXPECT_NEAR(layout.Top(), c.Top, 1e-9) << c.Name;
        EXPECT_NEAR(layout.Width(), c.Width, 1e-9) << c.Name;
        EXPECT_NEAR(layout.Height(), c.Height, 1e-9) << c.Name;
        EXPECT_NEAR(layout.Scale(), c.Scale, 1e-9) << c.Name;
    }
}

TEST(GXPrintLayout, FieldsFollowEachOtherAndIgnoreWhatTheyCannotUse) {
    TGXPrintLayout layout = Layout();
    layout.SetLeft(10); // centred: ignored
    EXPECT_NEAR(layout.Left(), -27, 1e-9);
    layout.SetCentered(false);
    layout.SetLeft(10);
    layout.SetTop(20);
    layout.SetHeight(254); // twice the natural height: 200 %
    EXPECT_NEAR(layout.Scale(), 200, 1e-9);
    EXPECT_NEAR(layout.Width(), 508, 1e-9);
    EXPECT_NEAR(layout.Left(), 10, 1e-9);
    for (double bad : {0.0, -5.0, std::nan("")})
        layout.SetScale(bad);
    EXPECT_NEAR(layout.Scale(), 200, 1e-9);
    layout.SetScale(1e9);
    EXPECT_EQ(layout.Scale(), TGXPrintLayout::kMaxScale);

    // Another paper: a fitted, centred picture follows it.
    layout.SetCentered(true);
    layout.SetFitToMedia(true);
    layout.SetArea(100, 100);
    EXPECT_NEAR(layout.Width(), 100, 1e-9);
    EXPECT_NEAR(layout.Top(), 25, 1e-9);
}

TEST(GXPrintLayout, UnitsAndDevicePixels) {
    const TGXPrintLayout layout = Layout();
    using U = TGXPrintLayout::TUnit;
    EXPECT_NEAR(layout.ToUnit(25.4, U::Inches, true), 1, 1e-12);
    EXPECT_NEAR(layout.ToUnit(25, U::Centimetres, true), 2.5, 1e-12);
    EXPECT_NEAR(layout.ToUnit(127, U::Percent, true), 50, 1e-12);
    EXPECT_NEAR(layout.ToUnit(127, U::Percent, false), 100, 1e-12);
    EXPECT_NEAR(layout.FromUnit(50, U::Percent, true), 127, 1e-12);
    EXPECT_NEAR(layout.FromUnit(2, U::Inches, false), 50.8, 1e-12);

    // 100 % at 300 dpi: the picture's 720 pixels at 72 dpi become 3000 device pixels.
    const TGXPrintLayout::TDeviceRect rect = layout.DeviceRect(300, 300);
    EXPECT_EQ(rect.Width, 3000);
    EXPECT_EQ(rect.Height, 1500);
    EXPECT_EQ(rect.Left, -319); // -27 mm
    // No resolution stored: 72 dpi.
    EXPECT_NEAR(TGXPrintLayout(72, 72, 0, -1, 100, 100).Width(), 25.4, 1e-12);
}

} // namespace
