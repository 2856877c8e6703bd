/*
 * Exercises the scroll view control, its paint canvas and its view objects. TSolidObject paints a
 * body straight into the canvas's pixels and an overlay through its painter. It records each call
 * and each update box in a TLog that the fixture shares with every object, so tests can check the
 * paint order and which area was painted. The fixture's Show lays out and paints once, then
 * empties the log, so only the calls a test provokes afterwards are checked. Colours are read back
 * from grabbed images of the widget.
 */
#include "gxl/view/GXViewControls.h"

#include "gxl/view/GXNativeScreen.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStyle>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// kPicture objects have a body they paint themselves; kFrame objects have only an overlay, kept
// out of the scroll extent.
constexpr std::uint8_t kPicture =
    TGXViewObject::vfVisible | TGXViewObject::vfBody | TGXViewObject::vfSelfPaint;
constexpr std::uint8_t kFrame =
    TGXViewObject::vfVisible | TGXViewObject::vfOverlay | TGXViewObject::vfNoScrollExtent;

// Calls gets "name:body", "name:overlay" and "name:end" in order. Boxes gets the update box at
// each body paint, so Boxes[0] belongs to the first body painted.
struct TLog {
    std::vector<std::string> Calls;
    std::vector<TGXRect> Boxes;
};

// An opaque body of one colour; its overlay, when it has one, fills its rectangle too.
class TSolidObject : public TGXViewObject {
public:
    TSolidObject(std::string Name, TLog& Log, QColor Color, std::uint8_t Flags,
                 const TGXRect& Bounds)
        : TGXViewObject(Flags), FName(std::move(Name)), FLog(Log), FColor(Color) {
        SetBounds(Bounds);
    }

    // Straight into the pixels, as the document picture does, keeping to the clip.
    void PaintBody(TGXViewCanvas& Canvas) override {
        FLog.Calls.push_back(FName + ":body");
        FLog.Boxes.push_back(Canvas.UpdateBox());
        const TGXRect body = GetBodyRect(Canvas.MapMode());
        const TBGRPixel pixel{static_cast<std::uint8_t>(FColor.blue()),
                              static_cast<std::uint8_t>(FColor.green()),
                              static_cast<std::uint8_t>(FColor.red())};
        // Only the parts of the clip region that meet the body are filled, so areas already
        // claimed by objects painted earlier keep their colour.
        for (const QRect& q : Canvas.ClipRegion()) {
            TGXRect r;
            if (!IntersectRect(r, TGXRect::FromSize(q.x(), q.y(), q.width(), q.height()), body))
                continue;
            for (std::int32_t y = r.Top; y < r.Bottom; ++y)
                for (std::int32_t x = r.Left; x < r.Right; ++x)
                    Canvas.Pixels().Pixel(x, y) = pixel;
        }
        // Bodies are painted from the top object down, so taking this body out of the clip is what
        // keeps a lower body, such as picture under top at (60, 60), from painting over it.
        Canvas.ExcludeClipRect(body);
    }
    // Through the painter, whose clip is the canvas's.
    void PaintOverlay(TGXViewCanvas& Canvas) override {
        FLog.Calls.push_back(FName + ":overlay");
        const TGXRect r = GetOverlayRect(Canvas.MapMode());
        Canvas.Painter().fillRect(QRect(r.Left, r.Top, r.Width(), r.Height()), FColor);
    }
    void EndPaint() override { FLog.Calls.push_back(FName + ":end"); }

private:
    std::string FName;
    TLog& FLog;
    QColor FColor;
};

const QColor kBack(64, 64, 64);
const QColor kPictureColor(200, 30, 30);

class GXViewControlsTest : public testing::Test {
protected:
    TGXScrollViewControl View;
    TLog Log;

    void Add(const std::string& Name, QColor Color, std::uint8_t Flags, const TGXRect& Bounds) {
        View.AddViewObject(std::make_unique<TSolidObject>(Name, Log, Color, Flags, Bounds));
    }
    void Show(int Width, int Height) {
        View.resize(Width, Height);
        View.show();
        // UpdateScrolling sets the bars and origin for the new size, and processEvents lets the
        // first paint happen before the log is cleared.
        View.UpdateScrolling();
        QApplication::processEvents();
        Log = {};
    }
    QColor At(int X, int Y) { return View.grab().toImage().pixelColor(X, Y); }
    // This is where picture point (0, 0) lands in the client area; scrolling makes it negative.
    TGXPoint Origin() const { return {View.MapMode().ViewportOrgX, View.MapMode().ViewportOrgY}; }
    int Bar() const {
        return View.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &View);
    }
};

