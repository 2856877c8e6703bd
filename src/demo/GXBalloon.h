#pragma once

#include <QRegion>
#include <QString>
#include <QWidget>

// The speech bubble of a demonstration's messages: a rounded body with a tail whose tip touches
// a point of the screen, in the tool tip colours, on top of everything, never taking the focus.
class TGXBalloon : public QWidget {
    Q_OBJECT

public:
    TGXBalloon();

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
};
