/*
 * Shows a modal dialog that picks a JPEG quality from 0 to 100 through a line edit, a preset list
 * and a slider kept in step with each other. The slider holds the result; QualityChange is the
 * single handler that copies a change from one control to the other two, with FChanging set so
 * that their own signals are ignored. Execute creates the form, seeds it through SetQuality, runs
 * it and copies the slider back on OK. OK first checks the edit's text with ParseQuality; bad text
 * brings an error box and a reset to a quality in range. Localize fills the texts, and a
 * programmatic show centres the dialog on its owner.
 */
#include "editor/GXJPEGOptionsForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QShowEvent>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>

namespace {

// The count comes from PresetQualities, so the names table and the list entries follow its size,
// in the same order.
constexpr int kPresetCount = static_cast<int>(std::size(TGXJPEGOptionsForm::PresetQualities));
constexpr const char* kPresetNames[kPresetCount] = {"Low", "Medium", "High", "Very High",
                                                    "Maximum"};

} // namespace

TGXJPEGOptionsForm::TGXJPEGOptionsForm(QWidget* Parent) : TGXFormT<QDialog>(Parent) {
    // A fixed border: no resizing, no help button.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);

    FQualityGroupBox = new QGroupBox(this);
    FQualityGroupBox->setObjectName(QStringLiteral("QualityGroupBox"));
    FQualityLabel = new QLabel(FQualityGroupBox);
    FQualityLabel->setObjectName(QStringLiteral("QualityLabel"));
    FQualityEdit = new QLineEdit(FQualityGroupBox);
    FQualityEdit->setObjectName(QStringLiteral("QualityEdit"));
    // This leaves room for about five digits plus 16 pixels of frame.
    FQualityEdit->setMaximumWidth(
        FQualityEdit->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
    FQualityLabel->setBuddy(FQualityEdit);
    FQualityComboBox = new QComboBox(FQualityGroupBox);
    FQualityComboBox->setObjectName(QStringLiteral("QualityComboBox"));
    // The entries are created empty so that Localize can set their text by index.
    for (int i = 0; i < kPresetCount; ++i)
        FQualityComboBox->addItem(QString());
    FQualityTrackBar = new QSlider(Qt::Horizontal, FQualityGroupBox);
    FQualityTrackBar->setObjectName(QStringLiteral("QualityTrackBar"));
    // With a tick interval and page step of 5, the range 0-100 shows 21 ticks.
    FQualityTrackBar->setRange(MinQuality, MaxQuality);
    FQualityTrackBar->setTickPosition(QSlider::TicksBelow);
    FQualityTrackBar->setTickInterval(5);
    FQualityTrackBar->setPageStep(5);
    FQualityTrackBar->setMinimumWidth(260);
    FSmallFileLabel = new QLabel(FQualityGroupBox);
    FSmallFileLabel->setObjectName(QStringLiteral("SmallFileLabel"));
    FLargeFileLabel = new QLabel(FQualityGroupBox);
    FLargeFileLabel->setObjectName(QStringLiteral("LargeFileLabel"));
    FLargeFileLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* qualityRow = new QHBoxLayout;
    qualityRow->addWidget(FQualityLabel);
    qualityRow->addWidget(FQualityEdit);
    qualityRow->addWidget(FQualityComboBox, 1);
    // The two labels sit under the ends of the track bar.
    auto* endsRow = new QHBoxLayout;
    endsRow->addWidget(FSmallFileLabel);
    endsRow->addStretch(1);
    endsRow->addWidget(FLargeFileLabel);
    auto* groupLayout = new QVBoxLayout(FQualityGroupBox);
    groupLayout->addLayout(qualityRow);
    groupLayout->addWidget(FQualityTrackBar);
    groupLayout->addLayout(endsRow);

    FDisplayCheckbox = new QCheckBox(this);
    FDisplayCheckbox->setObjectName(QStringLiteral("DisplayCheckbox"));
    // The checkbox is created and given text by Localize, but kept hidden.
    FDisplayCheckbox->hide();

    FOkButton = new QPushButton(this);
    FOkButton->setObjectName(QStringLiteral("OkButton"));
    // As the default button, it makes Enter go through the same check as a click on OK.
    FOkButton->setDefault(true);
    FCancelButton = new QPushButton(this);
    FCancelButton->setObjectName(QStringLiteral("CancelButton"));
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(FOkButton);
    buttonRow->addWidget(FCancelButton);

    auto* formLayout = new QVBoxLayout(this);
    formLayout->addWidget(FQualityGroupBox);
    formLayout->addWidget(FDisplayCheckbox);
    formLayout->addLayout(buttonRow);
    // The dialog takes the layout's size hint and cannot be resized.
    formLayout->setSizeConstraint(QLayout::SetFixedSize);

    // The three controls agree from the start, so the handler only ever follows a change.
    FQualityTrackBar->setValue(MinQuality);
    FQualityEdit->setText(QString::number(MinQuality));
    // PresetIndex(0) is 0, Low, because no preset is at or below 0.
    FQualityComboBox->setCurrentIndex(PresetIndex(MinQuality));

    // Each lambda passes its own control, which is how QualityChange tells the three sources
    // apart.
    connect(FQualityEdit, &QLineEdit::textChanged, this, [this] { QualityChange(FQualityEdit); });
    connect(FQualityComboBox, &QComboBox::currentIndexChanged, this,
            [this] { QualityChange(FQualityComboBox); });
    connect(FQualityTrackBar, &QSlider::valueChanged, this,
            [this] { QualityChange(FQualityTrackBar); });
    connect(FOkButton, &QPushButton::clicked, this, &TGXJPEGOptionsForm::OkButtonClick);
    connect(FCancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TGXJPEGOptionsForm::Localize() {
    setWindowTitle(LocalText(205, "JPEG Options"));
    FQualityLabel->setText(LocalText(207, "Quality") + QLatin1Char(':'));
    for (int i = 0; i < kPresetCount; ++i)
        FQualityComboBox->setItemText(i, LocalText(208 + i, kPresetNames[i]));
    FSmallFileLabel->setText(LocalText(213, "Small File"));
    FLargeFileLabel->setText(LocalText(214, "Large File"));
    FDisplayCheckbox->setText(LocalText(206, "Display"));
    FOkButton->setText(LocalText(1, "OK"));
    FCancelButton->setText(LocalText(2, "Cancel"));
}

void TGXJPEGOptionsForm::SetQuality(int Quality) {
    // For example, 150 becomes 100 and -5 becomes 0.
    Quality = std::clamp(Quality, MinQuality, MaxQuality);
    // A track bar that stays put sends no change, yet the edit may show something else.
    if (FQualityTrackBar->value() == Quality)
        QualityChange(FQualityTrackBar);
    else
        FQualityTrackBar->setValue(Quality);
}

int TGXJPEGOptionsForm::GetQuality() const {
    return FQualityTrackBar->value();
}

bool TGXJPEGOptionsForm::Execute(QWidget* Parent, int& Quality) {
    // The unique_ptr deletes the form when Execute returns, whether it was accepted or not.
    std::unique_ptr<TGXJPEGOptionsForm> form(GXCreateOwned<TGXJPEGOptionsForm>(Parent));
    form->SetQuality(Quality);
    // On Cancel or close, Quality is left as it was.
    if (form->exec() != QDialog::Accepted)
        return false;
    Quality = form->GetQuality();
    return true;
}

int TGXJPEGOptionsForm::PresetIndex(int Quality) {
    // This relies on PresetQualities rising. For example, 45 passes 10 and 30, giving 1 (Medium);
    // 5 passes none, giving 0 (Low); 100 gives 4.
    int index = 0;
    for (int i = 0; i < kPresetCount; ++i) {
        if (PresetQualities[i] <= Quality)
            index = i;
    }
    return index;
}

bool TGXJPEGOptionsForm::ParseQuality(const QString& Text, int& Value) {
    const QString text = Text.trimmed();
    qsizetype i = 0;
    // Empty text, or a sign alone, ends with i equal to the size and is rejected just below.
    const bool negative = !text.isEmpty() && text[0] == QLatin1Char('-');
    if (!text.isEmpty() && (negative || text[0] == QLatin1Char('+')))
        ++i;
    if (i == text.size())
        return false;
    // Held just past the int range, so that long numbers are still numbers, only large ones.
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<int>::max()} + 1;
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Any other character, including an inner blank or a decimal point as in "5.5", rejects
        // the whole text.
        if (c < u'0' || c > u'9')
            return false;
        magnitude = std::min(magnitude * 10 + (c - u'0'), limit);
    }
    // Value is written only on success; a failed parse leaves it untouched.
    Value = static_cast<int>(std::clamp<std::int64_t>(negative ? -magnitude : magnitude,
                                                      std::numeric_limits<int>::min(),
                                                      std::numeric_limits<int>::max()));
    return true;
}

void TGXJPEGOptionsForm::showEvent(QShowEvent* Event) {
    TGXFormT<QDialog>::showEvent(Event);
    // Spontaneous shows come from the window system, such as a restore, and keep the dialog where
    // it is.
    if (!Event->spontaneous())
        CenterOnOwner();
}

void TGXJPEGOptionsForm::QualityChange(QObject* Sender) {
    // This drops the signals raised by the setValue and setText calls made below.
    if (FChanging)
        return;
    // The rollback returns FChanging to false on every way out.
    const QScopedValueRollback<bool> changing(FChanging, true);
    if (Sender == FQualityEdit) {
        int value = 0;
        // Unparsable or out-of-range text, such as "150", leaves the slider and the list as they
        // were. The text remains for OK to reject.
        if (ParseQuality(FQualityEdit->text(), value) && value >= MinQuality &&
            value <= MaxQuality) {
            FQualityComboBox->setCurrentIndex(PresetIndex(value));
            FQualityTrackBar->setValue(value);
        }
    } else if (Sender == FQualityTrackBar) {
        const int value = FQualityTrackBar->value();
        // For example, a slider at 45 writes "45" and selects Medium.
        FQualityEdit->setText(QString::number(value));
        FQualityComboBox->setCurrentIndex(PresetIndex(value));
    } else if (Sender == FQualityComboBox) {
        const int index = FQualityComboBox->currentIndex();
        // The index is -1 when the list has no selection.
        if (index >= 0 && index < kPresetCount) {
            // Choosing Medium, for example, sets 30 in both the slider and the edit.
            FQualityTrackBar->setValue(PresetQualities[index]);
            FQualityEdit->setText(QString::number(PresetQualities[index]));
        }
    }
}

void TGXJPEGOptionsForm::OkButtonClick() {
    int value = 0;
    // The edit is checked rather than the slider, because the edit can hold bad text while the
    // slider keeps the last good value.
    const bool parsed = ParseQuality(FQualityEdit->text(), value);
    if (parsed && value >= MinQuality && value <= MaxQuality) {
        accept();
        return;
    }
    const QString text = LocalText(216, "The quality must be a whole number from 0 to 100.");
    if (GXApplication)
        GXApplication->MessageBox(text, windowTitle(), GXMessageBox::OK | GXMessageBox::IconError);
    else
        QMessageBox::critical(this, windowTitle(), text);
    // The nearest quality allowed, for the user to start again from.
    SetQuality(parsed ? value : MinQuality);
}

void TGXJPEGOptionsForm::CenterOnOwner() {
    QRect area;
    // The owner is the parent's top-level window, not the parent widget itself.
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (owner && owner->isVisible())
        area = owner->frameGeometry();
    else if (QScreen* display = screen())
        area = display->availableGeometry();
    // Without a visible owner or a screen, the rect is empty and the dialog stays where it is.
    if (area.isEmpty())
        return;
    // The frame rect includes the title bar, so the whole window is centred.
    QRect frame = frameGeometry();
    frame.moveCenter(area.center());
    move(frame.topLeft());
}
