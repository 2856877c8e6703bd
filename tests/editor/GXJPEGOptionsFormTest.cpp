/*
 * Tests the JPEG quality dialog: its texts and layout, how the edit, the preset list and the track
 * bar keep one another in step, the check on OK, and the modal Execute round trip. The fixture
 * records every message box the form asks for and answers OK. It finds the controls by object
 * name, and SetUp stops any test where one is missing. Each test moves one control or calls
 * SetQuality, then checks all three controls and GetQuality together through ExpectShows.
 */
#include "editor/GXJPEGOptionsForm.h"

#include "support/GuiTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// One recorded message box request, kept so a test can check its text, caption and icon flags.
struct TMessage {
    QString Text;
    QString Caption;
    int Flags = 0;
};

// The exact complaint expected when OK is pressed with a quality the form cannot take.
const QString kQualityError = QStringLiteral("The quality must be a whole number from 0 to 100.");

// The form over the English texts, its controls found by name, and every message box it asks
// for recorded (and answered OK).
class GXJPEGOptionsForm : public testing::Test {
protected:
    // The handler is installed before the form exists, so any message box the form asks for, even
    // during construction, is recorded rather than shown.
    GXJPEGOptionsForm() {
        FGui.Application().SetMessageBoxHandler(
            [this](const QString& Text, const QString& Caption, int Flags) {
                FMessages.push_back({Text, Caption, Flags});
                return GXMessageBox::IdOK;
            });
        FForm.reset(GXCreateOwned<TGXJPEGOptionsForm>());
        FEdit = FForm->findChild<QLineEdit*>(QStringLiteral("QualityEdit"));
        FList = FForm->findChild<QComboBox*>(QStringLiteral("QualityComboBox"));
        FTrackBar = FForm->findChild<QSlider*>(QStringLiteral("QualityTrackBar"));
        FOk = FForm->findChild<QPushButton*>(QStringLiteral("OkButton"));
    }
    // The lookups run in the constructor, but the check is here: a fatal assertion stops the test
    // only from SetUp, before any null control is used.
    void SetUp() override { ASSERT_TRUE(FEdit && FList && FTrackBar && FOk); }

    // The three controls show Quality, the list through Preset.
    void ExpectShows(int Quality, int Preset) {
        EXPECT_EQ(FTrackBar->value(), Quality);
        // GetQuality must agree with the track bar, not just with the edit.
        EXPECT_EQ(FForm->GetQuality(), Quality);
        EXPECT_EQ(FEdit->text(), QString::number(Quality));
        EXPECT_EQ(FList->currentIndex(), Preset);
    }

    TGuiFixture FGui;
    std::vector<TMessage> FMessages;
    std::unique_ptr<TGXJPEGOptionsForm> FForm;
    QLineEdit* FEdit = nullptr;
    QComboBox* FList = nullptr;
    QSlider* FTrackBar = nullptr;
    QPushButton* FOk = nullptr;
};

