// The message balloon's window: cut to its shape where the window system can, else a framed
// rectangle with no mask whose corner touches the point.
#include "demo/GXBalloon.h"

#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

TEST(GXBalloon, WithoutShapesItIsAFramedRectangleWithItsCornerAtThePoint) {
    TGXBalloon::SetShapesForcedOff(true);
    EXPECT_FALSE(TGXBalloon::ShapesAvailable());
    TGXBalloon flat; // as the demonstrations make it
    TGXBalloon::SetShapesForcedOff(false);
    EXPECT_TRUE(TGXBalloon::ShapesAvailable()) << "the offscreen platform cuts windows to shape";
    EXPECT_FALSE(flat.Shaped());

    struct TCase {
        int Corner;
        QPoint (*Touching)(const QRect&);
    };
    const TCase cases[] = {
        {1,
         [](const QRect& R) {
             return R.topLeft();
         }},
        {2,
         [](const QRect& R) {
             return R.topRight();
         }},
        {3,
         [](const QRect& R) {
             return R.bottomLeft();
         }},
        {4,
         [](const QRect& R) {
             return R.bottomRight();
         }},
    };
    for (const TCase& c : cases) {
        flat.ShowBalloon(300, 200, c.Corner, QStringLiteral("Click the brush"));
        EXPECT_TRUE(flat.mask().isEmpty()) << c.Corner;
        EXPECT_EQ(c.Touching(flat.geometry()), QPoint(300, 200)) << c.Corner;
    }

    // The frame all round, its corners too (nothing left see-through), the tool tip colour inside.
    const QImage image = flat.grab().toImage();
    const QColor ink = flat.palette().color(QPalette::ToolTipText);
    const QColor base = flat.palette().color(QPalette::ToolTipBase);
    ASSERT_NE(ink, base);
    const int r = image.width() - 1, b = image.height() - 1;
    for (const QPoint p : {QPoint(0, 0), QPoint(r, 0), QPoint(0, b), QPoint(r, b), QPoint(r / 2, 0),
                           QPoint(r / 2, b), QPoint(0, b / 2), QPoint(r, b / 2)})
        EXPECT_EQ(image.pixelColor(p), ink) << p.x() << ", " << p.y();
    EXPECT_EQ(image.pixelColor(2, 2), base);
    EXPECT_EQ(image.pixelColor(r - 2, b - 2), base);
}

TEST(GXBalloon, WithShapesTheCornersAndTheTailAreCutOut) {
    TGXBalloon shaped;
    ASSERT_TRUE(shaped.Shaped());
    shaped.ShowBalloon(300, 200, 1, QStringLiteral("Click the brush"));
    const QRegion mask = shaped.mask();
    ASSERT_FALSE(mask.isEmpty());
    const QRect all = shaped.rect();
    // The corners beside the tail and of the rounded body are left out.
    EXPECT_FALSE(mask.contains(all.topLeft()));
    EXPECT_FALSE(mask.contains(all.bottomRight()));
}

} // namespace
