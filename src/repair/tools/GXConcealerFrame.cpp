/*
 * Builds the concealer's part of the brush options panel. A colour row holding a swatch, a note
 * and an Auto check box goes into the inherited column, and a mode label with three radio buttons
 * follows at its end. Localize fills the texts from numbered local strings with English fallbacks.
 * SetOptionsShown lets the base class switch its own controls first, then toggles between the
 * compact and the full set.
 */
#include "repair/tools/GXConcealerFrame.h"

#include "app/GXLocalText.h"
#include "app/GXPaintBox.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

TGXConcealerFrame::TGXConcealerFrame()
    : TGXBrushFrame(2004, "Concealer"), ColorPanel(new QWidget(this)),
      ColorPaintBox(new TGXPaintBox(ColorPanel)), ColorNoteLabel(new QLabel(ColorPanel)),
      AutoColorCheckBox(new QCheckBox(ColorPanel)), ModeLabel(new QLabel(this)),
      NormalModeRadioButton(new QRadioButton(this)), ColorModeRadioButton(new QRadioButton(this)),
      LuminosityModeRadioButton(new QRadioButton(this)) {
    setObjectName(QStringLiteral("ConcealerFrame"));
    // The swatch keeps a fixed 50 by 50 size so the note beside it takes the stretch of the row.
    ColorPaintBox->setFixedSize(50, 50);
    ColorNoteLabel->setWordWrap(true);
    auto* colour = new QHBoxLayout(ColorPanel);
    colour->setContentsMargins(0, 0, 0, 0);
    colour->addWidget(ColorPaintBox);
    colour->addWidget(ColorNoteLabel, 1);
    colour->addWidget(AutoColorCheckBox);
    // The colour row is inserted at position 2 of the inherited column rather than appended, so it
    // sits among the brush's own controls.
    Column()->insertWidget(2, ColorPanel);
    // Normal starts checked, matching the tool's default mode 0.
    NormalModeRadioButton->setChecked(true);
    for (QWidget* widget :
         {static_cast<QWidget*>(ModeLabel), static_cast<QWidget*>(NormalModeRadioButton),
          static_cast<QWidget*>(ColorModeRadioButton),
          static_cast<QWidget*>(LuminosityModeRadioButton)})
        Column()->addWidget(widget);
    // The widgets are all created as children of this frame or its panel, so Qt deletes them with
    // the frame.
    FinishLayout(2);
}

void TGXConcealerFrame::Localize() {
    TGXBrushFrame::Localize();
    ColorNoteLabel->setText(LocalPlainText(2023, "Double-click to choose the color"));
    AutoColorCheckBox->setText(LocalPlainText(562, "Auto"));
    // The colon is appended after the lookup, so it is not part of the localized text.
    ModeLabel->setText(LocalPlainText(2010, "Mode") + QLatin1Char(':'));
    NormalModeRadioButton->setText(LocalPlainText(2011, "Normal"));
    ColorModeRadioButton->setText(LocalPlainText(2012, "Color"));
    LuminosityModeRadioButton->setText(LocalPlainText(2013, "Luminosity"));
}

void TGXConcealerFrame::SetOptionsShown(bool Value) {
    // The base class goes first so its controls are switched before the concealer's.
    TGXBrushFrame::SetOptionsShown(Value);
    // Compact: the swatch with its note; full: the swatch with Auto, and the modes.
    ColorNoteLabel->setVisible(!Value);
    AutoColorCheckBox->setVisible(Value);
    for (QWidget* widget :
         {static_cast<QWidget*>(ModeLabel), static_cast<QWidget*>(NormalModeRadioButton),
          static_cast<QWidget*>(ColorModeRadioButton),
          static_cast<QWidget*>(LuminosityModeRadioButton)})
        widget->setVisible(Value);
}