TEST_F(GXJPEGOptionsForm, ShowsTheLanguageTextsInAFixedCentredDialog) {
    FForm->show();
    EXPECT_EQ(FForm->windowTitle(), "JPEG Options");
    // Reads a label's or a button's text. A missing widget yields a "<no Name>" marker, so the
    // comparison fails with a readable value instead of crashing.
    const auto text = [&](const char* Name) {
        auto* widget = FForm->findChild<QWidget*>(QString::fromLatin1(Name));
        if (auto* label = qobject_cast<QLabel*>(widget))
            return label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            return button->text();
        return QStringLiteral("<no %1>").arg(QLatin1String(Name));
    };
    EXPECT_EQ(text("QualityLabel"), "Quality:");
    EXPECT_EQ(text("SmallFileLabel"), "Small File");
    EXPECT_EQ(text("LargeFileLabel"), "Large File");
    EXPECT_EQ(text("DisplayCheckbox"), "Display");
    EXPECT_EQ(text("OkButton"), "OK");
    EXPECT_EQ(text("CancelButton"), "Cancel");
    QStringList entries;
    for (int i = 0; i < FList->count(); ++i)
        entries << FList->itemText(i);
    // The order matters: the index of each entry is the preset number that ExpectShows and
    // PresetIndex use.
    EXPECT_EQ(entries, (QStringList{"Low", "Medium", "High", "Very High", "Maximum"}));
    // Not editable, so the list only ever holds one of the five presets.
    EXPECT_FALSE(FList->isEditable());

    auto* group = FForm->findChild<QGroupBox*>(QStringLiteral("QualityGroupBox"));
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->isAncestorOf(FEdit) && group->isAncestorOf(FList) &&
                group->isAncestorOf(FTrackBar));
    EXPECT_TRUE(FForm->findChild<QCheckBox*>(QStringLiteral("DisplayCheckbox"))->isHidden());
    EXPECT_TRUE(FOk->isDefault());
    EXPECT_EQ(FTrackBar->minimum(), 0);
    EXPECT_EQ(FTrackBar->maximum(), 100);
    // With a range of 0 to 100, a tick interval of 5 gives 21 tick marks.
    EXPECT_EQ(FTrackBar->tickInterval(), 5);

    // The end labels sit below the track bar, under its left and right ends.
    const auto inForm = [&](const char* Name) {
        auto* widget = FForm->findChild<QWidget*>(QString::fromLatin1(Name));
        // Maps each widget's origin into form coordinates, so widgets with different parents can
        // be compared.
        return QRect(widget->mapTo(FForm.get(), QPoint(0, 0)), widget->size());
    };
    const QRect bar = inForm("QualityTrackBar");
    const QRect small = inForm("SmallFileLabel");
    const QRect large = inForm("LargeFileLabel");
    EXPECT_GE(small.top(), bar.bottom());
    EXPECT_GE(large.top(), bar.bottom());
    EXPECT_EQ(small.left(), bar.left());
    EXPECT_EQ(large.right(), bar.right());

    // Equal minimum and maximum sizes mean the dialog cannot be resized.
    EXPECT_EQ(FForm->minimumSize(), FForm->maximumSize()) << "a fixed border";
    const QPoint screenCentre = FForm->screen()->availableGeometry().center();
    // Allows up to 2 pixels of rounding between the frame's centre and the centre of the screen's
    // available area.
    EXPECT_LE((FForm->frameGeometry().center() - screenCentre).manhattanLength(), 2);
}

// The cases sit on both sides of every boundary. The list index is 0 below 30, 1 below 60, 2 below
// 80, 3 below 100, and 4 at 100.
TEST_F(GXJPEGOptionsForm, TheListShowsTheLastPresetNotAboveTheQuality) {
    const struct {
        int Quality, Preset;
    } cases[] = {{0, 0},  {9, 0},  {10, 0}, {29, 0}, {30, 1}, {59, 1},
                 {60, 2}, {79, 2}, {80, 3}, {99, 3}, {100, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Quality);
        FForm->SetQuality(c.Quality);
        ExpectShows(c.Quality, c.Preset);
    }
    // Values out of range are limited: -5 shows as 0 and 250 shows as 100.
    FForm->SetQuality(-5);
    ExpectShows(0, 0);
    FForm->SetQuality(250);
    ExpectShows(100, 4);
    // The track bar stays where it is, yet the edit is put right.
    FEdit->setText(QStringLiteral("abc"));
    FForm->SetQuality(100);
    ExpectShows(100, 4);
}

// Typing moves the others only for a whole number in 0..100. Surrounding spaces, a sign and
// leading zeros are taken. A partial number, an empty text, a fraction, a lone sign, inner spaces,
// and numbers above or below the range or too large for an int are all ignored.
TEST_F(GXJPEGOptionsForm, AWholeNumberInTheEditMovesTheTrackBarAndTheList) {
    const struct {
        const char* Text;
        int Quality, Preset; // -1: nothing moves
    } cases[] = {
        {"45", 45, 1},
        {" 80 ", 80, 3},
        {"+7", 7, 0},
        {"-0", 0, 0},
        {"0100", 100, 4},
        {"12a", -1, -1},
        {"", -1, -1},
        {"1.5", -1, -1},
        {"-", -1, -1},
        {"101", -1, -1},
        {"-1", -1, -1},
        {"1 0", -1, -1},
        {"99999999999999999999", -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        // Each case starts at 55, which is preset 1, so an ignored text leaves 55 and index 1.
        FForm->SetQuality(55);
        FEdit->setText(QString::fromLatin1(c.Text));
        EXPECT_EQ(FTrackBar->value(), c.Quality < 0 ? 55 : c.Quality);
        EXPECT_EQ(FList->currentIndex(), c.Preset < 0 ? 1 : c.Preset);
        EXPECT_EQ(FEdit->text(), QString::fromLatin1(c.Text)) << "what was typed stays";
    }
    // Typing never complains, whatever it holds: the complaint waits for OK.
    EXPECT_TRUE(FMessages.empty());
}

TEST_F(GXJPEGOptionsForm, TheListAndTheTrackBarSetTheOtherTwo) {
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // Start from another preset, so that choosing this one is a change.
        FForm->SetQuality(TGXJPEGOptionsForm::PresetQualities[(i + 1) % 5] + 3);
        FList->setCurrentIndex(i);
        ExpectShows(TGXJPEGOptionsForm::PresetQualities[i], i);
    }
    // 73 lies in 60..79, so the list shows preset 2. 5 lies below 30, so it shows preset 0.
    FTrackBar->setValue(73);
    ExpectShows(73, 2);
    FTrackBar->setValue(5);
    ExpectShows(5, 0);
}

