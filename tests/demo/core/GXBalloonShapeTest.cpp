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

} // namespace
