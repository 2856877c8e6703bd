#pragma once

// Checks of how windows look that more than one test makes: captions of an icon view shown
// whole, and the colour behind a control.
#include "app/core/GXColorContrast.h"

#include <QAbstractItemDelegate>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QStringList>
#include <QStyleOptionViewItem>
#include <map>

// The captions of View (icons over captions in a grid) that do not fit their cell as the
// view's delegate lays them out in it.
inline QStringList CaptionsCutIn(const QListView& View) {
    QStringList cut;
    const QSize cell = View.gridSize();
    const QAbstractItemModel* model = View.model();
    if (!model || !cell.isValid())
        return cut;
    QStyleOptionViewItem option;
    option.initFrom(&View);
    option.font = View.font();
    option.fontMetrics = QFontMetrics(option.font);
    option.decorationPosition = QStyleOptionViewItem::Top;
    option.decorationAlignment = Qt::AlignCenter;
    option.displayAlignment = Qt::AlignHCenter | Qt::AlignTop;
    option.decorationSize = View.iconSize();
    option.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    if (View.wordWrap())
        option.features |= QStyleOptionViewItem::WrapText;
    option.rect = QRect(QPoint(0, 0), cell);
    for (int row = 0; row < model->rowCount(View.rootIndex()); ++row) {
        const QModelIndex index = model->index(row, 0, View.rootIndex());
        const QSize needed = View.itemDelegateForIndex(index)->sizeHint(option, index);
        if (needed.width() > cell.width() || needed.height() > cell.height())
            cut << QStringLiteral("\"%1\" needs %2x%3 of %4x%5")
                       .arg(index.data().toString())
                       .arg(needed.width())
                       .arg(needed.height())
                       .arg(cell.width())
                       .arg(cell.height());
    }
    return cut;
}

// The colour most pixels of Area in Image have: the background behind a text.
inline QColor DominantColor(const QImage& Image, const QRect& Area) {
    std::map<QRgb, int> counts;
    const QRect area = Area & Image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[Image.pixel(x, y) | 0xFF000000u];
    QRgb best = 0;
    int most = -1;
    for (const auto& [colour, count] : counts)
        if (count > most)
            best = colour, most = count;
    return QColor::fromRgb(best);
}

// The labels of Root whose text does not stand out from what is painted behind it: less than
// 4.5 times the contrast, the least that reads. Each is named with the colours found.
// Disabled labels are left out.
inline QStringList HardToReadLabels(QWidget& Root) {
    QStringList hard;
    const QImage picture = Root.grab().toImage();
    const qreal ratio = picture.devicePixelRatio();
    for (const QLabel* label : Root.findChildren<QLabel*>()) {
        // Greyed texts of disabled controls are meant to recede.
        if (!label->isVisibleTo(&Root) || !label->isEnabled() || label->text().isEmpty())
            continue;
        const bool link = label->text().contains(QLatin1String("<a "));
        const QColor text = label->palette().color(link ? QPalette::Link : label->foregroundRole());
        const QRect area(label->mapTo(&Root, QPoint(0, 0)) * ratio, label->size() * ratio);
        const QColor behind = DominantColor(picture, area);
        const double contrast = GXContrastRatio(text.rgb() & 0xFFFFFF, behind.rgb() & 0xFFFFFF);
        if (contrast < 4.5)
            hard << QStringLiteral("\"%1\" in %2 on %3 (contrast %4)")
                        .arg(label->text(), text.name(), behind.name())
                        .arg(contrast, 0, 'f', 2);
    }
    return hard;
}
