#pragma once

#include "gxl/core/GXPixels.h"

#include <QWidget>
#include <functional>

// The candidates of a search as a grid of thumbnails, row by row, the current one framed. The
// owner says how many there are and gives each one's thumbnail.
class TGXCandidateGrid : public QWidget {
    Q_OBJECT

public:
    using TThumbnail = std::function<const TGXPixelBuffer*(int Index)>;

    explicit TGXCandidateGrid(QWidget* Parent = nullptr);

    void SetThumbnails(TThumbnail Thumbnail) { FThumbnail = std::move(Thumbnail); }
    // Cells of Side pixels, as many columns as fit the width.
    void SetLayout(int Count, int Side);
    int Count() const { return FCount; }
    int ColumnCount() const { return FColumns; }
    int RowCount() const { return FRows; }
    int CellSide() const { return FSide; }
    // Moves the frame to Index without telling anyone.
    void SetCurrent(int Index);
    int Current() const { return FCurrent; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int Width) const override;

signals:
    // The user chose a cell.
    void CellSelected(int Index);
    // The wheel over the grid, a notch at a time, signed as the picture view's wheel steps: +1
    // up (away from the user), −1 down.
    void WheelTurned(int Step);

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    static constexpr int kLine = 1;
    void Relayout();

    TThumbnail FThumbnail;
    int FCount = 0;
    int FSide = 55;
    int FColumns = 1;
    int FRows = 1;
    int FCurrent = -1;
    int FWheel = 0;
};