TEST_F(GXViewControlsTest, SmallPictureIsCentredOnBackground) {
    Add("picture", kPictureColor, kPicture, {0, 0, 50, 40});
    Show(200, 100);
    // (200 − 50) / 2 = 75 and (100 − 40) / 2 = 30: a picture that fits is centred and needs no
    // bar.
    EXPECT_EQ(Origin(), (TGXPoint{75, 30}));
    EXPECT_TRUE(View.HorizontalBar()->isHidden());
    EXPECT_TRUE(View.VerticalBar()->isHidden());
    EXPECT_EQ(At(75, 30), kPictureColor);
    // The picture covers columns 75..124 and rows 30..69; these probes sit on its corner pixels
    // and just outside them.
    EXPECT_EQ(At(124, 69), kPictureColor);
    EXPECT_EQ(At(74, 30), kBack);
    EXPECT_EQ(At(125, 69), kBack);
    EXPECT_EQ(At(0, 0), kBack);
    // A wider window re-centres it.
    View.resize(300, 120);
    QApplication::processEvents();
    EXPECT_EQ(Origin(), (TGXPoint{125, 40}));
    EXPECT_EQ(At(125, 40), kPictureColor);
    EXPECT_EQ(At(124, 40), kBack);
}

TEST_F(GXViewControlsTest, LargePictureScrollsExactlyToItsEdges) {
    Add("picture", kPictureColor, kPicture, {0, 0, 400, 300});
    Add("corner", Qt::green, kPicture, {390, 290, 400, 300});
    Show(200, 100);
    // Both bars are shown, each taking Bar() pixels from the client, so the range is 400 − (200 −
    // Bar()) across, and likewise down.
    const int excessX = 400 - 200 + Bar();
    const int excessY = 300 - 100 + Bar();
    ASSERT_FALSE(View.HorizontalBar()->isHidden());
    ASSERT_FALSE(View.VerticalBar()->isHidden());
    EXPECT_EQ(View.HorizontalBar()->maximum(), excessX);
    EXPECT_EQ(View.VerticalBar()->maximum(), excessY);
    const QRect client = View.ClientRect();
    EXPECT_EQ(client, QRect(0, 0, 200 - Bar(), 100 - Bar()));

    std::int32_t dx = -1000, dy = -1000;
    View.ClampScrollDelta(dx, dy);
    View.ScrollBy(dx, dy);
    // The clamped delta takes the origin to −excess, its lowest value, where a bar's value equals
    // the distance scrolled.
    EXPECT_EQ(Origin(), (TGXPoint{-excessX, -excessY}));
    EXPECT_EQ(View.HorizontalBar()->value(), excessX);
    // The green corner covers the picture's last 10 × 10 pixels, so the client's bottom right
    // pixel shows it only when the view is scrolled fully to that edge.
    EXPECT_EQ(At(client.right(), client.bottom()), QColor(Qt::green));
    EXPECT_EQ(At(client.right() - 10, client.bottom() - 10), kPictureColor);
    // No further.
    dx = -5;
    dy = -5;
    View.ClampScrollDelta(dx, dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    dx = 1000;
    dy = 1000;
    View.ClampScrollDelta(dx, dy);
    // From the lowest origin, a positive delta is clamped to the full range, taking the origin
    // back to 0 and no further.
    EXPECT_EQ(dx, excessX);
    EXPECT_EQ(dy, excessY);

    // Centring on a point keeps within the edges.
    View.CenterOn({200, 150});
    // The client's centre is put over picture point (200, 150); the result lies inside the range,
    // so nothing is clamped.
    EXPECT_EQ(Origin(), (TGXPoint{client.width() / 2 - 200, client.height() / 2 - 150}));
    View.CenterOn({0, 0});
    // Centring on (0, 0) would need a positive origin, which is clamped to 0.
    EXPECT_EQ(Origin(), (TGXPoint{0, 0}));
    // An origin put anywhere: taken where it is allowed, else to the nearest edge; the bars
    // follow.
    View.PlaceOrigin(-37, -12);
    EXPECT_EQ(Origin(), (TGXPoint{-37, -12}));
    EXPECT_EQ(View.HorizontalBar()->value(), 37);
    View.PlaceOrigin(25, -5000);
    // 25 is above the highest origin, 0, and −5000 is below −excessY, so each moves to its nearest
    // edge.
    EXPECT_EQ(Origin(), (TGXPoint{0, -excessY}));
    EXPECT_EQ(View.VerticalBar()->value(), excessY);
}

TEST_F(GXViewControlsTest, BarsScrollByLinesAndThreeQuarterPages) {
    Add("picture", kPictureColor, kPicture, {0, 0, 1000, 1000});
    Show(200, 100);
    const int page = View.ClientRect().width();
    View.HorizontalBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(Origin().X, -10);
    View.HorizontalBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // A line step is 10 pixels; a page step is three quarters of the client width, as MulDiv
    // computes it. Stepping back a page and a line returns exactly to 0.
    EXPECT_EQ(Origin().X, -10 - MulDiv(page, 3, 4));
    View.HorizontalBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
    View.HorizontalBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(Origin().X, 0);
    View.VerticalBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(Origin().Y, 0);
    View.VerticalBar()->setValue(250);
    EXPECT_EQ(Origin().Y, -250);
    EXPECT_EQ(View.HorizontalBar()->value(), 0);
}

TEST_F(GXViewControlsTest, OverlaysComeAfterBodiesAndUnderHigherBodies) {
    Add("picture", kPictureColor, kPicture, {0, 0, 100, 100});
    Add("frame", Qt::blue, kFrame, {20, 20, 80, 80});
    Add("top", Qt::green, kPicture, {50, 50, 100, 100});
    Show(100, 100);
    View.repaint();
    const std::vector<std::string> order = {"top:body",    "top:end",       "picture:body",
                                            "picture:end", "frame:overlay", "frame:end"};
    // Bodies are painted top first, so top, added last, comes before picture. The frame's overlay
    // follows all bodies, and each EndPaint follows its own object's paint call.
    EXPECT_EQ(Log.Calls, order);
    EXPECT_EQ(At(30, 30), QColor(Qt::blue));
    // The overlay shows over picture's body at (30, 30) but not over top's body at (60, 60),
    // because top was added after the frame.
    EXPECT_EQ(At(60, 60), QColor(Qt::green));
    EXPECT_EQ(At(10, 10), kPictureColor);
    EXPECT_EQ(At(79, 30), QColor(Qt::blue));
    EXPECT_EQ(At(80, 30), kPictureColor);
    // The frame stays out of the scroll extent.
    EXPECT_EQ(View.GetContentRect(), (TGXRect{0, 0, 100, 100}));
}

TEST_F(GXViewControlsTest, PaintsOnlyTheInvalidArea) {
    Add("picture", kPictureColor, kPicture, {0, 0, 200, 100});
    Add("far", Qt::green, kPicture, {150, 10, 160, 20});
    Add("hidden", Qt::blue, kPicture, {0, 0, 200, 100});
    // The hidden object, though added last and covering everything, must neither paint nor take
    // anything from the clip.
    View.ViewObject(2).SetVisible(false);
    Show(200, 100);
    View.repaint(QRect(5, 6, 20, 10));
    ASSERT_EQ(Log.Calls, (std::vector<std::string>{"picture:body", "picture:end"}));
    // repaint's QRect (5, 6, 20, 10) becomes the update box {5, 6, 25, 16}; far, at 150..160, lies
    // outside it and gets no call.
    EXPECT_EQ(Log.Boxes[0], (TGXRect{5, 6, 25, 16}));
}

TEST_F(GXViewControlsTest, ScrollingRepaintsOnlyTheUncoveredStrip) {
    Add("picture", kPictureColor, kPicture, {0, 0, 1000, 1000});
    Show(200, 100);
    const QRect client = View.ClientRect();
    View.ScrollContent(-10, 0);
    QApplication::processEvents();
    ASSERT_EQ(Log.Boxes.size(), 1U);
    // A scroll of −10 moves the content left and uncovers only the 10 columns on the right.
    // QRect's right() is inclusive, hence the − 9 and + 1.
    EXPECT_EQ(Log.Boxes[0], (TGXRect{client.right() - 9, 0, client.right() + 1, client.height()}));
    EXPECT_EQ(Origin().X, -10);
}

TEST(GXViewCanvasTest, SurfaceThatCannotBeMadeSkipsThePaint) {
    TGXViewCanvas canvas;
    EXPECT_FALSE(canvas.BeginPaint(QRegion()));
    // Too wide for any image: no surface, nothing to paint through.
    EXPECT_FALSE(canvas.BeginPaint(QRegion(0, 0, 100'000'000, 1)));
    EXPECT_FALSE(canvas.IsPainting());
    // A failed BeginPaint leaves the canvas not painting and its pixels without memory.
    EXPECT_EQ(canvas.Pixels().Data(), nullptr);

    ASSERT_TRUE(canvas.BeginPaint(QRegion(10, 20, 4, 3)));
    EXPECT_EQ(canvas.Pixels().GetBounds(), (TGXRect{10, 20, 14, 23}));
    canvas.PushState(nullptr);
    canvas.ExcludeClipRect({10, 20, 14, 23});
    EXPECT_FALSE(canvas.RectVisible({10, 20, 14, 23}));
    TGXViewObject* view = nullptr;
    // PopState restores the clip saved by PushState, so the excluded rectangle is visible again; a
    // second PopState finds nothing saved and returns false.
    ASSERT_TRUE(canvas.PopState(view));
    EXPECT_TRUE(canvas.RectVisible({13, 22, 20, 30}));
    EXPECT_FALSE(canvas.PopState(view));
    canvas.FillClip(0x102030);
    // FillClip's 0x102030 comes out with 0x30 as the pixel's first byte and, after EndPaint, as
    // QColor(0x10, 0x20, 0x30).
    EXPECT_EQ(canvas.Pixels().Pixel(13, 22), (TBGRPixel{0x30, 0x20, 0x10}));
    QImage target(20, 30, QImage::Format_RGB32);
    target.fill(Qt::black);
    canvas.EndPaint(target);
    EXPECT_FALSE(canvas.IsPainting());
    // EndPaint copies the surface to the target at the same coordinates: (10, 20) is its first
    // pixel, and column 14 lies past its right edge.
    EXPECT_EQ(target.pixelColor(10, 20), QColor(0x10, 0x20, 0x30));
    EXPECT_EQ(target.pixelColor(14, 20), QColor(Qt::black));
}

// The canvas's surface has one pixel per device pixel and lands on the target pixel for pixel,
// wherever the box starts, at whole and fractional ratios alike.
TEST(GXViewCanvasTest, SurfaceLandsPixelForPixelAtAnyDeviceRatio) {
    for (const double ratio : {1.0, 1.25, 1.5, 2.0}) {
        TGXViewCanvas canvas;
        const QRect box(7, 3, 33, 5); // device pixels, odd start
        ASSERT_TRUE(canvas.BeginPaint(QRegion(box), ratio));
        // The box covers columns 7..39 and rows 3..7, so green x × 5 reaches 195 and blue y × 20
        // reaches 140. Every colour fits a byte and names its own position, so any shift or
        // scaling shows.
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                canvas.Pixels().Pixel(x, y) = TBGRPixel{static_cast<std::uint8_t>(y * 20),
                                                        static_cast<std::uint8_t>(x * 5), 200};
        QImage target(48, 12, QImage::Format_RGB32);
        target.fill(Qt::black);
        // The target's pixels are device pixels at this ratio, and the check below expects the
        // surface copied onto them unscaled.
        target.setDevicePixelRatio(ratio);
        canvas.EndPaint(target);
        for (int y = 0; y < target.height(); ++y)
            for (int x = 0; x < target.width(); ++x) {
                const QColor expected =
                    box.contains(x, y) ? QColor(200, x * 5, y * 20) : QColor(Qt::black);
                ASSERT_EQ(target.pixelColor(x, y), expected)
                    << "device pixel (" << x << ", " << y << ") at ratio " << ratio;
            }
    }
}

// Columns of a picture in two colours, painted through the map mode as the document is.
class TStripes : public TGXViewObject {
public:
    TStripes() : TGXViewObject(kPicture) { SetBounds({0, 0, 60, 40}); }
    // Odd image columns are red and even ones blue, so a column shown twice or dropped breaks the
    // alternation.
    static QColor Colour(std::int32_t X) { return X % 2 ? QColor(250, 0, 0) : QColor(0, 0, 250); }
    void PaintBody(TGXViewCanvas& Canvas) override {
        const TGXMapMode& map = Canvas.MapMode();
        TGXRect r;
        if (!IntersectRect(r, GetBodyRect(map), Canvas.UpdateBox()))
            return;
        for (std::int32_t y = r.Top; y < r.Bottom; ++y)
            for (std::int32_t x = r.Left; x < r.Right; ++x) {
                // Each device pixel takes the colour of the image column it maps to, so this
                // checks the map mode's scale and origin.
                const QColor c = Colour(map.ViewToImage({x, y}).X);
                Canvas.Pixels().Pixel(x, y) = TBGRPixel{static_cast<std::uint8_t>(c.blue()),
                                                        static_cast<std::uint8_t>(c.green()),
                                                        static_cast<std::uint8_t>(c.red())};
            }
        Canvas.ExcludeClipRect(GetBodyRect(map));
    }
};

// At 100 % one picture pixel is one device pixel, whatever the screen's scale (the suite runs
// this under QT_SCALE_FACTOR 1.5 and 2 too): neighbouring picture pixels of different colours
// are neighbouring device pixels, and the pointer's device pixel maps to its picture pixel.
TEST(GXViewHiDpiTest, ActualSizeShowsOnePicturePixelPerDevicePixel) {
    TGXScrollViewControl view;
    view.AddViewObject(std::make_unique<TStripes>());
    view.resize(160, 120);
    view.show();
    view.UpdateScrolling();
    QApplication::processEvents();
    const double ratio = view.DeviceRatio();
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
        // When QT_SCALE_FACTOR is set, the view's device ratio must equal it.
        ASSERT_EQ(ratio, qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()) << "scale not taken";
    }
    const TGXRect all = view.DeviceBounds();
    // The device width is 160 × ratio rounded up. The 1e-9 keeps an exact product, such as 240 at
    // ratio 1.5, from rounding up through floating-point error.
    EXPECT_EQ(all.Width(), static_cast<int>(std::ceil(160 * ratio - 1e-9)));
    // Centred in device pixels.
    const TGXMapMode& map = view.MapMode();
    EXPECT_EQ(map.ViewportOrgX, (all.Width() - 60) / 2);
    EXPECT_EQ(map.ViewportOrgY, (all.Height() - 40) / 2);

    const QImage shot = view.grab().toImage();
    ASSERT_EQ(shot.width(), all.Width());
    const int y = map.ViewportOrgY + 20;
    for (std::int32_t x = 0; x < 60; ++x)
        ASSERT_EQ(shot.pixelColor(map.ViewportOrgX + x, y), TStripes::Colour(x))
            << "picture column " << x << " at ratio " << ratio;
    EXPECT_EQ(shot.pixelColor(map.ViewportOrgX - 1, y), kBack);
    EXPECT_EQ(shot.pixelColor(map.ViewportOrgX + 60, y), kBack);

    // A pointer anywhere in a device pixel (Qt's logical position) is that pixel's picture
    // point; the rounding to the nearest logical pixel used to take half-pixels one further.
    for (std::int32_t x = 0; x < 60; ++x) {
        const double device = map.ViewportOrgX + x;
        for (const double within : {0.0, 0.5, 0.9}) {
            // The logical position is the device position divided by the ratio. At 0, 0.5 and 0.9
            // of the way into a device pixel, it must come back as that same pixel.
            const TGXPoint p = view.DevicePoint(QPointF((device + within) / ratio, y / ratio));
            ASSERT_EQ(map.ViewToImage(p).X, x) << within << " at ratio " << ratio;
        }
    }
    // The screen pixel a demonstration aims at for a device pixel maps back to that pixel.
    for (std::int32_t d = -5; d < 80; ++d) {
        const QPoint native = GXNativePixelOf(view, {d, d + 3});
        ASSERT_EQ(GXWidgetDevicePixel(view, native), (TGXPoint{d, d + 3})) << d << " at " << ratio;
    }
}

