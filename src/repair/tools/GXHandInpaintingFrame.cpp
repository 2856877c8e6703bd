/*
 * Builds the options panel for hand inpainting: a bold title, a size label and slider, a magnifier
 * with Cancel below it, Long Defect, the Adjustment box with a hidden anti-aliasing box, and a
 * grid of eight checkable orientation buttons plus Auto. The constructor creates every widget with
 * its panel as parent and then lays them out. Localize sets every visible text and can run again
 * whenever the language changes. The frame connects no signals itself.
 */
#include "repair/tools/GXHandInpaintingFrame.h"

#include "app/GXGlyph.h"
#include "app/GXLocalText.h"
#include "repair/tools/GXMagnifierBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The glyph of each orientation: the turn (north, east, south, west) and whether mirrored.
constexpr std::array<const char*, 8> kGlyphs = {
    "ReflectionNorth", "ReflectionNorthReflex", "ReflectionEast", "ReflectionEastReflex",
    "ReflectionSouth", "ReflectionSouthReflex", "ReflectionWest", "ReflectionWestReflex"};
// Their tips, by orientation.
constexpr std::array<int, 8> kHints = {1055, 1056, 1057, 1058, 1059, 1060, 1061, 1062};
// English fallbacks for the tips. Each is passed to LocalPlainText together with the kHints entry
// at the same index, so index k describes the same orientation as kGlyphs[k] and
// kReflectionNames[k].
constexpr std::array<const char*, 8> kHintDefaults = {"As it is",
                                                      "Mirrored left to right",
                                                      "Quarter turn",
                                                      "Turned and mirrored",
                                                      "Half turn",
                                                      "Mirrored top to bottom",
                                                      "Turned the other way and mirrored",
                                                      "Three-quarter turn"};

} // namespace

// Members are initialised in the header's declaration order, not the order written here. Each
// panel comes before the children it parents, so ImagePanel already exists when TargetImage and
// CancelButton are made.
TGXHandInpaintingFrame::TGXHandInpaintingFrame()
    : TitleLabel(new QLabel(this)), SizeLabel(new QLabel(this)),
      SizeTrackBar(new QSlider(Qt::Horizontal, this)), ImagePanel(new QWidget(this)),
      TargetImage(new TGXMagnifierBox(ImagePanel)), CancelButton(new QPushButton(ImagePanel)),
      OptionsPanel(new QWidget(this)), LongDefectCheckBox(new QCheckBox(OptionsPanel)),
      AdjustmentPanel(new QWidget(this)), AdjustmentCheckBox(new QCheckBox(AdjustmentPanel)),
      AntiAliasingCheckBox(new QCheckBox(AdjustmentPanel)), AreaReflectionPanel(new QWidget(this)),
      ReflectionGroup(new QButtonGroup(this)),
      AutoReflectionCheckBox(new QCheckBox(AreaReflectionPanel)) {
    setObjectName(QStringLiteral("HandInpaintingFrame"));
    // Only the title's own font copy is made bold, so the other labels keep the panel's font.
    QFont bold = TitleLabel->font();
    bold.setBold(true);
    TitleLabel->setFont(bold);
    SizeTrackBar->setTickPosition(QSlider::TicksBelow);
    // Feathering is always on; the box is kept for scripts.
    AntiAliasingCheckBox->setChecked(true);
    AntiAliasingCheckBox->setVisible(false);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->addWidget(TitleLabel);
    column->addWidget(SizeLabel);
    column->addWidget(SizeTrackBar);
    auto* image = new QVBoxLayout(ImagePanel);
    image->setContentsMargins(0, 0, 0, 0);
    image->addWidget(TargetImage, 0, Qt::AlignHCenter);
    image->addWidget(CancelButton, 0, Qt::AlignRight);
    column->addWidget(ImagePanel);
    auto* options = new QVBoxLayout(OptionsPanel);
    options->setContentsMargins(0, 0, 0, 0);
    options->addWidget(LongDefectCheckBox);
    column->addWidget(OptionsPanel);
    auto* adjustment = new QHBoxLayout(AdjustmentPanel);
    adjustment->setContentsMargins(0, 0, 0, 0);
    adjustment->addWidget(AdjustmentCheckBox);
    adjustment->addWidget(AntiAliasingCheckBox);
    adjustment->addStretch();
    column->addWidget(AdjustmentPanel);
    auto* reflections = new QGridLayout(AreaReflectionPanel);
    reflections->setContentsMargins(0, 0, 0, 0);
    ReflectionGroup->setExclusive(true);
    // One checkable tool button per orientation. The index k ties together its object name, glyph,
    // group id and tip.
    for (int k = 0; k < 8; ++k) {
        auto* button = new QToolButton(AreaReflectionPanel);
        // Object names come from the script names in the header, so a script can find each button
        // by its orientation.
        button->setObjectName(QString::fromLatin1(kReflectionNames[k]));
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setIcon(GXGlyphIcon(QString::fromLatin1(kGlyphs[k])));
        button->setIconSize({24, 24});
        // The group id k is the orientation number that idClicked later reports. An exclusive
        // group makes the eight buttons act like radio buttons.
        ReflectionGroup->addButton(button, k);
        ReflectionButtons[k] = button;
        // Two rows: the four turns, and each mirrored below.
        reflections->addWidget(button, k % 2, k / 2);
    }
    // Auto sits on a third row and spans all four columns.
    reflections->addWidget(AutoReflectionCheckBox, 2, 0, 1, 4);
    column->addWidget(AreaReflectionPanel);
    // The stretch keeps every panel packed at the top when the frame is taller than its content.
    column->addStretch();
}

void TGXHandInpaintingFrame::Localize() {
    // Each text comes from LocalPlainText with a text id and an English fallback. The hidden
    // AntiAliasing box keeps a fixed text.
    TitleLabel->setText(LocalPlainText(2450, "Hand Inpainting"));
    CancelButton->setText(LocalPlainText(2, "Cancel"));
    LongDefectCheckBox->setText(LocalPlainText(2451, "Long Defect"));
    AdjustmentCheckBox->setText(LocalPlainText(2453, "Adjustment"));
    AntiAliasingCheckBox->setText(QStringLiteral("AntiAliasing"));
    AutoReflectionCheckBox->setText(LocalPlainText(562, "Auto"));
    AutoReflectionCheckBox->setToolTip(LocalPlainText(2457, "Auto Select Best Reflection"));
    // The tips follow the same orientation index as the buttons, so button k gets tip k.
    for (int k = 0; k < 8; ++k)
        ReflectionButtons[k]->setToolTip(LocalPlainText(kHints[k], kHintDefaults[k]));
}
