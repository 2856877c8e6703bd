#include "editor/GXScanDialog.h"

#include "editor/GXScannerMenu.h"
#include "support/GuiTestSupport.h"
#include "support/PixelChecks.h"
#include "support/ProcessEvents.h"
#include "support/SaneTestConfig.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>

namespace {

testing::Environment* const SaneEnvironment =
    testing::AddGlobalTestEnvironment(new TSaneTestEnvironment);

// Generous: only a broken build ever waits this long.
constexpr auto WaitLimit = std::chrono::seconds(60);

// Runs events until Done holds or the generous limit passes.
template <class TPredicate> bool ProcessEventsUntil(TPredicate Done) {
    return ::ProcessEventsUntil(Done, WaitLimit);
}

template <class T> T* Child(QObject& Parent, const char* Name) {
    T* child = Parent.findChild<T*>(QString::fromLatin1(Name));
    EXPECT_NE(child, nullptr) << Name;
    return child;
}

// An open test device and a dialog over it, with the application's message box scripted.
class GXScanDialog : public testing::Test {
protected:
    void SetUp() override {
        const TGXScanResult result = FScanner.Open("test:0");
        ASSERT_TRUE(result) << result.Message;
        ASSERT_TRUE(ResetTestDevice(FScanner));
        ASSERT_TRUE(FScanner.SetOption("test-picture", "Color pattern"));
        FGui.Application().SetMessageBoxHandler([this](const QString& Text, const QString&, int) {
            FMessages.push_back(Text);
            return GXMessageBox::IdOK;
        });
    }
    // Leaves the device as others in this program expect it.
    void TearDown() override {
        FDialog.reset();
        if (FScanner.IsOpen()) {
            EXPECT_TRUE(ResetTestDevice(FScanner));
        }
    }

    TGXScanDialog& Show() {
        FDialog.reset(GXCreateOwned<TGXScanDialog>(nullptr, FScanner));
        FDialog->show();
        return *FDialog;
    }
    void Pick(const char* Mode, int Dpi) {
        auto* modes = Child<QComboBox>(*FDialog, "ModeComboBox");
        auto* resolutions = Child<QComboBox>(*FDialog, "ResolutionComboBox");
        ASSERT_TRUE(modes && resolutions);
        modes->setCurrentText(QString::fromLatin1(Mode));
        ASSERT_EQ(modes->currentText(), QString::fromLatin1(Mode));
        const int index = resolutions->findData(Dpi);
        ASSERT_GE(index, 0) << Dpi;
        resolutions->setCurrentIndex(index);
    }
    void Click(const char* Button) {
        if (auto* button = Child<QPushButton>(*FDialog, Button))
            button->click();
    }
    bool WaitForScanEnd() {
        return ProcessEventsUntil([this] { return !FDialog->IsScanning(); });
    }
    // Starts a scan that sends a little at a time, seconds in all, and waits for its first rows.
    void StartSlowScan() {
        for (const auto& [name, value] :
             {std::pair{"read-delay", "yes"}, std::pair{"read-delay-duration", "200000"}})
            ASSERT_TRUE(FScanner.SetOption(name, value)) << name;
        Pick("Gray", 75);
        Click("ScanButton");
        ASSERT_TRUE(FDialog->IsScanning());
        auto* progress = Child<QProgressBar>(*FDialog, "ScanProgressBar");
        ASSERT_TRUE(ProcessEventsUntil([&] { return progress->value() > 0; }));
        ASSERT_TRUE(FDialog->IsScanning());
    }

    TGuiFixture FGui;
    TGXScanner FScanner;
    std::unique_ptr<TGXScanDialog> FDialog;
    std::vector<QString> FMessages;
};

} // namespace