TEST(GXViewObjectTest, RectanglesAndHitTests) {
    TGXMapMode map;
    map.ViewportExtX = map.ViewportExtY = 2; // zoom 2
    map.ViewportOrgX = 10;
    TGXViewObject object(TGXViewObject::vfVisible | TGXViewObject::vfOverlay);
    object.SetBounds({0, 0, 5, 5});
    EXPECT_EQ(object.GetPaintRect(map), (TGXRect{10, 0, 20, 10}));
    // (21, 0) lies beyond the paint rectangle's edge at 20, so it gives 0 with no tolerance and a
    // nonzero result with a tolerance of 2.
    EXPECT_EQ(object.HitTestPoint(map, {10, 0}, 0), 3);
    EXPECT_EQ(object.HitTestPoint(map, {21, 0}, 0), 0);
    EXPECT_EQ(object.HitTestPoint(map, {21, 0}, 2), 2);
    // The rectangles tested are one wholly inside, one overlapping a corner, and one that starts
    // exactly at the right edge 20, which hits only with a tolerance of 1.
    EXPECT_EQ(object.HitTestRect(map, {11, 1, 19, 9}, 0), 3);
    EXPECT_EQ(object.HitTestRect(map, {15, 5, 30, 30}, 0), 1);
    EXPECT_EQ(object.HitTestRect(map, {20, 0, 30, 30}, 1), 2);
    EXPECT_EQ(object.HitTestRect(map, {20, 0, 30, 30}, 0), 0);
    TGXViewObject none(TGXViewObject::vfVisible);
    EXPECT_TRUE(none.GetPaintRect(map).IsEmpty());
}

} // namespace
