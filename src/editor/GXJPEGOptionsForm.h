#pragma once

#include "app/GXForms.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

// Asks for the JPEG quality (0-100) through an edit, a list of presets and a track bar that
// follow each other. Create it through GXCreateOwned, or run it with Execute.
class TGXJPEGOptionsForm : public TGXFormT<QDialog> {
    Q_OBJECT

public:
    static constexpr int MinQuality = 0;
    static constexpr int MaxQuality = 100;
    // The quality of each entry of the list: Low, Medium, High, Very High, Maximum.
    static constexpr int PresetQualities[] = {10, 30, 60, 80, 100};

    explicit TGXJPEGOptionsForm(QWidget* Parent = nullptr);

    void Localize() override;

    // Moves the track bar (limited to 0-100); the edit and the list follow.
    void SetQuality(int Quality);
    // The track bar's position.
    int GetQuality() const;

    // Runs the form modally starting at Quality; on OK stores the chosen quality there.
    static bool Execute(QWidget* Parent, int& Quality);

    // The list entry shown for Quality: the last preset not above it, Low below them all.
    static int PresetIndex(int Quality);
    // Text as a whole decimal number with an optional sign, blanks around it allowed; a number
    // beyond the int range comes back limited to it.
    static bool ParseQuality(const QString& Text, int& Value);

protected:
    void showEvent(QShowEvent* Event) override;

private:
    // The one change handler of the edit, the list and the track bar.
    void QualityChange(QObject* Sender);
    void OkButtonClick();
    void CenterOnOwner();

    QGroupBox* FQualityGroupBox = nullptr;
    QLabel* FQualityLabel = nullptr;
    QLineEdit* FQualityEdit = nullptr;
    QComboBox* FQualityComboBox = nullptr;
    QSlider* FQualityTrackBar = nullptr;
    QLabel* FSmallFileLabel = nullptr;
    QLabel* FLargeFileLabel = nullptr;
    QCheckBox* FDisplayCheckbox = nullptr;
    QPushButton* FOkButton = nullptr;
    QPushButton* FCancelButton = nullptr;
    // Set while the handler moves the other controls, whose change signals it then ignores.
    bool FChanging = false;
};