TEST_F(GXScanDialog, ScansWithTheChosenSettingsAndAccepts) {
    TGXScanDialog& dialog = Show();
    // The device starts in gray: colour proves the choice reached it.
    Pick("Color", 75);
    Click("ScanButton");
    EXPECT_TRUE(dialog.IsScanning());
    EXPECT_FALSE(Child<QPushButton>(dialog, "ScanButton")->isEnabled());
    EXPECT_FALSE(Child<QComboBox>(dialog, "ModeComboBox")->isEnabled());
    ASSERT_TRUE(ProcessEventsUntil([&] { return dialog.result() == QDialog::Accepted; }));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(Child<QProgressBar>(dialog, "ScanProgressBar")->value(),
              Child<QProgressBar>(dialog, "ScanProgressBar")->maximum());

    TGXPixelBuffer picture;
    dialog.TakePicture(picture);
    std::int32_t width = 0;
    std::int32_t height = 0;
    ASSERT_TRUE(FScanner.EstimatedSize(width, height));
    EXPECT_EQ(FScanner.Resolution(), 75);
    EXPECT_EQ(picture.Width(), width);
    EXPECT_EQ(picture.Height(), height);
    EXPECT_FALSE(IsGray(picture));
    EXPECT_TRUE(FMessages.empty());
}

TEST_F(GXScanDialog, CancelStopsTheScanAndTheDialogStaysUsable) {
    TGXScanDialog& dialog = Show();
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    ASSERT_NO_FATAL_FAILURE(StartSlowScan());
    Click("CancelButton");
    ASSERT_TRUE(WaitForScanEnd());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(rejected.count(), 0);
    EXPECT_TRUE(dialog.ErrorText().isEmpty());
    EXPECT_TRUE(FMessages.empty());
    EXPECT_EQ(Child<QProgressBar>(dialog, "ScanProgressBar")->value(), 0);
    EXPECT_TRUE(Child<QPushButton>(dialog, "ScanButton")->isEnabled());

    ASSERT_TRUE(FScanner.SetOption("read-delay", "no"));
    Click("ScanButton");
    ASSERT_TRUE(ProcessEventsUntil([&] { return dialog.result() == QDialog::Accepted; }));
    TGXPixelBuffer picture;
    dialog.TakePicture(picture);
    EXPECT_GT(picture.Width(), 0);
    EXPECT_TRUE(IsGray(picture));
}

TEST_F(GXScanDialog, ClosingDuringAScanStopsItFirst) {
    TGXScanDialog& dialog = Show();
    ASSERT_NO_FATAL_FAILURE(StartSlowScan());
    dialog.close();
    // Still there until the worker is done with the scanner.
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_TRUE(ProcessEventsUntil([&] { return !dialog.isVisible(); }));
    EXPECT_FALSE(dialog.IsScanning());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(FMessages.empty());

    // Destroyed in the middle of a scan: waits for the worker.
    Show();
    ASSERT_NO_FATAL_FAILURE(StartSlowScan());
    FDialog.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(FMessages.empty());
}

TEST_F(GXScanDialog, FailuresAreShownAndTheDialogStaysOpen) {
    // Far too large for the limit: refused before the device starts.
    FScanner.SetPixelLimit(1000);
    // Through the application's message box, or in the dialog without an application.
    for (const bool application : {true, false}) {
        SCOPED_TRACE(application ? "message box" : "label");
        // A form leaves the application it registered with.
        FDialog.reset();
        if (!application)
            GXApplication = nullptr;
        FMessages.clear();
        TGXScanDialog& dialog = Show();
        Click("ScanButton");
        ASSERT_TRUE(WaitForScanEnd());
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.ErrorText().contains(QStringLiteral("larger")));
        auto* label = Child<QLabel>(dialog, "ErrorLabel");
        if (application) {
            ASSERT_EQ(FMessages.size(), 1u);
            EXPECT_EQ(FMessages[0], dialog.ErrorText());
            EXPECT_FALSE(label->isVisible());
        } else {
            EXPECT_TRUE(FMessages.empty());
            EXPECT_TRUE(label->isVisible());
            EXPECT_EQ(label->text(), dialog.ErrorText());
        }
        EXPECT_TRUE(Child<QPushButton>(dialog, "ScanButton")->isEnabled());
    }
    FDialog.reset();
    GXApplication = &FGui.Application();
}

