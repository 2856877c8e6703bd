#include "adjust/GXCropFrame.h"

#include "app/GXLocalText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TGXCropFrame::TGXCropFrame()
    : TitleLabel(new QLabel(this)), DescriptionLabel(new QLabel(this)),
      CropButton(new QPushButton(this)), CancelButton(new QPushButton(this)) {
    setObjectName(QStringLiteral("CropFrame"));
    QFont bold = TitleLabel->font();
    bold.setBold(true);
    TitleLabel->setFont(bold);
    DescriptionLabel->setWordWrap(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->addWidget(TitleLabel);
    column->addWidget(DescriptionLabel);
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
    CropButton->setText(LocalPlainText(1, "OK"));
    CancelButton->setText(LocalPlainText(2, "Cancel"));
}
