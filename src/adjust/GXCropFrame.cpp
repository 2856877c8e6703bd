/*
 * Builds the crop panel: a bold title and a wrapped description, then a grid with the proportion
 * list and the width and height spin boxes, and OK and Cancel pushed to the right below. The
 * proportion list's first two items, free and the picture's own, get their texts only in Localize;
 * the fixed ratios are labelled with their numbers when they are built. The widgets are public, so
 * the crop tool connects to them and reads them directly.
 */
#include "adjust/GXCropFrame.h"

#include "app/GXLocalText.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSize>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Landscape first, each followed by its portrait form.
const QSize kRatios[] = {{1, 1}, {3, 2}, {2, 3}, {4, 3}, {3, 4}, {5, 4}, {4, 5}, {16, 9}, {9, 16}};

} // namespace

TGXCropFrame::TGXCropFrame()
    : TitleLabel(new QLabel(this)), DescriptionLabel(new QLabel(this)),
      RatioLabel(new QLabel(this)), RatioBox(new QComboBox(this)), WidthLabel(new QLabel(this)),
      WidthEdit(new QSpinBox(this)), HeightLabel(new QLabel(this)), HeightEdit(new QSpinBox(this)),
      CropButton(new QPushButton(this)), CancelButton(new QPushButton(this)) {
    setObjectName(QStringLiteral("CropFrame"));
    QFont bold = TitleLabel->font();
    bold.setBold(true);
    TitleLabel->setFont(bold);
    DescriptionLabel->setWordWrap(true);
    // Items 0 and 1 start without text and Localize fills them in by index, so they must stay the
    // first two.
    RatioBox->addItem(QString(), QSize(0, 0));
    RatioBox->addItem(QString(), QSize(-1, -1));
    for (const QSize& ratio : kRatios)
        RatioBox->addItem(QStringLiteral("%1:%2").arg(ratio.width()).arg(ratio.height()), ratio);
    // Without keyboard tracking, valueChanged comes only when a typed number is committed. Typing
    // 120 therefore does not resize the rectangle to 1 and then 12 on the way.
    for (QSpinBox* edit : {WidthEdit, HeightEdit}) {
        edit->setRange(0, 65535);
        edit->setKeyboardTracking(false);
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->addWidget(TitleLabel);
    column->addWidget(DescriptionLabel);
    auto* grid = new QGridLayout;
    grid->addWidget(RatioLabel, 0, 0);
    grid->addWidget(RatioBox, 0, 1);
    grid->addWidget(WidthLabel, 1, 0);
    grid->addWidget(WidthEdit, 1, 1);
    grid->addWidget(HeightLabel, 2, 0);
    grid->addWidget(HeightEdit, 2, 1);
    column->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CropButton);
    buttons->addWidget(CancelButton);
    column->addLayout(buttons);
    column->addStretch();
}

void TGXCropFrame::Localize() {
    TitleLabel->setText(LocalPlainText(135, "Crop"));
    DescriptionLabel->setText(LocalPlainText(
        2029, "Drag across the picture to select the area to keep, adjust the frame with its "
              "handles, then click OK."));
    RatioLabel->setText(LocalPlainText(1457, "Proportions:"));
    RatioBox->setItemText(0, LocalPlainText(1458, "Free"));
    RatioBox->setItemText(1, LocalPlainText(1459, "Original"));
    WidthLabel->setText(LocalPlainText(1460, "Width:"));
    HeightLabel->setText(LocalPlainText(1461, "Height:"));
    // Puts a space between the number and the unit, as in "120 px".
    const QString pixels = QLatin1Char(' ') + LocalPlainText(1464, "px");
    WidthEdit->setSuffix(pixels);
    HeightEdit->setSuffix(pixels);
    CropButton->setText(LocalPlainText(1, "OK"));
    CancelButton->setText(LocalPlainText(2, "Cancel"));
}