TEST_F(GXScanDialog, OffersTheDevicesModesAndItsCurrentResolution) {
    TGXScanDialog& dialog = Show();
    auto* modes = Child<QComboBox>(dialog, "ModeComboBox");
    auto* resolutions = Child<QComboBox>(dialog, "ResolutionComboBox");
    ASSERT_TRUE(modes && resolutions);
    EXPECT_EQ(modes->count(), static_cast<int>(FScanner.Modes().size()));
    EXPECT_EQ(modes->currentText().toStdString(), FScanner.Mode());
    // The device's own 50 dpi sits between the common values, and is the one chosen.
    EXPECT_EQ(resolutions->currentData().toInt(), FScanner.Resolution());
    for (int dpi : FScanner.Resolutions())
        EXPECT_GE(resolutions->findData(dpi), 0) << dpi;
    EXPECT_EQ(resolutions->count(), static_cast<int>(FScanner.Resolutions().size()) + 1);
}

TEST(GXScanPicture, ScansThroughTheDialogOrSaysWhyNot) {
    TGuiFixture gui;
    {
        TGXScanner scanner;
        ASSERT_TRUE(scanner.Open("test:0"));
        ASSERT_TRUE(ResetTestDevice(scanner));
    }
    TGXPixelBuffer picture;
    QString error;
    EXPECT_FALSE(GXScanPicture(nullptr, "test:9", picture, error));
    EXPECT_FALSE(error.isEmpty());

    // The dialog runs modally: clicked from inside its event loop.
    QTimer::singleShot(0, [] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        if (auto* scan = modal->findChild<QPushButton*>(QStringLiteral("ScanButton")))
            scan->click();
    });
    ASSERT_TRUE(GXScanPicture(nullptr, "test:0", picture, error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_GT(picture.Width(), 0);
    EXPECT_GT(picture.Height(), 0);

    QTimer::singleShot(0, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->findChild<QPushButton*>(QStringLiteral("CancelButton"))->click();
    });
    EXPECT_FALSE(GXScanPicture(nullptr, "test:0", picture, error));
    EXPECT_TRUE(error.isEmpty());
}

TEST(GXScannerList, ListsOnAWorkerAndTellsWhenDone) {
    TGXScannerList list;
    QSignalSpy listed(&list, &TGXScannerList::Listed);
    EXPECT_TRUE(list.Devices().empty());
    list.Refresh();
    EXPECT_TRUE(list.IsListing());
    list.Refresh(); // ignored while one runs
    ASSERT_TRUE(ProcessEventsUntil([&] { return !list.IsListing(); }));
    // This computer's scanners, then the full listing.
    EXPECT_EQ(listed.count(), 2);
    EXPECT_TRUE(list.LastResult());
    std::vector<std::string> names;
    for (const TGXScannerDevice& device : list.Devices())
        names.push_back(device.Name);
    EXPECT_NE(std::find(names.begin(), names.end(), "test:0"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "test:1"), names.end());

    // Again, and destroyed before the result arrives: nothing is delivered to it.
    list.Refresh();
    EXPECT_TRUE(list.IsListing());
}

TEST(GXScannerMenu, AnOpenMenuShowsTheListingOnceItEndsAndTellsTwinsApart) {
    QMenu menu;
    std::string chosen;
    auto* scanners = new TGXScannerMenu(menu, [&](const std::string& Name) { chosen = Name; });
    menu.popup(QPoint(0, 0));
    ASSERT_TRUE(ProcessEventsUntil([&] { return !scanners->Scanners().IsListing(); },
                                   std::chrono::seconds(60)));
    // The ended listing is shown, and no new one starts while the menu stays open.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 300);
    EXPECT_FALSE(scanners->Scanners().IsListing());
    QStringList captions;
    for (QAction* action : menu.actions())
        captions << action->text();
    EXPECT_FALSE(captions.join('|').contains(QStringLiteral("Looking")))
        << captions.join('|').toStdString();
    // The test backend's two devices are of one model: their names tell them apart.
    EXPECT_TRUE(captions.contains(QStringLiteral("Noname frontend-tester (test:0)")))
        << captions.join('|').toStdString();
    EXPECT_TRUE(captions.contains(QStringLiteral("Noname frontend-tester (test:1)")));
    menu.close();
}