// On OK a number above the range is limited to 100, and a negative one to 0. Anything that is not
// a whole number, "1e9" included, becomes 0.
TEST_F(GXJPEGOptionsForm, OkWithABadNumberComplainsAndLimitsIt) {
    const struct {
        const char* Text;
        int Quality;
    } cases[] = {{"150", 100}, {"-20", 0}, {"abc", 0}, {"12a", 0}, {"", 0}, {"1e9", 0}};
    FForm->show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        FMessages.clear();
        FForm->SetQuality(60);
        FEdit->setText(QString::fromLatin1(c.Text));
        // Nothing happens until OK.
        EXPECT_EQ(FTrackBar->value(), 60);
        EXPECT_TRUE(FMessages.empty());

        FOk->click();
        ASSERT_EQ(FMessages.size(), 1u);
        EXPECT_EQ(FMessages[0].Text, kQualityError);
        EXPECT_EQ(FMessages[0].Caption, "JPEG Options");
        // Masks the flags down to the icon part before comparing it with IconError.
        EXPECT_EQ(FMessages[0].Flags & 0xF0, GXMessageBox::IconError);
        EXPECT_TRUE(FForm->isVisible()) << "stays open";
        EXPECT_NE(FForm->result(), QDialog::Accepted);
        // After the complaint all three controls show the limited value, and the list shows its
        // preset.
        ExpectShows(c.Quality, TGXJPEGOptionsForm::PresetIndex(c.Quality));
    }
    // The limited number now stands, and OK takes it.
    FOk->click();
    // The last case left "1e9" limited to 0. This OK asks for nothing new, so the count stays at
    // the 1 recorded since the loop's last clear.
    EXPECT_EQ(FMessages.size(), 1u);
    EXPECT_EQ(FForm->result(), QDialog::Accepted);
    EXPECT_FALSE(FForm->isVisible());
}

TEST_F(GXJPEGOptionsForm, OkWithAWholeNumberAccepts) {
    FForm->SetQuality(10);
    FForm->show();
    // The surrounding spaces are taken here too, so OK accepts 42 with no complaint.
    FEdit->setText(QStringLiteral(" 42 "));
    FOk->click();
    EXPECT_TRUE(FMessages.empty());
    EXPECT_EQ(FForm->result(), QDialog::Accepted);
    EXPECT_FALSE(FForm->isVisible());
    EXPECT_EQ(FForm->GetQuality(), 42);
}

TEST_F(GXJPEGOptionsForm, ExecuteStartsAtTheQualityAndStoresItOnlyOnOk) {
    // Runs inside the form's own event loop: the text shown at the start, then a new one.
    const auto answer = [](const char* Button, QString* Shown) {
        QTimer::singleShot(0, [=] {
            TGXJPEGOptionsForm* form = nullptr;
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (auto* found = qobject_cast<TGXJPEGOptionsForm*>(window);
                    found && found->isVisible())
                    form = found;
            }
            // A fatal assertion here leaves only the timer's lambda, not the test.
            ASSERT_NE(form, nullptr);
            *Shown = form->findChild<QLineEdit*>(QStringLiteral("QualityEdit"))->text();
            form->findChild<QLineEdit*>(QStringLiteral("QualityEdit"))->setText("70");
            form->findChild<QPushButton*>(QString::fromLatin1(Button))->click();
        });
    };
    int quality = 35;
    QString shown;
    answer("OkButton", &shown);
    EXPECT_TRUE(TGXJPEGOptionsForm::Execute(nullptr, quality));
    EXPECT_EQ(shown, "35");
    // OK writes the accepted quality back through the reference.
    EXPECT_EQ(quality, 70);

    answer("CancelButton", &shown);
    EXPECT_FALSE(TGXJPEGOptionsForm::Execute(nullptr, quality));
    // The second run starts at 70 because the first OK stored it. Cancel returns false.
    EXPECT_EQ(shown, "70");
    EXPECT_EQ(quality, 70);
}

} // namespace
