/*
 * Builds the rotation panel's widgets, lays them out in one column and fills in their localized
 * texts. The preview thumbnail, its four radio buttons and RotateButton are children of
 * PreviewControl, so showing or hiding that one widget shows or hides the whole group.
 * SetOptionsShown switches between that group and the four direct buttons, and sets the
 * ShowOptions button's icon and text to match. The constructor ends with the options hidden, and
 * Localize calls SetOptionsShown again so the toggle's caption follows the language. The angle
 * field counts degrees and the slider counts steps of kGXStraightenStep over the same limits.
 */
#include "adjust/GXRotateFrame.h"

#include "adjust/core/GXStraighten.h"
#include "app/GXGlyph.h"
#include "app/GXLocalText.h"
#include "app/GXPaintBox.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

// Every widget gets a parent, so Qt deletes it with the frame. ThumbnailView and the radio buttons
// take PreviewControl as their parent. That works because PreviewControl is declared, and so
// initialized, before them.
TGXRotateFrame::TGXRotateFrame()
    : TitleLabel(new QLabel(this)), PreviewControl(new QWidget(this)),
      ThumbnailView(new TGXPaintBox(PreviewControl)),
      RotateRightRadioButton(new QRadioButton(PreviewControl)),
      RotateLeftRadioButton(new QRadioButton(PreviewControl)),
      FlipHorizontalRadioButton(new QRadioButton(PreviewControl)),
      FlipVerticalRadioButton(new QRadioButton(PreviewControl)),
      RotateButton(new QPushButton(PreviewControl)), RotateRightButton(new QPushButton(this)),
      RotateLeftButton(new QPushButton(this)), FlipHorizontalButton(new QPushButton(this)),
      FlipVerticalButton(new QPushButton(this)), ShowOptions(new QToolButton(this)),
      DemoLink(GXCreateDemoLink(this)), StraightenLabel(new QLabel(this)),
      AngleEdit(new QDoubleSpinBox(this)), AngleSlider(new QSlider(Qt::Horizontal, this)),
      HorizonButton(new QPushButton(this)), KeepProportionsCheckBox(new QCheckBox(this)),
      FillCornersCheckBox(new QCheckBox(this)), StraightenButton(new QPushButton(this)),
      ResetAngleButton(new QPushButton(this)) {
    setObjectName(QStringLiteral("RotateFrame"));
    QFont bold = TitleLabel->font();
    bold.setBold(true);
    TitleLabel->setFont(bold);
    ThumbnailView->setFixedSize(kViewWidth, kViewHeight);
    // One radio button starts checked, so the tool's ChosenOperation has an operation even before
    // any settings are loaded.
    RotateRightRadioButton->setChecked(true);
    RotateRightButton->setIcon(GXGlyphIcon(QStringLiteral("RotateRight")));
    RotateLeftButton->setIcon(GXGlyphIcon(QStringLiteral("RotateLeft")));
    FlipHorizontalButton->setIcon(GXGlyphIcon(QStringLiteral("FlipHorizontal")));
    FlipVerticalButton->setIcon(GXGlyphIcon(QStringLiteral("FlipVertical")));
    ShowOptions->setObjectName(QStringLiteral("ShowOptions"));
    ShowOptions->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ShowOptions->setAutoRaise(true);
    auto* preview = new QVBoxLayout(PreviewControl);
    preview->setContentsMargins(0, 0, 0, 0);
    preview->addWidget(ThumbnailView, 0, Qt::AlignHCenter);
    // The order of this list is the top-to-bottom order of the preview group.
    for (QWidget* widget :
         {static_cast<QWidget*>(RotateRightRadioButton),
          static_cast<QWidget*>(RotateLeftRadioButton),
          static_cast<QWidget*>(FlipHorizontalRadioButton),
          static_cast<QWidget*>(FlipVerticalRadioButton), static_cast<QWidget*>(RotateButton)})
        preview->addWidget(widget);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    for (QWidget* widget :
         {static_cast<QWidget*>(TitleLabel), PreviewControl,
          static_cast<QWidget*>(RotateRightButton), static_cast<QWidget*>(RotateLeftButton),
          static_cast<QWidget*>(FlipHorizontalButton), static_cast<QWidget*>(FlipVerticalButton),
          static_cast<QWidget*>(ShowOptions)})
        column->addWidget(widget);
    StraightenLabel->setFont(bold);
    // The field takes at most kGXMaxStraightenAngle either way, the same limit the tool's SetAngle
    // clamps to.
    AngleEdit->setRange(-kGXMaxStraightenAngle, kGXMaxStraightenAngle);
    AngleEdit->setDecimals(1);
    AngleEdit->setSingleStep(kGXStraightenStep);
    AngleEdit->setSuffix(QStringLiteral("\u00B0"));
    // With keyboard tracking off, valueChanged fires only when the entry is confirmed or loses
    // focus. Each typed digit therefore does not become a separate angle, repaint and recorded
    // script line.
    AngleEdit->setKeyboardTracking(false);
    // The slider's range is the angle limit in steps. For example, a 45° limit with 0.1° steps
    // gives -450..450.
    const int tenths = static_cast<int>(kGXMaxStraightenAngle / kGXStraightenStep);
    AngleSlider->setRange(-tenths, tenths);
    // A page step of ten slider steps moves the angle by ten times kGXStraightenStep.
    AngleSlider->setPageStep(10);
    HorizonButton->setCheckable(true);
    // One row for the title, the field and the slider: the options face must still fit a
    // laptop's panel without scrolling.
    auto* angle = new QHBoxLayout;
    angle->addWidget(StraightenLabel);
    angle->addWidget(AngleEdit);
    angle->addWidget(AngleSlider, 1);
    column->addLayout(angle);
    column->addWidget(HorizonButton);
    column->addWidget(KeepProportionsCheckBox);
    column->addWidget(FillCornersCheckBox);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(StraightenButton, 1);
    buttons->addWidget(ResetAngleButton);
    column->addLayout(buttons);
    column->addWidget(DemoLink, 0, Qt::AlignLeft);
    column->addStretch();
    // Starts on the short face: the four direct buttons are visible and the preview group is
    // hidden.
    SetOptionsShown(false);
}

