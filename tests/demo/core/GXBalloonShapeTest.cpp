// Where a message balloon goes and how its tail sits.
#include "demo/core/GXBalloonShape.h"

#include <gtest/gtest.h>

namespace {

const TGXRect kScreen{0, 0, 1024, 768};

TEST(GXBalloonShape, TheTailTouchesTheAnchorAndTheBodyFacesTheMiddle) {
    struct TCase {
        TGXPoint Anchor;
        int Corner;
    };
    // Strictly past the middle counts as the far half.
    const TCase cases[] = {
        {{10, 10}, 1}, {{512, 384}, 1}, {{513, 10}, 2}, {{10, 385}, 3}, {{1000, 700}, 4}};
    for (const TCase& c : cases) {
        const TGXBalloonShape shape = GXBalloonShape(100, 30, c.Anchor, kScreen, 0);
        EXPECT_EQ(shape.Corner, c.Corner) << c.Anchor.X << ", " << c.Anchor.Y;
        EXPECT_EQ((TGXPoint{shape.Position.X + shape.Tip.X, shape.Position.Y + shape.Tip.Y}),
                  c.Anchor);
        // The body is 16 larger than the text each way; the window adds the tail's 16.
        EXPECT_EQ(shape.Body.Width(), 116);
        EXPECT_EQ(shape.Body.Height(), 46);
        EXPECT_EQ(shape.Height, 62);
    }
    const TGXBalloonShape topLeft = GXBalloonShape(100, 30, {10, 10}, kScreen, 0);
    EXPECT_EQ(topLeft.Position, (TGXPoint{-6, 10}));
    EXPECT_EQ(topLeft.Tip, (TGXPoint{16, 0}));
    EXPECT_EQ(topLeft.Body.Top, 16) << "the body below the tail";
    EXPECT_EQ(topLeft.TextRect.Top, 24);
    const TGXBalloonShape asked = GXBalloonShape(100, 30, {10, 10}, kScreen, 4);
    EXPECT_EQ(asked.Corner, 4);
    EXPECT_EQ(asked.Tip, (TGXPoint{99, 61}));
    EXPECT_EQ(asked.TextRect.Top, 8);
}

TEST(GXBalloonShape, WithoutShapesTheBodyAloneHasItsCornerAtTheAnchor) {
    struct TCase {
        int Corner;
        TGXPoint Tip;
    };
    // The body is the window (116 × 46): no room for a tail above or below it.
    const TCase cases[] = {{1, {0, 0}}, {2, {115, 0}}, {3, {0, 45}}, {4, {115, 45}}};
    for (const TCase& c : cases) {
        const TGXBalloonShape shape = GXBalloonShape(100, 30, {500, 400}, kScreen, c.Corner, false);
        EXPECT_EQ(shape.Tip, c.Tip) << c.Corner;
        EXPECT_EQ((TGXPoint{shape.Position.X + shape.Tip.X, shape.Position.Y + shape.Tip.Y}),
                  (TGXPoint{500, 400}))
            << c.Corner;
        EXPECT_EQ(shape.Width, 116);
        EXPECT_EQ(shape.Height, 46);
        EXPECT_EQ(shape.Body, (TGXRect{0, 0, 116, 46}));
        EXPECT_EQ(shape.TextRect, TGXRect::FromSize(8, 8, 100, 30)) << "in the middle";
    }
    EXPECT_EQ(GXBalloonShape(100, 30, {1000, 700}, kScreen, 0, false).Corner, 4)
        << "the same automatic corner";
}

} // namespace
