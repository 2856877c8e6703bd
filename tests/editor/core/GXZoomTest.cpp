// Zoom steps: the menu commands' next step in and out, the best fit, and the scroll position
// that keeps a point where it is across a zoom.
#include "editor/core/GXZoom.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(GXZoomSteps, StepsCompareToAThousandth) {
    struct TCase {
        TGXZoomStep From, In, Out;
    };
    const TCase cases[] = {
        {{1, 1}, {3, 2}, {3, 4}},      {{3, 2}, {2, 1}, {1, 1}},    {{16, 1}, {16, 1}, {12, 1}},
        {{1, 16}, {1, 12}, {1, 16}},   {{37, 100}, {1, 2}, {1, 3}}, {{2000, 1999}, {3, 2}, {1, 1}},
        {{1000, 2999}, {1, 2}, {1, 4}} // 333.4 ‰ counts as 1/3
    };
    for (const TCase& c : cases) {
        const TGXZoomStep in = GXNextZoomIn(c.From.Numerator, c.From.Denominator);
        const TGXZoomStep out = GXNextZoomOut(c.From.Numerator, c.From.Denominator);
        EXPECT_EQ(in.Numerator * c.In.Denominator, c.In.Numerator * in.Denominator)
            << c.From.Numerator << "/" << c.From.Denominator;
        EXPECT_EQ(out.Numerator * c.Out.Denominator, c.Out.Numerator * out.Denominator)
            << c.From.Numerator << "/" << c.From.Denominator;
    }
}

TEST(GXZoomSteps, BestFitTakesTheTighterSideAndNeverZero) {
    struct TCase {
        std::int32_t ViewW, ViewH, ImageW, ImageH;
        TGXZoomStep Fit;
    };
    const TCase cases[] = {{800, 600, 1600, 1000, {800, 1600}},
                           {800, 600, 1000, 1600, {600, 1600}},
                           {800, 600, 800, 600, {600, 600}},
                           {0, 600, 1600, 1000, {1, 1}},
                           {800, 0, 1600, 1000, {1, 1}}};
    for (const TCase& c : cases) {
        const TGXZoomStep fit = GXBestFitZoom(c.ViewW, c.ViewH, c.ImageW, c.ImageH);
        EXPECT_EQ(fit.Numerator, c.Fit.Numerator);
        EXPECT_EQ(fit.Denominator, c.Fit.Denominator);
    }
}

TEST(GXZoomSteps, AZoomAboutAPointKeepsThePictureUnderIt) {
    struct TCase {
        std::int32_t Origin, Anchor;
        TGXZoomStep From, To;
        std::int32_t Zoomed;
    };
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    const TCase cases[] = {
        {0, 100, {1, 1}, {2, 1}, -100},           // picture point 100 now at 200
        {-50, 100, {1, 1}, {2, 1}, -200},         // point 150 at 300
        {-300, 200, {1, 3}, {1, 2}, -550},        // point 1500 (at 1/3) at 750
        {-550, 200, {1, 2}, {1, 3}, -300},        // and back
        {40, 40, {3, 4}, {16, 1}, 40},            // the picture's corner under the pointer
        {0, 1, {1, 1}, {3, 2}, -1},               // -0.5 rounds away from zero
        {-2000000000, 0, {1, 16}, {16, 1}, kMin}, // saturated
        {-7, 3, {0, 1}, {2, 1}, -7},              // no zoom to start from
        {-7, 3, {1, 1}, {2, 0}, -7},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(GXZoomedOrigin(c.Origin, c.Anchor, c.From, c.To), c.Zoomed)
            << c.Origin << " " << c.Anchor;
}

} // namespace
