/*
 * Builds the brightness and contrast panel: a bold title, the Auto Correction button, two labelled
 * slider rows running from -127 to 127, an OK and Cancel panel, and a button that shows or hides
 * the options. Every slider change, including each step of a drag, refreshes the numbers beside
 * the sliders through ShowNumbers. SetOptionsShown hides or shows the labels, slider rows and OK
 * panel together and switches the toggle's icon and text. Localize sets every text and then
 * applies SetOptionsShown again, so the toggle's text follows the language too. The widgets are
 * public so that the owning tool can connect to them and set their values.
 */
#include "adjust/GXBrightnessContrastFrame.h"

#include "app/GXGlyph.h"
#include "app/GXLocalText.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// A slider with its value on its right (on its left in a right-to-left language).
QWidget* SliderRow(QWidget* Parent, QSlider*& Slider, QLabel*& Number) {
    // The row belongs to Parent, and the slider and label belong to the row, so Qt's parent
    // ownership deletes all three together.
    auto* row = new QWidget(Parent);
    Slider = new QSlider(Qt::Horizontal, row);
    Number = new QLabel(row);
    Number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // As wide as the widest value, so the slider keeps its length while it is dragged.
    const QFontMetrics metrics(Number->font());
    // The minimum width comes from the wider of "-127" and "127" in the label's own font.
    Number->setMinimumWidth(std::max(metrics.horizontalAdvance(QStringLiteral("-127")),
                                     metrics.horizontalAdvance(QStringLiteral("127"))));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Stretch factor 1 gives the slider all the spare width.
    layout->addWidget(Slider, 1);
    layout->addWidget(Number);
    return row;
}

} // namespace

// OkButton and CancelButton take OkPanel as their parent. This works only because OkPanel is
// declared, and so constructed, before them in the header.
TGXBrightnessContrastFrame::TGXBrightnessContrastFrame()
    : TitleLabel(new QLabel(this)), AutoCorrectionButton(new QPushButton(this)),
      BrightnessLabel(new QLabel(this)), ContrastLabel(new QLabel(this)),
      OkPanel(new QWidget(this)), OkButton(new QPushButton(OkPanel)),
      CancelButton(new QPushButton(OkPanel)), ShowOptions(new QToolButton(this)) {
    // SliderRow fills the slider and label pointers through its reference parameters.
    FBrightnessRow = SliderRow(this, BrightnessTrackBar, BrightnessValueLabel);
    FContrastRow = SliderRow(this, ContrastTrackBar, ContrastValueLabel);
    setObjectName(QStringLiteral("BrightnessContrastFrame"));
    QFont bold = TitleLabel->font();
    bold.setBold(true);
    TitleLabel->setFont(bold);
    for (QSlider* slider : {BrightnessTrackBar, ContrastTrackBar}) {
        // This is the same -127..127 range the tool clamps its values to.
        slider->setRange(-127, 127);
        // With a tick every 16 steps, there are about 16 ticks over the 254-step range.
        slider->setTickInterval(16);
        slider->setTickPosition(QSlider::TicksBelow);
        // Every value on the way while the slider is dragged.
        connect(slider, &QSlider::valueChanged, this, &TGXBrightnessContrastFrame::ShowNumbers);
    }
    // The sliders start at 0, which lies inside the new range, so the numbers show 0 from the
    // start.
    ShowNumbers();
    ShowOptions->setObjectName(QStringLiteral("ShowOptions"));
    ShowOptions->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ShowOptions->setAutoRaise(true);
    auto* buttons = new QHBoxLayout(OkPanel);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    // Widgets are added from top to bottom in this order.
    for (QWidget* widget :
         {static_cast<QWidget*>(TitleLabel), static_cast<QWidget*>(AutoCorrectionButton),
          static_cast<QWidget*>(BrightnessLabel), FBrightnessRow,
          static_cast<QWidget*>(ContrastLabel), FContrastRow, OkPanel,
          static_cast<QWidget*>(ShowOptions)})
        column->addWidget(widget);
    // The trailing stretch keeps the column packed at the top.
    column->addStretch();
    // The panel starts with the options hidden, and this call also sets the toggle's first icon
    // and text.
    SetOptionsShown(false);
}

void TGXBrightnessContrastFrame::SetOptionsShown(bool Value) {
    // The state is kept so that Localize can set the toggle's text again in a new language.
    FOptionsShown = Value;
    for (QWidget* widget : {static_cast<QWidget*>(BrightnessLabel), FBrightnessRow,
                            static_cast<QWidget*>(ContrastLabel), FContrastRow, OkPanel})
        widget->setVisible(Value);
    ShowOptions->setIcon(
        GXGlyphIcon(Value ? QStringLiteral("HideOptions") : QStringLiteral("ShowOptions")));
    ShowOptions->setText(Value ? LocalPlainText(2020, "Hide Options")
                               : LocalPlainText(2019, "Show More Options"));
}

void TGXBrightnessContrastFrame::ShowNumbers() {
    // ShowNumbers reads the sliders themselves, so the numbers stay right even when the values
    // were set with the sliders' signals blocked.
    BrightnessValueLabel->setText(QString::number(BrightnessTrackBar->value()));
    ContrastValueLabel->setText(QString::number(ContrastTrackBar->value()));
}

void TGXBrightnessContrastFrame::Localize() {
    TitleLabel->setText(LocalPlainText(2021, "Brightness && Contrast"));
    AutoCorrectionButton->setText(LocalText(2022, "&Auto Correction"));
    BrightnessLabel->setText(LocalPlainText(550, "Brightness") + QLatin1Char(':'));
    ContrastLabel->setText(LocalPlainText(558, "Contrast") + QLatin1Char(':'));
    OkButton->setText(LocalPlainText(1, "OK"));
    CancelButton->setText(LocalPlainText(2, "Cancel"));
    // Applies the current state again so that the toggle's text is translated as well.
    SetOptionsShown(FOptionsShown);
}
