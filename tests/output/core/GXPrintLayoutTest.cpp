// Where the picture goes on the page: centring, fitting and the fields that follow each other.
#include "output/core/GXPrintLayout.h"

#include <cmath>
#include <gtest/gtest.h>
#include <optional>

namespace {

// 720 × 360 pixels at 72 dpi: 254 × 127 mm at 100 %, on a 200 × 280 mm printable area.
TGXPrintLayout Layout() {
    // Arguments are pixel width and height, horizontal and vertical dpi, then the printable area
    // in millimetres. 720 px / 72 dpi × 25.4 = 254 mm.
    return TGXPrintLayout(720, 360, 72, 72, 200, 280);
}

TEST(GXPrintLayout, CentringAndFittingArithmetic) {
    struct TCase {
        const char* Name;
        bool Centered, Fit;
        double SetWidth; // 0: left alone
        double Left, Top, Width, Height, Scale;
    };
    // The centred cases use (area − size) / 2. (200 − 254) / 2 = −27 and (280 − 127) / 2 = 76.5.
    // Fitting scales by 200 / 254 to 200 × 100 mm, so Top is (280 − 100) / 2 = 90. Half width:
    // (200 − 127) / 2 = 36.5 and (280 − 63.5) / 2 = 108.25. The last case keeps the −27 and 76.5
    // from the initial centred state.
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
        // A width of 0 means no size is typed. Otherwise the typed size sets the scale, except
        // when fitting overrides it.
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
    // The layout starts centred, so this position is ignored and Left stays −27.
    layout.SetLeft(10); // centred: ignored
    EXPECT_NEAR(layout.Left(), -27, 1e-9);
    layout.SetCentered(false);
    layout.SetLeft(10);
    layout.SetTop(20);
    // 254 mm is twice the natural 127 mm height, so scale becomes 200 % and width 2 × 254 = 508.
    // Left stays 10 because the picture is no longer centred.
    layout.SetHeight(254); // twice the natural height: 200 %
    EXPECT_NEAR(layout.Scale(), 200, 1e-9);
    EXPECT_NEAR(layout.Width(), 508, 1e-9);
    EXPECT_NEAR(layout.Left(), 10, 1e-9);
    // Zero, negative and NaN scales are ignored and leave 200 %. A huge one is clamped to
    // kMaxScale.
    for (double bad : {0.0, -5.0, std::nan("")})
        layout.SetScale(bad);
    EXPECT_NEAR(layout.Scale(), 200, 1e-9);
    layout.SetScale(1e9);
    EXPECT_EQ(layout.Scale(), TGXPrintLayout::kMaxScale);

    // Another paper: a fitted, centred picture follows it.
    layout.SetCentered(true);
    layout.SetFitToMedia(true);
    // Fitting 254 × 127 into 100 × 100 gives 100 × 50, so Top is (100 − 50) / 2 = 25.
    layout.SetArea(100, 100);
    EXPECT_NEAR(layout.Width(), 100, 1e-9);
    EXPECT_NEAR(layout.Top(), 25, 1e-9);
}

TEST(GXPrintLayout, APrintStartsTurnedAsThePictureAndFittedWhenItIsTooLarge) {
    using O = TGXPrintLayout::TOrientation;
    struct TCase {
        const char* Name;
        std::int32_t Width, Height;
        double XDpi, YDpi;
        std::optional<O> Chosen;
        O Current; // the printer's orientation before
        O Orientation;
        bool Fit;
        double Left, Top, PrintedWidth, PrintedHeight;
    };
    // A4 with 10 mm margins: 190 × 277 mm upright, 277 × 190 mm turned.
    const TCase cases[] = {
        {"a 12 MP photograph stored at 72 dpi (1507 × 1005 mm)",
         4272,
         2848,
         72,
         72,
         {},
         O::Portrait,
         O::Landscape,
         true,
         0,
         2.6667,
         277,
         184.6667},
        {"the same, the user chose portrait", 4272, 2848, 72, 72, O::Portrait, O::Landscape,
         O::Portrait, true, 0, 75.1667, 190, 126.6667},
        {"an upright photograph at 300 dpi, taller than the page",
         2848,
         4272,
         300,
         300,
         {},
         O::Landscape,
         O::Portrait,
         true,
         2.6667,
         0,
         184.6667,
         277},
        {"a small landscape picture keeps its size",
         600,
         400,
         300,
         300,
         {},
         O::Portrait,
         O::Landscape,
         false,
         113.1,
         78.0667,
         50.8,
         33.8667},
        {"a square picture keeps the printer's orientation",
         500,
         500,
         72,
         72,
         {},
         O::Landscape,
         O::Landscape,
         false,
         50.3056,
         6.8056,
         176.3889,
         176.3889},
        {"a large square picture is fitted",
         1000,
         1000,
         72,
         72,
         {},
         O::Portrait,
         O::Portrait,
         true,
         0,
         43.5,
         190,
         190},
        {"square in pixels, upright at its resolution",
         1000,
         1000,
         300,
         100,
         {},
         O::Landscape,
         O::Portrait,
         false,
         52.6667,
         11.5,
         84.6667,
         254},
        {"too wide upright, fits turned",
         720,
         100,
         72,
         72,
         {},
         O::Portrait,
         O::Landscape,
         false,
         11.5,
         77.3611,
         254,
         35.2778},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The area is 0 × 0 here; Start supplies the real one after the orientation is known.
        TGXPrintLayout layout(c.Width, c.Height, c.XDpi, c.YDpi, 0, 0);
        const O orientation = layout.StartOrientation(c.Chosen, c.Current);
        EXPECT_EQ(orientation, c.Orientation);
        if (orientation == O::Landscape)
            layout.Start(277, 190);
        else
            layout.Start(190, 277);
        // Start turns fitting on only when the picture at 100 % exceeds the area. The 1000 × 1000
        // px picture at 300 × 100 dpi is 84.667 × 254 mm. It is upright by size and fits 277 mm
        // unscaled.
        EXPECT_EQ(layout.FitToMedia(), c.Fit);
        EXPECT_TRUE(layout.Centered());
        EXPECT_NEAR(layout.Left(), c.Left, 1e-3);
        EXPECT_NEAR(layout.Top(), c.Top, 1e-3);
        EXPECT_NEAR(layout.Width(), c.PrintedWidth, 1e-3);
        EXPECT_NEAR(layout.Height(), c.PrintedHeight, 1e-3);
        // After a start, a picture larger than its area must always be fitted.
        EXPECT_FALSE(layout.LargerThanArea() && !layout.FitToMedia());
    }

    // A start forgets an earlier choice of size and position; paper without room fits nothing.
    TGXPrintLayout layout = Layout();
    layout.SetCentered(false);
    layout.SetLeft(5);
    layout.SetScale(10);
    // Start restores 100 % and centring. 254 mm fits in 300, so fitting stays off and Left is (300
    // − 254) / 2 = 23.
    layout.Start(300, 300);
    EXPECT_FALSE(layout.FitToMedia());
    EXPECT_EQ(layout.Scale(), 100);
    EXPECT_NEAR(layout.Left(), 23, 1e-9);
    // A negative or zero dimension means no area. Then neither fitting nor "larger than area"
    // applies.
    layout.Start(-1, 0);
    EXPECT_FALSE(layout.HasArea());
    EXPECT_FALSE(layout.FitToMedia());
    EXPECT_FALSE(layout.LargerThanArea());
}

TEST(GXPrintLayout, UnitsAndDevicePixels) {
    const TGXPrintLayout layout = Layout();
    using U = TGXPrintLayout::TUnit;
    // Millimetres convert to inches by / 25.4 and to centimetres by / 10. For percent, the flag
    // picks the dimension: true measures against the 254 mm width (127 → 50 %), false against the
    // 127 mm height (127 → 100 %).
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
