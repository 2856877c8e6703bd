/*
 * Declares a widget whose painting is done by a stored callback and whose double clicks are
 * emitted as a signal.
 */
#pragma once

#include <QWidget>
#include <functional>

class QPainter;

// A plain area whose owner paints it.
class TGXPaintBox : public QWidget {
    Q_OBJECT

public:
    using TPaintHandler = std::function<void(QPainter& Painter)>;

    explicit TGXPaintBox(QWidget* Parent = nullptr);
    // Replaces the handler and schedules a repaint so that the new handler draws.
    void SetPaintHandler(TPaintHandler Handler);

signals:
    void DoubleClicked();

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;

private:
    TPaintHandler FOnPaint;
};
