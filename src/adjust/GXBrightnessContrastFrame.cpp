#include "adjust/GXBrightnessContrastFrame.h"

#include "app/GXLocalText.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

TGXBrightnessContrastFrame::TGXBrightnessContrastFrame()
    : TitleLabel(new QLabel(this)), AutoCorrectionButton(new QPushButton(this)),
      BrightnessLabel(new QLabel(this)), BrightnessTrackBar(new QSlider(Qt::Horizontal, this)),
      ContrastLabel(new QLabel(this)), ContrastTrackBar(new QSlider(Qt::Horizontal, this)),
      OkPanel(new QWidget(this)), OkButton(new QPushButton(OkPanel)),
      CancelButton(new QPushButton(OkPanel)), ShowOptions(new QToolButton(this)) {
    setObjectName(QStringLiteral("BrightnessContrastFrame"));
    QFont bold = TitleLabel->font();
    bold.setBold(true);
    TitleLabel->setFont(bold);
    for (QSlider* slider : {BrightnessTrackBar, ContrastTrackBar}) {
        slider->setRange(-127, 127);
        slider->setTickInterval(16);
        slider->setTickPosition(QSlider::TicksBelow);
    }
    ShowOptions->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ShowOptions->setAutoRaise(true);
    auto* buttons = new QHBoxLayout(OkPanel);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    for (QWidget* widget :
         {static_cast<QWidget*>(TitleLabel), static_cast<QWidget*>(AutoCorrectionButton),
          static_cast<QWidget*>(BrightnessLabel), static_cast<QWidget*>(BrightnessTrackBar),
          static_cast<QWidget*>(ContrastLabel), static_cast<QWidget*>(ContrastTrackBar), OkPanel,
          static_cast<QWidget*>(ShowOptions)})
        column->addWidget(widget);
    column->addStretch();
    SetOptionsShown(false);
}

void TGXBrightnessContrastFrame::SetOptionsShown(bool Value) {
    FOptionsShown = Value;
    for (QWidget* widget :
         {static_cast<QWidget*>(BrightnessLabel), static_cast<QWidget*>(BrightnessTrackBar),
          static_cast<QWidget*>(ContrastLabel), static_cast<QWidget*>(ContrastTrackBar), OkPanel})
        widget->setVisible(Value);
    ShowOptions->setIcon(QIcon(Value ? QStringLiteral(":/glyphs/HideOptions.svg")
                                     : QStringLiteral(":/glyphs/ShowOptions.svg")));
    ShowOptions->setText(Value ? LocalPlainText(2020, "Hide Options")
                               : LocalPlainText(2019, "Show More Options"));
}

void TGXBrightnessContrastFrame::Localize() {
    TitleLabel->setText(LocalPlainText(2021, "Brightness && Contrast"));
    AutoCorrectionButton->setText(LocalText(2022, "&Auto Correction"));
    BrightnessLabel->setText(LocalPlainText(550, "Brightness") + QLatin1Char(':'));
    ContrastLabel->setText(LocalPlainText(558, "Contrast") + QLatin1Char(':'));
    OkButton->setText(LocalPlainText(1, "OK"));
    CancelButton->setText(LocalPlainText(2, "Cancel"));
    SetOptionsShown(FOptionsShown);
}
