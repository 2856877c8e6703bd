/*
 * Lays out Count square thumbnail cells left to right, row by row, with as many columns as fit the
 * width. It paints each cell from the owner's thumbnail callback and frames the current one.
 * SetLayout and every resize go through Relayout, which keeps FColumns and FRows in step with the
 * width. Painting, clicks and heightForWidth all map cells by that column count and a pitch of
 * FSide plus kLine. Clicks and wheel notches only go out as signals; the owner moves the frame
 * with SetCurrent.
 */
#include "repair/tools/GXCandidateGrid.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

TGXCandidateGrid::TGXCandidateGrid(QWidget* Parent) : QWidget(Parent) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Clamping keeps Count at 0 or more and Side at 1 or more, so the pitch FSide + kLine is never 0
// in the divisions that follow.
void TGXCandidateGrid::SetLayout(int Count, int Side) {
    FCount = std::max(Count, 0);
    FSide = std::max(Side, 1);
    Relayout();
}

void TGXCandidateGrid::Relayout() {
    // Example: width 200 and side 55 give 200 / 56 = 3 columns, and 7 cells then give (7 + 2) / 3
    // = 3 rows.
    FColumns = std::max(1, width() / (FSide + kLine));
    FRows = std::max(1, (FCount + FColumns - 1) / FColumns);
    updateGeometry();
    update();
}

void TGXCandidateGrid::SetCurrent(int Index) {
    FCurrent = Index;
    update();
}

QSize TGXCandidateGrid::sizeHint() const {
    return {FSide + kLine, heightForWidth(width())};
}

int TGXCandidateGrid::heightForWidth(int Width) const {
    const int columns = std::max(1, Width / (FSide + kLine));
    // The height is a whole number of rows at the pitch: 7 cells at width 200 give 3 rows, 168
    // pixels.
    return std::max(1, (FCount + columns - 1) / columns) * (FSide + kLine);
}

void TGXCandidateGrid::resizeEvent(QResizeEvent* Event) {
    QWidget::resizeEvent(Event);
    Relayout();
}

void TGXCandidateGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    for (int i = 0; i < FCount; ++i) {
        const QRect cell((i % FColumns) * (FSide + kLine), (i / FColumns) * (FSide + kLine), FSide,
                         FSide);
        // Cells with no callback, a null buffer or a buffer without data are left in the base
        // colour; the buffer's pixels are read as 8-bit BGR.
        if (const TGXPixelBuffer* thumbnail = FThumbnail ? FThumbnail(i) : nullptr;
            thumbnail && thumbnail->Data()) {
            const QImage image(thumbnail->Data(), thumbnail->Width(), thumbnail->Height(),
                               thumbnail->Stride(), QImage::Format_BGR888);
            painter.drawImage(cell, image);
        }
        // FCurrent starts at -1, which matches no cell, so nothing is framed until SetCurrent is
        // given a valid index.
        if (i == FCurrent) {
            painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
            painter.drawRect(cell.adjusted(1, 1, -1, -1));
        }
    }
}

void TGXCandidateGrid::mousePressEvent(QMouseEvent* Event) {
    // The cell under the pointer: rounded down, as a half-pixel position at a scale above 1
    // still lies in the pixel it starts in.
    const QPointF p = Event->position();
    // A click on the one-pixel line right of a cell falls to that cell: with side 55, x = 55 gives
    // 55 / 56 = 0.
    const int column = static_cast<int>(std::floor(p.x())) / (FSide + kLine);
    const int row = static_cast<int>(std::floor(p.y())) / (FSide + kLine);
    const int index = row * FColumns + column;
    // The column test rejects clicks right of the last column, and the count test rejects the
    // empty cells at the end of the last row.
    if (column < FColumns && index >= 0 && index < FCount)
        emit CellSelected(index);
}

void TGXCandidateGrid::wheelEvent(QWheelEvent* Event) {
    // Partial deltas add up until a full notch of 120 units. Two events of 60 make one step, and a
    // delta of 240 makes two. The leftover waits for later events.
    FWheel += Event->angleDelta().y();
    while (FWheel >= 120 || FWheel <= -120) {
        const int step = FWheel > 0 ? 1 : -1;
        FWheel -= step * 120;
        emit WheelTurned(step);
    }
    Event->accept();
}
