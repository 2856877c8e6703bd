/*
 * Hands painting to an owner-supplied handler, with a painter that exists only during the call,
 * and reports double clicks as a signal.
 */
#include "app/GXPaintBox.h"

#include <QPainter>

TGXPaintBox::TGXPaintBox(QWidget* Parent) : QWidget(Parent) {}

void TGXPaintBox::SetPaintHandler(TPaintHandler Handler) {
    FOnPaint = std::move(Handler);
    update();
}

void TGXPaintBox::paintEvent(QPaintEvent*) {
    if (!FOnPaint)
        return;
    QPainter painter(this);
    FOnPaint(painter);
}

void TGXPaintBox::mouseDoubleClickEvent(QMouseEvent*) {
    emit DoubleClicked();
}
