#pragma once

#include <QRegion>
#include <QString>
#include <QWidget>

// The speech bubble of a demonstration's messages: a rounded body with a tail whose tip touches
// a point of the screen, in the tool tip colours, on top of everything, never taking the focus.
// Where the window system can't cut windows to shape it is a framed rectangle with a corner at
// the point instead (a shape it ignores would leave a dark box round the bubble).
class TGXBalloon : public QWidget {
    Q_OBJECT

public:
    // Shaped as the window system allows (ShapesAvailable).
    TGXBalloon();
    explicit TGXBalloon(bool Shaped);

    // Whether windows can be cut to shape here: under X, when the server has the SHAPE
    // extension and is no XWayland; not when forced off.
    static bool ShapesAvailable();
    // Makes ShapesAvailable false, as on a system without shapes (tests).
    static void SetShapesForcedOff(bool Value);
    bool Shaped() const { return FShaped; }

    // Shows Text with the tail's tip at screen point (X, Y); Corner 1 to 4 picks the tail's
    // corner, 0 the one that keeps the balloon towards the middle of the screen.
    void ShowBalloon(int X, int Y, int Corner, const QString& Text);
    void HideBalloon();

    int Corner() const { return FCorner; }
    const QString& Text() const { return FText; }

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    QString FText;
    QRect FTextRect;
    QRegion FRegion;
    int FCorner = 0;
    bool FShaped = true;
};
