/*
 * Builds the region repair panel once: a bold title, two radio buttons for the marking mode with
 * the brush checked, the size slider, a wrapped hint, Repair and Clear side by side, and a
 * progress label and bar that stay hidden until a repair runs. The constructor sets no text, so
 * the panel shows no words until Localize runs.
 */
#include "repair/tools/GXRegionRepairFrame.h"

#include "app/GXLocalText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

// Each widget has the frame as its Qt parent, so the frame deletes them; the layouts only place
// them.
TGXRegionRepairFrame::TGXRegionRepairFrame()
    : TitleLabel(new QLabel(this)), BrushRadio(new QRadioButton(this)),
      LassoRadio(new QRadioButton(this)), SizeLabel(new QLabel(this)),
      SizeTrackBar(new QSlider(Qt::Horizontal, this)), HintLabel(new QLabel(this)),
      RepairButton(new QPushButton(this)), ClearButton(new QPushButton(this)),
      ProgressLabel(new QLabel(this)), ProgressBar(new QProgressBar(this)) {
    setObjectName(QStringLiteral("RegionRepairFrame"));
    QFont bold = TitleLabel->font();
    bold.setBold(true);
    TitleLabel->setFont(bold);
    // The radios share a parent, so Qt's auto-exclusivity unchecks one whenever the other is
    // picked.
    BrushRadio->setChecked(true);
    SizeTrackBar->setTickPosition(QSlider::TicksBelow);
    HintLabel->setWordWrap(true);
    // The engine tells nothing of how far it has come: the bar only shows that it works.
    ProgressBar->setRange(0, 0);
    ProgressBar->setTextVisible(false);
    ProgressLabel->setWordWrap(true);
    ProgressLabel->setVisible(false);
    ProgressBar->setVisible(false);
    // Repair and Clear sit left in their row; the stretch takes the spare width.
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(RepairButton);
    buttons->addWidget(ClearButton);
    buttons->addStretch();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    for (QWidget* widget : {static_cast<QWidget*>(TitleLabel), static_cast<QWidget*>(BrushRadio),
                            static_cast<QWidget*>(LassoRadio), static_cast<QWidget*>(SizeLabel),
                            static_cast<QWidget*>(SizeTrackBar), static_cast<QWidget*>(HintLabel)})
        column->addWidget(widget);
    column->addLayout(buttons);
    column->addWidget(ProgressLabel);
    column->addWidget(ProgressBar);
    // The widgets stack top to bottom in the order added; the final stretch keeps them at the top
    // of a taller panel.
    column->addStretch();
}

void TGXRegionRepairFrame::Localize() {
    TitleLabel->setText(LocalPlainText(1400, "Region Repair"));
    BrushRadio->setText(LocalPlainText(1401, "Paint with a brush"));
    LassoRadio->setText(LocalPlainText(1402, "Draw a loop around it"));
    HintLabel->setText(LocalPlainText(
        1405, "Mark what should go, then click Repair or press Enter. Ctrl or the right button "
              "takes marks away."));
    RepairButton->setText(LocalPlainText(1403, "Repair"));
    ClearButton->setText(LocalPlainText(1404, "Clear"));
    ProgressLabel->setText(LocalPlainText(1406, "Repairing... Esc cancels."));
}
