// Zoom steps: the menu commands' next step in and out, and the best fit.
#include "editor/core/GXZoom.h"

#include <gtest/gtest.h>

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

} // namespace