// The preview group and the four direct buttons are never shown together. Each call also rewrites
// the toggle's icon and its localized caption.
void TGXRotateFrame::SetOptionsShown(bool Value) {
    FOptionsShown = Value;
    PreviewControl->setVisible(Value);
    for (QPushButton* button :
         {RotateRightButton, RotateLeftButton, FlipHorizontalButton, FlipVerticalButton})
        button->setVisible(!Value);
    ShowOptions->setIcon(
        GXGlyphIcon(Value ? QStringLiteral("HideOptions") : QStringLiteral("ShowOptions")));
    ShowOptions->setText(Value ? LocalPlainText(2020, "Hide Options")
                               : LocalPlainText(2019, "Show More Options"));
}

// Each direct button and its matching radio button share one translated caption.
void TGXRotateFrame::Localize() {
    TitleLabel->setText(LocalPlainText(2024, "Rotation && Flip"));
    DemoLink->setText(LocalPlainText(1067, "Watch a demonstration"));
    const QString right = LocalPlainText(2025, "Rotate Right");
    const QString left = LocalPlainText(2026, "Rotate Left");
    const QString horizontal = LocalPlainText(2110, "Flip Horizontal");
    const QString vertical = LocalPlainText(2109, "Flip Vertical");
    RotateRightButton->setText(right);
    RotateRightRadioButton->setText(right);
    RotateLeftButton->setText(left);
    RotateLeftRadioButton->setText(left);
    FlipHorizontalButton->setText(horizontal);
    FlipHorizontalRadioButton->setText(horizontal);
    FlipVerticalButton->setText(vertical);
    FlipVerticalRadioButton->setText(vertical);
    // RotateButton copies the caption of the checked radio button, so it reads like the operation
    // it will carry out. The tool updates it again whenever another radio button is checked.
    for (QRadioButton* radio : {RotateLeftRadioButton, RotateRightRadioButton,
                                FlipHorizontalRadioButton, FlipVerticalRadioButton})
        if (radio->isChecked())
            RotateButton->setText(radio->text());
    StraightenLabel->setText(LocalPlainText(1450, "Straighten"));
    const QString angleName = LocalPlainText(1451, "Straightening angle");
    AngleEdit->setToolTip(angleName);
    AngleSlider->setToolTip(angleName);
    HorizonButton->setText(LocalPlainText(1452, "Draw Along the Horizon"));
    HorizonButton->setToolTip(LocalPlainText(
        1462, "Drag along something in the picture that should be level or upright."));
    KeepProportionsCheckBox->setText(LocalPlainText(1465, "Keep the picture's proportions"));
    FillCornersCheckBox->setText(LocalPlainText(1453, "Keep the canvas and fill the corners"));
    StraightenButton->setText(LocalPlainText(1454, "Straighten Picture"));
    ResetAngleButton->setText(LocalPlainText(1463, "Reset"));
    // Runs again so that the toggle's "Show More Options" or "Hide Options" caption is translated
    // for the current state.
    SetOptionsShown(FOptionsShown);
}
