/*
 * Builds the resize panel as one column: a bold title, the "New Size" label, a grid of width and
 * height labels with their spin boxes, the proportions check box, OK and Cancel aligned right, and
 * the demo link. Localize fills in all the texts, adding a colon after the field labels.
 */
#include "adjust/GXResizeFrame.h"

#include "app/GXLocalText.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

TGXResizeFrame::TGXResizeFrame()
    : TitleLabel(new QLabel(this)), NewSizeLabel(new QLabel(this)), WidthLabel(new QLabel(this)),
      WidthEdit(new QSpinBox(this)), HeightLabel(new QLabel(this)), HeightEdit(new QSpinBox(this)),
      ConstrainProportionsCheckBox(new QCheckBox(this)), OkButton(new QPushButton(this)),
      CancelButton(new QPushButton(this)), DemoLink(GXCreateDemoLink(this)) {
    setObjectName(QStringLiteral("ResizeFrame"));
    QFont bold = TitleLabel->font();
    bold.setBold(true);
    TitleLabel->setFont(bold);
    for (QSpinBox* edit : {WidthEdit, HeightEdit}) {
        // Each side accepts 1 to 32767; it shows 1 until the tool writes the real size in.
        edit->setRange(1, 32767);
        edit->setValue(1);
        // Every keystroke counts, as the user types a size.
        edit->setKeyboardTracking(true);
        // The spin box takes the typed value before its line edit reports Return.
        if (auto* line = edit->findChild<QLineEdit*>())
            connect(line, &QLineEdit::returnPressed, this, &TGXResizeFrame::SizeEntered);
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->addWidget(TitleLabel);
    column->addWidget(NewSizeLabel);
    auto* size = new QGridLayout;
    size->addWidget(WidthLabel, 0, 0);
    size->addWidget(WidthEdit, 0, 1);
    size->addWidget(HeightLabel, 1, 0);
    size->addWidget(HeightEdit, 1, 1);
    column->addLayout(size);
    column->addWidget(ConstrainProportionsCheckBox);
    auto* buttons = new QHBoxLayout;
    // The stretch before the buttons pushes OK and Cancel to the right.
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    column->addLayout(buttons);
    column->addWidget(DemoLink, 0, Qt::AlignLeft);
    // The trailing stretch keeps the widgets at the top when the panel is taller than they need.
    column->addStretch();
}

void TGXResizeFrame::Localize() {
    TitleLabel->setText(LocalPlainText(108, "Resize"));
    NewSizeLabel->setText(LocalPlainText(2027, "New Size") + QLatin1Char(':'));
    WidthLabel->setText(LocalPlainText(505, "Width") + QLatin1Char(':'));
    HeightLabel->setText(LocalPlainText(506, "Height") + QLatin1Char(':'));
    ConstrainProportionsCheckBox->setText(LocalPlainText(2028, "Constrain Proportions"));
    OkButton->setText(LocalPlainText(1, "OK"));
    CancelButton->setText(LocalPlainText(2, "Cancel"));
    DemoLink->setText(LocalPlainText(1067, "Watch a demonstration"));
}
