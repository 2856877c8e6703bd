/*
 * Builds the scratch eraser's options panel as one column: a bold title, a size label and slider,
 * a background-noise label and slider, and three check boxes. Only the title and check-box texts
 * are set in Localize, while the tool's UpdateControls writes the two labels with their current
 * numbers. The tool reads the check boxes' states in its constructor, so the states set here
 * become its starting settings.
 */
#include "repair/tools/GXScratchEraserFrame.h"

#include "app/GXLocalText.h"

#include <QCheckBox>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

TGXScratchEraserFrame::TGXScratchEraserFrame()
    : TitleLabel(new QLabel(this)), SizeLabel(new QLabel(this)),
      SizeTrackBar(new QSlider(Qt::Horizontal, this)), BackgroundNoiseLabel(new QLabel(this)),
      BackgroundNoiseTrackBar(new QSlider(Qt::Horizontal, this)),
      TrialModeCheckBox(new QCheckBox(this)), CumulativeEffectCheckBox(new QCheckBox(this)),
      OnlyShowCheckBox(new QCheckBox(this)) {
    setObjectName(QStringLiteral("ScratchEraserFrame"));
    QFont bold = TitleLabel->font();
    bold.setBold(true);
    TitleLabel->setFont(bold);
    SizeTrackBar->setTickPosition(QSlider::TicksBelow);
    BackgroundNoiseTrackBar->setTickPosition(QSlider::TicksBelow);
    // Ticks every 10 over 0 to 100; the size slider's range is left to the tool, which attaches
    // it.
    BackgroundNoiseTrackBar->setRange(0, 100);
    BackgroundNoiseTrackBar->setTickInterval(10);
    // Starts checked, so the tool begins with Cumulative Effect on; both boxes stay hidden but
    // still work through scripts.
    CumulativeEffectCheckBox->setChecked(true);
    CumulativeEffectCheckBox->setVisible(false);
    OnlyShowCheckBox->setVisible(false);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    // The list's order is the top-to-bottom order on screen.
    for (QWidget* widget :
         {static_cast<QWidget*>(TitleLabel), static_cast<QWidget*>(SizeLabel),
          static_cast<QWidget*>(SizeTrackBar), static_cast<QWidget*>(BackgroundNoiseLabel),
          static_cast<QWidget*>(BackgroundNoiseTrackBar), static_cast<QWidget*>(TrialModeCheckBox),
          static_cast<QWidget*>(CumulativeEffectCheckBox), static_cast<QWidget*>(OnlyShowCheckBox)})
        column->addWidget(widget);
    // The stretch keeps the widgets packed at the top when the panel is taller than they need.
    column->addStretch();
}

void TGXScratchEraserFrame::Localize() {
    TitleLabel->setText(LocalPlainText(2050, "Scratch Eraser"));
    TrialModeCheckBox->setText(LocalPlainText(2032, "Trial Mode"));
    // The two hidden boxes get fixed texts rather than looked-up ones.
    CumulativeEffectCheckBox->setText(QStringLiteral("Cumulative Effect"));
    OnlyShowCheckBox->setText(QStringLiteral("Only Show"));
}
