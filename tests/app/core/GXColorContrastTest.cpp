/*
 * Checks the colour helpers on 0xRRGGBB values: contrast ratio and relative luminance, telling
 * dark backgrounds from light ones, and rewriting a glyph's SVG so its grey outline becomes a
 * light one for dark palettes.
 */
#include "app/core/GXColorContrast.h"

#include <gtest/gtest.h>

namespace {

TEST(GXColorContrast, RatiosFollowTheReadabilityScale) {
    struct TCase {
        std::uint32_t A, B;
        double Ratio;
    };
    // The ratio is symmetric in its arguments, equal colours give 1.0, and each expected value
    // must be met within 0.01.
    const TCase cases[] = {
        {0x000000, 0xFFFFFF, 21.0}, {0xFFFFFF, 0x000000, 21.0}, {0x777777, 0x777777, 1.0},
        {0x767676, 0xFFFFFF, 4.54}, // the lightest grey that still reads on white
        {0xFFFFFF, 0xFBFAF7, 1.04}, // white text on the about box's old paper
    };
    for (const TCase& c : cases)
        EXPECT_NEAR(GXContrastRatio(c.A, c.B), c.Ratio, 0.01) << std::hex << c.A << " " << c.B;
    EXPECT_DOUBLE_EQ(GXRelativeLuminance(0xFFFFFF), 1.0);
    EXPECT_DOUBLE_EQ(GXRelativeLuminance(0x000000), 0.0);
}

TEST(GXColorContrast, TellsDarkBackgroundsFromLightOnes) {
    // Mid-tone colours such as 0x5F6B7A still count as dark, while 0xB4BFCC counts as light.
    for (const std::uint32_t dark : {0x000000u, 0x353535u, 0x2A2A2Au, 0x1D3B63u, 0x5F6B7Au})
        EXPECT_TRUE(GXIsDarkColor(dark)) << std::hex << dark;
    for (const std::uint32_t light : {0xFFFFFFu, 0xEFEFEFu, 0xD4D0C8u, 0xB4BFCCu})
        EXPECT_FALSE(GXIsDarkColor(light)) << std::hex << light;
}

TEST(GXColorContrast, DarkGlyphsGetALightOutlineAndKeepTheirOtherColours) {
    const std::string svg = R"(<svg><path fill="#f7f9fb" stroke="#5f6b7a"/>)"
                            R"(<path stroke="#5F6B7A"/><path fill="#2f80ed"/></svg>)";
    // Only that outline colour is replaced, in either letter case, and written in lower case;
    // other fills stay, and an SVG without it comes back unchanged.
    EXPECT_EQ(GXGlyphForDarkBackground(svg),
              R"(<svg><path fill="#f7f9fb" stroke="#b4bfcc"/>)"
              R"(<path stroke="#b4bfcc"/><path fill="#2f80ed"/></svg>)");
    EXPECT_EQ(GXGlyphForDarkBackground("<svg/>"), "<svg/>");
    // The light outline reads on a dark toolbar; the old one did not.
    EXPECT_GE(GXContrastRatio(kGlyphOutlineOnDark, 0x353535), 4.5);
    EXPECT_LT(GXContrastRatio(kGlyphOutline, 0x353535), 3.0);
}

} // namespace
